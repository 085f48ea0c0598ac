// The SQL script window under a real window manager (openbox on the virtual display of the label "xvfb"), against
// the real server: after a script the server refuses, the error box and the server-message window lie above the
// modal SQL window and take the user's keys and clicks, and the SQL window takes input again once they are gone.
#include "shell/SqlWindow.h"

#include "base/connection/uMessageForm.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>

#include <cstdio>
#include <cstdlib>
#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtSqlWindowOverModalTestUnit {

namespace re = realevents;

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

class SqlWindowOverModal : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("sql-window-wm"));
        connectAs("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        scripted = SetUIService(&qtUi);
        // The real timers: the data module's wait for the server polls with one.
        SetTimerHost(previousHost);
    }
    void TearDown() override
    {
        // The message window goes while the Qt service still runs its window, so its window goes with it (a
        // window left behind would be taken for the next test's message window made at the same address).
        if (fMessageForm) FreeComponentNow(fMessageForm);
        fMessageForm = nullptr;
        re::ProcessPending();
        SetUIService(scripted);
        ScreenServerTest::TearDown();
    }
    // Runs action once pred holds, looking every 20 ms with the event loop running (a nested modal loop too); gives
    // up after 10 s with a failure and ends the modal loops, so the test goes on.
    static void when(std::function<bool()> pred, std::function<void()> action, const char *what, int tries = 500)
    {
        QTimer::singleShot(20, qApp, [pred, action, what, tries] {
            if (pred()) {
                action();
                return;
            }
            if (tries > 0) {
                when(pred, action, what, tries - 1);
                return;
            }
            ADD_FAILURE() << "never came: " << what;
            for (QWidget *w = QApplication::activeModalWidget(); w; w = QApplication::activeModalWidget()) {
                if (auto *d = qobject_cast<QDialog *>(w)) d->reject();
                w->hide();
            }
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (Screen()->Forms(i)->Modal()) Screen()->Forms(i)->SetModalResult(mrCancel);
        });
    }
    // Lets the events come until pred holds (at most 20 s: a loaded machine's window manager can be slow to stack
    // the windows); a failure when it never does.
    static bool waitUntil(const std::function<bool()> &pred, const char *what)
    {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > 20000) {
                ADD_FAILURE() << "never came: " << what;
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }
    // Whether pred holds within ms, the events coming meanwhile.
    static bool cameWithin(const std::function<bool()> &pred, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }
    // Whether the window lies above the other one in the window manager's stacking.
    static bool above(QWidget *top, QWidget *under)
    {
        const QList<WId> order = re::StackingOrder();
        const qsizetype a = order.indexOf(top->winId()), b = order.indexOf(under->winId());
        return a >= 0 && b >= 0 && a > b;
    }
    static QMessageBox *errorBox()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) return box;
        return nullptr;
    }
    static bool messagesShown() { return fMessageForm && re::IsWindowShown(fMessageForm); }

    TQtUIService qtUi;
    TUIService *scripted = nullptr;
};

TEST_F(SqlWindowOverModal, AfterAFailedScriptTheErrorBoxAndTheMessageWindowLieAboveItAndTakeInput)
{
    auto *w = New<TfSQLExecute>(nullptr);
    TWeak<TfSQLExecute> sql(w);
    w->mSQL->SetText(QStringLiteral("UPDATE N_NoSuchTable SET X = 1"));
    bool boxAbove = false, messagesAbove = false, oneInFront = false, boxClosed = false, messagesClosed = false;
    bool typed = false, ran = false, boxBackInFront = true;
    // The message window's button "Изход", once it lies above the SQL window.
    auto closeMessages = [&] {
        QWidget *sqlWindow = re::WindowOf(sql.get());
        waitUntil([&] { return above(re::WindowOf(fMessageForm), sqlWindow); },
                  "the message window above the SQL window");
        qtinput::Click(qtinput::SpotOfControl(fMessageForm->btnClose));
        re::ProcessPending();
        messagesClosed = !messagesShown();
    };
    when([sql] { return sql && re::ActiveWindowForm() == sql.get(); },
         [&] {
             // Inside the error box's own loop: both windows come above the SQL window and one of them is in
             // front; the one in front takes the user's input first (Enter in the box, a click on the message
             // window's "Изход"), then the other.
             when([] { return errorBox() && messagesShown() && !fMessageForm->Blocks().isEmpty(); },
                  [&] {
                      QMessageBox *box = errorBox();
                      QWidget *sqlWindow = re::WindowOf(sql.get());
                      QWidget *messages = re::WindowOf(fMessageForm);
                      waitUntil([&] { return above(box, sqlWindow) && above(messages, sqlWindow); },
                                "the box and the message window above the SQL window");
                      boxAbove = above(box, sqlWindow);
                      messagesAbove = above(messages, sqlWindow);
                      waitUntil(
                          [&] {
                              return QApplication::activeWindow() == box || QApplication::activeWindow() == messages;
                          },
                          "the box or the message window in front");
                      oneInFront = QApplication::activeWindow() == box || QApplication::activeWindow() == messages;
                      if (QApplication::activeWindow() == messages) {
                          closeMessages();
                          // The box the message window lay over comes in front by itself.
                          boxBackInFront = cameWithin([box] { return QApplication::activeWindow() == box; }, 5000);
                          if (!boxBackInFront) re::ClickWidget(box, QPoint(8, 8));
                          waitUntil([box] { return QApplication::activeWindow() == box; }, "the box in front");
                      }
                      qtinput::PressKey(box->windowHandle(), Qt::Key_Return);
                  },
                  "the error box and the message window");
             ran = qtinput::Click(qtinput::SpotOfControl(sql->btnRun));
             re::ProcessPending();
             boxClosed = !errorBox();
             if (messagesShown()) closeMessages();
             waitUntil([&] { return QApplication::activeWindow() == re::WindowOf(sql.get()); },
                       "the SQL window active again");
             // The SQL window takes the mouse and the keyboard again: a click into the script and a key typed there.
             qtinput::Click(qtinput::SpotOfControl(sql->mSQL));
             re::ProcessPending();
             if (auto *editor = qobject_cast<QPlainTextEdit *>(TQtUIService::WidgetOf(sql->mSQL))) {
                 editor->moveCursor(QTextCursor::End);
                 qtinput::PressKey(re::TopWindowOf(sql.get()), Qt::Key_Semicolon, Qt::NoModifier, QStringLiteral(";"));
                 re::ProcessPending();
                 typed = sql->mSQL->Text().endsWith(QLatin1Char(';'));
             }
             // "Затвори" ends the modal window.
             qtinput::Click(qtinput::SpotOfControl(sql->btnClose));
         },
         "the SQL window active");
    w->ShowModal();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(boxAbove) << "the error box lies above the SQL window";
    EXPECT_TRUE(messagesAbove) << "the message window lies above the SQL window";
    EXPECT_TRUE(oneInFront) << "the error box or the message window is the active window";
    EXPECT_TRUE(boxClosed) << "Enter closes the error box";
    EXPECT_TRUE(messagesClosed) << "the message window takes a click on its button";
    EXPECT_TRUE(typed) << "the SQL window takes keys again";
    EXPECT_TRUE(boxBackInFront) << "the error box comes in front once the message window is closed";
    if (sql) FreeComponentNow(sql.get());
}

TEST_F(SqlWindowOverModal, TheScriptIsWrittenInAMonospacedFontOnTheXDisplay)
{
    auto *w = New<TfSQLExecute>(nullptr);
    TWeak<TfSQLExecute> sql(w);
    w->Show();
    ASSERT_TRUE(waitUntil([&] { return re::IsWindowShown(sql.get()); }, "the SQL window"));
    QWidget *editor = TQtUIService::WidgetOf(sql->mSQL);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(QFontInfo(editor->font()).fixedPitch()) << QFontInfo(editor->font()).family().toStdString();
    const QFontMetrics fm(editor->font());
    EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("iiii")), fm.horizontalAdvance(QStringLiteral("WWWW")));
    w->Hide();
    if (sql) FreeComponentNow(sql.get());
}

}   // namespace
}
