/*
 * Connects a TCP socket and moves whole frames over it, turning each failure into an ENetError. A
 * caller connects first, then shares one deadline across as many waits as a frame needs, since
 * every wait is given only the time that is left. Received bytes gather in the caller's
 * TFrameReader, so part of a frame, or a second frame that came with the first, is kept there for
 * the next call.
 */
#include "platform/net/SocketIO.h"

#include "platform/net/NetErrors.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

QDeadlineTimer DeadlineIn(double seconds)
{
    // The 0.5 rounds to the nearest millisecond: 0.0015 s gives 2, while 0.0004 s gives 0, a
    // deadline already expired. Negative input also becomes 0, because QDeadlineTimer takes -1 as
    // "never expires".
    return QDeadlineTimer(seconds > 0 ? qint64(seconds * 1000.0 + 0.5) : 0);
}

void ConnectSocket(QTcpSocket &sock, const QString &host, quint16 port, double timeoutSeconds,
                   const std::function<bool()> &keepWaiting)
{
    sock.connectToHost(host, port);
    // At least 1 ms and at most an hour: a timeout of 0 becomes 1, and 5000 s becomes 3600000.
    // This also keeps -1, an endless wait in Qt, away from waitForConnected.
    const int ms = int(std::clamp(timeoutSeconds * 1000.0, 1.0, 3600.0 * 1000.0));
    bool connected = false;
    if (!keepWaiting) {
        connected = sock.waitForConnected(ms);
    } else if (!QCoreApplication::instance()) {
        // No event loop to wait in: the check is asked once, before the wait.
        if (!keepWaiting()) {
            sock.abort();
            throw ENetError(
                QStringLiteral("Connecting to the application server %1:%2 was given up").arg(host).arg(port));
        }
        connected = sock.waitForConnected(ms);
    } else {
        // An event loop of its own waits for the socket, asking the caller's check every few milliseconds (a
        // blocking wait cannot be sliced: a timed-out waitForConnected drops the connect).
        constexpr int kCheckMs = 20;
        const QDeadlineTimer deadline(ms);
        bool gaveUp = false;
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(kCheckMs);
        QObject::connect(&sock, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(&sock, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        // The socket's state is looked at before the caller is asked, so a connect that has just
        // finished or failed is not reported as given up. With the loop as context object, the
        // connection ends with the locals captured here.
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (sock.state() == QAbstractSocket::ConnectedState || sock.state() == QAbstractSocket::UnconnectedState ||
                deadline.hasExpired()) {
                loop.quit();
            } else if (!keepWaiting()) {
                gaveUp = true;
                loop.quit();
            }
        });
        tick.start();
        // A connect already settled by now has sent its signals before they were hooked up, so
        // there is nothing to wait for.
        if (sock.state() != QAbstractSocket::ConnectedState && sock.state() != QAbstractSocket::UnconnectedState)
            loop.exec();
        tick.stop();
        if (gaveUp) {
            sock.abort();
            throw ENetError(
                QStringLiteral("Connecting to the application server %1:%2 was given up").arg(host).arg(port));
        }
        connected = sock.state() == QAbstractSocket::ConnectedState;
        // Still looking up or connecting when the deadline passed. No waitFor call ran here, so
        // the socket has no timeout error of its own and the message is made by hand; an
        // unconnected socket goes on to the common failure below.
        if (!connected && sock.state() != QAbstractSocket::UnconnectedState) {
            sock.abort();
            throw ENetError(QStringLiteral("Cannot connect to the application server %1:%2: no answer within %3 s")
                                .arg(host)
                                .arg(port)
                                .arg(timeoutSeconds));
        }
    }
    if (!connected) {
        const QString why = sock.error() == QAbstractSocket::SocketTimeoutError
            ? QStringLiteral("no answer within %1 s").arg(timeoutSeconds)
            : sock.errorString();
        sock.abort();
        throw ENetError(
            QStringLiteral("Cannot connect to the application server %1:%2: %3").arg(host).arg(port).arg(why));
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
                throw ENetError(
                    QStringLiteral("The application server closed the connection: %1").arg(sock.errorString()));
            // A wait is cut to INT_MAX ms (about 24 days), so it can time out before a longer
            // deadline does; the loop then simply waits again.
            if (deadline.hasExpired())
                throw ENetError(QStringLiteral("The application server did not take the request in time"));
        }
    }
}

bool ReadFrame(QTcpSocket &sock, TFrameReader &reader, QCborValue &item, QDeadlineTimer deadline, bool pollOnly)
{
    return ReadFrameBody(
        sock, reader, [&item](const QByteArray &body) { item = DecodeFrameBody(body); }, deadline, pollOnly);
}

bool ReadFrameBody(QTcpSocket &sock, TFrameReader &reader, const std::function<void(const QByteArray &body)> &use,
                   QDeadlineTimer deadline, bool pollOnly)
{
    for (;;) {
        if (reader.NextBody(use)) return true;
        // Bytes are taken before the state is checked, so a frame that arrived just before the
        // peer closed is still delivered.
        if (sock.bytesAvailable() > 0) {
            reader.Append(sock.readAll());
            continue;
        }
        if (sock.state() != QAbstractSocket::ConnectedState)
            throw ENetError(QStringLiteral("The application server closed the connection"));
        const qint64 left = deadline.remainingTime();
        // With an expired deadline the socket is not waited on at all: only what was already
        // buffered counts. A closed connection raises even when pollOnly is set.
        if (left == 0) {
            if (pollOnly) return false;
            throw ENetError(QStringLiteral("The application server did not answer in time"));
        }
        if (!sock.waitForReadyRead(left < 0 ? -1 : int(std::min<qint64>(left, INT_MAX)))) {
            if (sock.error() == QAbstractSocket::SocketTimeoutError &&
                sock.state() == QAbstractSocket::ConnectedState) {
                if (pollOnly) return false;
                throw ENetError(QStringLiteral("The application server did not answer in time"));
            }
            // The wait can fail because the peer closed right after its last bytes; another turn
            // reads them, and the state check raises once they are used up.
            if (sock.bytesAvailable() > 0) continue;
            throw ENetError(QStringLiteral("The application server closed the connection: %1").arg(sock.errorString()));
        }
    }
}
