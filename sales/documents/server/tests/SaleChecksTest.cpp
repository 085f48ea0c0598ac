// The sale documents' server checks on the demo database: the lines that lack an analytic dimension and the
// unit-cost check of a sale document, over the package's tables with the test documents of
// appserver/db/tests/SaleDocuments/server (SH-1 to SH-3 of company 1, SH-9 of company 2).
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SaleChecksTestUnit {

namespace {

QString testDocuments()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/appserver/db/tests/SaleDocuments/server");
}

class SaleChecks : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages() << testDocuments()); }
    // The unit-cost check's answer, or -1 with the error in *why.
    int unitCost(const char *company, const char *document, QString *why)
    {
        try {
            const SqlResult r = db.CallProcedure(
                QStringLiteral("usp_CheckItemUnitCost"),
                {Variant(QString::fromLatin1(company)), Variant(QString::fromLatin1(document)), Variant(0)});
            if (r.rows.size() != 1) return -2;
            return r.rows[0][0].ToInt();
        } catch (const std::exception &e) {
            *why = QString::fromUtf8(e.what());
            return -1;
        }
    }
};

}   // namespace

TEST_F(SaleChecks, TheDimensionCheckListsTheSaleLinesWithoutTheirDimension)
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

TEST_F(SaleChecks, TheUnitCostCheckFindsALineSoldBelowItsCost)
{
    struct TCase {
        const char *company, *document;
        int result;
        const char *why;
    } cases[] = {
        {"1", "SH-1", 0, ""},   // a net unit value equal to the item's cost is no loss
        {"1", "SH-2", 1, ""},   // a returned line below cost does not count, the sold one does
        {"1", "SH-3", 0, ""},
        {"1", "SH-4", 1, ""},   // priced above the cost, sold below it after the line's discount
        {"1", "SH-5", 1, ""},   // a pack of ten under ten times the cost of one
        {"1", "SH-6", 0, ""},   // a general-ledger line and an item the company does not keep have no cost
        {"1", "SH-9", -1, "no sale document \"SH-9\""},   // another company's
        {"2", "SH-9", 1, ""},
        {"1", "", -1, "no sale document"},
        {"1", "SD-1-0001", 0, ""},   // the first company's demo documents sell above cost
        {"1", "SD-1-0002", 0, ""},
        {"2", "SD-2-0001", 1, ""},   // the second's sells its oil at 45.00, the item's cost being 50.00
    };
    for (const TCase &c : cases) {
        QString why;
        EXPECT_EQ(unitCost(c.company, c.document, &why), c.result) << c.document;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
    }
    // Under a session's guard only the session's company.
    Guard(QStringLiteral("1"));
    QString why;
    EXPECT_EQ(unitCost("2", "SH-9", &why), -1);
    EXPECT_TRUE(why.contains("Refused")) << why.toStdString();
}

TEST_F(SaleChecks, TheChecksSayWhereNoSaleDocumentsAreKept)
{
    db.Close();
    OpenWith({QString()});   // the server's own data, no package
    try {
        db.CallProcedure(QStringLiteral("usp_CheckItemUnitCost"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("SH-1")), Variant(0)});
        ADD_FAILURE() << "the check answered without sale documents";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("keeps no sale documents")) << e.what();
    }
    // Nothing to list without sale lines.
    EXPECT_TRUE(
        db.Execute(QStringLiteral("SELECT * FROM fn_CheckForAccountDimension('1', 'SH-1', 1, 0)")).rows.isEmpty());
}

}   // namespace SaleChecksTestUnit
