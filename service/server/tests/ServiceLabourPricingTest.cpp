// A labour line of a service order is priced by the server as a sale line whose code is a service: the sale price
// rule (srv_GetSaleLinePrice) for the order's invoiced customer gives the service's own price rows, else its card's
// price, in the line's price basis and currency; the server's recalculation of the saved order (usp_RecalcDocument
// kind 2) then takes the labour line's hours, price and discount into the line's and the header's amounts. The
// figures are worked out by hand from the demo's service У000001 of company 1 (45.00 on its card, without VAT, its
// VAT group ДДС20) and the open order СП00000001 (SO-1-1: a part of 13.60 and a labour line of 60.00, both at 20 %).
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace ServiceLabourPricingTestUnit {

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ServiceLabourPricing : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        Guard(QStringLiteral("1"));
    }
    QString scalar(const QString &sql, const SqlParams &params = {})
    {
        return VarToStr(db.Query(sql, params).rows.value(0).value(0));
    }
    // The price of the service for the customer on the day, as the order's line asks it: price basis and currency
    // factor of the order, the line's quantity in hours.
    double price(const char *contragent, const char *service, double hours, int withVAT, double factor)
    {
        TVariantArray a;
        for (const Variant &v :
             {Variant(s(contragent)), Variant(s(service)), Variant(s("бр")), Variant(hours), Variant(s("20240320")),
              Variant(hours), Variant(s("ВЪТР")), Variant(s("ДДС20")), Variant(withVAT), Variant(factor), Variant(3),
              Variant(QString()), Variant(QStringLiteral("1"))})
            a.append(v);
        const SqlResult r =
            db.CallProcedure(QStringLiteral("srv_GetSaleLinePrice"),
                             {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                              Variant(QStringLiteral("DEMO")), Variant(QStringLiteral("S1")), Variant(a)});
        EXPECT_EQ(r.rows.size(), 1);
        // [answer, price, line discount allowed]: 0 is a price found.
        EXPECT_EQ(r.rows.value(0).value(0).ToInt(), 0);
        return r.rows.value(0).value(1).ToDouble();
    }
};

}   // namespace

TEST_F(ServiceLabourPricing, TheServicesPriceIsItsCardsOrItsOwnRowsForTheInvoicedCustomer)
{
    ASSERT_EQ(scalar(QStringLiteral("SELECT printf('%.2f/%d', UnitPrice, PriceIncludesVAT) FROM N_Service WHERE "
                                    "Comp_Id = '1' AND Id = ?1"),
                     {Variant(s("У000001"))}),
              QStringLiteral("45.00/0"));
    // The customer 3's own row for the service (SalesType 0) and everyone's (2) from 5 hours.
    db.Query(QStringLiteral("INSERT INTO N_SalesPrice (Id, Comp_Id, SaleOrPurchase, Item_Id, SalesType, SalesCode, "
                            "StartingDate, MinimumQuantity, UnitPrice, PriceIncludesVAT, AllowLineDisc, C_User_Id, "
                            "C_datetime) VALUES ('SP-LAB-1', '1', 0, ?1, 0, '3', '20240101', 0, 40, 0, 1, 'SYSADMIN', "
                            "'20240101'), ('SP-LAB-2', '1', 0, ?1, 2, '', '20240101', 5, 38, 0, 1, 'SYSADMIN', "
                            "'20240101')"),
             {Variant(s("У000001"))});
    const struct Case {
        const char *what, *contragent;
        double hours;
        int withVAT;
        double factor, price;
    } cases[] = {
        {"no row for the customer: the card's price", "1", 2, 0, 1, 45.00},
        {"the customer's own row", "3", 2, 0, 1, 40.00},
        {"everyone's row from 5 hours", "1", 5, 0, 1, 38.00},
        {"the own row before everyone's", "3", 5, 0, 1, 40.00},
        {"a price basis with VAT: 45.00 × 1.2", "1", 2, 1, 1, 54.00},
        {"the euro at 1.95583: 45.00 / 1.95583", "1", 2, 0, 1.95583, 45.00 / 1.95583},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(price(c.contragent, "У000001", c.hours, c.withVAT, c.factor), c.price, 1e-6);
    }
}

// A labour line typed on SO-1-1 (2 hours of У000001 at 45.00, 10 % off) and saved: the server's recalculation makes
// it 2 × 45 × 0.9 = 81.00 with 16.20 VAT, numbered after the part and the other labour line, and the header 13.60 +
// 60.00 + 81.00 = 154.60 with 30.92 VAT (20 % of each line, once for the rate).
TEST_F(ServiceLabourPricing, TheRecalculationTakesTheLabourLinesHoursPriceAndDiscount)
{
    db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                            "Measure_Id, Quantity, Quantity_Base, QtyPerUnitOfMeasure, Norm, PriceIncludingVAT, "
                            "Currency_Id, UnitPrice, OriginalPrice, LineDiscount, VATPercent, VATProdPostGroup_Id, "
                            "BusinessGroup_Id) VALUES ('SOL-LAB-1', '1', 'SO-1-1', 7, 3, ?1, 'Монтаж на стелаж', "
                            "'бр', 2, 2, 1, 2, 0, 'BGN', 45, 45, 10, 20, 'ДДС20', '1')"),
             {Variant(s("У000001"))});
    db.Execute(QStringLiteral("exec dbo.usp_RecalcDocument 'SO-1-1', '1', 2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT printf('%d/%.2f/%.2f/%.2f/%.2f/%.2f', Line_No, Quantity, UnitPrice, "
                                    "LineDiscountAmount, TotalValue, VATValue) FROM D_ServiceOrderLine WHERE Id = "
                                    "'SOL-LAB-1'")),
              QStringLiteral("3/2.00/45.00/9.00/81.00/16.20"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f', TotalValue, VATValue, TotalVAT) FROM "
                                    "D_ServiceOrderHeader WHERE Id = 'SO-1-1'")),
              QStringLiteral("154.60/30.92/185.52"));
}

}   // namespace ServiceLabourPricingTestUnit
