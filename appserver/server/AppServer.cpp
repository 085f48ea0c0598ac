#include "server/AppServer.h"

#include "net/CborVariant.h"
#include "server/ErrorText.h"
#include "net/Frame.h"
#include "net/Heartbeat.h"
#include "net/NetErrors.h"
#include "db/ProcedureRegistry.h"
#include "net/Protocol.h"
#include "net/ProviderProtocol.h"
#include "server/ServerLog.h"
#include "methods/ServerMethods.h"
#include "server/ServerRegistry.h"
#include "server/Session.h"
#include "net/SocketIO.h"

#include <QtCore/QCborArray>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <atomic>
#include <condition_variable>
#include <future>
#include <list>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace {

// Collects the descriptors of accepted connections; each connection thread makes its own socket of one.
class TListener : public QTcpServer {
public:
    QList<qintptr> pending;

protected:
    void incomingConnection(qintptr handle) override { pending.append(handle); }
};

} // namespace

struct TAppServer::Impl {
    TAppServerOptions options;
    TServerRegistry registry;
    TServerLog log;
    TServerContext context;

    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::atomic<int> openConnections{0};
    std::thread acceptThread;
    quint16 port = 0;

    struct Conn {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::mutex connMu;
    std::list<std::unique_ptr<Conn>> conns;

    void acceptLoop(std::shared_ptr<std::promise<QString>> started);
    void serve(qintptr fd, Conn *self);
    void reapFinished(bool all);
};

// ---- one connection -----------------------------------------------------------------------------------------------

namespace {

class TConnection {
public:
    TConnection(TServerContext &ctx, QTcpSocket &sock, const QString &peer, double writeTimeout, double beatInterval)
        : m_ctx(ctx), m_sock(sock), m_peer(peer), m_writeTimeout(writeTimeout),
          m_beats(sock.socketDescriptor(), beatInterval)
    {
    }
    ~TConnection()
    {
        if (m_channel) {
            {
                std::lock_guard lock(m_channel->mu);
                m_channel->open = false;
            }
            m_ctx.Registry->DropChannel(m_channel);
        }
        if (m_session) {
            const QString id = m_session->Id();
            const bool inTransaction = m_session->InTransaction();
            m_session.reset();
            m_ctx.Log->Info(QStringLiteral("[%1] session ended%2").arg(id, inTransaction ? QStringLiteral(" (its open transaction was rolled back)") : QString()));
        }
    }

    // Handles one message; false when the connection is to be closed.
    void Handle(const QCborValue &msg);
    void FlushPushes();
    bool IsChannel() const { return m_channel != nullptr; }
    bool LoggedIn() const { return m_session && m_session->LoggedIn; }

private:
    TSession &session()
    {
        if (!m_session)
            m_session = std::make_unique<TSession>(m_ctx, m_peer);
        return *m_session;
    }
    QString sessionName() const { return m_session ? m_session->Id() : m_peer; }
    void send(const QCborMap &m) { WriteFrame(m_sock, m, DeadlineIn(m_writeTimeout)); }
    void sendFrame(const QByteArray &frame);   // a whole frame encoded already

    TServerContext &m_ctx;
    QTcpSocket &m_sock;
    QString m_peer;
    double m_writeTimeout;
    std::unique_ptr<TSession> m_session;
    std::shared_ptr<TChannelQueue> m_channel;
    QStringList m_callbacks;   // registered on this connection
    quint64 m_nextPush = 1;
    THeartbeatSender m_beats;   // pongs while a call or provider operation runs
};

void TConnection::Handle(const QCborValue &msg)
{
    QElapsedTimer timer;
    timer.start();
    const QString kind = MessageKind(msg);   // malformed messages raise EProtocolError: the connection closes
    const quint64 id = MessageId(msg);
    const QCborMap m = msg.toMap();
    if (kind == Msg::KPing) {   // heartbeat: answered at once, not logged
        send(MakePong());
        return;
    }
    if (kind == Msg::KPong)
        return;
    QCborMap answer;
    QByteArray frame;   // the answer encoded already, when set
    QString what = kind;
    if (kind == Msg::KPrepare) {
        const QString text = m.value(Msg::Method).toString();
        what = QStringLiteral("prepare ") + text;
        const TMethodInfo *info = FindServerMethod(text);
        if (!info) {
            answer = MakeError(id, QStringLiteral("Server method %1 not found").arg(text));
        } else {
            answer = MakeMessage(Msg::KResult, id);
            answer.insert(Msg::Signature, SignatureToCbor(*info));
        }
    } else if (kind == Msg::KCall) {
        const QString text = m.value(Msg::Method).toString();
        what = text;
        THeartbeatSender::Busy beating(&m_beats);
        answer = CallServerMethod(session(), id, text, m.value(Msg::Params));
    } else if (kind == Msg::KProvider) {
        const QString name = m.value(Msg::Provider).toString();
        what = QStringLiteral("provider %1 %2").arg(name, m.value(Msg::Op).toString());
        TSession &s = session();
        std::shared_ptr<TServerProvider> p = s.LoggedIn ? s.Provider(name) : nullptr;
        if (!s.LoggedIn)
            answer = MakeError(id, QStringLiteral("Log in first"));
        else if (!p)
            answer = MakeError(id, QStringLiteral("Provider \"%1\" not found").arg(name));
        else {
            THeartbeatSender::Busy beating(&m_beats);
            // The packet is written into the frame as the rows are read; a malformed request raises EProtocolError.
            QString failure;
            frame = AnswerProviderRequest(*p, m, &failure);
            answer = failure.isEmpty() ? MakeMessage(Msg::KResult, id) : MakeError(id, failure);   // for the log
        }
    } else if (kind == Msg::KRegister || kind == Msg::KUnregister) {
        const QString cb = m.value(Msg::Callback).toString();
        const QString client = m.value(Msg::Client).toString();
        what = kind + u' ' + cb;
        if (m.value(Msg::Channel).toString() != QLatin1String(kCallbackChannelName)) {
            answer = MakeError(id, QStringLiteral("Unknown channel \"%1\"").arg(m.value(Msg::Channel).toString()));
        } else if (kind == Msg::KRegister) {
            if (!m_channel)
                m_channel = std::make_shared<TChannelQueue>();
            if (m_ctx.Registry->RegisterChannel(cb, client, m_channel)) {
                m_callbacks.append(cb);
                answer = MakeMessage(Msg::KResult, id);
            } else {
                answer = MakeError(id, QStringLiteral("No session has the id \"%1\"").arg(cb));
            }
        } else {
            if (m_callbacks.removeAll(cb) > 0)
                m_ctx.Registry->UnregisterChannel(cb);
            answer = MakeMessage(Msg::KResult, id);
        }
    } else if (kind == Msg::KResult || kind == Msg::KError) {
        if (kind == Msg::KError)
            m_ctx.Log->Error(sessionName(), QStringLiteral("push %1").arg(id), m.value(Msg::Message).toString());
        return;   // the answer to a push: nothing goes back
    } else {
        answer = MakeError(id, QStringLiteral("Unknown message kind \"%1\"").arg(kind));
    }
    if (frame.isEmpty())
        send(answer);
    else
        sendFrame(frame);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (answer.value(Msg::Kind).toString() == Msg::KError)
        m_ctx.Log->Error(sessionName(), what, answer.value(Msg::Message).toString());
    else
        m_ctx.Log->Request(sessionName(), what, ms, answer.contains(Msg::Result) && !answer.value(Msg::Result).isMap()
                                                        && !answer.value(Msg::Result).isArray()
                                                        ? QStringLiteral("-> ") + answer.value(Msg::Result).toVariant().toString()
                                                        : QStringLiteral("ok"));
}

void TConnection::sendFrame(const QByteArray &frame)
{
    // As WriteFrame: the whole frame is handed over before the connection reads on.
    const QDeadlineTimer deadline = DeadlineIn(m_writeTimeout);
    if (m_sock.write(frame) != frame.size())
        throw ENetError(QStringLiteral("Cannot send to the client: %1").arg(m_sock.errorString()));
    while (m_sock.bytesToWrite() > 0) {
        const qint64 left = deadline.remainingTime();
        if (left == 0 || !m_sock.waitForBytesWritten(left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX)))) {
            if (m_sock.state() != QAbstractSocket::ConnectedState || m_sock.error() != QAbstractSocket::SocketTimeoutError)
                throw ENetError(QStringLiteral("The client closed the connection: %1").arg(m_sock.errorString()));
            if (deadline.hasExpired())
                throw ENetError(QStringLiteral("The client did not take the answer in time"));
        }
    }
}

void TConnection::FlushPushes()
{
    if (!m_channel)
        return;
    std::deque<QCborValue> pushes;
    {
        std::lock_guard lock(m_channel->mu);
        pushes.swap(m_channel->pushes);
    }
    // Every registration of this connection shares the queue; the callback id travels with the push.
    for (const QCborValue &p : pushes) {
        const QCborMap item = p.toMap();
        QCborMap push = MakeMessage(Msg::KPush, m_nextPush++);
        push.insert(Msg::Callback, item.value(Msg::Callback));
        push.insert(Msg::Arg, item.value(Msg::Arg));
        send(push);
    }
}

} // namespace

void TAppServer::Impl::serve(qintptr fd, Conn *self)
{
    ++openConnections;
    {
        QTcpSocket sock;
        if (!sock.setSocketDescriptor(fd)) {
            ::close(int(fd));
        } else {
            sock.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            const QString peer = QStringLiteral("%1:%2").arg(sock.peerAddress().toString()).arg(sock.peerPort());
            TFrameReader reader(options.MaxFrameSize);
            try {
                TConnection conn(context, sock, peer, options.WriteTimeout, options.HeartbeatInterval);
                try {
                    const quint32 preLoginMax = std::min(options.MaxFrameSize, kPreLoginMaxFrameSize);
                    while (!stop) {
                        conn.FlushPushes();
                        reader.SetMaxFrameSize(conn.LoggedIn() ? options.MaxFrameSize : preLoginMax);
                        QCborValue msg;
                        if (!ReadFrame(sock, reader, msg, QDeadlineTimer(conn.IsChannel() ? 20 : 100), true))
                            continue;
                        conn.Handle(msg);
                    }
                } catch (const EProtocolError &e) {
                    log.Error(peer, QStringLiteral("malformed message"), e.Message() + QStringLiteral(" (connection closed)"));
                } catch (const ENetError &) {
                    // The client closed the connection or stopped reading.
                }
                sock.abort();
            } catch (const std::exception &e) {
                log.Error(peer, QStringLiteral("connection"), ErrorText(e));
                sock.abort();
            }
        }
    }
    --openConnections;
    self->done = true;
}

void TAppServer::Impl::reapFinished(bool all)
{
    std::lock_guard lock(connMu);
    for (auto it = conns.begin(); it != conns.end();) {
        if (all || (*it)->done) {
            if ((*it)->thread.joinable())
                (*it)->thread.join();
            it = conns.erase(it);
        } else {
            ++it;
        }
    }
}

void TAppServer::Impl::acceptLoop(std::shared_ptr<std::promise<QString>> started)
{
    TListener listener;
    QHostAddress address;
    if (options.Host.isEmpty() || options.Host == QLatin1String("localhost"))
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(options.Host)) {
        started->set_value(QStringLiteral("%1 is not an IP address").arg(options.Host));
        return;
    }
    if (!listener.listen(address, options.Port)) {
        started->set_value(QStringLiteral("Cannot listen on %1:%2: %3").arg(address.toString()).arg(options.Port).arg(listener.errorString()));
        return;
    }
    port = listener.serverPort();
    started->set_value(QString());
    while (!stop) {
        listener.waitForNewConnection(100);
        const QList<qintptr> pending = std::exchange(listener.pending, {});
        reapFinished(false);
        for (qintptr fd : pending) {
            std::lock_guard lock(connMu);
            if (int(conns.size()) >= options.MaxConnections) {
                ::close(int(fd));
                log.Error(QStringLiteral("listener"), QStringLiteral("connection"),
                          QStringLiteral("%1 connections are open already; a new one was closed").arg(conns.size()));
                continue;
            }
            auto c = std::make_unique<Conn>();
            Conn *raw = c.get();
            try {
                c->thread = std::thread([this, fd, raw] { serve(fd, raw); });
            } catch (const std::system_error &e) {
                ::close(int(fd));
                log.Error(QStringLiteral("listener"), QStringLiteral("connection"),
                          QStringLiteral("No thread for a new connection: %1").arg(QString::fromLocal8Bit(e.what())));
                continue;
            }
            conns.push_back(std::move(c));
        }
    }
    listener.close();
}

TAppServer::TAppServer(TAppServerOptions options) : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    if (d->options.SqlDir.isEmpty())
        d->options.SqlDir = Database::DefaultSqlDir();
    d->context.Databases = d->options.Databases;
    d->context.SqlDir = d->options.SqlDir;
    d->context.Procedures = ProcedureRegistry::StandardShared();
    d->context.Registry = &d->registry;
    d->context.Log = &d->log;
}

TAppServer::~TAppServer() { Stop(); }

void TAppServer::Start()
{
    if (d->running)
        return;
    if (d->options.Databases.isEmpty())
        throw std::runtime_error("The server needs a database");
    d->log.Open(d->options.LogPath, d->options.LogRequests ? TServerLog::Requests : TServerLog::Errors);
    // Create the default database once, before sessions open it concurrently.
    try {
        Database db;
        db.SetProcedures(d->context.Procedures);
        db.Open(d->options.Databases.first().Path, d->options.SqlDir);
    } catch (const std::exception &e) {
        throw std::runtime_error(ErrorText(e).toStdString());
    }
    d->stop = false;
    auto started = std::make_shared<std::promise<QString>>();
    std::future<QString> result = started->get_future();
    d->acceptThread = std::thread([this, started] { d->acceptLoop(started); });
    const QString error = result.get();
    if (!error.isEmpty()) {
        d->acceptThread.join();
        throw std::runtime_error(error.toStdString());
    }
    d->running = true;
    d->log.Info(QStringLiteral("Listening on %1:%2, database %3").arg(d->options.Host).arg(d->port).arg(d->options.Databases.first().Path));
}

void TAppServer::Stop()
{
    if (!d->running)
        return;
    d->stop = true;
    if (d->acceptThread.joinable())
        d->acceptThread.join();
    d->reapFinished(true);
    d->running = false;
    d->log.Info(QStringLiteral("Stopped"));
}

bool TAppServer::Running() const { return d->running; }
quint16 TAppServer::Port() const { return d->port; }
TServerRegistry &TAppServer::Registry() { return d->registry; }
TServerLog &TAppServer::Log() { return d->log; }
int TAppServer::OpenConnections() const { return d->openConnections; }
