// A package added to a service order (usp_AddPackageToDoc, type 1) is priced as the order's part lines are: on an
// order whose type sells at unit cost (СП00000002 of company 2, type ВЪТР) each item at its unit cost in the order's
// currency and price basis, without the package's discount; on any other order by the sale price rule for the order's
// invoiced contragent. The figures are worked out by hand from the demo items: the oil filter P-0101 costs 15.00 and
// lists at 24.00, the engine oil P-0103 costs 50.00 and lists at 72.00.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace ServicePackagePricingTestUnit {

class ServicePackagePricing : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString scalar(const QString &sql, const SqlParams &params = {})
    {
        return VarToStr(db.Query(sql, params).rows.value(0).value(0));
    }
    QList<Variant> add(const char *order)
    {
        return db
            .Execute(QStringLiteral("exec usp_AddPackageToDoc '2', '%1', '1', '%2', '1', 'DEMO'")
                         .arg(QString::fromUtf8("PK-ОБСЛ"), QString::fromLatin1(order)))
            .rows.value(0);
    }
    // The added lines (after the order's first), each as code:price:discount:net value:VAT.
    QString added(const char *order)
    {
        return scalar(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT Code || ':' || printf('%.4f', "
                                     "UnitPrice) || ':' || printf('%.2f', LineDiscount) || ':' || printf('%.2f', "
                                     "TotalValue) || ':' || printf('%.2f', VATValue) AS x FROM D_ServiceOrderLine "
                                     "WHERE Master_Id = ?1 AND Line_No > ?2 ORDER BY Line_No)"),
                      {Variant(QString::fromLatin1(order)), Variant(QString::fromLatin1(order) == "SO-2-1" ? 4 : 1)});
    }
};

TEST_F(ServicePackagePricing, AnOrderSoldAtCostTakesThePackagesItemsAtTheirCost)
{
    ASSERT_EQ(scalar(QStringLiteral("SELECT group_concat(Id || ':' || printf('%.2f', UnitCost) || ':' || "
                                    "printf('%.2f', UnitPrice), ' ') FROM N_Item WHERE Comp_Id = '2' AND Id IN "
                                    "('P-0101', 'P-0103') ORDER BY Id")),
              QStringLiteral("P-0101:15.00:24.00 P-0103:50.00:72.00"));
    const struct Case {
        const char *currency;
        double factor;
        int gross;
        const char *lines;
    } cases[] = {
        {"BGN", 1, 0, "P-0101:15.0000:0.00:15.00:3.00 P-0103:50.0000:0.00:50.00:10.00"},
        // 15 / 2 = 7.50 and 50 / 2 = 25.00 in euro.
        {"EUR", 2, 0, "P-0101:7.5000:0.00:7.50:1.50 P-0103:25.0000:0.00:25.00:5.00"},
        // With VAT in the price: 7.50 × 1.2 = 9.00 and 25.00 × 1.2 = 30.00, whose net values are 7.50 and 25.00.
        {"EUR", 2, 1, "P-0101:9.0000:0.00:7.50:1.50 P-0103:30.0000:0.00:25.00:5.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(c.currency)).arg(c.factor).arg(c.gross).toStdString());
        db.Query(QStringLiteral("DELETE FROM D_ServiceOrderLine WHERE Master_Id = 'SO-2-2' AND Line_No > 1"));
        db.Query(QStringLiteral("UPDATE D_ServiceOrderHeader SET Currency_Id = ?1, CurrencyFactor = ?2, "
                                "PriceIncludingVAT = ?3 WHERE Id = 'SO-2-2'"),
                 {Variant(QString::fromLatin1(c.currency)), Variant(c.factor), Variant(c.gross)});
        const QList<Variant> r = add("SO-2-2");
        ASSERT_EQ(r.value(0).ToInt(), 1) << VarToStr(r.value(1)).toStdString();
        EXPECT_EQ(added("SO-2-2"), QString::fromLatin1(c.lines));
    }
    // An item without a cost is priced by the sale rule (the filter's 24.00 for the bill-to customer).
    db.Query(QStringLiteral("DELETE FROM D_ServiceOrderLine WHERE Master_Id = 'SO-2-2' AND Line_No > 1"));
    db.Query(QStringLiteral("UPDATE D_ServiceOrderHeader SET Currency_Id = 'BGN', CurrencyFactor = 1, "
                            "PriceIncludingVAT = 0 WHERE Id = 'SO-2-2'"));
    db.Query(QStringLiteral("UPDATE N_Item SET UnitCost = 0 WHERE Comp_Id = '2' AND Id = 'P-0101'"));
    ASSERT_EQ(add("SO-2-2").value(0).ToInt(), 1);
    EXPECT_EQ(added("SO-2-2"), QStringLiteral("P-0101:24.0000:0.00:24.00:4.80 P-0103:50.0000:0.00:50.00:10.00"));
}

// On an order of a type that sells by the price rule (СП00000001, type РЕМ), the package's items take the sale
// prices of their cards for the bill-to customer, not their costs.
TEST_F(ServicePackagePricing, AnyOtherOrderTakesThePackagesItemsAtTheirSalePrice)
{
    const QList<Variant> r = add("SO-2-1");
    ASSERT_EQ(r.value(0).ToInt(), 1) << VarToStr(r.value(1)).toStdString();
    EXPECT_EQ(added("SO-2-1"), QStringLiteral("P-0101:24.0000:0.00:24.00:4.80 P-0103:72.0000:0.00:72.00:14.40"));
}

}   // namespace ServicePackagePricingTestUnit
