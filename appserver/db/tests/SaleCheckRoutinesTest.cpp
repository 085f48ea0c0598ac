// The server's sale checks on the demo database: a contragent's credit and dues from its ledger, the lines that
// lack an analytic dimension and the unit-cost check of a sale document, with the sale documents of a test package.
#include "db/SaleCheckRoutines.h"

#include "testkit/Print.h"
#include "RoutineDbTest.h"

#include <gtest/gtest.h>

namespace {

QString saleDocuments()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/appserver/db/tests/SaleDocuments/server");
}

class SaleCheckRoutines : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages() << saleDocuments()); }
};

}   // namespace

TEST_F(SaleCheckRoutines, TheCreditLeftAndTheOverdueDebtComeFromTheOpenSaleEntriesUpToTheDate)
{
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *contragent, *date;
        double available, overdue, due;
    } cases[] = {
        {"1", "20240601", 7400, 0, 12600},       // one open invoice, not due yet; the settled one counts nothing
        {"1", "20240701", 7400, 12600, 12600},   // past its due date
        {"1", "20240510", 20000, 0, 0},          // posted later than the date
        {"3", "20240601", 12600, 2400, 2400},    // overdue since May
        {"6", "20240601", 40000, 0, 0},          // a purchase entry is no sale debt
        {"4", "20240601", 0, 0, 0},              // a private person without a limit
    };
    for (const TCase &c : cases) {
        const SqlResult r =
            db.Execute(QStringLiteral("SELECT AvailableCreditLimit, SaleOverDueAmount, SaleDueAmount, SaleOrderDue "
                                      "FROM fn_CheckContragentDue('1', '%1', 0, '%2', '1')")
                           .arg(QString::fromLatin1(c.contragent), QString::fromLatin1(c.date)));
        ASSERT_EQ(r.rows.size(), 1) << c.contragent << " " << c.date;
        EXPECT_DOUBLE_EQ(r.rows[0][0].ToDouble(), c.available) << c.contragent << " " << c.date;
        EXPECT_DOUBLE_EQ(r.rows[0][1].ToDouble(), c.overdue) << c.contragent << " " << c.date;
        EXPECT_DOUBLE_EQ(r.rows[0][2].ToDouble(), c.due) << c.contragent << " " << c.date;
        EXPECT_DOUBLE_EQ(r.rows[0][3].ToDouble(), 0) << c.contragent << " " << c.date;
    }
}

TEST_F(SaleCheckRoutines, TheCreditCheckRefusesAnUnknownContragentABadDateAndAnotherCompany)
{
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *call, *message;
    } cases[] = {
        {"fn_CheckContragentDue('1', '99', 0, '20240601', '1')", "company 1 has no contragent \"99\""},
        {"fn_CheckContragentDue('1', '7', 0, '20240601', '1')", "no contragent \"7\""},   // of the second company
        {"fn_CheckContragentDue('1', '1', 0, '20241332', '1')", "\"20241332\" is no date"},
        {"fn_CheckContragentDue('1', '1', 0, '1''; DROP TABLE N_Contragent; --', '1')", "is no date"},
        {"fn_CheckContragentDue('2', '7', 0, '20240601', '1')", "Refused: fn_CheckContragentDue for company 2"},
        {"fn_CheckContragentDue('1', '1', 0, '20240601')", "fn_CheckContragentDue"},
    };
    for (const TCase &c : cases)
        EXPECT_TRUE(Failure(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(c.call)))
                        .contains(QString::fromUtf8(c.message)))
            << c.call << ": "
            << Failure(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(c.call))).toStdString();
    EXPECT_EQ(db.Execute(QStringLiteral("SELECT count(*) FROM N_Contragent")).rows[0][0].ToInt(), 7);
    // An administrator reads any company.
    Guard(QStringLiteral("1"), true);
    EXPECT_EQ(Failure(QStringLiteral("SELECT * FROM fn_CheckContragentDue('2', '7', 0, '20240601', '1')")), QString());
}

TEST_F(SaleCheckRoutines, TheDimensionCheckListsTheSaleLinesWithoutTheirDimension)
{
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *document;
        int kind;
        QList<QStringList> rows;
    } cases[] = {
        {"SH-3", 1, {{"2", "ART-0102"}}},   // a blank dimension is none
        {"SH-1", 1, {}},
        {"SH-3", 0, {}},   // other kinds of document keep no dimensions
        {"NO-SUCH", 1, {}},
    };
    for (const TCase &c : cases) {
        const SqlResult r =
            db.Execute(QStringLiteral("SELECT Line_No, Code FROM fn_CheckForAccountDimension('1', '%1', %2, 0)")
                           .arg(QString::fromLatin1(c.document))
                           .arg(c.kind));
        QList<QStringList> got;
        for (const auto &row : r.rows) got.append({VarToStr(row[0]), VarToStr(row[1])});
        EXPECT_EQ(got, c.rows) << c.document << " " << c.kind;
    }
    EXPECT_TRUE(
        Failure(QStringLiteral("SELECT * FROM fn_CheckForAccountDimension('2', 'SH-9', 1, 0)")).contains("Refused"));
    EXPECT_TRUE(Failure(QStringLiteral("SELECT * FROM fn_CheckForAccountDimension('1', 'SH-3', 'x', 0)"))
                    .contains("no number"));
}

TEST_F(SaleCheckRoutines, TheUnitCostCheckFindsALineSoldBelowItsCost)
{
    struct TCase {
        const char *company, *document;
        int result;
        const char *why;
    } cases[] = {
        {"1", "SH-1", 0, ""},   // a price equal to the cost is no loss
        {"1", "SH-2", 1, ""},   // a returned line below cost does not count, the sold one does
        {"1", "SH-3", 0, ""}, {"1", "SH-9", -1, "no sale document \"SH-9\""},   // another company's
        {"2", "SH-9", 1, ""}, {"1", "", -1, "no sale document"},
    };
    for (const TCase &c : cases) {
        QString why;
        EXPECT_EQ(CheckSaleItemUnitCost(db, QString::fromLatin1(c.company), QString::fromLatin1(c.document), 0, &why),
                  c.result)
            << c.document;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
    }
}

TEST(SaleCheckRoutinesWithoutDocuments, TheUnitCostCheckFailsWhereNoSaleDocumentsAreKept)
{
    Database db;
    db.OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
    QString why;
    EXPECT_EQ(CheckSaleItemUnitCost(db, QStringLiteral("1"), QStringLiteral("SH-1"), 0, &why), -1);
    EXPECT_EQ(why, QStringLiteral("The database keeps no sale documents"));
    // Nothing to list without sale lines.
    EXPECT_TRUE(
        db.Execute(QStringLiteral("SELECT * FROM fn_CheckForAccountDimension('1', 'SH-1', 1, 0)")).rows.isEmpty());
}
