// Waiting for the application server: the wait settings, the wait observer through which the client shows a
// long wait (and lets the user stop it), and the server side's heartbeat sender.
//
// A call on a live connection waits as long as the server works; the server shows it is alive by heartbeat
// frames (Protocol.h: ping / pong). Any byte from the server counts as a sign of life; none for DeadTime seconds
// and the connection is lost. Until the session has logged in every wait is also bounded (the connection's
// CommunicationTimeout).
#pragma once

#include "platform/net/NetExport.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <memory>

// Defaults chosen so that a server beating every kDefaultHeartbeatInterval seconds is far from the dead time.
inline constexpr double kDefaultHeartbeatInterval = 2.0;

struct CORVAN_NET_API TNetWaitSettings {
    // Seconds between the client's pings on an idle callback channel.
    double HeartbeatInterval = kDefaultHeartbeatInterval;
    // Seconds without a byte from the server after which the connection counts as lost.
    double DeadTime = 10.0;
    // A call that has waited this many seconds is handed to the wait observer (the busy window).
    double BusyDelay = 0.5;
    // After this many seconds of waiting the user is offered to stop waiting (before the login: at once).
    double OfferStopAfter = 20.0;
};

// One wait for an answer, as the observer sees it. Everything is called on the waiting thread.
class CORVAN_NET_API INetWait {
public:
    virtual ~INetWait() = default;
    // Waits at most maxMs milliseconds for the answer (reading heartbeats on the way); false once the wait is
    // over: the answer arrived, the connection failed, or Stop was called. Never raises.
    virtual bool Poll(int maxMs) = 0;
    virtual double Elapsed() const = 0;   // seconds since the request was sent
    virtual QString What() const = 0;     // the method or provider operation waited for
    // True before a login: the wait ends by itself after Limit() seconds and stopping is offered at once.
    virtual bool Bounded() const = 0;
    virtual double Limit() const = 0;       // Bounded only
    virtual bool StopOffered() const = 0;   // Bounded, or waiting for OfferStopAfter seconds or more
    // Gives up the wait; the call then fails as a lost connection.
    virtual void Stop() = 0;
    virtual bool Stopped() const = 0;
};

// Shows long waits. The connection calls Wait once a call has waited BusyDelay seconds; the observer drives the
// rest of the wait by calling wait.Poll until it returns false (a busy window does so from its timer while its
// modal loop keeps the screen alive) and may Stop it. When Wait returns early or raises, the connection goes on
// waiting by itself: showing the wait can never fail a call.
class CORVAN_NET_API INetWaitObserver {
public:
    virtual ~INetWaitObserver() = default;
    virtual void Wait(INetWait &wait) = 0;
};

// The server side: sends pong frames on a socket every interval while its owner is busy with a request (and
// therefore neither reads nor writes the socket). Beats are written straight to the descriptor from a thread
// of their own, started at the first Busy; the socket's own write buffer must be empty while busy (WriteFrame
// leaves it so). A request shorter than the interval sends no beat at all. When a beat cannot be written whole
// within a few seconds the connection is shut down, as its stream would otherwise be broken.
class CORVAN_NET_API THeartbeatSender {
public:
    THeartbeatSender(qintptr descriptor, double intervalSeconds);
    ~THeartbeatSender();
    THeartbeatSender(const THeartbeatSender &) = delete;
    THeartbeatSender &operator=(const THeartbeatSender &) = delete;

    // Beats run from construction to destruction of a Busy; when it ends no beat is being written.
    class CORVAN_NET_API Busy {
    public:
        explicit Busy(THeartbeatSender *sender);
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        THeartbeatSender *m_sender;
    };
    // Beats written so far.
    int Count() const;

private:
    void begin();
    void end();
    struct Impl;
    std::unique_ptr<Impl> d;
};
