/*
 * Carries the client's calls to the application server over one socket, one call at a time.
 * TSQLConnection opens and closes its TDBXConnection, which numbers each request, sends it through
 * a TCallWait and checks the answer's id and kind. TCallWait reads frames until the answer comes,
 * the server falls silent or the wait is stopped; what goes wrong while polling is kept and raised
 * by Finish. An ENetError marks the connection lost, and further calls are refused until it is
 * closed and opened again.
 */
#include "platform/net/SQLConnection.h"

#include "platform/net/NetErrors.h"
#include "platform/net/Packets.h"
#include "platform/net/Protocol.h"
#include "platform/net/SocketIO.h"

#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpSocket>
#include <exception>

// State of one connection. sock and reader are set and released together, and a lost connection
// keeps both, so sock alone does not mean it is usable. open() resets everything here except
// generation, which it raises, and inCall.
struct TDBXConnection::Impl {
    // Shared with a call that waits, so closing the connection from the busy window's event loop (a handler run
    // there) ends that wait instead of pulling the socket from under it.
    std::shared_ptr<QTcpSocket> sock;
    std::shared_ptr<TFrameReader> reader;
    // Starts at 1, since heartbeat frames carry the id 0.
    quint64 nextId = 1;
    // Goes up with each completed open() and is never reset, so a caller can tell a reopened
    // connection from the one it knew.
    quint64 generation = 0;
    bool lost = false;
    bool inCall = false;
    bool loggedIn = false;
    QString lostReason;
    QString callbackSecret;
};

namespace {

// One wait for an answer: reads what the server sends (heartbeats are answered or skipped, any byte is a sign of
// life) until the answer frame is whole, the server is found dead, the bounded wait before the login runs out,
// or the wait is stopped. Failures are kept and raised by the caller, never into the observer.
class TCallWait : public INetWait {
public:
    // The owner's settings are copied, so changing them does not affect a running wait. A DeadTime
    // below 0.05 s counts as 0.05, that is 50 ms. Before the login the whole call is also bounded
    // by CommunicationTimeout; after it only silence ends the wait.
    TCallWait(QTcpSocket &sock, TFrameReader &reader, const TSQLConnection &owner, bool loggedIn, QString what,
              std::function<void(const QByteArray &)> takeAnswer)
        : m_sock(sock), m_reader(reader), m_what(std::move(what)), m_take(std::move(takeAnswer)),
          m_deadMs(qint64(std::max(owner.Wait.DeadTime, 0.05) * 1000.0)), m_bounded(!loggedIn),
          m_limit(owner.CommunicationTimeout), m_offerStopAfter(owner.Wait.OfferStopAfter)
    {
        // m_started runs through the whole call, sending included; m_lastSign is restarted by
        // every sign of life.
        m_started.start();
        m_lastSign.start();
    }

    // Sends the request: progress on the socket counts as a sign of life, as reading does.
    void Send(const QCborMap &request)
    {
        const QByteArray bytes = EncodeFrame(request);
        if (m_sock.state() != QAbstractSocket::ConnectedState)
            throw ENetError(QStringLiteral("The connection to the application server is closed"));
        // The socket only buffers the bytes here; the loop below waits until they have left the
        // buffer.
        if (m_sock.write(bytes) != bytes.size())
            throw ENetError(QStringLiteral("Cannot send to the application server: %1").arg(m_sock.errorString()));
        qint64 left = m_sock.bytesToWrite();
        while (left > 0) {
            const qint64 wait = std::min(remainingMs(), qint64(200));
            if (wait <= 0) throw ENetError(timeOutText(QStringLiteral("did not take the request")));
            // A mere timeout on a connected socket is no failure: the loop goes on until
            // remainingMs runs out.
            if (!m_sock.waitForBytesWritten(int(wait)) &&
                (m_sock.state() != QAbstractSocket::ConnectedState ||
                 m_sock.error() != QAbstractSocket::SocketTimeoutError))
                throw ENetError(
                    QStringLiteral("The application server closed the connection: %1").arg(m_sock.errorString()));
            if (m_sock.bytesToWrite() < left) m_lastSign.restart();
            left = m_sock.bytesToWrite();
        }
    }

    // Returns true while the answer is still awaited after maxMs, false once the wait has ended in
    // whatever way. It does not throw, so the caller must use Finish to learn the outcome.
    bool Poll(int maxMs) override
    {
        if (m_state != Waiting) return false;
        try {
            QElapsedTimer pollTimer;
            pollTimer.start();
            for (;;) {
                // One read can bring several frames, such as a pong and the answer, so the reader
                // is emptied before the socket is looked at again.
                while (m_state == Waiting && m_reader.NextBody([this](const QByteArray &body) { frame(body); })) {}
                if (m_state != Waiting) return false;
                // Read before the state is checked: a server may send its answer and close, and
                // those last bytes still count.
                if (m_sock.bytesAvailable() > 0) {
                    m_reader.Append(m_sock.readAll());
                    m_lastSign.restart();
                    continue;
                }
                if (m_sock.state() != QAbstractSocket::ConnectedState)
                    throw ENetError(QStringLiteral("The application server closed the connection"));
                const qint64 limit = remainingMs();
                if (limit <= 0) throw ENetError(timeOutText(QStringLiteral("did not answer")));
                const qint64 pollLeft = qint64(maxMs) - pollTimer.elapsed();
                // Reached only when all received bytes are handled, so even Poll(0) takes an
                // answer that has already arrived.
                if (pollLeft <= 0) return true;
                if (!m_sock.waitForReadyRead(int(std::min(limit, pollLeft)))) {
                    // Bytes that came in or a plain timeout lead to another round. With 300 ms of
                    // limit and 1000 ms of poll time left, the wait lasts at most 300 ms and the
                    // next round raises the timeout.
                    if (m_sock.bytesAvailable() > 0 ||
                        (m_sock.state() == QAbstractSocket::ConnectedState &&
                         m_sock.error() == QAbstractSocket::SocketTimeoutError))
                        continue;
                    throw ENetError(
                        QStringLiteral("The application server closed the connection: %1").arg(m_sock.errorString()));
                }
            }
        } catch (...) {
            // Also catches what m_take raises while decoding the answer.
            m_failure = std::current_exception();
            m_state = Failed;
            return false;
        }
    }

    double Elapsed() const override { return double(m_started.elapsed()) / 1000.0; }
    QString What() const override { return m_what; }
    bool Bounded() const override { return m_bounded; }
    double Limit() const override { return m_limit; }
    bool StopOffered() const override { return m_bounded || Elapsed() >= m_offerStopAfter; }
    void Stop() override
    {
        // An answer or failure that is already there is not overridden.
        if (m_state == Waiting) m_state = Stopped_;
    }
    bool Stopped() const override { return m_state == Stopped_; }

    // Raises what ended the wait unless it was the answer.
    void Finish() const
    {
        if (m_state == Failed) std::rethrow_exception(m_failure);
        // As an ENetError this makes request() mark the connection lost; otherwise the late answer
        // could be read as the answer to the next call.
        if (m_state == Stopped_)
            throw ENetError(QStringLiteral("The wait for the application server (%1) was stopped after %2 s")
                                .arg(m_what)
                                .arg(Elapsed(), 0, 'f', 0));
        if (m_state != Answered)
            throw ENetError(QStringLiteral("The wait for the application server ended without an answer"));
    }

private:
    // The state leaves Waiting once and does not change after that.
    enum State { Waiting, Answered, Failed, Stopped_ };

    void frame(const QByteArray &body)
    {
        switch (HeartbeatOf(body)) {
        case THeartbeat::Pong:
            return;
        case THeartbeat::Ping: {
            // Answered at once (a few bytes: the socket takes them without waiting).
            const QByteArray pong = EncodeFrame(MakePong());
            if (m_sock.write(pong) != pong.size())
                throw ENetError(QStringLiteral("Cannot send to the application server: %1").arg(m_sock.errorString()));
            m_sock.flush();
            return;
        }
        case THeartbeat::None:
            break;
        }
        // Taken before the state changes, so an answer that cannot be decoded ends as Failed, not
        // Answered.
        m_take(body);
        m_state = Answered;
    }

    // Milliseconds until the server counts as dead or the bounded wait runs out, whichever comes first.
    qint64 remainingMs() const
    {
        // With 30000 ms of dead time and the last sign 10000 ms ago, 20000 ms are left; a bounded
        // wait of 15 s that began 12000 ms ago cuts this to 3000.
        qint64 left = m_deadMs - m_lastSign.elapsed();
        if (m_bounded) left = std::min(left, qint64(m_limit * 1000.0) - m_started.elapsed());
        return left;
    }

    QString timeOutText(const QString &what) const
    {
        if (m_bounded && qint64(m_limit * 1000.0) - m_started.elapsed() <= 0)
            return QStringLiteral("The application server %1 in time (%2 s)").arg(what).arg(m_limit);
        return QStringLiteral("The application server %1 and gave no sign of life for %2 s")
            .arg(what)
            .arg(double(m_deadMs) / 1000.0);
    }

    // Plain references: request() holds shared pointers to both for as long as the wait lives.
    QTcpSocket &m_sock;
    TFrameReader &m_reader;
    QString m_what;
    std::function<void(const QByteArray &)> m_take;
    qint64 m_deadMs;
    bool m_bounded;
    double m_limit;
    double m_offerStopAfter;
    QElapsedTimer m_started;
    QElapsedTimer m_lastSign;
    State m_state = Waiting;
    std::exception_ptr m_failure;
};

// Names the call for the busy display and error texts: an open on provider Orders gives "provider
// Orders open", other requests give their method name.
QString describeRequest(const QCborMap &request)
{
    const QString kind = request.value(Msg::Kind).toString();
    if (kind == Msg::KProvider)
        return QStringLiteral("provider %1 %2")
            .arg(request.value(Msg::Provider).toString(), request.value(Msg::Op).toString());
    return request.value(Msg::Method).toString();
}

}   // namespace

TDBXConnection::TDBXConnection(TSQLConnection *owner) : d(std::make_unique<Impl>()), m_owner(owner) {}

TDBXConnection::~TDBXConnection() = default;

bool TDBXConnection::IsOpen() const
{
    return d->sock && !d->lost;
}
bool TDBXConnection::Lost() const
{
    return d->lost;
}
QString TDBXConnection::LostReason() const
{
    return d->lostReason;
}
quint64 TDBXConnection::Generation() const
{
    return d->generation;
}
double TDBXConnection::CommunicationTimeout() const
{
    return m_owner->CommunicationTimeout;
}
bool TDBXConnection::LoggedIn() const
{
    return d->loggedIn;
}
// Once set, later calls have no overall time limit, only the dead time.
void TDBXConnection::SetLoggedIn(bool on)
{
    d->loggedIn = on;
}

void TDBXConnection::open()
{
    auto sock = std::make_shared<QTcpSocket>();
    // Works on a local socket, so an exception here leaves the previous state as it was.
    ConnectSocket(*sock, m_owner->HostName, m_owner->Port, m_owner->ConnectTimeout, m_owner->ConnectWait);
    d->sock = std::move(sock);
    // A new reader, because leftover bytes of the old stream would break the framing of the new
    // one.
    d->reader = std::make_shared<TFrameReader>(m_owner->MaxFrameSize);
    d->lost = false;
    d->lostReason.clear();
    d->nextId = 1;
    d->loggedIn = false;
    d->callbackSecret.clear();
    ++d->generation;
}

// abort() drops unsent data and disconnects at once. A call still waiting keeps its own pointers,
// finds the socket unconnected and fails by itself.
void TDBXConnection::close()
{
    if (d->sock) d->sock->abort();
    d->sock.reset();
    d->reader.reset();
    d->lost = false;
    d->loggedIn = false;
    d->lostReason.clear();
}

// The socket is aborted but kept, so later calls report the reason instead of a missing
// connection.
void TDBXConnection::markLost(const QString &why)
{
    d->lost = true;
    d->lostReason = why;
    if (d->sock) d->sock->abort();
}

QString TDBXConnection::CallbackSecret() const
{
    return d->callbackSecret;
}

QCborMap TDBXConnection::Request(QCborMap request)
{
    return this->request(std::move(request), nullptr, nullptr);
}

// packet holds the rows only when packetTaken comes back true; otherwise the returned map has the
// whole answer.
QCborMap TDBXConnection::RequestWithPacket(QCborMap request, TDataPacket &packet, bool &packetTaken)
{
    packetTaken = false;
    return this->request(std::move(request), &packet, &packetTaken);
}

QCborMap TDBXConnection::request(QCborMap request, TDataPacket *packet, bool *packetTaken)
{
    if (!d->sock) throw ENetError(QStringLiteral("There is no connection to the application server"));
    if (d->lost)
        throw ENetError(QStringLiteral("The connection to the application server was lost: %1").arg(d->lostReason));
    // Possible when the observer runs an event loop and a handler there makes a call. This check
    // must precede the guard, whose destructor would otherwise clear the flag of the waiting call.
    if (d->inCall)
        throw ENetError(QStringLiteral("A server call was made while another call was waiting for its answer"));
    struct Guard {
        bool &flag;
        explicit Guard(bool &f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(d->inCall);

    const quint64 id = d->nextId++;
    request.insert(Msg::Id, qint64(id));
    const std::shared_ptr<QTcpSocket> sock = d->sock;
    const std::shared_ptr<TFrameReader> reader = d->reader;
    QCborValue answer;
    try {
        TCallWait wait(*sock, *reader, *m_owner, d->loggedIn, describeRequest(request), [&](const QByteArray &body) {
            QCborMap rest;
            if (packet && StreamAnswerWithPacket(body, rest, *packet)) {
                answer = std::move(rest);
                *packetTaken = true;
            } else {
                answer = DecodeFrameBody(body);
            }
        });
        wait.Send(request);
        // A short wait is not shown; a longer one goes to the observer, which shows it and polls it to its end.
        const int busyMs = int(std::clamp(m_owner->Wait.BusyDelay * 1000.0, 0.0, 3600.0 * 1000.0));
        if (wait.Poll(busyMs) && m_owner->WaitObserver) {
            try {
                m_owner->WaitObserver->Wait(wait);
            } catch (...) {
                // Showing the wait failed: the call is waited out all the same.
            }
        }
        // Waits on when there is no observer or it returned early; ends at once when the wait is
        // already over.
        while (wait.Poll(1000)) {}
        wait.Finish();
        if (!answer.isMap()) throw EProtocolError(QStringLiteral("An answer from the application server is not a map"));
        // Only one request is open at a time, so another id means requests and answers are out of
        // step.
        if (MessageId(answer) != id)
            throw EProtocolError(QStringLiteral("The application server answered request %1 while %2 was waiting")
                                     .arg(MessageId(answer))
                                     .arg(id));
        const QString kind = MessageKind(answer);
        if (kind == Msg::KError) {
            const QCborValue text = answer.toMap().value(Msg::Message);
            if (!text.isString())
                throw EProtocolError(QStringLiteral("An error answer from the application server has no text"));
            throw EServerError(text.toString());
        }
        if (kind != Msg::KResult)
            throw EProtocolError(
                QStringLiteral("The application server answered with a message of kind \"%1\"").arg(kind));
        // Any result may bring the secret; one without it leaves the stored value alone.
        if (const QCborValue secret = answer.toMap().value(Msg::Secret); secret.isString())
            d->callbackSecret = secret.toString();
    } catch (const ENetError &e) {
        if (d->sock == sock)   // not when the connection was closed (and maybe opened again) meanwhile
            markLost(e.Message());
        throw;
    }
    return answer.toMap();
}

TSQLConnection::TSQLConnection() : m_dbx(new TDBXConnection(this)) {}

TSQLConnection::~TSQLConnection()
{
    // Closes the socket directly, so AfterDisconnect is not called during destruction.
    if (m_connected) m_dbx->close();
}

void TSQLConnection::Open()
{
    if (m_connected) return;
    m_dbx->open();
    // Set before the handler runs, so a nested Open() does nothing. It stays true when the
    // connection is lost, so reconnecting takes Close() first.
    m_connected = true;
    if (AfterConnect) AfterConnect(this);
}

void TSQLConnection::Close()
{
    if (!m_connected) return;
    m_dbx->close();
    // Cleared before the handler runs, so the handler may call Open() again.
    m_connected = false;
    if (AfterDisconnect) AfterDisconnect(this);
}
