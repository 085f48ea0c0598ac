#include "net/SocketIO.h"

#include "net/NetErrors.h"

#include <QtNetwork/QTcpSocket>

QDeadlineTimer DeadlineIn(double seconds)
{
    return QDeadlineTimer(seconds > 0 ? qint64(seconds * 1000.0 + 0.5) : 0);
}

void ConnectSocket(QTcpSocket &sock, const QString &host, quint16 port, double timeoutSeconds)
{
    sock.connectToHost(host, port);
    const int ms = int(std::clamp(timeoutSeconds * 1000.0, 1.0, 3600.0 * 1000.0));
    if (!sock.waitForConnected(ms)) {
        const QString why = sock.error() == QAbstractSocket::SocketTimeoutError
                                ? QStringLiteral("no answer within %1 s").arg(timeoutSeconds)
                                : sock.errorString();
        sock.abort();
        throw ENetError(QStringLiteral("Cannot connect to the application server %1:%2: %3").arg(host).arg(port).arg(why));
    }
    sock.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void WriteFrame(QTcpSocket &sock, const QCborValue &item, QDeadlineTimer deadline)
{
    const QByteArray bytes = EncodeFrame(item);
    if (sock.state() != QAbstractSocket::ConnectedState)
        throw ENetError(QStringLiteral("The connection to the application server is closed"));
    if (sock.write(bytes) != bytes.size())
        throw ENetError(QStringLiteral("Cannot send to the application server: %1").arg(sock.errorString()));
    while (sock.bytesToWrite() > 0) {
        const qint64 left = deadline.remainingTime();
        if (left == 0 || !sock.waitForBytesWritten(left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX)))) {
            if (sock.state() != QAbstractSocket::ConnectedState || sock.error() != QAbstractSocket::SocketTimeoutError)
                throw ENetError(QStringLiteral("The application server closed the connection: %1").arg(sock.errorString()));
            if (deadline.hasExpired())
                throw ENetError(QStringLiteral("The application server did not take the request in time"));
        }
    }
}

bool ReadFrame(QTcpSocket &sock, TFrameReader &reader, QCborValue &item, QDeadlineTimer deadline, bool pollOnly)
{
    return ReadFrameBody(sock, reader, [&item](const QByteArray &body) { item = DecodeFrameBody(body); }, deadline,
                         pollOnly);
}

bool ReadFrameBody(QTcpSocket &sock, TFrameReader &reader, const std::function<void(const QByteArray &body)> &use,
                   QDeadlineTimer deadline, bool pollOnly)
{
    for (;;) {
        if (reader.NextBody(use))
            return true;
        if (sock.bytesAvailable() > 0) {
            reader.Append(sock.readAll());
            continue;
        }
        if (sock.state() != QAbstractSocket::ConnectedState)
            throw ENetError(QStringLiteral("The application server closed the connection"));
        const qint64 left = deadline.remainingTime();
        if (left == 0) {
            if (pollOnly)
                return false;
            throw ENetError(QStringLiteral("The application server did not answer in time"));
        }
        if (!sock.waitForReadyRead(left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX)))) {
            if (sock.error() == QAbstractSocket::SocketTimeoutError && sock.state() == QAbstractSocket::ConnectedState) {
                if (pollOnly)
                    return false;
                throw ENetError(QStringLiteral("The application server did not answer in time"));
            }
            if (sock.bytesAvailable() > 0)
                continue;
            throw ENetError(QStringLiteral("The application server closed the connection: %1").arg(sock.errorString()));
        }
    }
}
