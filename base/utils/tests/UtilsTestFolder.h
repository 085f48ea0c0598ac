// A scratch "home" for the ini, log and registry tests: documents folder, program path and registry store all
// point into a fresh temporary folder, restored afterwards.
#pragma once

#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsRegistry.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Fixture whose SetUp points process-wide settings into the temporary folder and whose TearDown
// puts fixed values back. A derived fixture that overrides either method has to call this one too:
// first in its SetUp, so that later steps already see the new paths, and last in its TearDown.
class UtilsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp = MakeTestFolder(QStringLiteral("utilsA"));
        ASSERT_TRUE(tmp->isValid());
        root = tmp->path() + u'/';
        QDir().mkpath(root + QStringLiteral("docs"));
        QDir().mkpath(root + QStringLiteral("bin"));
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        SetRegistryStoreFile(root + QStringLiteral("config/Corvan/registry.ini"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
    }

    void TearDown() override
    {
        SetMyDocumentsDirOverride(QString());
        SetExecutablePath(QString());
        SetRegistryStoreFile(QString());
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
    }

    QString settingsDir() const { return root + QStringLiteral("docs/Corvan/"); }

    // A file that can't be opened reads as empty bytes, so a missing file and an empty one look
    // the same to the caller.
    static QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Creates the parent folders first. A failed ASSERT_TRUE leaves only this helper, so the
    // calling test goes on.
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }

    // Destroyed with the fixture object, hence after TearDown has reset the paths that point into
    // it.
    std::unique_ptr<QTemporaryDir> tmp;
    QString root;
};
