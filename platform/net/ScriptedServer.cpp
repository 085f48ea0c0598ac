/*
 * Runs a loopback TCP server on a thread of its own and plays back scripted replies to framed CBOR
 * messages. The constructor starts the thread and returns once the port is known. From then on,
 * bytes arriving on a socket go through onReadable to handle, which records each message and picks
 * the reply. Sockets, the beat timer and the connection table belong to the server thread, so
 * public methods that touch them run their work there and block until it is done. Scripts and
 * records are shared with the calling thread under one mutex, and a condition variable wakes those
 * waiting for registrations or push answers.
 */
#include "platform/net/ScriptedServer.h"

#include "platform/net/Frame.h"
#include "platform/net/NetErrors.h"
#include "platform/net/ProviderProtocol.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QHash>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {
const QString kPrefix = QString::fromLatin1(kServerClassPrefix);
}

// The mutex mu guards what both threads use: the scripts, the counters and the recorded traffic.
// Fields marked thread only are reached from the server thread, directly or through a blocking
// queued call.
struct TScriptedServer::Impl {
    mutable std::mutex mu;
    mutable std::condition_variable cv;
    QHash<QString, TMethodInfo> published;
    QHash<QString, THandler> handlers;
    QHash<QString, std::shared_ptr<IDataProvider>> providers;
    QHash<QString, int> counts;   // "kind" and "kind/method"
    QHash<QString, QList<TCall>> calls;
    QStringList registrations;
    QList<QCborValue> pushAnswers;
    int connections = 0;
    int beatsSent = 0;
    quint16 port = 0;
    bool ready = false;

    QThread *thread = nullptr;
    QTcpServer *server = nullptr;   // lives in thread
    struct Conn {
        QTcpSocket *sock;
        TFrameReader reader;
        bool busy = false;     // a call is kept waiting: heartbeats go out
        bool silent = false;   // nothing goes out any more
    };
    QTimer *beatTimer = nullptr;                        // thread only
    QHash<QTcpSocket *, std::shared_ptr<Conn>> conns;   // thread only
    QHash<QString, QTcpSocket *> channels;              // callback id -> socket, thread only
    quint64 nextPushId = 1;

    // A message with a method is counted twice, so a call of LogIn raises both "call" and
    // "call/LogIn". An empty method raises the kind alone.
    void count(const QString &kind, const QString &method = QString())
    {
        std::lock_guard lock(mu);
        ++counts[kind];
        if (!method.isEmpty()) ++counts[kind + QLatin1Char('/') + method];
    }

    static void send(QTcpSocket *s, const QCborValue &v) { s->write(EncodeFrame(v)); }

    void onReadable(const std::shared_ptr<Conn> &c)
    {
        // The bytes are taken off the socket even on a silent connection, but then nothing is
        // decoded or recorded.
        c->reader.Append(c->sock->readAll());
        if (c->silent) return;
        QCborValue msg;
        try {
            // One read may bring several frames, or only part of one, which then stays in the
            // reader for the next read. State and silence are tested again before each frame
            // because handling the previous one may have changed them.
            while (c->sock->state() == QAbstractSocket::ConnectedState && !c->silent && c->reader.Next(msg))
                if (!handle(*c, msg.toMap())) return;
        } catch (const Exception &) {
            // A stream that raises is dropped at once. The disconnected handler set up in accept
            // then clears the connection's entries.
            c->sock->abort();
        }
    }

    void beat()
    {
        for (auto &c : conns)
            if (c->busy && !c->silent && c->sock->state() == QAbstractSocket::ConnectedState) {
                send(c->sock, MakePong());
                std::lock_guard lock(mu);
                ++beatsSent;
            }
    }

    // False when the socket was closed while handling.
    bool handle(Conn &c, const QCborMap &m)
    {
        QTcpSocket *s = c.sock;
        const QString kind = MessageKind(m);
        const quint64 id = MessageId(m);
        if (kind == Msg::KPing) {
            count(kind);
            send(s, MakePong());
            return true;
        }
        if (kind == Msg::KPong) {
            count(kind);
            return true;
        }
        if (kind == Msg::KPrepare) {
            const QString text = m.value(Msg::Method).toString();
            // Only a prefixed name can match here: "TrdmCorvan.LogIn" is looked up as "LogIn",
            // while a bare "LogIn" gives an empty name. A call, further down, accepts both forms.
            const QString name = text.startsWith(kPrefix) ? text.mid(kPrefix.size()) : QString();
            count(kind, name);
            std::optional<TMethodInfo> info;
            {
                // The method description is copied out under the lock, so the answer is built and
                // sent without holding it.
                std::lock_guard lock(mu);
                if (published.contains(name)) info = published.value(name);
            }
            if (!info) {
                send(s, MakeError(id, QStringLiteral("Server method %1 not found").arg(text)));
                return true;
            }
            QCborMap answer = MakeMessage(Msg::KResult, id);
            answer.insert(Msg::Signature, SignatureToCbor(*info));
            send(s, answer);
            return true;
        }
        if (kind == Msg::KCall) {
            const QString text = m.value(Msg::Method).toString();
            const QString name = text.startsWith(kPrefix) ? text.mid(kPrefix.size()) : text;
            count(kind, name);
            TCall call{name, m.value(Msg::Params).toArray()};
            THandler h;
            bool known;
            {
                std::lock_guard lock(mu);
                calls[name].append(call);
                h = handlers.value(name);
                known = published.contains(name);
            }
            // The handler runs on the server thread with the mutex released, so it may use Count,
            // On or Calls. It must not call Push, DropConnections, GoSilent or
            // SetHeartbeatInterval: their blocking queued call would wait for the very thread it
            // runs on.
            TReply r = h ? h(call)
                         : Error(known ? QStringLiteral("No reply is scripted for %1").arg(text)
                                       : QStringLiteral("Server method %1 not found").arg(text));
            switch (r.What) {
            case TReply::Answer: {
                QCborMap answer = MakeMessage(Msg::KResult, id);
                answer.insert(Msg::Params, r.Params);
                if (!r.Result.isUndefined()) answer.insert(Msg::Result, r.Result);
                if (r.Delay <= 0) {
                    send(s, answer);
                    return true;
                }
                // Setting busy makes beat send pongs on this connection until the timer below
                // clears it.
                c.busy = true;
                // The timer holds only a weak reference, so a pending answer does not keep a
                // closed connection's record alive. A delay of 1.5 seconds becomes 1500 ms.
                std::weak_ptr<Conn> weak = conns.value(s);
                QTimer::singleShot(int(r.Delay * 1000.0), s, [weak, answer] {
                    if (auto conn = weak.lock()) {
                        conn->busy = false;
                        if (!conn->silent && conn->sock->state() == QAbstractSocket::ConnectedState)
                            send(conn->sock, answer);
                    }
                });
                return true;
            }
            case TReply::Error:
                send(s, MakeError(id, r.Text));
                return true;
            case TReply::Raw:
                // The bytes go out without EncodeFrame, so a script can send broken frames; a
                // well-formed one has to bring its own framing.
                s->write(r.Bytes);
                return true;
            case TReply::Close:
                s->disconnectFromHost();
                return false;
            case TReply::Hang:
                // No code path answers this call or clears the flag for it, so the pongs go on.
                c.busy = true;
                return true;
            case TReply::Silent:
                c.silent = true;
                // The socket stays open here; false only makes onReadable leave the remaining
                // frames unhandled.
                return false;
            }
            return true;
        }
        if (kind == Msg::KProvider) {
            const QString name = m.value(Msg::Provider).toString();
            count(kind, m.value(Msg::Op).toString());
            std::shared_ptr<IDataProvider> p;
            {
                // The shared pointer is copied under the lock and keeps the provider alive while
                // its request runs outside it.
                std::lock_guard lock(mu);
                p = providers.value(name);
            }
            send(s,
                 p ? HandleProviderRequest(*p, m)
                   : MakeError(id, QStringLiteral("Provider \"%1\" not found").arg(name)));
            return true;
        }
        if (kind == Msg::KRegister || kind == Msg::KUnregister) {
            count(kind);
            const QString cb = m.value(Msg::Callback).toString();
            const QString key = m.value(Msg::Client).toString() + QLatin1Char('/') + cb;
            {
                std::lock_guard lock(mu);
                if (kind == Msg::KRegister) {
                    registrations.append(key);
                    // Channels are keyed by the callback id alone, so a later registration of the
                    // same id, even from another client, takes over the pushes. The recorded key
                    // also holds the client, as in "client/callback".
                    channels.insert(cb, s);
                } else {
                    registrations.removeAll(key);
                    channels.remove(cb);
                }
                cv.notify_all();
            }
            send(s, MakeMessage(Msg::KResult, id));
            return true;
        }
        if (kind == Msg::KResult || kind == Msg::KError) {   // answers to pushes
            std::lock_guard lock(mu);
            // An error answer is stored as its message text, so the list holds one entry per
            // answer in order of arrival. Nothing is sent back.
            pushAnswers.append(kind == Msg::KResult ? m.value(Msg::Result) : QCborValue(m.value(Msg::Message)));
            cv.notify_all();
            return true;
        }
        send(s, MakeError(id, QStringLiteral("Unknown message kind \"%1\"").arg(kind)));
        return true;
    }

    void accept()
    {
        // One newConnection signal may stand for several waiting clients, so the queue is emptied
        // each time.
        while (QTcpSocket *s = server->nextPendingConnection()) {
            {
                std::lock_guard lock(mu);
                ++connections;
            }
            auto c = std::make_shared<Conn>(Conn{s, TFrameReader()});
            conns.insert(s, c);
            // The lambda shares ownership of the connection record, which therefore lives at least
            // as long as the socket's signal connection.
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, c] { onReadable(c); });
            QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                conns.remove(s);
                std::lock_guard lock(mu);
                // One socket may carry several callback ids. All of them go, so that a later Push
                // finds no socket instead of a dead one.
                for (auto it = channels.begin(); it != channels.end();)
                    it = it.value() == s ? channels.erase(it) : std::next(it);
                // The socket is still emitting its signal here, so its deletion waits for the
                // event loop.
                s->deleteLater();
            });
        }
    }
};

TScriptedServer::TReply TScriptedServer::Answer(const QCborArray &params, const QCborValue &result)
{
    TReply r;
    r.Params = params;
    r.Result = result;
    return r;
}

TScriptedServer::TReply TScriptedServer::Error(const QString &text)
{
    TReply r;
    r.What = TReply::Error;
    r.Text = text;
    return r;
}

TScriptedServer::TReply TScriptedServer::RawBytes(const QByteArray &bytes)
{
    TReply r;
    r.What = TReply::Raw;
    r.Bytes = bytes;
    return r;
}

TScriptedServer::TReply TScriptedServer::CloseSocket()
{
    TReply r;
    r.What = TReply::Close;
    return r;
}

TScriptedServer::TReply TScriptedServer::Hang()
{
    TReply r;
    r.What = TReply::Hang;
    return r;
}

TScriptedServer::TReply TScriptedServer::AnswerLate(double seconds, const QCborArray &params, const QCborValue &result)
{
    TReply r = Answer(params, result);
    // A delay of zero or less is answered at once, without heartbeats, just like Answer.
    r.Delay = seconds;
    return r;
}

TScriptedServer::TReply TScriptedServer::Silent()
{
    TReply r;
    r.What = TReply::Silent;
    return r;
}

quint16 TScriptedServer::FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    // The probe stops listening when it goes out of scope, and nothing reserves the port
    // afterwards.
    return probe.serverPort();
}

TScriptedServer::TScriptedServer() : d(std::make_unique<Impl>())
{
    // The server thread runs an event loop, which needs an application object; tests may have none.
    if (!QCoreApplication::instance()) {
        // QCoreApplication keeps references to argc and argv, so they must outlive it; hence the
        // statics. The application object belongs to the thread that builds the first server and
        // is not deleted here.
        static int argc = 1;
        static char name[] = "corvan-scripted-server";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    d->thread = QThread::create([this] {
        // Server and timer are created inside the thread function so that they belong to this
        // thread and their signals are handled in it.
        QTcpServer server;
        d->server = &server;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { d->accept(); });
        QTimer beatTimer;
        d->beatTimer = &beatTimer;
        QObject::connect(&beatTimer, &QTimer::timeout, &server, [this] { d->beat(); });
        beatTimer.start(100);
        server.listen(QHostAddress::LocalHost, 0);
        {
            std::lock_guard lock(d->mu);
            d->port = server.serverPort();
            d->ready = true;
            d->cv.notify_all();
        }
        QEventLoop loop;
        loop.exec();
        for (auto &c : d->conns) delete c->sock;
        d->conns.clear();
        d->beatTimer = nullptr;
        d->server = nullptr;
    });
    d->thread->start();
    std::unique_lock lock(d->mu);
    // The predicate also covers a thread that became ready before this wait began.
    d->cv.wait(lock, [this] { return d->ready; });
}

TScriptedServer::~TScriptedServer()
{
    // Ending the event loop lets the thread function finish its cleanup; wait must return before
    // the thread object and Impl are destroyed.
    d->thread->quit();
    d->thread->wait();
    delete d->thread;
}

quint16 TScriptedServer::Port() const
{
    // Needs no lock: the port is written once, before the constructor returns.
    return d->port;
}

void TScriptedServer::Publish(const TMethodInfo &m)
{
    std::lock_guard lock(d->mu);
    d->published.insert(QString::fromLatin1(m.Name), m);
}

void TScriptedServer::On(const QString &method, THandler handler)
{
    std::lock_guard lock(d->mu);
    // A second handler for the same method replaces the first. The name is the one without prefix,
    // as handle looks it up.
    d->handlers.insert(method, std::move(handler));
}

void TScriptedServer::AddProvider(const QString &name, std::shared_ptr<IDataProvider> provider)
{
    std::lock_guard lock(d->mu);
    d->providers.insert(name, std::move(provider));
}

int TScriptedServer::Count(const QString &kind, const QString &method) const
{
    std::lock_guard lock(d->mu);
    return d->counts.value(method.isEmpty() ? kind : kind + QLatin1Char('/') + method);
}

QList<TScriptedServer::TCall> TScriptedServer::Calls(const QString &method) const
{
    std::lock_guard lock(d->mu);
    return d->calls.value(method);
}

int TScriptedServer::Connections() const
{
    std::lock_guard lock(d->mu);
    return d->connections;
}

QStringList TScriptedServer::Registrations() const
{
    std::lock_guard lock(d->mu);
    return d->registrations;
}

bool TScriptedServer::WaitForRegistrations(int n, double seconds) const
{
    std::unique_lock lock(d->mu);
    // Returns at once when n are already there and false when the time runs out; 0.5 seconds
    // become 500 ms.
    return d->cv.wait_for(lock, std::chrono::milliseconds(qint64(seconds * 1000)),
                          [&] { return d->registrations.size() >= n; });
}

bool TScriptedServer::Push(const QString &callbackId, const QCborValue &arg)
{
    bool sent = false;
    // Sockets may be used only in their own thread, so the send is queued there. Blocking until it
    // has run keeps the captured references valid.
    QMetaObject::invokeMethod(
        d->server,
        [&] {
            QTcpSocket *s;
            {
                std::lock_guard lock(d->mu);
                s = d->channels.value(callbackId);
            }
            if (!s) return;
            QCborMap m = MakeMessage(Msg::KPush, d->nextPushId++);
            m.insert(Msg::Callback, callbackId);
            m.insert(Msg::Arg, arg);
            Impl::send(s, m);
            sent = true;
        },
        Qt::BlockingQueuedConnection);
    // True means the push was written to the socket, not that the client has answered;
    // WaitForPushAnswers tells that.
    return sent;
}

QList<QCborValue> TScriptedServer::PushAnswers() const
{
    std::lock_guard lock(d->mu);
    return d->pushAnswers;
}

bool TScriptedServer::WaitForPushAnswers(int n, double seconds) const
{
    std::unique_lock lock(d->mu);
    return d->cv.wait_for(lock, std::chrono::milliseconds(qint64(seconds * 1000)),
                          [&] { return d->pushAnswers.size() >= n; });
}

void TScriptedServer::DropConnections()
{
    QMetaObject::invokeMethod(
        d->server,
        [&] {
            // Aborting a socket emits disconnected at once, and its handler removes the entry from
            // conns. The loop therefore walks a copy.
            const auto all = d->conns;
            for (auto &c : all) c->sock->abort();
        },
        Qt::BlockingQueuedConnection);
}

void TScriptedServer::GoSilent()
{
    QMetaObject::invokeMethod(
        d->server,
        [&] {
            for (auto &c : d->conns) c->silent = true;
        },
        Qt::BlockingQueuedConnection);
}

void TScriptedServer::SetHeartbeatInterval(double seconds)
{
    // The interval is at least 1 ms: 0.05 seconds give 50, while 0.0004 would round down to 0 and
    // make the timer fire on every pass of the event loop.
    QMetaObject::invokeMethod(
        d->server, [&] { d->beatTimer->start(std::max(1, int(seconds * 1000.0))); }, Qt::BlockingQueuedConnection);
}

int TScriptedServer::BeatsSent() const
{
    std::lock_guard lock(d->mu);
    return d->beatsSent;
}
