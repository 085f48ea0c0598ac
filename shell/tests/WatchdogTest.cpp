// The connection watchdog: how the answers of the server's check decide between online and offline (a table of
// answer sequences on a manual clock), the offline blink and the warning balloon, the tray; and the whole road
// against a server: the link is lost, the client goes offline, the reconnection dialog brings it back online.
#include "shell/Watchdog.h"

#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/LocalData.h"
#include "base/connection/WaitWindow.h"
#include "base/connection/uReconnect.h"
#include "base/connection/uServerMethods.h"
#include "platform/net/NetErrors.h"
#include "platform/net/ScriptedServer.h"
#include "platform/net/ServerMethodsCatalogue.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "base/utils/ErrLogUtils.h"
#include "testkit/ClientFixture.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QElapsedTimer>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace WatchdogTestUnit {

namespace {

// The scripted UI service with the notification area and the balloon recorded.
class TTrayUIService : public TScriptedUIService {
public:
    bool HasTray = true;
    bool TrayShown = false;
    std::function<void(TTrayMouse, int, int)> OnMouse;
    QStringList Balloons;   // "title|text|x,y|ms", and "hide"
    QList<QString> Popups;
    bool ShowTrayIcon(const QString &, std::function<void(TTrayMouse, int, int)> onMouse) override
    {
        if (!HasTray) return false;
        TrayShown = true;
        OnMouse = std::move(onMouse);
        return true;
    }
    void HideTrayIcon() override { TrayShown = false; }
    void ShowBalloonHint(const QString &title, const QString &text, int x, int y, int ms) override
    {
        Balloons << QStringLiteral("%1|%2|%3,%4|%5").arg(title, text).arg(x).arg(y).arg(ms);
    }
    void HideBalloonHint() override { Balloons << QStringLiteral("hide"); }
    void PopupMenu(TPopupMenu *menu, int x, int y) override
    {
        Popups << QStringLiteral("%1@%2,%3").arg(menu->Name()).arg(x).arg(y);
    }
};

// A main window of its own: the offline indication the watchdog asks for.
class TWatchedWindow : public TNullMainWindow {
public:
    using TNullMainWindow::TNullMainWindow;
    TConnectionWatchdog *Watchdog = nullptr;
    QList<bool> States;
    void setConnectionState(bool Connected) override
    {
        States << Connected;
        if (Watchdog) Watchdog->ConnectionStateChanged(Connected);
    }
};

class WatchdogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousUI = SetUIService(&ui);
        previousHost = SetTimerHost(&clock);
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        answers.clear();
        checks = reconnects = 0;
        states.clear();
        blinks.clear();
        logged.clear();
        watchdog = new TConnectionWatchdog(nullptr);
        watchdog->CheckConnection = [this] {
            if (answers.isEmpty()) return true;
            const char a = answers.takeFirst();
            ++checks;
            if (a == 'x') throw ENetError(QStringLiteral("The connection to the application server is lost"));
            return a == '+';
        };
        watchdog->SetConnectionState = [this](bool c) {
            states << c;
            watchdog->ConnectionStateChanged(c);
        };
        watchdog->StartReconnect = [this] { ++reconnects; };
        watchdog->OnBlink = [this] { blinks << watchdog->OfflinePhase; };
        watchdog->HintPoint = [] { return TPoint{250, 700}; };
    }
    void TearDown() override
    {
        FreeComponentNow(watchdog);
        SetWriteToLogHook(nullptr);
        SetUIService(previousUI);
        SetTimerHost(previousHost);
    }
    TTrayUIService ui;
    TManualTimerHost clock;
    TUIService *previousUI = nullptr;
    TTimerHost *previousHost = nullptr;
    TConnectionWatchdog *watchdog = nullptr;
    QList<char> answers;   // '+' true, '-' false, 'x' the check fails
    int checks = 0;
    int reconnects = 0;
    QList<bool> states;
    QStringList blinks;
    QStringList logged;
};

}   // namespace

TEST_F(WatchdogTest, TheAnswersOfTheChecksDecideWhenTheClientGoesOffline)
{
    struct Case {
        const char *answers;
        qint64 offlineAt;   // ms of the manual clock, -1: stays online
        int count;          // negative answers in a row at the end
        int interval;
        int logs;   // "Connection Timeount" entries
    } cases[] = {
        {"+", -1, 0, 120000, 0},
        {"---+", -1, 0, 120000, 3},       // three misses and an answer keep the client online
        {"----", 126000, 0, 120000, 3},   // the fourth miss in a row, 2 s apart: offline
        {"-x", 122000, 0, 120000, 1},     // a failing check: offline at once
        {"x", 120000, 0, 120000, 0},
        {"--+--", -1, 2, 2000, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answers);
        TearDown();
        SetUp();
        for (const char *a = c.answers; *a; ++a) answers << *a;
        qint64 wentOffline = -1;
        const qint64 t0 = clock.Now();
        watchdog->StartReconnect = [&] {
            ++reconnects;
            wentOffline = clock.Now() - t0;
            EXPECT_FALSE(clock.IsRunning(watchdog->tmrCheckConnection)) << "no check while the reconnection runs";
        };
        EXPECT_EQ(watchdog->tmrCheckConnection->Interval(), 120000);
        for (int step = 0; step < 1000 && checks < int(strlen(c.answers)); ++step) clock.Advance(500);
        EXPECT_EQ(wentOffline, c.offlineAt);
        EXPECT_EQ(watchdog->Offline(), c.offlineAt >= 0);
        EXPECT_EQ(reconnects, c.offlineAt >= 0 ? 1 : 0);
        EXPECT_EQ(states, c.offlineAt >= 0 ? QList<bool>{false} : QList<bool>{});
        EXPECT_EQ(watchdog->iDiscCount, c.count);
        EXPECT_EQ(watchdog->tmrCheckConnection->Interval(), c.interval);
        EXPECT_TRUE(clock.IsRunning(watchdog->tmrCheckConnection));
        EXPECT_EQ(logged.count(QStringLiteral("Connection Timeount")), c.logs);
    }
}

TEST_F(WatchdogTest, OfflineTheWordBlinksTheBalloonWarnsNoCheckRunsAndAClickReconnects)
{
    answers << 'x';
    clock.Advance(120000);
    ASSERT_TRUE(watchdog->Offline());
    ASSERT_EQ(ui.Balloons.size(), 1);
    EXPECT_TRUE(ui.Balloons[0].endsWith(QStringLiteral("|250,700|8000"))) << ui.Balloons[0].toStdString();
    clock.Advance(1500);
    EXPECT_EQ(blinks, (QStringList{"Black", "Red", "Black"}));
    // While offline the watchdog does not ask the server.
    answers << '+';
    clock.Advance(240000);
    EXPECT_EQ(checks, 1);
    watchdog->StatusPanelClick();
    EXPECT_EQ(reconnects, 2);

    // The reconnection reports success: the blink stops, the balloon goes, the checks resume.
    blinks.clear();
    watchdog->ConnectionStateChanged(true);
    EXPECT_FALSE(watchdog->Offline());
    EXPECT_EQ(ui.Balloons.last(), QStringLiteral("hide"));
    EXPECT_EQ(watchdog->OfflinePhase, QStringLiteral("Red"));
    clock.Advance(120000);
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(blinks.size() <= 1);
    watchdog->StatusPanelClick();   // online: nothing
    EXPECT_EQ(reconnects, 2);
}

TEST_F(WatchdogTest, TheTrayHidesTheWindowAndADoubleClickTogglesIt)
{
    TForm main(nullptr);
    main.Show();
    TTrayIcon tray(nullptr, &main);
    ASSERT_TRUE(tray.TrayIn());
    EXPECT_TRUE(ui.TrayShown);
    EXPECT_FALSE(main.Visible());
    EXPECT_TRUE(tray.bTrayStatusMinimize);
    ui.OnMouse(TTrayMouse::LeftDoubleClick, 5, 5);
    EXPECT_TRUE(main.Visible());
    EXPECT_FALSE(ui.TrayShown);
    EXPECT_FALSE(tray.bTrayStatusMinimize);
    // Shown: a double click hides it again; the right button brings the menu at the mouse.
    tray.TrayMessage(TTrayMouse::LeftDoubleClick, 5, 5);
    EXPECT_FALSE(main.Visible());
    ui.OnMouse(TTrayMouse::RightDown, 40, 30);
    EXPECT_EQ(ui.Popups, QList<QString>{QStringLiteral("PopUPShowProject@40,30")});
    tray.PopUPShowProject->Items()->Items(0)->Click();   // "Проекти"
    EXPECT_TRUE(main.Visible());

    // A desktop without a notification area: the window goes to the task bar and stays reachable.
    ui.HasTray = false;
    EXPECT_FALSE(tray.TrayIn());
    EXPECT_TRUE(main.Visible());
    EXPECT_EQ(main.WindowState(), wsMinimized);
    EXPECT_FALSE(tray.bTrayStatusMinimize);
}

// ---- against a server ------------------------------------------------------------------------------------------

namespace {
class WatchdogServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("watchdog"));
        SetUIService(&trayUi);
        trayUi.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        TfReconnect::SetRetryInterval(5000);
    }
    void TearDown() override
    {
        EXPECT_EQ(trayUi.PendingExpectations(), 0) << "expected dialogs were not shown";
        if (window) FreeComponentNow(window);
        Application()->SetMainForm(nullptr);
        ScreenServerTest::TearDown();
    }
    // A window watched by the product's watchdog: the data module's check, its reconnection.
    void watch()
    {
        window = new TWatchedWindow(nullptr);
        Application()->SetMainForm(window);
        window->Watchdog = new TConnectionWatchdog(window);
    }
    TTrayUIService trayUi;
    TWatchedWindow *window = nullptr;
};
}   // namespace

TEST_F(WatchdogServerTest, ALostServerPutsTheClientOfflineAndItsReturnBringsItBackOnline)
{
    writeIni();
    ASSERT_NO_FATAL_FAILURE(connectAs());
    watch();
    TConnectionWatchdog *wd = window->Watchdog;

    clock.Advance(120000);
    EXPECT_FALSE(wd->Offline());
    EXPECT_TRUE(window->States.isEmpty());

    const quint16 port = server->Port();
    server->Stop();
    trayUi.ExpectModal(
        [&](TCustomForm *form) {
            auto *d = static_cast<TfReconnect *>(form);
            EXPECT_EQ(window->States, QList<bool>{false});
            EXPECT_TRUE(wd->Offline());
            EXPECT_EQ(d->State(), TfReconnect::TState::Waiting);
            server->Options().Port = port;
            server->Start();
            clock.Advance(5000);
            EXPECT_EQ(d->State(), TfReconnect::TState::Reconnected);
            d->btnCancel->Click();
        },
        QStringLiteral("TfReconnect"));
    clock.Advance(120000);
    EXPECT_EQ(window->States, (QList<bool>{false, true}));
    EXPECT_FALSE(wd->Offline());
    EXPECT_EQ(wd->tmrCheckConnection->Interval(), 120000);
    EXPECT_TRUE(clock.IsRunning(wd->tmrCheckConnection));
    ASSERT_FALSE(trayUi.Balloons.isEmpty());
    EXPECT_EQ(trayUi.Balloons.last(), QStringLiteral("hide"));

    // Online again on a logged-in session: the next check answers.
    clock.Advance(120000);
    EXPECT_FALSE(wd->Offline());
    EXPECT_EQ(window->States.size(), 2);
    EXPECT_TRUE(dm->GetServerMethods()->CheckConnection());
}

TEST_F(WatchdogServerTest, ACallBetweenALostLinkAndTheNextCheckOpensNoNewSessionAndTheCheckReconnects)
{
    writeIni();
    ASSERT_NO_FATAL_FAILURE(connectAs());
    watch();
    TConnectionWatchdog *wd = window->Watchdog;
    const quint16 port = server->Port();
    server->Stop();
    server->Options().Port = port;
    server->Start();

    // A call made before the next check (a timer's, a screen's) fails and opens nothing: a new session would not be
    // logged in, every call would be refused on it, and the check would pass on it.
    EXPECT_THROW(dm->GetServerMethods()->CheckConnection(), ENetError);
    EXPECT_THROW(dm->GetServerMethods(), ENetError);
    EXPECT_TRUE(dm->SessionLost());
    TfReconnect::TState state = TfReconnect::TState::Attempting;
    trayUi.ExpectModal(
        [&](TCustomForm *form) {
            state = static_cast<TfReconnect *>(form)->State();
            static_cast<TfReconnect *>(form)->btnCancel->Click();
        },
        QStringLiteral("TfReconnect"));
    clock.Advance(120000);
    EXPECT_EQ(state, TfReconnect::TState::Reconnected);
    EXPECT_EQ(window->States, (QList<bool>{false, true}));
    EXPECT_FALSE(wd->Offline());
    EXPECT_FALSE(dm->SessionLost());
    // The reconnection logged in again: the server answers what only a logged-in session may ask.
    QString provider;
    EXPECT_NO_THROW(dm->GetServerMethods()->CreateDynamicProvider(provider, true));
    EXPECT_FALSE(provider.isEmpty());
}

TEST_F(WatchdogServerTest, AStoppedWaitForACheckTheServerNeverAnswersHandsOverToTheReconnection)
{
    TScriptedServer scripted;
    for (const char *name : {"GetSessionId", "CheckConnection", "SetDBCustomConnection", "LogIn", "RegisterClient"})
        scripted.Publish(ServerMethod(ServerMethodIndex(name)));
    std::atomic<int> sessions{0}, checkCalls{0};
    const QCborValue u(QCborSimpleType::Undefined);
    scripted.On(QStringLiteral("GetSessionId"), [&](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer({}, QStringLiteral("S%1").arg(++sessions));
    });
    scripted.On(QStringLiteral("CheckConnection"), [&](const TScriptedServer::TCall &) {
        // The first check is never answered; the server of the new connection answers.
        return ++checkCalls == 1 ? TScriptedServer::Silent() : TScriptedServer::Answer({}, true);
    });
    scripted.On(QStringLiteral("SetDBCustomConnection"), [&](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer({u, u}, 0);
    });
    scripted.On(QStringLiteral("LogIn"), [&](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer({u, u, u, u, u, QStringLiteral("SALES"), QCborArray{}, QCborArray{}}, 0);
    });
    scripted.On(QStringLiteral("RegisterClient"), [&](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer({QStringLiteral("S-new"), u, u, QString()}, 0);
    });

    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(scripted.Port()).toUtf8());
    ini.close();
    dm = std::make_unique<TDM>();
    auto &sql = dynamic_cast<TDMSQLConnection &>(dm->dsConnection());
    TNetWaitSettings wait;
    wait.BusyDelay = 0.05;
    wait.OfferStopAfter = 0.2;
    wait.DeadTime = 30;
    sql.SetWaitSettings(wait);
    ASSERT_TRUE(dm->SetUpRemoteCon());
    LocalData.UserId = QStringLiteral("DEMO");
    LocalData.LoginPass = TDM::GetMD5String(QStringLiteral("demo"));
    LocalData.BGId = QStringLiteral("1");
    LocalData.CompanyID = QStringLiteral("1");
    LocalData.LanguageID = QStringLiteral("BUL");
    LocalData.ConString = QStringLiteral("Data Source=x;Initial Catalog=demo;");
    watch();
    TConnectionWatchdog *wd = window->Watchdog;

    bool stopped = false;
    trayUi.ExpectModal(
        [&](TCustomForm *form) {
            auto *w = static_cast<TfWaitWindow *>(form);
            QElapsedTimer t;
            t.start();
            while (!w->btnStop->Visible() && t.elapsed() < 5000) w->Tick(20);
            ASSERT_TRUE(w->btnStop->Visible());
            stopped = true;
            w->btnStop->Click();
        },
        QStringLiteral("TfWaitWindow"));
    TfReconnect::TState state = TfReconnect::TState::Attempting;
    trayUi.ExpectModal(
        [&](TCustomForm *form) {
            auto *d = static_cast<TfReconnect *>(form);
            state = d->State();
            EXPECT_EQ(d->Attempts(), 1);
            d->btnCancel->Click();
        },
        QStringLiteral("TfReconnect"));
    clock.Advance(120000);

    EXPECT_TRUE(stopped);
    EXPECT_EQ(state, TfReconnect::TState::Reconnected);
    EXPECT_EQ(window->States, (QList<bool>{false, true}));
    EXPECT_FALSE(wd->Offline());
    EXPECT_EQ(LocalData.SessionID, QStringLiteral("S-new"));
    ASSERT_EQ(scripted.Calls(QStringLiteral("LogIn")).size(), 1);
    const TScriptedServer::TCall login = scripted.Calls(QStringLiteral("LogIn")).first();
    EXPECT_EQ(login.Params.at(0).toString(), QStringLiteral("DEMO"));
    EXPECT_EQ(login.Params.at(1).toString(), TDM::GetMD5String(QStringLiteral("demo")));
    EXPECT_EQ(scripted.Calls(QStringLiteral("SetDBCustomConnection")).first().Params.at(0).toString(),
              QStringLiteral("Data Source=x;Initial Catalog=demo;"));
}
}
