// The remote-support window through real window events against the real application server and local FTP servers:
// it starts by itself, downloads the program, asks whether to start it and, after "Yes" is clicked, starts it and
// closes; during a slow transfer its cancel button, Esc and its close button each stop the transfer, keep nothing
// and close it. No window is left behind (pictures in <build>/screenshots).
#include "base/office/RemoteSupportDownload.h"
#include "base/office/uRemoteSupport.h"

#include "base/office/tests/OfficeTestServers.h"
#include "base/utils/CommonUtilsNet.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QThread>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

namespace QtRemoteSupportTestUnit {

using namespace office_test;

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The fixture below derives from ScreenServerTest, not from QtTest, so these using lines make the
// event-loop helpers reachable as Kit::name without an object.
struct Kit : QtTest {
    using QtTest::findDialog;
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::when;
};

// The same pair goes to the FTP server's command line and into the options row, so the download's
// login matches what the server expects.
const QString kUser = QStringLiteral("support");
const QString kPassword = QStringLiteral("Rs-secret-44");

class QtRemoteSupportTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-remote-support"));
        if (HasFatalFailure()) return;
        // The replaced service is kept because qtUi is a member of the fixture: TearDown has to
        // put the old one back before qtUi is destroyed. The timer host is swapped and restored in
        // the same way.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        tmp = MakeTestFolder(QStringLiteral("qt-remote-support"));
        root = tmp->path() + QStringLiteral("/ftproot");
        // The closing slash matters: the tests append the file name directly to this path.
        local = tmp->path() + QStringLiteral("/data/");
        QDir().mkpath(root + QStringLiteral("/support"));
        SetRemoteSupportFolder(local);
    }
    void TearDown() override
    {
        // Windows that are still closing get their events handled first, otherwise the check below
        // could count them as left behind.
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetRemoteSupportFolder(QString());
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        admin_.reset();
        ScreenServerTest::TearDown();
    }
    // Points the program's options at the running FTP server. Call it after the server has
    // started, since the port is known only then, and before the window is shown.
    void configure(int port, const QByteArray &bytes)
    {
        if (!admin_) {
            admin_ = std::make_unique<TTestClient>(server->Port());
            ASSERT_EQ(admin_->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        // The digest is taken over the very bytes the server offers, as 64 lower-case hex digits;
        // a test that changes the file must call configure again.
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        // The delete keeps a single row with Id 1 however often this runs. The three strings are
        // filled in by one arg call, so a percent sign inside one of them is not taken for a
        // placeholder.
        ASSERT_EQ(admin_->S().ExecuteSQLScript(
                      QStringLiteral("DELETE FROM S_DBOptions; INSERT INTO S_DBOptions (Id, FTPAddress, FTPUser, "
                                     "FTPPass, RemoteSupportSHA256) VALUES (1, 'ftp://127.0.0.1:%1', '%2', '%3', '%4')")
                          .arg(port)
                          .arg(kUser, kPassword, QString::fromLatin1(digest))),
                  0);
    }
    // Finds the button by its object name, "mb" followed by the number of the enum value, so the
    // answer does not depend on the button's caption.
    static void answer(TMsgDlgBtn which)
    {
        auto *box = Kit::findDialog<QMessageBox>();
        ASSERT_NE(box, nullptr);
        auto *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(which)));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(re::ClickWidget(b));
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TTestClient> admin_;
    QString root, local;
};
}   // namespace

TEST_F(QtRemoteSupportTest, ItDownloadsByItselfAndStartsTheProgramAfterYesIsClicked)
{
    TServerProcess ftp(TransferServers(), {"ftp", root, kUser, kPassword});
    ASSERT_GT(ftp.port, 0) << ftp.Errors().toStdString();
    const QString mark = tmp->path() + QStringLiteral("/started.txt");
    // The downloaded program is a small script that writes a mark file, which lets the test see
    // that it really ran.
    const QByteArray program = "#!/bin/sh\necho started > \"" + mark.toUtf8() + "\"\n";
    WriteBytes(root + QStringLiteral("/support/CorvanSupport"), program);
    configure(ftp.port, program);
    login("DEMO", "demo");
    QString asked;
    TfRemoteSupport *shown = nullptr;
    RemoteSupportWindowHook = [&shown](TfRemoteSupport *w) {
        shown = w;
        return w->ShowModal();
    };
    // This has to be armed before ShowRemoteSupport, which does not return until the modal window
    // is closed.
    Kit::when([] { return Kit::findDialog<QMessageBox>() != nullptr; },
              [&] {
                  asked = Kit::findDialog<QMessageBox>()->text();
                  Kit::settle(60);
                  if (shown) Kit::save(TQtUIService::Grab(shown), QStringLiteral("remote_support"));
                  answer(mbYes);
              },
              "the question whether to start the program");
    ShowRemoteSupport(nullptr);
    // The hook holds a reference to the local variable shown, so it is removed before the test
    // returns.
    RemoteSupportWindowHook = nullptr;
    EXPECT_EQ(asked, QStringLiteral("Да се стартира ли програмата за отдалечен достъп „CorvanSupport“?"));
    EXPECT_EQ(ReadBytes(local + QStringLiteral("CorvanSupport")), program);
    // The script runs in a process of its own, so its mark is awaited for at most 100 x 20 ms = 2
    // seconds.
    for (int i = 0; i < 100 && !QFileInfo::exists(mark); ++i) QThread::msleep(20);
    EXPECT_EQ(ReadBytes(mark), QByteArray("started\n"));
}

TEST_F(QtRemoteSupportTest, TheCancelButtonEscAndTheCloseButtonStopTheTransferAndKeepNothing)
{
    // 4 MB at 200 KB a second: the transfer runs while the window is worked.
    TServerProcess ftp(OfficeServers(), {"ftp-slow", root, kUser, kPassword, "204800"});
    ASSERT_GT(ftp.port, 0) << ftp.Errors().toStdString();
    // 4,194,304 filler bytes at 204,800 a second take about 20 seconds, and they sit in a shell
    // comment.
    const QByteArray program = "#!/bin/sh\n# " + QByteArray(4 * 1024 * 1024, 'x') + "\n";
    WriteBytes(root + QStringLiteral("/support/CorvanSupport"), program);
    configure(ftp.port, program);
    login("DEMO", "demo");
    struct Case {
        const char *how;
        std::function<void(TfRemoteSupport *)> stop;
    };
    const QList<Case> cases = {
        {"the cancel button", [](TfRemoteSupport *w) { EXPECT_TRUE(re::Click(w->btnCancel)); }},
        {"Esc", [](TfRemoteSupport *w) { EXPECT_TRUE(re::PressKey(w, Qt::Key_Escape)); }},
        {"the window's close button", [](TfRemoteSupport *w) { EXPECT_TRUE(re::PressCloseButton(w)); }},
    };
    TfRemoteSupport *shown = nullptr;
    RemoteSupportWindowHook = [&shown](TfRemoteSupport *w) {
        shown = w;
        const TModalResult r = w->ShowModal();
        // Cleared once the window has closed, so the next case's condition cannot read the
        // previous window.
        shown = nullptr;
        return r;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        bool stopped = false;
        QString progress;
        // A position above zero means that data has already arrived, so the stop falls in the
        // middle of the transfer.
        Kit::when([&shown] { return shown && shown->Downloading && shown->pgFileProgress->Position() > 0; },
                  [&] {
                      TfRemoteSupport *w = shown;
                      // The caption is read before the stop, while the window is certainly still
                      // open.
                      progress = w->lblProgress->Caption();
                      c.stop(w);
                      stopped = true;
                  },
                  "the transfer under way");
        const TModalResult r = ShowRemoteSupport(nullptr);
        // Without this, a window that closed for another reason could pass the checks below
        // although the stop was never tried.
        EXPECT_TRUE(stopped);
        EXPECT_NE(r, mrOk);
        EXPECT_TRUE(progress.startsWith(QStringLiteral("CorvanSupport: "))) << progress.toStdString();
        EXPECT_TRUE(progress.contains(QStringLiteral(" MB"))) << progress.toStdString();
        EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("CorvanSupport")));
        // The partial file is checked as well as the finished one, since a stopped transfer must
        // leave neither.
        EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral("CorvanSupport.part")));
        Kit::settle();
    }
    RemoteSupportWindowHook = nullptr;
}

}   // namespace QtRemoteSupportTestUnit
