// HTTP calls against the stand-in service of the test kit: what reaches the service, and every way a call fails
// (refused, too slow, too large, an address or header that is not allowed, a certificate nobody vouches for).
#include "base/services/HttpService.h"

#include "base/services/ServiceSettings.h"
#include "testkit/LocalHttpService.h"
#include "ServicesFixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HttpServiceTestUnit {

// A loopback port nobody listens on: taken and given back.
int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

class HttpServiceTest : public ServicesFolderTest {};

TEST_F(HttpServiceTest, GetAndPostReachTheServiceWithTheirHeadersAndBody)
{
    TLocalHttpService service;
    ASSERT_TRUE(service.IsListening());
    const QByteArray text = QStringLiteral("Отговор на услугата").toUtf8();
    service.SetAnswer("/items", {200, "OK", {{"Content-Type", "text/plain; charset=utf-8"}, {"X-Count", "2"}}, text});
    service.SetAnswer("/orders", {201, "Created", {}, "accepted"});

    THttpRequest get;
    get.Url = service.Url(QStringLiteral("/items?group=%D0%90&page=2"));
    get.Headers = {{"Accept", "text/plain"}, {"X-Client", "Corvan"}};
    const THttpAnswer g = HttpCall(get);
    ASSERT_TRUE(g.Ok()) << g.ErrorText.toStdString();
    EXPECT_EQ(g.Status, 200);
    EXPECT_EQ(g.StatusLine, QByteArray("HTTP/1.1 200 OK"));
    EXPECT_EQ(g.Body, text);
    EXPECT_EQ(g.Header("x-count"), QByteArray("2"));

    THttpRequest post;
    post.Method = "POST";
    post.Url = service.Url(QStringLiteral("/orders"));
    post.Body = QStringLiteral("<order no=\"1\">Поръчка</order>").toUtf8();
    post.ContentType = "application/xml; charset=utf-8";
    post.User = QStringLiteral("partner");
    post.Password = QStringLiteral("s3cret");
    const THttpAnswer p = HttpCall(post);
    ASSERT_TRUE(p.Ok()) << p.ErrorText.toStdString();
    EXPECT_EQ(p.Status, 201);
    EXPECT_EQ(p.Body, QByteArray("accepted"));

    const QList<TLocalHttpRequest> seen = service.Requests();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].Method, QByteArray("GET"));
    EXPECT_EQ(seen[0].Target, QByteArray("/items?group=%D0%90&page=2"));
    EXPECT_EQ(seen[0].Header("X-Client"), QByteArray("Corvan"));
    EXPECT_EQ(seen[0].Header("Accept"), QByteArray("text/plain"));
    EXPECT_EQ(seen[1].Method, QByteArray("POST"));
    EXPECT_EQ(seen[1].Body, post.Body);
    EXPECT_EQ(seen[1].Header("Content-Type"), post.ContentType);
    EXPECT_EQ(seen[1].Header("Authorization"), "Basic " + QByteArray("partner:s3cret").toBase64());
}

TEST_F(HttpServiceTest, AnErrorStatusIsAnAnswerNotAFailure)
{
    TLocalHttpService service;
    ASSERT_TRUE(service.IsListening());
    service.SetAnswer("/boom", {500, "Internal Error", {}, "trouble"});
    THttpRequest r;
    r.Url = service.Url(QStringLiteral("/boom"));
    const THttpAnswer a = HttpCall(r);
    EXPECT_TRUE(a.Ok());
    EXPECT_EQ(a.Status, 500);
    EXPECT_EQ(a.Body, QByteArray("trouble"));
    r.Url = service.Url(QStringLiteral("/nothing-here"));
    EXPECT_EQ(HttpCall(r).Status, 404);
}

TEST_F(HttpServiceTest, TheSettingsGiveTheAddressTimeOutAndAnswerLimit)
{
    writeServices({QStringLiteral("CAFile=/etc/corvan/ca.pem"), QStringLiteral("ConnectTimeoutMs=2500"),
                   QStringLiteral("MaxAnswerKB=64"), QStringLiteral("PartnerUrl=https://partner.example/api"),
                   QStringLiteral("PartnerTimeoutMs=1500"), QStringLiteral("OtherTimeoutMs=0")});
    const THttpRequest partner = ServiceRequest(QStringLiteral("Partner"), QStringLiteral("https://default/"), 30000);
    EXPECT_EQ(partner.Url, QStringLiteral("https://partner.example/api"));
    EXPECT_EQ(partner.TimeoutMs, 1500);
    EXPECT_EQ(partner.ConnectTimeoutMs, 2500);
    EXPECT_EQ(partner.MaxAnswerBytes, 64 * 1024);
    EXPECT_EQ(partner.CAFile, QStringLiteral("/etc/corvan/ca.pem"));
    // Another service: its default address and the caller's time-out (0 is out of range).
    const THttpRequest other = ServiceRequest(QStringLiteral("Other"), QStringLiteral("https://default/"), 30000);
    EXPECT_EQ(other.Url, QStringLiteral("https://default/"));
    EXPECT_EQ(other.TimeoutMs, 30000);
}

TEST_F(HttpServiceTest, ValuesOutOfRangeLeaveTheDefaults)
{
    const TServiceSettings defaults;
    for (const QString &bad :
         {QStringLiteral("-5"), QStringLiteral("0"), QStringLiteral("ten"), QString(), QStringLiteral("99999999999")}) {
        writeServices({QStringLiteral("ConnectTimeoutMs=") + bad, QStringLiteral("MaxAnswerKB=") + bad,
                       QStringLiteral("XTimeoutMs=") + bad});
        const TServiceSettings s = ServiceSettings(QStringLiteral("X"));
        EXPECT_EQ(s.ConnectTimeoutMs, defaults.ConnectTimeoutMs) << bad.toStdString();
        EXPECT_EQ(s.MaxAnswerBytes, defaults.MaxAnswerBytes) << bad.toStdString();
        EXPECT_EQ(s.TimeoutMs, 0) << bad.toStdString();
    }
}

TEST_F(HttpServiceTest, FailuresComeBackAsFailuresWithAClearMessage)
{
    TLocalHttpService service;
    ASSERT_TRUE(service.IsListening());
    // The service would answer after 20 s; the settings allow 300 ms.
    service.SetAnswer("/slow", {200, "OK", {}, "late", 20000});
    service.SetAnswer("/large", {200, "OK", {}, "head", 0, false, 8 * 1024});
    service.SetAnswer("/hangup", {200, "OK", {}, QByteArray(), 0, true});
    writeServices({QStringLiteral("TestTimeoutMs=300"), QStringLiteral("MaxAnswerKB=4")});
    const QString host = QStringLiteral("127.0.0.1:%1").arg(service.Port());
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(freePort());

    struct Case {
        const char *what;
        QString url;
        THttpFailure failure;
        QString named;   // the service as the message names it
    } cases[] = {
        {"refused", QStringLiteral("http://%1/x?key=secret").arg(refused), THttpFailure::Connect, refused},
        {"too slow", service.Url(QStringLiteral("/slow")), THttpFailure::Timeout, host},
        {"too large", service.Url(QStringLiteral("/large")), THttpFailure::TooLarge, host},
        {"hung up", service.Url(QStringLiteral("/hangup")), THttpFailure::Transport, host},
    };
    for (const Case &c : cases) {
        THttpRequest r = ServiceRequest(QStringLiteral("Test"), c.url, 60000);
        const THttpAnswer a = HttpCall(r);
        EXPECT_EQ(a.Failure, c.failure) << c.what << ": " << a.ErrorText.toStdString();
        EXPECT_TRUE(a.ErrorText.contains(c.named)) << c.what << ": " << a.ErrorText.toStdString();
        EXPECT_FALSE(a.ErrorText.contains(QStringLiteral("secret"))) << c.what;
        EXPECT_TRUE(a.Body.isEmpty()) << c.what;
        // A refused connection is said in Bulgarian, not in the library's English words.
        if (c.failure == THttpFailure::Connect)
            EXPECT_TRUE(a.ErrorText.endsWith(QStringLiteral(": сървърът не приема връзка")))
                << a.ErrorText.toStdString();
    }
}

TEST_F(HttpServiceTest, AddressesAndHeadersThatAreNotAllowedAreNotSent)
{
    TLocalHttpService service;
    ASSERT_TRUE(service.IsListening());
    service.SetAnswer("/x", {200, "OK", {}, "ok"});
    struct Case {
        const char *what;
        QString url;
        THttpHeaders headers;
        QByteArray contentType;
    } cases[] = {
        {"file address", QStringLiteral("file:///etc/passwd"), {}, {}},
        {"ftp address", QStringLiteral("ftp://127.0.0.1:%1/x").arg(service.Port()), {}, {}},
        {"no address", QString(), {}, {}},
        {"not an address", QStringLiteral("not an address"), {}, {}},
        {"login in the address", QStringLiteral("http://user:pa55@127.0.0.1:%1/x").arg(service.Port()), {}, {}},
        {"header line break", service.Url(QStringLiteral("/x")), {{"X-A", "1\r\nX-Injected: 2"}}, {}},
        {"header name", service.Url(QStringLiteral("/x")), {{"X A:", "1"}}, {}},
        {"content type line break", service.Url(QStringLiteral("/x")), {}, "text/xml\r\nX-Injected: 2"},
    };
    for (const Case &c : cases) {
        THttpRequest r;
        r.Method = "POST";
        r.Url = c.url;
        r.Headers = c.headers;
        r.ContentType = c.contentType;
        const THttpAnswer a = HttpCall(r);
        EXPECT_EQ(a.Failure, THttpFailure::BadRequest) << c.what;
        EXPECT_FALSE(a.ErrorText.isEmpty()) << c.what;
        EXPECT_FALSE(a.ErrorText.contains(QStringLiteral("pa55"))) << c.what;
    }
    EXPECT_TRUE(service.Requests().isEmpty());
}

TEST_F(HttpServiceTest, ACertificateIsTrustedOnlyThroughTheAuthoritiesOfTheSettings)
{
    ASSERT_TRUE(MakeTestCertificates(root));
    TLocalHttpService service(TLocalTlsFiles{root + QStringLiteral("server.pem"), root + QStringLiteral("server.key")});
    ASSERT_TRUE(service.IsListening());
    service.SetAnswer("/secure", {200, "OK", {}, "over TLS"});
    const QString url = service.Url(QStringLiteral("/secure"));
    ASSERT_TRUE(url.startsWith(QStringLiteral("https://")));

    // The system's authorities do not know the test authority.
    const THttpAnswer refused = HttpCall(ServiceRequest(QStringLiteral("Secure"), url, 10000));
    EXPECT_EQ(refused.Failure, THttpFailure::Tls) << refused.ErrorText.toStdString();
    EXPECT_TRUE(refused.Body.isEmpty());
    EXPECT_TRUE(service.Requests().isEmpty());

    // With the test authority in the settings the same service is called.
    writeServices({QStringLiteral("CAFile=") + root + QStringLiteral("ca.pem")});
    const THttpAnswer accepted = HttpCall(ServiceRequest(QStringLiteral("Secure"), url, 10000));
    ASSERT_TRUE(accepted.Ok()) << accepted.ErrorText.toStdString();
    EXPECT_EQ(accepted.Body, QByteArray("over TLS"));
    ASSERT_EQ(service.Requests().size(), 1);
}

}   // namespace HttpServiceTestUnit
