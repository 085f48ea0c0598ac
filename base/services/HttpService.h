// HTTP calls to outside services over libcurl: GET, or POST with a body and its content type, with extra header
// lines and an optional login. Only http and https addresses are called; certificates are always verified (the
// system's authorities or the file the request names); the answer is bounded in size; time-outs come from the
// caller. Nothing is shown or logged here: the answer carries the outcome and, on failure, a message for the user
// that names the service by host and port only (never its path, query or login).
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

enum class THttpFailure {
    None,         // the answer came whole (whatever its status)
    BadRequest,   // an address that is not http or https or carries a login, a header line that is not one
    Connect,      // the host is unknown, refuses or cannot be reached in the connection time
    Timeout,      // the call took longer than its limit, or the answer stood still too long
    Tls,          // the certificate was not verified (or the TLS handshake failed)
    TooLarge,     // the answer is larger than the limit
    Transport,    // any other failure of the transfer
};

struct STEMWERK_API THttpRequest {
    QByteArray Method = "GET";   // "GET" or "POST"
    QString Url;
    QByteArray Body;          // POST only
    QByteArray ContentType;   // POST only
    THttpHeaders Headers;
    QString User;   // an HTTP login (basic), sent apart from the address when User is not empty
    QString Password;
    int ConnectTimeoutMs = 10000;
    int TimeoutMs = 30000;    // the whole call; 0 for no limit (then set StallTimeoutMs)
    int StallTimeoutMs = 0;   // a transfer that receives nothing this long after connecting fails; 0: unwatched
    qint64 MaxAnswerBytes = qint64(16) * 1024 * 1024;
    bool FollowRedirects = false;    // at most 5, to http and https only
    bool AcceptCompressed = false;   // ask for and unpack compressed answers (the size limit counts unpacked bytes)
    QString CAFile;                  // authorities to trust instead of the system's (PEM)
};

struct STEMWERK_API THttpAnswer {
    THttpFailure Failure = THttpFailure::None;
    QString ErrorText;       // the failure for the user; empty when the answer came
    int Status = 0;          // of the last answer, 0 when none came
    QByteArray StatusLine;   // "HTTP/1.1 404 Not Found" of the last answer, empty when none came
    THttpHeaders Headers;    // of the last answer
    QByteArray Body;

    bool Ok() const { return Failure == THttpFailure::None; }
    // The value of the first header line of that name (compared without regard to case); empty when none.
    QByteArray Header(const QByteArray &Name) const;
};

STEMWERK_API THttpAnswer HttpCall(const THttpRequest &Request);

// A request to service Service (the key prefix of its settings, docs/services.md) with the shared settings of
// the client ini (authorities, connection time, answer size) and the service's own: its address (DefaultUrl when
// the settings name none) and its time-out (TimeoutMs, the caller's, when the settings give none).
STEMWERK_API THttpRequest ServiceRequest(const QString &Service, const QString &DefaultUrl, int TimeoutMs);

// "host:port" of Url, the way the messages name a service.
STEMWERK_API QString ServiceHostText(const QString &Url);
