// The contragents' server routine on the demo database: a contragent's credit and dues from its ledger, what it
// refuses, and the session's company it keeps to.
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ContragentDueTestUnit {

namespace {

class ContragentDue : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
};

}   // namespace

TEST_F(ContragentDue, TheCreditLeftAndTheOverdueDebtComeFromTheOpenSaleEntriesUpToTheDate)
{
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *contragent, *date;
        double available, overdue, due;
    } cases[] = {
        {"1", "20240601", 7400, 0, 12600},   // one open invoice, not due yet; the settled one counts nothing
        // past its due date, less the open credit memo of June outside the VAT ledger (ФК-0000000905, 11.52)
        {"1", "20240701", 7411.52, 12588.48, 12588.48},
        {"1", "20240510", 20000, 0, 0},         // posted later than the date
        {"3", "20240601", 12600, 2400, 2400},   // overdue since May
        {"6", "20240601", 40000, 0, 0},         // a purchase entry is no sale debt
        {"4", "20240601", 0, 0, 0},             // a private person without a limit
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

TEST_F(ContragentDue, TheCreditCheckRefusesAnUnknownContragentABadDateAndAnotherCompany)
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
    EXPECT_EQ(db.Execute(QStringLiteral("SELECT count(*) FROM N_Contragent")).rows[0][0].ToInt(), 457);   // 7 + 450
    // An administrator reads any company.
    Guard(QStringLiteral("1"), true);
    EXPECT_EQ(Failure(QStringLiteral("SELECT * FROM fn_CheckContragentDue('2', '7', 0, '20240601', '1')")), QString());
}
}
