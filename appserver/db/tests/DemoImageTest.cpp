// The demo database built in memory once per process: the next in-memory open of the same build is a copy of it
// (Database.cpp, the demo images), exactly what a build gives, with everything a connection sets up; what the key
// misses (a guard, other routines, work limits) and a changed script or package build anew, and a failed build is
// not kept.
//
// A copy is told from a build by PRAGMA schema_version: a build counts every change of the schema, SQLite's backup
// sets the copy's to 1.
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"
#include "appserver/db/ProcedureRegistry.h"

#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DemoImageTestUnit {

namespace {

// A script folder of the test's own (a copy of the server's scripts): its key is new to the process.
std::unique_ptr<QTemporaryDir> scriptFolder()
{
    auto dir = MakeTestFolder(QStringLiteral("demo-image"));
    for (const char *f : {"schema.sql", "demo.sql"})
        QFile::copy(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql/") + QLatin1String(f),
                    dir->filePath(QLatin1String(f)));
    return dir;
}

qint64 schemaVersion(Database &db)
{
    return db.Query(QStringLiteral("PRAGMA schema_version")).rows.value(0).value(0).ToInt64();
}

bool built(Database &db)
{
    return schemaVersion(db) > 1;
}

// Every row of the text query, as one text each, sorted.
QStringList lines(Database &db, const QString &sql)
{
    QStringList out;
    for (const QList<Variant> &r : db.Query(sql).rows) out << VarToStr(r.value(0));
    out.sort();
    return out;
}

// The whole content of the main database: its catalogue, and each table's rows with their values quoted by SQLite
// (type and bytes exact).
QStringList content(Database &db)
{
    QStringList out = lines(db,
                            QStringLiteral("SELECT type || char(31) || name || char(31) || tbl_name || char(31) || "
                                           "ifnull(sql, '') FROM main.sqlite_master"));
    for (const QList<Variant> &t : db.Query(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' "
                                                           "ORDER BY name"))
                                       .rows) {
        const QString table = VarToStr(t.value(0));
        QStringList columns;
        for (const QList<Variant> &c :
             db.Query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {Variant(table)}).rows)
            columns << QStringLiteral("quote(\"%1\")").arg(VarToStr(c.value(0)));
        const QStringList rows = lines(
            db,
            QStringLiteral("SELECT %1 FROM main.\"%2\"").arg(columns.join(QStringLiteral(" || char(31) || ")), table));
        out << QStringLiteral("%1: %2 rows").arg(table).arg(rows.size());
        for (const QString &r : rows) out << table + QLatin1Char('|') + r;
    }
    return out;
}

// What a connection sets up for itself: its temporary objects (the guard's row triggers), its functions and
// settings.
QStringList connectionState(Database &db)
{
    QStringList out = lines(db,
                            QStringLiteral("SELECT type || char(31) || name || char(31) || ifnull(sql, '') "
                                           "FROM temp.sqlite_master"));
    out += lines(db, QStringLiteral("SELECT name || '/' || narg || '/' || flags FROM pragma_function_list"));
    for (const char *p : {"foreign_keys", "recursive_triggers", "journal_mode", "page_size", "encoding"})
        out << QStringLiteral("%1 = %2").arg(
            QLatin1String(p),
            VarToStr(db.Query(QStringLiteral("PRAGMA %1").arg(QLatin1String(p))).rows.value(0).value(0)));
    return out;
}

QString failure(Database &db, const QString &sql)
{
    try {
        db.Execute(sql);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

SqlGuardPolicy salesGuard()
{
    SqlGuardPolicy g;
    g.active = true;
    g.user = QStringLiteral("DEMO");
    g.company = QStringLiteral("1");
    g.writesByRight = true;
    g.writableTables = {QStringLiteral("N_BUSINESSGROUP")};
    return g;
}

}   // namespace

TEST(DemoImage, ASecondOpenIsAnExactCopyOfTheBuildWithTheConnectionsOwnSetUp)
{
    const auto dir = scriptFolder();
    Database first;
    first.OpenMemory(dir->path());
    ASSERT_TRUE(built(first));
    Database second;
    second.OpenMemory(dir->path());
    ASSERT_FALSE(built(second)) << "the second open ran the scripts";

    const QStringList whole = content(first);
    ASSERT_GT(whole.size(), 1000);
    EXPECT_EQ(content(second), whole);
    EXPECT_EQ(connectionState(second), connectionState(first));
    EXPECT_EQ(second.Execute(QStringLiteral("SELECT len('абв '), DB_NAME()")).rows.value(0),
              first.Execute(QStringLiteral("SELECT len('абв '), DB_NAME()")).rows.value(0));

    // The guard on the copy refuses what it refuses on the build, and lets through what it lets through.
    const QString refused = QStringLiteral("UPDATE N_Company SET Phone = '1' WHERE Id = '1'");
    const QString allowed = QStringLiteral("UPDATE N_BusinessGroup SET Address = 'x' WHERE Comp_Id = '1'");
    const QString otherCompany = QStringLiteral("UPDATE N_BusinessGroup SET Address = 'x' WHERE Comp_Id = '2'");
    for (Database *db : {&first, &second}) db->SetGuard(salesGuard());
    for (const QString &sql : {refused, allowed, otherCompany}) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(failure(second, sql), failure(first, sql));
    }
    EXPECT_TRUE(failure(second, refused).startsWith(QLatin1String("Refused")));
    EXPECT_EQ(failure(second, allowed), QString());

    // A copy is the connection's own: what it writes is in neither the build nor the next copy.
    second.SetGuard(SqlGuardPolicy());
    second.Execute(QStringLiteral("UPDATE N_Company SET Phone = 'copy' WHERE Id = '1'"));
    Database third;
    third.OpenMemory(dir->path());
    EXPECT_FALSE(built(third));
    for (Database *db : {&first, &third})
        EXPECT_NE(
            db->Execute(QStringLiteral("SELECT Phone FROM N_Company WHERE Id = '1'")).rows.value(0).value(0).ToString(),
            QStringLiteral("copy"));
}

// The server's scripts and one small package of the test's own (quick to build), set for the test's lifetime.
class SmallDemo {
public:
    SmallDemo() : scripts(scriptFolder()), package(MakeTestFolder(QStringLiteral("demo-image-package")))
    {
        write(QStringLiteral("tables.sql"), "CREATE TABLE T_DemoImage (Id INTEGER PRIMARY KEY, Name TEXT);\n");
        write(QStringLiteral("rows.sql"), "INSERT INTO T_DemoImage VALUES (1, 'first');\n");
        SetPackageServerDirs({package->path()});
    }
    ~SmallDemo() { SetPackageServerDirs({}); }
    void write(const QString &file, const QByteArray &text, QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        QFile f(package->filePath(file));
        ASSERT_TRUE(f.open(mode));
        f.write(text);
    }
    QString name(Database &db)
    {
        return VarToStr(db.Query(QStringLiteral("SELECT Name FROM T_DemoImage WHERE Id = 1")).rows.value(0).value(0));
    }
    std::unique_ptr<QTemporaryDir> scripts, package;
};

TEST(DemoImage, WhatTheKeyDoesNotHoldBuildsAnew)
{
    SmallDemo demo;
    const QString dir = demo.scripts->path();
    {
        Database first;
        first.OpenMemory(dir);
        ASSERT_TRUE(built(first));
    }
    // What the open gives: a copy, a build, or the build's failure (a session's guard refuses the build's
    // transaction: no copy lets the open past it).
    enum TOutcome { Copied, Built, Fails };
    const struct {
        const char *what;
        std::function<void(Database &)> before;   // before the open
        TOutcome outcome;
    } cases[] = {
        {"the same open", [](Database &) {}, Copied},
        {"a session's guard", [](Database &db) { db.SetGuard(salesGuard()); }, Fails},
        {"other routines",
         [](Database &db) {
             auto r = std::make_shared<ProcedureRegistry>();
             RegisterStandardRoutines(*r);
             db.SetProcedures(r);
         },
         Built},
        {"work limits",
         [](Database &db) {
             SqlWorkLimits l;
             l.statementSeconds = 600;
             db.SetWorkLimits(l);
         },
         Built},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Database db;
        c.before(db);
        if (c.outcome == Fails) {
            EXPECT_THROW(db.OpenMemory(dir), ESqlError);
            continue;
        }
        db.OpenMemory(dir);
        EXPECT_EQ(built(db), c.outcome == Built);
        EXPECT_EQ(demo.name(db), QStringLiteral("first"));
    }

    // A changed file of the package, of the scripts, another list of packages: a build of what is there now, then
    // copies of that one.
    const struct {
        const char *what;
        std::function<void()> change;
        const char *name;   // T_DemoImage's row 1 after it; nullptr: no such table
    } changes[] = {
        {"a package's script",
         [&] {
             demo.write(QStringLiteral("rows.sql"), "UPDATE T_DemoImage SET Name = 'second';\n", QIODevice::Append);
         },
         "second"},
        {"a package's new script",
         [&] { demo.write(QStringLiteral("rows2.sql"), "UPDATE T_DemoImage SET Name = 'third';\n"); }, "third"},
        {"the demo script",
         [&] {
             QFile f(demo.scripts->filePath(QStringLiteral("demo.sql")));
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("\nUPDATE N_Company SET Phone = 'changed' WHERE Id = '1';\n");
         },
         "third"},
        {"no package", [] { SetPackageServerDirs({QString()}); }, nullptr},
    };
    for (const auto &c : changes) {
        c.change();
        for (bool copy : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (copy ? ", again" : ""));
            Database db;
            db.OpenMemory(dir);
            EXPECT_EQ(built(db), !copy);
            if (c.name)
                EXPECT_EQ(demo.name(db), QLatin1String(c.name));
            else
                EXPECT_NE(failure(db, QStringLiteral("SELECT * FROM T_DemoImage")), QString());
        }
    }
    Database db;
    db.OpenMemory(dir);
    EXPECT_EQ(
        db.Execute(QStringLiteral("SELECT Phone FROM N_Company WHERE Id = '1'")).rows.value(0).value(0).ToString(),
        QStringLiteral("changed"));
}

TEST(DemoImage, AFailedBuildIsNotKept)
{
    SmallDemo demo;
    const QString dir = demo.scripts->path();
    Database db;
    db.SetStopCheck([] { return true; }, QStringLiteral("stopped by the test"));
    EXPECT_THROW(db.OpenMemory(dir), ESqlError);
    EXPECT_FALSE(db.IsOpen());
    db.SetStopCheck(nullptr, QString());
    db.OpenMemory(dir);
    EXPECT_TRUE(built(db)) << "the failed build was kept";
    EXPECT_EQ(demo.name(db), QStringLiteral("first"));
    Database next;
    next.OpenMemory(dir);
    EXPECT_FALSE(built(next));
    EXPECT_EQ(demo.name(next), QStringLiteral("first"));
}

}   // namespace DemoImageTestUnit
