// The mail composer (2970) in the running client through real window events, against the real application server
// and a STARTTLS mail stand-in: the fixture of the in-process cases and of those under a window manager, and the
// helpers they share.
#pragma once

#include "base/office/uSendMail.h"

#include "base/office/tests/OfficeTestServers.h"
#include "base/utils/CommonUtilsNet.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/LocalHttpService.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>
#include <QtGui/QImage>

#include <QtWidgets/QApplication>

#include <memory>

namespace sendmailwindows {

using namespace office_test;
namespace re = realevents;

// The using-declarations make these QtTest helpers public here, so test bodies and lambdas can
// call them as Kit::settle() without deriving from QtTest.
struct Kit : QtTest {
    using QtTest::findDialog;
    using QtTest::focused;
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

const QString kAccount = QStringLiteral("office@demotrade.bg");

// The fixture: the screens against the server, the real UI service and timers, a scratch folder with a mail spool
// and an authority the client trusts; no window is left behind.
class SendMailWindowsTest : public ScreenServerTest {
protected:
    // Called from a derived fixture's SetUp; the folder name serves both the screens and the
    // scratch folder.
    void SetUpWindows(const QString &folder)
    {
        SetUpScreens(folder);
        // A fatal failure inside SetUpScreens ends only that function, so it has to be checked
        // before going on.
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        tmp = MakeTestFolder(folder);
        spool = tmp->path() + QStringLiteral("/spool");
        QDir().mkpath(spool);
        MakeAuthority(tmp->path() + QStringLiteral("/pki"), QStringLiteral("trusted"));
        // Kept before the replacement below, so that TearDown can put it back for the tests that
        // follow.
        old = TransferSettings();
        TTransferSettings s;
        s.ConnectTimeoutSec = 5;
        s.StallTimeoutSec = 5;
        s.CAFile = tmp->path() + QStringLiteral("/pki/trusted-ca.pem");
        SetTransferSettings(s);
    }
    void TearDown() override
    {
        // Screens go first, while the Qt service that showed them is still installed; settling
        // then lets pending closes finish before windows are counted.
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        SetTransferSettings(old);
        admin_.reset();
        ScreenServerTest::TearDown();
    }
    TTestClient &admin()
    {
        // Logs in on first use and keeps the session; a failed login is recorded, but the client
        // is still returned.
        if (!admin_) {
            admin_ = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(admin_->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return *admin_;
    }
    TfSendMail *open(const QString &mailTo)
    {
        const TDefaultValues defaults{TDefaultValue{QStringLiteral("MailTo"), Variant(mailTo), 0, false}};
        RequestForm(2970, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults);
        auto *f = FindOpenScreen<TfSendMail>();
        EXPECT_NE(f, nullptr);
        // RequestForm returns with the composer still open, so its appearance is awaited here. The
        // result may be null, and callers must check it.
        if (f) EXPECT_TRUE(Kit::waitUntil([f] { return re::IsWindowShown(f); }, "the composer shown"));
        return f;
    }
    // Keys go to whatever has the focus, so click the field first. The key code stays Key_A for
    // each ordinary character, because the event's text carries the letter: "Це\n" sends "Ц", "е",
    // then Return.
    static void type(TfSendMail *f, const QString &text)
    {
        for (const QChar c : text) {
            if (c == u'\n')
                EXPECT_TRUE(re::PressKey(f, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
            else
                EXPECT_TRUE(re::PressKey(f, Qt::Key_A, Qt::NoModifier, QString(c)));
        }
        re::ProcessPending();
    }
    // Index 0 is the message page and 1 the preview. True means only that the click was delivered;
    // callers wait for ActivePage.
    static bool clickTab(TPageControl *pages, int index)
    {
        QWidget *w = TQtUIService::WidgetOf(pages);
        auto *bar = w ? w->findChild<QTabBar *>() : nullptr;
        if (!bar) return false;
        return re::ClickWidget(bar, bar->tabRect(index).center());
    }

    // Installed by address, so TearDown must restore the previous service before this member is
    // destroyed.
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TTestClient> admin_;
    QString spool;
    TTransferSettings old;
};

}   // namespace sendmailwindows
