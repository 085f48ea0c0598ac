/*
 * Keeps a periodic check on the server connection and, separately, hides the main window behind a
 * tray icon. A failed check tells the main window, closes the connection and starts the
 * reconnection; the window's state change comes back through ConnectionStateChanged, which starts
 * or stops the blinking. The running blink timer is itself the offline state, so there is no
 * second flag to keep in step. InstallWatchdog ties both components to a main window, which owns
 * them.
 */
#include "shell/Watchdog.h"

#include "shell/uMain.h"

#include "base/connection/DataModule.h"
#include "base/connection/SessionTexts.h"
#include "base/connection/uServerMethods.h"
#include "platform/net/NetErrors.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Timer.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"

#include <cmath>

namespace {

// Milliseconds. With the short interval the fourth negative answer comes about 3 x 2 s = 6 s after
// the first, plus the time the calls take.
constexpr int kCheckInterval = 120000;
constexpr int kRetryInterval = 2000;

QString text(const char *key, const char *fallback)
{
    const QString k = QString::fromLatin1(key);
    return MessageTextOr(k, QString::fromUtf8(fallback));
}

// The data module's probe. A connection whose transport was lost (a failed call, a wait the user stopped), and
// a session that is no longer the logged-in one (the data module keeps a lost session lost until the
// reconnection), are a failed check: asking through them would open a new connection, whose session is not
// logged in, and the check would pass on it.
bool serverCheck()
{
    // Tested first because the next condition dereferences DM. Both throws reach the catch-all in
    // tmrCheckConnectionTimer and so lead offline at once, without the retries a false answer
    // gets.
    if (!DM) throw Exception(QStringLiteral("No data module"));
    if (DM->SessionLost() || DM->dsConnection().TransportLost() || !DM->dsConnection().Connected())
        throw ENetError(QStringLiteral("The connection to the application server is lost"));
    return DM->GetServerMethods()->CheckConnection();
}

}   // namespace

// ---- the watchdog ------------------------------------------------------------------------------------------

TConnectionWatchdog::TConnectionWatchdog(TComponent *AOwner) : TComponent(AOwner)
{
    // WatchdogOf finds the component by this name; the two must stay equal.
    SetName(QStringLiteral("ConnectionWatchdog"));
    tmrOffline = new TTimer(this);
    // Must be off after construction: Offline() reads this timer, so the client starts as online.
    tmrOffline->SetEnabled(false);
    tmrOffline->SetName(QStringLiteral("tmrOffline"));
    tmrOffline->SetInterval(500);
    tmrOffline->OnTimer = TNotifyEvent(this, &TConnectionWatchdog::tmrOfflineTimer);
    tmrCheckConnection = new TTimer(this);
    tmrCheckConnection->SetEnabled(false);
    tmrCheckConnection->SetName(QStringLiteral("tmrCheckConnection"));
    tmrCheckConnection->SetInterval(kCheckInterval);
    tmrCheckConnection->OnTimer = TNotifyEvent(this, &TConnectionWatchdog::tmrCheckConnectionTimer);
    tmrCheckConnection->SetEnabled(true);
    // These three are defaults that may be replaced; InstallWatchdog replaces SetConnectionState
    // with a direct call on its window.
    CheckConnection = serverCheck;
    SetConnectionState = [](bool connected) {
        if (TCustomForm *main = Application()->MainForm())
            if (IMainFormIntf *intf = Supports<IMainFormIntf>(main)) intf->setConnectionState(connected);
    };
    StartReconnect = [] {
        if (DM) DM->TryReconnect();
    };
}

bool TConnectionWatchdog::Offline() const
{
    return tmrOffline->Enabled();
}

// Negative answers take iDiscCount from 0 to 1, 2 and 3, each with a retry after 2 s; the next one
// finds 3 and goes offline. A positive answer in between resets the count and the long interval.
void TConnectionWatchdog::tmrCheckConnectionTimer(TObject *)
{
    if (Offline()) return;
    // Stopped during the check, so that no further tick can enter this method while a call or the
    // reconnection is still in progress.
    tmrCheckConnection->SetEnabled(false);
    TWeak<TConnectionWatchdog> self(this);
    bool offline = false;
    try {
        if (CheckConnection()) {
            iDiscCount = 0;
            tmrCheckConnection->SetInterval(kCheckInterval);
        } else if (iDiscCount >= 3) {
            iDiscCount = 0;
            tmrCheckConnection->SetInterval(kCheckInterval);
            offline = true;
        } else {
            ++iDiscCount;
            tmrCheckConnection->SetInterval(kRetryInterval);
            TELException(QStringLiteral("Connection Timeount"), QString::number(iDiscCount));
        }
    } catch (...) {
        // Any failure of the check: the link is gone.
        iDiscCount = 0;
        tmrCheckConnection->SetInterval(kCheckInterval);
        offline = true;
    }
    // Done outside the first try, so an error while going offline is logged and isn't mistaken for
    // a failed check.
    if (offline) {
        try {
            goOffline();
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), QStringLiteral("TfMain.tmrCheckConnectionTimer"));
        }
    }
    // The object may be gone after the reconnection, hence the weak pointer. The timer is started
    // even when offline; its ticks then return at once until the connection is back.
    if (self.get()) tmrCheckConnection->SetEnabled(true);
}

// The window learns of the loss first. An error from Close is logged here so that the reconnection
// still starts.
void TConnectionWatchdog::goOffline()
{
    SetConnectionState(false);
    if (DM) {
        try {
            DM->dsConnection().Close();
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), QStringLiteral("TfMain.tmrCheckConnectionTimer"));
        }
    }
    StartReconnect();
}

void TConnectionWatchdog::ConnectionStateChanged(bool Connected)
{
    // A repeated report of the same state does nothing, so the balloon isn't shown again and the
    // blink phase isn't disturbed.
    if (Connected == !Offline()) return;
    // Has to come before OnBlink, whose handler asks Offline() to choose the colour.
    tmrOffline->SetEnabled(!Connected);
    OfflinePhase = QStringLiteral("Red");
    if (Connected) {
        UIService()->HideBalloonHint();
        if (OnBlink) OnBlink();
    } else {
        ShowConnWarningHint();
    }
}

void TConnectionWatchdog::ShowConnWarningHint()
{
    const TPoint at = HintPoint ? HintPoint() : TPoint{};
    UIService()->ShowBalloonHint(
        text("str_Reconnect_Hint_Title", "Няма връзка със сървъра"),
        text("str_Reconnect_Hint_Descr", "Връзката със сървъра е прекъсната. Щракнете върху OFFLINE за нов опит."),
        at.X, at.Y, 8000);
}

// Each phase lasts one tick of 500 ms, so a full blink takes a second.
void TConnectionWatchdog::tmrOfflineTimer(TObject *)
{
    OfflinePhase = OfflinePhase == QLatin1String("Red") ? QStringLiteral("Black") : QStringLiteral("Red");
    if (OnBlink) OnBlink();
}

void TConnectionWatchdog::StatusPanelClick()
{
    if (Offline()) StartReconnect();
}

// ---- the notification area ---------------------------------------------------------------------------------

TTrayIcon::TTrayIcon(TComponent *AOwner, TCustomForm *MainWindow) : TComponent(AOwner), m_main(MainWindow)
{
    SetName(QStringLiteral("TrayIconCorvan"));
    PopUPShowProject = new TPopupMenu(this);
    PopUPShowProject->SetName(QStringLiteral("PopUPShowProject"));
    auto item = [&](const char *name, const char *caption, void (TTrayIcon::*handler)(TObject *)) {
        auto *mi = new TMenuItem(this);
        mi->SetName(QString::fromLatin1(name));
        mi->SetCaption(QString::fromUtf8(caption));
        mi->OnClick = TNotifyEvent(this, handler);
        PopUPShowProject->Items()->Add(mi);
    };
    item("miShowProjects", "Проекти", &TTrayIcon::miProjectsClick);
    item("miTrayExit", "Изход", &TTrayIcon::miExitClick);
}

TTrayIcon::~TTrayIcon()
{
    if (m_iconShown) UIService()->HideTrayIcon();
}

bool TTrayIcon::TrayIn()
{
    TWeak<TTrayIcon> self(this);
    // The callback holds a weak pointer, so a mouse event that arrives after this object is
    // destroyed is ignored.
    m_iconShown = UIService()->ShowTrayIcon(Application()->Title(), [self](TTrayMouse event, int x, int y) {
        if (TTrayIcon *t = self.get()) t->TrayMessage(event, x, y);
    });
    if (!m_iconShown) {
        // No notification area on this desktop: the window goes to the task bar instead, so it can come back.
        if (m_main) m_main->SetWindowState(wsMinimized);
        return false;
    }
    // Hidden only once the icon is known to be shown; otherwise the user would have no way back to
    // the window.
    if (m_main) m_main->Hide();
    bTrayStatusMinimize = true;
    return true;
}

void TTrayIcon::TrayOut()
{
    if (m_iconShown) UIService()->HideTrayIcon();
    m_iconShown = false;
    if (m_main) {
        m_main->Show();
        m_main->BringToFront();
    }
    bTrayStatusMinimize = false;
}

void TTrayIcon::TrayMessage(TTrayMouse Event, int X, int Y)
{
    // A hidden window is left hidden: a single click doesn't bring it back, a double click does.
    auto front = [this] {
        if (m_main && m_main->Visible()) m_main->BringToFront();
    };
    switch (Event) {
    case TTrayMouse::LeftDown:
        front();
        break;
    case TTrayMouse::LeftDoubleClick:
        if (bTrayStatusMinimize)
            TrayOut();
        else
            TrayIn();
        break;
    case TTrayMouse::RightDown:
        front();
        PopUPShowProject->Popup(X, Y);
        break;
    }
}

void TTrayIcon::miProjectsClick(TObject *)
{
    TrayOut();
}

void TTrayIcon::acShowInTrayExecute(TObject *)
{
    TrayIn();
}

void TTrayIcon::miExitClick(TObject *)
{
    // Brought back first, so that Close acts on a visible window and the icon is already removed.
    if (bTrayStatusMinimize) TrayOut();
    if (m_main) m_main->Close();
}

// ---- on the main window ------------------------------------------------------------------------------------

void InstallWatchdog(TfMain &Main)
{
    auto *watchdog = new TConnectionWatchdog(&Main);
    auto *tray = new TTrayIcon(&Main, &Main);
    TWeak<TConnectionWatchdog> wd(watchdog);
    TfMain *main = &Main;
    Main.OnConnectionStateChanged = [wd](bool connected) {
        if (TConnectionWatchdog *w = wd.get()) w->ConnectionStateChanged(connected);
    };
    watchdog->SetConnectionState = [main](bool connected) { main->setConnectionState(connected); };
    // The offline word: the normal colour in the "Red" phase, red in the other; the normal colour online.
    watchdog->OnBlink = [main, wd] {
        // Offline() is part of the test, so the word returns to the normal colour when the
        // connection is back, whatever the phase.
        TConnectionWatchdog *w = wd.get();
        main->FOfflineBlink = w && w->Offline() && w->OfflinePhase != QLatin1String("Red");
        if (main->statBar->PanelCount() > 2)
            main->statBar->SetPanelFontColor(2, main->FOfflineBlink ? clRed : clWindowText);
    };
    watchdog->HintPoint = [main] {
        TStatusBar *bar = main->statBar;
        int x = 0;
        // Adds the widths of panels 0 to 2, then steps back half of panel 2: widths 100, 80 and 60
        // give 240 - 30 = 210. With fewer than three panels, x stays at the right end of the last
        // one.
        for (int i = 0; i <= 2 && i < bar->PanelCount(); ++i) x += bar->PanelWidth(i);
        if (bar->PanelCount() > 2) x -= int(std::lround(bar->PanelWidth(2) / 2.0));
        return bar->ClientToScreen(TPoint{x, 0});
    };
    // The tool button hides the main window in the notification area.
    Main.AddAction(QStringLiteral("acShowProjectsQuillaset"), QStringLiteral("Проекти Квиласет"), QString(),
                   TNotifyEvent(tray, &TTrayIcon::acShowInTrayExecute));
}

// Null when the window has no such component; InstallShellTools takes that as not yet installed.
TConnectionWatchdog *WatchdogOf(TfMain &Main)
{
    return dynamic_cast<TConnectionWatchdog *>(Main.FindComponent(QStringLiteral("ConnectionWatchdog")));
}

TTrayIcon *TrayIconOf(TfMain &Main)
{
    return dynamic_cast<TTrayIcon *>(Main.FindComponent(QStringLiteral("TrayIconCorvan")));
}
