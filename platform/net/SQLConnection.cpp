#include "net/SQLConnection.h"

#include "net/NetErrors.h"
#include "net/Packets.h"
#include "net/Protocol.h"
#include "net/SocketIO.h"

#include <QtNetwork/QTcpSocket>

struct TDBXConnection::Impl {
    std::unique_ptr<QTcpSocket> sock;
    std::unique_ptr<TFrameReader> reader;
    quint64 nextId = 1;
    quint64 generation = 0;
    bool lost = false;
    bool inCall = false;
    QString lostReason;
};

TDBXConnection::TDBXConnection(TSQLConnection *owner) : d(std::make_unique<Impl>()), m_owner(owner) {}

TDBXConnection::~TDBXConnection() = default;

bool TDBXConnection::IsOpen() const { return d->sock && !d->lost; }
bool TDBXConnection::Lost() const { return d->lost; }
QString TDBXConnection::LostReason() const { return d->lostReason; }
quint64 TDBXConnection::Generation() const { return d->generation; }
double TDBXConnection::CommunicationTimeout() const { return m_owner->CommunicationTimeout; }

void TDBXConnection::open()
{
    auto sock = std::make_unique<QTcpSocket>();
    ConnectSocket(*sock, m_owner->HostName, m_owner->Port, m_owner->ConnectTimeout);
    d->sock = std::move(sock);
    d->reader = std::make_unique<TFrameReader>(m_owner->MaxFrameSize);
    d->lost = false;
    d->lostReason.clear();
    d->nextId = 1;
    ++d->generation;
}

void TDBXConnection::close()
{
    if (d->sock)
        d->sock->abort();
    d->sock.reset();
    d->reader.reset();
    d->lost = false;
    d->lostReason.clear();
}

void TDBXConnection::markLost(const QString &why)
{
    d->lost = true;
    d->lostReason = why;
    if (d->sock)
        d->sock->abort();
}

QCborMap TDBXConnection::Request(QCborMap request) { return this->request(std::move(request), nullptr, nullptr); }

QCborMap TDBXConnection::RequestWithPacket(QCborMap request, TDataPacket &packet, bool &packetTaken)
{
    packetTaken = false;
    return this->request(std::move(request), &packet, &packetTaken);
}

QCborMap TDBXConnection::request(QCborMap request, TDataPacket *packet, bool *packetTaken)
{
    if (!d->sock)
        throw ENetError(QStringLiteral("There is no connection to the application server"));
    if (d->lost)
        throw ENetError(QStringLiteral("The connection to the application server was lost: %1").arg(d->lostReason));
    if (d->inCall)
        throw ENetError(QStringLiteral("A server call was made while another call was waiting for its answer"));
    struct Guard {
        bool &flag;
        explicit Guard(bool &f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(d->inCall);

    const quint64 id = d->nextId++;
    request.insert(Msg::Id, qint64(id));
    QCborValue answer;
    try {
        const QDeadlineTimer deadline = DeadlineIn(m_owner->CommunicationTimeout);
        WriteFrame(*d->sock, request, deadline);
        ReadFrameBody(*d->sock, *d->reader, [&](const QByteArray &body) {
            QCborMap rest;
            if (packet && StreamAnswerWithPacket(body, rest, *packet)) {
                answer = std::move(rest);
                *packetTaken = true;
            } else {
                answer = DecodeFrameBody(body);
            }
        }, deadline);
        if (!answer.isMap())
            throw EProtocolError(QStringLiteral("An answer from the application server is not a map"));
        if (MessageId(answer) != id)
            throw EProtocolError(QStringLiteral("The application server answered request %1 while %2 was waiting")
                                     .arg(MessageId(answer)).arg(id));
        const QString kind = MessageKind(answer);
        if (kind == Msg::KError) {
            const QCborValue text = answer.toMap().value(Msg::Message);
            if (!text.isString())
                throw EProtocolError(QStringLiteral("An error answer from the application server has no text"));
            throw EServerError(text.toString());
        }
        if (kind != Msg::KResult)
            throw EProtocolError(QStringLiteral("The application server answered with a message of kind \"%1\"").arg(kind));
    } catch (const ENetError &e) {
        markLost(e.Message());
        throw;
    }
    return answer.toMap();
}

TSQLConnection::TSQLConnection() : m_dbx(new TDBXConnection(this)) {}

TSQLConnection::~TSQLConnection()
{
    if (m_connected)
        m_dbx->close();
}

void TSQLConnection::Open()
{
    if (m_connected)
        return;
    m_dbx->open();
    m_connected = true;
    if (AfterConnect)
        AfterConnect(this);
}

void TSQLConnection::Close()
{
    if (!m_connected)
        return;
    m_dbx->close();
    m_connected = false;
    if (AfterDisconnect)
        AfterDisconnect(this);
}
