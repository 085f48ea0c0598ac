// The dimension check of a journal batch (fn_CheckForAccountDimension, kind 2) on the demo database: the lines of
// the batch whose GL account, on the account or the balancing side, requires an account dimension that the line
// does not name (a blank one is none), each with its line number and the account; nothing for another batch, another
// company's batch, a side that is no GL account or an account that requires none; the details panel's totals query
// adds each line on its two sides.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace JournalChecksTestUnit {

namespace {

class JournalChecks : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    // A line of the batch T in company 1 (or another batch or company).
    void line(int no, int accountType, const char *account, const char *dimension, int balType, const char *balAccount,
              const char *balDimension, const char *batch = "T", const char *company = "1")
    {
        db.Query(
            QStringLiteral("INSERT INTO G_LJournalLine (Id, Comp_Id, JournalBatch_Id, Line_No, AccountType, "
                           "Account_Id, AccountDimension_Id, Bal_AccountType, Bal_Account_Id, "
                           "BalAccountDimension_Id, DebitAmount, CreditAmount) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 10, 0)"),
            {Variant(QStringLiteral("L-%1-%2-%3").arg(QString::fromUtf8(company), QString::fromUtf8(batch)).arg(no)),
             Variant(QString::fromUtf8(company)), Variant(QString::fromUtf8(batch)), Variant(no), Variant(accountType),
             Variant(QString::fromUtf8(account)), dimension ? Variant(QString::fromUtf8(dimension)) : Variant::Null(),
             Variant(balType), Variant(QString::fromUtf8(balAccount)),
             balDimension ? Variant(QString::fromUtf8(balDimension)) : Variant::Null()});
    }
    // The check's rows as "line:account" joined by blanks.
    QString gaps(const char *batch, const char *company = "1")
    {
        const SqlResult r = db.Execute(QStringLiteral("SELECT Line_No, Code FROM fn_CheckForAccountDimension('%1', "
                                                      "'%2', 2, 0)")
                                           .arg(QString::fromUtf8(company), QString::fromUtf8(batch)));
        QStringList out;
        for (const auto &row : r.rows) out << VarToStr(row.value(0)) + QLatin1Char(':') + VarToStr(row.value(1));
        return out.join(QLatin1Char(' '));
    }
};

}   // namespace

TEST_F(JournalChecks, TheLinesWhoseGLAccountRequiresADimensionTheyLackAreListedWithTheirAccount)
{
    // 411 and 401 require a dimension in the demo chart, 602 and 501 do not.
    line(1, 2, "411", nullptr, 2, "501", nullptr);             // account side without dimension
    line(2, 2, "602", nullptr, 2, "401", "  ");                // balancing side with a blank dimension
    line(3, 2, "411", "ОБЕКТ-1", 2, "401", "ОБЕКТ-2");         // both named
    line(4, 1, "411", nullptr, 3, "501", nullptr);             // a customer, no GL account: not checked
    line(5, 2, "401", nullptr, 2, "411", nullptr);             // both sides missing: account side first
    line(6, 2, "602", nullptr, 2, "501", nullptr);             // nothing required
    line(1, 2, "411", nullptr, 2, "401", nullptr, "U");        // another batch
    line(1, 2, "411", nullptr, 2, "401", nullptr, "T", "2");   // another company's batch of the same name
    EXPECT_EQ(gaps("T"), "1:411 2:401 5:401 5:411");
    EXPECT_EQ(gaps("U"), "1:411 1:401");
    EXPECT_EQ(gaps("T", "2"), "1:411 1:401");
    EXPECT_EQ(gaps("НЯМА"), "");
    // Once the dimensions are named, nothing is missing.
    db.Query(QStringLiteral("UPDATE G_LJournalLine SET AccountDimension_Id = 'ОБЕКТ-1', BalAccountDimension_Id = "
                            "'ОБЕКТ-2' WHERE Comp_Id = '1' AND JournalBatch_Id = 'T'"));
    EXPECT_EQ(gaps("T"), "");
}

TEST_F(JournalChecks, TheTotalsOfABatchCountEachLineOnItsTwoSides)
{
    line(1, 2, "602", nullptr, 2, "501", nullptr);
    line(2, 2, "602", nullptr, 2, "503", nullptr);
    line(3, 2, "503", nullptr, 2, "602", nullptr);
    line(1, 2, "602", nullptr, 2, "501", nullptr, "U");
    const QString sql =
        db.Query(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Id = 828")).rows.value(0).value(0).ToString();
    ASSERT_FALSE(sql.isEmpty());
    // The screen's filter of the batch, as the server composes it.
    const QString batch = QStringLiteral("SELECT Account_Id, DebitAmount, CreditAmount, Balance, LineCount FROM (") +
        QString(sql)
            .replace(QStringLiteral("@Comp_Id"), QStringLiteral("'1'"))
            .replace(QStringLiteral("WHERE G_LJournalLine.Comp_Id"),
                     QStringLiteral("WHERE G_LJournalLine.JournalBatch_Id = 'T' AND G_LJournalLine.Comp_Id")) +
        QStringLiteral(") ORDER BY Account_Id");
    const SqlResult r = db.Execute(batch);
    QStringList rows;
    for (const auto &row : r.rows) {
        QStringList cells;
        for (const Variant &v : row) cells << VarToStr(v);
        rows << cells.join(QLatin1Char('/'));
    }
    EXPECT_EQ(rows, (QStringList{"501/0/10/-10/1", "503/10/10/0/2", "602/20/10/10/3"}));
    // The totals' columns are described for both datasets of the panel.
    for (int query : {828, 829})
        EXPECT_EQ(db.Query(QStringLiteral("SELECT group_concat(FieldName || '=' || Caption, ' ') FROM (SELECT * FROM "
                                          "S_FieldList WHERE SQL_ID = ?1 ORDER BY FieldIndex)"),
                           {Variant(query)})
                      .rows.value(0)
                      .value(0)
                      .ToString(),
                  "AccountType=Вид с-ка Account_Id=Сметка DebitAmount=Дебит CreditAmount=Кредит Balance=Салдо "
                  "LineCount=Брой редове")
            << query;
}

}   // namespace JournalChecksTestUnit
