// The data module of the client against a scripted server, for the routines of this folder whose server answers a
// test decides (the lookups of the service-sale calculations, the warehouse check's answers): a settings home in a
// scratch folder, the scripted UI service, the error log's lines in `logged`, and `dm` connected to `server`. The
// test installs the handlers of the methods it publishes (publish) before it calls.
#pragma once

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/net/CborVariant.h"
#include "platform/net/ScriptedServer.h"
#include "platform/net/ServerMethodsCatalogue.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <memory>

class ScriptedDataModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp = MakeTestFolder(QStringLiteral("scripted-dm"));
        const QString root = tmp->path() + QLatin1Char('/');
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
        LocalData.CompanyID = QStringLiteral("1");
        LocalData.BGId = QStringLiteral("1");
        LocalData.UserId = QStringLiteral("DEMO");
        LocalData.PrecisionAmount = 2;
        LocalData.PrecisionPrice = 2;
        QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(server.Port()).toUtf8());
        f.close();
        publish("GetSessionId",
                [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, QStringLiteral("S1")); });
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
    }
    void TearDown() override
    {
        dm.reset();
        EXPECT_EQ(ui.PendingExpectations(), 0) << "expected dialogs were not shown";
        SetUIService(previousUI);
        SetWriteToLogHook(nullptr);
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        LocalData = TLocalData();
    }
    void publish(const char *method, TScriptedServer::THandler handler)
    {
        server.Publish(ServerMethod(ServerMethodIndex(method)));
        server.On(QString::fromLatin1(method), std::move(handler));
    }
    // A RequestValue answer: the value (Null: none) and the result (the rows found, -1 a failure).
    static TScriptedServer::TReply requestValueAnswer(const Variant &value, int result)
    {
        const QCborValue none(QCborSimpleType::Undefined);
        return TScriptedServer::Answer({none, none, none, none, VariantToCbor(value), none}, result);
    }
    int calls(const char *method) const { return int(server.Calls(QString::fromLatin1(method)).size()); }

    std::unique_ptr<QTemporaryDir> tmp;
    QStringList logged;
    TScriptedUIService ui;
    TUIService *previousUI = nullptr;
    TScriptedServer server;
    std::unique_ptr<TDM> dm;
};
