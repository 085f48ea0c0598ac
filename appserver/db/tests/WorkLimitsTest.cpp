// The bounds of a connection's work: parameters bound by one look-up each, IN lists of filters bounded, the time
// and memory of a statement, the length of texts and statements, no path from SQL to native code, a stop asked
// for from outside, and streaming cursors that stay within their memory bound when the connection writes.
#include "appserver/db/Database.h"
#include "appserver/db/SqlFilter.h"
#include "appserver/db/SqlMemory.h"
#include "appserver/dialect/SqlDialect.h"

#include <gtest/gtest.h>

#include <atomic>

// Its own scope: the test files of an executable are compiled together in batches.
namespace WorkLimitsTestUnit {

namespace {

// CORVAN_SOURCE_DIR has to be defined as a string literal when this is compiled, because the path
// is formed by joining two adjacent literals.
QString sqlDir()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql");
}

// The message of the failure of fn, or empty when it succeeded.
template <class F> QString failureOf(F fn)
{
    // Only the two SQL error classes become text. An exception of another kind leaves the helper
    // and fails the test, so an empty result means that fn ran to its end.
    try {
        fn();
    } catch (const ESqlError &e) {
        return e.Message();
    } catch (const ESqlDialectError &e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

TEST(WorkLimits, NamedParametersAreFoundWithoutRegardToCaseOrPrefixAndTheFirstValueOfANameIsBound)
{
    Database db;
    db.OpenMemory();
    SqlParams p;
    // ":Alpha" and "alpha" are one name once prefix and case are set aside, so the list holds two
    // values for it, 1 and 9.
    p.add(QStringLiteral(":Alpha"), Variant(1))
        .add(QStringLiteral("@beta"), Variant(2))
        .add(QStringLiteral("alpha"), Variant(9));
    // The positional value answers ?1 alone; the named parameters of the same statement are looked
    // up apart from it.
    p.positional = {Variant(5)};
    const SqlResult r = db.Query(QStringLiteral("SELECT ?1, :ALPHA, @Beta, $alpha"), p);
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows.first()[0].ToInt(), 5);
    // Both :ALPHA and $alpha must give 1, the value added first. A 9 here would mean that a later
    // value of the same name had replaced it.
    EXPECT_EQ(r.rows.first()[1].ToInt(), 1);
    EXPECT_EQ(r.rows.first()[2].ToInt(), 2);
    EXPECT_EQ(r.rows.first()[3].ToInt(), 1);
    // A name without a value has to fail; bound as NULL it would change the result without a sign.
    EXPECT_TRUE(failureOf([&] {
                    db.Query(QStringLiteral("SELECT :gamma"), p);
                }).contains(QLatin1String("No value for parameter :gamma")));
}

TEST(WorkLimits, ALongInListOfAFilterIsBoundWholeAndOneBeyondTheBoundIsRefusedNamingItsRow)
{
    Database db;
    db.OpenMemory();
    // T holds the Ids 1 to 30000, more than the longest list below, so each value of an accepted
    // list finds exactly one row.
    db.ExecScript(QStringLiteral(
        "CREATE TABLE T (Id INTEGER PRIMARY KEY); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
        "FROM c WHERE x < 30000) INSERT INTO T SELECT x FROM c;"));
    // The pairs stand on both sides of the bound: 25000 of 25000 and 10 of 10 are taken, 25001 of
    // 25000 and 11 of 10 are refused. Except for the small bound of 10, both the array and the
    // text form are tried.
    const struct {
        int values, bound;
        bool text;   // the list as a text "(1, 2, ...)" instead of an array
        bool taken;
    } cases[] = {{25000, 25000, false, true}, {25000, 25000, true, true}, {25001, 25000, false, false},
                 {25001, 25000, true, false}, {11, 10, true, false},      {10, 10, true, true}};
    for (const auto &c : cases) {
        TVariantArray list;
        QStringList text;
        for (int i = 1; i <= c.values; ++i) {
            list.append(Variant(i));
            text << QString::number(i);
        }
        const Variant value = c.text ? Variant(u'(' + text.join(u',') + u')') : Variant(list);
        // The IN condition is the second row on purpose, since the message has to name row 2. The
        // first row, Id <> 0, holds for every Id of T and so leaves the count alone.
        const Variant rows(
            TVariantArray{Variant(TVariantArray{Variant(QStringLiteral("Id")), Variant(QStringLiteral("<>")),
                                                Variant(0), Variant(QStringLiteral("AND"))}),
                          Variant(TVariantArray{Variant(QStringLiteral("Id")), Variant(QStringLiteral("IN")), value,
                                                Variant(QString())})});
        SqlFilter f;
        const QString failure = failureOf([&] { f = SqlBuildFilter(rows, QStringLiteral("flt"), c.bound); });
        if (!c.taken) {
            EXPECT_TRUE(
                failure.contains(QStringLiteral("Filter row 2: the IN list holds more than %1 values").arg(c.bound)))
                << failure.toStdString();
            continue;
        }
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        const SqlResult r =
            db.Execute(SqlComposeSelect(QStringLiteral("SELECT count(*) FROM T"), f.condition), f.params);
        // The list is 1 to c.values without duplicates, so the count equals its length; a list cut
        // short on the way to the statement would give a smaller number.
        EXPECT_EQ(r.rows.first().first().ToInt(), c.values) << c.values;
    }
}

TEST(WorkLimits, AStatementBeyondItsTimeOrMemoryOrLengthIsStoppedWithTheBoundNamedAndTheConnectionGoesOn)
{
    Database db;
    SqlWorkLimits limits;
    limits.statementSeconds = 0.3;
    limits.maxSqlLength = 4096;
    limits.maxValueLength = 1024 * 1024;
    // The memory bound lies well above the 1 MiB value bound, so the two cases about long values
    // meet the value bound first.
    limits.memoryBytes = 24 * 1024 * 1024;
    // The schema is loaded first: a package's schema file runs as one script, longer than this test's bound.
    db.OpenMemory(sqlDir());
    db.SetWorkLimits(limits);
    // The first statement never ends by itself. The second asks for a blob of 2000000 bytes, past
    // the 1048576 allowed. In the third the blob of 600000 bytes fits, but its hex text of 1200000
    // characters does not.
    const struct {
        const char *sql;
        const char *says;
    } cases[] = {
        {"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c",
         "ran longer than 0.3 s"},
        {"SELECT length(randomblob(2000000))", "string or blob too big"},
        {"SELECT length(hex(zeroblob(600000)))", "texts or blobs of at most 1048576 bytes"},
    };
    for (const auto &c : cases) {
        const QString failure = failureOf([&] { db.Execute(QString::fromUtf8(c.sql)); });
        EXPECT_TRUE(failure.startsWith(QLatin1String("Refused: ")) && failure.contains(QLatin1String(c.says)))
            << c.sql << ": " << failure.toStdString();
        // The connection goes on.
        EXPECT_EQ(db.Query(QStringLiteral("SELECT 7")).rows.first().first().ToInt(), 7);
    }
    // 2000 repeats of the three characters "1, " make a statement of more than 6000 bytes against
    // the 4096 allowed.
    const QString longText =
        QStringLiteral("SELECT 1 WHERE 1 IN (%1)").arg(QStringLiteral("1, ").repeated(2000) + u'1');
    EXPECT_TRUE(failureOf([&] { db.Execute(longText); }).contains(QLatin1String("statements of at most 4096 bytes")));
}

TEST(WorkLimits, SqliteMemoryOfAConnectionIsCountedAndAStatementBeyondTheLimitFailsClearly)
{
    // Without the counting of SQLite's memory the limit below would have nothing to compare with,
    // so the test stops here when it is off.
    ASSERT_TRUE(SqlMemoryCounted());
    Database db;
    SqlWorkLimits limits;
    limits.memoryBytes = 16 * 1024 * 1024;
    // The limits are set before the database is opened here, while the test above sets them
    // afterwards; both orders have to work.
    db.SetWorkLimits(limits);
    db.OpenMemory();
    db.ExecScript(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, B BLOB)"));
    // An in-memory database holds its pages in SQLite's memory: 40 rows of 1 MB pass the connection's limit.
    QString failure;
    // The loop ends at the first refused insert, so failure holds that message, or stays empty
    // when all 40 rows went in.
    for (int i = 0; i < 40 && failure.isEmpty(); ++i)
        failure = failureOf([&] { db.Query(QStringLiteral("INSERT INTO T (B) VALUES (randomblob(1000000))")); });
    EXPECT_TRUE(failure.contains(QLatin1String("more than 16 MiB of the server's memory"))) << failure.toStdString();
    // The rows stored before the refusal are still there and the connection still answers. 16 MiB
    // are 16777216 bytes, room for at most 16 blobs of 1000000 bytes, so the count lies far below
    // 40.
    const int rows = db.Query(QStringLiteral("SELECT count(*) FROM T")).rows.first().first().ToInt();
    EXPECT_GT(rows, 5);
    EXPECT_LT(rows, 40);
    // Another connection is not bound by this one's limit.
    Database other;
    other.OpenMemory();
    other.ExecScript(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, B BLOB)"));
    // These 30 rows take about 30 MB, more than the first connection may hold, while that
    // connection is still open with its own rows.
    for (int i = 0; i < 30; ++i) other.Query(QStringLiteral("INSERT INTO T (B) VALUES (randomblob(1000000))"));
    EXPECT_EQ(other.Query(QStringLiteral("SELECT count(*) FROM T")).rows.first().first().ToInt(), 30);
}

TEST(WorkLimits, AStopAskedForFromOutsideEndsTheRunningStatement)
{
    Database db;
    db.OpenMemory();
    std::atomic<int> asked{0};
    // The check answers false twice and true from its third call on. The statement below is
    // endless, so only a repeated call of the check can end it.
    db.SetStopCheck([&] { return ++asked > 2; },
                    QStringLiteral("The client closed the connection; the statement was stopped"));
    const QString failure = failureOf([&] {
        db.Execute(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"));
    });
    // The text given to SetStopCheck comes back exactly as it is, without the "Refused: " that
    // starts the messages of the work limits.
    EXPECT_EQ(failure, QStringLiteral("The client closed the connection; the statement was stopped"));
    // The check must be taken off before the next statement, as the counter is past 2 and would
    // stop that one too. It also refers to the local variable asked, which is destroyed before db.
    db.SetStopCheck({}, QString());
    EXPECT_EQ(db.Query(QStringLiteral("SELECT 7")).rows.first().first().ToInt(), 7);
}

TEST(WorkLimits, NoSqlReachesNativeCodeGuardedOrNot)
{
    for (const bool guarded : {false, true}) {
        Database db;
        db.OpenMemory(sqlDir());
        // The same statements run once without a guard and once with an active one that lets
        // schema changes pass; the refusal may not depend on the guard.
        if (guarded) {
            SqlGuardPolicy g;
            g.active = true;
            g.user = QStringLiteral("DEMO");
            g.company = QStringLiteral("1");
            g.schemaChanges = true;
            db.SetGuard(g);
        }
        // The forms differ in where the call stands: alone, inside another function, with a second
        // argument, and in upper case within a sub-query.
        for (const char *sql : {"SELECT fts3_tokenizer('simple')", "SELECT hex(fts3_tokenizer('simple'))",
                                "SELECT fts3_tokenizer('mine', randomblob(8))", "SELECT load_extension('libc.so.6')",
                                "SELECT 1 WHERE EXISTS (SELECT FTS3_TOKENIZER('porter'))"}) {
            const QString failure = failureOf([&] { db.Execute(QString::fromUtf8(sql)); });
            EXPECT_TRUE(failure.contains(QLatin1String("no SQL reaches the server's native code")))
                << sql << ": " << failure.toStdString();
        }
        // Full-text tables still work with their built-in tokenizers.
        db.ExecScript(QStringLiteral(
            "CREATE VIRTUAL TABLE temp.F USING fts4(T, tokenize=porter); INSERT INTO temp.F VALUES ('running dogs');"));
        // The porter tokenizer reduces "running" to "run", so the match also proves that the
        // tokenizer named in the table was used; the plain words alone would not match.
        EXPECT_EQ(
            db.Query(QStringLiteral("SELECT count(*) FROM temp.F WHERE F MATCH 'run'")).rows.first().first().ToInt(),
            1);
    }
}

// Long IN lists read their values with json_each, whose declaration the guard lets through; the schema table itself
// stays unwritable.
TEST(WorkLimits, ALongInListIsReadUnderTheGuardAndTheSchemaTableStaysUnwritable)
{
    Database db;
    db.OpenMemory(sqlDir());
    SqlGuardPolicy g;
    g.active = true;
    g.user = QStringLiteral("DEMO");
    g.company = QStringLiteral("1");
    db.SetGuard(g);
    TVariantArray ids;
    // The values are texts, "0" to "499", as the Id column is compared as text in the control
    // query below.
    for (int i = 0; i < 500; ++i) ids.append(Variant(QString::number(i)));
    const SqlFilter f = SqlBuildFilter(Variant(TVariantArray{Variant(TVariantArray{
        Variant(QStringLiteral("Id")), Variant(QStringLiteral("IN")), Variant(ids), Variant(QString())})}));
    const SqlResult in =
        db.Execute(SqlComposeSelect(QStringLiteral("SELECT count(*) FROM N_BusinessGroup"), f.condition), f.params);
    // The control counts the same rows without an IN list. Casting the Id to a number and back
    // keeps only texts in plain form: "7" stays, "007" would become "7" and drops out, just as the
    // list does not hold it.
    const SqlResult all =
        db.Query(QStringLiteral("SELECT count(*) FROM N_BusinessGroup WHERE CAST(Id AS INTEGER) BETWEEN 0 AND 499 "
                                "AND Id = CAST(CAST(Id AS INTEGER) AS TEXT)"));
    EXPECT_EQ(in.rows.first().first().ToInt(), all.rows.first().first().ToInt());
    // Two counts of 0 would also be equal, so at least one row has to be found.
    EXPECT_GT(in.rows.first().first().ToInt(), 0);
    for (const char *sql : {"UPDATE sqlite_master SET sql = 'x' WHERE name = 'N_Users'",
                            "DELETE FROM sqlite_master WHERE name = 'N_Users'"})
        EXPECT_FALSE(failureOf([&] { db.Execute(QString::fromUtf8(sql)); }).isEmpty()) << sql;
    EXPECT_EQ(db.Query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'N_Users'"))
                  .rows.first()
                  .first()
                  .ToInt(),
              1);
}

// Rows 1..n of a table, read by cursors that stand at different places when the connection writes.
TEST(WorkLimits, CursorsBeyondTheirMemoryBoundRunAgainFromWhereTheyStoodAndHandOutEveryRowOnce)
{
    const int kRows = 20000;
    // With bound 0 the rest of the rows is kept in memory; with 64 KiB a part at most; with 1 byte
    // practically nothing, so that each cursor has to run its statement again.
    const struct {
        qint64 bound;      // bytes; 0: every cursor reads its rest into memory
        bool heldWithin;   // the rows held after the write stay within the bound
    } cases[] = {{0, false}, {64 * 1024, true}, {1, true}};
    for (const auto &c : cases) {
        Database db;
        SqlWorkLimits limits;
        limits.cursorMemoryBytes = c.bound;
        db.SetWorkLimits(limits);
        db.OpenMemory();
        db.ExecScript(
            QStringLiteral(
                "CREATE TABLE T (Id INTEGER PRIMARY KEY, Txt TEXT); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                "SELECT x + 1 FROM c WHERE x < ") +
            QString::number(kRows) +
            QStringLiteral(") INSERT INTO T SELECT x, printf('row %08d', x) FROM c; CREATE TABLE W (X);"));
        std::vector<std::unique_ptr<SqlCursor>> cursors;
        std::vector<QList<int>> seen(8);
        for (int i = 0; i < 8; ++i) {
            cursors.push_back(db.OpenCursor(QStringLiteral("SELECT Id, Txt FROM T WHERE Id > :lo ORDER BY Id"),
                                            SqlParams().add(QStringLiteral("lo"), Variant(0))));
            // Cursor i has handed out i * 100 rows before the write: none for the first one, 700
            // for the last.
            for (const QList<Variant> &row : cursors.back()->Fetch(i * 100))
                seen[size_t(i)].append(row.first().ToInt());
        }
        db.Query(QStringLiteral("INSERT INTO W VALUES (1)"));   // a write: the statements end
        // The allowance of 512 bytes covers the tiny bound of 1. For bound 0 the held rows must
        // exceed 8 * 1000 * 64 = 512000 bytes, which shows that the cursors really read ahead.
        if (c.heldWithin)
            EXPECT_LE(db.CursorHeldBytes(), std::max<qint64>(c.bound, 0) + 512) << c.bound;
        else
            EXPECT_GT(db.CursorHeldBytes(), 8 * 1000 * 64) << c.bound;
        for (size_t i = 0; i < cursors.size(); ++i) {
            // 997 does not divide the 20000 rows, so the last fetch comes back short: the first
            // cursor takes 20 fetches of 997 and then 60 rows.
            while (!cursors[i]->AtEnd())
                for (const QList<Variant> &row : cursors[i]->Fetch(997)) {
                    seen[i].append(row.first().ToInt());
                    EXPECT_EQ(VarToStr(row[1]),
                              QStringLiteral("row %1").arg(row.first().ToInt(), 8, 10, QLatin1Char('0')));
                }
            // The size is asserted first because the loop below indexes up to kRows. Comparing
            // each place with k + 1 then finds a row that is lost, repeated or out of order.
            ASSERT_EQ(seen[i].size(), kRows) << "cursor " << i << ", bound " << c.bound;
            for (int k = 0; k < kRows; ++k) ASSERT_EQ(seen[i][k], k + 1) << "cursor " << i << ", bound " << c.bound;
        }
    }
}

// A row handed out before the statement ended and changed before it ran again: the cursor ends with an error instead
// of skipping or repeating a row (the digest of the rows taken out differs); an unchanged row passes.
TEST(WorkLimits, ACursorRunAgainFindsARowChangedBeforeItsPosition)
{
    for (const bool change : {false, true}) {
        Database db;
        SqlWorkLimits limits;
        limits.cursorMemoryBytes = 1;   // every write ends the statement; the next fetch runs it again
        db.SetWorkLimits(limits);
        db.OpenMemory();
        // The rows mix texts beyond ASCII, real numbers, blobs and NULL, so the comparison of the
        // rows already taken has to cope with each of these kinds.
        db.ExecScript(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Txt TEXT, Amount REAL, Raw BLOB); "
                                     "INSERT INTO T VALUES (1, 'едно', 1.5, x'00ff'), (2, 'two', NULL, NULL), "
                                     "(3, 'три', 3.25, x'01'), (4, 'four', 4, NULL);"));
        auto cursor = db.OpenCursor(QStringLiteral("SELECT Id, Txt, Amount, Raw FROM T ORDER BY Id"), SqlParams());
        ASSERT_EQ(cursor->Fetch(2).size(), 2);
        // Both branches write, so the statement ends either way. One changes row 1, which was
        // already handed out; the other gives row 4 the text it already has.
        db.Query(change ? QStringLiteral("UPDATE T SET Txt = 'ЕДНО' WHERE Id = 1")
                        : QStringLiteral("UPDATE T SET Txt = 'four' WHERE Id = 4"));
        if (change) {
            EXPECT_THROW(cursor->Fetch(2), ESqlError);
        } else {
            // A count of -1 takes all the remaining rows, here 3 and 4.
            const QList<QList<Variant>> rest = cursor->Fetch(-1);
            ASSERT_EQ(rest.size(), 2);
            EXPECT_EQ(rest[0][0].ToInt(), 3);
        }
    }
}

TEST(WorkLimits, AnAnswerBeyondItsBoundIsRefusedWithTheRowsNamed)
{
    Database db;
    SqlWorkLimits limits;
    limits.resultBytes = 1024 * 1024;
    db.SetWorkLimits(limits);
    db.OpenMemory();
    // A row is 100 hex digits followed by its number. 5000 rows come to about 519000 characters,
    // below the bound of 1048576, and 20000 rows to about 2089000, above it.
    const QString rows = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                        "SELECT hex(zeroblob(50)) || x AS n FROM c");
    EXPECT_EQ(db.Execute(rows.arg(5000)).rows.size(), 5000);
    // The exception is caught by hand because its message is checked too; reaching the line after
    // the call counts as a failure.
    try {
        db.Execute(rows.arg(20000));
        ADD_FAILURE() << "not refused";
    } catch (const ESqlError &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("Refused: the answer holds more than 1048576 bytes")))
            << e.Message().toStdString();
    }
}

}   // namespace
}
