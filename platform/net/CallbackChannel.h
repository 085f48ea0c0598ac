// The client side of the callback channel: a second TCP connection to the application server, registered
// under the session's callback id and the client's manager id on a named channel, over which the server
// pushes messages. A listener thread reads the pushes, runs the registered callback's Execute on that thread
// and sends its answer back; a callback hands work to the UI thread with QueueToMainThread, which keeps the
// order of arrival. The listener never touches the UI and never calls the server-method proxy.
//
// The listener pings the server whenever it has sent nothing for Wait.HeartbeatInterval seconds and answers the
// server's pings; when nothing at all came from the server for Wait.DeadTime seconds the channel is lost.
#pragma once

#include "platform/net/NetExport.h"

#include "platform/net/Heartbeat.h"

#include <QtCore/QCborValue>
#include <QtCore/QString>
#include <functional>
#include <memory>

class CORVAN_NET_API TChannelCallback {
public:
    virtual ~TChannelCallback() = default;
    // Called on the listener thread for each message pushed to this callback; the result goes back to the server.
    virtual QCborValue Execute(const QCborValue &Arg) = 0;
};

// Runs fn on the thread of the application object (the UI thread), after the calls queued before it. Returns
// at once. Without an application object nothing can be queued and fn is dropped (false).
CORVAN_NET_API bool QueueToMainThread(std::function<void()> fn);

// A callback that queues every pushed argument, in order, to handler on the UI thread and answers true.
class CORVAN_NET_API TQueuedCallback : public TChannelCallback {
public:
    explicit TQueuedCallback(std::function<void(const QCborValue &)> handler) : m_handler(std::move(handler)) {}
    QCborValue Execute(const QCborValue &Arg) override;

private:
    std::function<void(const QCborValue &)> m_handler;
};

class CORVAN_NET_API TCallbackChannelManager {
public:
    TCallbackChannelManager();
    ~TCallbackChannelManager();   // unregisters nothing; closes the channel connection and joins the listener
    TCallbackChannelManager(const TCallbackChannelManager &) = delete;
    TCallbackChannelManager &operator=(const TCallbackChannelManager &) = delete;

    QString ChannelName = QStringLiteral("CorvanSystemChannel");
    QString DSHostname = QStringLiteral("127.0.0.1");
    quint16 DSPort = 2030;
    double ConnectionTimeout = 10.0;      // seconds to connect
    double CommunicationTimeout = 30.0;   // seconds to wait for the answer to a registration
    QString ManagerId;                    // the client id
    TNetWaitSettings Wait;                // heartbeat interval and dead time (taken at each new connection)

    // Opens the channel connection when needed and registers callback under callbackId (the session id) with the
    // secret the server handed out with that session id (the server refuses a registration without it).
    // Raises ENetError / EServerError when the server cannot be reached or refuses.
    void RegisterCallback(const QString &callbackId, std::shared_ptr<TChannelCallback> callback,
                          const QString &secret = QString());
    // Removes the registration (a no-op for an unknown id); the connection closes with the last one.
    void UnregisterCallback(const QString &callbackId);
    bool IsRegistered(const QString &callbackId) const;
    // False once the channel connection dropped (the next RegisterCallback opens a new one).
    bool Connected() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
