// A stand-in outside service for tests: an HTTP/1.1 server on 127.0.0.1 (a free port), optionally over TLS,
// running in a thread of its own so that the code under test may block while calling it. Answers are scripted
// per path; every request it receives is recorded. No GoogleTest in here; the core application is made when
// missing.
//
//   TLocalHttpService service;                    // or TLocalHttpService service({certFile, keyFile});
//   service.SetAnswer("/soap", {200, "OK", {{"Content-Type", "text/xml"}}, body});
//   ... call service.Url("/soap") ...
//   service.Requests().last().Body
//
// A path without a scripted answer gets 404. Each answer closes its connection.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <memory>

struct TLocalHttpAnswer {
    int Status = 200;
    QByteArray Reason = "OK";
    QList<QPair<QByteArray, QByteArray>> Headers;   // Content-Length and Connection are added
    QByteArray Body;
    int DelayMs = 0;          // wait this long before answering (a slow service)
    bool NoAnswer = false;    // close the connection without answering
    qint64 StreamBytes = 0;   // after Body, this many more bytes of "x" (a large answer), in pieces
};

struct TLocalHttpRequest {
    QByteArray Method;
    QByteArray Target;   // path with its query, as sent
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    // The value of the first header line of that name (compared without regard to case).
    QByteArray Header(const QByteArray &Name) const;
};

struct TLocalTlsFiles {
    QString CertificateFile;   // PEM: the server's certificate
    QString KeyFile;           // PEM: its private key
};

class TLocalHttpService {
public:
    TLocalHttpService();
    explicit TLocalHttpService(const TLocalTlsFiles &Tls);
    ~TLocalHttpService();
    TLocalHttpService(const TLocalHttpService &) = delete;
    TLocalHttpService &operator=(const TLocalHttpService &) = delete;

    // False when the server could not listen (then nothing else works).
    bool IsListening() const;
    quint16 Port() const;
    // "http://127.0.0.1:<port><Path>" ("https://..." over TLS).
    QString Url(const QString &Path) const;

    void SetAnswer(const QByteArray &Path, const TLocalHttpAnswer &Answer);
    QList<TLocalHttpRequest> Requests() const;

private:
    class Thread;
    std::unique_ptr<Thread> m_thread;
};

// Makes a certificate authority and a server certificate for 127.0.0.1 and "localhost" it signed, in Folder:
// ca.pem, server.pem, server.key (by python3's OpenSSL module). False when they could not be made.
bool MakeTestCertificates(const QString &Folder);
