// A scripted application server on loopback for tests: it speaks the protocol (frames, prepare, calls,
// provider operations, the callback channel) on its own thread, answers calls with scripted replies and
// records what it received. Screen tests use it in place of the real server.
//
// Heartbeats: it answers every ping with a pong at once, and while it keeps a call waiting (Hang, AnswerLate)
// it sends a pong every HeartbeatInterval seconds, as a working server does. A connection that went silent
// (Silent, GoSilent) sends nothing more at all, pongs included, and keeps its socket open: a dead peer.
#pragma once

#include "platform/net/NetExport.h"
#include "platform/data/DataPacket.h"
#include "platform/net/Protocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QCborArray>
#include <QtCore/QCborValue>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

// It creates the application object when there is none (its thread needs an event loop).
class CORVAN_NET_API TScriptedServer {
public:
    // A call as it arrived: the method name without the "TrdmCorvan." prefix and the positional values.
    struct TCall {
        QString Method;
        QCborArray Params;
    };
    // What the server does with a call.
    struct TReply {
        enum Action { Answer, Error, Raw, Close, Hang, Silent } What = Answer;
        QCborArray Params;   // one value per parameter (undefined at in positions)
        QCborValue Result;   // the result (left out of the answer when undefined)
        QString Text;        // Error
        QByteArray Bytes;    // Raw: sent as they are, in place of an answer
        double Delay = 0;    // Answer: seconds the answer is held back (beating meanwhile)
    };
    using THandler = std::function<TReply(const TCall &)>;

    // Reply helpers. Answer takes the values of every position in order.
    static TReply Answer(const QCborArray &params, const QCborValue &result = QCborValue(QCborSimpleType::Undefined));
    static TReply Error(const QString &text);
    static TReply RawBytes(const QByteArray &bytes);
    static TReply CloseSocket();
    // No answer ever, but heartbeats as long as the connection lives (a server working for ever).
    static TReply Hang();
    // The answer after seconds, with heartbeats meanwhile.
    static TReply AnswerLate(double seconds, const QCborArray &params,
                             const QCborValue &result = QCborValue(QCborSimpleType::Undefined));
    // No answer and, from now on, nothing at all on this connection (a hung or unreachable server).
    static TReply Silent();

    // A loopback port nobody listens on (for tests of a server that is not there); 0 when none could be had.
    static quint16 FreePort();

    TScriptedServer();
    ~TScriptedServer();
    TScriptedServer(const TScriptedServer &) = delete;
    TScriptedServer &operator=(const TScriptedServer &) = delete;

    quint16 Port() const;

    // Methods the server publishes: a prepare of anything else is answered with an error.
    void Publish(const TMethodInfo &m);
    // The reply to calls of method (name without prefix). A published method without a handler answers an
    // error naming the method.
    void On(const QString &method, THandler handler);
    // Serves provider operations for name from provider (any IDataProvider).
    void AddProvider(const QString &name, std::shared_ptr<IDataProvider> provider);

    // What arrived: number of messages of a kind ("prepare", "call", "provider", "register", ...) and, for
    // prepare and call, of one method.
    int Count(const QString &kind, const QString &method = QString()) const;
    QList<TCall> Calls(const QString &method) const;
    // Number of connections accepted so far.
    int Connections() const;

    // Callback channel: ids registered so far ("client/callback"), the pushes' answers in order.
    QStringList Registrations() const;
    // Waits (bounded) until n registrations are live.
    bool WaitForRegistrations(int n, double seconds) const;
    // Pushes arg to the callback registered under callbackId; false when there is none.
    bool Push(const QString &callbackId, const QCborValue &arg);
    QList<QCborValue> PushAnswers() const;
    bool WaitForPushAnswers(int n, double seconds) const;
    // Closes every client connection (the server keeps listening).
    void DropConnections();
    // Every open connection goes silent (see Silent); new connections are served normally.
    void GoSilent();
    // Seconds between the pongs sent while a call is kept waiting (0.1 by default).
    void SetHeartbeatInterval(double seconds);
    // Pongs sent unasked so far.
    int BeatsSent() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
