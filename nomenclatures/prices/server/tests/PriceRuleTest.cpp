// The line look-ups of the prices' routines on the demo database, case by case from the rule written in
// docs/appserver.md ("Prices and discounts"): which rows apply, which kind and level decide, what wins a tie, the
// currency, unit, date, quantity and VAT conditions and the maximum discount. Each case names the demo rows it
// relies on (nomenclatures/prices/server/rows.sql).
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace PriceRuleTestUnit {

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class PriceRule : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        Guard(QStringLiteral("1"));
    }
    // The routine's answer row for a request of these values, after the session's company, group, user, session.
    QList<Variant> call(const char *routine, const QList<Variant> &request, const QList<Variant> &more = {})
    {
        TVariantArray a;
        for (const Variant &v : request) a.append(v);
        QList<Variant> args{Variant(company), Variant(QStringLiteral("1")), Variant(QStringLiteral("DEMO")),
                            Variant(QStringLiteral("S1")), Variant(a)};
        args.append(more);
        const SqlResult r = db.CallProcedure(QString::fromLatin1(routine), args);
        EXPECT_EQ(r.rows.size(), 1);
        return r.rows.value(0);
    }
    // Sale price request: contragent, item, unit, quantity, date, base quantity, VAT business and product group,
    // prices with VAT, currency factor, line type, service item, business group.
    QList<Variant> salePrice(const char *contragent, const char *item, const char *unit, double qty, const char *day,
                             int withVAT = 0, double factor = 1)
    {
        return call("srv_GetSaleLinePrice",
                    {Variant(s(contragent)), Variant(s(item)), Variant(s(unit)), Variant(qty), Variant(s(day)),
                     Variant(0.0), Variant(s("ВЪТР")), Variant(QString()), Variant(withVAT), Variant(factor),
                     Variant(1), Variant(QString()), Variant(QStringLiteral("1"))});
    }
    // Sale discount request: contragent, item, unit, quantity, sub-document, date, base quantity, prices with VAT,
    // VAT business group, line type, business group.
    QList<Variant> saleDiscount(const char *contragent, const char *item, const char *day, double qty = 1)
    {
        return call("srv_GetSaleLineDiscount",
                    {Variant(s(contragent)), Variant(s(item)), Variant(s("бр.")), Variant(qty), Variant(QString()),
                     Variant(s(day)), Variant(qty), Variant(0), Variant(s("ВЪТР")), Variant(1), Variant(s("1"))});
    }
    QString company = QStringLiteral("1");
};

}   // namespace

TEST_F(PriceRule, SalePricesFollowTheKindsOfCustomerTheUnitTheDateAndTheQuantity)
{
    struct TCase {
        const char *what, *contragent, *item, *unit;
        double qty;
        const char *day;
        int withVAT;
        double factor, price;
        int allow;
    } cases[] = {
        {"no row applies: the card's price", "1", "A-1001", "бр.", 10, "20240215", 0, 1, 9.60, 1},
        {"the March row for everyone", "1", "A-1001", "бр.", 10, "20240315", 0, 1, 9.40, 1},
        {"its last day still counts", "1", "A-1001", "бр.", 10, "20240331", 0, 1, 9.40, 1},
        {"the price group's row before everyone's", "5", "A-1001", "бр.", 10, "20240315", 0, 1, 8.90, 1},
        {"the own row below its minimum: the group's", "2", "A-1001", "бр.", 99, "20240215", 0, 1, 8.90, 1},
        {"the own row from 100 bags, no line discount", "2", "A-1001", "бр.", 100, "20240215", 0, 1, 8.50, 0},
        {"the pallet's row for a pallet", "1", "A-1001", "палет", 1, "20240215", 0, 1, 360.00, 1},
        {"the row naming the unit wins over the March row", "1", "A-1001", "палет", 1, "20240315", 0, 1, 360.00, 1},
        {"a document in another currency: divided by its factor", "1", "A-1001", "бр.", 1, "20240215", 0, 1.95583,
         9.60 / 1.95583, 1},
        {"a price with VAT on a line without: VAT taken off", "1", "A-2001", "бр.", 1, "20240215", 0, 1, 58.00, 1},
        {"a price with VAT on a line with VAT: as kept", "1", "A-2001", "бр.", 1, "20240215", 1, 1, 69.60, 1},
        {"the card's price without VAT on a line with VAT", "1", "A-2002", "бр.", 1, "20240215", 1, 1, 39.00, 1},
        {"a row in euro never applies: the card's price", "1", "A-2001", "бр.", 1, "20231215", 0, 1, 58.00, 1},
        {"an unknown contragent counts as everyone", "999", "A-1001", "бр.", 1, "20240315", 0, 1, 9.40, 1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<Variant> r = salePrice(c.contragent, c.item, c.unit, c.qty, c.day, c.withVAT, c.factor);
        ASSERT_EQ(r.size(), 3);
        EXPECT_EQ(r[0].ToInt(), 0);
        EXPECT_NEAR(r[1].ToDouble(), c.price, 1e-9);
        EXPECT_EQ(r[2].ToInt(), c.allow);
    }
    // An item the company does not have: -1; company 2's item is not read for company 1.
    EXPECT_EQ(salePrice("1", "P-0101", "бр.", 1, "20240215").value(0).ToInt(), -1);
    // A service of the company (a labour line's code) is priced as an item without price rows: its own price; a
    // service of another company is not read.
    const QList<Variant> service = salePrice("1", "У000001", "бр", 2, "20240215");
    ASSERT_EQ(service.size(), 3);
    EXPECT_EQ(service[0].ToInt(), 0);
    EXPECT_NEAR(service[1].ToDouble(), 45.0, 1e-9);
    EXPECT_EQ(service[2].ToInt(), 1);
    EXPECT_EQ(salePrice("1", "СУ000005", "ч", 1, "20240215").value(0).ToInt(), -1);
    // A date that cannot be read is refused with the value named.
    try {
        salePrice("1", "A-1001", "бр.", 1, "31.02.2024x");
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("31.02.2024x"))) << e.what();
    }
}

TEST_F(PriceRule, OverlappingAndTiedRowsGiveTheRulesWinnerOnEveryCall)
{
    // Two rows for everyone from different dates, both open: the later start wins once it has begun; two rows alike
    // but for their price: the lower price; alike even in price: the smaller id (the same row every time).
    db.Execute(QStringLiteral(
        "INSERT INTO N_SalesPrice (Id, Comp_Id, SaleOrPurchase, Item_Id, SalesType, SalesCode, StartingDate, "
        "UnitPrice) "
        "VALUES ('T-1', '1', 0, 'A-3002', 2, '', '20240101', 7.00), ('T-2', '1', 0, 'A-3002', 2, '', '20240201', "
        "7.50), "
        "('T-4', '1', 0, 'A-4001', 2, '', '20240101', 2.70), ('T-3', '1', 0, 'A-4001', 2, '', '20240101', 2.60), "
        "('T-6', '1', 0, 'A-4002', 2, '', NULL, 17.00), ('T-5', '1', 0, 'A-4002', 2, '', NULL, 17.00)"));
    struct TCase {
        const char *item, *day;
        double price;
    } cases[] = {{"A-3002", "20240115", 7.00},
                 {"A-3002", "20240215", 7.50},
                 {"A-4001", "20240215", 2.60},
                 {"A-4002", "20240215", 17.00}};
    for (const TCase &c : cases)
        for (int call = 0; call < 3; ++call) {
            SCOPED_TRACE(QStringLiteral("%1 %2 call %3")
                             .arg(QString::fromLatin1(c.item), QString::fromLatin1(c.day))
                             .arg(call)
                             .toStdString());
            EXPECT_NEAR(salePrice("1", c.item, "бр.", 1, c.day).value(1).ToDouble(), c.price, 1e-9);
        }
}

TEST_F(PriceRule, SaleDiscountsGoByKindOfCustomerThenByLevelUpToTheMaximum)
{
    struct TCase {
        const char *what, *contragent, *item, *day;
        double discount, unitCost, max;
    } cases[] = {
        {"everyone's row on the item's discount group", "1", "A-1001", "20240215", 3, 7.35, 12},
        {"the contragent's own row on the item, cut to the group's maximum", "3", "A-2001", "20240215", 5, 42.10, 5},
        {"the discount group's row on the product group", "4", "A-2001", "20240215", 5, 42.10, 5},
        {"everyone's row on all items in June", "1", "A-2001", "20240615", 1, 42.10, 5},
        {"no row applies in May", "1", "A-2001", "20240515", 0, 42.10, 5},
        {"everyone's row on the producer", "1", "G-00007", "20240215", 4, 0, 5},
        {"a group's row before everyone's even at a lower level", "4", "A-2001", "20240615", 5, 42.10, 5},
        {"an item without a discount group has no maximum", "1", "S-0001", "20240615", 1, 0, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<Variant> r = saleDiscount(c.contragent, c.item, c.day);
        ASSERT_EQ(r.size(), 4);
        EXPECT_EQ(r[0].ToInt(), 0);
        EXPECT_NEAR(r[1].ToDouble(), c.discount, 1e-9);
        if (c.unitCost > 0) EXPECT_NEAR(r[2].ToDouble(), c.unitCost, 1e-9);
        EXPECT_NEAR(r[3].ToDouble(), c.max, 1e-9);
    }
    // A contragent that takes no line discounts gets none, whatever applies.
    db.Execute(QStringLiteral("UPDATE N_Contragent SET AllowLineDiscount = 0 WHERE Comp_Id = '1' AND Id = '3'"));
    EXPECT_EQ(saleDiscount("3", "A-2001", "20240215").value(1).ToDouble(), 0.0);
    EXPECT_EQ(salePrice("3", "A-2001", "бр.", 1, "20240215").value(2).ToInt(), 0);
    EXPECT_EQ(saleDiscount("1", "НЯМА", "20240215").value(0).ToInt(), -1);
}

TEST_F(PriceRule, PurchasePricesAndDiscountsGoByTheVendorThenEveryone)
{
    auto purchPrice = [&](const char *vendor, const char *item, const char *day, double given) {
        return call("srv_GetPurchLinePrice",
                    {Variant(s(vendor)), Variant(s(item)), Variant(s("бр.")), Variant(1), Variant(s(day)), Variant(1),
                     Variant(s("ВЪТР")), Variant(QString()), Variant(0), Variant(1), Variant(1), Variant(s("1"))},
                    {Variant(given)});
    };
    auto purchDiscount = [&](const char *vendor, const char *item) {
        return call("srv_GetPurchLineDiscount",
                    {Variant(s(vendor)), Variant(s(item)), Variant(s("бр.")), Variant(1), Variant(QString()),
                     Variant(s("20240215")), Variant(1), Variant(1), Variant(s("1"))});
    };
    struct TCase {
        const char *what, *vendor, *item, *day;
        double price;
    } prices[] = {
        {"the vendor's own row", "2", "A-1001", "20240215", 7.00},
        {"another vendor: the card's last direct cost", "1", "A-1001", "20240215", 7.20},
        {"the vendor's row before it starts", "5", "A-1003", "20240115", 10.80},
        {"the vendor's row once started", "5", "A-1003", "20240215", 10.20},
    };
    for (const TCase &c : prices) {
        SCOPED_TRACE(c.what);
        const QList<Variant> r = purchPrice(c.vendor, c.item, c.day, 99);
        EXPECT_EQ(r.value(0).ToInt(), 0);
        EXPECT_NEAR(r.value(1).ToDouble(), c.price, 1e-9);
    }
    // An unknown item keeps the price the line had.
    const QList<Variant> unknown = purchPrice("2", "НЯМА", "20240215", 12.5);
    EXPECT_EQ(unknown.value(0).ToInt(), -1);
    EXPECT_EQ(unknown.value(1).ToDouble(), 12.5);
    // Discounts: 1 and the discount when a row applies (the producer's for this vendor), 0 when none does.
    EXPECT_EQ(purchDiscount("5", "G-00004"), (QList<Variant>{Variant(1), Variant(2.5)}));
    const QList<Variant> none = purchDiscount("2", "G-00004");
    EXPECT_EQ(none.value(0).ToInt(), 0);
    EXPECT_EQ(none.value(1).ToDouble(), 0.0);
}

TEST_F(PriceRule, AnotherCompanysRowsAreNotReadAndItsRequestsAreRefused)
{
    // Company 2's group price for its partner workshops; company 1's session may not ask for company 2.
    company = QStringLiteral("2");
    Guard(QStringLiteral("2"));
    EXPECT_NEAR(salePrice("7", "P-0101", "бр.", 1, "20240215").value(1).ToDouble(), 24.00, 1e-9);
    Guard(QStringLiteral("1"));
    try {
        salePrice("7", "P-0101", "бр.", 1, "20240215");
        ADD_FAILURE() << "company 2 was read under company 1's guard";
    } catch (const std::exception &) {}
}

}   // namespace PriceRuleTestUnit
