// GetHTMLText against a local HTTP server (http_test_server.py) that the test starts: bodies, error statuses,
// a server that stops answering, a closed port and addresses that are not HTTP.
#include "base/utils/uCorvanUtils.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HtmlTextTestUnit {

// The server process; it ends when its standard input closes.
class THttpServer {
public:
    // Blocks until the script has printed its port. If the process does not start or ends early,
    // port stays 0, which the tests assert on before they use url().
    THttpServer()
    {
        p.setProgram(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                           : QStringLiteral("python3"));
        p.setArguments({QStringLiteral(CORVAN_SOURCE_DIR "/base/utils/tests/http_test_server.py")});
        p.start();
        if (!p.waitForStarted(5000)) return;
        QElapsedTimer t;
        t.start();
        // One turn waits up to 500 ms for output. A quiet but running process gets another turn
        // until 15 s have passed, an ended one stops the loop, and other lines are skipped: "PORT
        // 8123" gives 8123.
        while (t.elapsed() < 15000 && port == 0) {
            if (!p.canReadLine() && !p.waitForReadyRead(500)) {
                if (p.state() == QProcess::NotRunning) break;
                continue;
            }
            const QByteArray line = p.readLine().trimmed();
            if (line.startsWith("PORT ")) port = line.mid(5).toInt();
        }
    }
    // Closing the channel is the ordinary stop signal; kill() is the fallback after 3 s, so that a
    // hung script does not outlive the test.
    ~THttpServer()
    {
        p.closeWriteChannel();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
    // The port fills %1 first, so the path put in for %2 is not scanned for place markers again.
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path); }
    QProcess p;
    int port = 0;
};

// Short time-outs for the test, the previous ones afterwards.
class TimeoutScope {
public:
    // m_saved is initialised before the body runs, so it holds the values from before the change.
    // The same limit goes to connecting and to reading.
    explicit TimeoutScope(int ms) : m_saved(HttpTimeouts()) { SetHttpTimeouts({ms, ms}); }
    ~TimeoutScope() { SetHttpTimeouts(m_saved); }

private:
    THttpTimeouts m_saved;
};

const QString kFailed = QString::fromUtf8("Грешка при получаване на данни от ");

// The time-outs outlive a single test, so this relies on TimeoutScope putting them back elsewhere.
TEST(HtmlText, DefaultTimeoutsAreTenSeconds)
{
    EXPECT_EQ(HttpTimeouts().ConnectMs, 10000);
    EXPECT_EQ(HttpTimeouts().ReadMs, 10000);
}

TEST(HtmlText, AnswersOfTheServer)
{
    THttpServer server;
    ASSERT_NE(server.port, 0);
    TimeoutScope timeouts(1000);
    struct Case {
        const char *path;
        bool ok;
        QString text;
    } cases[] = {
        {"/ok", true, QString::fromUtf8("Здравей, Корван! <b>ok</b>")},
        {"/redirect", true, QString::fromUtf8("Здравей, Корван! <b>ok</b>")},
        {"/missing", false, QStringLiteral("HTTP/1.1 404 Not Found")},
        {"/boom", false, QStringLiteral("HTTP/1.1 500 Boom")},
    };
    for (const Case &c : cases) {
        // The old content must be replaced on success and on error alike. /redirect expects the
        // body of /ok, so the redirect has to be followed; an error status gives the status line
        // instead of a body.
        QString text = QStringLiteral("stale");
        EXPECT_EQ(GetHTMLText(server.url(c.path), text), c.ok) << c.path;
        EXPECT_EQ(text, c.text) << c.path;
    }
}

TEST(HtmlText, AServerThatStopsAnsweringFailsAfterTheReadTimeout)
{
    THttpServer server;
    ASSERT_NE(server.port, 0);
    TimeoutScope timeouts(1000);
    QString text;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(GetHTMLText(server.url("/stall"), text));
    EXPECT_LT(t.elapsed(), 4500);   // the server would go on standing still for 5 s
    // The status line came before the server stood still.
    EXPECT_EQ(text, QStringLiteral("HTTP/1.1 200 OK"));
}

TEST(HtmlText, NoAnswerOrNoHttpAddressGivesTheMessageWithTheAddress)
{
    TimeoutScope timeouts(1000);
    // A port nobody listens on: taken and given back.
    int freePort = 0;
    {
        // sin_port stays 0 in the zeroed structure, so bind() lets the system choose a free port
        // and getsockname() tells which.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len), 0);
        freePort = ntohs(a.sin_port);
        close(fd);
    }
    const QString addresses[] = {
        QStringLiteral("http://127.0.0.1:%1/ok").arg(freePort),
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("ftp://127.0.0.1/x"),
        QStringLiteral("not an address"),
        QString(),
    };
    // The null address goes through the same check: its message ends in two quotes with nothing
    // between them.
    for (const QString &url : addresses) {
        QString text;
        EXPECT_FALSE(GetHTMLText(url, text)) << url.toStdString();
        EXPECT_EQ(text, kFailed + QLatin1Char('\'') + url + QLatin1Char('\'')) << url.toStdString();
    }
}

}   // namespace HtmlTextTestUnit
