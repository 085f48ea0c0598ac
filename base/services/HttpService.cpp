/*
 * Performs one HTTP exchange over libcurl and reports the outcome as a value instead of throwing
 * for an ordinary failure. HttpCall refuses a bad address, method or header line before it opens a
 * session, then sets the options, runs the transfer and maps the result code to a THttpFailure
 * with a message. During the run libcurl calls appendBody, readHeader and, when a stall limit is
 * set, watchStall; all three work on one TReceive on HttpCall's stack. The flags they leave there
 * are read before the result code, because a callback that stops a transfer yields only a general
 * code. ServiceRequest prepares a request from the settings.
 */
#include "base/services/HttpService.h"

#include "base/services/CurlSession.h"
#include "base/services/ServiceSettings.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QUrl>

namespace {

// State of one transfer, shared by the callbacks and read by HttpCall after the run. libcurl holds
// plain pointers to it, so it must outlive the transfer.
struct TReceive {
    CURL *curl = nullptr;
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    int status = 0;
    QByteArray statusLine;
    THttpHeaders headers;
    // The stall watch: the received byte count and since when it stands still.
    int stallMs = 0;
    curl_off_t received = -1;
    QElapsedTimer since;
    bool stalled = false;
};

size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    auto *r = static_cast<TReceive *>(target);
    const qint64 n = qint64(size * count);
    // The size is tested before the append, so body never exceeds maxBytes: with a limit of 1000
    // and 900 held, a block of 100 is taken and one of 101 is refused.
    if (r->body.size() + n > r->maxBytes) {
        r->tooLarge = true;
        return 0;   // ends the transfer
    }
    r->body.append(data, n);
    return size * count;
}

// Keeps the status line and header lines of the last answer (redirects bring several).
size_t readHeader(char *data, size_t size, size_t count, void *target)
{
    auto *r = static_cast<TReceive *>(target);
    // libcurl hands over the line without a terminating zero, so the length must be given.
    // Trimming drops the line end, and the blank line that closes the headers becomes empty and
    // matches neither branch.
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        r->statusLine = line;
        // A new status line starts a new answer; without the clearing, headers of a redirect would
        // mix with those of its target.
        r->headers.clear();
        const QList<QByteArray> parts = line.split(' ');
        r->status = parts.size() > 1 ? parts.at(1).toInt() : 0;
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        // Cut at the first colon only, so a value that holds colons itself, such as a time, stays
        // whole.
        r->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

// Ends a transfer whose received byte count has stood still for stallMs since the connection was made.
int watchStall(void *data, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto *r = static_cast<TReceive *>(data);
    curl_off_t connected = 0;
    curl_easy_getinfo(r->curl, CURLINFO_CONNECT_TIME_T, &connected);
    // The clock restarts while there is no connection yet, when the count has moved, and on the
    // first call. Resetting the count to -1 before the connection keeps connecting time out of the
    // stall time; that has its own limit.
    if (connected <= 0 || dlnow != r->received || !r->since.isValid()) {
        r->received = connected <= 0 ? -1 : dlnow;
        r->since.start();
        return 0;
    }
    // With stallMs 5000 and a count that stays at 800, the transfer ends at the first call that
    // finds more than 5000 ms elapsed. A nonzero return makes libcurl abort, and stalled tells
    // HttpCall why.
    if (r->since.elapsed() > r->stallMs) {
        r->stalled = true;
        return 1;
    }
    return 0;
}

// Accepts the characters HTTP allows in a header name: ASCII letters, digits and the listed signs.
// A space, a colon or an empty name is refused.
bool isToken(const QByteArray &name)
{
    if (name.isEmpty()) return false;
    for (char c : name)
        if (!(QChar::isLetterOrNumber(uchar(c)) && uchar(c) < 0x80) && !QByteArray("!#$%&'*+-.^_`|~").contains(c))
            return false;
    return true;
}

// A line break inside a value would end the header line early and turn the rest into another one.
// An empty value passes.
bool isHeaderValue(const QByteArray &value)
{
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

QString seconds(int ms)
{
    // At most four significant digits and no trailing zeros: 1500 gives "1.5", 30000 gives "30".
    return QString::number(ms / 1000.0, 'g', 4);
}

THttpAnswer failed(THttpFailure failure, const QString &text)
{
    THttpAnswer a;
    a.Failure = failure;
    a.ErrorText = text;
    return a;
}

// The address as the messages may show it: without login, query and fragment.
QString shownAddress(const QString &url)
{
    const QUrl u(url);
    if (u.isValid() && !u.scheme().isEmpty())
        return u.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    // An address that does not parse is cut as plain text. Without a question mark indexOf gives
    // -1, for which left() returns the whole string.
    QString s = url.left(url.indexOf(u'?'));
    if (const qsizetype at = s.indexOf(u'@'); at >= 0) s = s.mid(at + 1);
    return s;
}

}   // namespace

QByteArray THttpAnswer::Header(const QByteArray &Name) const
{
    for (const auto &h : Headers)
        if (h.first.compare(Name, Qt::CaseInsensitive) == 0) return h.second;
    return QByteArray();
}

QString ServiceHostText(const QString &Url)
{
    const QUrl u(Url);
    // The port in the address wins; otherwise 443 for https and 80 for any other scheme.
    const int port = u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    QString host = u.host();
    // An IPv6 host has colons of its own; the brackets keep the port apart from it.
    if (host.contains(u':')) host = u'[' + host + u']';
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

THttpRequest ServiceRequest(const QString &Service, const QString &DefaultUrl, int TimeoutMs)
{
    const TServiceSettings s = ServiceSettings(Service);
    THttpRequest r;
    r.Url = s.Url.isEmpty() ? DefaultUrl : s.Url;
    r.CAFile = s.CAFile;
    r.ConnectTimeoutMs = s.ConnectTimeoutMs;
    r.MaxAnswerBytes = s.MaxAnswerBytes;
    // A time-out from the settings wins over the caller's. Fields not set here, such as the method
    // and the stall limit, keep the defaults of THttpRequest.
    r.TimeoutMs = s.TimeoutMs > 0 ? s.TimeoutMs : TimeoutMs;
    return r;
}

THttpAnswer HttpCall(const THttpRequest &Request)
{
    // Strict mode makes a malformed address invalid instead of repairing it quietly.
    const QUrl url(Request.Url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return failed(THttpFailure::BadRequest,
                      QStringLiteral("Адресът „%1“ не е адрес на услуга (допустими са само адреси http и https)")
                          .arg(shownAddress(Request.Url)));
    if (!url.userInfo().isEmpty())
        return failed(
            THttpFailure::BadRequest,
            QStringLiteral("Адресът на услугата %1 не може да съдържа име и парола").arg(shownAddress(Request.Url)));
    // Worked out only after the address has passed, since the later messages name the service by
    // it.
    const QString where = ServiceHostText(Request.Url);
    const bool post = Request.Method == "POST";
    if (!post && Request.Method != "GET")
        return failed(THttpFailure::BadRequest, QStringLiteral("Неподдържан метод на заявка към %1").arg(where));
    if (!isHeaderValue(Request.ContentType))
        return failed(THttpFailure::BadRequest,
                      QStringLiteral("Невалиден вид на съдържанието на заявка към %1").arg(where));
    for (const auto &h : Request.Headers)
        if (!isToken(h.first) || !isHeaderValue(h.second))
            return failed(THttpFailure::BadRequest,
                          QStringLiteral("Невалиден ред на заглавие на заявка към %1").arg(where));

    try {
        TCurlSession session(Request.CAFile);
        CURL *c = session.Handle();
        // The checked and encoded form is handed over, not the caller's string, so libcurl gets
        // the address that was tested above.
        session.SetUrl(url.toEncoded());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        if (Request.FollowRedirects) {
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        }
        // At least 1 ms, because libcurl takes 0 as its own default connection time, not as no
        // wait.
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, Request.ConnectTimeoutMs)));
        if (Request.TimeoutMs > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(Request.TimeoutMs));
        if (!Request.User.isEmpty()) {
            session.SetLogin(Request.User, Request.Password);
            curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        }
        if (Request.AcceptCompressed) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");

        TReceive r;
        r.curl = c;
        r.maxBytes = qMax<qint64>(1, Request.MaxAnswerBytes);
        r.stallMs = Request.StallTimeoutMs;
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &r);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, readHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &r);
        // Lets libcurl refuse an answer by its declared length before the body is read; appendBody
        // covers answers that declare none.
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(r.maxBytes));
        if (Request.StallTimeoutMs > 0) {
            curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, watchStall);
            curl_easy_setopt(c, CURLOPT_XFERINFODATA, &r);
            // libcurl calls the progress function only when NOPROGRESS is switched off.
            curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        }
        if (post) {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            // libcurl does not copy this data, so Request.Body must stay unchanged until the run
            // ends. The explicit size below lets a body with zero bytes in it go out whole.
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, Request.Body.constData());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Request.Body.size()));
            // Given even when the caller names no type, as libcurl would otherwise label the body
            // as form data.
            session.Append(
                session.List,
                "Content-Type: " +
                    (Request.ContentType.isEmpty() ? QByteArray("application/octet-stream") : Request.ContentType));
            // No "100 Continue" round trip before the body.
            session.Append(session.List, "Expect:");
        }
        for (const auto &h : Request.Headers) session.Append(session.List, h.first + ": " + h.second);
        if (session.List) curl_easy_setopt(c, CURLOPT_HTTPHEADER, session.List);

        const CURLcode rc = session.Run();
        // Status and headers are filled in before the result is judged, so a failed call can still
        // carry them; the body is handed on only after success.
        THttpAnswer a;
        a.Status = r.status;
        a.StatusLine = r.statusLine;
        a.Headers = r.headers;
        if (rc == CURLE_OK) {
            a.Body = r.body;
            return a;
        }
        const QString why = session.ErrorText(rc);
        curl_off_t connected = 0;
        // A connect time above zero means the connection was made; it separates a service that
        // answers too slowly from one that could not be reached, as libcurl uses one code for
        // both.
        curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connected);
        if (r.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
            a.Failure = THttpFailure::TooLarge;
            // The limit is rounded up to whole KB: 1500 bytes give (1500 + 1023) / 1024 = 2.
            a.ErrorText = QStringLiteral("Отговорът на услугата %1 е по-голям от допустимите %2 KB")
                              .arg(where)
                              .arg((r.maxBytes + 1023) / 1024);
        } else if (r.stalled) {
            a.Failure = THttpFailure::Timeout;
            a.ErrorText = QStringLiteral("Услугата %1 спря да отговаря (нищо не е получено за %2 s)")
                              .arg(where, seconds(Request.StallTimeoutMs));
        } else if (rc == CURLE_OPERATION_TIMEDOUT && connected > 0) {
            a.Failure = THttpFailure::Timeout;
            a.ErrorText =
                QStringLiteral("Услугата %1 не отговори в рамките на %2 s").arg(where, seconds(Request.TimeoutMs));
        } else if (rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
                   rc == CURLE_COULDNT_RESOLVE_PROXY) {
            a.Failure = THttpFailure::Connect;
            // The user reads the reason in Bulgarian, not the library's English words.
            const QString reason = rc == CURLE_COULDNT_RESOLVE_HOST ? QStringLiteral("името на сървъра не е намерено")
                : rc == CURLE_COULDNT_RESOLVE_PROXY ? QStringLiteral("името на прокси сървъра не е намерено")
                : rc == CURLE_COULDNT_CONNECT ? QStringLiteral("сървърът не приема връзка")
                                              : QStringLiteral("връзката не се осъществи навреме");
            a.ErrorText = QStringLiteral("Няма връзка с услугата %1: %2").arg(where, reason);
        } else if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CONNECT_ERROR ||
                   rc == CURLE_SSL_CACERT_BADFILE || rc == CURLE_SSL_CERTPROBLEM || rc == CURLE_SSL_ISSUER_ERROR) {
            a.Failure = THttpFailure::Tls;
            a.ErrorText =
                QStringLiteral("Сертификатът на услугата %1 не е потвърден, връзката е прекъсната: %2").arg(where, why);
        } else {
            a.Failure = THttpFailure::Transport;
            a.ErrorText = QStringLiteral("Грешка при връзката с услугата %1: %2").arg(where, why);
        }
        return a;
    } catch (const std::exception &e) {
        // Exceptions from the session or the set-up end here as a Transport failure, so the caller
        // has one way to check the outcome.
        return failed(THttpFailure::Transport,
                      QStringLiteral("Грешка при връзката с услугата %1: %2").arg(where, QString::fromUtf8(e.what())));
    }
}
