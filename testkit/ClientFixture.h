// A client against the real application server, for the tests of the base package and of packages (header only;
// the tests that include it link the base package and corvan_testkit_server): a settings home of its own
// (documents and program folders in a scratch folder), the scripted UI service, a manual clock for timers, the
// error log's messages collected in `logged`, and a server over fresh demo databases. A fixture derives from it,
// calls ClientServerTest::SetUp first and ClientServerTest::TearDown last.
#pragma once

#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/Timer.h"
#include "platform/ui/UIService.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "testkit/BusyWindow.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

class ClientServerTest : public ::testing::Test {
protected:
    // `folder` names the scratch folder.
    void SetUpClient(const QString &folder)
    {
        tmp = MakeTestFolder(folder);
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
        previousHost = SetTimerHost(&clock);
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        WaitOutBusyWindows(ui);
        busyTicker = std::make_unique<TBusyWindowTicker>();
        LocalData = TLocalData();
        server = std::make_unique<TTestAppServer>();
        ASSERT_TRUE(server->IsValid());
        server->GeneratedDemoRows = generatedDemoRows;
        server->Start();
    }
    // Set before SetUpClient for a server over the whole demo data (TTestAppServer::GeneratedDemoRows).
    bool generatedDemoRows = false;
    // Checks that every expected dialog was shown, puts the services back and stops the server (its log errors are
    // printed when the test failed).
    void TearDown() override
    {
        EXPECT_EQ(ui.PendingExpectations(), 0) << "expected dialogs were not shown";
        SetUIService(previousUI);
        SetTimerHost(previousHost);
        busyTicker.reset();
        SetWriteToLogHook(nullptr);
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        SetLoginCommandLine(QStringList());
        LocalData = TLocalData();
        if (!server) return;
        server->Stop();
        if (HasFailure())
            for (const QString &line : server->LogErrors())
                std::fprintf(stderr, "server: %s\n", line.toUtf8().constData());
    }
    QString iniPath() const { return root + QStringLiteral("docs/Corvan/CorvanClient.ini"); }
    // The client ini pointing at the server, with `extra` lines after its [Server] section.
    void writeIni(const QString &extra = QString())
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(server->Port()).toUtf8() +
                extra.toUtf8());
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QString root;
    QStringList logged;
    TScriptedUIService ui;
    TManualTimerHost clock;
    TUIService *previousUI = nullptr;
    TTimerHost *previousHost = nullptr;
    std::unique_ptr<TBusyWindowTicker> busyTicker;
    std::unique_ptr<TTestAppServer> server;
};
