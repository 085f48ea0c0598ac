// The connection side and the tools on the real main window: its offline state and a click on the status bar's
// connection panel that reconnects, the order lists reaching the panels, the commands of the tool windows.
#include "shell/OrderPanels.h"
#include "shell/ServerCommands.h"
#include "shell/ShortcutEditor.h"
#include "shell/ToolbarOptions.h"
#include "shell/Watchdog.h"

#include "base/connection/uReconnect.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "ShellFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace WatchdogToolsTestUnit {

// Offline is set by calling setConnectionState(false) directly, with no link cut and no check
// failing, so this test covers the indication and the click, while the reconnection finds its
// server still there.
TEST_F(ShellTest, TheToolsSitOnTheMainWindowAndAClickOnOfflineReconnects)
{
    login("DEMO", "demo");
    makeMain();
    InstallShellTools(*main);
    InstallShellTools(*main);   // once only
    TConnectionWatchdog *wd = WatchdogOf(*main);
    ASSERT_NE(wd, nullptr);
    for (const char *name : {"acSQLExecute", "acMenuOptions", "acConfigToolBar", "acShowProjectsQuillaset"})
        EXPECT_NE(main->Action(QString::fromLatin1(name)), nullptr) << name;
    // The tool button that hides the window in the notification area is captioned as the product's projects.
    ASSERT_NE(main->Action(QStringLiteral("acShowProjectsQuillaset")), nullptr);
    EXPECT_EQ(main->Action(QStringLiteral("acShowProjectsQuillaset"))->Caption(), QStringLiteral("Проекти Квиласет"));
    EXPECT_NE(dynamic_cast<TCorvanClientIntf *>(main->GetClientInterface()), nullptr);

    // Offline: the word blinks; a click on it opens the reconnection, which brings the window online.
    main->setConnectionState(false);
    EXPECT_TRUE(wd->Offline());
    EXPECT_EQ(main->statBar->PanelText(2), QStringLiteral("OFFLINE"));
    EXPECT_EQ(main->statBar->PanelFontColor(2), clWindowText);
    clock.Advance(500);
    EXPECT_EQ(main->statBar->PanelFontColor(2), clRed);
    clock.Advance(500);
    EXPECT_EQ(main->statBar->PanelFontColor(2), clWindowText);
    // Three advances of 500 ms in all leave the word in its red phase. The last colour check
    // therefore shows that going online resets the colour, not that the blink happened to stand at
    // clWindowText.
    clock.Advance(500);
    // Registered before the click, because statBarClick runs the dialog modally and returns only
    // once this handler has closed it.
    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *d = static_cast<TfReconnect *>(form);
            // No clock advance is needed here: the attempt has already succeeded when the handler
            // runs.
            EXPECT_EQ(d->State(), TfReconnect::TState::Reconnected);
            d->btnCancel->Click();
        },
        QStringLiteral("TfReconnect"));
    // The x lands 2 pixels inside panel 2: with panels 0 and 1 at 193 and 150 wide, it would be
    // 345.
    main->statBarClick(main->statBar->PanelWidth(0) + main->statBar->PanelWidth(1) + 2);
    EXPECT_FALSE(wd->Offline());
    EXPECT_NE(main->statBar->PanelText(2), QStringLiteral("OFFLINE"));
    EXPECT_EQ(main->statBar->PanelFontColor(2), clWindowText) << "online the word is drawn normally";
}

TEST_F(ShellTest, TheOrderListsOfTheWindowReachThePanelsAndTheToolBarOptionsApply)
{
    login("DEMO", "demo");
    makeMain();
    InstallShellTools(*main);
    auto *panels = dynamic_cast<TOrderPanels *>(main->FindComponent(QStringLiteral("OrderPanels")));
    ASSERT_NE(panels, nullptr);
    // The outer array holds a single row of four values, hence a Count() of 1 in the list, while
    // eShopOrdersCount follows the 4 and not the number of rows.
    main->SetMemos(4,
                   VarArrayOf({VarArrayOf(
                       {Variant(QStringLiteral("str_Memos")), Variant(2020), Variant(QString()), Variant(4)})}));
    EXPECT_EQ(panels->ibFloat->Count(), 1);
    EXPECT_EQ(panels->eShopOrdersCount, 4);
    // Calls the window's hook with the status panel's number, 6, in place of a mouse press on the
    // bar.
    main->OnToggleOrdersPanel(6);
    EXPECT_TRUE(panels->pMemos->Visible());

    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *d = static_cast<TfToolbarOptions *>(form);
            d->cbToolbar->SetChecked(false);
            d->btnSave->Click();
        },
        QStringLiteral("TfToolbarOptions"));
    // Execute returns after the handler above has saved and the dialog has closed, so the action's
    // check mark and the bar itself can be compared at once.
    main->Action(QStringLiteral("acConfigToolBar"))->Execute();
    EXPECT_FALSE(main->Action(QStringLiteral("acVisibleToolbar"))->Checked());
    EXPECT_FALSE(main->cbrTop->Visible());
}

TEST_F(ShellTest, TheUserToolBarOfOneSessionIsBackWhenTheNextMainWindowShows)
{
    login("DEMO", "demo");
    makeMain();
    InstallShellTools(*main);
    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *e = static_cast<TfMenuOption *>(form);
            e->lbAvailActions->ClickItem(e->lbAvailActions->Items()->IndexOf(QStringLiteral("Изпълняване на скрипт")));
            e->btnAdd->Click();
            // Position -1 appends: the bar grows from the script command to script, separator, and
            // then to script, separator, "Toolbar...", the order expected after the restart.
            EXPECT_TRUE(e->DropOnToolBar(e->lbAvailActions->Items()->IndexOf(TfMenuOption::SeparatorText()), -1));
            EXPECT_TRUE(e->DropOnToolBar(e->lbAvailActions->Items()->IndexOf(QStringLiteral("Toolbar...")), -1));
            e->btnExit->Click();
        },
        QStringLiteral("TfMenuOption"));
    main->Action(QStringLiteral("acMenuOptions"))->Execute();
    // The first window and its bar go away here, so items found on the second window's bar can
    // only come from what was stored.
    closeMain();

    makeMain();
    InstallShellTools(*main);
    auto *bar = dynamic_cast<TUserToolBar *>(main->FindComponent(QStringLiteral("MainToolBar")));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->ItemCount(), 0) << "read when the window shows, once every command exists";
    // Hiding first makes Show() a real change of visibility after InstallShellTools, which is when
    // the stored items are read.
    main->Hide();
    main->Show();
    // Fatal on a mismatch, since indexes 0 to 2 are read next.
    ASSERT_EQ(bar->ItemCount(), 3);
    EXPECT_EQ(bar->Items()[0], main->Action(QStringLiteral("acSQLExecute")));
    // A separator is held as a null entry, so code walking Items() must test each one before using
    // it.
    EXPECT_EQ(bar->Items()[1], nullptr);
    EXPECT_EQ(bar->Items()[2], main->Action(QStringLiteral("acConfigToolBar")));
    EXPECT_TRUE(bar->Visible());
    EXPECT_FALSE(bar->ShowCaptions);
    // A second show reads nothing more.
    main->Hide();
    main->Show();
    // Loading again on top of the present items would give 6.
    EXPECT_EQ(bar->ItemCount(), 3);
}
}
