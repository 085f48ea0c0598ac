// The main window: components, set-up after the login, the frame's interface for screens, close and layout.
#include "shell/uMain.h"
#include "base/utils/CommonUtilsMessages.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/uReconnect.h"
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/Packages.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdActns.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolPanel.h"
#include "platform/ui/UIService.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIniNames.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsSystem.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

#include <algorithm>

// Builds the main window in code and carries it from start to close. The constructor creates the
// actions, menus, tabs, status bar and navigation trees, then calls FormCreate, which loads the
// settings, registers the client with the server and runs the registered extensions; Init later
// fills the trees. Open screens are kept in WindowList, whose indexes run parallel to the window
// tabs, and FChangingTabs marks the time during which the two are being changed. The status bar is
// redrawn from LocalData, the connection state and the order counts. FormClose stores the panel's
// options and logs the user off.
TfMain *fMain = nullptr;

namespace {

// A width on this screen in the scaling base's units: the inverse of UnscaleInt (the width itself when the base is
// the screen's).
int ScaledBackWidth(int Width)
{
    // MulDiv multiplies before it divides and rounds the result: with a base of 96 and a screen of
    // 144, a width of 300 gives 200. A width so small that it rounds to 0 is returned unscaled,
    // because ReadIniOptions ignores a stored width of 0.
    const int base = ScalingBase(), ppi = ScreenPixelsPerInch();
    if (base == ppi || ppi <= 0) return Width;
    const int w = MulDiv(Width, base, ppi);
    return w > 0 ? w : Width;
}
QList<TMainWindowExtension> &extensions()
{
    // The list is a local static, so it is built on the first call. A registration made while
    // another unit's globals are still being initialised therefore finds a ready list, whatever
    // the order of the units.
    static QList<TMainWindowExtension> list;
    return list;
}
}

// Takes the extension over by move and keeps it for the end of FormCreate, where the list is run
// in order of registration. One registered after that has no effect on a window that is already
// built.
void RegisterMainWindowExtension(TMainWindowExtension Extension)
{
    extensions().append(std::move(Extension));
}

// The order of the rows is the order of the headers in the menu panel. The number is the tree's
// id, not its position: the first row has id 5, and id 0 marks the favourites, which get their own
// popup menu and dragging. The names must keep a two-letter prefix, since the constructor cuts it
// off to name the header.
const QList<TNavAreaDef> &NavigationAreas()
{
    static const QList<TNavAreaDef> areas = {
        {"Продажби", "tvSales", 5},
        {"Доставки", "tvDelivery", 1},
        {"Склад", "tvStore", 2},
        {"Финанси и счетоводство", "tvAccounting", 3},
        {"Номенклатури", "tvNomenclatures", 4},
        {"Сервиз и поддръжка", "tvService", 7},
        {"Дълготрайни активи", "tvFixedAsset", 8},
        {"Проекти", "tvJobs", 9},
        {"Електронна търговия", "tvCommerce", 10},
        {"Маркетинг", "tvCRM", 11},
        {"Автомобили", "tvVehicle", 12},
        {"Производство", "tvProduction", 13},
        {"Резервации", "tvTour", 14},
        {"Администриране", "tvAdministration", 6},
        {"Бързи връзки", "tvFavorites", 0},
    };
    return areas;
}

// The commands that SetGlobalActionsEnabled switches as one group. A routed command missing from
// this list, such as acSaveAndNew or acTextPrint, keeps its state when the group is switched.
const QStringList &TfMain::DataActionNames()
{
    static const QStringList names = {
        "acSort",         "acFieldFilter", "acTableFilter",  "acShowAll",   "acGlobalSave",    "acGlobalCancel",
        "acDocumentEdit", "acFind",        "acDeleteRecord", "acAddRecord", "acGlobalRefresh", "acPrint",
        "acPreview",      "acFirst",       "acLast",         "acNext",      "acPrev",          "acExport",
        "acImport",       "acSelectAll",   "acReCalcDoc"};
    return names;
}

// Gives null when amMain has no action of that name or the one found is not a TAction. Callers may
// skip the test only for names the constructor has already added.
TAction *TfMain::Action(const QString &Name) const
{
    return dynamic_cast<TAction *>(amMain->FindAction(Name));
}

// Creates an action owned by the window, so that FindComponent in SetActionsState can find it by
// name. With a menu it also gets a category and a menu item; without one it is reachable only
// through a shortcut, a popup, a tool bar or code. An empty shortcut text leaves the action
// without a key.
TAction *TfMain::AddAction(const QString &Name, const QString &Caption, const QString &ShortCut,
                           const TNotifyEvent &OnExecute, TMenuItem *Menu)
{
    auto *a = new TAction(this);
    a->SetName(Name);
    a->SetCaption(Caption);
    if (!ShortCut.isEmpty()) a->SetShortCut(TextToShortCut(ShortCut));
    a->OnExecute = OnExecute;
    a->SetActionList(amMain);
    if (Menu) {
        // The shortcut editor lists the commands by their menu.
        a->SetCategory(Menu->Caption());
        auto *mi = new TMenuItem(this);
        // The first two letters are replaced whatever they are: "acLogin" gives "miLogin" and
        // "InfoImport" gives "mifoImport". Two actions in menus must therefore differ after their
        // second letter.
        mi->SetName(QStringLiteral("mi") + Name.mid(2));
        mi->SetAction(a);
        Menu->Add(mi);
    }
    return a;
}

// The order of the steps matters: the action list and the menus come before AddAction, which uses
// both, the actions before the popup menus that look them up, and the picture list before the
// trees. FormCreate is called last because it works on the finished components.
TfMain::TfMain(TComponent *AOwner) : TForm(AOwner)
{
    fMain = this;
    SetName(QStringLiteral("fMain"));
    // The base class is named explicitly because TfMain has its own SetFormStyle(int), which
    // merely stores a skin number and would hide this one.
    TCustomForm::SetFormStyle(fsMDIForm);
    SetBounds(0, 0, 1280, 800);
    SetPosition(poScreenCenter);
    // With key preview the window sees a key before the focused control does.
    SetKeyPreview(true);

    amMain = new TActionList(this);
    amMain->SetName(QStringLiteral("amMain"));
    AdvMainMenu1 = new TMainMenu(this);
    AdvMainMenu1->SetName(QStringLiteral("AdvMainMenu1"));
    SetMenu(AdvMainMenu1);
    auto menu = [&](const char *name, const char *caption) {
        auto *m = new TMenuItem(this);
        m->SetName(QString::fromLatin1(name));
        m->SetCaption(QString::fromUtf8(caption));
        AdvMainMenu1->Items()->Add(m);
        return m;
    };
    mnuFile = menu("mnuFile", "Файл");
    mnuEdit = menu("mnuEdit", "Редакция");
    mnuView = menu("mnuView", "Изглед");
    mnuSettings = menu("mnuSettings", "Настройки");
    mnuTools = menu("mnuTools", "Инструменти");
    mnuWindow = menu("mnuWindow", "Прозорец");
    mnuHelp = menu("mnuHelp", "Помощ");

    // One handler serves the whole table below, so a new routed command needs a row there and
    // support in RouteCommand, but no handler of its own.
    const TNotifyEvent route(this, &TfMain::RouteCommand);
    // Routed data commands.
    struct Cmd {
        const char *name, *caption, *shortcut;
        TMenuItem *menu;
    };
    const Cmd routed[] = {
        {"acGlobalSave", "Запази", "Ctrl+S", mnuEdit},
        {"acSaveAndNew", "Запис и нов", "", mnuEdit},
        {"acSaveAndExit", "Запис и изход", "", mnuEdit},
        {"acAddRecord", "Нов", "Ctrl+N", mnuEdit},
        {"acCopyNewRecord", "Копиране на запис", "Ctrl+Shift+N", mnuEdit},
        {"acDocumentEdit", "Редакция", "Ctrl+E", mnuEdit},
        {"acGlobalRefresh", "Опресняване", "F5", mnuEdit},
        {"acFind", "Намери", "Ctrl+F", mnuEdit},
        {"acFieldFilter", "Филтър по поле", "F7", mnuEdit},
        {"acTableFilter", "Табличен филтър", "Ctrl+F7", mnuEdit},
        {"acShowAll", "Покажи Всички", "Ctrl+Shift+F7", mnuEdit},
        {"acSort", "Сортирай", "", mnuEdit},
        {"acPrint", "Печат", "", mnuFile},
        {"acPreview", "Преглед", "", mnuFile},
        {"acSelectPrinter", "Избор на печатна форма", "Ctrl+P", mnuFile},
        {"acTextPrint", "Текстов печат", "", mnuFile},
        {"acPrintLabelSelect", "Печат на етикет", "Ctrl+L", mnuFile},
        {"acExport", "Експорт...", "Ctrl+Shift+E", mnuFile},
        {"acImport", "Импорт...", "Ctrl+Shift+I", mnuFile},
        {"acFirst", "Пръв", "", mnuView},
        {"acPrev", "Предишен", "", mnuView},
        {"acNext", "Следващ", "", mnuView},
        {"acLast", "Последен", "", mnuView},
        {"acSelectAll", "Избери Всички", "Ctrl+A", mnuEdit},
        {"acReCalcDoc", "Преизчисляване", "F9", mnuEdit},
    };
    // Captions are Cyrillic and go through fromUtf8; names and shortcuts are plain ASCII, for
    // which fromLatin1 is enough.
    for (const Cmd &c : routed)
        AddAction(QString::fromLatin1(c.name), QString::fromUtf8(c.caption), QString::fromLatin1(c.shortcut), route,
                  c.menu);
    AddAction("acGlobalCancel", "  Отказ", "Ctrl+Z", TNotifyEvent(this, &TfMain::acGlobalCancelExecute), mnuEdit);
    AddAction("acDeleteRecord", "  Изтрий", "Shift+Del", TNotifyEvent(this, &TfMain::acDeleteRecordExecute), mnuEdit);
    AddAction("acEditDelete", "  Изтрий", "", TNotifyEvent(this, &TfMain::acDeleteRecordExecute));

    // Frame commands.
    AddAction("acLogin", "Смяна на потребител", "Ctrl+Shift+F10", TNotifyEvent(this, &TfMain::acLoginExecute), mnuFile);
    AddAction("InfoImport", "Импорт от Info.xml", "Ctrl+Alt+T", TNotifyEvent(this, &TfMain::InfoImportExecute),
              mnuFile);
    {
        // The standard exit action (the caption table gives it a caption only).
        auto *exitAction = new TFileExit(this);
        // This action is a TFileExit, while AddAction creates a plain TAction, so the same steps
        // are done by hand here: name, category, list and menu item. OnExecute leads to the
        // window's own exit handler.
        exitAction->SetName(QStringLiteral("acFileExit"));
        exitAction->SetCaption(QStringLiteral("Изход"));
        exitAction->SetCategory(mnuFile->Caption());
        exitAction->OnExecute = TNotifyEvent(this, &TfMain::acFileExitExecute);
        exitAction->SetActionList(amMain);
        auto *mi = new TMenuItem(this);
        mi->SetName(QStringLiteral("miFileExit"));
        mi->SetAction(exitAction);
        mnuFile->Add(mi);
    }
    AddAction("acShowpHolder", "Главен Панел", "Ctrl+F12", TNotifyEvent(this, &TfMain::acShowpHolderExecute), mnuView);
    AddAction("acSettings", "Настройки...", "", TNotifyEvent(this, &TfMain::acSettingsExecute), mnuSettings);
    AddAction("acReports", "Web Репорти", "", TNotifyEvent(this, &TfMain::acReportsExecute), mnuTools);
    AddAction("acRemoteSupport", "Отдалечен достъп", "", TNotifyEvent(this, &TfMain::acRemoteSupportExecute), mnuTools);
    for (const auto &w : {std::pair{"acWindowCascade", "Каскадно"},
                          {"acWindowTileHorizontal", "Хоризонтално"},
                          {"acWindowTileVertical", "Вертикално"},
                          {"acWindowMinimizeAll", "Минимизирай Всички"}})
        AddAction(QString::fromLatin1(w.first), QString::fromUtf8(w.second), "",
                  TNotifyEvent(this, &TfMain::acWindowExecute), mnuWindow);
    AddAction("acHelpContents", "&Помощ", "F1", TNotifyEvent(this, &TfMain::acHelpContentsExecute), mnuHelp);
    AddAction("acChangesLog", "Какво ново", "", TNotifyEvent(this, &TfMain::acChangesLogExecute), mnuHelp);
    AddAction("acContactUs", "За фирмата...", "", TNotifyEvent(this, &TfMain::acContactUsExecute), mnuHelp);
    miGDPR = new TMenuItem(this);
    miGDPR->SetName(QStringLiteral("miGDPR"));
    miGDPR->SetCaption(QStringLiteral("Регламент GDPR"));
    miGDPR->OnClick = TNotifyEvent(this, &TfMain::miGDPRClick);
    mnuHelp->Add(miGDPR);
    AddAction("acAbout", "За програмата...", "", TNotifyEvent(this, &TfMain::acAboutExecute), mnuHelp);
    // Tool-bar choices kept in "Actions_State" (the tool-bar options dialog sets them).
    AddAction("acVisibleToolbar", "Покажи лентата с инструменти", "", nullptr)->SetChecked(true);
    AddAction("acShowCaption", "Надписи на бутоните", "", TNotifyEvent(this, &TfMain::acShowCaptionExecute));
    AddAction("acChangeIconSize", "Големи икони", "", TNotifyEvent(this, &TfMain::acChangeIconSizeExecute));
    AddAction("acEnableShortCuts", "Бързи клавиши", "", TNotifyEvent(this, &TfMain::acEnableShortCutsExecute));

    // Navigation commands.
    AddAction("acOpenTreeItem", "Отвори", "", TNotifyEvent(this, &TfMain::acOpenTreeItemExecute));
    AddAction("acNewOpenTreeItem", "Отвори в нов прозорец", "", TNotifyEvent(this, &TfMain::acNewOpenTreeItemExecute));
    AddAction("acAddItemToFavorites", "Добави в бързи връзки", "",
              TNotifyEvent(this, &TfMain::acAddItemToFavoritesExecute));
    AddAction("acDeleteFromFavorites", "Изтриване", "", TNotifyEvent(this, &TfMain::acDeleteFromFavoritesExecute));
    AddAction("acRenameFavoritesItem", "Преименувай", "", TNotifyEvent(this, &TfMain::acRenameFavoritesItemExecute));
    // Starts disabled, and its enabled state doubles as the mark for unsaved favourites: FormClose
    // saves them when it finds the action enabled.
    AddAction("acSaveFavorites", "Запази промените", "", TNotifyEvent(this, &TfMain::acSaveFavoritesExecute))
        ->SetEnabled(false);

    miTestForms = new TMenuItem(this);
    miTestForms->SetName(QStringLiteral("miTestForms"));
    miTestForms->SetCaption(QStringLiteral("Тестване на форми"));
    miTestForms->SetAutoCheck(true);
    miTestForms->OnClick = TNotifyEvent(this, &TfMain::miTestFormsClick);
    mnuTools->Add(miTestForms);

    // The standard edit commands on the focused control.
    for (const auto &e : {std::pair{"acEditCut", "Изрежи"},
                          {"acEditCopy", "Копирай"},
                          {"acEditPaste", "Постави"},
                          {"acEditSelectAll", "Избери всички"}})
        AddAction(QString::fromLatin1(e.first), QString::fromUtf8(e.second), "",
                  TNotifyEvent(this, &TfMain::acEditExecute), mnuEdit);
    // The loop above passes no shortcut, so the three keys are added afterwards. acEditSelectAll
    // stays without one, because Ctrl+A already belongs to the routed acSelectAll. Action() needs
    // no null test here, as the loop has just created these names.
    Action("acEditCut")->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+X")));
    Action("acEditCopy")->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+C")));
    Action("acEditPaste")->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+V")));

    // Top panel with the four tool bars.
    CreateToolBars();
    // The narrow panel for tablets. It stays hidden until FormCreate finds LocalData.Tablet set,
    // and then takes the place of the normal tool bars.
    pCompactPanel = new TPanel(this);
    pCompactPanel->SetName(QStringLiteral("pCompactPanel"));
    pCompactPanel->SetParent(this);
    pCompactPanel->SetAlign(alTop);
    pCompactPanel->SetHeight(30);
    pCompactPanel->SetVisible(false);
    auto *btnToggleFullscreen = new TButton(this);
    btnToggleFullscreen->SetName(QStringLiteral("btnToggleFullscreen"));
    btnToggleFullscreen->SetParent(pCompactPanel);
    btnToggleFullscreen->SetBounds(4, 2, 26, 26);
    btnToggleFullscreen->SetCaption(QStringLiteral("⛶"));
    btnToggleFullscreen->OnClick = TNotifyEvent(this, &TfMain::btnToggleFullscreenClick);

    // Window tabs.
    advActiveWinTab = new TAdvOfficeTabSet(this);
    advActiveWinTab->SetName(QStringLiteral("advActiveWinTab"));
    advActiveWinTab->SetParent(this);
    advActiveWinTab->SetAlign(alTop);
    advActiveWinTab->SetHeight(26);
    advActiveWinTab->OnChange = TNotifyEvent(this, &TfMain::advActiveWinTabChange);
    // The close button and a middle click on a tab ask its screen to close.
    advActiveWinTab->SetCloseButtons(true);
    advActiveWinTab->OnTabClose = [this](TObject *, int Index) { CloseTab(Index); };
    pmTabs = new TPopupMenu(this);
    pmTabs->SetName(QStringLiteral("pmTabs"));
    auto *miCloseTab = new TMenuItem(this);
    miCloseTab->SetName(QStringLiteral("miCloseTab"));
    miCloseTab->SetCaption(QStringLiteral("Затвори"));
    miCloseTab->OnClick = TNotifyEvent(this, &TfMain::miCloseTabClick);
    pmTabs->Items()->Add(miCloseTab);
    // These entries are bound straight to a handler instead of an action, so they have no shared
    // caption or enabled state. A caption of a single dash makes a separator line.
    auto tabItem = [&](const char *name, const char *caption, const TNotifyEvent &handler) {
        auto *mi = new TMenuItem(this);
        mi->SetName(QString::fromLatin1(name));
        mi->SetCaption(QString::fromUtf8(caption));
        mi->OnClick = handler;
        pmTabs->Items()->Add(mi);
    };
    tabItem("miTabsLine", "-", nullptr);
    tabItem("miTabsProjects", "Проекти", TNotifyEvent(this, &TfMain::miProjectsClick));
    tabItem("miTabsExit", "Изход", TNotifyEvent(this, &TfMain::acFileExitExecute));
    advActiveWinTab->SetPopupMenu(pmTabs);

    // Status bar.
    statBar = new TStatusBar(this);
    statBar->SetName(QStringLiteral("statBar"));
    statBar->SetParent(this);
    statBar->SetAlign(alBottom);
    statBar->SetHeight(22);
    // The panels are addressed by index elsewhere: 0 business group, 1 user, 2 server or OFFLINE,
    // 3 working date, 4 filter mark, 6 orders, 7 second orders. The mouse handlers receive an X
    // and not an index; by these widths panel 1 starts at 193, panel 2 at 343 and panel 6 at 888.
    // A panel inserted in the middle would shift all of this.
    for (int w : {193, 150, 374, 71, 50, 50, 150, 200}) statBar->AddPanel(QString(), w);
    statBar->OnMouseDown = [this](TObject *, TMouseButton Button, TShiftState, int X, int) {
        if (Button == mbLeft) statBarClick(X);
    };
    statBar->OnMouseMove = [this](TObject *, TShiftState, int X, int) { StatusBarMouseMove(X); };
    statBar->OnMouseLeave = [this](TObject *) { statBar->SetCursor(crDefault); };
    // Panels 0 to 2 show the picture of their own index: the business group, the user, the server.
    ilStatBar = new TImageList(this);
    ilStatBar->SetName(QStringLiteral("ilStatBar"));
    // The same list gives the navigation trees their pictures: 24 an open folder, 25 a screen, 26 and 28 the two
    // kinds of report, 29 a closed folder.
    for (int i = 0; i < 30; ++i) {
        const char *icon = "";
        switch (i) {
        case 0:
            icon = "go-home";
            break;
        case 1:
            icon = "system-users";
            break;
        case 2:
            icon = "computer";
            break;
        case 24:
            icon = "folder-open";
            break;
        case 25:
            icon = "x-office-document";
            break;
        case 26:
            icon = "x-office-spreadsheet";
            break;
        case 28:
            icon = "x-office-presentation";
            break;
        case 29:
            icon = "folder";
            break;
        default:
            break;
        }
        // Add is called for all 30 numbers, with an empty name where no case matches, so that a
        // picture's place in the list follows i. Skipping the unused numbers would move the folder
        // from 29 to 7.
        ilStatBar->Add(QString::fromLatin1(icon));
    }
    statBar->SetImages(ilStatBar);
    for (int i = 0; i < 3; ++i) statBar->SetPanelImageIndex(i, i);

    // Self-test log panel (hidden until "Тестване на форми" is checked).
    pLogPanel = new TPanel(this);
    pLogPanel->SetName(QStringLiteral("pLogPanel"));
    pLogPanel->SetParent(this);
    pLogPanel->SetAlign(alBottom);
    pLogPanel->SetHeight(180);
    pLogPanel->SetCaption(QString());
    pLogPanel->SetVisible(false);
    splLog = new TSplitter(this);
    splLog->SetName(QStringLiteral("splLog"));
    splLog->SetParent(this);
    splLog->SetAlign(alBottom);
    splLog->SetHeight(4);
    splLog->SetVisible(false);
    pLogHeader = new TPanel(this);
    pLogHeader->SetName(QStringLiteral("pLogHeader"));
    pLogHeader->SetParent(pLogPanel);
    pLogHeader->SetAlign(alTop);
    pLogHeader->SetHeight(30);
    pLogHeader->SetCaption(QString());
    btnStartTest = new TButton(this);
    btnStartTest->SetName(QStringLiteral("btnStartTest"));
    btnStartTest->SetParent(pLogHeader);
    btnStartTest->SetBounds(4, 3, 90, 24);
    btnStartTest->SetCaption(QStringLiteral("Start"));
    // The button, the two progress bars and the memo belong to the self-test; the memo receives
    // lines from WriteToLog only while Testing is set.
    btnStartTest->OnClick = [this](TObject *) { DoTest(); };
    pgModuleProgress = new TProgressBar(this);
    pgModuleProgress->SetName(QStringLiteral("pgModuleProgress"));
    pgModuleProgress->SetParent(pLogHeader);
    pgModuleProgress->SetBounds(100, 5, 300, 20);
    pgFormProggress = new TProgressBar(this);
    pgFormProggress->SetName(QStringLiteral("pgFormProggress"));
    pgFormProggress->SetParent(pLogHeader);
    pgFormProggress->SetBounds(406, 5, 300, 20);
    mClientLog = new TMemo(this);
    mClientLog->SetName(QStringLiteral("mClientLog"));
    mClientLog->SetParent(pLogPanel);
    mClientLog->SetAlign(alClient);
    mClientLog->SetReadOnly(true);

    // The tool panel "Меню" in its side tab (left, or right when the user put it there), holding the menu holder:
    // one header per area, the open area's tree below them.
    AdvTPTMainMenu = new TAdvToolPanelTab(this);
    AdvTPTMainMenu->SetName(QStringLiteral("AdvTPTMainMenu"));
    AdvTPTMainMenu->SetParent(this);
    AdvTPTMainMenu->SetPosition(ppLeft);
    // The right tab starts out empty. The panel is first put into the left one, and ReadIniOptions
    // moves it here when the saved settings say so.
    AdvTPTMainMenuRight = new TAdvToolPanelTab(this);
    AdvTPTMainMenuRight->SetName(QStringLiteral("AdvTPTMainMenuRight"));
    AdvTPTMainMenuRight->SetParent(this);
    AdvTPTMainMenuRight->SetPosition(ppRight);
    AdvTPMainMenu = new TAdvToolPanel(this);
    AdvTPMainMenu->SetName(QStringLiteral("AdvTPMainMenu"));
    AdvTPMainMenu->SetCaption(QStringLiteral("Меню"));
    AdvTPTMainMenu->InsertPanel(AdvTPMainMenu);
    pMenuHolder = new TPanel(this);
    pMenuHolder->SetName(QStringLiteral("pMenuHolder"));
    pMenuHolder->SetParent(AdvTPMainMenu);
    pMenuHolder->SetAlign(alClient);
    pMenuHolder->SetWidth(141);
    pMenuHolder->SetBevelOuter(bvNone);
    pMenuHolder->SetCaption(QString());
    pmTreeView = new TPopupMenu(this);
    pmTreeView->SetName(QStringLiteral("pmTreeView"));
    pmTreeView->OnPopup = TNotifyEvent(this, &TfMain::pmTreeViewPopup);
    pmFavoritesTree = new TPopupMenu(this);
    pmFavoritesTree->SetName(QStringLiteral("pmFavoritesTree"));
    pmFavoritesTree->OnPopup = TNotifyEvent(this, &TfMain::pmFavoritesTreePopup);
    // The items share the actions created above, so one action's caption and enabled state show in
    // both popup menus. The lookup by name requires those actions to exist by now.
    auto popupItem = [&](TPopupMenu *m, const char *action) {
        auto *mi = new TMenuItem(this);
        mi->SetAction(Action(QString::fromLatin1(action)));
        m->Items()->Add(mi);
    };
    popupItem(pmTreeView, "acOpenTreeItem");
    popupItem(pmTreeView, "acNewOpenTreeItem");
    popupItem(pmTreeView, "acAddItemToFavorites");
    popupItem(pmFavoritesTree, "acOpenTreeItem");
    popupItem(pmFavoritesTree, "acNewOpenTreeItem");
    popupItem(pmFavoritesTree, "acRenameFavoritesItem");
    popupItem(pmFavoritesTree, "acDeleteFromFavorites");
    popupItem(pmFavoritesTree, "acSaveFavorites");
    int top = 0;
    for (const TNavAreaDef &def : NavigationAreas()) {
        TNavArea area;
        area.TreeId = def.TreeId;
        area.Caption = QString::fromUtf8(def.Caption);
        area.Header = new TButton(this);
        // The tree's prefix is exchanged for "hdr": "tvSales" gives "hdrSales".
        area.Header->SetName(QStringLiteral("hdr") + QString::fromLatin1(def.TreeName).mid(2));
        area.Header->SetParent(pMenuHolder);
        area.Header->SetCaption(area.Caption);
        area.Header->SetAlign(alTop);
        // Controls aligned to the top are stacked by their top position, so the rising values 0,
        // 24, 48 up to 336 keep the headers in the order of the table.
        area.Header->SetBounds(0, top, 141, 24);
        area.Header->SetTabStop(false);
        // Holds the area's index in Areas, which equals the current size because the area is
        // appended at the end of this pass. The tree's own Tag is the tree id instead: for the
        // first area the header carries 0 and the tree 5.
        area.Header->SetTag(Areas.size());
        area.Header->OnClick = [this](TObject *s) { ShowArea(int(static_cast<TComponent *>(s)->Tag())); };
        top += 24;
        area.Tree = new TTreeView(this);
        area.Tree->SetName(QString::fromLatin1(def.TreeName));
        area.Tree->SetTag(def.TreeId);
        area.Tree->SetParent(pMenuHolder);
        area.Tree->SetAlign(alClient);
        area.Tree->SetReadOnly(true);
        // All trees fill the same client space, so they start hidden, and ShowArea is called with
        // the index of the header that was clicked.
        area.Tree->SetVisible(false);
        area.Tree->SetImages(ilStatBar);
        area.Tree->SetPopupMenu(def.TreeId == 0 ? pmFavoritesTree : pmTreeView);
        area.Tree->OnClick = TNotifyEvent(this, &TfMain::acOpenTreeItemExecute);
        // The second click of a double click lands on the tree again: the screen is brought back with the keyboard.
        area.Tree->OnDblClick = TNotifyEvent(this, &TfMain::acOpenTreeItemExecute);
        area.Tree->OnKeyDown = TKeyEvent(this, &TfMain::TreeKeyDown);
        // Expanding or collapsing a node by the user first selects it (the trees' own filling selects nothing).
        const TTVExpandingEvent selectFirst = [this](TObject *Sender, TTreeNode *Node, bool &) {
            // The flag keeps the code that fills the trees from changing the selection. The last
            // parameter, which could forbid the expanding, is left untouched, so the node still
            // opens or closes.
            if (!FFillingTrees && Node) static_cast<TTreeView *>(Sender)->SetSelected(Node);
        };
        area.Tree->OnExpanding = selectFirst;
        area.Tree->OnCollapsing = selectFirst;
        if (def.TreeId == 0) {
            // Favourites are reordered by dragging them onto one another (Shift: as the target's first child).
            area.Tree->SetDragNodes(true);
            // Only the tree with id 0 gets this handler; the areas' trees cannot be rearranged by
            // the user.
            area.Tree->OnNodeDragDrop = [this](TObject *, TTreeNode *Source, TTreeNode *Target, TShiftState Shift) {
                FavoritesDragDrop(Source, Target, (Shift & ssShift) != 0);
            };
        }
        Areas.append(area);
    }

    OnShortCut = [this](Word Key, TShiftState Shift, bool &Handled) { FormShortCut(Key, Shift, Handled); };
    // Ctrl+Shift with a double click on the empty frame opens the shortcut editor.
    OnMouseDown = [this](TObject *, TMouseButton Button, TShiftState Shift, int, int) {
        // All three bits must be present, hence the comparison with the whole mask: a double click
        // with Ctrl alone does nothing. The action is looked up at the moment of the click, and
        // when amMain has none of that name the click is ignored.
        const TShiftState wanted = ssCtrl | ssShift | ssDouble;
        if (Button == mbLeft && (Shift & wanted) == wanted)
            if (TAction *a = Action(QStringLiteral("acMenuOptions"))) a->Execute();
    };
    OnShow = TNotifyEvent(this, &TfMain::FormShow);
    // An open reconnection dialog stays in front of the frame.
    OnActivate = [](TObject *) {
        // DM is tested first because the window can be activated when no data module exists.
        if (DM && DM->pblReconnectFrm) DM->pblReconnectFrm->BringToFront();
    };
    OnCloseQuery = TCloseQueryEvent(this, &TfMain::FormCloseQuery);
    OnClose = TCloseEvent(this, &TfMain::FormClose);
    OnDestroy = TNotifyEvent(this, &TfMain::FormDestroy);
    // Called directly as the last step, so that every component and event above is in place before
    // settings are read and extensions add their own parts.
    FormCreate(this);
}

TfMain::~TfMain()
{
    // The hook is taken out before the window goes, so later errors no longer come here. The
    // global pointer is cleared only if it still points to this window, which leaves a newer
    // instance's pointer alone.
    SetWriteToLogHook(nullptr);
    if (fMain == this) fMain = nullptr;
}

// The set-up after the components exist. An exception in the main block is logged, and the tablet
// layout and the extensions still follow. The two early returns, for a missing DM and for refused
// start parameters, leave the whole method, so no extension runs then.
void TfMain::FormCreate(TObject *)
{
    // The self-test's menu item is shown to the user id SYSADMIN alone; LocalData.UserId must
    // already be filled by the login.
    miTestForms->SetVisible(LocalData.UserId == QLatin1String("SYSADMIN"));
    iDiscCount = 0;
    bTrayStatusMinimize = false;
    FFormStyle = GetAppSkin();
    // Every logged error reaches the self-test's log panel.
    TWeak<TfMain> self(this);
    // The hook holds a weak reference, so a log call that comes after the window has been freed
    // finds null and does nothing.
    SetWriteToLogHook([self](const QString &S) {
        if (TfMain *m = self.get()) m->WriteToLog(S);
    });
    try {
        if (!DM) return;
        DM->LoadLogInData();
        BuildDynamicFormMenu(this);
        // An existing catalogue object is kept, so pointers to it stay valid. It must be there
        // before a screen opens, because tabCaption takes missing captions from it.
        if (!DM->Gl_FormData) DM->Gl_FormData = std::make_unique<TFormDataList>();
        if (DM->cdsTreeView()) LoadFormCatalogue(static_cast<TDataSet *>(DM->cdsTreeView()), DM->Gl_FormData.get());
        // Any result other than 1 ends the start: the window is marked as not to be shown, the
        // application is told to terminate, and the registration with the server is skipped.
        if (DM->ProccessAplicationParams() != 1) {
            FShowMainWindow = false;
            Application()->Terminate();
            return;
        }
        SetCaption(LocalData.CompanyName);
        statBar->SetPanelText(3, DateToStr(LocalData.WorkingDate));
        SetWindowState(wsMaximized);
        // Has to run before the next line, which decides on the tool bars from the restored check
        // mark of acVisibleToolbar. Without a saved state the check mark set in the constructor
        // applies.
        acLoadActionsStateExecute(this);
        cbrTop->SetVisible(Action("acVisibleToolbar")->Checked() && !LocalData.Tablet);
        // No screen is open yet, so the data commands have nothing to work on.
        SetGlobalActionsEnabled(false);
        ReadIniOptions(true);
        UpdateStatusPanels();
        CreateDeviceObjects();
        // The client's registration: the server answers the session id.
        QString sessionId, message;
        int version[4] = {0, 0, 0, 0};
        const QStringList parts = ClientVersionText().split(QLatin1Char('.'));
        for (int i = 0; i < 4 && i < parts.size(); ++i) version[i] = parts.at(i).toInt();
        const QString ver =
            QStringLiteral("%1.%2.%3.%4").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
        // Anything but 0 means the server refused. The splash screen, if it is the active form, is
        // notified before the server's message is shown. The session id is stored only on success.
        if (DM->GetServerMethods()->RegisterClient(sessionId, LocalData.ClientID, ver, message) != 0) {
            if (TCustomForm *active = Screen()->ActiveForm())
                if (ISplashIntf *splash = Supports<ISplashIntf>(active)) splash->NotifySplash(0);
            ShowMessage(message);
            TELException(message, QStringLiteral("fMain.FormCreate"));
        } else {
            LocalData.SessionID = sessionId;
            // On Linux /proc/self/exe is a link to the running program, so its target is the
            // program's full path, whatever the current directory is.
            LoadBackgroundPicture(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("fMain.FormCreate"));
    }
    // Placed after the try block so that a tablet gets its layout even when the set-up above
    // threw. It also overrides the visibility given to the tool bars there.
    if (LocalData.Tablet) {
        cbrTop->SetVisible(false);
        pCompactPanel->SetVisible(true);
    }
    // Each extension has its own try block, so one that throws is logged and the next ones still
    // run. ExtensionsInstalled is called afterwards in either case.
    for (const TMainWindowExtension &ext : extensions()) {
        try {
            ext(*this);
        } catch (const std::exception &e) {
            TELException(ErrorMessageOf(e), QStringLiteral("fMain.FormCreate"));
        }
    }
    ExtensionsInstalled();
}

// Reads the "IniOptions" node as key=value lines. Without a data module or settings the list stays
// empty and the defaults below apply. ReadPlacement is true at start; a later call with false
// rereads the options without moving the panel to another tab.
void TfMain::ReadIniOptions(bool ReadPlacement)
{
    TStringList lines;
    if (DM && DM->xmlSettings()) GetNodeFromXml(DM->xmlSettings(), QStringLiteral("IniOptions"), lines);
    auto b = [&](const char *key, bool def) { return StrToBoolDef(lines.Values(QString::fromLatin1(key)), def); };
    // Remembering filters and sort order is off unless the user turned it on; the other options
    // are on unless turned off. The second argument also applies to a value that cannot be read as
    // a boolean.
    IniOptions.Filter = b("Filter", false);
    IniOptions.SortOrder = b("SortOrder", false);
    IniOptions.GridProperties = b("Grids", true);
    IniOptions.FormSize = b("FormSize", true);
    IniOptions.ApplyColorSettings = b("ApplyColorSettings", true);
    IniOptions.MaximizedWindows = b("MaximizedWindows", true);
    bool ok = false;
    const int width = lines.Values(QStringLiteral("InsBarWidth")).toInt(&ok);
    // A missing, unreadable or too small width falls back to 141: "180" is taken, while "20" and
    // "abc" both give 141.
    pMenuHolder->SetWidth(ok && width > 20 ? width : 141);
    // The tool panel's open width is stored in the scaling base's units; none (or nothing usable) keeps the
    // panel's own width.
    bool openOk = false;
    const int openWidth = lines.Values(QStringLiteral("OpenWidth")).toInt(&openOk);
    // The inverse of what FormClose stores: with a base of 96 and a screen of 144, a saved 200
    // opens at 300.
    if (openOk && openWidth > 0) AdvTPMainMenu->SetOpenWidth(UnscaleInt(openWidth));
    // The panel's tab is read once, at start: "ControlCount" 1 puts it into the right tab.
    if (ReadPlacement && lines.Values(QStringLiteral("ControlCount")).trimmed() == QLatin1String("1") &&
        AdvTPMainMenu->Tab() == AdvTPTMainMenu) {
        AdvTPTMainMenuRight->InsertPanel(AdvTPMainMenu);
        AdvTPTMainMenu->RemovePanel(AdvTPMainMenu);
    }
    // "AutoLock": the panel rolls out in the tab that holds it and stays locked there.
    if (StrToBoolDef(lines.Values(QStringLiteral("AutoLock")), false)) {
        // Comes after the possible move to the right tab, so the panel rolls out on its final
        // side. When the option is off the panel is left as it is; nothing unlocks it here.
        AdvTPMainMenu->RollOut();
        AdvTPMainMenu->SetLocked(true);
    }
}

// The second stage of the start, after the constructor: fills the trees, notifies the splash
// screen and applies the saved icon size. An exception is logged and reported to the caller as
// false.
bool TfMain::Init()
{
    // The tabs follow the screens' captions, looked at whenever the program has nothing else to do.
    TWeak<TfMain> self(this);
    // The application object can outlive the window, so the idle handler holds a weak reference
    // and does nothing once the window is gone.
    Application()->OnIdle = [self](TObject *) {
        if (TfMain *m = self.get()) m->SyncWindowTabs();
    };
    try {
        FillNavigationTrees();
        if (TCustomForm *active = Screen()->ActiveForm())
            if (ISplashIntf *splash = Supports<ISplashIntf>(active)) splash->NotifySplash(0);
        // The tool bars take the saved icon size.
        if (TAction *a = Action(QStringLiteral("acChangeIconSize"))) a->Execute();
        return true;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("fMain.Init"));
        return false;
    }
}

void TfMain::FormShow(TObject *)
{
    // The window's captions in the user's language.
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfMain::FormCloseQuery(TObject *, bool &CanClose)
{
    // When no confirmation is wanted, CanClose keeps the value the caller gave it.
    if (!ConfirmExit) return;
    const QString text = MessageTextOr(QStringLiteral("que_CorvanExit"), QStringLiteral("Изход от програмата?"));
    // Cancel is the default button, so pressing Enter by accident keeps the program open. Any
    // answer other than OK stops the close.
    CanClose = MessageDlg(text, mtConfirmation, mbOKCancel, 0, mbCancel) == mrOk;
}

void TfMain::FormClose(TObject *, TCloseAction &)
{
    // The close may be requested more than once; settings, favourites and log-off must be handled
    // a single time.
    if (FCloseDone) return;
    FCloseDone = true;
    // The main window's close ends the message loop.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(Application()->ExitCode()); }, Qt::QueuedConnection);
    // The exit above is only queued, so it waits until control returns to an event loop and the
    // saving below gets its turn first. Because it is queued before this block, the program also
    // ends when DM is missing or a step here throws.
    try {
        if (!DM) return;
        TStringList lines;
        auto add = [&](const char *k, const QString &v) { lines.Add(QString::fromLatin1(k) + QLatin1Char('=') + v); };
        add("InsBarWidth", QString::number(pMenuHolder->Width()));
        add("ApplyColorSettings", BoolToStr(IniOptions.ApplyColorSettings));
        add("AutoLock", BoolToStr(AdvTPMainMenu->Locked()));
        add("Left", QString::number(AdvTPMainMenu->Left()));
        add("Top", QString::number(AdvTPMainMenu->Top()));
        add("Docking", BoolToStr(AdvTPMainMenu->Docking()));
        // Back in the scaling base's units, so the next start reads the same width on any screen.
        add("OpenWidth", QString::number(ScaledBackWidth(AdvTPMainMenu->OpenWidth())));
        // The counterpart of the test in ReadIniOptions: 0 stands for the left tab, 1 for any
        // other place.
        add("ControlCount", AdvTPMainMenu->Tab() == AdvTPTMainMenu ? QStringLiteral("0") : QStringLiteral("1"));
        if (DM->xmlSettings()) SaveNodeToXml(DM->xmlSettings(), QStringLiteral("IniOptions"), lines, false);
        // The action is enabled only while there are unsaved changes, so unchanged favourites are
        // not written again.
        if (Action("acSaveFavorites")->Enabled()) acSaveFavoritesExecute(this);
        DM->UserLogOff();
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfMain.FormClose"));
    }
}

// Frees the data behind the tree nodes and stores the actions' state, which FormCreate loads at
// the next start. Both need the trees and actions, so this belongs in OnDestroy, before the
// window's components are freed.
void TfMain::FormDestroy(TObject *)
{
    FreeTreeDataInInsBar();
    acSaveActionsStateExecute(this);
}

// ---- IMainFormIntf ----

void TfMain::SetGlobalActionsEnabled(bool Enabled)
{
    for (const QString &n : DataActionNames())
        if (TAction *a = Action(n)) a->SetEnabled(Enabled);
}

// Takes lines of the form name=value, where only the exact value "0" disables: "acPrint=0"
// disables, while "acPrint=1" and "acPrint=" both enable. Lines without a name or without an
// equals sign are skipped, as are names that belong to no action of this window. Actions not
// mentioned keep their state.
void TfMain::SetActionsState(const QStringList &States)
{
    for (const QString &line : States) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        if (auto *a = dynamic_cast<TCustomAction *>(FindComponent(line.left(eq))))
            a->SetEnabled(line.mid(eq + 1) != QLatin1String("0"));
    }
}

// The mark is written only while a screen is open, since a filter without a screen has no meaning;
// in all other cases the panel is cleared.
void TfMain::SetFilterIndicator(bool Filtered)
{
    statBar->SetPanelText(4, Filtered && !OpenScreens().isEmpty() ? QStringLiteral("FILTER") : QString());
}

namespace {
// A tab's text: the screen's caption, else (a screen that sets none) its catalogue caption.
QString tabCaption(TControl *Control)
{
    // The control's own caption wins. It is also returned, even if empty, when there is no
    // catalogue to ask.
    if (!Control->Caption().isEmpty() || !DM || !DM->Gl_FormData) return Control->Caption();
    auto *screen = dynamic_cast<TfBase *>(Control);
    // The catalogue is keyed by the form id written as decimal text, so id 120 is looked up as
    // "120". A control that is not a TfBase, or an id not in the catalogue, ends with an empty
    // caption.
    const int i = screen ? DM->Gl_FormData->IndexOf(QString::number(screen->pblForm_Id)) : -1;
    return i >= 0 ? static_cast<TFormData *>(DM->Gl_FormData->Objects(i))->Caption : QString();
}
}

// Adds the tab alone; the caller must append the screen to WindowList right after, or the indexes
// stop matching. The flag is put back to its former value instead of false, because
// AddMdiChildInTV calls this with the flag already set.
void TfMain::AddWindowTab(TControl *Control)
{
    const bool was = FChangingTabs;
    FChangingTabs = true;
    advActiveWinTab->Tabs()->Add(tabCaption(Control));
    FChangingTabs = was;
}

// Removes the entry and its tab together, so that index i means the same screen in both. An index
// outside the list is ignored. The screen itself is never touched, which matters because
// Notification calls this while the screen is being freed.
void TfMain::DeleteWindowTab(int Index)
{
    if (Index < 0 || Index >= WindowList.size()) return;
    const bool was = FChangingTabs;
    FChangingTabs = true;
    WindowList.removeAt(Index);
    // The tab set can already be null here: Notification clears the pointer when the tab set is
    // freed before the screens.
    if (advActiveWinTab && Index < advActiveWinTab->Tabs()->Count()) advActiveWinTab->Tabs()->Delete(Index);
    FChangingTabs = was;
    // The last screen gone: no data command has a screen to act on.
    if (WindowList.isEmpty()) SetGlobalActionsEnabled(false);
    UpdateWindowMenu();
}

// Runs on every idle moment, so it compares first and writes a caption only when it differs; the
// window menu is rebuilt only after a real change. It steps aside while another method is changing
// the tabs. The loop stops at the shorter of the two lists.
void TfMain::SyncWindowTabs()
{
    if (!advActiveWinTab || FChangingTabs) return;
    bool changed = false;
    const bool was = FChangingTabs;
    FChangingTabs = true;
    for (int i = 0; i < WindowList.size() && i < advActiveWinTab->Tabs()->Count(); ++i) {
        const QString caption = tabCaption(WindowList.at(i));
        if (advActiveWinTab->Tabs()->Strings(i) == caption) continue;
        advActiveWinTab->Tabs()->SetStrings(i, caption);
        changed = true;
    }
    FChangingTabs = was;
    if (changed) UpdateWindowMenu();
}

// Registers a screen or brings its tab forward. A screen already listed gets its caption refreshed
// and its tab selected, so repeated calls never create a second tab. A control that is not a form
// adds nothing.
void TfMain::AddMdiChildInTV(TControl *Control)
{
    const bool was = FChangingTabs;
    FChangingTabs = true;
    try {
        auto *form = dynamic_cast<TCustomForm *>(Control);
        const int i = form ? int(WindowList.indexOf(form)) : -1;
        if (i >= 0) {
            advActiveWinTab->Tabs()->SetStrings(i, tabCaption(Control));
            advActiveWinTab->SetTabIndex(i);
        } else if (form) {
            AddWindowTab(Control);
            WindowList.append(form);
            // Asks the screen to tell this window when it is freed; Notification relies on this to
            // drop the entry.
            form->FreeNotification(this);
            advActiveWinTab->SetTabIndex(int(WindowList.size()) - 1);
        }
        UpdateWindowMenu();
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfMain.AddMdiChildInTV"));
    }
    // Stands after the catch block so that the flag is restored after an error too. Left set, it
    // would stop SyncWindowTabs for good.
    FChangingTabs = was;
}

// Reacts to components being freed. The pointers are only compared, as the object is already being
// destroyed. A screen is listed at most once, so the search ends at the first match, which also
// avoids walking on through a list that has just been changed.
void TfMain::Notification(TComponent *AComponent, TOperation Operation)
{
    TForm::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == advActiveWinTab) advActiveWinTab = nullptr;
    // Also while a tab is being closed: the list never keeps a freed screen.
    for (int i = 0; i < WindowList.size(); ++i)
        if (static_cast<TComponent *>(WindowList.at(i)) == AComponent) {
            DeleteWindowTab(i);
            break;
        }
}

// Called for a screen that is closing. While a tab is being closed it does nothing, and the entry
// goes when the screen is freed, through Notification. In the normal case the entry is removed
// here and the later notification finds nothing to do.
void TfMain::DeleteMdiChildFromTV(TCustomForm *Form)
{
    if (FClosingTab) return;
    try {
        const int i = int(WindowList.indexOf(Form));
        if (i >= 0) DeleteWindowTab(i);
        if (WindowList.isEmpty()) statBar->SetPanelText(4, QString());
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfMain.DeleteMdiChildFromTV"));
    }
}

// The rows and the count are stored before the panels are redrawn and the callback is run, so both
// see the new values. The count is taken as given and not checked against the rows.
void TfMain::SetMemos(int Count, const Variant &Rows)
{
    FeShopOrders = Rows;
    FeShopOrdersCount = Count;
    UpdateStatusPanels();
    if (OnOrdersChanged) OnOrdersChanged();
}

// Works as SetMemos does, but for the second kind of orders, shown in panel 7; the same callback
// reports both.
void TfMain::SetSecondOrders(int Count, const Variant &Rows)
{
    FeShopSecondOrders = Rows;
    FeShopSecondOrdersCount = Count;
    UpdateStatusPanels();
    if (OnOrdersChanged) OnOrdersChanged();
}

void TfMain::SetMenuHolderEnabled(bool Enabled)
{
    pMenuHolder->SetEnabled(Enabled);
}

// The state is kept inverted in FOffline. The panel is redrawn before listeners are told, so they
// find the window already up to date.
void TfMain::setConnectionState(bool Connected)
{
    FOffline = !Connected;
    UpdateStatusPanels();
    if (OnConnectionStateChanged) OnConnectionStateChanged(Connected);
}

void TfMain::WriteToLog(const QString &S)
{
    if (!Testing) return;
    mClientLog->Lines()->Add(TestModule + TestFormName + QStringLiteral(" (") + QString::number(TestFormID) +
                             QStringLiteral("): ") + S);
}

void TfMain::ShowToastMessage(TComponent *Owner, const QString &Msg, int ImageIndex)
{
    TToastRequest r;
    r.Owner = Owner;
    r.Text = Msg;
    r.ImageIndex = ImageIndex;
    r.IntervalMs = 2000;
    UIService()->ShowToast(r);
}

// Only stores the number, which FormCreate first sets from GetAppSkin. The window's MDI style is a
// different setting, made in the constructor.
void TfMain::SetFormStyle(int Style)
{
    FFormStyle = Style;
}

// Rewrites the panels from the current state instead of changing single ones, so it can be called
// after any change of user, connection or orders. Panel 3, the working date, is left to
// FormCreate.
void TfMain::UpdateStatusPanels()
{
    statBar->SetPanelText(0, LocalData.BGName);
    // A user without a name is shown by the login id.
    statBar->SetPanelText(1, LocalData.UserName.isEmpty() ? LocalData.UserId : LocalData.UserName);
    if (FOffline) {
        statBar->SetPanelText(2, QStringLiteral("OFFLINE"));
    } else {
        // The text has the form "Main [db1 - Shop]": the server's name, then the data source and
        // the catalogue taken out of the connection string.
        statBar->SetPanelText(2,
                              LocalData.ServerName + QStringLiteral(" [") +
                                  GetValueFromConnectionString(LocalData.ConString, QStringLiteral("Data Source")) +
                                  QStringLiteral(" - ") +
                                  GetValueFromConnectionString(LocalData.ConString, QStringLiteral("Initial Catalog")) +
                                  QLatin1Char(']'));
    }
    const QString memos = DM ? DM->GetMessageText(QStringLiteral("str_Memos"), QStringLiteral("Поръчки")) : QString();
    const QString second =
        DM ? DM->GetMessageText(QStringLiteral("str_SecondOrders"), QStringLiteral("Втори поръчки")) : QString();
    // A count of 0 clears the panel instead of showing a zero; with 3 orders and the default text
    // it reads "Поръчки 3".
    statBar->SetPanelText(
        6, FeShopOrdersCount > 0 ? memos + QLatin1Char(' ') + QString::number(FeShopOrdersCount) : QString());
    statBar->SetPanelText(
        7,
        FeShopSecondOrdersCount > 0 ? second + QLatin1Char(' ') + QString::number(FeShopSecondOrdersCount) : QString());
    // Waiting orders are written in red.
    statBar->SetPanelFontColor(6, FeShopOrdersCount > 0 ? clRed : clWindowText);
    statBar->SetPanelFontColor(7, FeShopSecondOrdersCount > 0 ? clRed : clWindowText);
    // With no screen left, a filter mark from the last one must not stay behind.
    if (OpenScreens().isEmpty()) statBar->SetPanelText(4, QString());
}
