// The re-creation of a posted sale invoice as an editable sale invoice on the demo database: the new document
// copies the invoice's contragent, payment, totals and lines and is the caller's; an invoice the company does not
// have, one of another company and one annulled already answer -1 and write nothing.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace AnnulAndNewTestUnit {

namespace {

class AnnulAndNew : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    // The routine's answer [result, id].
    QList<Variant> recreate(const char *company, const char *invoice)
    {
        const SqlResult r =
            db.CallProcedure(QStringLiteral("usp_AnnulAndNewInvoice"),
                             {Variant(QString::fromUtf8(company)), Variant(QString::fromUtf8(invoice))});
        EXPECT_EQ(r.rows.size(), 1);
        return r.rows.value(0);
    }
    QString value(const QString &select) { return VarToStr(db.Query(select).rows.value(0).value(0)); }
};

}   // namespace

TEST_F(AnnulAndNew, TheInvoiceBecomesAnEditableSaleInvoiceWithItsLines)
{
    const QString before = value(QStringLiteral("SELECT COUNT(*) FROM D_SaleHeader"));
    const QList<Variant> answer = recreate("1", "GSRC-1-0001");
    ASSERT_EQ(answer.size(), 2);
    EXPECT_EQ(answer[0].ToInt(), 1);
    const QString id = VarToStr(answer[1]);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM D_SaleHeader")), QString::number(before.toInt() + 1));
    EXPECT_EQ(value(QStringLiteral("SELECT Comp_Id || '|' || DocumentType || '|' || ifnull(DocumentNo, '-') || '|' || "
                                   "Contragent_Id || '|' || PayMethod_Id || '|' || TotalValue_LCY || '|' || "
                                   "TotalVAT_LCY FROM D_SaleHeader WHERE Id = '%1'")
                        .arg(id)),
              QStringLiteral("1|2|-|1|БАНКА|83.33|100"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Line_No || ' ' || Code || ' ' || Quantity || ' ' || "
                                   "UnitPrice_LCY, '|') FROM (SELECT * FROM D_SaleLine WHERE Master_Id = '%1' "
                                   "ORDER BY Line_No)")
                        .arg(id)),
              value(QStringLiteral("SELECT group_concat(Line_No || ' ' || Code || ' ' || Quantity || ' ' || "
                                   "UnitPrice_LCY, '|') FROM (SELECT * FROM D_SaleInvoiceLine WHERE Master_Id = "
                                   "'GSRC-1-0001' ORDER BY Line_No)")));
    // The invoice itself is untouched: its annulment is the caller's next step.
    EXPECT_EQ(value(QStringLiteral("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Id = 'GSRC-1-0001'")), "0");
}

TEST_F(AnnulAndNew, AnInvoiceTheCompanyDoesNotHaveOrAnAnnulledOneIsRefusedWithNothingWritten)
{
    db.ExecScript(QStringLiteral("UPDATE D_SaleInvoiceHeader SET Annulled = 1 WHERE Id = 'GSRC-1-0002'"));
    const QString documents = value(QStringLiteral("SELECT COUNT(*) FROM D_SaleHeader"));
    const QString lines = value(QStringLiteral("SELECT COUNT(*) FROM D_SaleLine"));
    const struct {
        const char *company, *invoice;
    } cases[] = {{"1", "NO-SUCH-INVOICE"}, {"2", "GSRC-1-0001"}, {"1", "GSRC-1-0002"}, {"1", ""}};
    for (const auto &c : cases) {
        const QList<Variant> answer = recreate(c.company, c.invoice);
        ASSERT_EQ(answer.size(), 2) << c.company << " " << c.invoice;
        EXPECT_EQ(answer[0].ToInt(), -1) << c.company << " " << c.invoice;
        EXPECT_TRUE(answer[1].IsNull()) << c.company << " " << c.invoice;
    }
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM D_SaleHeader")), documents);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM D_SaleLine")), lines);
}

}   // namespace AnnulAndNewTestUnit
