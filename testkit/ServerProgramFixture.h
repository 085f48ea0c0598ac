// Client screens against the server program itself (header only; the tests that include it link the base package):
// the program started on a free port over a fresh database with the package folders a test names, and a fixture
// that logs a client in against it. The test of a package made only for tests (corvan_package TEST_PACKAGE) uses
// it with the program and folders its build gives it.
#pragma once

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/Timer.h"
#include "platform/ui/UIService.h"
#include "testkit/Application.h"
#include "testkit/Screens.h"
#include "testkit/BusyWindow.h"
#include "testkit/TestFolder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

// The server program on a free loopback port over a fresh database, with the given package folders (none given: the
// program's own, those of the source tree), as scripts/run.sh starts it.
class ServerProgram {
public:
    ServerProgram(const QString &folder, const QString &program, const QString &packageDirs)
    {
        m_log = folder + QStringLiteral("/server.log");
        m_process.setProgram(program);
        QStringList arguments{QStringLiteral("--db"),         folder + QStringLiteral("/server.db"),
                              QStringLiteral("--port"),       QStringLiteral("0"),
                              QStringLiteral("--log"),        m_log,
                              QStringLiteral("--errors-only")};
        if (!packageDirs.isEmpty()) arguments << QStringLiteral("--packages") << packageDirs;
        m_process.setArguments(arguments);
        m_process.start();
        if (!m_process.waitForStarted(10000)) return;
        // The program prints its port once it listens, after the database was created.
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(120000)) out += m_process.readAllStandardOutput();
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

// A fixture of client screens against the server program: a settings home of its own, the scripted UI service, a
// manual clock, the client's ini pointing at the program; login() logs a user in through a data module and loads
// the menu tree (the rights). A package's test derives from it and calls SetUpProgram in its SetUp with the program
// and the package folders its build gives it (CORVAN_APPSERVER_EXE, CORVAN_TEST_SERVER_DIRS).
class ServerProgramTest : public ::testing::Test {
protected:
    // The server program the build puts beside the test executables.
    static QString ProgramBeside()
    {
        EnsureCoreApplication();
        return QCoreApplication::applicationDirPath() + QStringLiteral("/appserver");
    }
    void SetUpProgram(const QString &folder, const QString &program, const QString &packageDirs)
    {
        EnsureCoreApplication();
        tmp = MakeTestFolder(folder);
        ASSERT_TRUE(tmp->isValid());
        root = tmp->path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        QDir().mkpath(root + QStringLiteral("bin"));
        server = std::make_unique<ServerProgram>(tmp->path(), program, packageDirs);
        ASSERT_NE(server->Port(), 0) << "the server program did not start: " << server->Failure().toStdString();
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        previousUI = SetUIService(&ui);
        previousHost = SetTimerHost(&clock);
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        WaitOutBusyWindows(ui);
        busyTicker = std::make_unique<TBusyWindowTicker>();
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
        busyTicker.reset();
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
    std::unique_ptr<TBusyWindowTicker> busyTicker;
};
