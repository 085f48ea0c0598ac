// The order of a database's user tables by their references, and the statement dataset it reads them with: against
// scripted answers and against the stand-in server's declared references.
#include "base/utils/uCorvanCommonUtils.h"

#include "base/utils/ErrLogUtils.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "testkit/ScreenFixture.h"
#include "UtilsTestFolder.h"

#include <QtCore/QHash>
#include <QtCore/QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace TableOrderTestUnit {

// The scripted runner compares this text for equality, so even the double space before Type
// counts. A statement worded otherwise ends in the runner's failure branch.
const QString kUserTables = QStringLiteral("Select name from sysobjects where  Type = 'u'");
// The start of the reference statement; the quoted table name follows it. This form is used when
// the last argument of GetDependenceTableList is true, while false reads the database's own
// foreign keys.
const QString kReferencePrefix = QStringLiteral("select PK_Table from S_ReferenceTable where FK_Table = ");

// Takes the list by value, so the caller's list keeps its order. It serves the checks where the
// order of the rows is not part of the result.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// A database as the statements see it: its user tables in query order and the references of each. Every statement
// is recorded with the cursor shown while it ran.
struct TScriptedDatabase {
    QStringList tables;
    // A table without an entry here has no references: the look-up gives an empty list and the
    // statement answers no rows.
    QHash<QString, QStringList> references;
    QStringList statements;
    QList<TCursor> cursors;
    // Makes each statement throw, but only after it and its cursor have been recorded.
    bool failAll = false;

    // The lambda keeps this, not a copy, so changes a test makes to the tables, the references or
    // failAll count for the next statement. The object must therefore outlive the runner and stay
    // at its address; assigning a fresh value to it is fine.
    TSqlTextRunner Runner()
    {
        return [this](const QString &sql, const QStringList &columns) {
            statements << sql;
            // The cursor must be read at this point: by the time the call under test returns it
            // has been put back.
            cursors << Screen()->Cursor();
            if (failAll) throw Exception(QStringLiteral("The server did not run the statement"));
            QList<QList<Variant>> rows;
            if (sql == kUserTables) {
                EXPECT_EQ(columns, QStringList{QStringLiteral("name")});
                for (const QString &t : tables) rows << QList<Variant>{Variant(t)};
            } else if (sql.startsWith(kReferencePrefix)) {
                EXPECT_EQ(columns, QStringList{QStringLiteral("PK_Table")});
                // Undoes the quoting of the statement: the rest 'O''Brien' gives O'Brien, the
                // plain name under which the references are kept.
                QString quoted = sql.mid(kReferencePrefix.size());
                const QString table = AnsiExtractQuotedStr(quoted, u'\'');
                for (const QString &r : references.value(table)) rows << QList<Variant>{Variant(r)};
            } else {
                // Fails the test but still answers, with no rows, so the code under test runs to
                // its end.
                ADD_FAILURE() << "unexpected statement " << sql.toStdString();
            }
            return rows;
        };
    }
    // Counts exact matches of the whole statement, so a table asked for twice gives 2 and one
    // never asked for gives 0.
    int statementsFor(const QString &table) const { return int(statements.count(kReferencePrefix + QuotedStr(table))); }
};

// The error log in a scratch folder, read back by procedure.
class TableOrderTest : public UtilsFolderTest {
protected:
    void SetUp() override
    {
        UtilsFolderTest::SetUp();
        // The log is started afresh after the base class has set up its folder, and TearDown
        // closes it before the base class tears down, because the log file lies in that folder.
        CloseLog();
        InitLog();
        dataSet.SetRunner(db.Runner());
        previousCursor = Screen()->Cursor();
        // A known cursor that is neither the wait cursor nor crDefault, so a cursor really
        // restored can be told from one merely reset to the default.
        Screen()->SetCursor(crArrow);
    }
    void TearDown() override
    {
        // The screen object is shared with the tests that run later, so it gets back the cursor
        // found in SetUp.
        Screen()->SetCursor(previousCursor);
        CloseLog();
        UtilsFolderTest::TearDown();
    }
    int logEntries(const QString &procedure) const
    {
        // The log holds Windows-1251 bytes and must be decoded before the Cyrillic label can be
        // found. The label before the name and the line end after it make the whole name match, so
        // a longer name with the same beginning is not counted.
        const QString text = Win1251ToString(readBytes(LogFileName()));
        return int(text.count(QStringLiteral("[Процедура]: ") + procedure + QStringLiteral("\r\n")));
    }

    // Declared before the data set on purpose: members are destroyed in reverse order, so the data
    // set, whose runner points here, goes first.
    TScriptedDatabase db;
    TSqlTextDataSet dataSet;
    TStringList tables;
    TCursor previousCursor = crDefault;
};

TEST_F(TableOrderTest, DependenceListJoinsTheReferencedTablesAndClosesTheDataSet)
{
    db.references.insert(QStringLiteral("C"), {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(GetDependenceTableList(&dataSet, QStringLiteral("C"), true), QStringLiteral("A;B"));
    EXPECT_FALSE(dataSet.Active());
    // No references are scripted for A, so the statement gives no rows. That is an empty text and
    // no failure, which is why the log must stay without an entry.
    EXPECT_EQ(GetDependenceTableList(&dataSet, QStringLiteral("A"), true), QString());
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(logEntries(QStringLiteral("uCorvanCommonUtils.GetDependences")), 0);
}

// An apostrophe in the name is doubled inside the quotes in both forms of the statement, so the
// name cannot end the literal early.
TEST_F(TableOrderTest, DependenceStatementsQuoteTheTableName)
{
    struct Case {
        bool useReferenceTable;
        QString statement;
    };
    const QString name = QStringLiteral("O'Brien");
    const Case cases[] = {
        {true, QStringLiteral("select PK_Table from S_ReferenceTable where FK_Table = 'O''Brien'")},
        {false,
         QStringLiteral("SELECT DISTINCT  sor.name Pk_table, sof.name FK_table FROM sysforeignkeys sysfrk "
                        "INNER JOIN sysobjects soc ON soc.id = sysfrk.constid INNER JOIN sysobjects sof ON "
                        "sof.id = sysfrk.fkeyid  INNER JOIN sysobjects sor ON sor.id = sysfrk.rkeyid  "
                        "where sof.name = 'O''Brien'")},
    };
    for (const Case &c : cases) {
        QStringList seen;
        // Set anew in each pass, because the runner holds that pass's list by reference.
        dataSet.SetRunner([&seen](const QString &sql, const QStringList &) {
            seen << sql;
            return QList<QList<Variant>>{{Variant(QStringLiteral("P"))}};
        });
        EXPECT_EQ(GetDependenceTableList(&dataSet, name, c.useReferenceTable), QStringLiteral("P"));
        EXPECT_EQ(seen, QStringList{c.statement}) << c.useReferenceTable;
    }
}

TEST_F(TableOrderTest, FailedDependenceReadIsLoggedAndLeavesTheDataSetClosed)
{
    // Open on another statement first: the read closes it before it runs its own.
    dataSet.SetCommandText(kUserTables);
    dataSet.SetFieldNames(QStringLiteral("name"));
    db.tables = QStringList{QStringLiteral("A")};
    dataSet.Open();
    ASSERT_TRUE(dataSet.Active());
    // Switched on only after the first statement has opened the data set; from here on the runner
    // throws.
    db.failAll = true;
    // The exception does not reach the caller. It gets the same empty text as for a table without
    // references, and only the log entry tells the two apart.
    EXPECT_EQ(GetDependenceTableList(&dataSet, QStringLiteral("A"), true), QString());
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(logEntries(QStringLiteral("uCorvanCommonUtils.GetDependences")), 1);
}

TEST_F(TableOrderTest, TablesFollowTheTablesTheyReference)
{
    struct Case {
        const char *what;
        QStringList tables;   // in query order
        QList<QPair<QString, QStringList>> references;
        QStringList order;
        QStringList unplaced;   // named in the log entry
    };
    const QString A = QStringLiteral("A"), B = QStringLiteral("B"), C = QStringLiteral("C"), S = QStringLiteral("S");
    // In the cycle only C can be placed; A and B wait for each other, so they are appended and
    // named in the log. In the last case A waits for a table that never gets placed and B waits
    // for A, so both count as unplaced although only A has the outside reference.
    const Case cases[] = {
        {"a chain in any query order", {C, A, B}, {{B, {A}}, {C, {B}}}, {A, B, C}, {}},
        // Walked from the last pending table: S and then A go to the front, B after A.
        {"a table referencing only itself goes with the independent ones",
         {B, A, S},
         {{B, {A}}, {S, {S}}},
         {A, S, B},
         {}},
        {"a cycle follows at the end in query order", {A, B, C}, {{A, {B}}, {B, {A}}}, {C, A, B}, {A, B}},
        {"a reference to a table outside the list",
         {A, B},
         {{A, {QStringLiteral("Missing")}}, {B, {A}}},
         {A, B},
         {A, B}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh database also drops the recorded statements, so the counts below belong to this
        // case alone.
        db = TScriptedDatabase();
        db.tables = c.tables;
        for (const auto &r : c.references) db.references.insert(r.first, r.second);
        dataSet.SetRunner(db.Runner());
        // The log file grows from case to case, so the count before the call is taken and only the
        // difference is checked.
        const int logged = logEntries(QStringLiteral("EnumerateTransferTables"));
        // The call has to replace what the list holds; this entry would show up in the order if it
        // only appended.
        tables.Add(QStringLiteral("left over from before"));

        OrderUserTables(&dataSet, &tables, true);

        EXPECT_EQ(tables.ToStringList(), c.order);
        // The references of a table are read once, even when it is placed late or not at all.
        for (const QString &t : c.tables) EXPECT_EQ(db.statementsFor(t), 1) << t.toStdString();
        EXPECT_EQ(logEntries(QStringLiteral("EnumerateTransferTables")) - logged, c.unplaced.isEmpty() ? 0 : 1);
        if (!c.unplaced.isEmpty()) {
            const QString log = Win1251ToString(readBytes(LogFileName()));
            EXPECT_TRUE(log.contains(c.unplaced.join(QStringLiteral(", ")))) << log.toStdString();
        }
        EXPECT_FALSE(dataSet.Active());
    }
}

TEST_F(TableOrderTest, WaitCursorShowsWhileTheStatementsRunAndIsRestored)
{
    db.tables = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    db.references.insert(QStringLiteral("B"), {QStringLiteral("A")});
    OrderUserTables(&dataSet, &tables, true);
    // One statement for the list of tables and one for each of A and B. The size must be asserted
    // first, since all_of is true for an empty list.
    ASSERT_EQ(db.cursors.size(), 3);
    EXPECT_TRUE(std::all_of(db.cursors.begin(), db.cursors.end(), [](TCursor c) { return c == crHourGlass; }));
    EXPECT_EQ(Screen()->Cursor(), crArrow);

    // A list of tables that cannot be read: nothing ordered, one entry, the cursor back.
    db.failAll = true;
    OrderUserTables(&dataSet, &tables, true);
    // The list still held A and B from the first call, so an empty one shows that the failed read
    // also clears the earlier result.
    EXPECT_EQ(tables.Count(), 0);
    EXPECT_EQ(logEntries(QStringLiteral("EnumerateTransferTables")), 1);
    EXPECT_EQ(Screen()->Cursor(), crArrow);
    EXPECT_FALSE(dataSet.Active());
}

TEST_F(TableOrderTest, StatementDataSetLoadsTheRowsAsTexts)
{
    dataSet.SetCommandText(QStringLiteral("select Code, Qty from T"));
    dataSet.SetFieldNames(QStringLiteral("Code, Qty"));
    dataSet.SetRunner([](const QString &, const QStringList &columns) {
        // The field names are split at the comma and trimmed: "Code, Qty" arrives as Code and Qty,
        // without the space.
        EXPECT_EQ(columns, (QStringList{QStringLiteral("Code"), QStringLiteral("Qty")}));
        return QList<QList<Variant>>{{Variant(QStringLiteral("Дълъг код")), Variant(7)},
                                     {Variant(QStringLiteral("B")), Variant::Null()}};
    });
    dataSet.Open();
    ASSERT_EQ(dataSet.RecordCount(), 2);
    EXPECT_EQ(dataSet.FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("Дълъг код"));
    EXPECT_EQ(dataSet.FieldByName(QStringLiteral("Qty"))->AsString(), QStringLiteral("7"));
    dataSet.Next();
    // Loading as text keeps a null value null instead of turning it into an empty text.
    EXPECT_TRUE(dataSet.FieldByName(QStringLiteral("Qty"))->IsNull());
}

// ---------------------------------------------------------------------------------------------------------------
// Against the stand-in server: the declared references of the demo database.

class TableOrderServer : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("TableOrderServer"));
        // A fatal assertion inside SetUpScreens leaves only that function, so the failure must be
        // asked for here before connecting.
        if (HasFatalFailure()) return;
        connectAs();
    }
    // SetUp gives it no runner, so the statements go to the server unless a test sets one.
    TSqlTextDataSet dataSet;
};

TEST_F(TableOrderServer, DeclaredReferencesComeFromTheServer)
{
    struct Case {
        QString table;
        QStringList references;
    };
    const Case cases[] = {
        {QStringLiteral("R_UserBusinessGroups"), {QStringLiteral("N_BusinessGroup"), QStringLiteral("N_Users")}},
        {QStringLiteral("D_SaleLine"), {QStringLiteral("D_SaleHeader"), QStringLiteral("N_Item")}},
        {QStringLiteral("N_Company"), {}},
        // A name with quotes stays a name: it matches no row and changes nothing of the statement.
        {QStringLiteral("N_Users' or '1'='1"), {}},
    };
    for (const Case &c : cases) {
        const QString list = GetDependenceTableList(&dataSet, c.table, true);
        // Empty parts are skipped because splitting an empty text would otherwise give one empty
        // entry, not the empty list expected for N_Company. The expected references are written in
        // sorted order.
        EXPECT_EQ(sorted(list.split(u';', Qt::SkipEmptyParts)), c.references) << c.table.toStdString();
        EXPECT_FALSE(dataSet.Active());
    }
    // A refused statement would give an empty list as well, so the empty log is what proves that
    // the cases without references were answered.
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(TableOrderServer, TablesAreOrderedByTheServersReferences)
{
    // The server keeps its catalogue to itself: the list of user tables is answered here, the references by the
    // server.
    const QStringList userTables{QStringLiteral("D_SaleLine"),    QStringLiteral("N_Item"),
                                 QStringLiteral("D_SaleHeader"),  QStringLiteral("N_Company"),
                                 QStringLiteral("N_Contragent"),  QStringLiteral("N_BusinessGroup"),
                                 QStringLiteral("N_ProductGroup")};
    dataSet.SetRunner([&userTables](const QString &sql, const QStringList &columns) {
        if (sql == kUserTables) {
            QList<QList<Variant>> rows;
            for (const QString &t : userTables) rows << QList<Variant>{Variant(t)};
            return rows;
        }
        return SqlTextServerRows(sql, columns);
    });
    TStringList tables;
    OrderUserTables(&dataSet, &tables, true);
    const QStringList order = tables.ToStringList();
    // Checked before the order: indexOf gives -1 for a missing table, which would pass as standing
    // before the others.
    EXPECT_EQ(sorted(order), sorted(userTables));
    // Several orders satisfy the references, so pairs are compared instead of one exact list. The
    // referenced table comes first in each pair: D_SaleLine, first in the query order, has to end
    // up behind both D_SaleHeader and N_Item.
    const std::vector<std::pair<const char *, const char *>> references = {
        {"N_Company", "N_BusinessGroup"},    {"N_ProductGroup", "N_Item"},   {"N_Contragent", "D_SaleHeader"},
        {"N_BusinessGroup", "D_SaleHeader"}, {"D_SaleHeader", "D_SaleLine"}, {"N_Item", "D_SaleLine"}};
    for (const auto &[referenced, referencing] : references)
        EXPECT_LT(order.indexOf(QString::fromLatin1(referenced)), order.indexOf(QString::fromLatin1(referencing)))
            << referenced << " before " << referencing;
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(TableOrderServer, TheServerRefusesItsCatalogue)
{
    // The database's own foreign keys and user tables are in system catalogues the stand-in server does not
    // open: nothing is ordered, the refusal is logged once.
    TStringList tables;
    OrderUserTables(&dataSet, &tables, false);
    EXPECT_EQ(tables.Count(), 0);
    // A single entry, because without a list of tables there is no table whose references could be
    // asked for.
    EXPECT_EQ(logged.size(), 1);
    EXPECT_FALSE(dataSet.Active());
}

}
