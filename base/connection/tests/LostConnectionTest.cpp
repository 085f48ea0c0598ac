// Logins against a scripted server of one company with one object. Above all a session whose link goes right
// after the server accepted its login, or later: the server answers LogIn and then closes the connection or stops
// answering. No code may keep a proxy that a reopened connection freed, and a session that had logged in never
// turns silently into one that is not logged in.
#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "platform/net/NetErrors.h"
#include "platform/net/ScriptedServer.h"
#include "platform/net/ServerMethodsCatalogue.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"

#include "platform/rtl/StringList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Application.h"
#include "testkit/TestFolder.h"

#include <QtCore/QCborArray>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace LostConnectionTestUnit {

namespace {

const QCborValue kU{QCborSimpleType::Undefined};

enum class TLogin { Dialog, CommandLine, AfterLogin };
enum class TLoss { Close, Stall };

struct TLostCase {
    const char *name;
    TLogin login;
    TLoss loss;
    // The call that meets the lost link: the first after the accepted LogIn, or the last step of the login (the
    // user settings' provider), after which today's steps still asked for the proxy again.
    const char *lostAt;
};

QCborArray rowsOf(const QCborValue &id, const QCborValue &text)
{
    QCborArray row;
    row.append(id);
    row.append(text);
    QCborArray rows;
    rows.append(row);
    return rows;
}

// Every call connection asks for its session id first (the callback channel has a connection of its own).
int sessionsOpened(const TScriptedServer &server)
{
    return server.Count(QStringLiteral("call"), QStringLiteral("GetSessionId"));
}

QCborArray leading(int n, const QCborValue &last)
{
    QCborArray p;
    for (int i = 0; i < n; ++i) p.append(kU);
    p.append(last);
    return p;
}

class LostConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        tmp = MakeTestFolder(QStringLiteral("lostlink"));
        ASSERT_TRUE(tmp->isValid());
        root = tmp->path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        QDir().mkpath(root + QStringLiteral("bin"));
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        previousUI = SetUIService(&ui);
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        LocalData = TLocalData();
        AutoLoginData = TAutoLoginData();
        doExit = false;
    }
    void TearDown() override
    {
        EXPECT_EQ(ui.PendingExpectations(), 0) << "expected dialogs were not shown";
        SetUIService(previousUI);
        SetWriteToLogHook(nullptr);
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        SetLoginCommandLine(QStringList());
        LocalData = TLocalData();
        Application()->ProcessMessages();
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
    }

    // A server that lists one company, object, user and language, accepts every LogIn and answers every other
    // call; `lostAt`, once called after the first accepted LogIn, closes the connection or goes silent.
    void script(TScriptedServer &server, const TLostCase &c)
    {
        for (const char *name :
             {"GetSessionId", "GetCompaniesList", "GetBGroupsList", "GetUsersList", "GetLanguagesList", "LogIn",
              "Get_ServerName", "GetConnectionString", "RequestValue", "CreateDynamicProvider", "CheckConnection"})
            server.Publish(ServerMethod(ServerMethodIndex(name)));
        auto lost = std::make_shared<std::atomic<bool>>(false);
        auto accepted = std::make_shared<std::atomic<bool>>(false);
        const TLoss loss = c.loss;
        const QString lostAt = QString::fromLatin1(c.lostAt);
        // The reply of a call that is not the lost one: the lost one closes or falls silent, once.
        auto reply = [=](const QString &method, TScriptedServer::TReply normal) {
            if (method == lostAt && *accepted && !lost->exchange(true))
                return loss == TLoss::Close ? TScriptedServer::CloseSocket() : TScriptedServer::Silent();
            return normal;
        };
        auto sessions = std::make_shared<std::atomic<int>>(0);
        server.On(QStringLiteral("GetSessionId"), [sessions](const TScriptedServer::TCall &) {
            return TScriptedServer::Answer({}, QStringLiteral("S%1").arg(++*sessions));
        });
        server.On(QStringLiteral("GetCompaniesList"), [](const TScriptedServer::TCall &) {
            return TScriptedServer::Answer(leading(0, rowsOf(QStringLiteral("1"), QStringLiteral("Firm"))), 0);
        });
        server.On(QStringLiteral("GetBGroupsList"), [](const TScriptedServer::TCall &) {
            return TScriptedServer::Answer(leading(1, rowsOf(QStringLiteral("1"), QStringLiteral("Office"))), 0);
        });
        server.On(QStringLiteral("GetUsersList"), [](const TScriptedServer::TCall &) {
            return TScriptedServer::Answer(leading(2, rowsOf(QStringLiteral("DEMO"), 0)), 0);
        });
        server.On(QStringLiteral("GetLanguagesList"), [](const TScriptedServer::TCall &) {
            return TScriptedServer::Answer(leading(0, rowsOf(QStringLiteral("BUL"), QString::fromUtf8("БЪЛГАРСКИ"))),
                                           0);
        });
        server.On(QStringLiteral("LogIn"), [accepted](const TScriptedServer::TCall &) {
            *accepted = true;
            return TScriptedServer::Answer({kU, kU, kU, kU, kU, QStringLiteral("SALES"), QCborArray{}, QCborArray{}},
                                           0);
        });
        for (const char *name : {"Get_ServerName", "GetConnectionString"})
            server.On(QString::fromLatin1(name), [=](const TScriptedServer::TCall &call) {
                return reply(call.Method, TScriptedServer::Answer({}, QStringLiteral("srv")));
            });
        server.On(QStringLiteral("RequestValue"), [=](const TScriptedServer::TCall &call) {
            return reply(call.Method, TScriptedServer::Answer({kU, kU, kU, kU, kU, kU}, 0));
        });
        server.On(QStringLiteral("CreateDynamicProvider"), [=](const TScriptedServer::TCall &call) {
            return reply(call.Method, TScriptedServer::Answer({QStringLiteral("dsp1"), kU}, 0));
        });
        server.On(QStringLiteral("CheckConnection"), [=](const TScriptedServer::TCall &call) {
            return reply(call.Method, TScriptedServer::Answer({}, true));
        });
    }

    std::unique_ptr<TDM> connectedTo(TScriptedServer &server)
    {
        QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(server.Port()).toUtf8());
        f.close();
        auto dm = std::make_unique<TDM>();
        // A dead peer is noticed after a fraction of a second; no busy window comes in between.
        TNetWaitSettings wait;
        wait.DeadTime = 0.3;
        wait.BusyDelay = 30;
        dynamic_cast<TDMSQLConnection &>(dm->dsConnection()).SetWaitSettings(wait);
        EXPECT_TRUE(dm->SetUpRemoteCon());
        return dm;
    }

    void expectDialogLogin()
    {
        ui.ExpectModal(
            [](TCustomForm *f) {
                auto *dlg = dynamic_cast<TfLogin *>(f);
                ASSERT_NE(dlg, nullptr);
                for (auto [combo, id] :
                     {std::pair{dlg->cbCompany, QStringLiteral("1")}, std::pair{dlg->cbObject, QStringLiteral("1")},
                      std::pair{dlg->cbUser, QStringLiteral("DEMO")}}) {
                    const int before = combo->ItemIndex();
                    TfLogin::SelectCombo(combo, id);
                    ASSERT_GE(combo->ItemIndex(), 0);
                    if (combo->ItemIndex() != before) combo->OnChange(combo);
                }
                dlg->ebPassword->SetText(QStringLiteral("demo"));
                dlg->btnOk->Click();
            },
            QStringLiteral("TfLogin"));
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QString root;
    QStringList logged;
    TScriptedUIService ui;
    TUIService *previousUI = nullptr;
};

TEST_F(LostConnectionTest, ALinkLostAfterTheAcceptedLoginEndsTheLoginOrWaitsForTheReconnectionNeverANewSession)
{
    const TLostCase cases[] = {
        {"dialog, closed at the first step", TLogin::Dialog, TLoss::Close, "Get_ServerName"},
        {"dialog, silent at the first step", TLogin::Dialog, TLoss::Stall, "Get_ServerName"},
        {"dialog, closed at the last step", TLogin::Dialog, TLoss::Close, "CreateDynamicProvider"},
        {"dialog, silent at the last step", TLogin::Dialog, TLoss::Stall, "CreateDynamicProvider"},
        {"command line, closed at the first step", TLogin::CommandLine, TLoss::Close, "RequestValue"},
        {"command line, silent at the first step", TLogin::CommandLine, TLoss::Stall, "RequestValue"},
        {"command line, closed at the last step", TLogin::CommandLine, TLoss::Close, "CreateDynamicProvider"},
        {"command line, silent at the last step", TLogin::CommandLine, TLoss::Stall, "CreateDynamicProvider"},
        {"after the login, closed", TLogin::AfterLogin, TLoss::Close, "CheckConnection"},
        {"after the login, silent", TLogin::AfterLogin, TLoss::Stall, "CheckConnection"},
    };
    for (const TLostCase &c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer server;
        script(server, c);
        std::unique_ptr<TDM> dm = connectedTo(server);
        ASSERT_EQ(sessionsOpened(server), 1);
        LocalData = TLocalData();

        switch (c.login) {
        case TLogin::Dialog:
            expectDialogLogin();
            ui.ExpectMessage(mrOk, QString::fromUtf8("Не е установена връзка към сървъра"));
            EXPECT_FALSE(dm->ManualServerLogin());
            // Nothing is remembered of a login that did not come through.
            {
                TStringList user;
                GetSectionFromIni(CorvanClientINIFileName, QStringLiteral("User"), user);
                EXPECT_EQ(user.Count(), 0);
            }
            break;
        case TLogin::CommandLine:
            SetLoginCommandLine({QStringLiteral("-u"), QStringLiteral("DEMO"), QStringLiteral("-p"),
                                 QStringLiteral("demo"), QStringLiteral("-c"), QStringLiteral("1"),
                                 QStringLiteral("-b"), QStringLiteral("1")});
            EXPECT_FALSE(dm->AutoServerLogin());
            break;
        case TLogin::AfterLogin:
            expectDialogLogin();
            ASSERT_TRUE(dm->ManualServerLogin());
            EXPECT_FALSE(dm->SessionLost());
            EXPECT_THROW(dm->GetServerMethods()->CheckConnection(), ENetError);
            break;
        }

        // The session is lost, and stays so: no call opens a new session that is not logged in, so the watchdog's
        // check fails and the reconnection comes.
        EXPECT_TRUE(dm->SessionLost());
        EXPECT_THROW(dm->GetServerMethods(), ENetError);
        EXPECT_EQ(sessionsOpened(server), 1);
        EXPECT_EQ(server.Count(QStringLiteral("call"), QStringLiteral("LogIn")), 1);

        // The reconnection's way: the connection set up again, and the new session logs in before anything else.
        ASSERT_TRUE(dm->SetUpRemoteCon());
        EXPECT_FALSE(dm->SessionLost());
        EXPECT_EQ(sessionsOpened(server), 2);
        QString rights;
        Variant extra =
            VarArrayOf({Variant(QStringLiteral("pc")), Variant(QStringLiteral("user")), Variant(QStringLiteral("1"))});
        Variant conf;
        EXPECT_EQ(dm->GetServerMethods()->LogIn(QStringLiteral("DEMO"), TDM::GetMD5String(QStringLiteral("demo")),
                                                QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("BUL"), rights,
                                                extra, conf),
                  0);
        EXPECT_TRUE(dm->GetServerMethods()->CheckConnection());
        EXPECT_FALSE(dm->SessionLost());
        EXPECT_EQ(sessionsOpened(server), 2);
        dm.reset();
    }
}

TEST_F(LostConnectionTest, ACompanyWithOneObjectHasItChosen)
{
    TScriptedServer server;
    script(server, TLostCase{"nothing lost", TLogin::Dialog, TLoss::Close, "none"});
    std::unique_ptr<TDM> dm = connectedTo(server);
    // Chosen in the dialog: the company's change chooses its only object and lists that object's users.
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfLogin *>(f);
            ASSERT_NE(dlg, nullptr);
            ASSERT_EQ(TfLogin::Selected(dlg->cbCompany), nullptr);
            dlg->cbCompany->SetItemIndex(0);
            dlg->cbCompany->OnChange(dlg->cbCompany);
            ASSERT_NE(TfLogin::Selected(dlg->cbObject), nullptr);
            EXPECT_EQ(TfLogin::Selected(dlg->cbObject)->id, QStringLiteral("1"));
            EXPECT_EQ(dlg->cbUser->Items()->ToStringList(), QStringList{QStringLiteral("DEMO")});
            TfLogin::SelectCombo(dlg->cbUser, QStringLiteral("DEMO"));
            dlg->cbUser->OnChange(dlg->cbUser);
            dlg->ebPassword->SetText(QStringLiteral("demo"));
            dlg->btnOk->Click();
        },
        QStringLiteral("TfLogin"));
    ASSERT_TRUE(dm->ManualServerLogin());
    EXPECT_EQ(LocalData.BGId, QStringLiteral("1"));
    ASSERT_EQ(server.Calls(QStringLiteral("LogIn")).size(), 1);
    EXPECT_EQ(server.Calls(QStringLiteral("LogIn")).first().Params.at(2).toString(), QStringLiteral("1"));

    // Remembered without an object: the dialog opens with the only one chosen.
    QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n[User]\nUser=DEMO\nObject=\nCompany=1\n"
                           "Language=BUL\nLogInWidth=372\n")
                .arg(server.Port())
                .toUtf8());
    f.close();
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfLogin *>(f);
            ASSERT_NE(TfLogin::Selected(dlg->cbObject), nullptr);
            EXPECT_EQ(TfLogin::Selected(dlg->cbObject)->id, QStringLiteral("1"));
            dlg->btnCancel->Click();
        },
        QStringLiteral("TfLogin"));
    EXPECT_FALSE(dm->ManualServerLogin());
}

}   // namespace
}
