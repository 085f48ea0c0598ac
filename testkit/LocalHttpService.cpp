/*
 * Runs a small HTTP/1.1 server on a thread of its own and makes the certificates for its TLS form.
 * The constructors start the thread and wait until it has tried to listen. From then on the event
 * loop in that thread accepts connections, gathers one request from each, records it and sends the
 * scripted answer. Scripted answers and recorded requests are the state shared between the
 * caller's thread and the server thread, and a mutex guards both.
 */
#include "testkit/LocalHttpService.h"

#include "testkit/Application.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>

#include <optional>

namespace {

// A missing header and a header with an empty value both come back empty, so callers can't tell
// them apart.
QByteArray headerOf(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return QByteArray();
}

// Hands every connection over as a plain socket, or as a TLS socket that starts its handshake.
class TServer : public QTcpServer {
public:
    explicit TServer(const std::optional<TLocalTlsFiles> &tls) : m_tls(tls)
    {
        if (!m_tls) return;
        QFile c(m_tls->CertificateFile);
        QFile k(m_tls->KeyFile);
        if (c.open(QIODevice::ReadOnly)) m_certificate = QSslCertificate(c.readAll(), QSsl::Pem);
        if (k.open(QIODevice::ReadOnly)) m_key = QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem);
    }

protected:
    // In the TLS case the socket must be queued here by hand, since the base class would create a
    // plain QTcpSocket. serve() can treat both kinds alike because a QSslSocket hands out
    // decrypted bytes through the same readyRead.
    void incomingConnection(qintptr handle) override
    {
        if (!m_tls) {
            QTcpServer::incomingConnection(handle);
            return;
        }
        auto *s = new QSslSocket(this);
        if (!s->setSocketDescriptor(handle)) {
            delete s;
            return;
        }
        s->setLocalCertificate(m_certificate);
        s->setPrivateKey(m_key);
        // The client is not asked for a certificate.
        s->setPeerVerifyMode(QSslSocket::VerifyNone);
        addPendingConnection(s);
        s->startServerEncryption();
    }

private:
    std::optional<TLocalTlsFiles> m_tls;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

}   // namespace

QByteArray TLocalHttpRequest::Header(const QByteArray &Name) const
{
    return headerOf(Headers, Name);
}

// The object itself belongs to the thread that constructed it; only what run() creates lives in
// the new one.
class TLocalHttpService::Thread : public QThread {
public:
    explicit Thread(std::optional<TLocalTlsFiles> tls) : m_tls(std::move(tls)) {}

    void run() override
    {
        // The server sits on the stack of run(), so it and the sockets it owns are created, used
        // and destroyed in the server thread.
        TServer server(m_tls);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *s = server.nextPendingConnection()) serve(s);
        });
        // Port 0 lets the system pick a free port, so the number is known only after listen().
        // Both results are written before the semaphore is released, which is why they can later
        // be read without the lock.
        m_listening = server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_ready.release();
        if (m_listening) exec();
    }

    void serve(QTcpSocket *s)
    {
        // The bytes of a request may arrive over several readyRead signals; the lambda shares this
        // buffer between its calls.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QAbstractSocket::errorOccurred, s, [s] { s->deleteLater(); });
        QObject::connect(s, &QIODevice::readyRead, s, [this, s, buffer] {
            buffer->append(s->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            TLocalHttpRequest r;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.Method = first.value(0);
            r.Target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0) r.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            // A missing Content-Length counts as 0. With "POST /soap HTTP/1.1", "Content-Length:
            // 5" and the body "hello", the blank line is found at end = 38, so the request is
            // complete at 38 + 4 + 5 = 47 bytes; with fewer, the lambda waits for the next signal.
            const qsizetype length = headerOf(r.Headers, "Content-Length").toLongLong();
            if (buffer->size() < end + 4 + length) return;
            r.Body = buffer->mid(end + 4, length);
            buffer->clear();
            // One request is served per connection; later bytes must not start a second one.
            QObject::disconnect(s, &QIODevice::readyRead, nullptr, nullptr);
            TLocalHttpAnswer a;
            {
                QMutexLocker lock(&m_lock);
                // Recorded before the answer goes out, so a caller that has its response already
                // finds the request in Requests().
                m_requests.append(r);
                // The full target wins over the bare path: "/soap?x=1" is looked up as it stands
                // first, then as "/soap".
                const QByteArray path = r.Target.left(r.Target.indexOf('?'));
                if (m_answers.contains(r.Target))
                    a = m_answers.value(r.Target);
                else if (m_answers.contains(path))
                    a = m_answers.value(path);
                else
                    a = {404, "Not Found", {}, "no such page"};
            }
            // The timer keeps the thread free for other connections, and with the socket as its
            // context it never fires once the socket is gone.
            if (a.DelayMs > 0)
                QTimer::singleShot(a.DelayMs, s, [s, a] { answer(s, a); });
            else
                answer(s, a);
        });
    }

    static void answer(QTcpSocket *s, const TLocalHttpAnswer &a)
    {
        if (a.NoAnswer) {
            s->abort();
            s->deleteLater();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.Status) + ' ' + a.Reason + "\r\n";
        for (const auto &h : a.Headers) out += h.first + ": " + h.second + "\r\n";
        // The filler counts towards the length: a Body of 2 bytes with StreamBytes 10 gives 12.
        out += "Content-Length: " + QByteArray::number(a.Body.size() + a.StreamBytes) + "\r\nConnection: close\r\n\r\n";
        out += a.Body;
        if (a.StreamBytes > 0) out += QByteArray(a.StreamBytes, 'x');
        s->write(out);
        // Closes only after the pending bytes are written; the disconnected signal then deletes
        // the socket.
        s->disconnectFromHost();
    }

    std::optional<TLocalTlsFiles> m_tls;
    QSemaphore m_ready;
    bool m_listening = false;
    quint16 m_port = 0;
    // Guards m_answers and m_requests.
    mutable QMutex m_lock;
    QHash<QByteArray, TLocalHttpAnswer> m_answers;
    QList<TLocalHttpRequest> m_requests;
};

TLocalHttpService::TLocalHttpService() : m_thread(std::make_unique<Thread>(std::nullopt))
{
    // The server thread runs an event loop: the process needs its core application.
    EnsureCoreApplication();
    m_thread->start();
    // Returns after a failed listen too, so IsListening() and Port() are settled once the
    // constructor ends.
    m_thread->m_ready.acquire();
}

TLocalHttpService::TLocalHttpService(const TLocalTlsFiles &Tls) : m_thread(std::make_unique<Thread>(Tls))
{
    // The server thread runs an event loop: the process needs its core application.
    EnsureCoreApplication();
    m_thread->start();
    m_thread->m_ready.acquire();
}

TLocalHttpService::~TLocalHttpService()
{
    m_thread->quit();
    // The thread must have ended before m_thread is destroyed, as Qt aborts when a running QThread
    // is deleted.
    m_thread->wait();
}

bool TLocalHttpService::IsListening() const
{
    return m_thread->m_listening;
}

quint16 TLocalHttpService::Port() const
{
    return m_thread->m_port;
}

QString TLocalHttpService::Url(const QString &Path) const
{
    // Path is filled in last, so a percent escape in it such as "%20" is not taken for a
    // placeholder.
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_thread->m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(Port())
        .arg(Path);
}

void TLocalHttpService::SetAnswer(const QByteArray &Path, const TLocalHttpAnswer &Answer)
{
    QMutexLocker lock(&m_thread->m_lock);
    // Replaces an earlier answer for the same key and applies to requests completed from now on.
    m_thread->m_answers.insert(Path, Answer);
}

QList<TLocalHttpRequest> TLocalHttpService::Requests() const
{
    QMutexLocker lock(&m_thread->m_lock);
    // The caller gets a snapshot that later requests don't change.
    return m_thread->m_requests;
}

bool MakeTestCertificates(const QString &Folder)
{
    // The authority signs itself, and its key signs the server certificate. Both are valid from an
    // hour ago until two days ahead, so they can't be kept for later runs.
    static const char *script = R"(
import sys, warnings
warnings.simplefilter("ignore")
from OpenSSL import crypto
d = sys.argv[1]
def key():
    k = crypto.PKey()
    k.generate_key(crypto.TYPE_RSA, 2048)
    return k
def cert(serial, cn, issuer, pub, sign_key, exts):
    c = crypto.X509()
    c.set_version(2)
    c.set_serial_number(serial)
    c.get_subject().CN = cn
    c.gmtime_adj_notBefore(-3600)
    c.gmtime_adj_notAfter(2 * 86400)
    c.set_issuer(issuer.get_subject() if issuer else c.get_subject())
    c.set_pubkey(pub)
    c.add_extensions(exts)
    c.sign(sign_key, "sha256")
    return c
E = crypto.X509Extension
cak = key()
ca = cert(1, "Corvan Test CA", None, cak, cak,
          [E(b"basicConstraints", True, b"CA:TRUE"), E(b"keyUsage", True, b"keyCertSign, cRLSign")])
sk = key()
srv = cert(2, "127.0.0.1", ca, sk, cak,
           [E(b"basicConstraints", True, b"CA:FALSE"), E(b"subjectAltName", False, b"IP:127.0.0.1, DNS:localhost"),
            E(b"extendedKeyUsage", False, b"serverAuth")])
open(d + "/ca.pem", "wb").write(crypto.dump_certificate(crypto.FILETYPE_PEM, ca))
open(d + "/server.pem", "wb").write(crypto.dump_certificate(crypto.FILETYPE_PEM, srv))
open(d + "/server.key", "wb").write(crypto.dump_privatekey(crypto.FILETYPE_PEM, sk))
)";
    QProcess p;
    p.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3"),
            {QStringLiteral("-c"), QString::fromUtf8(script), Folder});
    // Blocks for up to 60 seconds; a python3 that can't be started also ends here.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    for (const char *f : {"/ca.pem", "/server.pem", "/server.key"})
        if (!QFileInfo(Folder + QLatin1String(f)).isFile()) return false;
    return true;
}
