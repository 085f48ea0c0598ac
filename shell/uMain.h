// The main window TfMain: the MDI frame that hosts every screen, the navigation trees and favourites built from
// the server's menu tree, the screen catalogue, the global commands routed to the active screen, the window tabs,
// the status bar and the screen self-test's log panel. It is the application's main form and answers for
// IMainFormIntf, through which the base package and the screens drive the frame.
//
// Other parts of the shell (connection watchdog and tray, order panels, query filters and start screens, the
// small tool windows) wire themselves in through RegisterMainWindowExtension: every registered extension runs
// at the end of the window's set-up (FormCreate) with the window, and may bind actions, timers and hooks below.
#pragma once

#include "base/forms/BaseTypes.h"
#include "platform/ui/Forms.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TAction;
class TActionList;
class TAdvToolPanel;
class TAdvToolPanelTab;
class TButton;
class TDataSet;
class TFormDataList;
class TMainMenu;
class TMemo;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TProgressBar;
class TSplitter;
class TStatusBar;
class TTabSet;
class TToolBar;
class TTreeNode;
class TTreeView;
class TfMain;

// One navigation area: its header button and its tree (the tree's Tag is the area's TreeId).
struct TNavArea {
    int TreeId = 0;
    QString Caption;
    TButton *Header = nullptr;
    TTreeView *Tree = nullptr;
    bool Shown = true;   // hidden when the user has no screen in it (never for the favourites)
};

// The areas in the order of the menu, favourites last.
struct TNavAreaDef {
    const char *Caption;
    const char *TreeName;
    int TreeId;
};
const QList<TNavAreaDef> &NavigationAreas();

using TMainWindowExtension = std::function<void(TfMain &Main)>;
// Extensions run in registration order at the end of every main window's set-up.
void RegisterMainWindowExtension(TMainWindowExtension Extension);

// The data of a node: its FormID (folders carry none).
class TNodeFormID : public TObject {
public:
    explicit TNodeFormID(int id) : FormID(id) {}
    int FormID;
};

class TfMain : public TForm, public IMainFormIntf {
public:
    explicit TfMain(TComponent *AOwner);
    ~TfMain() override;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

public:
    // ---- set-up (FormCreate runs from the constructor; Init fills the trees) ----
    void FormCreate(TObject *Sender);
    bool Init();
    void FormShow(TObject *Sender);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormDestroy(TObject *Sender);
    // The six options and the layout from the node "IniOptions" of the user's settings document.
    void ReadIniOptions(bool ReadPlacement);
    // Asks nothing on close (the self-test and tests); by default the exit question is asked.
    bool ConfirmExit = true;

    // ---- IMainFormIntf ----
    void SetGlobalActionsEnabled(bool Enabled) override;
    void SetActionsState(const QStringList &States) override;
    void SetFilterIndicator(bool Filtered) override;
    void AddWindowTab(TControl *Control) override;
    void DeleteWindowTab(int Index) override;
    void SetMemos(int Count, const Variant &Rows) override;
    void AddMdiChildInTV(TControl *Control) override;
    void DeleteMdiChildFromTV(TCustomForm *Form) override;
    void SetMenuHolderEnabled(bool Enabled) override;
    void SetSecondOrders(int Count, const Variant &Rows) override;
    TObject *GetClientInterface() override { return FClientInterface; }
    void setConnectionState(bool Connected) override;
    void WriteToLog(const QString &S) override;
    void ShowToastMessage(TComponent *Owner, const QString &Msg, int ImageIndex) override;
    void SetFormStyle(int Style) override;
    using TCustomForm::SetFormStyle;

    // ---- navigation trees, catalogue, favourites (uMainNavigation.cpp) ----
    void FillNavigationTrees();
    void FreeTreeDataInInsBar();
    static void LoadFormCatalogue(TDataSet *DataSet, TFormDataList *List);
    // The tree of the open area (the first shown area's tree when none is open).
    TTreeView *ActiveTree() const;
    void ShowArea(int Index);
    TNavArea *AreaOfTree(const TTreeView *Tree);
    TTreeView *TreeById(int TreeId) const;
    void acOpenTreeItemExecute(TObject *Sender);
    void acNewOpenTreeItemExecute(TObject *Sender);
    void acAddItemToFavoritesExecute(TObject *Sender);
    void acDeleteFromFavoritesExecute(TObject *Sender);
    void acRenameFavoritesItemExecute(TObject *Sender);
    void acSaveFavoritesExecute(TObject *Sender);
    // Drops Node on Target (Shift: as Target's first child); enables saving.
    void FavoritesDragDrop(TTreeNode *Node, TTreeNode *Target, bool Shift);
    void pmTreeViewPopup(TObject *Sender);
    void pmFavoritesTreePopup(TObject *Sender);
    void TreeKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    // The option set of a screen opened from a tree.
    TShowOption TreeOpenOptions() const;
    // Opens FormID from a tree or brings its open screen to the front; true when a screen was found open.
    bool OpenTreeScreen(int FormID, bool NewWindow);
    // The open MDI child that answers for FormID (the last match), or none.
    TCustomForm *FindOpenScreen(int FormID) const;

    // ---- global commands, tabs, status bar (uMainCommands.cpp) ----
    // The screen the user sees in front: the first shown MDI child in the z-order that is not minimised (none when
    // every screen is minimised). The tool bar's, the menu's and the keys' data commands act on it alone.
    TCustomForm *FrontScreen() const;
    IBaseIntf *ActiveScreen() const;
    void RouteCommand(TObject *Sender);
    void acGlobalCancelExecute(TObject *Sender);
    void acDeleteRecordExecute(TObject *Sender);
    void acLoginExecute(TObject *Sender);
    void acSettingsExecute(TObject *Sender);
    void acFileExitExecute(TObject *Sender);
    void acShowpHolderExecute(TObject *Sender);
    void acReportsExecute(TObject *Sender);
    void acAboutExecute(TObject *Sender);
    void acContactUsExecute(TObject *Sender);
    void miGDPRClick(TObject *Sender);
    void acHelpContentsExecute(TObject *Sender);
    void acChangesLogExecute(TObject *Sender);
    void acRemoteSupportExecute(TObject *Sender);
    void InfoImportExecute(TObject *Sender);
    void acWindowExecute(TObject *Sender);
    void btnToggleFullscreenClick(TObject *Sender);
    void acSaveActionsStateExecute(TObject *Sender);
    void acLoadActionsStateExecute(TObject *Sender);
    void advActiveWinTabChange(TObject *Sender);
    // The user closes tab Index (close button, middle button, tab menu).
    void CloseTab(int Index);
    void miCloseTabClick(TObject *Sender);
    // Status bar: the panel under x (the last one right of all panels, -1 without panels); a click there.
    int PanelAt(int X) const;
    bool IsMouseOverPanel(int X, int Panel) const;
    void statBarClick(int X);
    // The hand cursor over a panel that takes a press (orders waiting, the offline word); the default elsewhere.
    void StatusBarMouseMove(int X);
    // The numeric keypad's decimal key types a full stop in the focused control, whatever the locale's separator;
    // Ctrl+F4 closes the screen in front.
    void FormShortCut(Word Key, TShiftState Shift, bool &Handled);
    // The device objects of the ini's sections "Devices", the fiscal printers', the paint mixing's and the
    // e-documents' (the drivers are not part of this client yet: each one asked for is logged).
    void CreateDeviceObjects();
    // The picture beside the executable (its name with ".jpg", ".bmp", ".wmf" or ".gif") behind the screens.
    void LoadBackgroundPicture(const QString &ExecutablePath);
    void UpdateStatusPanels();
    // Closes every open screen, last to first, processing messages after each.
    void CloseAllScreens();
    QList<TCustomForm *> OpenScreens() const;

    // ---- tool bars, edit and window commands (uMainToolBars.cpp) ----
    // The four tool bars of the top panel with their drop-down menus and the panel's pop-up.
    void CreateToolBars();
    QList<TToolBar *> ToolBars() const;
    // acChangeIconSize: large pictures (the data module's large lists) or small ones on every tool bar.
    void acChangeIconSizeExecute(TObject *Sender);
    // acShowCaption: the tool bars' captions under the pictures, on or off.
    void acShowCaptionExecute(TObject *Sender);
    // The shown tool bars side by side in the top panel, wrapped into rows that fit its width.
    void ArrangeToolBars();
    bool FArrangingToolBars = false;
    // acEnableShortCuts: the buttons' hints name the commands' shortcuts, or not.
    void acEnableShortCutsExecute(TObject *Sender);
    void UpdateToolBarHints();
    // The top panel's pop-up: one checked entry per tool bar; a click shows or hides that bar.
    void pmToolBarsPopup(TObject *Sender);
    // Cut, copy, paste and select all on the focused control.
    void acEditExecute(TObject *Sender);
    // The tab-list and tray entry "Проекти": screen 3290, modal.
    void miProjectsClick(TObject *Sender);
    // The Window menu's list of open screens (after the arrangements), kept in step with the tabs.
    void UpdateWindowMenu();
    // The window tabs (and the Window menu) read the screens' captions again: a screen whose caption follows its
    // document (a card that shows the number of the record it opened) gets it on its tab. Run at every idle step.
    void SyncWindowTabs();
    // Data commands stay off while no screen is open.
    void DisableDataActionsWithoutScreen();
    // After the extensions: the pictures of their commands, the tray button of the navigation bar, the tray
    // menu's "Проекти".
    void ExtensionsInstalled();

    // ---- screen self-test (uMainSelfTest.cpp) ----
    void miTestFormsClick(TObject *Sender);
    void DoTest();
    void TestTree(TNavArea &Area);
    // Opens one screen of the run (and its card); errors go to the log.
    void TestScreen(int FormID, const QString &Caption);
    bool Testing = false;
    int TestFormID = 0;
    QString TestModule;
    QString TestFormName;
    // The run's figures: screens that opened (and their FormIDs) and the ones that raised.
    int TestOpened = 0;
    QList<int> TestOpenedIds;
    // The screens the run opened through the opened screens' command rows.
    QList<int> TestCommandIds;
    int TestCommandOpened = 0;
    // The command run (SelfTestCommands.cpp): every enabled command of the screen's menus and buttons run as a
    // click runs it, what it opened looked at and closed; each handler once per run. Off: TestRunCommands false
    // (CORVAN_SELFTEST_COMMANDS=0).
    void TestCommands(int FormID, TCustomForm *Screen);
    bool TestRunCommands = qEnvironmentVariable("CORVAN_SELFTEST_COMMANDS") != QLatin1String("0");
    QSet<QString> TestCommandKeys;
    int TestCommandsRun = 0;
    QStringList TestCommandsNotBuilt;   // command rows whose screen is not built yet: listed, not run
    QStringList TestCommandsKnown;      // findings of the known faults owned elsewhere: listed, not failing
    // Called after every screen of a run while messages are processed (the headless run's progress).
    std::function<void(const QString &Line)> OnTestProgress;

    // ---- components ----
    TMainMenu *AdvMainMenu1 = nullptr;
    TActionList *amMain = nullptr;
    TPanel *cbrTop = nullptr;
    TToolBar *tbEdit = nullptr, *tbDs = nullptr, *tbrSaveAndFilter = nullptr, *tbDanni = nullptr;
    TPopupMenu *pmSave = nullptr, *pmPrint = nullptr, *pupFilter = nullptr, *pmToolBars = nullptr;
    // The pictures when there is no data module (its lists otherwise).
    class TImageList *ilToolSmall = nullptr, *ilToolLarge = nullptr, *ilToolSmallDisabled = nullptr,
                     *ilToolLargeDisabled = nullptr;
    QList<TMenuItem *> WindowMenuItems;   // the open screens' entries of the Window menu
    TPanel *pCompactPanel = nullptr;
    // The tool panel "Меню" in the left or the right side tab; it holds pMenuHolder.
    TAdvToolPanelTab *AdvTPTMainMenu = nullptr, *AdvTPTMainMenuRight = nullptr;
    TAdvToolPanel *AdvTPMainMenu = nullptr;
    TPanel *pMenuHolder = nullptr;
    QList<TNavArea> Areas;
    TTabSet *advActiveWinTab = nullptr;
    TStatusBar *statBar = nullptr;
    class TImageList *ilStatBar = nullptr;
    class TImage *imgBackground = nullptr;
    // The driver objects asked for by the ini file and not available in this client (one line each).
    QStringList DevicesNotAvailable;
    TPanel *pLogPanel = nullptr;
    TSplitter *splLog = nullptr;
    TPanel *pLogHeader = nullptr;
    TProgressBar *pgModuleProgress = nullptr;
    TProgressBar *pgFormProggress = nullptr;
    TButton *btnStartTest = nullptr;
    TMemo *mClientLog = nullptr;
    TPopupMenu *pmTreeView = nullptr;
    TPopupMenu *pmFavoritesTree = nullptr;
    TPopupMenu *pmTabs = nullptr;
    TMenuItem *miTestForms = nullptr;
    TMenuItem *miGDPR = nullptr;
    TMenuItem *mnuFile = nullptr, *mnuEdit = nullptr, *mnuView = nullptr, *mnuSettings = nullptr, *mnuTools = nullptr,
              *mnuWindow = nullptr, *mnuHelp = nullptr;

    // Every action by name ("acGlobalSave", ...), owned by amMain.
    TAction *Action(const QString &Name) const;
    // A new action of amMain with caption, shortcut text ("Ctrl+S") and handler, put in a menu when given.
    TAction *AddAction(const QString &Name, const QString &Caption, const QString &ShortCut,
                       const TNotifyEvent &OnExecute, TMenuItem *Menu = nullptr);
    // The 21 data actions EnableDataActions switches.
    static const QStringList &DataActionNames();

    // ---- state ----
    // The screens of the tabs; a screen freed without reporting itself loses its entry and tab (free notification).
    QList<TCustomForm *> WindowList;
    bool FFillingTrees = false;   // the trees are being built: expanding selects nothing
    bool FChangingTabs = false;   // tab-change events are ignored
    bool FClosingTab = false;     // removal requests of the closing screen are ignored
    int FeShopOrdersCount = 0;
    Variant FeShopOrders;
    int FeShopSecondOrdersCount = 0;
    Variant FeShopSecondOrders;
    bool FOffline = false;
    bool FOfflineBlink = false;   // the offline word's colour phase (the watchdog's blink timer flips it)
    bool bTrayStatusMinimize = false;
    int iDiscCount = 0;
    int FFormStyle = 8;
    TObject *FClientInterface = nullptr;   // the automation object, when its part made one
    bool FShowMainWindow = true;
    bool FCloseDone = false;   // FormClose ran (layout and settings stored)
    TNotifyEvent FOnClose;
    // Set by the order panels: a click on status panel 6 or 7 toggles them.
    std::function<void(int Panel)> OnToggleOrdersPanel;
    // Called when the order counts change (the order panels refill themselves).
    std::function<void()> OnOrdersChanged;
    // Called by setConnectionState (the watchdog's offline timer, the tray).
    std::function<void(bool Connected)> OnConnectionStateChanged;
    // Opens a file chooser for the transfer import; replaced in tests.
    std::function<QString()> ChooseTransferFile;
};

extern TfMain *fMain;
