// The busy window of long server calls: what it shows and when it offers to stop; and the data module's
// connection showing a long call through it against the scripted server (a late answer is waited for, a
// server working for ever is left when the user stops, a call before the login is bounded and can be
// cancelled at once, a missing UI never fails a call).
#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/WaitWindow.h"
#include "base/connection/uServerMethods.h"

#include "platform/net/NetErrors.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/ScriptedServer.h"
#include "platform/net/ServerMethodsCatalogue.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/BusyWindow.h"

#include <gtest/gtest.h>

#include <QtCore/QCborArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtCore/QThread>

// Its own scope: the test files of an executable are compiled together in batches.
namespace WaitWindowTestUnit {

namespace {

// A wait whose course the test sets: Poll answers from Over, StopOffered from Offered.
class TFakeWait : public INetWait {
public:
    bool Over = false;
    bool Offered = false;
    bool IsBounded = false;
    bool StoppedFlag = false;
    // Counts the calls of Poll, so that a test can tell that one timer interval made exactly one
    // poll.
    int Polls = 0;
    // True means that the wait goes on. The time argument is ignored and the answer comes at once,
    // so the tests do not sleep; after Over or Stop the answer is false.
    bool Poll(int) override
    {
        ++Polls;
        return !Over && !StoppedFlag;
    }
    double Elapsed() const override { return 12.4; }
    // Carries the class prefix that the window has to leave out of its caption.
    QString What() const override { return QStringLiteral("TrdmCorvan.PostSale"); }
    bool Bounded() const override { return IsBounded; }
    double Limit() const override { return 60; }
    // A bounded wait offers to stop from its beginning, any other only after the test sets
    // Offered.
    bool StopOffered() const override { return IsBounded || Offered; }
    void Stop() override { StoppedFlag = true; }
    bool Stopped() const override { return StoppedFlag; }
};

// Puts a scripted UI and hand-driven timers in place of the global ones for the length of one
// test. Time for the window's timer passes only when a test calls Advance.
class WaitWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Turns a failure reported by the scripted UI into a failure of the running test.
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        // The setters hand back what was installed before. TearDown has to put it back, or the
        // globals would point at members of a fixture that is already destroyed.
        previousUi = SetUIService(&ui);
        previousTimers = SetTimerHost(&timers);
    }
    void TearDown() override
    {
        SetTimerHost(previousTimers);
        SetUIService(previousUi);
    }
    TScriptedUIService ui;
    TUIService *previousUi = nullptr;
    TManualTimerHost timers;
    TTimerHost *previousTimers = nullptr;
};

TEST_F(WaitWindowTest, ShowsTheCallAndOffersToStopOnlyWhenTheWaitDoes)
{
    TFakeWait wait;
    TDMWaitObserver observer;
    // The script is registered first and runs later, inside observer.Wait, while the window is up.
    // An ASSERT in it leaves only the script; the test body goes on after Wait.
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *w = dynamic_cast<TfWaitWindow *>(form);
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->lblWhat->Caption().contains(QStringLiteral("PostSale")));
            EXPECT_FALSE(w->lblWhat->Caption().contains(QStringLiteral("TrdmCorvan.")));
            EXPECT_TRUE(w->lblElapsed->Caption().contains(QStringLiteral("12")));
            EXPECT_FALSE(w->btnStop->Visible());
            // Closing is refused while stopping is not offered; the wait goes on.
            w->Close();
            // False from the step means that the modal loop has to go on, so the window is still
            // open after the refused Close.
            EXPECT_FALSE(w->ModalLoopStep());
            EXPECT_FALSE(wait.StoppedFlag);
            // The timer polls the wait.
            const int polls = wait.Polls;
            timers.Advance(TDMWaitObserver::kPollIntervalMs);
            EXPECT_EQ(wait.Polls, polls + 1);
            // The window has to notice the offer by itself, so one more interval passes before the
            // button is looked at.
            wait.Offered = true;
            timers.Advance(TDMWaitObserver::kPollIntervalMs);
            EXPECT_TRUE(w->btnStop->Visible());
            EXPECT_EQ(w->btnStop->Caption(), QStringLiteral("Спри изчакването"));
            EXPECT_TRUE(w->lblStopHint->Visible());
            w->btnStop->Click();
        },
        QStringLiteral("TfWaitWindow"));
    observer.Wait(wait);
    EXPECT_TRUE(wait.StoppedFlag);
    // Shows that the window really came up; without this, a window that was never shown would
    // leave the checks of the script unrun.
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(WaitWindowTest, ClosesByItselfWhenTheWaitIsOver)
{
    TFakeWait wait;
    TDMWaitObserver observer;
    TModalResult seen = mrNone;
    ui.ExpectModal([&](TCustomForm *form) {
        wait.Over = true;
        timers.Advance(TDMWaitObserver::kPollIntervalMs);
        // Read inside the script, while the form is certainly there, and compared after Wait has
        // returned.
        seen = form->ModalResult();
        EXPECT_TRUE(static_cast<TfWaitWindow *>(form)->Over());
    });
    observer.Wait(wait);
    EXPECT_EQ(seen, mrOk);
    EXPECT_FALSE(wait.StoppedFlag);
}

TEST_F(WaitWindowTest, BeforeTheLoginCancelIsOfferedAtOnceAndClosingCancels)
{
    TFakeWait wait;
    wait.IsBounded = true;
    TDMWaitObserver observer;
    ui.ExpectModal([&](TCustomForm *form) {
        auto *w = static_cast<TfWaitWindow *>(form);
        EXPECT_TRUE(w->btnStop->Visible());
        EXPECT_EQ(w->btnStop->Caption(), QStringLiteral("Отказ"));
        EXPECT_FALSE(w->lblStopHint->Visible());
        EXPECT_TRUE(w->lblWhat->Caption().startsWith(QStringLiteral("Свързване")));
        // In a bounded wait closing counts as cancelling, whereas the first test has the same
        // Close refused.
        w->Close();
    });
    observer.Wait(wait);
    EXPECT_TRUE(wait.StoppedFlag);
}

// The product's connection adapter against the scripted server.
class WaitingConnectionTest : public WaitWindowTest {
protected:
    // Starts a server that knows two methods, and opens the connection to it with waits short
    // enough for a test. The order matters: methods, wait settings and parameters are in place
    // before Open, and the proxy is made after it from the open connection.
    void SetUp() override
    {
        WaitWindowTest::SetUp();
        for (const char *name : {"LogIn", "GetSessionId"}) server.Publish(ServerMethod(ServerMethodIndex(name)));
        // A beat each 50 ms lies well under the DeadTime of 0.5 s below, so a server that is only
        // slow keeps showing that it is alive.
        server.SetHeartbeatInterval(0.05);
        server.On(QStringLiteral("LogIn"), [](const TScriptedServer::TCall &) {
            // Five undefined values stand for the inputs of LogIn, followed by rights, extra and
            // conf; the final 0 is the result that the LogIn helper expects.
            const QCborValue u(QCborSimpleType::Undefined);
            return TScriptedServer::Answer({u, u, u, u, u, QString(), u, u}, 0);
        });
        // Times are in seconds: the window is due after 50 ms and the offer to stop after 300 ms.
        // The delays of the scripted answers below are chosen against these numbers.
        TNetWaitSettings wait;
        wait.DeadTime = 0.5;
        wait.BusyDelay = 0.05;
        wait.OfferStopAfter = 0.3;
        conn.SetWaitSettings(wait);
        conn.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        conn.SetParam(QStringLiteral("Port"), QString::number(server.Port()));
        conn.SetParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("400"));
        conn.Open();
        proxy = std::make_unique<TrdmCorvanClient>(conn.SQLConnection().DBXConnection(), true);
    }
    // Ends the stage in which waits are bounded, so tests of the unbounded wait call it first. Its
    // ASSERT returns only from this helper and not from the test that called it.
    void LogIn()
    {
        QString rights;
        Variant extra, conf;
        ASSERT_EQ(proxy->LogIn("DEMO", "x", "1", "1", "BUL", rights, extra, conf), 0);
    }
    // Runs the ticks of the window as its timer would, until pred holds (bounded).
    static void tickUntil(TfWaitWindow *w, const std::function<bool()> &pred)
    {
        // After 5 s the loop gives up without reporting anything, so a test that relies on the
        // condition has to check it again afterwards.
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < 5000) w->Tick(20);
    }
    // Members are destroyed in reverse order: the proxy goes before the connection it was made
    // from, and the connection before the server.
    TScriptedServer server;
    TDMSQLConnection conn;
    std::unique_ptr<TrdmCorvanClient> proxy;
};

TEST_F(WaitingConnectionTest, LateAnswerIsShownAndTaken)
{
    LogIn();
    server.On(QStringLiteral("GetSessionId"), [](const TScriptedServer::TCall &) {
        // The answer comes after 0.8 s, later than the DeadTime of 0.5 s; the call survives
        // because the server's beats arrive in between.
        return TScriptedServer::AnswerLate(0.8, {}, QStringLiteral("S-late"));
    });
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *w = static_cast<TfWaitWindow *>(form);
            tickUntil(w, [&] { return w->Over(); });
            EXPECT_TRUE(w->Over());
            EXPECT_EQ(w->ModalResult(), mrOk);
        },
        QStringLiteral("TfWaitWindow"));
    EXPECT_EQ(proxy->GetSessionId(), QStringLiteral("S-late"));
    EXPECT_FALSE(conn.TransportLost());
}

// Tests that do not look at the busy window let it wait the call out unrecorded; one that names it still runs
// its own script.
TEST_F(WaitingConnectionTest, AnUnscriptedBusyWindowWaitsTheCallOutAndANamedOneRunsItsScript)
{
    LogIn();
    // No window is expected for the first call, although its answer at 0.3 s comes after the
    // BusyDelay of 0.05 s and the window is therefore due.
    WaitOutBusyWindows(ui);
    server.On(QStringLiteral("GetSessionId"), [](const TScriptedServer::TCall &) {
        return TScriptedServer::AnswerLate(0.3, {}, QStringLiteral("S-late"));
    });
    EXPECT_EQ(proxy->GetSessionId(), QStringLiteral("S-late"));
    EXPECT_TRUE(ui.ShownOf(TShownKind::Modal).isEmpty());
    EXPECT_TRUE(ui.Failures().isEmpty());

    bool scripted = false;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *w = static_cast<TfWaitWindow *>(form);
            tickUntil(w, [&] { return w->Over(); });
            // The call returns S-late whether or not the script runs, so only this flag tells the
            // two cases apart.
            scripted = true;
        },
        QStringLiteral("TfWaitWindow"));
    EXPECT_EQ(proxy->GetSessionId(), QStringLiteral("S-late"));
    EXPECT_TRUE(scripted);
    // Two calls were long enough for a window, but only the one named by the expectation is
    // recorded.
    EXPECT_EQ(ui.ShownOf(TShownKind::Modal).size(), 1);
}

TEST_F(WaitingConnectionTest, StoppingTheWaitForAServerWorkingForEverLosesTheConnectionWhichOpensAgain)
{
    LogIn();
    server.On(QStringLiteral("GetSessionId"), [](const TScriptedServer::TCall &) { return TScriptedServer::Hang(); });
    ui.ExpectModal([&](TCustomForm *form) {
        auto *w = static_cast<TfWaitWindow *>(form);
        // After the login the button is not there at first; clicking has to wait until
        // OfferStopAfter has passed.
        tickUntil(w, [&] { return w->btnStop->Visible(); });
        ASSERT_TRUE(w->btnStop->Visible());
        w->btnStop->Click();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(proxy->GetSessionId(), ENetError);
    // The lower bound leaves 50 ms of tolerance under the 300 ms of OfferStopAfter.
    EXPECT_GE(t.elapsed(), 250) << "stopping is offered after OfferStopAfter, not at once";
    EXPECT_TRUE(conn.TransportLost());
    // Opening again reaches the server on a new connection.
    const int before = server.Connections();
    conn.Open();
    EXPECT_FALSE(conn.TransportLost());
    // The server may count the new connection a moment after Open has returned, so the count is
    // polled for up to 3 s and not read once.
    QElapsedTimer accepted;
    accepted.start();
    while (server.Connections() < before + 1 && accepted.elapsed() < 3000) QThread::msleep(5);
    EXPECT_EQ(server.Connections(), before + 1);
}

// LogIn is left out on purpose of the steps here: that is what makes the wait bounded and shows
// the button without a delay.
TEST_F(WaitingConnectionTest, BeforeTheLoginTheWaitIsBoundedAndCancelEndsItAtOnce)
{
    server.On(QStringLiteral("GetSessionId"), [](const TScriptedServer::TCall &) { return TScriptedServer::Hang(); });
    ui.ExpectModal([&](TCustomForm *form) {
        auto *w = static_cast<TfWaitWindow *>(form);
        EXPECT_TRUE(w->btnStop->Visible());
        w->btnStop->Click();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(proxy->GetSessionId(), ENetError);
    // Under the 400 ms bound, so it was the click that ended the call and not the limit.
    EXPECT_LT(t.elapsed(), 300);
    EXPECT_TRUE(conn.TransportLost());

    // Without a user it ends by itself at the bound (CommunicationTimeout 400 ms), beats or not.
    conn.Open();
    // The old proxy was made from the connection that was lost, so a new one is made after Open.
    proxy = std::make_unique<TrdmCorvanClient>(conn.SQLConnection().DBXConnection(), true);
    // Without an observer no window appears and nobody can cancel, which leaves the limit as the
    // only end of a hanging call.
    conn.SetWaitObserver(nullptr);
    t.restart();
    EXPECT_THROW(proxy->GetSessionId(), ENetError);
    EXPECT_GE(t.elapsed(), 350);
    EXPECT_LT(t.elapsed(), 2000);
}

TEST_F(WaitingConnectionTest, AWindowThatCannotBeShownNeverFailsTheCall)
{
    LogIn();
    SetUIService(nullptr);   // the headless default refuses every dialog
    server.On(QStringLiteral("GetSessionId"), [](const TScriptedServer::TCall &) {
        return TScriptedServer::AnswerLate(0.3, {}, QStringLiteral("S-2"));
    });
    // The answer at 0.3 s is later than the BusyDelay of 0.05 s, so the window is attempted and
    // refused while the call is still under way.
    EXPECT_EQ(proxy->GetSessionId(), QStringLiteral("S-2"));
    SetUIService(&ui);
}

TEST_F(WaitingConnectionTest, TheDataModuleConnectsAgainAtTheCallAfterAStoppedWait)
{
    int sessions = 0;
    bool hang = false;
    // Both variables are captured by reference, so the test switches the server between calls.
    // Only answered calls are counted: S1 on the first connect, nothing for the hanging call, S2
    // on the second connect and S3 for the direct call at the end.
    server.On(QStringLiteral("GetSessionId"), [&](const TScriptedServer::TCall &) {
        return hang ? TScriptedServer::Hang() : TScriptedServer::Answer({}, QStringLiteral("S%1").arg(++sessions));
    });
    TDM dm;
    // The cast to a reference throws if the data module has another kind of connection, so the
    // settings cannot silently go nowhere.
    auto &sql = dynamic_cast<TDMSQLConnection &>(dm.dsConnection());
    TNetWaitSettings wait;
    wait.BusyDelay = 0.05;
    sql.SetWaitSettings(wait);
    dm.dsConnection().SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    dm.dsConnection().SetParam(QStringLiteral("Port"), QString::number(server.Port()));
    IDMServer *first = dm.ServerCalls();   // connects; the after-connect handler asked for the session
    EXPECT_EQ(sessions, 1);
    const int connections = server.Connections();

    hang = true;
    // Clicks at once without waiting for an offer, since no login was made on this connection.
    ui.ExpectModal([](TCustomForm *form) { static_cast<TfWaitWindow *>(form)->btnStop->Click(); });
    EXPECT_THROW(first->GetSessionId(), ENetError);
    EXPECT_TRUE(dm.dsConnection().TransportLost());

    hang = false;
    // Asking for the calls again is what connects anew, so the pointer is fetched once more and
    // the one from before the stop is not used.
    IDMServer *again = dm.ServerCalls();
    EXPECT_FALSE(dm.dsConnection().TransportLost());
    EXPECT_EQ(sessions, 2) << "a new session was asked for on the new connection";
    EXPECT_EQ(again->GetSessionId(), QStringLiteral("S3"));
    EXPECT_GT(server.Connections(), connections);
}

// A UI service whose modal loop is a nested Qt event loop, as the renderer's is.
class TEventLoopUIService : public TScriptedUIService {
public:
    int Modals = 0;
    // WaitForMoreEvents sleeps until some event arrives, so the loop depends on a real timer to
    // wake it; ModalLoopStep turns true once the form has its result.
    TModalResult RunModal(TCustomForm *form) override
    {
        ++Modals;
        while (!form->ModalLoopStep())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        return form->ModalResult();
    }
};

TEST_F(WaitingConnectionTest, WhileTheWindowWaitsTheEventLoopRunsAndItsTimerPollsTheCallToItsEnd)
{
    LogIn();
    TEventLoopUIService loopUi;
    SetUIService(&loopUi);
    // The hand-driven timers would not fire here, because nobody calls Advance while the nested
    // loop runs.
    SetTimerHost(previousTimers);   // real timers on the event loop
    int ticks = 0;
    QTimer other;   // some other work of the screen, e.g. a clock
    QObject::connect(&other, &QTimer::timeout, [&ticks] { ++ticks; });
    other.start(20);
    server.On(QStringLiteral("GetSessionId"), [](const TScriptedServer::TCall &) {
        return TScriptedServer::AnswerLate(0.6, {}, QStringLiteral("S-loop"));
    });
    EXPECT_EQ(proxy->GetSessionId(), QStringLiteral("S-loop"));
    EXPECT_EQ(loopUi.Modals, 1);
    // A 20 ms timer can tick about 30 times in the 0.6 s of the call; ten is enough to prove that
    // the loop ran and leaves room for a slow machine.
    EXPECT_GE(ticks, 10) << "other timers kept running while the call waited";
    SetTimerHost(&timers);
    // loopUi ends with this test body, before TearDown, so the global pointer must leave it here.
    SetUIService(&ui);
}

}   // namespace
}
