// The payment methods' server routines on the demo database: the component methods of the combined method, the
// automatic-print setting of each method, per company and business group, and the session's company guard.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PaymentMethodsTestUnit {

namespace {

class PaymentMethods : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QList<QStringList> rows(const QString &sql)
    {
        QList<QStringList> out;
        for (const auto &row : db.Execute(sql).rows) {
            QStringList cells;
            for (const Variant &v : row) cells << VarToStr(v);
            out << cells;
        }
        return out;
    }
};

}   // namespace

TEST_F(PaymentMethods, TheCombinedMethodListsItsComponentsInOrderAndAPlainMethodNone)
{
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *company, *method, *group;
        QList<QStringList> rows;
    } cases[] = {
        {"1", "КОМБИНИРАНО", "1", {{"В БРОЙ", "1", "0"}, {"КАРТА", "0", "1"}}},
        {"1", "КОМБИНИРАНО", "3", {{"В БРОЙ", "1", "0"}, {"КАРТА", "0", "1"}}},
        {"1", "В БРОЙ", "1", {}},
        {"1", "БАНКА", "1", {}},
        {"1", "КОМБИНИРАНО", "9", {}},   // a group the company does not have
        {"1", "x'); DROP TABLE N_CashBankOperation; --", "1", {}},
    };
    for (const TCase &c : cases) {
        QList<QStringList> got;
        for (const auto &row :
             db.CallProcedure(QStringLiteral("fn_GetMultyCashBankOperations"),
                              {Variant(QString::fromUtf8(c.company)), Variant(QString::fromUtf8(c.method)),
                               Variant(QString::fromUtf8(c.group))})
                 .rows)
            got << QStringList{VarToStr(row[0]), VarToStr(row[1]), VarToStr(row[2])};
        EXPECT_EQ(got, c.rows) << c.method << " " << c.group;
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM N_CashBankOperation WHERE Comp_Id = '1'")),
              QList<QStringList>({{"12"}}));
}

TEST_F(PaymentMethods, TheAutoPrintSettingIsOneRowForAKnownMethodAndNoneOtherwise)
{
    Guard(QStringLiteral("2"));
    EXPECT_EQ(rows(QStringLiteral("SELECT AutoPrintFisCheck FROM fn_GetAutoPrintFisCheck('2', '1', 'В БРОЙ')")),
              QList<QStringList>({{"2"}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT AutoPrintFisCheck FROM fn_GetAutoPrintFisCheck('2', '2', 'КАРТА')")),
              QList<QStringList>({{"0"}}));
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM fn_GetAutoPrintFisCheck('2', '1', 'НЯМА')")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM fn_GetAutoPrintFisCheck('2', '3', 'В БРОЙ')")).isEmpty());
    // Another company's methods are refused under the session's guard.
    EXPECT_TRUE(
        Failure(QStringLiteral("SELECT * FROM fn_GetAutoPrintFisCheck('1', '1', 'В БРОЙ')")).contains("Refused"));
    EXPECT_TRUE(Failure(QStringLiteral("SELECT * FROM fn_GetMultyCashBankOperations('1', 'КОМБИНИРАНО', '1')"))
                    .contains("Refused"));
}

TEST_F(PaymentMethods, TheRoutinesSayWhereNoPaymentMethodsAreKept)
{
    db.Close();
    OpenWith({QString()});
    EXPECT_TRUE(Failure(QStringLiteral("SELECT * FROM fn_GetAutoPrintFisCheck('1', '1', 'В БРОЙ')"))
                    .contains("keeps no payment methods"));
}

}   // namespace PaymentMethodsTestUnit
