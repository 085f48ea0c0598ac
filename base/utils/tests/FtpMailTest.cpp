// FTP and mail against local servers (pyftpdlib, aiosmtpd) started by the tests on 127.0.0.1, with a
// certificate authority made here with openssl.
#include "base/utils/CommonUtilsNet.h"

#include "platform/rtl/CodePages.h"
#include "testkit/LogSpy.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FtpMailTestUnit {

namespace {

// ExpectNoPassword searches the log for kPassword, so the value must be distinctive enough not to
// turn up in a log line by accident.
const QString kUser = QStringLiteral("bon");
const QString kPassword = QStringLiteral("Pa55-secret-77");

QString Script()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/base/utils/tests/transfer_servers.py");
}

// The system's interpreter, which has the Debian packages of the servers.
QString Python()
{
    // Without an interpreter at the fixed path the bare name is looked up through PATH.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// ASSERT_TRUE returns from this helper alone: after a failed open the failure is recorded, but the
// calling test goes on unless it checks for itself. Missing parent folders are created first,
// because QFile does not make them.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file reads the same as an empty one, so tests that need to tell the two apart ask
// QFileInfo::exists.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A server process of transfer_servers.py; it ends when its standard input closes.
class TServer {
public:
    // Blocks until the script prints its "PORT n" line, for at most about 15 seconds after a
    // successful start. On a failed start, an early exit or a timeout port stays 0, which is why
    // the tests assert port > 0 before their first transfer.
    explicit TServer(const QStringList &args)
    {
        p.setProgram(Python());
        p.setArguments(QStringList{Script()} + args);
        // Standard error stays apart from standard output, so messages there cannot mix with the
        // PORT line and Errors() can still fetch them for a failed assertion.
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start();
        if (!p.waitForStarted(5000)) return;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && port == 0) {
            // canReadLine comes first because one read may have brought several lines, and
            // waitForReadyRead would then wait for new data while a line is already buffered. A
            // false wait is either the 500 ms running out, which loops again, or the process
            // ending, which leaves the loop.
            if (!p.canReadLine() && !p.waitForReadyRead(500)) {
                if (p.state() == QProcess::NotRunning) break;
                continue;
            }
            const QByteArray line = p.readLine().trimmed();
            // mid(5) cuts off "PORT " with its blank: "PORT 2121" gives 2121. Text that is not a
            // number gives 0, and the loop keeps reading.
            if (line.startsWith("PORT ")) port = line.mid(5).toInt();
        }
    }
    ~TServer()
    {
        // Closing the channel is the request to stop. If the server has not ended within 3 seconds
        // it is killed, and the second wait lets it go before the QProcess member is destroyed.
        p.closeWriteChannel();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(2000);
        }
    }
    // Reading empties the buffer, so a second call returns just what arrived since the first.
    QString Errors() { return QString::fromUtf8(p.readAllStandardError()); }
    QProcess p;
    int port = 0;
};

// A program that cannot be started needs no check of its own: waitForFinished is false for it, as
// it is when the 30 seconds run out.
bool Run(const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// A certificate authority and a server certificate for 127.0.0.1 signed by it, in dir.
void MakeAuthority(const QString &dir, const QString &name)
{
    QDir().mkpath(dir);
    const QString o = QStringLiteral("openssl");
    // The file names are relative and land in dir because Run sets the working directory. "-nodes"
    // leaves the key without a passphrase, so openssl does not stop to ask for one and the test
    // servers can load the server key unattended.
    ASSERT_TRUE(Run(o,
                    {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                     "/CN=Corvan Test CA " + name, "-keyout", name + "-ca.key", "-out", name + "-ca.pem"},
                    dir));
    // This step makes just the server's key and its signing request; the certificate comes from
    // the x509 call below, which needs the authority's key and the extension file.
    ASSERT_TRUE(Run(o,
                    {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", name + "-server.key",
                     "-out", name + "-server.csr"},
                    dir));
    WriteBytes(dir + u'/' + name + QStringLiteral("-ext.cnf"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // The signed certificate is the last file written for a name. Pki() relies on that order when
    // it takes "stranger-server.pem" as the sign of a finished folder.
    ASSERT_TRUE(Run(o,
                    {"x509", "-req", "-in", name + "-server.csr", "-CA", name + "-ca.pem", "-CAkey", name + "-ca.key",
                     "-CAcreateserial", "-days", "2", "-extfile", name + "-ext.cnf", "-out", name + "-server.pem"},
                    dir));
}

// A listening socket that never answers.
class TSilentServer {
public:
    // There is no accept: the kernel completes the connection from the listen queue, so a client
    // gets connected and then waits for a greeting that does not come. That leads to a timeout,
    // where a closed port leads to a refused connection.
    TSilentServer()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed structure leaves sin_port at 0, which asks the kernel for a free port at
        // bind. Parallel test processes therefore do not compete for a fixed number.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a));
        listen(fd, 8);
        socklen_t len = sizeof(a);
        // Overwrites a with the address really bound, the one place where the chosen port can be
        // read. It is in network byte order, hence ntohs.
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~TSilentServer() { close(fd); }
    int fd = -1;
    int port = 0;
};

// A port nobody listens on.
int ClosedPort()
{
    // Borrowing a listener yields a port that the kernel found free a moment ago, which a fixed
    // number could not promise.
    TSilentServer s;
    return s.port;   // closed when s goes
}

// Gives each test a folder of its own with an FTP root holding "in" and "out", and short timeouts.
// The transfer settings are shared by the whole process, so they are saved before a test and put
// back after it.
class TransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp = MakeTestFolder(QStringLiteral("xfer"));
        root = tmp->path() + QStringLiteral("/ftproot");
        QDir().mkpath(root + QStringLiteral("/in"));
        QDir().mkpath(root + QStringLiteral("/out"));
        // Must be read before SetTransferSettings below, or TearDown would restore the test's own
        // values.
        old = TransferSettings();
        // Starts from a default-constructed value and not from old, so a CAFile set earlier in the
        // process does not carry over into the test.
        TTransferSettings s;
        s.ConnectTimeoutSec = 5;
        s.StallTimeoutSec = 5;
        SetTransferSettings(s);
    }
    // Runs after a failed ASSERT in the test body too, so the shortened timeouts and the CAFile
    // set by Trust do not reach the next test.
    void TearDown() override { SetTransferSettings(old); }
    // The authorities are made once per test run. Tests run as parallel processes, so each makes them in a folder
    // of its own and moves it into place at once; one that finds the place taken uses what is there (or its own
    // folder, when a broken leftover holds the place).
    static QString Pki()
    {
        // The static local keeps the answer for the whole process; later calls return it without
        // touching the disk.
        static QString dir;
        if (dir.isEmpty()) {
            const QString place = QDir::cleanPath(TestScratchRoot() + QStringLiteral("xfer-pki"));
            // The stranger authority is made second and its server certificate last, so this one
            // file stands for the whole set. A folder without it counts as broken.
            auto complete = [](const QString &d) {
                return QFileInfo::exists(d + QStringLiteral("/stranger-server.pem"));
            };
            // dir ends in "/" and the callers add another one; a doubled slash still names the
            // same file.
            dir = place + u'/';
            if (!complete(place)) {
                auto fresh = MakeTestFolder(QStringLiteral("xfer-pki-new"));
                MakeAuthority(fresh->path(), QStringLiteral("trusted"));
                MakeAuthority(fresh->path(), QStringLiteral("stranger"));
                // Both authorities are finished before the rename, so other processes see either
                // no folder or a full one. After the move the object still remembers the old path,
                // and its automatic removal is switched off. If the rename fails but the place is
                // complete, another process was first and the fresh folder is dropped.
                if (QDir().rename(fresh->path(), place))
                    fresh->setAutoRemove(false);
                else if (!complete(place)) {
                    // dir now points into the fresh folder, which therefore has to outlive the
                    // object that made it.
                    fresh->setAutoRemove(false);
                    dir = fresh->path() + u'/';
                }
            }
        }
        return dir;
    }
    // Copies the current settings and replaces CAFile alone, so the timeouts of SetUp stay in
    // force. name is "trusted" or "stranger"; the servers here present the trusted certificate, so
    // "stranger" makes verification fail.
    void Trust(const QString &name)
    {
        TTransferSettings s = TransferSettings();
        s.CAFile = Pki() + u'/' + name + QStringLiteral("-ca.pem");
        SetTransferSettings(s);
    }
    std::unique_ptr<QTemporaryDir> tmp;
    // The folder handed to the FTP server. Tests write and read it directly on disk to set up and
    // check the remote side without going through the client.
    QString root;
    TTransferSettings old;
};

// Looks for kPassword alone. Other passwords used in the tests, such as "wrong", are not searched
// for.
void ExpectNoPassword(const TLogSpy &log)
{
    for (const QString &l : log.lines) EXPECT_FALSE(l.contains(kPassword)) << l.toStdString();
}

}   // namespace

TEST_F(TransferTest, UploadStoresUnderATemporaryNameAndRenames)
{
    TServer ftp({"ftp", root, kUser, kPassword});
    ASSERT_GT(ftp.port, 0) << ftp.Errors().toStdString();
    const QString local = tmp->path() + QStringLiteral("/out/bon123.txt");
    // The length -1 makes QByteArray measure the text up to its terminating zero. The CR LF and
    // the non-ASCII bytes would show up a transfer that converts text, and 70000 bytes are more
    // than 64 KiB.
    WriteBytes(local, QByteArray("ФИСКАЛЕН БОН\r\n", -1) + QByteArray(70000, '7'));

    EXPECT_EQ(UploadFileOnFTP(local, QStringLiteral("127.0.0.1/in"), kUser, kPassword, ftp.port, true), 0);
    EXPECT_EQ(ReadBytes(root + QStringLiteral("/in/bon123.txt")), ReadBytes(local));
    // With the last argument true, no file under the name without its extension may remain next to
    // the finished one.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/in/bon123")));

    struct Case {
        const char *address, *expectPath;
    } cases[] = {
        {"ftp://127.0.0.1/in/", "/in/bon123.txt"},   // a folder ending in "/" gets no second one
        {"127.0.0.1/a", "/a/bon123.txt"},            // a one-character folder gets its "/"
        {"127.0.0.1", "/bon123.txt"},                // no folder: the login folder
    };
    QDir().mkpath(root + QStringLiteral("/a"));
    for (const auto &c : cases) {
        // The file may be there from an earlier upload, as "/in/bon123.txt" is for the first case.
        // Removing it keeps a leftover from passing for a fresh upload.
        QFile::remove(root + QString::fromUtf8(c.expectPath));
        EXPECT_EQ(UploadFileOnFTP(local, QString::fromUtf8(c.address), kUser, kPassword, ftp.port, false), 0)
            << c.address;
        EXPECT_EQ(ReadBytes(root + QString::fromUtf8(c.expectPath)), ReadBytes(local)) << c.address;
    }

    // The spy starts after the successful uploads, so the three lines counted below belong to the
    // three failures: wrong password, missing remote folder, missing local file.
    TLogSpy log;
    EXPECT_EQ(UploadFileOnFTP(local, QStringLiteral("127.0.0.1/in"), kUser, QStringLiteral("wrong"), ftp.port, true),
              -1);
    EXPECT_EQ(UploadFileOnFTP(local, QStringLiteral("127.0.0.1/nofolder"), kUser, kPassword, ftp.port, false), -1);
    EXPECT_EQ(UploadFileOnFTP(tmp->path() + QStringLiteral("/none.txt"), QStringLiteral("127.0.0.1/in"), kUser,
                              kPassword, ftp.port, false),
              -1);
    // ASSERT and not EXPECT, because lines[2] is indexed right after.
    ASSERT_EQ(log.lines.size(), 3);
    EXPECT_TRUE(log.lines[2].contains(QStringLiteral("none.txt")));
    ExpectNoPassword(log);
}

TEST_F(TransferTest, DownloadFetchesAndDeletesOnlyWhatItGot)
{
    TServer ftp({"ftp", root, kUser, kPassword});
    ASSERT_GT(ftp.port, 0) << ftp.Errors().toStdString();
    WriteBytes(root + QStringLiteral("/out/inv.xml"), "<Invoice No=\"17\"/>");
    WriteBytes(root + QStringLiteral("/out/keep.xml"), "<Keep/>");
    // None of these folders exists yet; the download has to create the whole path.
    const QString localDir = tmp->path() + QStringLiteral("/local/new/sub");

    EXPECT_EQ(DownloadFileFromFTP(QStringLiteral("inv.xml"), localDir, QStringLiteral("127.0.0.1/out"), kUser,
                                  kPassword, ftp.port, true),
              0);
    EXPECT_EQ(ReadBytes(localDir + QStringLiteral("/inv.xml")), QByteArray("<Invoice No=\"17\"/>"));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/out/inv.xml")));

    // Without DeleteAfter the remote file stays; a local file of that name is replaced.
    WriteBytes(localDir + QStringLiteral("/keep.xml"), "old");
    EXPECT_EQ(DownloadFileFromFTP(QStringLiteral("keep.xml"), localDir, QStringLiteral("127.0.0.1/out"), kUser,
                                  kPassword, ftp.port, false),
              0);
    EXPECT_EQ(ReadBytes(localDir + QStringLiteral("/keep.xml")), QByteArray("<Keep/>"));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/out/keep.xml")));

    // A file the server does not have: -1, nothing deleted, a local file of that name untouched.
    TLogSpy log;
    WriteBytes(localDir + QStringLiteral("/missing.xml"), "local");
    // DeleteAfter is true here on purpose: the deletion must depend on a successful download, not
    // on the flag alone.
    EXPECT_EQ(DownloadFileFromFTP(QStringLiteral("missing.xml"), localDir, QStringLiteral("127.0.0.1/out"), kUser,
                                  kPassword, ftp.port, true),
              -1);
    EXPECT_EQ(ReadBytes(localDir + QStringLiteral("/missing.xml")), QByteArray("local"));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/out/keep.xml")));
    // The exact listing also shows that the failed download left no partial or temporary file
    // behind.
    EXPECT_EQ(QDir(localDir).entryList(QDir::Files, QDir::Name), QStringList({"inv.xml", "keep.xml", "missing.xml"}));
    EXPECT_EQ(log.lines.size(), 1);
    ExpectNoPassword(log);
}

TEST_F(TransferTest, LoginTestAndServersThatRefuseOrStaySilent)
{
    TServer ftp({"ftp", root, kUser, kPassword});
    ASSERT_GT(ftp.port, 0) << ftp.Errors().toStdString();
    EXPECT_TRUE(TestFTPConnection(QStringLiteral("127.0.0.1/in"), kUser, kPassword, ftp.port));
    // A wrong password and, next, an unknown user: either one alone must make the login test
    // false.
    EXPECT_FALSE(TestFTPConnection(QStringLiteral("127.0.0.1/in"), kUser, QStringLiteral("nope"), ftp.port));
    EXPECT_FALSE(TestFTPConnection(QStringLiteral("127.0.0.1"), QStringLiteral("nobody"), kPassword, ftp.port));

    // The two calls against the silent server end by timeout, so lower limits keep the test short.
    // This comes after the login checks, which run with the 5 seconds of SetUp.
    TTransferSettings s = TransferSettings();
    s.ConnectTimeoutSec = 2;
    s.StallTimeoutSec = 2;
    SetTransferSettings(s);
    const int closed = ClosedPort();
    // Has to live until the last call that uses its port; once destroyed, the port would refuse
    // connections and the timeout cases would test something else.
    TSilentServer silent;
    const QString local = tmp->path() + QStringLiteral("/f.txt");
    WriteBytes(local, "x");
    TLogSpy log;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(TestFTPConnection(QStringLiteral("127.0.0.1"), kUser, kPassword, closed));
    EXPECT_EQ(UploadFileOnFTP(local, QStringLiteral("127.0.0.1/in"), kUser, kPassword, closed, false), -1);
    EXPECT_EQ(UploadFileOnFTP(local, QStringLiteral("127.0.0.1/in"), kUser, kPassword, silent.port, false), -1);
    EXPECT_FALSE(SendMail(QStringLiteral("127.0.0.1"), QStringLiteral("a@b.co"), kPassword, QStringLiteral("s"),
                          QStringLiteral("b"), {QStringLiteral("c@d.co")}, {}, uint16_t(closed), nullptr, QString(),
                          false));
    EXPECT_FALSE(SendMail(QStringLiteral("127.0.0.1"), QStringLiteral("a@b.co"), kPassword, QStringLiteral("s"),
                          QStringLiteral("b"), {QStringLiteral("c@d.co")}, {}, uint16_t(silent.port), nullptr,
                          QString(), false));
    // Covers all five calls together. The closed port refuses at once and the two silent cases
    // wait on limits of 2 seconds, so 20 seconds leave ample room for a slow machine while still
    // catching a call that hangs.
    EXPECT_LT(t.elapsed(), 20000);
    // The order of the calls gives the indexes: 0 is the upload to the closed port, 1 the upload
    // to the silent server, 2 the mail to the closed port, 3 the mail to the silent server.
    ASSERT_EQ(log.lines.size(), 4);   // the login test logs nothing
    for (const QString &l : log.lines) EXPECT_TRUE(l.contains(QStringLiteral("127.0.0.1:"))) << l.toStdString();
    // "time" matches "timeout" as well as "timed out", so the check does not depend on the exact
    // wording.
    EXPECT_TRUE(log.lines[1].contains(QStringLiteral("time"), Qt::CaseInsensitive)) << log.lines[1].toStdString();
    EXPECT_TRUE(log.lines[3].contains(QStringLiteral("time"), Qt::CaseInsensitive)) << log.lines[3].toStdString();
    ExpectNoPassword(log);
}

TEST_F(TransferTest, FtpOverTlsWithTheTrustedAuthorityOnly)
{
    // The login runs over TLS (the test server's TLS data connections do not work with this client, so only the
    // control connection is checked).
    const QString pki = Pki();
    // The two extra arguments are the server's certificate and key; the plain FTP tests start the
    // server without them.
    TServer ftp({"ftp", root, kUser, kPassword, pki + QStringLiteral("/trusted-server.pem"),
                 pki + QStringLiteral("/trusted-server.key")});
    ASSERT_GT(ftp.port, 0) << ftp.Errors().toStdString();
    Trust(QStringLiteral("trusted"));
    EXPECT_TRUE(TestFTPConnection(QStringLiteral("ftps://127.0.0.1/in"), kUser, kPassword, ftp.port));
    // The authority is still the trusted one here, so this false comes from the login inside TLS
    // and not from the certificate.
    EXPECT_FALSE(TestFTPConnection(QStringLiteral("ftps://127.0.0.1/in"), kUser, QStringLiteral("wrong"), ftp.port));

    const QString local = tmp->path() + QStringLiteral("/tls.txt");
    WriteBytes(local, "secure");
    // The server keeps running with its trusted certificate; just the client's authority changes.
    // With the same user and password as in the call that succeeded, the certificate check is what
    // is left to fail.
    Trust(QStringLiteral("stranger"));
    EXPECT_FALSE(TestFTPConnection(QStringLiteral("ftps://127.0.0.1/in"), kUser, kPassword, ftp.port));
    TLogSpy log;
    EXPECT_EQ(UploadFileOnFTP(local, QStringLiteral("ftps://127.0.0.1/out"), kUser, kPassword, ftp.port, false), -1);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/out/tls.txt")));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
        << log.lines[0].toStdString();
    ExpectNoPassword(log);
}

namespace {

// The received mail as Python's mail parser reads it.
QJsonObject ParseMail(const QString &eml)
{
    // policy.default decodes the headers, and get_payload(decode=True) undoes the transfer
    // encoding. A mail without parts is treated as a list of one. Payloads travel as base64
    // because JSON cannot hold raw bytes. A missing subject, from, to or mailer comes out as the
    // text "None", a missing date as an empty string.
    static const char *code = R"PY(
import base64, email, email.header, json, sys
from email import policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)
parts = []
for p in (m.iter_parts() if m.is_multipart() else [m]):
    payload = p.get_payload(decode=True) or b''
    parts.append({'type': p.get_content_type(), 'charset': p.get_content_charset() or '',
                  'cte': p.get('Content-Transfer-Encoding', ''), 'filename': p.get_filename() or '',
                  'payload': base64.b64encode(payload).decode()})
print(json.dumps({'subject': str(m['subject']), 'from': str(m['from']), 'to': str(m['to']),
                  'mailer': str(m['X-Mailer']), 'date': str(m['Date'] or ''), 'parts': parts}))
)PY";
    QProcess p;
    // With "-c" the first argument after the code becomes sys.argv[1], the mail file.
    p.start(Python(), {QStringLiteral("-c"), QString::fromUtf8(code), eml});
    p.waitForFinished(20000);
    // If Python fails or prints no valid JSON the object is empty, so the tests stop at their
    // check of the number of parts.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Undoes just the base64 that the script added for JSON. The result is still in the part's own
// charset, so the caller picks the decoder.
QByteArray Payload(const QJsonObject &part)
{
    return QByteArray::fromBase64(part.value(QStringLiteral("payload")).toString().toLatin1());
}

}   // namespace

TEST_F(TransferTest, MailWithHeadersBodyAndAttachmentsArrives)
{
    const QString spool = tmp->path() + QStringLiteral("/spool");
    QDir().mkpath(spool);
    TServer smtp({"smtp", spool});
    ASSERT_GT(smtp.port, 0) << smtp.Errors().toStdString();
    const QString pdf = tmp->path() + QStringLiteral("/Фактура 17.pdf");
    QByteArray binary;
    // Since 7 and 256 have no common factor, the values run through all 256 bytes before
    // repeating, zero, CR and LF included; i = 37 gives 259, which is stored as 3.
    for (int i = 0; i < 5000; ++i) binary += char(i * 7);
    WriteBytes(pdf, binary);
    const QString csv = tmp->path() + QStringLiteral("/lines.csv");
    // A line holding a single "." ends the message in SMTP, so here and in the body below it must
    // be escaped or encoded to arrive as it was.
    WriteBytes(csv, "a;b\r\n.\r\n1;2\r\n");

    const QString body = QStringLiteral("Здравейте,\n.\nприлагаме фактура №17.\nПоздрави");
    EXPECT_TRUE(SendMail(QStringLiteral("127.0.0.1"), QStringLiteral("office@corvan.test"), kPassword,
                         QStringLiteral("Фактура №17 от Демо Трейд"), body,
                         {QStringLiteral("ivan@client.test"), QStringLiteral(" maria@client.test ")}, {pdf, csv},
                         uint16_t(smtp.port), nullptr, QStringLiteral("text/plain"), false));
    ASSERT_TRUE(QFileInfo::exists(spool + QStringLiteral("/mail1.eml"))) << smtp.Errors().toStdString();
    // The envelope lists the sender and then each recipient. The blanks around the second address
    // in the call must be gone both here and in the To header.
    EXPECT_EQ(ReadBytes(spool + QStringLiteral("/mail1.env")),
              QByteArray("office@corvan.test\nivan@client.test\nmaria@client.test\n"));
    const QJsonObject m = ParseMail(spool + QStringLiteral("/mail1.eml"));
    EXPECT_EQ(m.value(QStringLiteral("subject")).toString(), QStringLiteral("Фактура №17 от Демо Трейд"));
    EXPECT_EQ(m.value(QStringLiteral("from")).toString(), QStringLiteral("office@corvan.test"));
    EXPECT_EQ(m.value(QStringLiteral("to")).toString(), QStringLiteral("ivan@client.test, maria@client.test"));
    EXPECT_EQ(m.value(QStringLiteral("mailer")).toString(), QStringLiteral("Corvan Mail Agent"));
    EXPECT_FALSE(m.value(QStringLiteral("date")).toString().isEmpty());
    const QJsonArray parts = m.value(QStringLiteral("parts")).toArray();
    // The body comes first, then the attachments in the order given. ASSERT guards the indexes
    // used below.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(parts[0].toObject().value(QStringLiteral("cte")).toString(), QStringLiteral("quoted-printable"));
    EXPECT_EQ(QString::fromUtf8(Payload(parts[0].toObject())),
              QStringLiteral("Здравейте,\n.\nприлагаме фактура №17.\nПоздрави"));   // as the parser gives it
    EXPECT_EQ(parts[1].toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("Фактура 17.pdf"));
    EXPECT_EQ(Payload(parts[1].toObject()), binary);
    EXPECT_EQ(parts[2].toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("lines.csv"));
    EXPECT_EQ(Payload(parts[2].toObject()), QByteArray("a;b\r\n.\r\n1;2\r\n"));

    // A header encoding chosen by the caller, an HTML body in Windows-1251, no attachment.
    EXPECT_TRUE(SendMail(
        QStringLiteral("127.0.0.1"), QStringLiteral("office@corvan.test"), QString(),
        QStringLiteral("Напомняне: плащане"), QStringLiteral("<p>Дължима сума</p>"),
        {QStringLiteral("ivan@client.test")}, {}, uint16_t(smtp.port),
        [](QChar &enc, QString &cs) {
            // Both values are set through references: 'Q' with "windows-1251" must give headers
            // that begin with "=?windows-1251?Q?".
            enc = u'Q';
            cs = QStringLiteral("windows-1251");
        },
        QStringLiteral("text/html"), false));
    const QByteArray raw = ReadBytes(spool + QStringLiteral("/mail2.eml"));
    // Checked on the raw bytes, because the parser returns the decoded subject and would not show
    // which encoding was sent.
    EXPECT_TRUE(raw.contains("Subject: =?windows-1251?Q?")) << raw.left(400).toStdString();
    const QJsonObject m2 = ParseMail(spool + QStringLiteral("/mail2.eml"));
    EXPECT_EQ(m2.value(QStringLiteral("subject")).toString(), QStringLiteral("Напомняне: плащане"));
    const QJsonArray p2 = m2.value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(p2.size(), 1);
    EXPECT_EQ(p2[0].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("text/html"));
    EXPECT_EQ(p2[0].toObject().value(QStringLiteral("charset")).toString(), QStringLiteral("windows-1251"));
    // Compared as Windows-1251 bytes, since Payload does not convert charsets. The text ends in a
    // line break here, unlike the body of the first mail: in a multipart mail the break before a
    // boundary belongs to the boundary.
    EXPECT_EQ(Payload(p2[0].toObject()), StringToWin1251(QStringLiteral("<p>Дължима сума</p>\n")));
}

TEST_F(TransferTest, MailOverStartTlsWithLoginAndTheTrustedAuthorityOnly)
{
    const QString pki = Pki();
    const QString spool = tmp->path() + QStringLiteral("/tlsspool");
    QDir().mkpath(spool);
    // After the spool folder come the certificate and key, then the user and password that the
    // server is to accept.
    TServer smtp({"smtp", spool, pki + QStringLiteral("/trusted-server.pem"),
                  pki + QStringLiteral("/trusted-server.key"), QStringLiteral("office@corvan.test"), kPassword});
    ASSERT_GT(smtp.port, 0) << smtp.Errors().toStdString();
    auto send = [&](const QString &password) {
        return SendMail(QStringLiteral("127.0.0.1"), QStringLiteral("office@corvan.test"), password,
                        QStringLiteral("TLS"), QStringLiteral("body"), {QStringLiteral("ivan@client.test")}, {},
                        uint16_t(smtp.port), nullptr, QString(), true);
    };
    Trust(QStringLiteral("trusted"));
    // One line of 1,200 characters: servers refuse lines over 998 bytes, so it goes quoted-printable and arrives
    // whole.
    QString line;
    while (line.size() < 1200) line += QStringLiteral("Цена 100 лв. = 51,13 EUR; ");
    // The text has 26 characters, so 47 repeats give 1222 and the cut at 1200 falls after "Цена".
    // The line thus ends in a letter, and trimmed() below removes just what the mail added at the
    // end, not part of the text.
    line.truncate(1200);
    EXPECT_TRUE(SendMail(QStringLiteral("127.0.0.1"), QStringLiteral("office@corvan.test"), kPassword,
                         QStringLiteral("TLS"), line, {QStringLiteral("ivan@client.test")}, {}, uint16_t(smtp.port),
                         nullptr, QStringLiteral("text/plain; charset=\"Windows-1251\""), true))
        << smtp.Errors().toStdString();
    const QByteArray raw = ReadBytes(spool + QStringLiteral("/mail1.eml"));
    // Splitting at LF leaves the CR on each line. A quoted-printable line has at most 76
    // characters, 77 with its CR, so 78 holds; the header lines have to fit as well.
    for (const QByteArray &l : raw.split('\n')) EXPECT_LE(l.size(), 78);
    const QJsonArray parts = ParseMail(spool + QStringLiteral("/mail1.eml")).value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toObject().value(QStringLiteral("cte")).toString(), QStringLiteral("quoted-printable"));
    EXPECT_EQ(Win1251ToString(Payload(parts[0].toObject())).trimmed(), line);
    QFile::remove(spool + QStringLiteral("/mail1.eml"));

    TLogSpy log;
    // A refusal says why to the caller that asks.
    QString why;
    EXPECT_FALSE(SendMail(QStringLiteral("127.0.0.1"), QStringLiteral("office@corvan.test"), QStringLiteral("wrong"),
                          QStringLiteral("TLS"), QStringLiteral("body"), {QStringLiteral("ivan@client.test")}, {},
                          uint16_t(smtp.port), nullptr, QString(), true, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("127.0.0.1:%1").arg(smtp.port))) << why.toStdString();
    // Needed besides ExpectNoPassword, which searches the log for kPassword and would not notice
    // this other password in the message.
    EXPECT_FALSE(why.contains(QStringLiteral("wrong")));
    Trust(QStringLiteral("stranger"));
    // The password is right this time, so the refusal has to come from the certificate; lines[1]
    // below confirms it.
    EXPECT_FALSE(send(kPassword));
    EXPECT_FALSE(QFileInfo::exists(spool + QStringLiteral("/mail2.eml")));
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[1].contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
        << log.lines[1].toStdString();
    ExpectNoPassword(log);
}

TEST_F(TransferTest, MailInputThatCouldForgeHeadersIsRefused)
{
    TLogSpy log;
    // The file is not created; the last case needs an attachment that cannot be read.
    const QString file = tmp->path() + QStringLiteral("/missing.pdf");
    // In order: a line break in a recipient, one in the sender, a recipient that closes its angle
    // bracket and opens another address, an empty recipient, and a missing attachment. The last
    // case has valid addresses, so the file alone is at fault.
    struct Case {
        QString from;
        QStringList to;
        QStringList attachments;
    } cases[] = {
        {QStringLiteral("a@b.co"), {QStringLiteral("x@y.co\r\nBcc: z@evil.co")}, {}},
        {QStringLiteral("a@b.co\r\nBcc: z@evil.co"), {QStringLiteral("x@y.co")}, {}},
        {QStringLiteral("a@b.co"), {QStringLiteral("x@y.co>,<z@evil.co")}, {}},
        {QStringLiteral("a@b.co"), {QString()}, {}},
        {QStringLiteral("a@b.co"), {QStringLiteral("x@y.co")}, {file}},
    };
    // Nothing listens on the port, so no mail could be delivered even if an input were accepted.
    for (const auto &c : cases)
        EXPECT_FALSE(SendMail(QStringLiteral("127.0.0.1"), c.from, kPassword, QStringLiteral("s"), QStringLiteral("b"),
                              c.to, c.attachments, uint16_t(ClosedPort()), nullptr, QString(), false));
    EXPECT_EQ(log.lines.size(), 5);
    // A refused connection would return false too; the file name in the log shows that the
    // attachment was the reason.
    EXPECT_TRUE(log.lines[4].contains(QStringLiteral("missing.pdf")));
    ExpectNoPassword(log);
}

TEST(MailAddresses, WellFormedLists)
{
    // valid is the verdict on the whole list, so one bad address makes it false. On the domain
    // length: "b.co" passes with four characters, "b.c" fails with three, and "bc.d" has four but
    // fails for its single character after the dot.
    struct Case {
        const char *list;
        bool valid;
    } cases[] = {
        {"a@b.co", true},
        {"a@b.c", false},     // domain shorter than required
        {"a@bcdef", false},   // no "."
        {"a@bc.d", false},    // one character after the "."
        {"@b.co", false},     // empty local part
        {"ab.co", false},     // no at sign
        {"a@b.co,c@d.eu", true},
        {"a@b.co;c@d.eu", true},
        {"a@b.co; c@d.eu", false},   // the blank belongs to the second address
        {"a@b.co,", true},           // a trailing separator adds no address
        {"ivan.petrov_1@mail-server.example.bg", true},
        {"iv+an@b.co", false},
        {"a@b@c.co", false},
        {"иван@b.co", false},
        {"", false},
    };
    // fromUtf8 keeps the Cyrillic case intact, and the streamed list tells which row failed.
    for (const auto &c : cases) EXPECT_EQ(IsValidEmail(QString::fromUtf8(c.list)), c.valid) << c.list;
}
}
