// The remote-support window against the real application server and a local FTP server (pyftpdlib): the settings
// come through GetConfigOptions only to users with the window's right; the program is downloaded into the per-user
// data folder, kept only when its SHA-256 matches and started after the user says yes; a kept copy that matches is
// not fetched again; a mismatch keeps and starts nothing; a missing configuration gives its message.
#include "base/office/RemoteSupportDownload.h"
#include "base/office/uRemoteSupport.h"

#include "base/office/tests/OfficeTestServers.h"
#include "base/utils/CommonUtilsNet.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "testkit/LogSpy.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QThread>

// Its own scope: the test files of an executable are compiled together in batches.
namespace RemoteSupportTestUnit {

using namespace office_test;

// The local FTP server's arguments and the row written by configure both use this pair, so the
// login agrees unless a test overwrites the stored password, as the failure test does.
const QString kUser = QStringLiteral("support");
const QString kPassword = QStringLiteral("Rs-secret-44");

// A program that leaves a mark in its working folder.
QByteArray program(const QString &mark)
{
    // The quotes around the path let the shell take a folder name with spaces. The mark then holds
    // "started" and a line feed, which the first test compares byte for byte.
    return "#!/bin/sh\necho started > \"" + mark.toUtf8() + "\"\n";
}

QByteArray sha(const QByteArray &bytes)
{
    // Gives 64 lower-case hex digits for the 32 bytes; the first test stores them in upper case to
    // show that the comparison ignores case.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

namespace {
// Runs each test with its own data folder and transfer limits. Both are set through free functions
// and outlive the fixture, so TearDown has to put them back.
class RemoteSupportTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("remote-support"));
        // A fatal assertion ends just the function it stands in, so without this check the set-up
        // would carry on after a failed SetUpScreens.
        if (HasFatalFailure()) return;
        tmp = MakeTestFolder(QStringLiteral("remote-support"));
        root = tmp->path() + QStringLiteral("/ftproot");
        // Ends in a slash because the tests append file names to it directly.
        local = tmp->path() + QStringLiteral("/data/");
        // An address that names no folder leads the window to "support", as the first test checks,
        // so the program has to lie there on the server.
        QDir().mkpath(root + QStringLiteral("/support"));
        SetRemoteSupportFolder(local);
        old = TransferSettings();
        TTransferSettings s;
        // Five seconds each keep a connection that gets no answer from holding up the run.
        s.ConnectTimeoutSec = 5;
        s.StallTimeoutSec = 5;
        SetTransferSettings(s);
    }
    void TearDown() override
    {
        // The test's folder is removed together with tmp, so it must not stay set for the next
        // test of this executable.
        SetRemoteSupportFolder(QString());
        SetTransferSettings(old);
        admin_.reset();
        ScreenServerTest::TearDown();
    }
    // Logs in on first use and keeps the session until TearDown. It is separate from the screens'
    // login, so a test can change the settings whoever is logged in there.
    TTestClient &admin()
    {
        if (!admin_) {
            admin_ = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(admin_->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return *admin_;
    }
    // Clears the table first, so repeated calls in one test do not collide on Id 1. The values go
    // into the SQL text unescaped, so they must hold no single quote. A failed assertion here ends
    // this function, not the calling test.
    void configure(const QString &address, const QByteArray &digest)
    {
        ASSERT_EQ(admin().S().ExecuteSQLScript(
                      QStringLiteral("DELETE FROM S_DBOptions; INSERT INTO S_DBOptions (Id, FTPAddress, FTPUser, "
                                     "FTPPass, RemoteSupportSHA256) VALUES (1, '%1', '%2', '%3', '%4')")
                          .arg(address, kUser, kPassword, QString::fromLatin1(digest))),
                  0);
    }
    // Opens the window as the main window's command does; the steps run in its modal loop.
    TModalResult open(const std::function<void(TfRemoteSupport *)> &steps, const std::function<void()> &thenExpect = {})
    {
        // The expectation has to stand before ShowRemoteSupport, which returns only after the
        // window has closed. Capturing steps by reference is enough for the same reason: the
        // lambda runs before this function ends.
        ui.ExpectModal(
            [&](TCustomForm *f) {
                auto *w = dynamic_cast<TfRemoteSupport *>(f);
                // Leaves just the lambda when it fails, so steps is never handed a null window.
                ASSERT_NE(w, nullptr);
                steps(w);
            },
            QStringLiteral("TfRemoteSupport"));
        // Registers the expected messages after the window, in the order they come up: the window
        // opens first, the question or the error follows from within it.
        if (thenExpect) thenExpect();
        return ShowRemoteSupport(nullptr);
    }
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TTestClient> admin_;
    QString root, local;
    TTransferSettings old;
};
}   // namespace

TEST_F(RemoteSupportTest, TheProgramIsDownloadedCheckedKeptAndStartedAfterYes)
{
    TServerProcess ftp(TransferServers(), {"ftp", root, kUser, kPassword});
    // A port of 0 means that the server did not start; its own error output is then the useful
    // part of the failure.
    ASSERT_GT(ftp.port, 0) << ftp.Errors().toStdString();
    const QString mark = tmp->path() + QStringLiteral("/started.txt");
    // A 3 MB program, so the transfer reports its progress more than once.
    const QByteArray bytes = program(mark) + "# " + QByteArray(3 * 1024 * 1024, 'x') + "\n";
    // The long filler line starts with "# ", so the shell skips it and the program still does no
    // more than leave its mark.
    WriteBytes(root + QStringLiteral("/support/CorvanSupport"), bytes);
    // Stored with the scheme in lower case and a backslash before the folder the server has.
    configure(QStringLiteral("ftp://127.0.0.1:%1").arg(ftp.port), sha(bytes).toUpper());
    login("DEMO", "demo");
    QList<int> positions;
    const TModalResult r = open(
        [&](TfRemoteSupport *w) {
            EXPECT_EQ(w->Caption(), QStringLiteral("Отдалечен достъп"));
            EXPECT_EQ(w->FTPFile, QStringLiteral("CorvanSupport"));
            EXPECT_EQ(w->FTPFolder, QStringLiteral("support"));
            EXPECT_EQ(w->FTPAddress, QStringLiteral("127.0.0.1:%1").arg(ftp.port));
            EXPECT_TRUE(w->Configured());
            w->Download();
            // Read while the window is still open, since it is gone once open returns.
            positions << w->pgFileProgress->Position() << w->pgFileProgress->Max();
        },
        [this] {
            ui.ExpectMessage(mrYes, QStringLiteral("Да се стартира ли програмата за отдалечен достъп „CorvanSupport“"));
        });
    // The result is mrCancel although the program was started, the same as when the settings are
    // missing, so a caller cannot tell success by it.
    EXPECT_EQ(r, mrCancel);
    // The bar counts bytes: Max is the file's size, a little over 3,145,728, and Position has
    // reached it.
    EXPECT_EQ(positions, (QList<int>{int(bytes.size()), int(bytes.size())}));
    EXPECT_EQ(ReadBytes(local + QStringLiteral("CorvanSupport")), bytes);
    EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("CorvanSupport.part")));
    // FTP hands over contents and no permissions, so the execute right has to be given locally
    // before the file can start.
    EXPECT_TRUE(QFileInfo(local + QStringLiteral("CorvanSupport")).isExecutable());
    // Started in its folder with no argument: it leaves its mark.
    for (int i = 0; i < 100 && !QFileInfo::exists(mark); ++i) QThread::msleep(20);
    // The program runs as a process of its own; the loop above waits up to about two seconds, 100
    // times 20 ms, for its mark.
    EXPECT_EQ(ReadBytes(mark), QByteArray("started\n"));
    EXPECT_EQ(CountScreens<TfRemoteSupport>(), 0);
}

TEST_F(RemoteSupportTest, AKeptCopyThatMatchesIsNotFetchedAndNoStartsNothing)
{
    TServerProcess ftp(TransferServers(), {"ftp", root, kUser, kPassword});
    ASSERT_GT(ftp.port, 0) << ftp.Errors().toStdString();
    const QString mark = tmp->path() + QStringLiteral("/started.txt");
    const QByteArray bytes = program(mark);
    WriteBytes(root + QStringLiteral("/support/CorvanSupport"), bytes);
    // The right bytes lie in the data folder beforehand, so a matching digest is the one reason
    // for the missing transfer: the server has the file as well.
    WriteBytes(local + QStringLiteral("CorvanSupport"), bytes);
    configure(QStringLiteral("FTP://127.0.0.1:%1").arg(ftp.port), sha(bytes));
    login("DEMO", "demo");
    // Both begin as true, so the checks below fail if the steps never ran.
    bool transferred = true, started = true;
    open(
        [&](TfRemoteSupport *w) {
            w->Download();
            transferred = w->Transferred;
            started = w->Started;
        },
        [this] { ui.ExpectMessage(mrNo, QStringLiteral("Да се стартира ли")); });
    EXPECT_FALSE(transferred);
    EXPECT_FALSE(started);
    // A program started by mistake would need a moment to write its mark; without the pause the
    // next check could pass too early.
    QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(mark));
    // A kept copy that differs is fetched again.
    WriteBytes(local + QStringLiteral("CorvanSupport"), "old program");
    // The question comes up again, this time after a transfer, and is again answered with no.
    open(
        [&](TfRemoteSupport *w) {
            w->Download();
            transferred = w->Transferred;
        },
        [this] { ui.ExpectMessage(mrNo, QStringLiteral("Да се стартира ли")); });
    EXPECT_TRUE(transferred);
    EXPECT_EQ(ReadBytes(local + QStringLiteral("CorvanSupport")), bytes);
}

TEST_F(RemoteSupportTest, AFileWhoseDigestDiffersIsNeitherKeptNorStarted)
{
    TServerProcess ftp(TransferServers(), {"ftp", root, kUser, kPassword});
    ASSERT_GT(ftp.port, 0) << ftp.Errors().toStdString();
    const QString mark = tmp->path() + QStringLiteral("/started.txt");
    // The stored digest belongs to this text, while the server's file has one line more. Address,
    // login and folder are right, so the digest alone makes the download fail.
    const QByteArray expected = program(mark);
    WriteBytes(root + QStringLiteral("/support/CorvanSupport"), program(mark) + "# changed on the server\n");
    // Matches the digest no better than the server's file, so it cannot spare the download.
    WriteBytes(local + QStringLiteral("CorvanSupport"), "an old copy");
    configure(QStringLiteral("127.0.0.1:%1").arg(ftp.port), sha(expected));
    login("DEMO", "demo");
    QString caption, error;
    open(
        [&](TfRemoteSupport *w) {
            w->Download();
            caption = w->pUpdate->CaptionText();
            error = w->LastError;
            EXPECT_FALSE(w->Started);
        },
        [this] { ui.ExpectMessage(mrOk, QStringLiteral("не съвпада с очаквания (SHA-256)")); });
    EXPECT_TRUE(caption.contains(QStringLiteral("Операцията не е завършена!"))) << caption.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("„CorvanSupport“"))) << error.toStdString();
    // The old copy is gone too: after a mismatch the folder holds no program, neither the new one
    // nor the earlier one.
    EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("CorvanSupport")));
    EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("CorvanSupport.part")));
    QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(mark));
}

TEST_F(RemoteSupportTest, FailuresAreShownAndNothingIsKept)
{
    TServerProcess ftp(TransferServers(), {"ftp", root, kUser, kPassword});
    ASSERT_GT(ftp.port, 0) << ftp.Errors().toStdString();
    // Every case below stores the digest of exactly these bytes, so a failure comes from the
    // password, the port or the folder.
    WriteBytes(root + QStringLiteral("/support/CorvanSupport"), "program");
    struct Case {
        QString address, password, shown;
    };
    int closed = 0;
    {
        // Started just to obtain a port number; the process ends with this block, so nothing is
        // expected to listen there when the second case connects.
        TServerProcess gone(TransferServers(), {"ftp", root, kUser, kPassword});
        closed = gone.port;
    }
    // The text to look for is the file's name where the server could be reached, and the address
    // where it could not.
    const QList<Case> cases = {
        {QStringLiteral("127.0.0.1:%1").arg(ftp.port), QStringLiteral("wrong"), QStringLiteral("CorvanSupport")},
        {QStringLiteral("127.0.0.1:%1").arg(closed), kPassword, QStringLiteral("127.0.0.1")},
        {QStringLiteral("127.0.0.1:%1/nofolder").arg(ftp.port), kPassword, QStringLiteral("CorvanSupport")},
    };
    login("DEMO", "demo");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        configure(c.address, sha("program"));
        // configure has stored the right password; this overwrites that one column, which matters
        // in the first case and changes nothing in the other two.
        ASSERT_EQ(admin().S().ExecuteSQLScript(QStringLiteral("UPDATE S_DBOptions SET FTPPass = '%1'").arg(c.password)),
                  0);
        TLogSpy log;
        open([](TfRemoteSupport *w) { w->Download(); }, [&] { ui.ExpectMessage(mrOk, c.shown); });
        EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("CorvanSupport")));
        // Messages and log may name the file or the address, but the account's password must not
        // appear in a logged line, whichever step failed.
        for (const QString &l : log.lines) EXPECT_FALSE(l.contains(kPassword)) << l.toStdString();
    }
}

TEST_F(RemoteSupportTest, WithoutSettingsOrRightTheMessageIsShownAndNoWindowOpens)
{
    // The demo database configures none.
    login("DEMO", "demo");
    // No window is expected here, just the message.
    ui.ExpectMessage(mrOk, QStringLiteral("Отдалеченият достъп не е настроен"));
    EXPECT_EQ(ShowRemoteSupport(nullptr), mrCancel);
    // A digest that is no SHA-256 is no configuration either.
    configure(QStringLiteral("127.0.0.1:21"), "abc");
    // Three characters instead of 64 hex digits count as no settings at all, so the same message
    // comes.
    ui.ExpectMessage(mrOk, QStringLiteral("Отдалеченият достъп не е настроен"));
    EXPECT_EQ(ShowRemoteSupport(nullptr), mrCancel);
    // A user whose role lacks the window's right gets the server's refusal, and never the settings.
    configure(QStringLiteral("127.0.0.1:21"), sha("x"));
    // The settings are complete this time, so the missing right is the one cause left. dm is
    // dropped so that the next login starts afresh for the other user.
    dm.reset();
    login("MARIA", "maria2024", "2");
    ui.ExpectMessage(mrOk, QStringLiteral("Нямате право да използвате отдалечения достъп"));
    EXPECT_EQ(ShowRemoteSupport(nullptr), mrCancel);
    EXPECT_EQ(CountScreens<TfRemoteSupport>(), 0);
    // The stored password is never an answer to free SQL of such a session.
    Variant config;
    // Calls the server's method directly, without the window, to show that the refusal comes from
    // the server and that nothing was filled in before it.
    EXPECT_ANY_THROW(DM->GetServerMethods()->GetConfigOptions(config, QStringLiteral("RemoteSupport")));
    EXPECT_TRUE(config.IsNull() || config.IsEmpty());
}

TEST(RemoteSupportAddress, TheSchemeAndTheFirstBackslashAreCleaned)
{
    struct Case {
        const char *stored, *clean;
    } cases[] = {
        {"ftp://support.example.bg\\rs\\x", "support.example.bg/rs\\x"},
        {"FTP://support.example.bg", "support.example.bg"},
        {"Ftp://support.example.bg", "Ftp://support.example.bg"},
        {"support.example.bg:2121", "support.example.bg:2121"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CleanRemoteSupportAddress(QString::fromUtf8(c.stored)), QString::fromUtf8(c.clean)) << c.stored;
    // The name becomes part of a path in the data folder, so one that is empty, means a folder, or
    // holds a separator or a line break is refused.
    for (const char *bad : {"", ".", "..", "a/b", "a\\b", "a\nb"})
        EXPECT_FALSE(IsSafeRemoteSupportName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(IsSafeRemoteSupportName(QStringLiteral("CorvanSupport.sh")));
    // 63 digits are one too few, and 64 times "g" has the length but is no hex. Upper case is
    // accepted, which the first test relies on.
    EXPECT_FALSE(IsSha256Hex(QByteArray(63, 'a')));
    EXPECT_FALSE(IsSha256Hex(QByteArray(64, 'g')));
    EXPECT_TRUE(IsSha256Hex(QByteArray(64, 'F')));
}

}   // namespace RemoteSupportTestUnit
