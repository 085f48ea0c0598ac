/*
 * Runs the database layer against real SQLite databases, mostly in memory and seeded from the SQL
 * scripts of the source tree, and compares rows, column types and thrown errors with fixed
 * expectations. Statements go in as T-SQL text through Execute, or as SQLite's own SQL with
 * positional values through Query, and come back as an SqlResult. The fixture gives each of its
 * tests a freshly seeded database, so a test may change the data freely but can't rely on another
 * having run. Many expected numbers and names are those of the demo scripts and have to change
 * along with them. The last group works on files in temporary folders, where reopening, a second
 * connection and a failed creation can be observed.
 */
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/dialect/SqlDateText.h"
#include "appserver/dialect/SqlDialect.h"
#include "appserver/db/SqlFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <functional>

#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <QtCore/QSet>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DatabaseTestUnit {

namespace {

// The macro has to expand to a string literal, as it is joined to the folder name at compile time.
// The scripts are therefore read from the source tree, whatever the working directory of the test
// run.
QString sqlDir()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql");
}

// The test framework builds a new fixture object for each test, so `db` starts empty and SetUp
// fills it every time. Counters, deleted rows and open transactions end with the test that made
// them.
class DemoDb : public ::testing::Test {
protected:
    void SetUp() override { db.OpenMemory(sqlDir()); }
    // Takes the first column of a query that must give exactly one row. A wrong row count is
    // recorded without stopping the test, and for no rows an empty Variant is returned, so that
    // the caller's comparison runs instead of indexing an empty list.
    Variant scalar(const QString &sql, const SqlParams &p = {})
    {
        const SqlResult r = db.Execute(sql, p);
        EXPECT_EQ(r.rows.size(), 1) << sql.toStdString();
        return r.rows.isEmpty() ? Variant() : r.rows.first().first();
    }
    Database db;
};

// ---- collation and LIKE ------------------------------------------------------------------------------------

struct LikeCase {
    // Pattern and value are UTF-8 bytes and are decoded before matching, so `_` stands for one
    // character and not for one byte: `_емо` matches `Демо`, whose first letter takes two bytes.
    const char *pattern;
    const char *value;
    bool match;
};

TEST(SqlLike, ServerSemanticsWithoutRegardToCase)
{
    // The edge cases: `%` accepts nothing at all while `_` needs one character, so only the first
    // matches an empty text. `[%]` is a literal percent sign, and a bracket that is never closed,
    // as in `ab[`, stands for itself. `a%b%c` fails on `aXXbYY` because the text has to end in c.
    const LikeCase cases[] = {
        {"демо%", "ДЕМО ТРЕЙД ООД", true},
        {"%трейд%", "Демо Трейд ООД", true},
        {"_емо", "Демо", true},
        {"_емо", "Дeмо", false},   // Latin e is not Cyrillic е
        {"[a-c]%", "Beta", true},
        {"[^a-c]%", "Beta", false},
        {"[абв]ерта", "Берта", true},
        {"100[%]", "100%", true},
        {"100!%", "100%", true},
        {"a%b%c", "aXXbYYc", true},
        {"a%b%c", "aXXbYY", false},
        {"%", "", true},
        {"_", "", false},
        {"ab[", "ab[", true},
    };
    for (const LikeCase &c : cases) {
        // Only a pattern that contains an exclamation mark gets it as its escape character; the
        // others pass a null QChar, meaning none. With it, `100!%` asks for a literal percent sign
        // and matches `100%`.
        const QChar esc = QString::fromUtf8(c.pattern).contains(u'!') ? QChar(u'!') : QChar();
        EXPECT_EQ(SqlLikeMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.value), esc), c.match)
            << c.pattern << " / " << c.value;
    }
}

TEST(SqlNoCase, FoldsCyrillicAndIgnoresTrailingBlanks)
{
    EXPECT_EQ(SqlNoCaseCompare(u"СОФИЯ", u"софия"), 0);
    EXPECT_EQ(SqlNoCaseCompare(u"abc  ", u"ABC"), 0);
    EXPECT_LT(SqlNoCaseCompare(u"Арда", u"бор"), 0);
    // Only trailing blanks are dropped. A leading one counts, so these two texts differ.
    EXPECT_NE(SqlNoCaseCompare(u"ab", u" ab"), 0);
}

// The connection's NOCASE collation orders texts as SqlNoCaseCompare does: ASCII compared in place, other texts
// (and a character outside ASCII that folds into it, the Kelvin sign) decoded.
TEST(SqlNoCase, TheCollationOrdersAsTheComparison)
{
    Database db;
    db.OpenMemory(QString());
    // `_` and `[` lie between `Z` and `a` in ASCII: folding to lower case puts them before the
    // letters, folding to upper case after them. They show whether both comparisons fold in the
    // same direction. The texts with trailing blanks, the tab and the mixed Latin and Cyrillic
    // ones test where the two ways of comparing could part.
    const char16_t *texts[] = {u"",    u" ",    u"a",     u"A",     u"a  ",   u"ab",    u"AB ",      u"aB",
                               u"abc", u"b",    u"_",     u"[",     u"Z",     u"z",     u"\u212Aa",  u"ka",
                               u"Ka",  u"k",    u"софия", u"СОФИЯ", u"Sofia", u"sofiя", u"ab\u0401", u"ab\u0451",
                               u"a b", u"a\tb", u"1",     u"10",    u"9",     u"~"};
    // Only the sign of the comparison has a meaning, and the SQL below yields -1, 0 or 1, so the
    // result is reduced to the same three values.
    const auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    // All ordered pairs are tried, each text with itself and each two in both directions: 30 texts
    // give 900 comparisons. An order that held in one direction only would show.
    for (const char16_t *a : texts)
        for (const char16_t *b : texts) {
            const QString x = QString::fromUtf16(a), y = QString::fromUtf16(b);
            // Each numbered parameter is used twice but bound once. The explicit COLLATE applies
            // to the whole comparison, which matters here because bare parameters bring no
            // collation of their own.
            const int collated =
                db.Query(QStringLiteral("SELECT CASE WHEN ?1 = ?2 COLLATE NOCASE THEN 0 WHEN ?1 < ?2 COLLATE NOCASE "
                                        "THEN -1 ELSE 1 END"),
                         {Variant(x), Variant(y)})
                    .rows[0][0]
                    .ToInt();
            EXPECT_EQ(collated, sign(SqlNoCaseCompare(x, y))) << x.toStdString() << " / " << y.toStdString();
        }
}

TEST_F(DemoDb, ComparisonsAndLikeOnColumnsFoldCyrillic)
{
    // The statement names no collation, so the folding has to come from the column or from the
    // translation of the statement.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Id FROM N_Company WHERE Name = 'ДЕМО ТРЕЙД ООД'")).ToString(),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM N_BusinessGroup WHERE Name LIKE '%софия%'")).ToInt(), 2);
    // Two rows for one Id: a user Id is not unique by itself. That is why the statements that need
    // one user also give the Comp_Id.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM N_Users WHERE Id = 'demo'")).ToInt(), 2);
    // ORDER BY on a NOCASE column sorts without regard to case.
    const SqlResult r = db.Query(QStringLiteral(
        "SELECT x FROM (SELECT 'б' AS x UNION ALL SELECT 'А' UNION ALL SELECT 'в') ORDER BY x COLLATE NOCASE"));
    ASSERT_EQ(r.rows.size(), 3);
    EXPECT_EQ(r.rows[0][0].ToString(), QStringLiteral("А"));
    EXPECT_EQ(r.rows[1][0].ToString(), QStringLiteral("б"));
}

// ---- functions ---------------------------------------------------------------------------------------------

struct FnCase {
    const char *sql;
    const char *expected;
};

// The owner key is the character codes of the user, then the other two arguments, all joined by
// underscores: `AB` gives 65_66. For `Яна` the codes are 223, 237 and 224, the Windows-1251 ones
// and not the Unicode ones (Я would be 1071). The key must come out the same with and without the
// `dbo.` prefix.
TEST_F(DemoDb, FunctionsTheClientSqlUses)
{
    // CHARINDEX counts characters from 1 and ignores case, so `ДИВ` is found at 5. DATEADD by a
    // month keeps within the target month: 31 January 2024 becomes 29 February. DATEDIFF counts
    // crossed boundaries and not elapsed time, so 31 December to 1 January is one month and also
    // one year, while 31 January to 1 March is 29 + 1 = 30 days. Weekday 1 is Sunday, which 4
    // February 2024 was.
    const FnCase cases[] = {
        {"SELECT UPPER('софия')", "СОФИЯ"},
        {"SELECT LOWER('ВАРНА')", "варна"},
        {"SELECT LEN('abc  ')", "3"},
        {"SELECT LEFT('Пловдив', 3)", "Пло"},
        {"SELECT RIGHT('Пловдив', 3)", "див"},
        {"SELECT CHARINDEX('ДИВ', 'Пловдив')", "5"},
        {"SELECT ISNULL(NULL, 'x')", "x"},
        {"SELECT CONCAT('a', NULL, 1)", "a1"},
        {"SELECT CONVERT(nvarchar(8), '20240131 10:30:00', 112)", "20240131"},
        {"SELECT CONVERT(varchar(10), '20240131', 104)", "31.01.2024"},
        {"SELECT CONVERT(varchar(8), '20240131 10:30:15', 108)", "10:30:15"},
        {"SELECT CAST('42' AS int) + 1", "43"},
        {"SELECT CAST(2.456 AS decimal(10,2))", "2.46"},
        // A conversion to a date type states the column's type: the value is a date (shown in the client's format).
        {"SELECT CONVERT(datetime, '2024-01-31 08:00')", "31.01.2024 08:00:00"},
        {"SELECT CONVERT(date, '20240131 08:00')", "31.01.2024"},
        {"SELECT DATEADD(day, 1, '20240131')", "20240201"},
        {"SELECT DATEADD(month, 1, '20240131')", "20240229"},
        {"SELECT DATEADD(hour, -2, '20240201 01:00')", "20240131 23:00:00"},
        {"SELECT DATEDIFF(day, '20240131', '20240301')", "30"},
        {"SELECT DATEDIFF(month, '20241231', '20250101')", "1"},
        {"SELECT DATEDIFF(year, '20241231', '20250101')", "1"},
        {"SELECT DATEPART(weekday, '20240204')", "1"},
        {"SELECT DATENAME(month, '20240204')", "February"},
        {"SELECT YEAR('20240204') * 100 + MONTH('20240204')", "202402"},
        {"SELECT DAY('20240204')", "4"},
        {"SELECT DB_Name()", "memory"},
        {"SELECT 'Фирма ' + Name FROM N_Company WHERE Id = '1'", "Фирма Демо Трейд ООД"},
        {"SELECT dbo.fn_TreeOwnerKey('AB', '1', '2')", "65_66_1_2"},
        {"SELECT fn_TreeOwnerKey('Яна', '1', '2')", "223_237_224_1_2"},
        {"SELECT LEN(REPLACE(NEWID(), '-', ''))", "32"},
    };
    for (const FnCase &c : cases) {
        const SqlResult r = db.Execute(QString::fromUtf8(c.sql));
        // A fatal check, as the next line indexes the first row. It ends the whole test, so the
        // cases after a failing one are not run.
        ASSERT_EQ(r.rows.size(), 1) << c.sql;
        EXPECT_EQ(r.rows[0][0].ToString(), QString::fromUtf8(c.expected)) << c.sql;
    }
    // The same function gives a date or a text depending on its target type: with varchar and
    // style 112 the result looks like a stored date but must stay a text.
    EXPECT_TRUE(db.Execute(QStringLiteral("SELECT CONVERT(date, '20240131') AS d")).rows[0][0].IsDate());
    EXPECT_FALSE(db.Execute(QStringLiteral("SELECT CONVERT(varchar(8), '20240131', 112) AS d")).rows[0][0].IsDate());
}

TEST_F(DemoDb, AComputedColumnStatesTheTypeOfItsCastNotOfItsFirstValue)
{
    // Commas and keywords inside literals and names must not mislead the reading of the select
    // list. The last case has a comma in the bracketed alias and another in the LIKE pattern, and
    // is still one column of type NVARCHAR(20).
    struct TCase {
        const char *sql;
        QStringList types;   // the declared type of each column starts with these; empty: none stated
    } cases[] = {
        {"SELECT Description, CAST(NoLength AS decimal(9, 2)) AS L FROM N_Series", {"NVARCHAR", "DECIMAL(9"}},
        {"SELECT CONVERT(int, '5') AS n, CONVERT(varchar(8), '20240131', 112) AS t", {"INT", "VARCHAR(8)"}},
        {"SELECT COUNT(*) AS n FROM N_Company", {"INTEGER"}},
        {"SELECT DISTINCT CAST(Id AS money) AS m FROM N_Company WHERE Id = '1'", {"MONEY"}},
        {"SELECT CAST(1 AS int) + 1 AS x", {""}},   // an expression around the conversion states nothing
        {"SELECT ISNULL(Name, 'x') AS x FROM N_Company", {""}},
        {"SELECT x FROM (SELECT CAST(1 AS int) AS x) a", {""}},
        {"SELECT CONVERT(nvarchar(20), Name) AS [a, b] FROM N_Company WHERE Name LIKE '%, %' OR 1 = 1",
         {"NVARCHAR(20)"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.sql);
        const SqlResult r = db.Execute(QString::fromUtf8(c.sql));
        // Besides checking the number of columns, this keeps the index of the loop below within
        // both lists.
        ASSERT_EQ(r.columns.size(), c.types.size());
        for (int i = 0; i < c.types.size(); ++i) {
            // Every text starts with an empty one, so "none stated" needs an exact comparison.
            // Elsewhere a prefix is enough: `DECIMAL(9` leaves open how the rest of the type is
            // spaced.
            if (c.types[i].isEmpty())
                EXPECT_EQ(r.columns[i].declType, QString());
            else
                EXPECT_TRUE(r.columns[i].declType.startsWith(c.types[i])) << r.columns[i].declType.toStdString();
        }
    }
    // A sum of decimals whose first value is whole: cast, it reads as a number with its decimals.
    const SqlResult sum = db.Execute(
        QStringLiteral("SELECT CAST(SUM(v) AS decimal(18, 2)) AS s FROM (SELECT 10 AS v UNION ALL SELECT 2.75) t"));
    EXPECT_DOUBLE_EQ(sum.rows[0][0].ToDouble(), 12.75);
}

TEST_F(DemoDb, GetDateIsNowInTheStoredForm)
{
    const QString now = scalar(QStringLiteral("SELECT GETDATE()")).ToString();
    TDateTime d;
    ASSERT_TRUE(SqlParseDateTime(now, d)) << now.toStdString();
    // QDate::currentDate is the local date, so GETDATE has to give local time and not UTC. The
    // first eight characters of the stored form are year, month and day without separators.
    EXPECT_EQ(now.left(8), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

TEST_F(DemoDb, FailingConversionIsAnError)
{
    // SQLite's own CAST would quietly turn 'abc' into 0. The error shows that the conversion is
    // checked as the server would do it.
    EXPECT_THROW(db.Execute(QStringLiteral("SELECT CAST('abc' AS int)")), ESqlError);
    // EXPECT_THROW looks at the type of the exception only, so the message is compared in a catch
    // block. If nothing is thrown, the line after the call records the failure.
    try {
        db.Execute(QStringLiteral("SELECT CONVERT(varchar(10), '20240131', 999)"));
        ADD_FAILURE() << "no error for style 999";
    } catch (const ESqlError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unsupported CONVERT style 999"));
    }
    try {
        db.Execute(QStringLiteral("SELECT STUFF('abc', 1, 1, 'x')"));
        FAIL();
    } catch (const ESqlError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unsupported SQL function: STUFF"));
    }
}

// ---- values ------------------------------------------------------------------------------------------------

TEST_F(DemoDb, TypedValuesRoundTrip)
{
    // SQLite has no storage class for dates, booleans or money, so those values can only regain
    // their types through the declared types of the columns they are read from.
    db.ExecScript(
        QStringLiteral("CREATE TABLE V (D DATETIME_TEXT, B BIT, M MONEY, I INTEGER, F REAL, T NVARCHAR(20))"));
    TDateTime when;
    ASSERT_TRUE(SqlParseDateTime(QStringLiteral("20240131 10:30:00"), when));
    // The values are picked to expose a lossy path: 5000000000 does not fit in 32 bits, 0.25 is
    // exact in binary, and the currency is given and compared as its raw integer, so no rounding
    // can hide a difference.
    db.Query(QStringLiteral("INSERT INTO V VALUES (?, ?, ?, ?, ?, ?)"),
             {Variant(when), Variant(true), Variant(Currency::fromRaw(123456)), Variant((long long)5000000000LL),
              Variant(0.25), Variant(QStringLiteral("Ясен"))});
    const SqlResult r = db.Query(QStringLiteral("SELECT D, B, M, I, F, T, D AS Raw FROM V"));
    ASSERT_EQ(r.rows.size(), 1);
    const QList<Variant> &row = r.rows.first();
    EXPECT_TRUE(row[0].IsDate());
    EXPECT_DOUBLE_EQ(row[0].ToDouble(), when.Value);
    EXPECT_TRUE(row[1].IsBool());
    EXPECT_TRUE(row[1].ToBool());
    EXPECT_EQ(row[2].VarType(), varCurrency);
    EXPECT_EQ(row[2].ToCurrency().raw, 123456);
    EXPECT_EQ(row[3].ToInt64(), 5000000000LL);
    EXPECT_DOUBLE_EQ(row[4].ToDouble(), 0.25);
    EXPECT_EQ(row[5].ToString(), QStringLiteral("Ясен"));
    EXPECT_EQ(r.columns[0].declType, QStringLiteral("DATETIME_TEXT"));
    EXPECT_EQ(r.columns[5].table, QStringLiteral("V"));
    // Stored as text in the client's date form, so its literals compare directly.
    EXPECT_EQ(db.Execute(QStringLiteral("SELECT COUNT(*) FROM V WHERE D >= '20240131' AND D < '20240201'"))
                  .rows[0][0]
                  .ToInt(),
              1);
}

TEST_F(DemoDb, ParametersByNameAndPositionMustAllHaveValues)
{
    // The parameter is added as `comp_id` and used as `@Comp_Id`: names are matched without regard
    // to case.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM N_Company WHERE Id = @Comp_Id"),
                     SqlParams().add(QStringLiteral("comp_id"), Variant(QStringLiteral("2"))))
                  .ToString(),
              QStringLiteral("Автоцентър Витоша ЕАД"));
    // A parameter without a value is an error and is not taken as NULL, which would just find no
    // row and hide the mistake. The same holds for the missing second positional value below.
    EXPECT_THROW(db.Execute(QStringLiteral("SELECT Name FROM N_Company WHERE Id = @Comp_Id")), ESqlError);
    EXPECT_THROW(db.Query(QStringLiteral("SELECT ?1, ?2"), {Variant(1)}), ESqlError);
    // The count is right here, but an array is no single SQL value and can't be bound.
    EXPECT_THROW(db.Query(QStringLiteral("SELECT ?"), {VarArrayOf({Variant(1)})}), ESqlError);
}

// ---- batches -----------------------------------------------------------------------------------------------

TEST_F(DemoDb, UserSettingsWriterUpdatesOrInserts)
{
    // The parts are joined without a blank, so the batch holds `)Update`, `'where` and `'1'ELSE`,
    // and has to be split correctly all the same. Both arguments go to one arg() call, which
    // replaces all places in a single pass; a `%1` inside the XML would stay as it is. The texts
    // land directly in SQL literals, so callers double the quotes in them.
    auto writer = [](const QString &user, const QString &xml) {
        return QStringLiteral("IF Exists (Select Id from s_UserSettings where Id = '%1' and Comp_Id = '1')"
                              "Update s_UserSettings Set settings = '%2',C_dateTime='20240131', "
                              "C_Businessgroup_Id='2', C_User_Id='%1'"
                              "where Id = '%1' and Comp_Id = '1'"
                              "ELSE insert into s_UserSettings values ('%1','1','%2','2','%1','20240131')")
            .arg(user, xml);
    };
    // This user gets no settings row here, so the same batch that updates DEMO's row takes its
    // ELSE branch for NEW.
    db.ExecScript(QStringLiteral("INSERT INTO N_Users (Id, Comp_Id, Employee_Id) VALUES ('NEW', '1', '4')"));
    const SqlResult updated = db.Execute(writer(QStringLiteral("DEMO"), QStringLiteral("<s v=''д''/>")));
    // Only the row written counts; the SELECT in the IF condition adds nothing.
    EXPECT_EQ(updated.rowsAffected, 1);
    db.Execute(writer(QStringLiteral("NEW"), QStringLiteral("<n/>")));
    const SqlResult r = db.Execute(QStringLiteral("SELECT Id, Settings, C_DateTime FROM s_UserSettings WHERE Id IN "
                                                  "('DEMO', 'NEW') AND Comp_Id = '1' ORDER BY Id"));
    ASSERT_EQ(r.rows.size(), 2);
    // The doubled quotes of the literal are stored as single ones.
    EXPECT_EQ(r.rows[0][1].ToString(), QStringLiteral("<s v='д'/>"));
    EXPECT_EQ(r.rows[1][1].ToString(), QStringLiteral("<n/>"));
    EXPECT_TRUE(r.rows[1][2].IsDate());
}

TEST_F(DemoDb, FailingBatchChangesNothing)
{
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM N_Currency")).ToInt();
    // No semicolon parts the two statements. The first would succeed alone; the second repeats the
    // existing key BGN. The error must take the GBP row with it, which the unchanged count proves.
    EXPECT_THROW(db.Execute(QStringLiteral("INSERT INTO N_Currency (Id, Name) VALUES ('GBP', 'Британска лира') "
                                           "INSERT INTO N_Currency (Id, Name) VALUES ('BGN', 'дубликат')")),
                 ESqlError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM N_Currency")).ToInt(), before);
}

TEST_F(DemoDb, FirstResultSetAndAllChangesOfABatch)
{
    // Three statements in one batch: an update, a query of two rows and a query of one row. Two
    // rows in the result mean that the first result set was kept and not the last. TOP has to be
    // applied after the ordering, or other employees would come back.
    const SqlResult r =
        db.Execute(QStringLiteral("UPDATE N_Employee SET Phone = '1' WHERE Comp_Id = '1' "
                                  "SELECT TOP 2 Name FROM N_Employee WITH(NOLOCK) WHERE Comp_Id = '1' ORDER BY Id DESC "
                                  "SELECT 1"));
    // The six employees of company 1 changed by the update, reported together with the rows of the
    // later SELECT.
    EXPECT_EQ(r.rowsAffected, 6);
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0][0].ToString(), QStringLiteral("Петя Илиева Маринова"));
}

TEST_F(DemoDb, SessionTransactionSpansCalls)
{
    // From here the changes stay pending over several calls. Execute makes a batch atomic even
    // now, so it needs a level of its own inside this transaction.
    db.BeginTransaction();
    EXPECT_TRUE(db.InTransaction());
    db.Execute(QStringLiteral("UPDATE N_Company SET Phone = 'x' WHERE Id = '1'"));
    // A failing batch inside the transaction rolls back only itself.
    EXPECT_THROW(
        db.Execute(QStringLiteral(
            "UPDATE N_Company SET Phone = 'y' WHERE Id = '2' INSERT INTO N_Currency (Id, Name) VALUES ('BGN', 'x')")),
        ESqlError);
    EXPECT_TRUE(db.InTransaction());
    // The first statement of the failed batch had already set 'y'; the demo value is back although
    // the outer transaction goes on.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Phone FROM N_Company WHERE Id = '2'")).ToString(),
              QStringLiteral("+359 2 955 3040"));
    // This undoes the update of company 1, which had succeeded and survived the failed batch.
    db.Rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Phone FROM N_Company WHERE Id = '1'")).ToString(),
              QStringLiteral("+359 2 974 1120"));
    // The rollback ended the transaction, so there is nothing left to commit, and that is an error
    // rather than a silent success.
    EXPECT_THROW(db.Commit(), ESqlError);
}

// ---- server routines ---------------------------------------------------------------------------------------

TEST_F(DemoDb, NumberingSeriesDrawsPaddedNumbersPerBusinessGroup)
{
    struct Draw {
        const char *series;
        const char *group;
        const char *number;
    };
    // The order matters, as each draw moves a counter on: ORD in group 1 gives 185 and then 186,
    // while group 2 has its own counter and begins at 1. All numbers are ten characters long, so
    // ORD has two letters and eight digits padded with zeros.
    const Draw draws[] = {
        {"ORD", "1", "ПР00000185"}, {"ORD", "1", "ПР00000186"}, {"ORD", "2", "ПР00000001"},
        {"INV", "3", "1000000013"}, {"INV", "2", "1000000001"},
    };
    for (const Draw &d : draws) {
        const SqlResult r = db.Execute(QStringLiteral("exec usp_GetNextSerieNo '%1', '%2'")
                                           .arg(QString::fromUtf8(d.series), QString::fromUtf8(d.group)));
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.rows[0][0].ToString(), QString::fromUtf8(d.number)) << d.series << "/" << d.group;
    }
    // The two failures are of different kinds: an unknown series is found while the routine runs,
    // a missing argument when the call is matched with the routine's signature.
    EXPECT_THROW(db.CallProcedure(QStringLiteral("usp_GetNextSerieNo"),
                                  {Variant(QStringLiteral("NONE")), Variant(QStringLiteral("1"))}),
                 ESqlError);
    EXPECT_THROW(db.CallProcedure(QStringLiteral("usp_GetNextSerieNo"), {Variant(QStringLiteral("ORD"))}),
                 ESqlDialectError);
}

TEST_F(DemoDb, UserSettingsProcedureCreatesAMissingRow)
{
    const SqlResult demo = db.CallProcedure(QStringLiteral("dbo.usp_GetUserSettings"),
                                            {Variant(QStringLiteral("DEMO")), Variant(QStringLiteral("1"))});
    ASSERT_EQ(demo.rows.size(), 1);
    // The result is read by position: column 2 holds the settings and column 3 the actions.
    EXPECT_TRUE(demo.rows[0][2].ToString().startsWith(QStringLiteral("<Settings>")));
    // The actions are those of the user's columns: DEMO holds none.
    EXPECT_EQ(
        demo.rows[0][3].ToString(),
        QStringLiteral("<Root><UserActions><is_Cashier>0</is_Cashier><ContrCheckAction>0</ContrCheckAction>"
                       "<AboveCreditLimit>0</AboveCreditLimit><AboveExpireDebt>0</AboveExpireDebt>"
                       "<BelowUnitCost>0</BelowUnitCost><TrShipRecRights>0</TrShipRecRights></UserActions></Root>"));
    // Removes the row so that the call below has to create it. The call gives the user in lower
    // case, so the lookup must ignore case as well.
    db.ExecScript(QStringLiteral("DELETE FROM s_UserSettings WHERE Id = 'IVAN'"));
    const SqlResult ivan = db.Execute(QStringLiteral("exec dbo.usp_GetUserSettings 'ivan', '1'"));
    ASSERT_EQ(ivan.rows.size(), 1);
    EXPECT_EQ(ivan.rows[0][2].ToString(), QString());
    // Only a known user gets a new row; for an unknown one the call fails and does not invent
    // settings.
    EXPECT_THROW(db.Execute(QStringLiteral("exec usp_GetUserSettings 'NOBODY', '1'")), ESqlError);
}

TEST_F(DemoDb, TableFunctionRowsJoinTheStatement)
{
    const SqlResult r =
        db.Execute(QStringLiteral("SELECT f.Form_id, l.Caption FROM fn_GetFormsToStart('1', '1', 'DEMO') f "
                                  "INNER JOIN S_FormList l ON l.Id = f.Form_id"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].ToInt(), 400);
    EXPECT_EQ(r.rows[0][1].ToString(), QStringLiteral("Артикули"));
    EXPECT_TRUE(
        db.Execute(QStringLiteral("SELECT Form_id FROM dbo.fn_GetFormsToStart('1', '1', 'IVAN')")).rows.isEmpty());
    // No rows is not the same as no result set. A query that finds nothing still has to report its
    // columns, unlike a statement that only writes.
    EXPECT_TRUE(db.Execute(QStringLiteral("SELECT Form_id FROM fn_GetFormsToStart('1', '1', 'IVAN')")).hasResultSet());
}

TEST(ProcedureRegistry, RegisteredRoutinesAreFoundWithoutRegardToCase)
{
    auto reg = std::make_shared<ProcedureRegistry>();
    RegisterStandardRoutines(*reg);
    // The two numbers are the fewest and the most arguments allowed. The routine returns how many
    // it received, so a test can see what arrived.
    reg->AddProcedure(QStringLiteral("usp_Echo"), 0, 2, [](Database &, const QList<Variant> &args) {
        SqlResult r;
        r.columns.append({QStringLiteral("N"), {}, {}, {}});
        r.rows.append({Variant(int(args.size()))});
        return r;
    });
    reg->AddScalarFunction(QStringLiteral("fn_Twice"), 1, 1,
                           [](Database &, const QList<Variant> &a) { return Variant(a[0].ToInt() * 2); });
    // The `dbo.` prefix is dropped and case ignored before the lookup; a name that isn't
    // registered gives None and no error.
    EXPECT_EQ(reg->RoutineKind(QStringLiteral("DBO.USP_ECHO")), SqlRoutineKind::Procedure);
    EXPECT_EQ(reg->RoutineKind(QStringLiteral("fn_twice")), SqlRoutineKind::ScalarFunction);
    EXPECT_EQ(reg->RoutineKind(QStringLiteral("usp_Other")), SqlRoutineKind::None);
    EXPECT_THROW(reg->AddProcedure(QStringLiteral("usp bad"), 0, 0, {}), ESqlDialectError);

    Database db;
    // The registry is shared and set before opening. OpenMemory gets no script folder here, so the
    // routines run without the demo tables.
    db.SetProcedures(reg);
    db.OpenMemory();
    EXPECT_EQ(db.Execute(QStringLiteral("EXEC usp_echo 1, 'a'")).rows[0][0].ToInt(), 2);
    EXPECT_EQ(db.Execute(QStringLiteral("SELECT fn_Twice(21)")).rows[0][0].ToInt(), 42);
    // A wrong argument count shows up in two ways: as ESqlError for a function inside a SELECT,
    // and as ESqlDialectError for EXEC on the next line. Callers that tell the two apart depend on
    // this.
    EXPECT_THROW(db.Execute(QStringLiteral("SELECT fn_Twice(1, 2)")), ESqlError);
    EXPECT_THROW(db.Execute(QStringLiteral("EXEC usp_echo 1, 2, 3")), ESqlDialectError);
}

// ---- the demo data the session relies on -------------------------------------------------------------------

SqlParams treeParams(const char *user, int isAdmin, const char *language = "BUL")
{
    SqlParams p;
    p.add(QStringLiteral("Comp_Id"), Variant(QStringLiteral("1")))
        .add(QStringLiteral("Bg_Id"), Variant(QStringLiteral("2")))
        .add(QStringLiteral("User_id"), Variant(QString::fromUtf8(user)))
        .add(QStringLiteral("isAdmin"), Variant(isAdmin))
        .add(QStringLiteral("Language_Id"), Variant(QString::fromUtf8(language)));
    return p;
}

TEST_F(DemoDb, MenuTreeQueryGivesRightsOwnerAndFavourites)
{
    // The test's own nodes, screen and favourite, so that it holds whatever screens and nodes the packages bring:
    // a folder with the business groups (110: the sales role reads it), the copying of tables (124: no right of the
    // sales or store role) and a probe screen the sales role reads and edits; a folder holding only the copying.
    db.Execute(QStringLiteral(
        "INSERT INTO S_FormList (Id, Caption, Caption_ENG, FormClass) VALUES (99901, 'Проба', 'Probe', 'TfProbe'), "
        "(99902, 'Избор', 'Chooser', 'TfProbe'), (99903, 'Скрит', 'Hidden', 'TfProbe');"
        "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, DeleteRight) "
        "VALUES ('1', 'SALES', 99901, 1, 1, 0), ('1', 'SALES', 99902, 1, 0, 1), ('1', 'SALES', 99903, 0, 1, 1);"
        "INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES "
        "(99960, 0, 6, 0, 'Фирма', 'Company', 0), (99961, 99960, 6, 110, 'Обекти', 'Business groups', 0), "
        "(99962, 99960, 6, 124, 'Копиране на таблици', 'Copy tables', 1), "
        "(99963, 99960, 6, 99901, 'Проба', 'Probe', 2), (99964, 0, 6, 0, 'Копиране', 'Copying only', 1), "
        "(99965, 99964, 6, 124, 'Копиране на таблици', 'Copy tables', 0);"
        "INSERT INTO S_FavoritesTree (Comp_Id, User_Id, FormID, Caption, SubIndex) "
        "VALUES ('1', 'DEMO', 99901, 'Моята проба', 99), ('1', 'DEMO', 124, 'Копиране', 98)"));
    // The menu query is itself data of the database. The test fetches its text and runs it, so a
    // change in the scripts is tested as it stands.
    const QString sql =
        scalar(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Form_Id = 103 AND Ds_Index = 0")).ToString();
    const SqlResult admin = db.Execute(sql, treeParams("SYSADMIN", 1));
    const SqlResult demo = db.Execute(sql, treeParams("DEMO", 0, "ENG"));
    // The positions are looked up in the demo result and used for the administrator's and the
    // store user's rows too, which works because all three run the same statement.
    const int fId = demo.columnIndex(QStringLiteral("Id")), fForm = demo.columnIndex(QStringLiteral("FormID")),
              fTree = demo.columnIndex(QStringLiteral("TreeId"));
    const int fDelete = demo.columnIndex(QStringLiteral("DeleteRight")),
              fEdit = demo.columnIndex(QStringLiteral("EditRight"));
    const int fOwner = demo.columnIndex(QStringLiteral("Owner")),
              fCaption = demo.columnIndex(QStringLiteral("Caption"));
    ASSERT_GE(fForm, 0);
    ASSERT_GE(fOwner, 0);
    // The administrator sees every node of the core and of the packages (and no row of no tree: the client gives
    // the administrator every right).
    QSet<qint64> adminNodes, allNodes;
    // Rows with TreeId 0 are favourites and are left out. A row with TreeId -1 would get in and,
    // with its negative Id, make the sets differ.
    for (const QList<Variant> &row : admin.rows)
        if (row[fTree].ToInt() != 0) adminNodes.insert(row[fId].ToInt64());
    for (const QList<Variant> &row : db.Execute(QStringLiteral("SELECT Id FROM S_TreeView")).rows)
        allNodes.insert(row[0].ToInt64());
    EXPECT_EQ(adminNodes, allNodes);
    // The demo user: the owner key on every row, the probe with its caption in English and the role's rights, the
    // folder of a readable screen, no screen or folder it may not read, its favourite of a readable screen only.
    // The screens without a node come as rows of no tree when the role reads them (the chooser 99902 with its
    // rights), not otherwise (99903).
    bool sawProbe = false, sawCompany = false, sawProbeFavourite = false, sawChooser = false;
    // Three kinds of rows come mixed: TreeId -1 for a screen without a node, 0 for a favourite,
    // any other for a menu node. The checks ahead of the first branch hold for all three, so the
    // favourite of the unreadable screen 124 is caught there too.
    for (const QList<Variant> &row : demo.rows) {
        // 68, 69, 77 and 79 are the codes of D, E, M and O, followed by the company and the
        // business group.
        EXPECT_EQ(row[fOwner].ToString(), QStringLiteral("68_69_77_79_1_2"));
        const int form = row[fForm].ToInt();
        EXPECT_NE(form, 124) << "a screen the role may not read";
        EXPECT_NE(form, 99903) << "a screen without a node the role may not read";
        EXPECT_NE(row[fId].ToInt64(), 99964) << "a folder without a readable screen";
        if (form == 99902) {
            sawChooser = true;
            EXPECT_EQ(row[fTree].ToInt(), -1);
            // The chooser may be deleted from but not edited, the reverse of the probe screen, so
            // rights read from swapped columns would fail here or there.
            EXPECT_EQ(row[fEdit].ToInt(), 0);
            EXPECT_EQ(row[fDelete].ToInt(), 1);
            continue;
        }
        if (row[fTree].ToInt() == -1) {
            // The negated form number serves as the Id: screen 99902 appears as -99902 and can't
            // be mistaken for one of the positive node Ids.
            EXPECT_EQ(row[fId].ToInt64(), -form) << "a row of no tree is its screen's";
            continue;
        }
        if (row[fTree].ToInt() == 0) {
            // A favourite keeps the caption the user gave it, although this query asks for
            // English; the node of the same screen is captioned Probe.
            sawProbeFavourite |= form == 99901 && row[fCaption].ToString() == QStringLiteral("Моята проба");
            continue;
        }
        if (form == 99901) {
            sawProbe = true;
            EXPECT_EQ(row[fCaption].ToString(), QStringLiteral("Probe"));
            EXPECT_EQ(row[fEdit].ToInt(), 1);
            EXPECT_EQ(row[fDelete].ToInt(), 0);
        }
        sawCompany |= row[fId].ToInt64() == 99960 && row[fCaption].ToString() == QStringLiteral("Company");
    }
    // The checks in the loop say nothing about rows that never came. These flags make sure that
    // each expected row was seen.
    EXPECT_TRUE(sawProbe);
    EXPECT_TRUE(sawCompany);
    EXPECT_TRUE(sawProbeFavourite);
    EXPECT_TRUE(sawChooser);
    // The store role reads the business groups but not the copying: the company folder stays, the other goes.
    const SqlResult store = db.Execute(sql, treeParams("MARIA", 0, "ENG"));
    QSet<qint64> storeNodes;
    for (const QList<Variant> &row : store.rows) storeNodes.insert(row[fId].ToInt64());
    EXPECT_TRUE(storeNodes.contains(99960));
    EXPECT_FALSE(storeNodes.contains(99964));
    // The store role was given no right on the probe screen, so its node has to be missing
    // although the folder above it stays.
    EXPECT_FALSE(storeNodes.contains(99963));
    EXPECT_FALSE(storeNodes.contains(-99902)) << "the sales role's chooser";
}

TEST_F(DemoDb, UserSettingsQueryFindsExactlyOneRow)
{
    const QString sql =
        scalar(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Form_Id = 487 AND Ds_Index = -1")).ToString();
    // The session's user and company (the server binds them; the client's ID and Comp_ID are not used).
    const SqlResult r = db.Execute(sql,
                                   SqlParams()
                                       .add(QStringLiteral("User_Id"), Variant(QStringLiteral("DEMO")))
                                       .add(QStringLiteral("Comp_Id"), Variant(QStringLiteral("1"))));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.columns.size(), 4);
    // Names are checked at fixed positions, so the order of the columns is part of what is tested.
    EXPECT_EQ(r.columns[0].name, QStringLiteral("ID"));
    EXPECT_EQ(r.columns[3].name, QStringLiteral("UserActions"));
}

TEST_F(DemoDb, LoginDataIsConsistent)
{
    // The demo user's digest is MD5("demo"); every user has a settings row; the texts of the login answers exist
    // in both languages; every field description belongs to a query.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LoginPass FROM N_Users WHERE Id = 'DEMO' AND Comp_Id = '1'")).ToString(),
              QStringLiteral("fe01ce2a7fbac8fafaed7c982a04e229"));
    // The LEFT JOIN leaves the settings side NULL for a user without a match, so the count is the
    // number of users that have no settings row. Company and user both have to agree.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM N_Users u LEFT JOIN s_UserSettings s ON s.Id = u.Id AND "
                                    "s.Comp_Id = u.Comp_Id WHERE s.Id IS NULL"))
                  .ToInt(),
              0);
    // Five Ids are asked for, so a count of five means that none is missing and none lacks a text
    // in either language.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM S_Constants WHERE Id IN ('err_Login_Invalid', 'err_NoCorectLoginData', "
                         "'err_UserIsNotActive', 'err_SessionCountExceed', 'inf_CallSystemAdministrator') "
                         "AND Caption <> '' AND Caption_ENG <> ''"))
                  .ToInt(),
              5);
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT Caption_ENG FROM S_Captions WHERE ClassName = 'TfLogin' AND ComponentName = 'Label2'"))
                  .ToString(),
              QStringLiteral("Business group"));
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT COUNT(*) FROM S_FieldList f LEFT JOIN S_QueryList q ON q.Id = f.SQL_ID WHERE q.Id IS NULL"))
            .ToInt(),
        0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM N_Language WHERE Id = 'ENG'")).ToString(),
              QStringLiteral("ENGLISH"));
}

// ---- files -------------------------------------------------------------------------------------------------

TEST(DatabaseFile, CreatedOnceFromTheScriptsInWalMode)
{
    // The folder gets a random name and is deleted when `dir` goes out of scope. It is declared
    // before the databases, which are therefore destroyed, and their files released, first.
    QTemporaryDir dir(TestScratchRoot() + QStringLiteral("appdb-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // The `data` folder doesn't exist yet in the fresh temporary folder, so opening has to create
    // it as well.
    const QString path = dir.filePath(QStringLiteral("data/corvan_demo.db"));
    {
        Database db;
        db.Open(path, sqlDir());
        // The name is the file name without folder and extension; DB_NAME() in SQL has to give the
        // same, as checked at the end.
        EXPECT_EQ(db.Name(), QStringLiteral("corvan_demo"));
        EXPECT_EQ(db.Query(QStringLiteral("PRAGMA journal_mode")).rows[0][0].ToString(), QStringLiteral("wal"));
        db.Execute(QStringLiteral("UPDATE N_Company SET Phone = '42' WHERE Id = '1'"));
    }
    Database again;
    // The first connection ended with its block, so the change has to come from the file. Had the
    // scripts run again, the phone would be the demo value and not 42.
    again.Open(path, sqlDir());   // existing file: the scripts do not run again
    EXPECT_EQ(again.Execute(QStringLiteral("SELECT Phone FROM N_Company WHERE Id = '1'")).rows[0][0].ToString(),
              QStringLiteral("42"));
    EXPECT_EQ(again.Execute(QStringLiteral("SELECT DB_NAME()")).rows[0][0].ToString(), QStringLiteral("corvan_demo"));
}

TEST(DatabaseFile, WritesOfAConnectionWithAnOpenCursorSeeOtherConnectionsCommits)
{
    QTemporaryDir dir(TestScratchRoot() + QStringLiteral("appdb-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("two.db"));
    // Two connections to one file: the first Open creates and fills it, the second finds it ready.
    Database a, b;
    a.Open(path, sqlDir());
    b.Open(path, sqlDir());
    // Each way of writing, with a's cursor part-read while b has committed since it began.
    const struct {
        const char *what;
        std::function<void(Database &)> write;
    } writes[] = {
        {"statement",
         [](Database &db) { db.Query(QStringLiteral("UPDATE N_Company SET Phone = 'a' WHERE Id = '1'")); }},
        {"batch",
         [](Database &db) {
             db.Execute(QStringLiteral(
                 "UPDATE N_Company SET Phone = 'a' WHERE Id = '1'; UPDATE N_Company SET Phone = 'a' WHERE Id = '2'"));
         }},
        {"unit of work",
         [](Database &db) {
             SqlUnitOfWork w(db);
             db.Query(QStringLiteral("UPDATE N_Company SET Address = 'a'"));
             w.Commit();
         }},
        {"transaction",
         [](Database &db) {
             // The rollback must not cost the open cursor its remaining rows, which are fetched
             // after it.
             db.BeginTransaction();
             db.Query(QStringLiteral("UPDATE N_Company SET Address = 'b'"));
             db.Rollback();
         }},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.what);
        // In WAL mode a part-read query holds a snapshot of the database. Once another connection
        // has committed, SQLite refuses to turn that old snapshot into a write, and waiting
        // doesn't help. Every way of writing has to get past this while the cursor stays usable.
        auto cursor = a.OpenCursor(QStringLiteral("SELECT Id FROM N_BusinessGroup ORDER BY Comp_Id, Id"));
        const int total = b.Query(QStringLiteral("SELECT COUNT(*) FROM N_BusinessGroup")).rows[0][0].ToInt();
        // Reading one row makes sure that the query has begun before the other connection commits.
        // Without it there might be no old snapshot to get past.
        ASSERT_EQ(cursor->Fetch(1).size(), 1);
        // This commit makes the state seen by the cursor of `a` out of date.
        b.Execute(QStringLiteral("UPDATE N_Company SET City = 'X' WHERE Id = '2'"));
        EXPECT_NO_THROW(w.write(a));
        // The cursor hands out the rest as it was.
        EXPECT_EQ(cursor->Fetch(-1).size(), total - 1);
        EXPECT_TRUE(cursor->AtEnd());
    }
}

TEST(DatabaseFile, FailedScriptLeavesNoFile)
{
    QTemporaryDir dir(TestScratchRoot() + QStringLiteral("appdb-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    QFile schema(dir.filePath(QStringLiteral("schema.sql")));
    ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
    // The first script is valid and the second names a table that doesn't exist, so the failure
    // comes from a script and not from a missing file. Both are closed before Open, so that their
    // contents are on disk when it reads them.
    schema.write("CREATE TABLE A (Id INTEGER);\n");
    schema.close();
    QFile demo(dir.filePath(QStringLiteral("demo.sql")));
    ASSERT_TRUE(demo.open(QIODevice::WriteOnly));
    demo.write("INSERT INTO Missing VALUES (1);\n");
    demo.close();
    const QString path = dir.filePath(QStringLiteral("broken.db"));
    Database db;
    EXPECT_THROW(db.Open(path, dir.path()), ESqlError);
    EXPECT_FALSE(db.IsOpen());
    // A leftover file would be taken for a finished database at the next Open, which doesn't run
    // the scripts on an existing file, and the demo data would be missing for good.
    EXPECT_FALSE(QFile::exists(path));
    // A script folder that doesn't exist is an error too, and does not lead to an empty database.
    EXPECT_THROW(db.Open(dir.filePath(QStringLiteral("other.db")), dir.filePath(QStringLiteral("nowhere"))), ESqlError);
}

}   // namespace
}
