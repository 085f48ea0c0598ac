// The client's start drawn offscreen: without arguments the login dialog appears; with the command-line login
// the main window appears with its trees, tabs and status bar. Pictures of both go to <build>/screenshots.
#include "shell/ClientStartup.h"
#include "shell/uMain.h"

#include "connection/uLogin.h"
#include "ui/ComCtrls.h"
#include "ui/StdCtrls.h"
#include "qt/QtUIService.h"
#include "testkit/ClientFixture.h"
#include "testkit/QtFixture.h"

#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QTreeWidget>

#include <functional>

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class ShellQtTest : public ClientServerTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("shell-qt"));
        writeIni();
    }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ClientServerTest::TearDown();
    }
    // Runs step every 50 ms (at most 30 s) until it answers true; the run of the client goes on meanwhile.
    static void poll(std::function<bool()> step, int tries = 600)
    {
        QTimer::singleShot(50, qApp, [step, tries] {
            if (step()) return;
            if (tries > 0) poll(step, tries - 1);
            else {
                ADD_FAILURE() << "the awaited window was never shown";
                // The client's loops end, so the test does too.
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (Screen()->Forms(i)->Modal()) Screen()->Forms(i)->SetModalResult(mrCancel);
                QCoreApplication::exit(1);
            }
        });
    }
    static QString shot(TCustomForm *form, const char *name)
    {
        QApplication::processEvents();
        const QImage img = TQtUIService::Grab(form);
        EXPECT_FALSE(img.isNull());
        EXPECT_GT(img.width(), 200);
        return Saver::Save(img, QString::fromLatin1(name));
    }
    // The screenshot folder of the renderer tests.
    struct Saver : QtTest {
        static QString Save(const QImage &img, const QString &name) { return save(img, name); }
    };
};
}

TEST_F(ShellQtTest, WithoutArgumentsTheLoginDialogAppears)
{
    bool seen = false;
    poll([&] {
        auto *login = dynamic_cast<TfLogin *>(Screen()->ActiveForm());
        if (!login || !TQtUIService::WindowOf(login) || !TQtUIService::WindowOf(login)->isVisible()) return false;
        seen = true;
        EXPECT_GT(login->cbCompany->Items()->Count(), 0);
        shot(login, "shell_login_dialog");
        login->btnCancel->Click();
        return true;
    });
    const int code = RunClient({});
    EXPECT_TRUE(seen);
    // Cancelled: no main window, a failure exit code.
    EXPECT_NE(code, 0);
    EXPECT_EQ(fMain, nullptr);
}

TEST_F(ShellQtTest, TheCommandLineLoginReachesTheMainWindow)
{
    bool seen = false;
    poll([&] {
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        seen = true;
        EXPECT_EQ(fMain->Caption(), LocalData.CompanyName);
        EXPECT_GT(fMain->TreeById(4)->Items()->Count(), 0);
        // A click on a screen's node opens it as an MDI child with its tab.
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(4)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return true;
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Контрагенти"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 2);   // the folder and its screen
        if (items.size() < 2) return true;
        const QPoint p = tw->visualItemRect(items.at(1)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, tw->viewport()->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(tw->viewport(), &e);
        }
        QApplication::processEvents();
        EXPECT_EQ(fMain->OpenScreens().size(), 1);
        EXPECT_EQ(fMain->advActiveWinTab->Tabs()->Count(), 1);
        // A wider window, so every status panel has its place; a press on panel 6 with orders waiting toggles
        // their panel.
        fMain->SetWindowState(wsNormal);
        fMain->SetBounds(0, 0, 1300, 760);
        QList<int> toggled;
        fMain->OnToggleOrdersPanel = [&toggled](int panel) { toggled << panel; };
        fMain->SetMemos(3, Variant::Null());
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        QWidget *bar = TQtUIService::WidgetOf(fMain->statBar);
        EXPECT_NE(bar, nullptr);
        if (bar) {
            const QPoint p(193 + 150 + 374 + 71 + 50 + 50 + 75, bar->height() / 2);
            QMouseEvent e(QEvent::MouseButtonPress, p, bar->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &e);
        }
        EXPECT_EQ(toggled, QList<int>{6});
        shot(fMain, "shell_main_window");
        fMain->ConfirmExit = false;
        fMain->Close();
        return true;
    });
    const int code = RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"});
    EXPECT_TRUE(seen);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fMain, nullptr);
}
