// The stock by store on the demo database: every demo item entry in a store of its company, with its kind and unit;
// the stock view gives a store's stock at SLevel 3 and the company's at SLevel 2, as the screens ask for them; one
// setting (C_CompanySetup.AllowNegativeQTY) says whether a company's stores may go below 0. The ledger checker finds
// no fault on the demo books and names each way the stock can be spoiled.
#include "testkit/LedgerCheck.h"
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace StockByStoreTestUnit {

class StockByStore : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString value(const QString &sql) { return VarToStr(db.Execute(sql).rows.value(0).value(0)); }
};

TEST_F(StockByStore, EveryDemoItemEntryIsInAStoreOfItsCompanyWithItsKindAndUnit)
{
    // The openings (positive adjustments), the purchase receipts the demo's posted order buffers wrote, the goods of
    // the demo's posted purchase invoices (each from the invoice's vendor), the moves of the demo's posted transfer
    // shipments and receipts, the sales of the demo's posted sale invoices and credit memos (each to the
    // document's customer) and the parts the demo's service orders at unit cost took out of their store.
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LItemEntry WHERE EntryType = 2")), QStringLiteral("1495"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT count(*) FROM G_LItemEntry e WHERE EntryType IS NOT 2 AND NOT EXISTS "
                             "(SELECT 1 FROM D_PurchReceiptLine l JOIN D_PurchReceiptHeader h ON h.Comp_Id = "
                             "l.Comp_Id AND h.Id = l.Master_Id WHERE l.Comp_Id = e.Comp_Id AND l.ItemEntry_Id = "
                             "e.Id AND e.EntryType = 0 AND e.Contragent_Id = h.Contragent_Id) AND NOT (EntryType "
                             "= 4 AND e.Document_Id IN (SELECT Id FROM D_TransferShipmentHeader UNION ALL SELECT "
                             "Id FROM D_TransferReceiptHeader)) AND NOT (EntryType = 1 AND EXISTS (SELECT 1 FROM "
                             "(SELECT Comp_Id, Id, Contragent_Id FROM D_SaleInvoiceHeader UNION ALL SELECT "
                             "Comp_Id, Id, Contragent_Id FROM D_SaleCrMemoHeader) d WHERE d.Comp_Id = e.Comp_Id "
                             "AND d.Id = e.Document_Id AND d.Contragent_Id = e.Contragent_Id)) AND NOT (EntryType "
                             "= 0 AND EXISTS (SELECT 1 FROM D_PurchInvoiceHeader d WHERE d.Comp_Id = e.Comp_Id "
                             "AND d.Id = e.Document_Id AND d.Contragent_Id = e.Contragent_Id)) AND NOT (EntryType "
                             "= 3 AND e.Document_Id IN (SELECT Id FROM D_PostServiceOrderHeader WHERE PostKind = 2))")),
        QStringLiteral("0"));
    // No entry without a store, or in a business group its company does not have; each in its item's base unit (the
    // openings and the written receipts name it, a posting's entry names none: its quantity is the base unit's), an
    // opening without a contragent.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LItemEntry e WHERE NOT EXISTS (SELECT 1 FROM "
                                   "N_BusinessGroup g WHERE g.Comp_Id = e.Comp_Id AND g.Id = e.BusinessGroup_Id)")),
              QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LItemEntry e JOIN N_Item i ON i.Comp_Id = e.Comp_Id AND "
                                   "i.Id = e.Item_Id WHERE (e.EntryType = 2 AND e.Contragent_Id IS NOT NULL) OR "
                                   "(e.Measure_Id IS NOT i.Measure_Id AND (e.EntryType = 2 OR e.Measure_Id IS NOT NULL "
                                   "OR (e.EntryType = 0 AND e.Document_Id NOT IN (SELECT Id FROM "
                                   "D_PurchInvoiceHeader))))")),
              QStringLiteral("0"));
    // The stores' stock adds up to the item cards' stock; the stock the demo documents sell and buy (all in business
    // group 1 of their company) is there, the generated items are spread over the company's groups.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM N_Item i WHERE i.Inventory <> (SELECT ifnull(sum(e.Quantity), "
                                   "0) FROM G_LItemEntry e WHERE e.Comp_Id = i.Comp_Id AND e.Item_Id = i.Id)")),
              QStringLiteral("0"));
    for (const char *table : {"D_SaleLine", "D_PurchaseLine"})
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1 l JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = "
                                       "l.Code WHERE l.Type = 1 AND i.Inventory > 0 AND NOT EXISTS (SELECT 1 FROM "
                                       "G_LItemEntry e WHERE e.Comp_Id = l.Comp_Id AND e.Item_Id = l.Code AND "
                                       "e.BusinessGroup_Id = l.BusinessGroup_Id)")
                            .arg(QString::fromLatin1(table))),
                  QStringLiteral("0"))
            << table;
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(n, ' ') FROM (SELECT Comp_Id || '/' || BusinessGroup_Id || "
                                   "':' || count(*) AS n FROM G_LItemEntry GROUP BY Comp_Id, BusinessGroup_Id "
                                   "ORDER BY Comp_Id, BusinessGroup_Id)")),
              // Company 2's workshop transfers: two items out of the showroom (1), through transit (3) to the
              // service (2), one of them back.
              QStringLiteral("1/1:326 1/2:303 1/3:300 2/1:297 2/2:305 2/3:6"));
    // Of them the posted sales' entries: company 1's two invoices (3 lines), ФГ-0000000904's 25 bags of cement, its
    // applied credit memos (2) and its annulled one (the line and its reversal), company 2's invoice (2) and credit
    // memo (1), in the central stores;
    // the parts of the service orders paid in cash, company 1's in its store 1, company 2's in its workshop (2).
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(n, ' ') FROM (SELECT Comp_Id || '/' || BusinessGroup_Id || "
                                   "':' || count(*) AS n FROM G_LItemEntry WHERE EntryType = 1 GROUP BY Comp_Id, "
                                   "BusinessGroup_Id ORDER BY Comp_Id, BusinessGroup_Id)")),
              QStringLiteral("1/1:9 2/1:3 2/2:1"));
}

TEST_F(StockByStore, TheViewGivesAStoresStockAtLevel3AndTheCompanysAtLevel2AsTheScreensAskForThem)
{
    db.Execute(QStringLiteral(
        "INSERT INTO G_LItemEntry (Comp_Id, Document_Id, PostingDate, Item_Id, Quantity, "
        "BusinessGroup_Id, EntryType) VALUES ('1', 'T1', '20240301', 'G-00010', 7, '3', 4), "
        "('1', 'T1', '20240301', 'G-00010', -7, '2', 4), ('1', 'T2', '20240302', 'g-00010', -1, '3', 1)"));
    // The text the client sends for an item's free stock in a store (its date literal in the client's dialect).
    auto available = [&](const char *company, const char *item, const char *store) {
        const SqlResult r = db.Execute(
            QStringLiteral("SELECT COUNT(fComp_Id), COALESCE(SUM(G_LItemEntry_0.sQuantity), 0) AvailQty FROM "
                           "G_LItemEntry_0\r\nWHERE SLevel = 3 AND [fComp_Id] = '%1' AND [fItem_Id] = '%2' AND "
                           "[fBusinessGroup_Id] = '%3' AND [fPostingDate] = '1753-01-01 00:00:00.000'")
                .arg(QString::fromUtf8(company), QString::fromUtf8(item), QString::fromUtf8(store)));
        return QStringLiteral("%1 %2").arg(VarToStr(r.rows.value(0).value(0)),
                                           QString::number(r.rows.value(0).value(1).ToDouble()));
    };
    struct TCase {
        const char *company, *item, *store, *answer;
    } cases[] = {
        {"1", "G-00010", "2", "1 113"},   // 120 opened in store 2, 7 moved to store 3
        {"1", "G-00010", "3", "1 6"},     // the 7 moved in, one sold (its code typed in small letters)
        {"1", "G-00010", "1", "0 0"},     // nothing ever in store 1: no row
        {"1", "A-1001", "1", "1 340"},    // the demo documents' items in business group 1
        {"2", "P-0101", "1", "1 48"},
        {"2", "C-00001", "2", "1 13"},   // company 2's generated items over its groups 1 and 2
        {"2", "A-1001", "1", "0 0"},     // another company's item
    };
    for (const TCase &c : cases)
        EXPECT_EQ(available(c.company, c.item, c.store), QString::fromLatin1(c.answer)) << c.item;
    // The company's level (the item card's guard of its unit) and the rows of one item by store (the side panels'
    // "stock by store" list).
    EXPECT_EQ(value(QStringLiteral("SELECT sQuantity FROM G_LItemEntry_0 WHERE SLevel = 2 AND fComp_Id = '1' AND "
                                   "fBusinessGroup_Id = '' AND fPostingdate = '17530101' AND fItem_Id = 'G-00010'")),
              QStringLiteral("119"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(fBusinessGroup_Id || ':' || sQuantity, ' ') FROM (SELECT * "
                                   "FROM G_LItemEntry_0 WHERE SLevel = 3 AND fComp_Id = '1' AND fItem_Id = 'G-00010' "
                                   "ORDER BY fBusinessGroup_Id)")),
              QStringLiteral("2:113 3:6"));
    // No level besides these two.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(DISTINCT SLevel) FROM G_LItemEntry_0")), QStringLiteral("2,3"));
}

TEST_F(StockByStore, OneSettingSaysWhetherAStoreMayGoBelowZero)
{
    // The company setup's AllowNegativeQTY: company 1 keeps no negative stock, company 2 allows it; the posting setup
    // has no setting of its own.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Id || ':' || AllowNegativeQTY, ' ') FROM (SELECT * FROM "
                                   "C_CompanySetup ORDER BY Id)")),
              QStringLiteral("1:0 2:1"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM pragma_table_info('C_PostingSetup') WHERE name LIKE "
                                   "'%Negative%'")),
              QStringLiteral("0"));
}

TEST_F(StockByStore, TheLedgerCheckerFindsNoFaultOnTheDemoBooks)
{
    TLedgerCheck ledger(db);
    EXPECT_EQ(ledger.Known(), QStringList());
    EXPECT_EQ(ledger.Faults(), QStringList());
    // The balances name each store's stock of an item beside the company's.
    const QMap<QString, qint64> b = ledger.Balances();
    EXPECT_EQ(b.value(QStringLiteral("STOCK 1/A-1001")), 340000);
    EXPECT_EQ(b.value(QStringLiteral("STORE 1/1/A-1001")), 340000);
    EXPECT_EQ(b.value(QStringLiteral("STORE 1/2/G-00010")), 120000);
    // The demo's posted wholesale invoices and credit memos: the goods they sold and took back (the annulled memo's
    // 5 x G-00015 left again), what the customers owe with them (18,500.00 and 4,740.00 before); company 2's customer
    // K-0001 is its vendor too, owed 600.96 by its posted purchase invoice.
    const struct {
        const char *balance;
        qint64 value;
    } posted[] = {
        {"STORE 1/1/G-00012", 186000},
        {"STORE 1/1/G-00015", 35000},
        {"STORE 1/1/G-00018", 164000},
        {"STORE 2/1/C-00012", 33000},
        {"STORE 2/1/C-00014", 16000},
        {"CE 1/2", 1999073},
        {"CE 2/7", 531250},
    };
    for (const auto &p : posted) EXPECT_EQ(b.value(QString::fromLatin1(p.balance)), p.value) << p.balance;
}

struct TSpoil {
    const char *sql;     // one or more statements
    const char *fault;   // what the fault's text says; empty: no fault
};

const TSpoil kSpoils[] = {
    {"INSERT INTO G_LItemEntry (Comp_Id, Document_Id, PostingDate, Item_Id, Quantity) VALUES ('1', 'T1', '20240301', "
     "'A-1001', 1)",
     "(document T1, item A-1001) has no store"},
    {"INSERT INTO G_LItemEntry (Comp_Id, Document_Id, PostingDate, Item_Id, Quantity, BusinessGroup_Id) VALUES ('1', "
     "'T1', '20240301', 'A-1001', -341, '1')",
     "stock of item A-1001 in store 1/1 is -1.000, below 0, and the company allows no negative stock"},
    // Company 2 allows negative stock; a service keeps none.
    {"INSERT INTO G_LItemEntry (Comp_Id, Document_Id, PostingDate, Item_Id, Quantity, BusinessGroup_Id) VALUES ('2', "
     "'T1', '20240301', 'P-0101', -50, '1')",
     ""},
    {"INSERT INTO G_LItemEntry (Comp_Id, Document_Id, PostingDate, Item_Id, Quantity, BusinessGroup_Id) VALUES ('1', "
     "'T1', '20240301', 'S-0001', -2, '1')",
     ""},
    // An annulment that puts the stock back into another store than the one it left.
    {"INSERT INTO G_LItemEntry (Comp_Id, Document_Id, PostingDate, Item_Id, Quantity, BusinessGroup_Id, Reversal) "
     "VALUES ('1', 'T1', '20240301', 'A-1001', -5, '1', 0), ('1', 'T1', '20240302', 'A-1001', 5, '3', 1)",
     "stock of store/item 3/A-1001 reversed 5.000 of 0.000"},
    // A view that puts a store's stock under another level than the one the screens read.
    {"DROP VIEW G_LItemEntry_0; CREATE VIEW G_LItemEntry_0 AS SELECT 2 AS SLevel, e.Comp_Id AS fComp_Id, '' AS "
     "fBusinessGroup_Id, '17530101' AS fPostingdate, e.Item_Id AS fItem_Id, sum(e.Quantity) AS sQuantity FROM "
     "G_LItemEntry e GROUP BY e.Comp_Id, e.Item_Id UNION ALL SELECT 1, e.Comp_Id, ifnull(e.BusinessGroup_Id, ''), "
     "'17530101', e.Item_Id, sum(e.Quantity) FROM G_LItemEntry e GROUP BY e.Comp_Id, ifnull(e.BusinessGroup_Id, ''), "
     "e.Item_Id",
     "stock of item A-1001 in store 1/1: the view gives none, the entries 340.000"},
    {"DROP VIEW G_LItemEntry_0; CREATE VIEW G_LItemEntry_0 AS SELECT 2 AS SLevel, e.Comp_Id AS fComp_Id, '' AS "
     "fBusinessGroup_Id, '17530101' AS fPostingdate, e.Item_Id AS fItem_Id, sum(e.Quantity) + (e.Item_Id = 'A-1001') "
     "AS sQuantity FROM G_LItemEntry e GROUP BY e.Comp_Id, e.Item_Id UNION ALL SELECT 3, e.Comp_Id, "
     "ifnull(e.BusinessGroup_Id, ''), '17530101', e.Item_Id, sum(e.Quantity) FROM G_LItemEntry e GROUP BY e.Comp_Id, "
     "ifnull(e.BusinessGroup_Id, ''), e.Item_Id",
     "stock of item A-1001 in company 1: the view gives 341.000, the entries 340.000"},
    // A purchase invoice's VAT entries short of its VAT.
    {"INSERT INTO D_PurchInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, "
     "PostingDate, Contragent_Id, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY) VALUES ('PI-T1', '1', '1', 'PUR', "
     "'ДП00000009', '20240301', '20240301', '2', 100, 20, 120); INSERT INTO G_VATEntry (Comp_Id, Document_Id, "
     "DocumentNo, PostingDate, VATBase, VATAmount, VATPercent) VALUES ('1', 'PI-T1', 'ДП00000009', '20240301', 100, "
     "19.99, 20)",
     "purchase invoice 1/ДП00000009: VAT entries 19.99, the invoice's VAT 20.00"},
    {"INSERT INTO D_PurchInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, "
     "PostingDate, Contragent_Id, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY) VALUES ('PI-T1', '1', '1', 'PUR', "
     "'ДП00000009', '20240301', '20240301', '2', 150, 30, 180); INSERT INTO D_PurchInvoiceLine (Id, Comp_Id, "
     "Master_Id, Line_No, VATPercent, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY) VALUES ('PIL-T1', '1', 'PI-T1', 1, "
     "20, 100, 20, 120), ('PIL-T2', '1', 'PI-T1', 2, 20, 50, 10, 60); INSERT INTO G_VATEntry (Comp_Id, Document_Id, "
     "DocumentNo, PostingDate, VATBase, VATAmount, VATPercent) VALUES ('1', 'PI-T1', 'ДП00000009', '20240301', 140, "
     "30, 20)",
     "purchase invoice 1/ДП00000009: VAT base at 20.00 %: entries 140.00, lines 150.00"},
};

TEST_F(StockByStore, EachSpoilingOfTheStockAndOfThePurchaseBooksIsNamed)
{
    // The demo database is the one SetUp made; each spoiling is undone before the next.
    for (const TSpoil &s : kSpoils) {
        SCOPED_TRACE(s.sql);
        db.ExecScript(QStringLiteral("SAVEPOINT spoil"));
        TLedgerCheck ledger(db);
        db.ExecScript(QString::fromUtf8(s.sql));
        const QString faults = ledger.Faults().join(u'\n');
        if (*s.fault)
            EXPECT_TRUE(faults.contains(QString::fromUtf8(s.fault))) << faults.toStdString();
        else
            EXPECT_EQ(faults, QString());
        db.ExecScript(QStringLiteral("ROLLBACK TO spoil; RELEASE spoil"));
    }
}

}   // namespace StockByStoreTestUnit
