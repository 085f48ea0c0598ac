// The connection side and the tools of the shell on a main window: the watchdog and tray, the server's commands,
// the order panels, the start-up screens, the user's tool bar and the commands of the small tool windows.
#include "shell/Watchdog.h"
#include "base/utils/CommonUtilsMessages.h"

#include "shell/About.h"
#include "shell/OrderPanels.h"
#include "shell/QueryFilter.h"
#include "shell/ServerCommands.h"
#include "shell/ShortcutEditor.h"
#include "shell/SqlWindow.h"
#include "shell/ToolbarOptions.h"
#include "shell/uMain.h"

#include "base/connection/LocalData.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "platform/rtl/SysUtils.h"
#include "base/utils/ErrLogUtils.h"

namespace {

// The main window's handlers of the tool commands and of its show.
class TShellTools : public TComponent {
public:
    TShellTools(TfMain &Main) : TComponent(&Main), m_main(Main)
    {
        SetName(QStringLiteral("ShellTools"));
        Starts = new TStartScreens(this);
        ToolBar = new TUserToolBar(&Main);
        ToolBar->SetParent(&Main);
        ToolBar->SetAlign(alTop);
        ToolBar->SetVisible(false);
        m_formShow = Main.OnShow;
        Main.OnShow = TNotifyEvent(this, &TShellTools::FormShow);
    }
    void FormShow(TObject *Sender)
    {
        if (m_formShow) m_formShow(Sender);
        if (!m_toolBarLoaded) {
            m_toolBarLoaded = true;
            loadToolBar();
        }
        Starts->FormShown();
    }
    // The user's tool bar of the last session, once every command of the window exists (at the first show).
    void loadToolBar()
    {
        try {
            TfMain *main = &m_main;
            const int skipped = LoadUserToolBar(ToolBar, [main](const QString &name) { return main->Action(name); });
            if (skipped > 0)
                TELException(
                    QStringLiteral("%1 item(s) of the saved tool bar name no command of this window").arg(skipped),
                    QStringLiteral("TfMain.LoadToolBar"));
        } catch (const std::exception &e) {
            TELException(ErrorMessageOf(e), QStringLiteral("TfMain.LoadToolBar"));
        }
        if (ToolBar->ItemCount() == 0) return;
        ToolBar->ShowCaptions = false;
        ToolBar->ShowHints = true;
        ToolBar->Rebuild();
        const TAction *visible = m_main.Action(QStringLiteral("acVisibleToolbar"));
        ToolBar->SetVisible(!visible || visible->Checked());
    }
    void acSQLExecuteExecute(TObject *) { ShowSqlWindow(&m_main); }
    void acMenuOptionsExecute(TObject *) { ShowShortcutEditor(&m_main, m_main.amMain, ToolBar); }
    void acConfigToolBarExecute(TObject *)
    {
        TfMain *main = &m_main;
        ConfigToolBar(&m_main, [main](const QString &name) { return main->Action(name); });
    }
    void acVisibleToolbarExecute(TObject *)
    {
        const bool on = m_main.Action(QStringLiteral("acVisibleToolbar"))->Checked();
        if (m_main.cbrTop) m_main.cbrTop->SetVisible(on && !LocalData.Tablet);
        ToolBar->SetVisible(on && ToolBar->ItemCount() > 0);
    }
    void acShowCaptionExecute(TObject *)
    {
        ToolBar->ShowCaptions = m_main.Action(QStringLiteral("acShowCaption"))->Checked();
        ToolBar->Rebuild();
    }
    TStartScreens *Starts = nullptr;
    TUserToolBar *ToolBar = nullptr;

private:
    TfMain &m_main;
    TNotifyEvent m_formShow;
    bool m_toolBarLoaded = false;
};

}   // namespace

void InstallShellTools(TfMain &Main)
{
    if (WatchdogOf(Main)) return;   // once per window
    InstallWatchdog(Main);
    InstallServerCommands(Main);
    InstallOrderPanels(Main);
    auto *tools = new TShellTools(Main);
    Main.AddAction(QStringLiteral("acSQLExecute"), QStringLiteral("Изпълняване на скрипт"), QString(),
                   TNotifyEvent(tools, &TShellTools::acSQLExecuteExecute), Main.mnuTools);
    Main.AddAction(QStringLiteral("acMenuOptions"), QStringLiteral("Бързи клавиши"), QString(),
                   TNotifyEvent(tools, &TShellTools::acMenuOptionsExecute), Main.mnuSettings);
    Main.AddAction(QStringLiteral("acConfigToolBar"), QStringLiteral("Toolbar..."), QString(),
                   TNotifyEvent(tools, &TShellTools::acConfigToolBarExecute), Main.mnuSettings);
    // The tool-bar switches the options dialog runs, where the window gave them no work of their own.
    if (TAction *a = Main.Action(QStringLiteral("acVisibleToolbar")); a && !a->OnExecute)
        a->OnExecute = TNotifyEvent(tools, &TShellTools::acVisibleToolbarExecute);
    if (TAction *a = Main.Action(QStringLiteral("acShowCaption")); a && !a->OnExecute)
        a->OnExecute = TNotifyEvent(tools, &TShellTools::acShowCaptionExecute);
}

void RegisterShellTools()
{
    static bool registered = false;
    RegisterAboutBox();
    if (registered) return;
    registered = true;
    RegisterMainWindowExtension(InstallShellTools);
}
