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
#include <QtCore/QCborStreamReader>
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

#include <cerrno>
#include <cstring>

#include <QtCore/QRandomGenerator>
#include <QtCore/QThread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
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

    std::atomic<qint64> queuedBytes{0};
    std::atomic<qint64> peakQueuedBytes{0};

    struct Conn {
        std::thread thread;
        std::atomic<bool> done{false};
        QString address;                 // the client's address (without the port)
        std::atomic<int> phase{0};       // TPhase of the connection
    };
    mutable std::mutex connMu;
    std::list<std::unique_ptr<Conn>> conns;

    void acceptLoop(std::shared_ptr<std::promise<QString>> started);
    void serve(qintptr fd, Conn *self);
    int preLoginCount(const QString &address) const;   // under connMu
    void reapFinished(bool all);
};

// ---- one connection -----------------------------------------------------------------------------------------------

namespace {

// Where a connection is in its life; the limits of TAppServerOptions depend on it.
enum TPhase : int {
    PhaseNew,        // has neither asked for a session id nor registered a callback channel
    PhaseWaiting,    // a call connection that asked for its session id and has not logged in
    PhaseLoggedIn,   // a call connection whose session logged in
    PhaseChannel,    // a callback channel registered for a session
};

class TConnection {
public:
    TConnection(TServerContext &ctx, QTcpSocket &sock, const QString &peer, const QString &address,
                const TAppServerOptions &options, std::atomic<qint64> &queued, std::atomic<qint64> &peak)
        : m_ctx(ctx), m_sock(sock), m_peer(peer), m_address(address), m_options(options), m_queued(queued),
          m_peak(peak), m_secret(newSecret()), m_beats(sock.socketDescriptor(), options.HeartbeatInterval)
    {
        m_phaseSince.start();
        m_sinceFrame.start();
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

    // Handles one message; malformed messages raise EProtocolError, a failed send ENetError.
    void Handle(const QCborValue &msg);
    void FlushPushes();
    // Answers request id with an error without handling it.
    void Refuse(quint64 id, const QString &why)
    {
        m_sinceFrame.restart();
        send(MakeError(id, why));
    }
    bool IsChannel() const { return m_channel != nullptr; }
    bool LoggedIn() const { return m_session && m_session->LoggedIn; }
    TPhase Phase() const { return m_phase; }
    // Checks the limits of the connection's phase after a wait for a frame. Returns the reason to close the
    // connection, or an empty text. Rolls back a transaction left open too long.
    QString CheckLimits();

private:
    static QString newSecret()
    {
        quint32 words[8];
        QRandomGenerator::system()->fillRange(words);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
    }
    TSession &session()
    {
        if (!m_session)
            m_session = std::make_unique<TSession>(m_ctx, m_peer);
        return *m_session;
    }
    QString sessionName() const { return m_session ? m_session->Id() : m_peer; }
    void send(const QCborMap &m) { sendFrame(EncodeFrame(m)); }
    void sendFrame(const QByteArray &frame);   // a whole frame encoded already
    void setPhase(TPhase p)
    {
        if (p != m_phase) {
            m_phase = p;
            m_phaseSince.restart();
        }
    }
    void updatePhase()
    {
        if (m_channel)
            setPhase(PhaseChannel);
        else if (LoggedIn())
            setPhase(PhaseLoggedIn);
        else if (m_phase == PhaseLoggedIn)
            setPhase(PhaseWaiting);   // logged out: waits for a new login as after asking for the session id
    }
    QCborMap callMethod(quint64 id, const QString &text, const QCborValue &params);

    TServerContext &m_ctx;
    QTcpSocket &m_sock;
    QString m_peer, m_address;
    const TAppServerOptions &m_options;
    std::atomic<qint64> &m_queued, &m_peak;
    QString m_secret;            // handed out with the session id; registering a callback channel needs it
    std::unique_ptr<TSession> m_session;
    std::shared_ptr<TChannelQueue> m_channel;
    QStringList m_callbacks;   // registered on this connection
    quint64 m_nextPush = 1;
    THeartbeatSender m_beats;   // pongs while a call or provider operation runs
    TPhase m_phase = PhaseNew;
    QElapsedTimer m_phaseSince;   // since the connection entered its phase
    QElapsedTimer m_sinceFrame;   // since the last frame was handled
    double m_rolledBackAfter = 0;   // > 0: the session's transaction was rolled back after so many idle seconds
};

QString TConnection::CheckLimits()
{
    const double phaseSeconds = double(m_phaseSince.elapsed()) / 1000.0;
    const double idleSeconds = double(m_sinceFrame.elapsed()) / 1000.0;
    if (m_session && m_session->InTransaction() && m_options.TransactionIdleTimeout > 0
        && idleSeconds > m_options.TransactionIdleTimeout) {
        try {
            m_session->Reset();
        } catch (const std::exception &e) {
            return QStringLiteral("its open transaction could not be rolled back: %1").arg(ErrorText(e));
        }
        m_rolledBackAfter = idleSeconds;
        m_ctx.Log->Error(sessionName(), QStringLiteral("transaction"),
                         QStringLiteral("Rolled back after %1 s without a request").arg(qRound(idleSeconds)));
    }
    switch (m_phase) {
    case PhaseNew:
        if (m_options.HandshakeTimeout > 0 && phaseSeconds > m_options.HandshakeTimeout)
            return QStringLiteral("it neither asked for a session id nor registered a callback channel within %1 s")
                .arg(m_options.HandshakeTimeout);
        break;
    case PhaseWaiting:
        if (m_options.LoginTimeout > 0 && phaseSeconds > m_options.LoginTimeout)
            return QStringLiteral("its session did not log in within %1 s").arg(m_options.LoginTimeout);
        break;
    case PhaseLoggedIn:
        if (m_options.IdleTimeout > 0 && idleSeconds > m_options.IdleTimeout)
            return QStringLiteral("no request for %1 s").arg(m_options.IdleTimeout);
        break;
    case PhaseChannel:
        if (m_channel->registrations.load() <= 0)
            return QStringLiteral("no session is registered on the callback channel any more");
        break;
    }
    return QString();
}

QCborMap TConnection::callMethod(quint64 id, const QString &text, const QCborValue &params)
{
    static const QString logIn = QLatin1String(kServerClassPrefix) + QLatin1String("LogIn");
    static const QString createProvider = QLatin1String(kServerClassPrefix) + QLatin1String("CreateDynamicProvider");
    static const QString getSessionId = QLatin1String(kServerClassPrefix) + QLatin1String("GetSessionId");
    TSession &s = session();
    if (m_rolledBackAfter > 0) {
        const double after = std::exchange(m_rolledBackAfter, 0.0);
        return MakeError(id, QStringLiteral("The open transaction was rolled back after %1 s without a request; "
                                            "nothing of it was saved")
                                 .arg(qRound(after)));
    }
    if (text == createProvider && m_options.MaxProvidersPerSession > 0 && s.ProviderCount() >= m_options.MaxProvidersPerSession)
        return MakeError(id, QStringLiteral("Refused: the session has %1 providers already (the most it may have); "
                                            "free some with DeleteDynamicProvider")
                                 .arg(s.ProviderCount()));
    const bool isLogIn = text == logIn;
    const QString user = isLogIn && params.isArray() ? params.toArray().at(0).toString() : QString();
    if (isLogIn) {
        const double delay = m_ctx.Registry->LoginDelay(user, m_address, m_options.LoginFreeFailures,
                                                        m_options.LoginDelayStep, m_options.LoginDelayMax);
        if (delay > 0) {
            m_ctx.Log->Info(QStringLiteral("[%1] login of \"%2\" from %3 waits %4 s after failed logins")
                                .arg(sessionName(), user, m_address).arg(delay));
            QThread::usleep(quint64(delay * 1e6));
        }
    }
    QCborMap answer = CallServerMethod(s, id, text, params);
    const bool ok = MessageKind(answer) == Msg::KResult;
    if (isLogIn) {
        if (ok && answer.value(Msg::Result).toInteger(-1) == 0) {
            m_ctx.Registry->LoginSucceeded(user, m_address);
        } else {
            const int failures = m_ctx.Registry->LoginFailed(user, m_address);
            const double next = m_ctx.Registry->LoginDelay(user, m_address, m_options.LoginFreeFailures,
                                                           m_options.LoginDelayStep, m_options.LoginDelayMax);
            m_ctx.Log->Error(sessionName(), QStringLiteral("LogIn"),
                             QStringLiteral("Failed login %1 of \"%2\" from %3%4").arg(failures).arg(user, m_address,
                                 next > 0 ? QStringLiteral("; the next attempt waits %1 s").arg(next) : QString()));
        }
    }
    if (ok && text == getSessionId) {
        // The secret travels beside the result: the method's signature stays as it is.
        m_ctx.Registry->SetChannelSecret(s.Id(), m_secret);
        answer.insert(Msg::Secret, m_secret);
        if (m_phase == PhaseNew)
            setPhase(PhaseWaiting);
    }
    return answer;
}

void TConnection::Handle(const QCborValue &msg)
{
    QElapsedTimer timer;
    timer.start();
    const QString kind = MessageKind(msg);   // malformed messages raise EProtocolError: the connection closes
    const quint64 id = MessageId(msg);
    const QCborMap m = msg.toMap();
    m_sinceFrame.restart();   // any frame, the heartbeats included
    // The idle time counts from the end of the answer: the time a request is worked on never counts.
    struct PhaseUpdate {
        TConnection *c;
        ~PhaseUpdate()
        {
            c->m_sinceFrame.restart();
            c->updatePhase();
        }
    } phaseUpdate{this};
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
        answer = callMethod(id, text, m.value(Msg::Params));
    } else if (kind == Msg::KProvider) {
        const QString name = m.value(Msg::Provider).toString();
        what = QStringLiteral("provider %1 %2").arg(name, m.value(Msg::Op).toString());
        TSession &s = session();
        std::shared_ptr<TServerProvider> p = s.LoggedIn ? s.Provider(name) : nullptr;
        if (!s.LoggedIn)
            answer = MakeError(id, QStringLiteral("Log in first"));
        else if (m_rolledBackAfter > 0)
            answer = MakeError(id, QStringLiteral("The open transaction was rolled back after %1 s without a request; "
                                                  "nothing of it was saved")
                                       .arg(qRound(std::exchange(m_rolledBackAfter, 0.0))));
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
            if (m_session) {
                answer = MakeError(id, QStringLiteral("Refused: a call connection cannot be a callback channel"));
            } else {
                auto channel = m_channel ? m_channel : std::make_shared<TChannelQueue>();
                if (m_ctx.Registry->RegisterChannel(cb, client, m.value(Msg::Secret).toString(), channel)) {
                    m_channel = channel;
                    m_callbacks.append(cb);
                    answer = MakeMessage(Msg::KResult, id);
                } else {
                    answer = MakeError(id, QStringLiteral("Refused: no session has the id \"%1\" or the secret is not the "
                                                          "one handed out with it")
                                               .arg(cb));
                }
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
    // Written straight to the descriptor, the whole frame before the connection reads on: while a client does not
    // take its answers nothing more of it is read (its requests wait in the network), so it cannot make the server
    // hold more than this one answer. The socket object's own write buffer stays empty (the heartbeat sender
    // writes to the descriptor too, only while a request is worked on).
    const int fd = int(m_sock.socketDescriptor());
    if (fd < 0 || m_sock.state() != QAbstractSocket::ConnectedState)
        throw ENetError(QStringLiteral("The connection is closed"));
    const qint64 size = frame.size();
    const qint64 now = (m_queued += size);
    Q_UNUSED(now);
    qint64 peak = m_peak.load();
    while (size > peak && !m_peak.compare_exchange_weak(peak, size)) {
    }
    struct Unqueue {
        std::atomic<qint64> &queued;
        qint64 left;
        ~Unqueue() { queued -= left; }
    } unqueue{m_queued, size};
    const QDeadlineTimer deadline = DeadlineIn(m_options.WriteTimeout);
    const char *p = frame.constData();
    while (unqueue.left > 0) {
        const ssize_t n = ::send(fd, p, size_t(unqueue.left), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            unqueue.left -= n;
            m_queued -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw ENetError(QStringLiteral("The client closed the connection: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            throw ENetError(QStringLiteral("The client did not take the answer in time"));
        pollfd pfd{fd, POLLOUT, 0};
        ::poll(&pfd, 1, left < 0 ? 1000 : int(std::min<qint64>(left, 1000)));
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

// Counts the items of one CBOR data item (containers, tags and what they hold), without decoding it.
bool countItems(QCborStreamReader &r, qint64 &items, int depth)
{
    if (depth > 64 || r.lastError() != QCborError::NoError)
        return false;
    ++items;
    if (r.isArray() || r.isMap()) {
        if (!r.enterContainer())
            return false;
        while (r.hasNext())
            if (!countItems(r, items, depth + 1))
                return false;
        return r.leaveContainer();
    }
    if (r.isTag()) {
        if (!r.next())
            return false;
        return countItems(r, items, depth + 1);
    }
    return r.next();
}

// Memory a request takes when decoded: its bytes, the decoded item tree and the values made of it.
qint64 decodedCost(qint64 bytes, qint64 items) { return bytes + items * qint64(16 + sizeof(Variant)); }

// The items of a request frame and its id (when its body is a map with an unsigned "id"). False when the body is
// not well-formed: the decoding reports that.
bool scanRequest(const QByteArray &body, qint64 &items, quint64 &id, bool &hasId)
{
    QCborStreamReader r(body);
    items = 0;
    hasId = false;
    if (!r.isMap() || !r.enterContainer())
        return false;
    items = 1;
    while (r.hasNext()) {
        QString key;
        if (r.isString()) {
            ++items;
            auto chunk = r.readString();
            while (chunk.status == QCborStreamReader::Ok) {
                key += chunk.data;
                chunk = r.readString();
            }
            if (chunk.status == QCborStreamReader::Error)
                return false;
        } else if (!countItems(r, items, 1)) {
            return false;
        }
        if (key == Msg::Id && r.isUnsignedInteger()) {
            id = quint64(r.toUnsignedInteger());
            hasId = true;
        }
        if (!countItems(r, items, 1))
            return false;
    }
    return true;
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
            // What the socket object reads ahead of the frame reader is bounded; the rest waits in the network.
            sock.setReadBufferSize(64 * 1024);
            const QString peer = QStringLiteral("%1:%2").arg(sock.peerAddress().toString()).arg(sock.peerPort());
            TFrameReader reader(options.MaxFrameSize);
            try {
                TConnection conn(context, sock, peer, self->address, options, queuedBytes, peakQueuedBytes);
                try {
                    const quint32 preLoginMax = std::min(options.MaxFrameSize, kPreLoginMaxFrameSize);
                    while (!stop) {
                        conn.FlushPushes();
                        self->phase = conn.Phase();
                        const QString why = conn.CheckLimits();
                        if (!why.isEmpty()) {
                            log.Info(QStringLiteral("[%1] connection closed: %2").arg(peer, why));
                            break;
                        }
                        reader.SetMaxFrameSize(conn.LoggedIn() ? options.MaxFrameSize : preLoginMax);
                        QCborValue msg;
                        QString refused;
                        quint64 refusedId = 0;
                        const auto decode = [&](const QByteArray &body) {
                            qint64 items = 0;
                            bool hasId = false;
                            if (body.size() > 64 * 1024 && scanRequest(body, items, refusedId, hasId) && hasId) {
                                const qint64 cost = decodedCost(body.size(), items);
                                if (double(cost) > options.MaxRequestMemoryFactor * double(body.size()) + double(options.RequestMemorySlack)) {
                                    refused = QStringLiteral("Refused: the request of %1 bytes holds %2 values, which would take "
                                                             "%3 MiB of the server's memory; send it in smaller parts")
                                                  .arg(body.size()).arg(items).arg(cost / (1024 * 1024));
                                    return;
                                }
                            }
                            msg = DecodeFrameBody(body);
                        };
                        if (!ReadFrameBody(sock, reader, decode, QDeadlineTimer(conn.IsChannel() ? 20 : 100), true))
                            continue;
                        if (!refused.isEmpty()) {
                            log.Error(peer, QStringLiteral("request"), refused);
                            conn.Refuse(refusedId, refused);
                            continue;
                        }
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

int TAppServer::Impl::preLoginCount(const QString &address) const
{
    int n = 0;
    for (const auto &c : conns)
        if (!c->done && c->address == address && (c->phase == PhaseNew || c->phase == PhaseWaiting))
            ++n;
    return n;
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
            QString address;
            {
                sockaddr_storage sa{};
                socklen_t len = sizeof sa;
                if (::getpeername(int(fd), reinterpret_cast<sockaddr *>(&sa), &len) == 0)
                    address = QHostAddress(reinterpret_cast<const sockaddr *>(&sa)).toString();
            }
            if (options.MaxPreLoginPerAddress > 0 && preLoginCount(address) >= options.MaxPreLoginPerAddress) {
                ::close(int(fd));
                log.Error(QStringLiteral("listener"), QStringLiteral("connection"),
                          QStringLiteral("%1 has %2 connections without a login already; a new one was closed")
                              .arg(address).arg(options.MaxPreLoginPerAddress));
                continue;
            }
            auto c = std::make_unique<Conn>();
            c->address = address;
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
qint64 TAppServer::QueuedBytes() const { return d->queuedBytes; }
qint64 TAppServer::PeakQueuedBytes() const { return d->peakQueuedBytes; }
