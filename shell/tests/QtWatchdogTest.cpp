// The watchdog's balloon and the notification-area icon on the Qt renderer, offscreen: the balloon shows its
// title and text at its point; a desktop without a notification area keeps the window reachable.
#include "shell/OrderPanels.h"
#include "shell/Watchdog.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "platform/qt/QtUIService.h"
#include "testkit/QtFixture.h"

#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QToolTip>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtWatchdogTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
// The fixture adds nothing of its own; settle, waitUntil and save come from QtTest.
class QtWatchdogTest : public QtTest {};
}   // namespace

TEST_F(QtWatchdogTest, TheWarningBalloonShowsItsTitleAndText)
{
    TConnectionWatchdog watchdog(nullptr);
    // With the timer stopped, no periodic check can show or hide a balloon while the test calls
    // the hint directly.
    watchdog.tmrCheckConnection->SetEnabled(false);
    // A fixed point takes the place of the usual one, so no main window is needed.
    watchdog.HintPoint = [] { return TPoint{200, 300}; };
    watchdog.ShowConnWarningHint();
    settle();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Няма връзка със сървъра"))) << QToolTip::text().toStdString();
    UIService()->HideBalloonHint();
    // Qt hides a tool tip with a delay, so the test waits up to three seconds instead of looking
    // at once.
    EXPECT_TRUE(waitUntil([] { return !QToolTip::isVisible(); }, "the balloon hides", 3000));
}

TEST_F(QtWatchdogTest, WithoutANotificationAreaTheWindowGoesToTheTaskBar)
{
    TForm main(nullptr);
    main.SetBounds(0, 0, 300, 200);
    main.Show();
    settle();
    // Declared after the form it refers to, so it is destroyed before it.
    TTrayIcon tray(nullptr, &main);
    const bool shown = tray.TrayIn();
    // Whether there is a notification area depends on the machine. Qt's own answer is the expected
    // value, and both outcomes are handled below.
    EXPECT_EQ(shown, QSystemTrayIcon::isSystemTrayAvailable());
    if (!shown) {
        // The window must be minimised but not hidden, or there would be no way back to it.
        EXPECT_TRUE(main.Visible());
        EXPECT_EQ(main.WindowState(), wsMinimized);
    } else {
        tray.TrayOut();
    }
    main.Hide();
}

TEST_F(QtWatchdogTest, TheAlertWindowOfNewOrdersIsDrawn)
{
    TfAlertMessages alert(nullptr);
    alert.AddMessage(QStringLiteral("Имате нови поръчки от уеб магазина<BR>Имате нови поръчки по телефона<BR>"));
    alert.ShowAlert();
    // It fades in: clear at first, opaque a moment later.
    QWidget *w = TQtUIService::WidgetOf(&alert);
    ASSERT_NE(w, nullptr);
    // Opacity belongs to the top-level window, not to a widget inside it.
    QWidget *top = w->window();
    // Read straight after ShowAlert, with no settling in between, as the fade would move on
    // meanwhile.
    EXPECT_LT(top->windowOpacity(), 0.5);
    EXPECT_TRUE(waitUntil([top] { return top->windowOpacity() == 1.0; }, "the alert grows opaque", 3000));
    settle(80);
    const QImage img = TQtUIService::Grab(&alert);
    ASSERT_FALSE(img.isNull());
    save(img, QStringLiteral("shell_order_alert"));
    alert.Hide();
}

TEST_F(QtWatchdogTest, TheOfflineWordOfTheStatusBarIsDrawnInItsColour)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 80);
    auto *bar = new TStatusBar(&form);
    bar->SetParent(&form);
    bar->SetAlign(alBottom);
    bar->SetHeight(24);
    // Four panels of 110 take 440 of the form's 500 pixels, so all of them fit. Panels count from
    // 0, which makes OFFLINE number 2.
    for (const char *text : {"Магазин Варна", "DEMO", "OFFLINE", "14.12.2026"})
        bar->AddPanel(QString::fromUtf8(text), 110);
    bar->SetPanelFontColor(2, clRed);
    form.Show();
    settle(80);
    QWidget *w = TQtUIService::WidgetOf(bar);
    ASSERT_NE(w, nullptr);
    QLabel *offline = nullptr;
    // The label is found by its text, so the test does not depend on the order of the bar's
    // children.
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("OFFLINE")) offline = l;
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->palette().color(QPalette::WindowText), QColor(Qt::red));
    save(TQtUIService::Grab(&form), QStringLiteral("shell_status_offline"));
    bar->SetPanelFontColor(2, clWindowText);
    settle();
    // The labels are searched again instead of using the earlier pointer, in case the bar made new
    // ones for the changed colour.
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("OFFLINE")) {
            EXPECT_NE(l->palette().color(QPalette::WindowText), QColor(Qt::red));
        }
    form.Hide();
}
}
