// The main window's watch over its connection to the application server, its offline state and the icon in the
// desktop's notification area.
//
// The watchdog asks the server CheckConnection every 120 s. A negative answer is logged and checked again every
// 2 s; the fourth negative answer in a row, or a check that fails (the transport lost, a wait the user stopped),
// puts the client offline: the main window shows OFFLINE blinking, a balloon warns, the data module's connection
// is closed and the reconnection dialog starts (TDM::TryReconnect). The reconnection's success puts the window
// online again through IMainFormIntf::setConnectionState. While offline the watchdog does not check.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/ui/UIService.h"

#include <QtCore/QStringList>
#include <functional>

class TCustomForm;
class TMenuItem;
class TPopupMenu;
class TTimer;
class TfMain;

class TConnectionWatchdog : public TComponent {
public:
    explicit TConnectionWatchdog(TComponent *AOwner);

    TTimer *tmrCheckConnection = nullptr;   // 120000 ms, running from the start
    TTimer *tmrOffline = nullptr;           // 500 ms; runs exactly while offline
    int iDiscCount = 0;                     // negative answers in a row, 0 to 3
    // "Red" or "Black": which colour the offline word of status panel 2 is drawn in (normal while "Red").
    QString OfflinePhase = QStringLiteral("Red");
    bool Offline() const;

    void tmrCheckConnectionTimer(TObject *Sender);
    void tmrOfflineTimer(TObject *Sender);
    // The window's state changed (its setConnectionState): the blink runs exactly while offline; going
    // offline shows the warning balloon, going online hides it.
    void ConnectionStateChanged(bool Connected);
    void ShowConnWarningHint();
    // A click on status panel 2: while offline it starts the reconnection again.
    void StatusPanelClick();

    // The server's answer (by default the data module's CheckConnection); raising counts as a failed check.
    std::function<bool()> CheckConnection;
    // Tells the main window (by default the application's main form, through IMainFormIntf).
    std::function<void(bool Connected)> SetConnectionState;
    // Starts the reconnection (by default TDM::TryReconnect).
    std::function<void()> StartReconnect;
    // The offline word changed colour (the main window repaints its status bar).
    std::function<void()> OnBlink;
    // The screen point the warning balloon points at (the middle of status panel 2 on the status bar's top edge).
    std::function<TPoint()> HintPoint;

private:
    void goOffline();
};

// The icon in the notification area: TrayIn hides the main window behind it, TrayOut brings it back.
class TTrayIcon : public TComponent {
public:
    TTrayIcon(TComponent *AOwner, TCustomForm *MainWindow);
    ~TTrayIcon() override;

    TPopupMenu *PopUPShowProject = nullptr;   // "Проекти", "Изход"
    bool bTrayStatusMinimize = false;
    // True when the desktop showed the icon (the window is hidden only then, so it can always come back).
    bool TrayIn();
    void TrayOut();
    // Mouse events on the icon.
    void TrayMessage(TTrayMouse Event, int X, int Y);
    // The menu's commands ("Проекти" brings the window back; "Изход" closes it).
    void miProjectsClick(TObject *Sender);
    void miExitClick(TObject *Sender);
    // The tool button that hides the window in the notification area.
    void acShowInTrayExecute(TObject *Sender);

private:
    TCustomForm *m_main;
    bool m_iconShown = false;
};

// The watchdog, the offline blink and the tray on a main window (its status bar, its hooks, the tool button
// acShowProjectsQuillaset); the two are components of the window, found by these.
void InstallWatchdog(TfMain &Main);
TConnectionWatchdog *WatchdogOf(TfMain &Main);
// Every main window made from now on gets the watchdog and tray, the server's commands, the order panels, the
// start-up screens, the user's tool bar and the commands acSQLExecute, acMenuOptions and acConfigToolBar; the
// about box's class is registered. The program calls it once before it makes its main window.
void RegisterShellTools();
// The same on one window (once; a window that has them already is left as it is).
void InstallShellTools(TfMain &Main);
TTrayIcon *TrayIconOf(TfMain &Main);
