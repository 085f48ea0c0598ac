// The server's sale checks on the demo database: the lines that lack an analytic dimension and the unit-cost check
// of a sale document, with the sale documents of a test package.
#include "appserver/db/SaleCheckRoutines.h"

#include "testkit/Print.h"
#include "RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SaleCheckRoutinesTestUnit {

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
}
