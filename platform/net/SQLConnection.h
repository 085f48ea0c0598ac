// The session's connection to the application server (one TCP connection for calls).
//
// TSQLConnection is the component the data module holds: connection settings, Open/Close, the after-connect
// and after-disconnect handlers. TDBXConnection is its transport: one request frame out, one answer frame in,
// one call at a time, from the thread that opened it (the UI thread). The TDBXConnection object lives as long as
// its TSQLConnection; each Open starts a new generation of it, so prepared commands know when they belong to an
// earlier connection.
//
// How long a call waits: as long as the server shows it is alive. Any byte from the server (the heartbeats it
// sends while it works included) is a sign of life; none for Wait.DeadTime seconds and the connection is lost.
// Until the session has logged in (a LogIn call answered 0 on this connection) a call also waits at most
// CommunicationTimeout seconds. A call that has waited Wait.BusyDelay seconds is handed to the wait observer,
// which shows it (the busy window keeps the screen's event loop running) and may stop it.
//
// A call that fails in transport (no sign of life, the wait stopped, a closed socket, a malformed, oversized or
// mismatched answer) raises ENetError and leaves the connection lost: the socket is dropped and every later call
// raises at once until Close (and Open) is called. Connected() stays true meanwhile, as the component has not
// been closed; the data module reopens it at its next call.
#pragma once

#include "platform/net/NetExport.h"

#include "platform/net/Heartbeat.h"

#include <QtCore/QCborMap>
#include <QtCore/QString>
#include <functional>
#include <memory>

class TSQLConnection;
struct TDataPacket;

class CORVAN_NET_API TDBXConnection {
public:
    ~TDBXConnection();
    TDBXConnection(const TDBXConnection &) = delete;
    TDBXConnection &operator=(const TDBXConnection &) = delete;

    // Sends request (its "id" is set here) and returns the answer map of kind "result". An answer of kind
    // "error" raises EServerError with the server's text; everything else raises ENetError.
    QCborMap Request(QCborMap request);
    // As Request, for an answer that carries a data packet under "packet". When the answer frame streams as
    // one (StreamAnswerWithPacket: no CBOR item tree is built for the rows), the packet is decoded straight into
    // packet, the returned map has no "packet" entry and packetTaken is set; otherwise the answer is read as
    // Request reads it and the returned map holds the entry.
    QCborMap RequestWithPacket(QCborMap request, TDataPacket &packet, bool &packetTaken);

    bool IsOpen() const;   // opened and not lost
    bool Lost() const;
    QString LostReason() const;
    quint64 Generation() const;   // increases with every successful open
    TSQLConnection *SQLConnection() const { return m_owner; }
    double CommunicationTimeout() const;
    // True once a LogIn call on this connection answered 0 (calls then wait without a time limit); a new open
    // starts logged out.
    bool LoggedIn() const;
    void SetLoggedIn(bool on);
    // The callback secret the server handed out on this connection with its session id (the "secret" beside the
    // result of GetSessionId); empty before that and after a new open.
    QString CallbackSecret() const;
    // Treats the connection as lost (an answer turned out to be unusable after it was read).
    void Abandon(const QString &why) { markLost(why); }

private:
    friend class TSQLConnection;
    explicit TDBXConnection(TSQLConnection *owner);
    void open();
    void close();
    void markLost(const QString &why);
    QCborMap request(QCborMap request, TDataPacket *packet, bool *packetTaken);
    struct Impl;
    std::unique_ptr<Impl> d;
    TSQLConnection *m_owner;
};

class CORVAN_NET_API TSQLConnection {
public:
    TSQLConnection();
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection &) = delete;
    TSQLConnection &operator=(const TSQLConnection &) = delete;

    QString HostName = QStringLiteral("127.0.0.1");
    quint16 Port = 2030;
    double ConnectTimeout = 10.0;         // seconds
    double CommunicationTimeout = 60.0;   // seconds a call may wait for its answer until the session logged in
    TNetWaitSettings Wait;                // dead time, busy delay, when stopping is offered
    // Shows long waits (none: they are waited out without being shown).
    std::shared_ptr<INetWaitObserver> WaitObserver;
    quint32 MaxFrameSize = 64u * 1024u * 1024u;

    // Called on the opening thread after a successful Open and after Close of an open connection.
    std::function<void(TSQLConnection *)> AfterConnect;
    std::function<void(TSQLConnection *)> AfterDisconnect;
    // Called every few milliseconds while Open waits for the server to take the connection; false gives the
    // connect up (Open then raises ENetError). None: Open waits up to ConnectTimeout without looking up.
    std::function<bool()> ConnectWait;

    // Opens the connection (a no-op when open); raises ENetError when the server cannot be reached in time.
    void Open();
    void Close();
    bool Connected() const { return m_connected; }
    void SetConnected(bool on) { on ? Open() : Close(); }
    // The transport; valid for the lifetime of this object.
    TDBXConnection *DBXConnection() const { return m_dbx.get(); }

private:
    std::unique_ptr<TDBXConnection> m_dbx;
    bool m_connected = false;
};
