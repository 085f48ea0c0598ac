// The main window against the real server: the trees and the catalogue from the user's menu tree, opening a
// screen or bringing it to the front, the window tabs, the routed commands, favourites, the status bar and the
// persisted action states.
#include "ShellFixture.h"
#include "ShellMenu.h"
#include "shell/ActionsState.h"
#include "shell/ShortcutEditor.h"
#include "shell/Watchdog.h"

#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "base/connection/SessionState.h"
#include "platform/data/ClientDataSet.h"
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "platform/ui/ToolPanel.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ImgList.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/rtl/StringList.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "testkit/Print.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

// Its own scope: the test files of an executable are compiled together in batches.
namespace MainWindowTestUnit {

namespace {
// The main window over the test's own menu (ShellMenu.h).
class MainWindowTest : public ShellTest {
    TShellTestMenu menu;
};

QStringList texts(TTreeView *tree)
{
    QStringList list;
    for (int i = 0; i < tree->Items()->Count(); ++i) {
        TTreeNode *n = tree->Items()->Item(i);
        list << QString(n->Level(), QLatin1Char(' ')) + n->Text();
    }
    return list;
}
}

TEST_F(MainWindowTest, TheTreesAndTheCatalogueFollowTheUsersMenu)
{
    login("SYSADMIN", "admin");
    makeMain();
    EXPECT_EQ(main->Caption(), LocalData.CompanyName);
    EXPECT_TRUE(main->miTestForms->Visible());
    EXPECT_EQ(texts(main->TreeById(4)),
              QStringList({"Артикули и цени", " Артикули", "Контрагенти", " Контрагенти", " Карта на контрагент"}));
    // Areas without a screen for the user are hidden; the favourites stay even when empty.
    for (const TNavArea &a : main->Areas) {
        SCOPED_TRACE(a.Caption.toStdString());
        const bool expected = a.TreeId == 4 || a.TreeId == 0;
        EXPECT_EQ(a.Shown, expected);
        EXPECT_EQ(a.Header->Visible(), expected);
    }
    EXPECT_EQ(main->TreeById(0)->Items()->Count(), 0);
    // Folders carry no FormID, screens theirs; images by kind.
    TTreeNode *folder = node(main->TreeById(4), "Контрагенти");
    EXPECT_EQ(folder->Data(), nullptr);
    EXPECT_EQ(folder->ImageIndex(), 29);
    TTreeNode *list = folder->Item(0);
    ASSERT_NE(dynamic_cast<TNodeFormID *>(list->Data()), nullptr);
    EXPECT_EQ(static_cast<TNodeFormID *>(list->Data())->FormID, 410);
    EXPECT_EQ(list->ImageIndex(), 25);
    // Every row of the tree dataset is a catalogue entry, folders and favourites included.
    ASSERT_TRUE(dm->Gl_FormData);
    EXPECT_EQ(dm->Gl_FormData->Count(), dm->cdsTreeView()->RecordCount());
    const int i = dm->Gl_FormData->IndexOf("410");
    ASSERT_GE(i, 0);
    auto *entry = static_cast<TFormData *>(dm->Gl_FormData->Objects(i));
    EXPECT_EQ(entry->FormClass, "TfBrContragentList");
    EXPECT_EQ(entry->Caption, "Контрагенти");
    // The packages of the executables' folder are loaded.
    EXPECT_NE(GetRegisterFormClass("TfBrContragentList"), nullptr);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(MainWindowTest, ATreeNodeOpensItsScreenOnceAndBringsItBackAfterwards)
{
    login("SYSADMIN", "admin");
    makeMain();
    IniOptions.MaximizedWindows = true;
    EXPECT_EQ(main->TreeOpenOptions(), TShowOption({so_Normal, so_ShowMaximized}));
    TTreeView *tree = main->TreeById(4);
    tree->SetSelected(node(tree, "Контрагенти")->Item(0));
    main->acOpenTreeItemExecute(tree);
    Application()->ProcessMessages();
    ASSERT_EQ(main->OpenScreens().size(), 1);
    TCustomForm *first = main->OpenScreens().at(0);
    EXPECT_EQ(first->WindowState(), wsMaximized);
    EXPECT_EQ(main->FindOpenScreen(410), first);
    // The window list and its tab.
    ASSERT_EQ(main->WindowList.size(), 1);
    EXPECT_EQ(main->WindowList.at(0), first);
    EXPECT_EQ(main->advActiveWinTab->Tabs()->Strings(0), first->Caption().isEmpty() ? "Контрагенти" : first->Caption());
    // Later screens open normally.
    EXPECT_EQ(main->TreeOpenOptions(), TShowOption({so_Normal}));

    // The same node again only brings the open screen to the front.
    main->acOpenTreeItemExecute(tree);
    Application()->ProcessMessages();
    EXPECT_EQ(main->OpenScreens().size(), 1);
    // "Отвори в нов прозорец" always opens another.
    main->ShowArea(4);
    main->acNewOpenTreeItemExecute(nullptr);
    Application()->ProcessMessages();
    ASSERT_EQ(main->OpenScreens().size(), 2);
    EXPECT_EQ(main->WindowList.size(), 2);
    EXPECT_EQ(main->advActiveWinTab->Tabs()->Count(), 2);

    // Activating the first tab brings its screen to the front.
    main->advActiveWinTab->SelectTab(0);
    EXPECT_EQ(main->ActiveMDIChild(), main->WindowList.at(0));
    // A folder or an empty selection opens nothing.
    tree->SetSelected(node(tree, "Контрагенти"));
    main->acOpenTreeItemExecute(tree);
    EXPECT_EQ(main->OpenScreens().size(), 2);

    // Closing a tab closes its screen; its tab goes when the screen reports itself.
    main->CloseTab(1);
    Application()->ProcessMessages();
    EXPECT_EQ(main->OpenScreens().size(), 1);
    EXPECT_EQ(main->WindowList.size(), 1);
    EXPECT_EQ(main->advActiveWinTab->Tabs()->Count(), 1);
    main->CloseAllScreens();
    EXPECT_TRUE(main->WindowList.isEmpty());
    EXPECT_EQ(main->advActiveWinTab->Tabs()->Count(), 0);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(MainWindowTest, GlobalCommandsGoToTheActiveScreen)
{
    login("SYSADMIN", "admin");
    makeMain();
    // No screen: the data actions start disabled and a routed command does nothing.
    for (const QString &n : TfMain::DataActionNames()) EXPECT_FALSE(main->Action(n)->Enabled()) << n.toStdString();
    main->RouteCommand(main->Action("acGlobalRefresh"));
    // Delete asks even without a screen.
    ui.ExpectMessage(mrNo, "");
    main->acDeleteRecordExecute(main);

    ASSERT_EQ(RequestForm(410, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main),
              0);
    Application()->ProcessMessages();
    auto *screen = dynamic_cast<TfBase *>(main->ActiveMDIChild());
    ASSERT_NE(screen, nullptr);
    // The screen reported its actions: the administrator may refresh and insert.
    EXPECT_TRUE(main->Action("acGlobalRefresh")->Enabled());
    EXPECT_TRUE(main->Action("acAddRecord")->Enabled());
    ASSERT_TRUE(screen->cdsMaster->Active());
    const int rows = screen->cdsMaster->RecordCount();
    ASSERT_GT(rows, 1);
    screen->cdsMaster->First();
    main->RouteCommand(main->Action("acLast"));
    EXPECT_TRUE(screen->cdsMaster->Eof());
    main->RouteCommand(main->Action("acFirst"));
    EXPECT_TRUE(screen->cdsMaster->Bof());
    // Cancel asks first; No leaves the edit alone.
    screen->cdsMaster->Edit();
    ASSERT_EQ(screen->cdsMaster->State(), dsEdit);
    ui.ExpectMessage(mrNo, "");
    main->acGlobalCancelExecute(main);
    EXPECT_EQ(screen->cdsMaster->State(), dsEdit);
    screen->cdsMaster->Cancel();
    EXPECT_EQ(screen->cdsMaster->RecordCount(), rows);
}

// A screen whose delete asks its own question (the company list's "que_DeleteCompanyConfirm"): the main window's
// delete asks nothing before it, so the user is asked once; a plain screen still gets the main window's question.
TEST_F(MainWindowTest, DeletingACompanyAsksOnlyTheCompanysQuestion)
{
    login("SYSADMIN", "admin");
    makeMain();
    ASSERT_EQ(RequestForm(431, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main),
              0);
    Application()->ProcessMessages();
    auto *list = dynamic_cast<TfBase *>(main->ActiveMDIChild());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("2")), {}));
    const auto boxes = ui.ShownOf(TShownKind::MessageBox).size();
    ui.ExpectMessage(mrCancel, "Желаете ли да продължите");
    main->acDeleteRecordExecute(main);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).size(), boxes + 1);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 2);
}

TEST_F(MainWindowTest, AMinimisedScreenGetsNoCommandAndCtrlF4ClosesTheScreenInFront)
{
    login("SYSADMIN", "admin");
    makeMain();
    auto open = [this] {
        RequestForm(410, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
        Application()->ProcessMessages();
        return dynamic_cast<TfBase *>(main->WindowList.last());
    };
    TfBase *shown = open();
    TfBase *hidden = open();
    ASSERT_TRUE(shown && hidden && shown != hidden);
    ASSERT_GT(shown->cdsMaster->RecordCount(), 2);
    shown->cdsMaster->First();
    hidden->cdsMaster->First();
    EXPECT_EQ(main->FrontScreen(), hidden);
    // The screen in front minimised (still first in the z-order): the commands go to the one the user sees.
    hidden->SetWindowState(wsMinimized);
    EXPECT_EQ(main->ActiveMDIChild(), hidden);
    EXPECT_EQ(main->FrontScreen(), shown);
    main->RouteCommand(main->Action("acNext"));
    EXPECT_EQ(shown->cdsMaster->RecNo(), 2);
    EXPECT_EQ(hidden->cdsMaster->RecNo(), 1);
    ui.ExpectMessage(mrNo, "");
    main->acDeleteRecordExecute(main);
    EXPECT_EQ(hidden->cdsMaster->RecNo(), 1);
    // Every screen minimised: no screen in front, and a command reaches none.
    shown->SetWindowState(wsMinimized);
    EXPECT_EQ(main->FrontScreen(), nullptr);
    main->RouteCommand(main->Action("acNext"));
    EXPECT_EQ(shown->cdsMaster->RecNo(), 2);
    EXPECT_EQ(hidden->cdsMaster->RecNo(), 1);
    // Ctrl+F4 closes the screen in front; other modifiers leave it.
    shown->SetWindowState(wsNormal);
    bool handled = false;
    main->FormShortCut(VK_F4, ssCtrl | ssShift, handled);
    EXPECT_FALSE(handled);
    main->FormShortCut(VK_F4, ssCtrl, handled);
    EXPECT_TRUE(handled);
    Application()->ProcessMessages();
    EXPECT_EQ(main->OpenScreens(), QList<TCustomForm *>({hidden}));
    EXPECT_EQ(main->WindowList.size(), 1);
}

TEST_F(MainWindowTest, ScreensSwitchActionsAndTheFilterIndicator)
{
    login("SYSADMIN", "admin");
    makeMain();
    main->SetGlobalActionsEnabled(true);
    main->SetActionsState({"acSort=0", "acFind=-1", "acNoSuchAction=0", "statBar=0", "malformed"});
    EXPECT_FALSE(main->Action("acSort")->Enabled());
    EXPECT_TRUE(main->Action("acFind")->Enabled());
    EXPECT_TRUE(main->statBar->Enabled());   // not an action: ignored
    // With no screen open the indicator stays empty.
    main->SetFilterIndicator(true);
    EXPECT_EQ(main->statBar->PanelText(4), "");
    RequestForm(410, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
    Application()->ProcessMessages();
    main->SetFilterIndicator(true);
    EXPECT_EQ(main->statBar->PanelText(4), "FILTER");
    main->SetFilterIndicator(false);
    EXPECT_EQ(main->statBar->PanelText(4), "");
}

TEST_F(MainWindowTest, StatusBarPanelsAndClicks)
{
    login("SYSADMIN", "admin");
    makeMain();
    EXPECT_EQ(main->statBar->PanelCount(), 8);
    EXPECT_EQ(main->statBar->PanelText(1), LocalData.UserName.isEmpty() ? LocalData.UserId : LocalData.UserName);
    // Panel widths 193, 150, 374, 71, 50, 50, 150, 200: a panel's right edge belongs to the next one.
    const std::pair<int, int> at[] = {{0, 0},   {192, 0},  {193, 1},  {342, 1},  {343, 2}, {716, 2},
                                      {717, 3}, {1037, 6}, {1038, 7}, {1237, 7}, {5000, 7}};
    for (auto [x, panel] : at) EXPECT_EQ(main->PanelAt(x), panel) << x;
    EXPECT_TRUE(main->IsMouseOverPanel(193, 0));   // both ends included
    EXPECT_TRUE(main->IsMouseOverPanel(193, 1));
    // Orders waiting: their panels show the count and a click toggles the panel.
    QList<int> toggled;
    main->OnToggleOrdersPanel = [&](int p) { toggled << p; };
    main->statBarClick(1000);
    EXPECT_TRUE(toggled.isEmpty());
    main->SetMemos(3, Variant::Null());
    main->SetSecondOrders(2, Variant::Null());
    EXPECT_TRUE(main->statBar->PanelText(6).endsWith(" 3"));
    EXPECT_TRUE(main->statBar->PanelText(7).endsWith(" 2"));
    main->statBarClick(1000);
    main->statBarClick(9999);
    EXPECT_EQ(toggled, (QList<int>{6, 7}));
    // Offline: the server panel says so, and a click there starts a reconnection.
    int reconnects = 0;
    dm->OnTryReconnect = [&] { ++reconnects; };
    main->statBarClick(500);
    EXPECT_EQ(reconnects, 0);
    main->setConnectionState(false);
    EXPECT_EQ(main->statBar->PanelText(2), "OFFLINE");
    main->statBarClick(500);
    EXPECT_EQ(reconnects, 1);
    main->setConnectionState(true);
    EXPECT_NE(main->statBar->PanelText(2), "OFFLINE");
}

TEST_F(MainWindowTest, FavouritesAreAddedRenamedReorderedSavedAndDeleted)
{
    login("DEMO", "demo");
    makeMain();
    TTreeView *fav = main->TreeById(0);
    EXPECT_EQ(texts(fav), QStringList({"Артикули", "Контрагенти"}));
    EXPECT_FALSE(main->miTestForms->Visible());

    // Adding a screen the favourites hold already renames that favourite (the server reports its position).
    main->ShowArea(4);
    TTreeView *tree = main->TreeById(4);
    tree->SetSelected(node(tree, "Карта на контрагент"));
    main->acAddItemToFavoritesExecute(main);
    EXPECT_EQ(texts(fav), QStringList({"Артикули", "Контрагенти", "Карта на контрагент"}));
    tree->SetSelected(node(tree, "Контрагенти")->Item(0));
    main->acAddItemToFavoritesExecute(main);
    EXPECT_EQ(fav->Items()->Count(), 3);

    // Renaming changes the caption only; saving is enabled by a reorder.
    fav->SetSelected(fav->Items()->Item(0));
    ui.ExpectInput(true, "Стоки");
    main->acRenameFavoritesItemExecute(main);
    EXPECT_EQ(fav->Items()->Item(0)->Text(), "Стоки");
    EXPECT_FALSE(main->Action("acSaveFavorites")->Enabled());
    main->FavoritesDragDrop(fav->Items()->Item(0), fav->Items()->Item(2), false);
    EXPECT_EQ(texts(fav), QStringList({"Контрагенти", "Карта на контрагент", "Стоки"}));
    EXPECT_TRUE(main->Action("acSaveFavorites")->Enabled());
    main->acSaveFavoritesExecute(main);
    EXPECT_FALSE(main->Action("acSaveFavorites")->Enabled());

    // The server keeps the order and the new caption: the next session reads them back.
    closeMain();
    dm.reset();
    login("DEMO", "demo");
    makeMain();
    fav = main->TreeById(0);
    EXPECT_EQ(texts(fav), QStringList({"Контрагенти", "Карта на контрагент", "Стоки"}));

    // Deleting asks nothing and removes the node once the server did.
    fav->SetSelected(node(fav, "Стоки"));
    main->acDeleteFromFavoritesExecute(main);
    EXPECT_EQ(texts(fav), QStringList({"Контрагенти", "Карта на контрагент"}));
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(MainWindowTest, SwitchedOnActionsAreKeptInTheClientIni)
{
    login("SYSADMIN", "admin");
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // A line naming no action is ignored; a line with "0" still switches its action on.
    f.write("[Actions_State]\nacShowCaption=0\nacNoSuchAction=-1\n");
    f.close();
    makeMain();
    EXPECT_TRUE(main->Action("acShowCaption")->Checked());
    EXPECT_TRUE(main->Action("acVisibleToolbar")->Checked());
    EXPECT_FALSE(main->Action("acChangeIconSize")->Checked());
    main->Action("acShowCaption")->SetChecked(false);
    main->Action("acChangeIconSize")->SetChecked(true);
    closeMain();
    QStringList state = LoadActionsState();
    state.sort();
    EXPECT_EQ(state, QStringList({"acChangeIconSize", "acVisibleToolbar"}));
}

TEST_F(MainWindowTest, TheLayoutOptionsComeFromTheSettingsDocument)
{
    login("SYSADMIN", "admin");
    makeMain();
    // An "IniOptions" node without keys: Filter and SortOrder off, the others on, holder width 141.
    EXPECT_FALSE(IniOptions.Filter);
    EXPECT_FALSE(IniOptions.SortOrder);
    EXPECT_TRUE(IniOptions.GridProperties && IniOptions.FormSize && IniOptions.ApplyColorSettings &&
                IniOptions.MaximizedWindows);
    EXPECT_EQ(main->pMenuHolder->Width(), 141);
    // The holder sits in the tool panel, in the left tab (no "ControlCount" in the node).
    EXPECT_EQ(main->pMenuHolder->Parent(), main->AdvTPMainMenu);
    EXPECT_EQ(main->AdvTPMainMenu->Tab(), main->AdvTPTMainMenu);
    main->pMenuHolder->SetWidth(220);
    TCloseAction action = caFree;
    main->FormClose(main, action);
    closeMain();
    // The layout went to the server with the settings document: the next window reads it.
    dm.reset();
    login("SYSADMIN", "admin");
    dm->LoadLogInData();
    makeMain();
    EXPECT_EQ(main->pMenuHolder->Width(), 220);
}

namespace {
// The login dialog's answer: company, business group, user and password chosen, then OK (or Cancel).
std::function<void(TCustomForm *)> loginAs(const QString &group, const QString &user, const QString &password,
                                           bool confirm = true)
{
    return [=](TCustomForm *f) {
        auto *dlg = dynamic_cast<TfLogin *>(f);
        ASSERT_NE(dlg, nullptr);
        if (!confirm) {
            dlg->btnCancel->Click();
            return;
        }
        for (auto [combo, id] : {std::pair{dlg->cbCompany, QStringLiteral("1")}, std::pair{dlg->cbObject, group},
                                 std::pair{dlg->cbUser, user}, std::pair{dlg->cbLanguage, QStringLiteral("BUL")}}) {
            const int before = combo->ItemIndex();
            TfLogin::SelectCombo(combo, id);
            if (combo->ItemIndex() != before || combo == dlg->cbUser) combo->OnChange(combo);
        }
        dlg->ebPassword->SetText(password);
        dlg->btnOk->Click();
    };
}
}

TEST_F(MainWindowTest, AChangeOfUserKeepsTheScreensOnlyForTheSameSession)
{
    login("SYSADMIN", "admin");
    makeMain();
    RequestForm(410, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
    Application()->ProcessMessages();
    ASSERT_EQ(main->OpenScreens().size(), 1);
    const int catalogue = dm->Gl_FormData->Count();

    // The same user, group and company: the screens stay.
    ui.ExpectModal(loginAs("1", "SYSADMIN", "admin"), "TfLogin");
    main->acLoginExecute(main);
    EXPECT_EQ(main->OpenScreens().size(), 1);

    // Another user: the screens close, the caption, trees and test menu follow the new user; the catalogue stays.
    ui.ExpectModal(loginAs("1", "DEMO", "demo"), "TfLogin");
    main->acLoginExecute(main);
    Application()->ProcessMessages();
    EXPECT_EQ(LocalData.UserId, "DEMO");
    EXPECT_TRUE(main->OpenScreens().isEmpty());
    EXPECT_TRUE(main->WindowList.isEmpty());
    EXPECT_FALSE(main->miTestForms->Visible());
    EXPECT_EQ(main->Caption(), LocalData.CompanyName);
    EXPECT_EQ(main->TreeById(0)->Items()->Count(), 2);   // DEMO's favourites
    EXPECT_EQ(dm->Gl_FormData->Count(), catalogue);
    EXPECT_FALSE(Application()->Terminated());

    // A cancelled login ends the program.
    ui.ExpectModal(loginAs("1", "", "", false), "TfLogin");
    main->acLoginExecute(main);
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_EQ(Application()->ExitCode(), -1);
    Application()->SetExitCode(0);
}

TEST_F(MainWindowTest, TransferHelpChangesLogAndRemoteSupportCommandsAnswer)
{
    login("SYSADMIN", "admin");
    makeMain();
    // The transfer import hands the chosen file to the data module: a file that is not there is logged, and the
    // set's answer without entries is written beside the program.
    main->ChooseTransferFile = [this] { return root + QStringLiteral("Info_1.xml"); };
    main->InfoImportExecute(main);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.at(0).contains(root + QStringLiteral("Info_1.xml")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("bin/1/Info_1.xml")));
    // No file chosen: nothing happens.
    main->ChooseTransferFile = [] { return QString(); };
    main->InfoImportExecute(main);
    EXPECT_EQ(logged.size(), 1);
    // Remote support: the demo database configures none, which the window's message says (no window opens).
    ui.ExpectMessage(mrOk, "Отдалеченият достъп не е настроен");
    main->Action(QStringLiteral("acRemoteSupport"))->Execute();
    EXPECT_EQ(logged.size(), 1);
    // Help: the contents page of the help folder beside the program, which this installation has not.
    ui.ExpectMessage(mrOk, "Няма помощ за програмата.");
    main->Action(QStringLiteral("acHelpContents"))->Execute();
    EXPECT_EQ(logged.size(), 1);
    // The changes log opens its window modally, with the server's changes in it.
    QString shown;
    ui.ExpectModal(
        [&shown](TCustomForm *f) {
            shown = f->Caption();
            f->SetModalResult(mrCancel);
        },
        "TfChangesLog");
    main->Action(QStringLiteral("acChangesLog"))->Execute();
    EXPECT_EQ(shown, QStringLiteral("Какво ново"));
}

TEST_F(MainWindowTest, ATabClosesByItsButtonOrAMiddleClickOnly)
{
    login("SYSADMIN", "admin");
    makeMain();
    TTreeView *tree = main->TreeById(4);
    tree->SetSelected(node(tree, "Контрагенти")->Item(0));
    main->ShowArea(4);
    main->acOpenTreeItemExecute(tree);
    main->acNewOpenTreeItemExecute(nullptr);
    main->acNewOpenTreeItemExecute(nullptr);
    Application()->ProcessMessages();
    ASSERT_EQ(main->WindowList.size(), 3);
    TCustomForm *first = main->WindowList.at(0), *last = main->WindowList.at(2);
    EXPECT_TRUE(main->advActiveWinTab->CloseButtons());
    // The tab's close button (or a middle click on it) asks its screen to close; the tab goes with the screen.
    main->advActiveWinTab->UserCloseTab(1);
    Application()->ProcessMessages();
    EXPECT_EQ(main->WindowList, (QList<TCustomForm *>{first, last}));
    EXPECT_EQ(main->advActiveWinTab->Tabs()->Count(), 2);
    // A middle click on an empty part of the tab set reaches no tab: nothing closes.
    for (int index : {-1, 2, 99}) main->advActiveWinTab->UserCloseTab(index);
    Application()->ProcessMessages();
    EXPECT_EQ(main->OpenScreens().size(), 2);
    EXPECT_EQ(main->advActiveWinTab->Tabs()->Count(), 2);
    main->advActiveWinTab->UserCloseTab(0);
    Application()->ProcessMessages();
    EXPECT_EQ(main->WindowList, QList<TCustomForm *>{last});
    EXPECT_EQ(main->advActiveWinTab->Tabs()->Count(), 1);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(MainWindowTest, FavouritesAreDraggedOnlyOntoAnotherFavourite)
{
    login("DEMO", "demo");
    makeMain();
    TTreeView *fav = main->TreeById(0);
    EXPECT_TRUE(fav->DragNodes());
    EXPECT_FALSE(main->TreeById(4)->DragNodes());
    ASSERT_EQ(texts(fav), QStringList({"Артикули", "Контрагенти"}));
    TTreeNode *items = node(fav, "Артикули"), *partners = node(fav, "Контрагенти");
    // Over no node or over itself the drag is refused and nothing changes.
    EXPECT_FALSE(fav->UserDragOver(items, nullptr));
    EXPECT_FALSE(fav->UserDropNode(items, items, 0));
    EXPECT_FALSE(main->Action("acSaveFavorites")->Enabled());
    // Dropped on the last node: it becomes the last sibling.
    EXPECT_TRUE(fav->UserDropNode(items, partners, 0));
    EXPECT_EQ(texts(fav), QStringList({"Контрагенти", "Артикули"}));
    EXPECT_TRUE(main->Action("acSaveFavorites")->Enabled());
    // With Shift: the first child of the target; a node cannot go under its own child.
    EXPECT_TRUE(fav->UserDropNode(items, partners, ssShift));
    EXPECT_EQ(texts(fav), QStringList({"Контрагенти", " Артикули"}));
    EXPECT_FALSE(fav->UserDropNode(partners, items, 0));
    EXPECT_EQ(texts(fav), QStringList({"Контрагенти", " Артикули"}));
    // Dropped on a node with a next sibling: just after the target.
    main->ShowArea(4);
    TTreeView *tree = main->TreeById(4);
    tree->SetSelected(node(tree, "Карта на контрагент"));
    main->acAddItemToFavoritesExecute(main);
    ASSERT_EQ(texts(fav), QStringList({"Контрагенти", " Артикули", "Карта на контрагент"}));
    EXPECT_TRUE(fav->UserDropNode(node(fav, "Карта на контрагент"), items, 0));
    EXPECT_EQ(texts(fav), QStringList({"Контрагенти", " Артикули", " Карта на контрагент"}));
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(MainWindowTest, TheHandCursorShowsOverAStatusPanelThatTakesAPress)
{
    login("SYSADMIN", "admin");
    makeMain();
    TStatusBar *bar = main->statBar;
    // Panels 0 to 2 carry the pictures of their own index.
    ASSERT_NE(bar->Images(), nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bar->PanelImageIndex(i), i < 3 ? i : -1) << i;
    // The list is shared with the navigation trees' node pictures (24 to 29).
    EXPECT_EQ(bar->Images()->Count(), 30);
    struct Case {
        const char *what;
        int orders, second;
        bool offline;
        int x;
        TCursor cursor;
    };
    // Panel 2: 343..717, panel 6: 888..1038, panel 7: 1038..1238 (both ends belong to a panel).
    const Case cases[] = {
        {"no orders over panel 6", 0, 0, false, 900, crDefault},
        {"orders over panel 6", 3, 0, false, 900, crHandPoint},
        {"orders over panel 6's left end", 3, 0, false, 888, crHandPoint},
        {"orders over panel 5", 3, 0, false, 850, crDefault},
        {"second orders over panel 7", 0, 2, false, 1100, crHandPoint},
        {"second orders over panel 6", 0, 2, false, 900, crDefault},
        {"right of every panel", 0, 2, false, 1500, crDefault},
        {"online over panel 2", 0, 0, false, 500, crDefault},
        {"offline over panel 2", 0, 0, true, 500, crHandPoint},
        {"offline over panel 3", 0, 0, true, 750, crDefault},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        main->SetMemos(c.orders, Variant::Null());
        main->SetSecondOrders(c.second, Variant::Null());
        main->setConnectionState(!c.offline);
        bar->MouseMove(0, c.x, 5);
        EXPECT_EQ(bar->Cursor(), c.cursor);
        // Waiting orders are written in red.
        EXPECT_EQ(bar->PanelFontColor(6), c.orders > 0 ? clRed : clWindowText);
        EXPECT_EQ(bar->PanelFontColor(7), c.second > 0 ? clRed : clWindowText);
        // Leaving the bar gives the default cursor back.
        bar->MouseLeave();
        EXPECT_EQ(bar->Cursor(), crDefault);
    }
    main->setConnectionState(true);
}

namespace {
// A plain MDI screen with one edit, for the keys typed in a screen.
class TKeyScreen : public TForm {
public:
    explicit TKeyScreen(TComponent *owner) : TForm(owner)
    {
        SetFormStyle(fsMDIChild);
        edit = new TEdit(this);
        edit->SetParent(this);
    }
    TEdit *edit;
};
}

TEST_F(MainWindowTest, TheKeypadsDecimalKeyTypesAFullStop)
{
    login("SYSADMIN", "admin");
    makeMain();
    auto *screen = new TKeyScreen(main);
    screen->Show();
    screen->SetActiveControl(screen->edit);
    screen->edit->SetText("12");
    // Whatever character the layout gives the key (a comma in Bulgarian), a full stop is typed.
    for (QChar typed : {QChar(','), QChar('.')}) {
        const TKeyAnswer answer = screen->edit->DispatchKeyDown(VK_DECIMAL, 0, typed);
        screen->edit->DispatchKeyUp(VK_DECIMAL, 0);
        EXPECT_TRUE(answer.Consumed);
    }
    EXPECT_EQ(screen->edit->Text(), "12..");
    // The comma key of the main keyboard stays a comma.
    const TKeyAnswer comma = screen->edit->DispatchKeyDown(0, 0, QChar(','));
    EXPECT_FALSE(comma.Consumed);
    EXPECT_EQ(comma.Char, QChar(','));
    FreeComponentNow(screen);
}

// A fiscal printer driver as the devices package registers one: it keeps the settings it was given.
class TTestFiscalPrinter : public TComponent, public IFiscalPrinterIntf {
public:
    using TComponent::TComponent;
    int PrintInvoice(const Variant &, const Variant &) override { return 0; }
    int PrintFiscalCheck(const Variant &, const Variant &, int) override { return 0; }
    int PrintLastFiscalCheck() override { return 0; }
    int PrintDayReportWithAnnul() override { return 0; }
    int PrintDayReportWithoutAnnul() override { return 0; }
    void InitPrintObject(const QStringList &slParams) override { params = slParams; }
    int PrintReportByPeriod(TDateTime, TDateTime, TFiscPrinterReportType) override { return 0; }
    int CashInOut(double) override { return 0; }
    QStringList params;
};

TEST_F(MainWindowTest, DeviceSectionsOfTheIniMakeTheirDriversOrSayTheyAreNotAvailable)
{
    login("SYSADMIN", "admin");
    RegisterFormClass<TTestFiscalPrinter>(QStringLiteral("a fiscal printer driver the main window makes at start"));
    struct Case {
        const char *what;
        const char *ini;
        QString paintMix;
        QStringList expectedPrinters;   // slot i: name|type|duplicate|methods
        int notAvailable;
        const char *message = nullptr;   // what the driver tells the user while it is made
    };
    const Case cases[] = {
        {"no devices", "", "", {"|||", "|||", "|||"}, 0},
        {"an empty section", "[Devices]\n", "", {"|||", "|||", "|||"}, 0},
        // The numbered keys (none here) replace what the plain keys gave slot 0 as soon as the section has a line.
        {"plain keys alone",
         "[Devices]\nFPName=Каса\nFPType=TFPDatecs\n[TFPDatecs]\nPort=/dev/ttyS0\n",
         "",
         {"|||", "|||", "|||"},
         0},
        // The COM printer's driver is made and stays in its slot; it says that the maker's driver is missing.
        {"numbered keys fill the slots",
         "[Devices]\nFPName1=Каса 1\nFPType1=TFPDatecs\nFiscalPrinterDublicate1=1\n"
         "FPMeth1='1';'2'\nFPType2=TFPZeka\n[TFPDatecs_1]\nPort=/dev/ttyS0\n[TFPZeka_2]\n",
         "",
         {"Каса 1|TFPDatecs|1|'1';'2'", "|TFPZeka|0|", "|||"},
         0,
         "Липсва драйвер за фискален принтер!"},
        {"paint mixing", "[PMix]\nFolder=/srv/mix\n", "PMix", {"|||", "|||", "|||"}, 1},
        // A driver a loaded package registers is made for its slot with its section's lines.
        {"a registered driver",
         "[Devices]\nFPType2=TTestFiscalPrinter\n[TTestFiscalPrinter_2]\nPort=/dev/ttyS1\nSpeed=9600\n",
         "",
         {"|||", "|TTestFiscalPrinter|0|", "|||"},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeIni(QString::fromUtf8(c.ini));
        for (TFiscalPrinerData &fp : LocalData.FiscalPrinters) fp = TFiscalPrinerData();
        LocalData.PaintMIXType = c.paintMix;
        LocalData.eDocClassProvider.clear();
        logged.clear();
        if (c.message) ui.ExpectMessage(mrOk, QString::fromUtf8(c.message));
        makeMain();
        QStringList printers;
        for (const TFiscalPrinerData &fp : LocalData.FiscalPrinters)
            printers << (fp.FPType.isEmpty() && fp.FPName.isEmpty() && !fp.FPDublicate
                             ? QStringLiteral("|||")
                             : fp.FPName + '|' + fp.FPType + '|' + (fp.FPDublicate ? "1" : "0") + '|' + fp.FPMethods);
        EXPECT_EQ(printers, c.expectedPrinters);
        EXPECT_EQ(main->DevicesNotAvailable.size(), c.notAvailable)
            << main->DevicesNotAvailable.join('\n').toStdString();
        for (const QString &line : main->DevicesNotAvailable) EXPECT_TRUE(line.contains("още не е наличен"));
        auto *made = dynamic_cast<TTestFiscalPrinter *>(LocalData.FiscalPrinters[1].FPComp);
        EXPECT_EQ(made != nullptr, c.expectedPrinters[1].startsWith("|TTestFiscalPrinter"));
        if (made) EXPECT_EQ(made->params, (QStringList{"Port=/dev/ttyS1", "Speed=9600"}));
        closeMain();
    }
    LocalData.PaintMIXType.clear();
}

TEST_F(MainWindowTest, TheBackgroundPictureIsTheFirstOfItsFourKinds)
{
    login("SYSADMIN", "admin");
    makeMain();
    const QString folder = root + QStringLiteral("bin/");
    QDir().mkpath(folder);
    const QString exe = folder + QStringLiteral("CorvanClient");
    auto put = [&](const char *ext) {
        QFile f(exe + QString::fromLatin1(ext));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("picture ") + ext);
    };
    // None beside the executable: no picture.
    main->LoadBackgroundPicture(exe);
    EXPECT_EQ(main->imgBackground, nullptr);
    put(".gif");
    put(".wmf");
    main->LoadBackgroundPicture(exe);
    ASSERT_NE(main->imgBackground, nullptr);
    EXPECT_EQ(main->imgBackground->PictureFile(), exe + ".wmf");
    EXPECT_EQ(main->imgBackground->Align(), alClient);
    put(".jpg");
    main->LoadBackgroundPicture(exe);
    EXPECT_EQ(main->imgBackground->PictureData(), QByteArray("picture .jpg"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(MainWindowTest, TheUsersInterfaceOptionsReachTheClientAfterEveryLogin)
{
    login("SYSADMIN", "admin");
    // The settings screen's keys, stored with the user's settings on the server; an unreadable value keeps
    // its default.
    TStringList lines;
    for (const char *l :
         {"Filter=-1", "SortOrder=1", "Grids=0", "FormSize=бла", "ApplyColorSettings=0", "MaximizedWindows=0"})
        lines.Add(QString::fromUtf8(l));
    SaveNodeToXml(dm->xmlSettings(), QStringLiteral("IniOptions"), lines, false);
    dm->UserLogOff();
    IniOptions = TIniOptions();
    dm.reset();
    login("SYSADMIN", "admin");
    makeMain();
    EXPECT_TRUE(IniOptions.Filter);
    EXPECT_TRUE(IniOptions.SortOrder);
    EXPECT_FALSE(IniOptions.GridProperties);
    EXPECT_TRUE(IniOptions.FormSize);
    EXPECT_FALSE(IniOptions.ApplyColorSettings);
    EXPECT_FALSE(IniOptions.MaximizedWindows);
    // A screen opened now keeps to them: the first screen opens normal, not maximised.
    EXPECT_EQ(main->TreeOpenOptions(), TShowOption({so_Normal}));
}

TEST_F(MainWindowTest, ExpandingOrCollapsingAFolderSelectsIt)
{
    login("SYSADMIN", "admin");
    makeMain();
    TTreeView *tree = main->TreeById(4);
    TTreeNode *items = node(tree, "Артикули и цени"), *partners = node(tree, "Контрагенти");
    ASSERT_TRUE(items && partners);
    tree->SetSelected(partners->Item(0));
    for (bool expand : {false, true}) {
        SCOPED_TRACE(expand);
        items->SetExpanded(!expand);
        tree->SetSelected(partners->Item(0));
        items->SetExpanded(expand);
        EXPECT_EQ(tree->Selected(), items);
    }
    // The selected folder only opens nothing: no screen, no error.
    main->acOpenTreeItemExecute(tree);
    EXPECT_TRUE(main->OpenScreens().isEmpty());
    // Refilling the trees selects no expanded node.
    tree->SetSelected(nullptr);
    main->FillNavigationTrees();
    EXPECT_EQ(main->TreeById(4)->Selected(), nullptr);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(MainWindowTest, CtrlShiftAndADoubleClickOnTheEmptyFrameOpenTheShortcutEditor)
{
    login("SYSADMIN", "admin");
    makeMain();
    InstallShellTools(*main);
    ASSERT_NE(main->Action("acMenuOptions"), nullptr);
    int shown = 0;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            ++shown;
            static_cast<TfMenuOption *>(form)->btnExit->Click();
        },
        QStringLiteral("TfMenuOption"));
    // A plain press, a double click without both keys, or with the right button: nothing.
    for (TShiftState s : {TShiftState(ssCtrl | ssShift), TShiftState(ssDouble), TShiftState(ssDouble | ssCtrl),
                          TShiftState(ssDouble | ssShift)})
        main->MouseDown(mbLeft, s, 400, 300);
    main->MouseDown(mbRight, ssDouble | ssCtrl | ssShift, 400, 300);
    EXPECT_EQ(shown, 0);
    main->MouseDown(mbLeft, ssDouble | ssCtrl | ssShift, 400, 300);
    EXPECT_EQ(shown, 1);
}

TEST_F(MainWindowTest, AScreenThatRefusesToCloseKeepsItsTab)
{
    login("SYSADMIN", "admin");
    makeMain();
    auto *screen = new TForm(main);
    screen->SetFormStyle(fsMDIChild);
    screen->SetCaption("Неприключен документ");
    bool allow = false;
    screen->OnCloseQuery = [&allow](TObject *, bool &CanClose) { CanClose = allow; };
    screen->OnClose = [](TObject *, TCloseAction &Action) { Action = caFree; };
    screen->Show();
    main->AddMdiChildInTV(screen);
    ASSERT_EQ(main->WindowList, QList<TCustomForm *>{screen});
    main->advActiveWinTab->UserCloseTab(0);
    Application()->ProcessMessages();
    EXPECT_EQ(main->WindowList, QList<TCustomForm *>{screen});
    EXPECT_EQ(main->advActiveWinTab->Tabs()->Strings(0), "Неприключен документ");
    // Allowed now: the screen goes and its tab with it, although this screen never reports itself.
    allow = true;
    TWeak<TForm> alive(screen);
    main->advActiveWinTab->UserCloseTab(0);
    Application()->ProcessMessages();
    EXPECT_FALSE(alive);
    EXPECT_TRUE(main->WindowList.isEmpty());
    EXPECT_EQ(main->advActiveWinTab->Tabs()->Count(), 0);
}
}
