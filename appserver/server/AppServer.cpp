#include "appserver/server/AppServer.h"

#include "platform/net/CborVariant.h"
#include "appserver/server/ErrorText.h"
#include "platform/net/Frame.h"
#include "platform/net/Heartbeat.h"
#include "platform/net/NetErrors.h"
#include "appserver/db/ProcedureRegistry.h"
#include "platform/net/Protocol.h"
#include "platform/net/ProviderProtocol.h"
#include "appserver/server/ServerLog.h"
#include "appserver/methods/ServerMethods.h"
#include "appserver/server/ServerRegistry.h"
#include "appserver/server/Session.h"
#include "platform/net/SocketIO.h"

#include <QtCore/QCborArray>
#include <QtCore/QCborStreamReader>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <list>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <cerrno>
#include <cstring>

#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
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

// What the listener and a connection's thread share of the connection: whether it works on a request now, when it
// last did, and the listener's order to close it (to make room for a new connection).
struct TConnState {
    std::atomic<int> phase{0};   // TPhase of the connection, as the listener counts it
    std::atomic<bool> evict{false};
    std::atomic<bool> busy{false};
    std::atomic<qint64> lastActive{0};   // ms of the server's clock when the last request was answered
};

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}   // namespace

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
        QString address;          // the client's address (without the port)
        qint64 connectedMs = 0;   // when it was accepted (the server's clock)
        TConnState state;
    };
    mutable std::mutex connMu;
    std::list<std::unique_ptr<Conn>> conns;

    void acceptLoop(std::shared_ptr<std::promise<QString>> started);
    void serve(qintptr fd, Conn *self);
    // Connections without a login (of one address, or of all when address is null), not told to close. Under connMu.
    int preLoginCount(const QString *address) const;
    // Tells an idle connection without a login (of address, or of all) to close: one idle a while without asking for
    // a session id, else the newest at the login dialog, else the longest idle. False when none is idle.
    bool evictOldestPreLogin(const QString *address);   // under connMu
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
                const TAppServerOptions &options, std::atomic<qint64> &queued, std::atomic<qint64> &peak,
                TConnState &state)
        : m_ctx(ctx), m_sock(sock), m_peer(peer), m_address(address), m_options(options), m_queued(queued),
          m_peak(peak), m_state(state), m_secret(newSecret()),
          m_beats(sock.socketDescriptor(), options.HeartbeatInterval)
    {
        m_phaseSince.start();
        m_sinceFrame.start();
        m_sinceRequest.start();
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
            m_ctx.Log->Info(
                QStringLiteral("[%1] session ended%2")
                    .arg(id, inTransaction ? QStringLiteral(" (its open transaction was rolled back)") : QString()));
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
        if (!m_session) {
            m_session = std::make_unique<TSession>(m_ctx, m_peer);
            // A statement stops when its client has gone: the peer closed the connection or it failed, or the
            // connection (still without a login) was told to make room for a new one.
            const int fd = int(m_sock.socketDescriptor());
            TConnState &state = m_state;
            m_session->SetStopCheck(
                [fd, &state] {
                    if (state.evict) return true;
                    pollfd pfd{fd, POLLRDHUP, 0};
                    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
                },
                QStringLiteral("The client closed the connection; the statement was stopped"));
        }
        return *m_session;
    }
    // Waits seconds, or less when the listener tells the connection to close (then raises ENetError: the
    // connection closes without an answer). The connection counts as idle meanwhile.
    void waitIdle(double seconds);
    QString sessionName() const { return m_session ? m_session->Id() : m_peer; }
    void send(const QCborMap &m) { sendFrame(EncodeFrame(m)); }
    void sendFrame(const QByteArray &frame);   // a whole frame encoded already
    void setPhase(TPhase p)
    {
        if (p != m_phase) {
            m_phase = p;
            m_phaseSince.restart();
        }
        m_state.phase = int(p);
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
    // The answer for a request after the session's transaction was rolled back by a limit (once), else empty.
    QCborMap rolledBackAnswer(quint64 id)
    {
        if (m_rolledBack.isEmpty()) return {};
        return MakeError(id, std::exchange(m_rolledBack, QString()));
    }
    void rollBack(const QString &why);

    TServerContext &m_ctx;
    QTcpSocket &m_sock;
    QString m_peer, m_address;
    const TAppServerOptions &m_options;
    std::atomic<qint64> &m_queued, &m_peak;
    TConnState &m_state;
    QString m_secret;   // handed out with the session id; registering a callback channel needs it
    std::unique_ptr<TSession> m_session;
    std::shared_ptr<TChannelQueue> m_channel;
    QStringList m_callbacks;   // registered on this connection
    quint64 m_nextPush = 1;
    THeartbeatSender m_beats;   // pongs while a call or provider operation runs
    TPhase m_phase = PhaseNew;
    QElapsedTimer m_phaseSince;         // since the connection entered its phase
    QElapsedTimer m_sinceFrame;         // since the last frame was handled
    QElapsedTimer m_sinceRequest;       // since the last request that worked on the database was answered
    QElapsedTimer m_transactionSince;   // since the session's open transaction was first seen
    bool m_transactionSeen = false;
    QString m_rolledBack;   // the error the next request gets after a limit rolled the transaction back
};

// Calls that do not touch the session's database: they keep a connection alive, never a transaction.
bool isCheapCall(const QString &method)
{
    static const QSet<QString> cheap = [] {
        QSet<QString> out;
        for (const char *m :
             {"CheckConnection", "GetSessionId", "Set_LastRegisteredActivity", "GetServereDate", "Get_ServerName",
              "GetConnectionString", "GetLogFileName", "RegisterClient", "UpdateClientInterface"})
            out.insert(QLatin1String(kServerClassPrefix) + QLatin1String(m));
        return out;
    }();
    return cheap.contains(method);
}

void TConnection::waitIdle(double seconds)
{
    m_state.busy = false;
    struct Busy {
        TConnState &s;
        ~Busy() { s.busy = true; }
    } busyAgain{m_state};
    QDeadlineTimer until = DeadlineIn(seconds);
    while (!until.hasExpired()) {
        if (m_state.evict) throw ENetError(QStringLiteral("The connection made room for a new one"));
        QThread::msleep(quint64(std::clamp<qint64>(until.remainingTime(), 1, 50)));
    }
}

void TConnection::rollBack(const QString &why)
{
    try {
        m_session->Reset();
    } catch (const std::exception &e) {
        throw ENetError(QStringLiteral("its open transaction could not be rolled back: %1").arg(ErrorText(e)));
    }
    m_transactionSeen = false;
    m_rolledBack = QStringLiteral("The open transaction was rolled back after %1; nothing of it was saved").arg(why);
    m_ctx.Log->Error(sessionName(), QStringLiteral("transaction"), QStringLiteral("Rolled back after %1").arg(why));
}

QString TConnection::CheckLimits()
{
    const double phaseSeconds = double(m_phaseSince.elapsed()) / 1000.0;
    const double idleSeconds = double(m_sinceFrame.elapsed()) / 1000.0;
    const bool inTransaction = m_session && m_session->InTransaction();
    if (!inTransaction) {
        m_transactionSeen = false;
    } else {
        if (!m_transactionSeen) {
            m_transactionSeen = true;
            m_transactionSince.start();
        }
        const double requestIdle = double(m_sinceRequest.elapsed()) / 1000.0;
        const double open = double(m_transactionSince.elapsed()) / 1000.0;
        try {
            if (const QString overdue = m_session->WriteLockOverdue(); !overdue.isEmpty())
                rollBack(overdue);
            else if (m_options.TransactionIdleTimeout > 0 && requestIdle > m_options.TransactionIdleTimeout)
                rollBack(QStringLiteral("%1 s without a request").arg(qRound(requestIdle)));
            else if (m_options.TransactionMaxLength > 0 && open > m_options.TransactionMaxLength)
                rollBack(
                    QStringLiteral("it was open %1 s (the longest a transaction may stay open)").arg(qRound(open)));
        } catch (const ENetError &e) {
            return e.Message();
        }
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
    if (QCborMap refused = rolledBackAnswer(id); !refused.isEmpty()) return refused;
    if (text == createProvider && m_options.MaxProvidersPerSession > 0 &&
        s.ProviderCount() >= m_options.MaxProvidersPerSession)
        return MakeError(id,
                         QStringLiteral("Refused: the session has %1 providers already (the most it may have); "
                                        "free some with DeleteDynamicProvider")
                             .arg(s.ProviderCount()));
    const bool isLogIn = text == logIn;
    const QString user = isLogIn && params.isArray() ? params.toArray().at(0).toString() : QString();
    QCborMap answer = CallServerMethod(s, id, text, params);
    const bool ok = MessageKind(answer) == Msg::KResult;
    if (isLogIn) {
        const qint64 result = ok ? answer.value(Msg::Result).toInteger(-1) : -1;
        // The slow-down after failed logins. The answer waits, not the check: a right password from an address
        // without failures is answered at once, whatever others tried on the user; every other answer (a wrong
        // password, or any from an address that failed) waits, and the waiting tries on one user take turns, so
        // parallel guesses get one answer per wait.
        const double delay = m_ctx.Registry->LoginDelay(user, m_address, m_options.LoginFreeFailures,
                                                        m_options.LoginDelayStep, m_options.LoginDelayMax);
        if (delay > 0 && !(result == 0 && m_ctx.Registry->AddressFailures(m_address) == 0)) {
            m_ctx.Log->Failure(QStringLiteral("wait ") + m_address,
                               QStringLiteral("[%1] login of \"%2\" from %3 waits %4 s after failed logins")
                                   .arg(sessionName(), TServerLog::Clip(user), m_address)
                                   .arg(delay));
            m_state.busy = false;
            const bool turn = m_ctx.Registry->AcquireLoginTurn(user, [this] { return m_state.evict.load(); });
            m_state.busy = true;
            if (!turn) throw ENetError(QStringLiteral("The connection made room for a new one"));
            struct Release {
                TServerRegistry &r;
                const QString &user;
                ~Release() { r.ReleaseLoginTurn(user); }
            } release{*m_ctx.Registry, user};
            waitIdle(delay);
        }
        if (result == 0) {
            m_ctx.Registry->LoginSucceeded(user, m_address);
        } else if (result == -1) {
            // Only a refusal that a guess causes counts (unknown user or wrong digest, or a malformed call): the
            // other refusals come after the digest matched.
            const int failures = m_ctx.Registry->LoginFailed(user, m_address);
            const double next = m_ctx.Registry->LoginDelay(user, m_address, m_options.LoginFreeFailures,
                                                           m_options.LoginDelayStep, m_options.LoginDelayMax);
            m_ctx.Log->Failure(
                QStringLiteral("login ") + m_address,
                QStringLiteral("[%1] ERROR LogIn: Failed login %2 of \"%3\" from %4%5")
                    .arg(sessionName())
                    .arg(failures)
                    .arg(TServerLog::Clip(user), m_address,
                         next > 0 ? QStringLiteral("; the next attempt waits %1 s").arg(next) : QString()));
        }
    }
    if (ok && text == getSessionId) {
        // The secret travels beside the result: the method's signature stays as it is.
        m_ctx.Registry->SetChannelSecret(s.Id(), m_secret);
        answer.insert(Msg::Secret, m_secret);
        if (m_phase == PhaseNew) setPhase(PhaseWaiting);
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
    // A transaction's idle clock counts requests that work on the database only.
    const bool request =
        kind == Msg::KProvider || (kind == Msg::KCall && !isCheapCall(m.value(Msg::Method).toString()));
    if (request) m_sinceRequest.restart();
    // The idle time counts from the end of the answer: the time a request is worked on never counts.
    struct PhaseUpdate {
        TConnection *c;
        bool request;
        ~PhaseUpdate()
        {
            c->m_sinceFrame.restart();
            if (request) c->m_sinceRequest.restart();
            c->updatePhase();
            c->m_state.lastActive = steadyMs();
        }
    } phaseUpdate{this, request};
    if (kind == Msg::KPing) {   // heartbeat: answered at once, not logged
        send(MakePong());
        return;
    }
    if (kind == Msg::KPong) return;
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
    } else if (m_channel && (kind == Msg::KCall || kind == Msg::KProvider)) {
        // A callback channel carries registrations and pushes only: it never logs in nor works on a database.
        answer = MakeError(
            id, QStringLiteral("Refused: a callback channel connection takes no calls; use the call connection"));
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
        else if (!m_rolledBack.isEmpty())
            answer = rolledBackAnswer(id);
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
                    answer = MakeError(id,
                                       QStringLiteral("Refused: no session has the id \"%1\" or the secret is not the "
                                                      "one handed out with it")
                                           .arg(cb));
                }
            }
        } else {
            if (m_callbacks.removeAll(cb) > 0) m_ctx.Registry->UnregisterChannel(cb);
            answer = MakeMessage(Msg::KResult, id);
        }
    } else if (kind == Msg::KResult || kind == Msg::KError) {
        if (kind == Msg::KError)
            m_ctx.Log->Error(sessionName(), QStringLiteral("push %1").arg(id), m.value(Msg::Message).toString());
        return;   // the answer to a push: nothing goes back
    } else {
        answer = MakeError(id, QStringLiteral("Unknown message kind \"%1\"").arg(kind));
    }
    if (frame.isEmpty()) frame = EncodeFrame(answer);
    // An answer a client would refuse (beyond the frames it takes; before the login, beyond what the login needs)
    // is replaced by a refusal it can read.
    const qint64 answerLimit = LoggedIn() ? qint64(m_options.MaxFrameSize) : kPreLoginMaxAnswerSize;
    if (frame.size() > answerLimit) {
        answer = MakeError(id,
                           QStringLiteral("Refused: the answer of %1 bytes is larger than the %2 bytes the "
                                          "connection takes%3; read fewer rows or columns")
                               .arg(frame.size())
                               .arg(answerLimit)
                               .arg(LoggedIn() ? QString() : QStringLiteral(" before the login")));
        frame = EncodeFrame(answer);
    }
    // The listener counts the connection in its new phase (logged in, logged out) before the client reads the
    // answer and perhaps opens its next connection.
    updatePhase();
    sendFrame(frame);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    what = TServerLog::Clip(what, 160);   // method, provider and callback names are the client's texts
    if (answer.value(Msg::Kind).toString() == Msg::KError)
        m_ctx.Log->Error(sessionName(), what, answer.value(Msg::Message).toString());
    else
        m_ctx.Log->Request(sessionName(), what, ms,
                           answer.contains(Msg::Result) && !answer.value(Msg::Result).isMap() &&
                                   !answer.value(Msg::Result).isArray()
                               ? QStringLiteral("-> ") + answer.value(Msg::Result).toVariant().toString()
                               : QStringLiteral("ok"),
                           !LoggedIn());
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
    while (size > peak && !m_peak.compare_exchange_weak(peak, size)) {}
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
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw ENetError(QStringLiteral("The client closed the connection: %1")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        const qint64 left = deadline.remainingTime();
        if (left == 0) throw ENetError(QStringLiteral("The client did not take the answer in time"));
        // Waiting for the client to read is no work: the connection may make room for a new one meanwhile.
        if (m_state.evict) throw ENetError(QStringLiteral("The connection made room for a new one"));
        const bool wasBusy = m_state.busy.exchange(false);
        pollfd pfd{fd, POLLOUT, 0};
        ::poll(&pfd, 1, left < 0 ? 100 : int(std::min<qint64>(left, 100)));
        m_state.busy = wasBusy;
    }
}

void TConnection::FlushPushes()
{
    if (!m_channel) return;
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
    if (depth > 64 || r.lastError() != QCborError::NoError) return false;
    ++items;
    if (r.isArray() || r.isMap()) {
        if (!r.enterContainer()) return false;
        while (r.hasNext())
            if (!countItems(r, items, depth + 1)) return false;
        return r.leaveContainer();
    }
    if (r.isTag()) {
        if (!r.next()) return false;
        return countItems(r, items, depth + 1);
    }
    return r.next();
}

// Memory a request takes when decoded: its bytes, the decoded item tree and the values made of it.
qint64 decodedCost(qint64 bytes, qint64 items)
{
    return bytes + items * qint64(16 + sizeof(Variant));
}

// The items of a request frame and its id (when its body is a map with an unsigned "id"). False when the body is
// not well-formed: the decoding reports that.
bool scanRequest(const QByteArray &body, qint64 &items, quint64 &id, bool &hasId)
{
    QCborStreamReader r(body);
    items = 0;
    hasId = false;
    if (!r.isMap() || !r.enterContainer()) return false;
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
            if (chunk.status == QCborStreamReader::Error) return false;
        } else if (!countItems(r, items, 1)) {
            return false;
        }
        if (key == Msg::Id && r.isUnsignedInteger()) {
            id = quint64(r.toUnsignedInteger());
            hasId = true;
        }
        if (!countItems(r, items, 1)) return false;
    }
    return true;
}

}   // namespace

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
                TConnection conn(context, sock, peer, self->address, options, queuedBytes, peakQueuedBytes,
                                 self->state);
                try {
                    const quint32 preLoginMax = std::min(options.MaxFrameSize, kPreLoginMaxFrameSize);
                    while (!stop) {
                        if (self->state.evict) {
                            log.Failure(QStringLiteral("evicted"),
                                        QStringLiteral("[%1] connection closed: the oldest idle "
                                                       "connection without a login made room for a new one")
                                            .arg(peer));
                            break;
                        }
                        conn.FlushPushes();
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
                                if (double(cost) > options.MaxRequestMemoryFactor * double(body.size()) +
                                        double(options.RequestMemorySlack)) {
                                    refused = QStringLiteral(
                                                  "Refused: the request of %1 bytes holds %2 values, which would take "
                                                  "%3 MiB of the server's memory; send it in smaller parts")
                                                  .arg(body.size())
                                                  .arg(items)
                                                  .arg(cost / (1024 * 1024));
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
                        self->state.busy = true;
                        struct Idle {
                            TConnState &s;
                            ~Idle() { s.busy = false; }
                        } idle{self->state};
                        conn.Handle(msg);
                    }
                } catch (const EProtocolError &e) {
                    log.Failure(
                        QStringLiteral("malformed ") + self->address,
                        QStringLiteral("[%1] ERROR malformed message: %2 (connection closed)").arg(peer, e.Message()));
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

namespace {
bool withoutLogin(int phase)
{
    return phase == PhaseNew || phase == PhaseWaiting;
}
}   // namespace

int TAppServer::Impl::preLoginCount(const QString *address) const
{
    int n = 0;
    for (const auto &c : conns)
        if (!c->done && !c->state.evict && (!address || c->address == *address) && withoutLogin(c->state.phase)) ++n;
    return n;
}

bool TAppServer::Impl::evictOldestPreLogin(const QString *address)
{
    // First a connection that has sat idle a while without asking for a session id (no login dialog stands behind
    // it), the longest idle first; then one at the login dialog, the newest first, so a user who has waited at the
    // dialog keeps his place while newer idle connections exist; then one that has just connected; last one running
    // a request (its statement is stopped): connections that keep the server busy before a login cannot keep out
    // the next user either.
    const qint64 now = steadyMs();
    const auto rank = [now](const Conn *c) {
        if (c->state.busy) return 3;
        if (c->state.phase != PhaseNew) return 1;
        return now - c->state.lastActive >= 1000 ? 0 : 2;
    };
    Conn *pick = nullptr;
    const auto better = [&rank](const Conn *c, const Conn *than) {
        const int cr = rank(c), thanR = rank(than);
        if (cr != thanR) return cr < thanR;
        return cr == 1 ? c->connectedMs > than->connectedMs : c->state.lastActive < than->state.lastActive;
    };
    for (const auto &c : conns) {
        if (c->done || c->state.evict || !withoutLogin(c->state.phase) || (address && c->address != *address)) continue;
        if (!pick || better(c.get(), pick)) pick = c.get();
    }
    if (!pick) return false;
    pick->state.evict = true;
    return true;
}

void TAppServer::Impl::reapFinished(bool all)
{
    std::lock_guard lock(connMu);
    for (auto it = conns.begin(); it != conns.end();) {
        if (all || (*it)->done) {
            if ((*it)->thread.joinable()) (*it)->thread.join();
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
        started->set_value(QStringLiteral("Cannot listen on %1:%2: %3")
                               .arg(address.toString())
                               .arg(options.Port)
                               .arg(listener.errorString()));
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
            QString address;
            {
                sockaddr_storage sa{};
                socklen_t len = sizeof sa;
                if (::getpeername(int(fd), reinterpret_cast<sockaddr *>(&sa), &len) == 0)
                    address = QHostAddress(reinterpret_cast<const sockaddr *>(&sa)).toString();
            }
            // A connection told to close still holds its place until its thread ends (within 100 ms).
            int open = 0;
            for (const auto &c : conns) open += c->done || c->state.evict ? 0 : 1;
            // New connections come without a login. Beyond a cap the oldest idle connection without a login (of the
            // address, or of all) makes room: connections that only wait cannot keep out the next user.
            const int preLoginCap = std::max(1, std::min(options.MaxPreLogin, options.MaxConnections - 1));
            const bool overAddress =
                options.MaxPreLoginPerAddress > 0 && preLoginCount(&address) >= options.MaxPreLoginPerAddress;
            const bool overAll = preLoginCount(nullptr) >= preLoginCap || open >= options.MaxConnections;
            bool room = true;
            if (overAddress)
                room = evictOldestPreLogin(&address);
            else if (overAll)
                room = evictOldestPreLogin(nullptr);
            if (room && (overAddress || overAll)) --open;
            if (!room || open >= options.MaxConnections) {
                ::close(int(fd));
                log.Failure(QStringLiteral("full ") + address,
                            overAddress
                                ? QStringLiteral("[listener] ERROR connection: %1 has %2 connections without a login "
                                                 "already, none idle; a new one was closed")
                                      .arg(address)
                                      .arg(options.MaxPreLoginPerAddress)
                                : QStringLiteral("[listener] ERROR connection: %1 connections are open already; a "
                                                 "new one from %2 was closed")
                                      .arg(open)
                                      .arg(address));
                continue;
            }
            auto c = std::make_unique<Conn>();
            c->address = address;
            c->state.lastActive = steadyMs();
            c->connectedMs = c->state.lastActive;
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
    if (d->options.SqlDir.isEmpty()) d->options.SqlDir = Database::DefaultSqlDir();
    d->context.Databases = d->options.Databases;
    d->context.SqlDir = d->options.SqlDir;
    d->context.Procedures = d->options.Procedures ? d->options.Procedures : ProcedureRegistry::StandardShared();
    d->context.Registry = &d->registry;
    d->context.Log = &d->log;
    SqlWorkLimits &w = d->context.WorkLimits;
    w.statementSeconds = d->options.StatementTimeout;
    w.maxSqlLength = d->options.MaxSqlLength;
    w.maxValueLength = d->options.MaxValueLength;
    w.memoryBytes = qint64(d->options.ConnectionMemoryMiB * 1024 * 1024);
    w.cursorMemoryBytes = qint64(d->options.ProviderMemoryMiB * 1024 * 1024);
    w.resultBytes = qint64(d->options.AnswerMemoryMiB * 1024 * 1024);
    w.writeLockSeconds = d->options.WriteLockHold;
    w.lockWaitSeconds = std::max(d->options.LockWait, 0.1);
    d->context.MaxInValues = d->options.MaxInValues;
}

TAppServer::~TAppServer()
{
    Stop();
}

void TAppServer::Start()
{
    if (d->running) return;
    if (d->options.Databases.isEmpty()) throw std::runtime_error("The server needs a database");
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
    d->log.Info(QStringLiteral("Listening on %1:%2, database %3")
                    .arg(d->options.Host)
                    .arg(d->port)
                    .arg(d->options.Databases.first().Path));
}

void TAppServer::Stop()
{
    if (!d->running) return;
    d->stop = true;
    if (d->acceptThread.joinable()) d->acceptThread.join();
    d->reapFinished(true);
    d->running = false;
    d->log.Info(QStringLiteral("Stopped"));
}

bool TAppServer::Running() const
{
    return d->running;
}
quint16 TAppServer::Port() const
{
    return d->port;
}
TServerRegistry &TAppServer::Registry()
{
    return d->registry;
}
TServerLog &TAppServer::Log()
{
    return d->log;
}
int TAppServer::OpenConnections() const
{
    return d->openConnections;
}
qint64 TAppServer::QueuedBytes() const
{
    return d->queuedBytes;
}
qint64 TAppServer::PeakQueuedBytes() const
{
    return d->peakQueuedBytes;
}
