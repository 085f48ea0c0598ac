// The probe package against the server program as scripts/run.sh starts it, with this package's server folders
// added to the default ones: a client logs in through the data module, opens the sample list by its FormID, opens
// the card from the list's command row and reads the summary the package's server routine gave; a user without
// the right is refused the list.
#include "probe/samples/uBrProbeSampleList.h"
#include "probe/samples/uEdProbeSample.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/UIService.h"
#include "testkit/Application.h"
#include "testkit/Print.h"
#include "testkit/Screens.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// The server program on a free loopback port over a fresh database, with the folders the build gives this
// package's tests (the default package folders and this package's own).
class ServerProgram {
public:
    explicit ServerProgram(const QString &folder)
    {
        m_log = folder + QStringLiteral("/server.log");
        m_process.setProgram(QStringLiteral(CORVAN_APPSERVER_EXE));
        m_process.setArguments({QStringLiteral("--db"), folder + QStringLiteral("/probe.db"), QStringLiteral("--port"),
                                QStringLiteral("0"), QStringLiteral("--log"), m_log, QStringLiteral("--errors-only"),
                                QStringLiteral("--packages"), QStringLiteral(CORVAN_TEST_SERVER_DIRS)});
        m_process.start();
        if (!m_process.waitForStarted(10000)) return;
        // The program prints its port once it listens, after the database was created.
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(60000)) out += m_process.readAllStandardOutput();
        const QByteArray line = out.trimmed();
        if (line.startsWith("appserver listening on 127.0.0.1:"))
            m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
        else
            m_failure = QString::fromUtf8(out + m_process.readAllStandardError());
    }
    ~ServerProgram()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) m_process.kill();
    }
    quint16 Port() const { return m_port; }
    QString Failure() const { return m_failure; }
    QString Log() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QProcess m_process;
    QString m_log;
    QString m_failure;
    quint16 m_port = 0;
};

class ProbeSampleScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        tmp = MakeTestFolder(QStringLiteral("probe-samples"));
        ASSERT_TRUE(tmp->isValid());
        root = tmp->path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        QDir().mkpath(root + QStringLiteral("bin"));
        server = std::make_unique<ServerProgram>(tmp->path());
        ASSERT_NE(server->Port(), 0) << "the server program did not start: " << server->Failure().toStdString();
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        previousUI = SetUIService(&ui);
        previousHost = SetTimerHost(&clock);
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        LocalData = TLocalData();
        QFile ini(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(server->Port()).toUtf8());
    }
    void TearDown() override
    {
        FreeScreens();
        dm.reset();
        EXPECT_EQ(ui.PendingExpectations(), 0) << "expected dialogs were not shown";
        SetUIService(previousUI);
        SetTimerHost(previousHost);
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        SetLoginCommandLine(QStringList());
        LocalData = TLocalData();
        if (server && HasFailure()) std::fprintf(stderr, "server log:\n%s\n", server->Log().toUtf8().constData());
        server.reset();
    }
    // Logs the user into company 1 through a new data module and loads the menu tree (the rights).
    void login(const char *user, const char *password, const char *group)
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", user, "-p", password, "-c", "1", "-b", group, "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QString root;
    std::unique_ptr<ServerProgram> server;
    std::unique_ptr<TDM> dm;
    TScriptedUIService ui;
    TManualTimerHost clock;
    TUIService *previousUI = nullptr;
    TTimerHost *previousHost = nullptr;
};

}   // namespace

TEST_F(ProbeSampleScreensTest, TheListOpensTheCardWhichShowsTheServerRoutinesSummary)
{
    login("DEMO", "demo", "1");
    ASSERT_NE(GetRegisterFormClass("TfBrProbeSampleList"), nullptr);
    EXPECT_EQ(RequestForm(9510, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrProbeSampleList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Active());
    EXPECT_EQ(list->cdsMaster->RecordCount(), 3);   // company 1 only
    EXPECT_EQ(list->cdsMaster->FieldByName("Name")->DisplayLabel(), "Наименование");
    EXPECT_EQ(list->cdsMaster->FieldByName("Code")->AsString(), "П-001");   // ordered by code

    // Each sample's card, opened from the list's command row, shows what the routine summed of its readings.
    const struct {
        const char *code, *summary;
    } cases[] = {
        {"П-001", "Измервания: 3; сума: 22.75; последно: 11.04.2024"},
        {"П-002", "Измервания: 1; сума: 40.00; последно: 12.02.2024"},
        {"П-003", "Измервания: 0; сума: 0.00; последно: няма"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Code"), QString::fromUtf8(c.code)));
        ASSERT_TRUE(list->acOpenCard->Enabled());
        list->acOpenCard->Execute();
        auto *card = FindOpenScreen<TfEdProbeSample>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->GetFormCaller(), list);
        ASSERT_EQ(card->cdsMaster->RecordCount(), 1);
        EXPECT_EQ(card->cdsMaster->FieldByName("Code")->AsString(), QString::fromUtf8(c.code));
        EXPECT_EQ(card->lbSummary->Caption(), QString::fromUtf8(c.summary));
        card->Close();
        Application()->ProcessMessages();
        EXPECT_EQ(FindOpenScreen<TfEdProbeSample>(), nullptr);
    }
    EXPECT_FALSE(server->Log().contains(QLatin1String("ERROR"))) << server->Log().toStdString();
}

TEST_F(ProbeSampleScreensTest, TheListIsRefusedToAUserWithoutTheRight)
{
    // The list is there for the sales role...
    login("DEMO", "demo", "1");
    EXPECT_EQ(RequestForm(9510, {so_Normal}), 0);
    ASSERT_NE(FindOpenScreen<TfBrProbeSampleList>(), nullptr);
    FreeScreens();
    dm.reset();
    LocalData = TLocalData();
    // ...and refused to the store role, which has no probe screens.
    login("MARIA", "maria2024", "2");
    ui.ExpectMessage(mrOk, "9510");
    EXPECT_EQ(RequestForm(9510, {so_Normal}), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfBrProbeSampleList>(), nullptr);
}
