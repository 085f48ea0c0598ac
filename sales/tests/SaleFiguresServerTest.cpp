// The figures beside a sale document through the real server's methods, as the sale screens call them: the sales
// history's counts of a contragent's documents by kind, an item's figures for a document line and for the price
// list, and a customer's available credit and overdue debt; what each answers for an unknown item or contragent and
// what it refuses.
#include "testkit/AppServerFixture.h"
#include "testkit/Print.h"

#include "appserver/db/Database.h"

#include "platform/net/NetErrors.h"
#include "platform/rtl/DateUtils.h"

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SaleFiguresServerTestUnit {

namespace {

QStringList texts(const Variant &array)
{
    QStringList out;
    if (array.IsArray())
        for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

// The 15 values the sale document screens send for a line.
Variant lineRequest(const char *item, const char *contragent, const char *unit, const Variant &date, const char *lineId,
                    const char *group)
{
    return VarArrayOf({Variant(1), Variant(QString::fromUtf8(item)), Variant(QString::fromUtf8(contragent)),
                       Variant(QString::fromUtf8(unit)), Variant(QStringLiteral("BGN")), Variant(QStringLiteral("BG")),
                       Variant(0), Variant(QString()), Variant(1.0), date, Variant(1.0), Variant(QStringLiteral("20")),
                       Variant(1.0), Variant(QString::fromUtf8(lineId)), Variant(QString::fromUtf8(group))});
}

QString refusalOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EServerError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

}   // namespace

TEST_F(AppServerTest, TheSalesHistoryCountsAContragentsDocumentsBySixteenKinds)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    // Contragent 1's document being written (SD-1-0001) counts as a sale document, its open offer (SOF-1-0001) as an
    // offer and its open order (SO-1-0001) as an order, besides its five posted sales (ФГ-0000000901, 902, 903, 905 and
    // 906) and its posted credit memo (ФК-0000000905).
    {
        Variant counts;
        ASSERT_EQ(c->S().GetCountOfDocsSalesHystory(QStringLiteral("1"), 0, 0, counts), 0);
        EXPECT_EQ(texts(counts).join(u' '), QStringLiteral("1 0 1 0 1 0 0 0 5 0 1 0 0 0 0 0"));
    }
    struct TCase {
        const char *contragent;
        const char *counts;
    } others[] = {
        {"3",
         "1 0 1 0 2 0 0 0 1 1 0 0 0 0 1 2"},   // the offer made into a sale (SOF-1-0002), two documents being written
                                               // (SD-1-0002 and the sale document SDOC-1-0001), a locked order
                                               // (SO-1-0002), the purchase invoice it sold the company (PD-1-W001,
                                               // posted), an open service order and two posted ones (SO-1-P1
                                               // invoiced in cash, SO-1-P3 at cost)
        {"7", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},   // the second company's: not this session's
        {"99", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
        {"", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
    };
    for (const TCase &k : others) {
        Variant counts;
        ASSERT_EQ(c->S().GetCountOfDocsSalesHystory(QString::fromUtf8(k.contragent), 0, 0, counts), 0) << k.contragent;
        EXPECT_EQ(texts(counts).join(u' '), QString::fromLatin1(k.counts)) << k.contragent;
    }
    // Posted, the document of contragent 3 counts among the posted sales instead; its offer and its order stay.
    Variant created;
    ASSERT_EQ(c->S().PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), 1);
    Variant counts;
    ASSERT_EQ(c->S().GetCountOfDocsSalesHystory(QStringLiteral("3"), 0, 0, counts), 0);
    EXPECT_EQ(texts(counts).join(u' '), QStringLiteral("1 0 1 0 1 0 0 0 2 1 0 0 0 0 1 2"));
}

TEST_F(AppServerTest, TheItemFiguresOfALineComeFromStockPricesDiscountsAndTheOtherDocuments)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    // Stock moved in the business groups 1 and 2 besides the opening stock of 340 in store 1: figure 2 is
    // the store's stock, of the line's store or else the session's. Written as postings
    // write their entries: by the server's own connection (no session writes item entries).
    {
        Database db;
        db.Open(DbPath(), QString());
        db.ExecScript(QStringLiteral(
            "INSERT INTO G_LItemEntry (Comp_Id, Document_Id, PostingDate, Item_Id, Quantity, BusinessGroup_Id) "
            "VALUES ('1', 'T-1', '20240301', 'A-1001', 25, '1'), ('1', 'T-2', '20240302', 'A-1001', -5, '1'), "
            "('1', 'T-3', '20240302', 'A-1001', 15, '2')"));
    }
    const Variant march = Variant(EncodeDate(2024, 3, 15)), april = Variant(QStringLiteral("20240401"));
    struct TCase {
        const char *name;
        Variant request;
        const char *figures;
    } cases[] = {
        // contragent 2: its own price row, its price group's (ДИСТР), everyone's for March and for the pallet; the
        // discount of the item's discount group (ЕДРО); the document line itself is not counted as invoiced, the
        // advance's deduction invoice (ADD-1-0001, 100) is
        {"own, group and March prices", lineRequest("A-1001", "2", "палет", march, "SL-1-0001", "1"),
         "375 20 360 1 9.6 7.35 4 1 0 0 40 100 0 7.2 0 0"},
        {"another line: SD-1-0001's 10 and the deduction invoice's 100 are invoiced",
         lineRequest("A-1001", "2", "", april, "new", "1"), "375 20 360 1 9.6 7.35 3 1 0 0 1 110 0 7.2 0 0"},
        {"contragent 1: everyone's prices only", lineRequest("A-1001", "1", "", april, "new", "2"),
         "375 0 15 1 9.6 7.35 1 1 0 0 1 0 0 7.2 0 0"},
        {"the line's group missing: the session's", lineRequest("A-1001", "", "", april, "new", ""),
         "375 20 360 1 9.6 7.35 1 1 0 0 1 110 0 7.2 0 0"},
        {"contragent 3's own discount of A-2001", lineRequest("A-2001", "3", "", april, "new", "1"),
         "42 4 42 0 58 42.1 1 1 0 0 1 3 0 41.5 0 0"},
        // (the open service order SO-1-1 of store 1 uses 2 boxes of A-3001: figure 12; the demo's posted service
        // order paid in cash took one out of store 1)
        {"the price list's request",
         VarArrayOf({Variant(2), Variant(QStringLiteral("A-3001")), Variant::Null(), Variant(QStringLiteral("кашон")),
                     Variant::Null(), Variant::Null(), Variant(0), Variant(Now()), Variant(0), april, Variant(0),
                     Variant(QStringLiteral("20")), Variant(0), Variant::Null()}),
         "259 0 259 2 6.8 4 0 0 0 0 20 0 2 3.9 0 0"},
    };
    // Figure 1: the demo's posted invoices of store 1 but ФГ-0000000904 (whose 25 bags left with their item entry)
    // have no item entries, so their 20 of A-1001 (901's 5, 902's 10, 905's 5) and 4 of A-2001 (902's and 906's 2)
    // are invoiced and not shipped; store 2 has none.
    for (const TCase &k : cases) {
        Variant out;
        ASSERT_EQ(c->S().GetItemParams(k.request, out), 1) << k.name;
        EXPECT_EQ(texts(out).join(u' '), QString::fromUtf8(k.figures)) << k.name;
    }
    // A later shipment applied to one of those invoices takes its quantity off figure 1; an annulled one counts nothing.
    {
        Database db;
        db.Open(DbPath(), QString());
        const SqlResult inv = db.Query(QStringLiteral(
            "SELECT h.Id, SUM(l.Quantity) FROM D_SaleInvoiceHeader h JOIN D_SaleInvoiceLine l ON l.Comp_Id = h.Comp_Id "
            "AND l.Master_Id = h.Id WHERE h.Comp_Id = '1' AND l.Code = 'A-1001' AND l.Type = 1 AND "
            "h.BusinessGroup_Id = '1' GROUP BY h.Id ORDER BY h.Id"));
        ASSERT_GE(inv.rows.size(), 1);
        double expected = 20;
        db.Query(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, AppliesToDoc_Id, PostingDate, "
                                "Item_Id, Quantity, BusinessGroup_Id) VALUES ('1', 'SH-T1', ?1, '20240402', "
                                "'A-1001', ?2, '1')"),
                 {inv.rows[0][0], Variant(-VarToStr(inv.rows[0][1]).toDouble())});
        expected -= VarToStr(inv.rows[0][1]).toDouble();
        Variant out;
        ASSERT_EQ(c->S().GetItemParams(lineRequest("A-1001", "1", "", april, "new", "1"), out), 1);
        EXPECT_EQ(texts(out).value(1).toDouble(), expected);
        if (inv.rows.size() > 1) {
            db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET Annulled = 1 WHERE Comp_Id = '1' AND Id = ?1"),
                     {inv.rows[1][0]});
            expected -= VarToStr(inv.rows[1][1]).toDouble();
            ASSERT_EQ(c->S().GetItemParams(lineRequest("A-1001", "1", "", april, "new", "1"), out), 1);
            EXPECT_EQ(texts(out).value(1).toDouble(), expected);
        }
    }
    // An unknown item (or another company's) has no figures; a request that is no line is refused with its reason.
    for (const char *item : {"NO-SUCH", "P-0101", ""}) {
        Variant out;
        EXPECT_EQ(c->S().GetItemParams(lineRequest(item, "2", "", april, "new", "1"), out), 0) << item;
        EXPECT_TRUE(out.IsNull() || out.IsEmpty()) << item;
    }
    Variant out;
    EXPECT_TRUE(refusalOf([&] {
                    c->S().GetItemParams(Variant(QStringLiteral("A-1001")), out);
                }).contains("srv_GetItemParams: the request is no array"));
    EXPECT_TRUE(refusalOf([&] {
                    c->S().GetItemParams(
                        lineRequest("A-1001", "2", "", Variant(QStringLiteral("31.02.2024")), "x", "1"), out);
                }).contains("\"31.02.2024\" is no date"));
}

// A purchase line's request (element 0 is 0) has at 4 and 5 the purchase price rows and purchase discount rows that
// apply to the vendor on the date (its own and everyone's; the discounts at every level of the item), the other
// figures as a sale line's.
TEST_F(AppServerTest, APurchaseLinesFiguresCountTheVendorsPurchasePricesAndDiscounts)
{
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    // Besides the demo's own price of vendor 2 (PP-0001): everyone's price, an expired one of vendor 2, one of vendor
    // 5; discounts of vendor 2 on the item, its discount group (ЕДРО) and its product group (СМЕСИ), everyone's on
    // all items from May, vendor 5's on the item, and a sale discount of vendor 2's.
    ASSERT_EQ(c->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO N_SalesPrice (Id, Comp_Id, SaleOrPurchase, Item_Id, SalesType, SalesCode, Currency_Id, "
                  "StartingDate, EndingDate, Measure_Id, MinimumQuantity, UnitPrice) VALUES "
                  "('PP-T1', '1', 1, 'A-1001', 2, '', '', NULL, NULL, '', 0, 7.10), "
                  "('PP-T2', '1', 1, 'A-1001', 0, '2', '', '20240101', '20240131', '', 0, 6.90), "
                  "('PP-T3', '1', 1, 'A-1001', 0, '5', '', NULL, NULL, '', 0, 6.80); "
                  "INSERT INTO N_SalesLineDiscount (Id, Comp_Id, SaleOrPurchase, SalesType, SalesCode, Type, Code, "
                  "StartingDate, EndingDate, Measure_Id, MinimumQuantity, LineDiscount) VALUES "
                  "('PD-T1', '1', 1, 0, '2', 0, 'A-1001', NULL, NULL, '', 0, 1), "
                  "('PD-T2', '1', 1, 0, '2', 1, 'ЕДРО', NULL, NULL, '', 0, 2), "
                  "('PD-T3', '1', 1, 0, '2', 2, 'СМЕСИ', NULL, NULL, '', 0, 3), "
                  "('PD-T4', '1', 1, 2, '', 5, '', '20240501', NULL, '', 0, 0.5), "
                  "('PD-T5', '1', 1, 0, '5', 0, 'A-1001', NULL, NULL, '', 0, 4), "
                  "('SD-T6', '1', 0, 0, '2', 0, 'A-1001', NULL, NULL, '', 0, 5)")),
              0);
    struct TCase {
        const char *vendor, *date, *prices, *discounts;
    } cases[] = {
        {"2", "20240401", "2", "3"},   // own and everyone's price; item, discount group, product group
        {"2", "20240115", "3", "3"},   // January: the expired price applies too
        {"2", "20240601", "2", "4"},   // June: everyone's discount on all items too
        {"5", "20240401", "2", "1"},   // vendor 5: its own and everyone's
        {"", "20240401", "1", "0"},    // no vendor: everyone's only
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(std::string(k.vendor) + " " + k.date);
        const Variant day(QString::fromLatin1(k.date));
        Variant sale, purchase;
        ASSERT_EQ(c->S().GetItemParams(lineRequest("A-1001", k.vendor, "", day, "new", "1"), sale), 1);
        Variant request = lineRequest("A-1001", k.vendor, "", day, "new", "1");
        TVariantArray values = request.Elements();
        values[0] = Variant(0);
        ASSERT_EQ(c->S().GetItemParams(Variant(values), purchase), 1);
        QStringList expected = texts(sale);
        expected[4] = QString::fromLatin1(k.prices);
        expected[5] = QString::fromLatin1(k.discounts);
        EXPECT_EQ(texts(purchase), expected);
    }
}

TEST_F(AppServerTest, TheCustomersDuesAreItsCreditLeftAndItsOverdueDebtOnTheDate)
{
    auto c = LoggedIn(QStringLiteral("DEMO"), QStringLiteral("demo"));
    struct TCase {
        const char *contragent, *date;
        int result;
        const char *due;
    } cases[] = {
        {"1", "20240601", 0, "7400 0 12600 0"},
        // by July its credit memo of 5 June (ФК-0000000905, 11.52) has taken 11.52 off its debt
        {"1", "20240701", 0, "7411.52 12588.48 12588.48 0"},
        {"3", "20240601", 0, "12600 2400 2400 0"},
        {"4", "20240601", 0, "0 0 0 0"},
        {"7", "20240601", -1, ""},   // the second company's
        {"99", "20240601", -1, ""},
        {"", "20240601", -1, ""},
    };
    for (const TCase &k : cases) {
        Variant out;
        EXPECT_EQ(c->S().GetContragentDue(QString::fromUtf8(k.contragent), 0, QString::fromLatin1(k.date), out),
                  k.result)
            << k.contragent << " " << k.date;
        EXPECT_EQ(texts(out).join(u' '), QString::fromLatin1(k.due)) << k.contragent << " " << k.date;
    }
    Variant out;
    EXPECT_TRUE(refusalOf([&] {
                    c->S().GetContragentDue(QStringLiteral("1"), 0, QStringLiteral("20241332"), out);
                }).contains("srv_GetContragentDue: \"20241332\" is no date"));
}

}   // namespace SaleFiguresServerTestUnit
