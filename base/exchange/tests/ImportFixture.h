// Test support of the import readers: a scratch settings home with this unit's import log open, files written
// byte for byte or by the packaged spreadsheet writers (openpyxl, xlwt) through the system's Python, a definition
// from its text, and the records a reader gives, written compactly.
#pragma once

#include "base/exchange/uImportUtils.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringList.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// One ReadRecord answer and the reader's state after it.
struct TReadAnswer {
    int rc = 0;
    QString master;      // the master cells, "Field=Value" joined by "; " ("*" before a key cell, "+" a merge cell)
    QStringList lines;   // the detail lines, each as master
    QString err;
    bool end = false;
    int row = 0;   // CurrentRow
};

inline QString cellsText(const TImportLine &Line)
{
    QStringList out;
    for (const TImportCell &c : Line)
        out << QString(c.IsUnique ? QStringLiteral("*") : QString()) + (c.Merge ? QStringLiteral("+") : QString()) +
                c.FldName + QLatin1Char('=') + VarToStr(c.FldData);
    return out.join(QStringLiteral("; "));
}

// Reads until the reader says its data has ended (at most Max calls).
inline std::vector<TReadAnswer> readAll(TImportBase &Reader, int Max = 50)
{
    std::vector<TReadAnswer> out;
    while (!Reader.EndOfImportData && int(out.size()) < Max) {
        TImportLine master;
        TImportSet lines;
        TReadAnswer a;
        a.rc = Reader.ReadRecord(master, lines, a.err);
        a.master = cellsText(master);
        for (const TImportLine &l : lines) a.lines << cellsText(l);
        a.end = Reader.EndOfImportData;
        a.row = Reader.CurrentRow;
        out.push_back(a);
    }
    return out;
}

// The definition text of the sections given (empty ones left out).
inline QString definition(const QString &Options, const QString &Master, const QString &Detail = QString(),
                          const QString &Links = QString(), const QString &Defaults = QString())
{
    QString s;
    auto add = [&](const char *name, const QString &body) {
        if (!body.isEmpty()) s += QStringLiteral("[%1]%2[##%1]\r\n").arg(QLatin1String(name), body);
    };
    add("OPTIONS", Options);
    add("CDSMASTER", Master);
    add("CDSDETAIL", Detail);
    add("LINK_FIELDS_DESCR", Links);
    add("DEFAULT_SELECTOR", Defaults);
    return s;
}

class ImportFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp = MakeTestFolder(QStringLiteral("import"));
        ASSERT_TRUE(tmp->isValid());
        root = tmp->path() + u'/';
        QDir().mkpath(root + QStringLiteral("docs"));
        QDir().mkpath(root + QStringLiteral("bin"));
        QDir().mkpath(root + QStringLiteral("files"));
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        uImportUtils::ImportInitLog();
    }
    void TearDown() override
    {
        uImportUtils::ImportCloseLog();
        SetMyDocumentsDirOverride(QString());
        SetExecutablePath(QString());
    }
    QString file(const QString &Name) const { return root + QStringLiteral("files/") + Name; }
    QString write(const QString &Name, const QByteArray &Bytes) const
    {
        QFile f(file(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Bytes);
        return file(Name);
    }
    // The text in Windows-1251, lines joined by CR LF.
    QString writeAnsi(const QString &Name, const QStringList &Lines) const
    {
        return write(Name, StringToWin1251(Lines.join(QStringLiteral("\r\n"))));
    }
    // The whole error log of the import log so far.
    QString importErrors() const
    {
        QDir dir(root + QStringLiteral("docs/Corvan/ImportLog"));
        QString out;
        for (const QString &n : dir.entryList({QStringLiteral("*.LOG")}, QDir::Files))
            if (!n.startsWith(QLatin1String("Info_"))) {
                QFile f(dir.filePath(n));
                if (f.open(QIODevice::ReadOnly)) out += Win1251ToString(f.readAll());
            }
        return out;
    }
    // Runs a Python script with the system's interpreter (which has the packaged writers); Args follow it. Without
    // a script the first argument is the script's file.
    static void python(const char *Script, const QStringList &Args)
    {
        const QString exe = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
        QProcess p;
        p.start(exe, (Script ? QStringList{QStringLiteral("-c"), QString::fromUtf8(Script)} : QStringList()) + Args);
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    std::unique_ptr<TImportFilter> filter(const QString &Text, const QString &Schema = QString()) const
    {
        auto f = std::make_unique<TImportFilter>(10111);
        f->LoadImportParams(Text);
        f->DpSchema = Schema;
        return f;
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QString root;
};
