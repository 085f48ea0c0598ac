// A scratch settings folder for the outside-service tests: the client ini's [Services] section is written by the
// test; the documents folder and the ini name are restored afterwards. The Qt core application is made (the
// stand-in service's sockets need one).
#pragma once

#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "testkit/Application.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class ServicesFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        tmp = MakeTestFolder(QStringLiteral("services"));
        ASSERT_TRUE(tmp->isValid());
        root = tmp->path() + u'/';
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
    }

    void TearDown() override
    {
        SetMyDocumentsDirOverride(QString());
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
    }

    // Replaces the client ini with a [Services] section of these lines.
    void writeServices(const QStringList &lines)
    {
        QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Services]\r\n" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QString root;
};
