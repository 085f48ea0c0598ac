// The guard of a connection on the demo database: what it refuses, what it lets through, and that a refusal changes
// nothing.
#include "appserver/db/Database.h"
#include "appserver/dialect/SqlDialect.h"

#include "testkit/TestFolder.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace GuardDbTestUnit {

namespace {

QString sqlDir()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql");
}

class GuardDb : public ::testing::Test {
protected:
    void SetUp() override { db.OpenMemory(sqlDir()); }
    void Guard(const QString &user, const QString &company, bool admin = false)
    {
        SqlGuardPolicy g;
        g.active = true;
        g.user = user;
        g.company = company;
        g.allCompanies = admin;
        g.schemaChanges = admin;
        db.SetGuard(g);
    }
    // The failure of a batch, or "" when it ran.
    QString Failure(const QString &sql)
    {
        try {
            db.Execute(sql);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    QString Text(const QString &sql) { return VarToStr(db.Execute(sql).rows.value(0).value(0)); }
    Database db;
};

struct Refusal {
    const char *sql;
    const char *message;   // part of the error
};

}   // namespace

TEST_F(GuardDb, RefusesWhatWouldEscapeTheSessionAndChangesNothing)
{
    Guard(QStringLiteral("DEMO"), QStringLiteral("1"));
    const Refusal cases[] = {
        {"UPDATE N_Users SET Role_Id = 'ADMIN' WHERE Id = 'DEMO'", "Refused: writing N_Users"},
        {"UPDATE N_Users SET LoginPass = NULL WHERE Id = 'SYSADMIN'", "N_Users.LoginPass"},
        {"PRAGMA cache_size = 10", "Refused: PRAGMA cache_size"},
        {"PRAGMA writable_schema = 1", "Refused: PRAGMA writable_schema"},
        {"UPDATE N_BusinessGroup SET Name = 'x'", "company \"2\" in N_BusinessGroup"},
        {"INSERT INTO S_FavoritesTree (Comp_Id, User_Id, FormID, Caption) VALUES ('1', 'IVAN', 400, 'x')",
         "user \"IVAN\""},
        {"INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES ('ORD', '9', 1)", "business group \"9\""},
        {"exec usp_GetNextSerieNo 'ABS2', '1'", "another company"},
        {"UPDATE s_UserSettings SET Settings = 'x'", "only the user's own rows"},
        {"REPLACE INTO N_Series (Id, Comp_Id, Description) VALUES ('INV2', '1', 'x')", "company \"2\" in N_Series"},
        {"UPDATE N_BusinessGroup SET City = 'x' WHERE Comp_Id = '1'; RELEASE corvan_unit; UPDATE N_BusinessGroup SET "
         "Name = 'x'",
         "Refused: RELEASE"},
        {"VACUUM", "Refused: VACUUM"},
        {"ANALYZE", "Refused: ANALYZE"},
    };
    const QString before = Text(QStringLiteral("SELECT group_concat(Name || City, '|') FROM N_BusinessGroup"));
    for (const Refusal &k : cases)
        EXPECT_TRUE(Failure(QString::fromUtf8(k.sql)).contains(QString::fromUtf8(k.message)))
            << k.sql << ": " << Failure(QString::fromUtf8(k.sql)).toStdString();
    EXPECT_EQ(Text(QStringLiteral("SELECT group_concat(Name || City, '|') FROM N_BusinessGroup")), before);
    EXPECT_EQ(Text(QStringLiteral("SELECT Role_Id FROM N_Users WHERE Id = 'DEMO' AND Comp_Id = '1'")),
              QStringLiteral("SALES"));
    // Secrets read as NULL, the rest of their rows as usual.
    EXPECT_TRUE(
        db.Execute(QStringLiteral("SELECT LoginPass FROM N_Users WHERE Id = 'DEMO'")).rows.first().first().IsNull());
    EXPECT_EQ(Text(QStringLiteral("SELECT count(*) FROM N_Users WHERE LoginPass IS NULL")), QStringLiteral("7"));
    EXPECT_EQ(Text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(GuardDb, LetsTheSessionsOwnWritesThrough)
{
    Guard(QStringLiteral("DEMO"), QStringLiteral("1"));
    EXPECT_EQ(Failure(QStringLiteral("UPDATE N_BusinessGroup SET City = 'Русе' WHERE Comp_Id = '1' AND Id = '3'")),
              QString());
    EXPECT_EQ(
        Failure(QStringLiteral("UPDATE s_UserSettings SET Settings = '<x/>' WHERE Id = 'demo' AND Comp_Id = '1'")),
        QString());
    EXPECT_EQ(
        Failure(QStringLiteral("INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES ('ORD', '3', 1)")),
        QString());
    EXPECT_EQ(Text(QStringLiteral("exec usp_GetNextSerieNo 'ORD', '2'")), QStringLiteral("ПР00000001"));
    EXPECT_EQ(Failure(QStringLiteral("PRAGMA table_info(N_Users)")), QString());
    EXPECT_EQ(Text(QStringLiteral("PRAGMA user_version")), QStringLiteral("0"));
    // Relaxed for the server's own statements.
    {
        SqlGuardRelax relax(db);
        EXPECT_EQ(Text(QStringLiteral("SELECT LoginPass FROM N_Users WHERE Id = 'DEMO' AND Comp_Id = '1'")),
                  QStringLiteral("fe01ce2a7fbac8fafaed7c982a04e229"));
        EXPECT_EQ(Failure(QStringLiteral("UPDATE s_UserSettings SET Settings = '' WHERE Id = 'IVAN'")), QString());
    }
    // The same statement text is prepared again under the guard: the relaxed one is not reused.
    EXPECT_TRUE(db.Execute(QStringLiteral("SELECT LoginPass FROM N_Users WHERE Id = 'DEMO' AND Comp_Id = '1'"))
                    .rows.first()
                    .first()
                    .IsNull());
}

TEST_F(GuardDb, AnAdministratorChangesTheSchemaAndEveryCompany)
{
    Guard(QStringLiteral("SYSADMIN"), QStringLiteral("1"), true);
    EXPECT_EQ(Failure(QStringLiteral("CREATE TABLE T_Extra (Id int PRIMARY KEY, Name nvarchar(20))")), QString());
    EXPECT_EQ(Failure(QStringLiteral("INSERT INTO T_Extra (Id, Name) VALUES (1, 'a')")), QString());
    EXPECT_EQ(Text(QStringLiteral("SELECT Name FROM T_Extra")), QStringLiteral("a"));
    EXPECT_EQ(Failure(QStringLiteral("UPDATE N_BusinessGroup SET City = 'Перник' WHERE Comp_Id = '2'")), QString());
    EXPECT_EQ(Failure(QStringLiteral("DROP TABLE T_Extra")), QString());
    EXPECT_TRUE(Failure(QStringLiteral("UPDATE N_Users SET LoginPass = NULL")).contains(QStringLiteral("LoginPass")));
    // Without the guard (the server's own connections) nothing but ATTACH is refused; with it, a user without the
    // right of the script window changes no schema.
    Guard(QStringLiteral("DEMO"), QStringLiteral("1"));
    EXPECT_FALSE(Failure(QStringLiteral("CREATE TABLE T_Other (Id int)")).isEmpty());
}

// A file whose schema an administrator extended with a full-text table still opens with the guard in place.
TEST(GuardDbFile, OpensWithVirtualTablesAndKeepsTheRowRules)
{
    QTemporaryDir dir(TestScratchRoot() + QStringLiteral("guarddb-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    {
        Database db;
        db.Open(path, sqlDir());
        db.ExecScript(QStringLiteral("CREATE VIRTUAL TABLE T_Notes USING fts5(Comp_Id, Body)"));
    }
    Database db;
    ASSERT_NO_THROW(db.Open(path, sqlDir()));
    SqlGuardPolicy g;
    g.active = true;
    g.user = QStringLiteral("DEMO");
    g.company = QStringLiteral("1");
    db.SetGuard(g);
    EXPECT_THROW(db.Execute(QStringLiteral("UPDATE N_BusinessGroup SET Name = 'x' WHERE Comp_Id = '2'")), ESqlError);
    EXPECT_NO_THROW(
        db.Execute(QStringLiteral("UPDATE N_BusinessGroup SET Name = 'x' WHERE Comp_Id = '1' AND Id = '1'")));
}
// The row triggers of a schema are made once and given to every connection opened on it; a schema changed since
// gives the next connection the triggers of the new tables, whatever the connections before it had.
TEST(GuardDbFile, EveryConnectionGetsTheTriggersOfTheSchemaAsItIs)
{
    QTemporaryDir dir(TestScratchRoot() + QStringLiteral("guarddb-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    const QString triggers =
        QStringLiteral("SELECT count(*) || ':' || group_concat(name || '=' || sql, '|') FROM (SELECT name, sql FROM "
                       "sqlite_temp_master WHERE type = 'trigger' ORDER BY name)");
    SqlGuardPolicy g;
    g.active = true;
    g.user = QStringLiteral("DEMO");
    g.company = QStringLiteral("1");
    Database first;
    first.Open(path, sqlDir());
    const QString firstTriggers = VarToStr(first.Query(triggers).rows[0][0]);
    EXPECT_TRUE(firstTriggers.contains(QStringLiteral("corvan_guard_N_BusinessGroup_update")));
    Database second;
    second.Open(path, sqlDir());
    EXPECT_EQ(VarToStr(second.Query(triggers).rows[0][0]), firstTriggers);
    second.ExecScript(QStringLiteral("CREATE TABLE T_Later (Id int PRIMARY KEY, Comp_Id nvarchar(10))"));
    Database third;
    third.Open(path, sqlDir());
    EXPECT_TRUE(VarToStr(third.Query(triggers).rows[0][0]).contains(QStringLiteral("corvan_guard_T_Later_insert")));
    EXPECT_FALSE(VarToStr(first.Query(triggers).rows[0][0]).contains(QStringLiteral("T_Later")));
    third.SetGuard(g);
    EXPECT_THROW(third.Execute(QStringLiteral("INSERT INTO T_Later (Id, Comp_Id) VALUES (1, '2')")), ESqlError);
    EXPECT_NO_THROW(third.Execute(QStringLiteral("INSERT INTO T_Later (Id, Comp_Id) VALUES (2, '1')")));
}
}
