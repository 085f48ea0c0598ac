// Reconnection against the real application server over loopback: the server goes away under a logged-in client
// with an unsaved edit on a screen, comes back on the same database, and the reconnection dialog logs in again,
// has the screen make its providers anew and keeps the edit, which then saves.
#include "base/connection/uReconnect.h"

#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include "platform/net/ScriptedServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ReconnectTestUnit {

// A list screen of contragents to edit.
class TfReconnectProbe : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration ReconnectProbeDecl(typeid(TfReconnectProbe), R"~(
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster
)~");

namespace {

class ReconnectTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("reconnect"));
        registerProbes<TfReconnectProbe>();
    }
    void login(const char *user = "DEMO", const char *password = "demo")
    {
        ScreenServerTest::login(user, password);
        if (HasFatalFailure()) return;
        catalogueContragents(410, QStringLiteral("TfReconnectProbe"));
    }
    TfReconnectProbe *openProbe()
    {
        EXPECT_EQ(RequestForm(410, {so_Normal}), 0);
        return FindOpenScreen<TfReconnectProbe>();
    }
    // Opens the probe and leaves an unsaved edit of K-0005's city in its master.
    void openWithCity(const QString &city, TfReconnectProbe *&screen, TClientDataSet *&cds)
    {
        screen = openProbe();
        ASSERT_NE(screen, nullptr);
        cds = screen->cdsMaster;
        ASSERT_TRUE(cds->Locate("Code", Variant(QStringLiteral("K-0005")), {}));
        cds->Edit();
        cds->FieldByName("City_Name")->SetAsString(city);
        cds->Post();
    }
    // The server goes away: every connection of the client is cut.
    void stopServer()
    {
        port = server->Port();
        server->Stop();
    }
    // It comes back on the same port over the same database files.
    void startServer()
    {
        server->Options().Port = port;
        server->Start();
    }
    QString serverValue(const QString &select)
    {
        TTestClient admin(server->Port());
        EXPECT_EQ(admin.LogIn("SYSADMIN", "admin"), 0);
        return VarToStr(admin.Value(select));
    }
    static QStringList statusLines(TfReconnect *d) { return d->mStatus->Text().split(QStringLiteral("\r\n")); }
    static QList<TColor> runColors(TfReconnect *d)
    {
        QList<TColor> colors;
        for (const TTextColorRun &r : d->mStatus->ColorRuns())
            if (r.Bold) colors << r.Color;
        return colors;
    }

    quint16 port = 0;
};

}   // namespace

TEST_F(ReconnectTest, AServerThatComesBackOnTheSameDatabaseGetsTheUnsavedEditOfAnOpenScreen)
{
    login();
    TfReconnectProbe *screen = nullptr;
    TClientDataSet *cds = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithCity(QStringLiteral("Силистра"), screen, cds));
    ASSERT_EQ(cds->ChangeCount(), 1);
    const QString oldSession = LocalData.SessionID;

    stopServer();
    TfReconnect::TState inDialog = TfReconnect::TState::Attempting;
    QStringList linesWhileDown, linesAfter;
    QString closeCaption;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *d = dynamic_cast<TfReconnect *>(form);
            ASSERT_NE(d, nullptr);
            // The attempt made while the dialog was created found no server; the next waits for the timer.
            inDialog = d->State();
            EXPECT_EQ(d->Attempts(), 1);
            EXPECT_EQ(dm->dsConnection().Param(QStringLiteral("ConnectTimeout")), QStringLiteral("5000"))
                << "an attempt's connect is bounded more tightly";
            EXPECT_TRUE(clock.IsRunning(d->tmrReconnect));
            EXPECT_EQ(d->tmrReconnect->Interval(), 5000);
            linesWhileDown = statusLines(d);
            EXPECT_EQ(runColors(d), QList<TColor>{clRed});
            clock.Advance(5000);   // still down: a second failed attempt
            EXPECT_EQ(d->Attempts(), 2);
            EXPECT_EQ(d->State(), TfReconnect::TState::Waiting);

            startServer();
            clock.Advance(4999);
            EXPECT_EQ(d->Attempts(), 2) << "no attempt before the five seconds are over";
            clock.Advance(1);
            EXPECT_EQ(d->Attempts(), 3);
            EXPECT_EQ(d->State(), TfReconnect::TState::Reconnected);
            EXPECT_FALSE(clock.IsRunning(d->tmrReconnect));
            linesAfter = statusLines(d);
            EXPECT_EQ(runColors(d), (QList<TColor>{clRed, clRed, clGreen}));
            closeCaption = d->btnCancel->Caption();
            d->btnCancel->Click();
        },
        QStringLiteral("TfReconnect"));
    dm->TryReconnect();

    EXPECT_EQ(inDialog, TfReconnect::TState::Waiting);
    ASSERT_EQ(linesWhileDown.size(), 2);
    EXPECT_EQ(linesWhileDown[0], QStringLiteral("Нов опит за връзка след 5 секунди..."));
    EXPECT_TRUE(linesWhileDown[1].startsWith(QStringLiteral("[")));
    EXPECT_TRUE(linesWhileDown[1].endsWith(
        QStringLiteral("Възстановяване на връзката със сървъра Връзката със сървъра не може да бъде възстановена.")))
        << linesWhileDown[1].toStdString();
    ASSERT_EQ(linesAfter.size(), 4);   // the first line and one per attempt
    EXPECT_TRUE(linesAfter[3].endsWith(QStringLiteral("сървъра Връзката със сървъра е възстановена.")))
        << linesAfter[3].toStdString();
    EXPECT_EQ(closeCaption, QStringLiteral("Затвори"));
    EXPECT_FALSE(dm->Reconnecting());
    EXPECT_EQ(dm->pblReconnectFrm, nullptr);
    EXPECT_TRUE(logged.contains(QStringLiteral("Връзката със сървъра е възстановена.")))
        << logged.join('\n').toStdString();

    // A new session, registered; the screen has a new provider and still holds its edit.
    EXPECT_NE(LocalData.SessionID, oldSession);
    EXPECT_FALSE(LocalData.SessionID.isEmpty());
    EXPECT_FALSE(screen->pblUsedCDS[0].ProviderName.isEmpty());
    EXPECT_EQ(cds->ChangeCount(), 1);
    ASSERT_TRUE(cds->Locate("Code", Variant(QStringLiteral("K-0005")), {}));
    EXPECT_EQ(cds->FieldByName("City_Name")->AsString(), QStringLiteral("Силистра"));
    // Saved through the provider made after the reconnection.
    EXPECT_EQ(cds->ApplyUpdates(0), 0);
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(serverValue(QStringLiteral("SELECT City_Name FROM N_Contragent WHERE Code = 'K-0005' AND Comp_Id = '1'")),
              QStringLiteral("Силистра"));
    // Outside a reconnection the connect waits as long as ever.
    ASSERT_TRUE(dm->SetUpRemoteCon());
    EXPECT_EQ(dm->dsConnection().Param(QStringLiteral("ConnectTimeout")), QStringLiteral("12000000"));
}

TEST_F(ReconnectTest, ARefusedReLoginIsShownWithItsReasonAndNoFurtherAttemptIsMade)
{
    login();
    stopServer();
    startServer();
    // The password was changed on the server while the client was away.
    {
        TTestClient admin(server->Port());
        ASSERT_EQ(admin.LogIn("SYSADMIN", "admin"), 0);
        ASSERT_EQ(admin.S().ChangePassword(TDM::GetMD5String(QStringLiteral("new-secret")), QStringLiteral("DEMO"),
                                           TDM::GetMD5String(QString())),
                  0);
    }
    QStringList lines;
    TfReconnect::TState state = TfReconnect::TState::Attempting;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *d = static_cast<TfReconnect *>(form);
            state = d->State();
            lines = statusLines(d);
            EXPECT_FALSE(clock.IsRunning(d->tmrReconnect));
            clock.Advance(20000);
            EXPECT_EQ(d->Attempts(), 1);
            d->btnCancel->Click();
        },
        QStringLiteral("TfReconnect"));
    dm->TryReconnect();
    EXPECT_EQ(state, TfReconnect::TState::Refused);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Грешка при повторно влизане в системата")))
        << lines[2].toStdString();
    EXPECT_GT(lines[2].size(), QStringLiteral("Грешка при повторно влизане в системата").size())
        << "the reason follows";
    EXPECT_FALSE(dm->ConBroker().HasConnection());
}

TEST_F(ReconnectTest, AStartOverWhileTheDialogIsOpenUsesTheSameDialogAndCancelEndsTheAttempts)
{
    login();
    stopServer();
    int dialogs = 0;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            ++dialogs;
            auto *d = static_cast<TfReconnect *>(form);
            EXPECT_EQ(d->Attempts(), 1);
            dm->TryReconnect();   // the watchdog fires again: the same dialog starts over
            EXPECT_EQ(d->Attempts(), 2);
            EXPECT_EQ(dm->pblReconnectFrm, d);
            EXPECT_EQ(d->mStatus->Text().count(QStringLiteral("Нов опит за връзка след 5 секунди...")), 2);
            // Asked again while an attempt runs (its status line lets the request through): that attempt goes on alone.
            Application()->Queue([this] { dm->TryReconnect(); });
            clock.Advance(5000);
            EXPECT_EQ(d->Attempts(), 3);
            EXPECT_EQ(d->mStatus->Text().count(QStringLiteral("Нов опит за връзка след 5 секунди...")), 2);
            EXPECT_EQ(d->State(), TfReconnect::TState::Waiting);
            // Escape closes it; the running timer dies with it.
            QChar esc(27);
            d->OnKeyPress(d, esc);
            EXPECT_EQ(d->State(), TfReconnect::TState::Cancelled);
            EXPECT_FALSE(clock.IsRunning(d->tmrReconnect));
        },
        QStringLiteral("TfReconnect"));
    dm->TryReconnect();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(dm->Reconnecting());
    clock.Advance(60000);   // no attempt after the dialog closed
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

// A listener whose queue of unaccepted connections is full: a further connect to it waits for an answer that does
// not come (the system drops its request) until the connect's own time-out.
namespace {
class TFullListener {
public:
    explicit TFullListener(quint16 onPort)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        if (m_fd >= 0) ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(onPort);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        port = ntohs(a.sin_port);
        for (auto &f : m_fillers) {
            f = std::make_unique<QTcpSocket>();
            f->connectToHost(QStringLiteral("127.0.0.1"), port);
            f->waitForConnected(300);
        }
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), port);
        full = !probe.waitForConnected(300);
    }
    ~TFullListener()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    quint16 port = 0;
    bool full = false;

private:
    int m_fd = -1;
    std::unique_ptr<QTcpSocket> m_fillers[3];
};
}   // namespace

TEST_F(ReconnectTest, CancelGivesUpAConnectThatIsStillWaitingForTheServer)
{
    login();
    stopServer();
    std::unique_ptr<TFullListener> silent;
    TfReconnect::TState atClick = TfReconnect::TState::Reconnected, after = atClick;
    QString lastLineAtClick;
    qint64 attemptMs = -1;
    int attempts = 0;
    bool timerAfter = true;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *d = static_cast<TfReconnect *>(form);
            // The creation's attempt was refused at once; now the server's port takes no connection: the next
            // attempt's connect waits.
            silent = std::make_unique<TFullListener>(port);
            if (!silent->full) {
                d->btnCancel->Click();
                return;
            }
            // Cancel, pressed while the next attempt's connect waits (its status line is written by then).
            QTimer::singleShot(300, [&, w = TWeak<TfReconnect>(d)] {
                TfReconnect *d = w.get();
                if (!d) return;
                atClick = d->State();
                lastLineAtClick = statusLines(d).last();
                d->btnCancel->Click();
            });
            QElapsedTimer t;
            t.start();
            clock.Advance(5000);
            attemptMs = t.elapsed();
            after = d->State();
            attempts = d->Attempts();
            timerAfter = clock.IsRunning(d->tmrReconnect);
        },
        QStringLiteral("TfReconnect"));
    dm->TryReconnect();
    if (!silent->full) GTEST_SKIP() << "this system answers connects beyond a listener's queue";

    EXPECT_EQ(atClick, TfReconnect::TState::Attempting) << "the click came while the connect waited";
    EXPECT_TRUE(lastLineAtClick.endsWith(QStringLiteral("Възстановяване на връзката със сървъра")))
        << lastLineAtClick.toStdString();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(after, TfReconnect::TState::Cancelled);
    EXPECT_FALSE(timerAfter) << "no further attempt is planned";
    // The connect's own time-out is 5 s; the attempt ended soon after the click instead.
    EXPECT_LT(attemptMs, 3000);
    EXPECT_FALSE(dm->Reconnecting());
    EXPECT_FALSE(dm->dsConnection().ConnectWait) << "the dialog's check goes with the attempt";
}

// The server program itself: started, killed under the logged-in client, started again on the same database file.
namespace {
class ReconnectProcessTest : public ReconnectTest {
protected:
    void TearDown() override
    {
        stop();
        ReconnectTest::TearDown();
    }
    bool start()
    {
        proc = std::make_unique<QProcess>();
        proc->setProcessChannelMode(QProcess::MergedChannels);
        proc->setStandardOutputFile(tmp->path() + QStringLiteral("/process-server.log"), QIODevice::Append);
        proc->start(exe,
                    {QStringLiteral("--db"), tmp->path() + QStringLiteral("/process-demo.db"), QStringLiteral("--port"),
                     QString::number(processPort), QStringLiteral("--log"), QStringLiteral("-")});
        if (!proc->waitForStarted(10000)) return false;
        // Listening once a connection is taken (the first start creates the database).
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), processPort);
            if (probe.waitForConnected(200)) return true;
            if (proc->state() == QProcess::NotRunning) return false;
            QThread::msleep(50);
        }
        return false;
    }
    void stop()
    {
        if (!proc) return;
        proc->kill();
        proc->waitForFinished(5000);
        proc.reset();
    }
    QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/appserver");
    quint16 processPort = 0;
    std::unique_ptr<QProcess> proc;
};
}   // namespace

TEST_F(ReconnectProcessTest, AKilledServerProgramStartedAgainOnItsDatabaseGetsTheUnsavedEdit)
{
    if (!QFileInfo::exists(exe)) GTEST_SKIP() << "the server program is not built beside the tests";
    processPort = TScriptedServer::FreePort();
    ASSERT_NE(processPort, 0);
    ASSERT_TRUE(start());
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(processPort).toUtf8());
    ini.close();
    login();
    TfReconnectProbe *screen = nullptr;
    TClientDataSet *cds = nullptr;
    ASSERT_NO_FATAL_FAILURE(openWithCity(QStringLiteral("Добрич"), screen, cds));

    proc->kill();   // no goodbye: the process dies
    ASSERT_TRUE(proc->waitForFinished(5000));
    TfReconnect::TState first = TfReconnect::TState::Attempting, last = first;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *d = static_cast<TfReconnect *>(form);
            first = d->State();
            ASSERT_TRUE(start());
            clock.Advance(5000);
            last = d->State();
            d->btnCancel->Click();
        },
        QStringLiteral("TfReconnect"));
    dm->TryReconnect();
    EXPECT_EQ(first, TfReconnect::TState::Waiting);
    EXPECT_EQ(last, TfReconnect::TState::Reconnected);
    EXPECT_EQ(cds->ChangeCount(), 1);
    EXPECT_EQ(cds->ApplyUpdates(0), 0);
    TTestClient admin(processPort);
    ASSERT_EQ(admin.LogIn("SYSADMIN", "admin"), 0);
    EXPECT_EQ(VarToStr(admin.Value(
                  QStringLiteral("SELECT City_Name FROM N_Contragent WHERE Code = 'K-0005' AND Comp_Id = '1'"))),
              QStringLiteral("Добрич"));
}
}
