// Barcode entry of grid lines on the stock-keeping units (2080) against the real application server: plain codes
// (item barcodes and item codes) add a line or, where the company sums repeated scans, add to the item's line;
// weight codes put the weight into the quantity and the length into the lot; a code of several items opens the
// item list limited to them; a code of no item and a malformed weight code are refused with a message and change
// nothing; a scan while the focus is not on the grid is ignored.
#include "GridScreensFixture.h"

#include "base/connection/DataModule.h"
#include "nomenclatures/items/uBrArticle.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"

namespace GridBarcodeTestUnit {

namespace {
class GridBarcodeTest : public GridScreensServerTest {
protected:
    // The screen opened with the grid in focus.
    TfEdStockKeepingUnit *open()
    {
        TfEdStockKeepingUnit *screen = stockUnits();
        if (screen) screen->SetActiveControl(screen->dbgMaster);
        return screen;
    }
    // The message a refused scan raises (empty when it raised none).
    static QString refusal(TfEdStockKeepingUnit *screen, const QString &code)
    {
        try {
            screen->BarcodeCallBack(code, 1, 1);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
    static double quantity(TDataSet *ds) { return ds->FieldByName("Quantity")->AsFloat(); }
    // The line of the item (and lot), or false.
    static bool lineOf(TDataSet *ds, const char *item, const char *lot = nullptr)
    {
        for (ds->First(); !ds->Eof(); ds->Next())
            if (text(ds, "Item_Id") == QString::fromUtf8(item) &&
                (!lot || text(ds, "PartNo") == QString::fromUtf8(lot)))
                return true;
        return false;
    }
};
}   // namespace

TEST_F(GridBarcodeTest, PlainCodesAddALineAndARepeatedScanAddsToItWhereTheCompanySums)
{
    login();
    TfEdStockKeepingUnit *screen = open();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    const int rows = m->RecordCount();
    // An item's own code (no cross-reference): a new line filled through the item's selector.
    screen->BarcodeCallBack(QStringLiteral("A-3002"), 2, 1);
    EXPECT_EQ(m->RecordCount(), rows + 1);
    EXPECT_EQ(m->State(), dsBrowse);
    EXPECT_EQ(text(m, "Item_Id"), "A-3002");
    EXPECT_EQ(text(m, "N_Item_Description"), "Дюбел 8x50 с винт, кутия 100 бр.");
    EXPECT_DOUBLE_EQ(quantity(m), 2);
    EXPECT_EQ(text(m, "BusinessGroup_Id"), "1");
    // The same item again: its line grows by one unit, whatever quantity the scan carries.
    screen->BarcodeCallBack(QStringLiteral("A-3002"), 3, 1);
    EXPECT_EQ(m->RecordCount(), rows + 1);
    EXPECT_EQ(text(m, "Item_Id"), "A-3002");
    EXPECT_DOUBLE_EQ(quantity(m), 3);
    // An item barcode of a line the grid already holds.
    screen->BarcodeCallBack(QStringLiteral("3800123450040"), 1, 1);
    EXPECT_EQ(text(m, "Id"), "SKU-0006");
    EXPECT_DOUBLE_EQ(quantity(m), 81);
    EXPECT_EQ(m->RecordCount(), rows + 1);
    screen->acSave->Execute();
    ASSERT_TRUE(screen->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM R_StockKeepingUnits WHERE Item_Id = 'A-3002'")), "3");
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM R_StockKeepingUnits WHERE Id = 'SKU-0006'")), "81");
}

TEST_F(GridBarcodeTest, WithoutSummingEveryScanAddsALine)
{
    loginCompany2();
    TfEdStockKeepingUnit *screen = open();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    ASSERT_EQ(m->RecordCount(), 2);
    screen->BarcodeCallBack(QStringLiteral("4009026123456"), 4, 1);
    screen->BarcodeCallBack(QStringLiteral("4009026123456"), 4, 1);
    EXPECT_EQ(m->RecordCount(), 4);
    EXPECT_EQ(column(m, "Item_Id"), "P-0101|P-0103|P-0101|P-0101");
    EXPECT_EQ(column(m, "Quantity"), "24|10|4|4");
    screen->acSave->Execute();
    ASSERT_TRUE(screen->pblSuccessSave);
    EXPECT_EQ(
        stored(QStringLiteral("SELECT COUNT(*) FROM R_StockKeepingUnits WHERE Comp_Id = '2' AND Item_Id = 'P-0101'")),
        "3");
}

TEST_F(GridBarcodeTest, WeightCodesCarryTheWeightAndTheLengthOfTheirTemplate)
{
    login();
    TfEdStockKeepingUnit *screen = open();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    dm->gl_BarcodeMeasureSymbol = QStringLiteral("28");
    const int rows = m->RecordCount();
    // Prefix 28, item code 10001, weight 01234 (1.234), length 600 and a check digit: the lot of that length grows.
    screen->BarcodeCallBack(QStringLiteral("2810001012346005"), 1, 1);
    EXPECT_EQ(m->RecordCount(), rows);
    EXPECT_EQ(text(m, "Id"), "SKU-0003");
    EXPECT_DOUBLE_EQ(quantity(m), 3.734);
    // Another length is another lot: a new line.
    screen->BarcodeCallBack(QStringLiteral("2810001005005505"), 1, 1);
    EXPECT_EQ(m->RecordCount(), rows + 1);
    EXPECT_EQ(text(m, "Item_Id"), "A-5001");
    EXPECT_EQ(text(m, "PartNo"), "550");
    EXPECT_DOUBLE_EQ(quantity(m), 0.5);
    // A template without a length: the weight only.
    screen->BarcodeCallBack(QStringLiteral("2810002025001"), 1, 1);
    EXPECT_EQ(m->RecordCount(), rows + 2);
    EXPECT_EQ(text(m, "Item_Id"), "A-1003");
    EXPECT_EQ(text(m, "PartNo"), "");
    EXPECT_DOUBLE_EQ(quantity(m), 2.5);
    screen->acSave->Execute();
    ASSERT_TRUE(screen->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(PartNo || '=' || Quantity, ' ') FROM (SELECT PartNo, Quantity "
                                    "FROM R_StockKeepingUnits WHERE Item_Id = 'A-5001' ORDER BY PartNo)")),
              "550=0.5 600=3.734");
}

TEST_F(GridBarcodeTest, ACodeOfNoItemAndAMalformedWeightCodeAreRefusedWithAMessageAndChangeNothing)
{
    login();
    TfEdStockKeepingUnit *screen = open();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    const int rows = m->RecordCount();
    struct Case {
        const char *prefix, *code, *message;
    };
    const Case cases[] = {
        {"", "9999999999999", "Няма артикул с код „9999999999999“."},
        // Without a prefix a weight code is looked up whole, and is no item's code.
        {"", "2810001012346005", "Няма артикул с код „2810001012346005“."},
        {"0", "2810001012346005", "Няма артикул с код „2810001012346005“."},
        {"28", "2810001AB2346005", "Кодът „2810001AB2346005“ не е валиден тегловен баркод: теглото не е число."},
        {"28", "2810001012346X05", "Кодът „2810001012346X05“ не е валиден тегловен баркод: дължината не е число."},
        {"28", "28100010123", "Кодът „28100010123“ не е валиден тегловен баркод: теглото не е число."},
        {"28", "2899", "Кодът „2899“ не е валиден тегловен баркод: кодът на артикула не е число."},
        {"28", "2899999012346005", "Няма артикул с код „2899999012346005“."},
    };
    for (const Case &c : cases) {
        dm->gl_BarcodeMeasureSymbol = QString::fromLatin1(c.prefix);
        EXPECT_EQ(refusal(screen, QString::fromLatin1(c.code)), QString::fromUtf8(c.message)) << c.code;
        EXPECT_EQ(m->RecordCount(), rows) << c.code;
        EXPECT_EQ(m->ChangeCount(), 0) << c.code;
        EXPECT_EQ(m->State(), dsBrowse) << c.code;
    }
}

TEST_F(GridBarcodeTest, ACodeOfSeveralItemsOpensTheItemListLimitedToThem)
{
    login();
    TfEdStockKeepingUnit *screen = open();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    const int rows = m->RecordCount();
    screen->BarcodeCallBack(QStringLiteral("3800000000001"), 1, 1);
    auto *items = FindOpenScreen<TfBrArticle>();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(column(items->cdsMaster, "Id"), "A-4002|A-4001");   // by description
    ASSERT_TRUE(items->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("A-4002")), {}));
    items->acSelect->Execute();
    Application()->ProcessMessages();
    // The choice went into a new line: no line the grid held lost its item.
    EXPECT_EQ(text(m, "Item_Id"), "A-4002");
    EXPECT_EQ(text(m, "N_Item_Description"), "Каска защитна с регулиране, бяла");
    EXPECT_EQ(text(m, "Id").size(), 32);
    if (m->State() == dsInsert || m->State() == dsEdit) m->Post();
    EXPECT_EQ(m->RecordCount(), rows + 1);
    EXPECT_TRUE(lineOf(m, "A-4002"));
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SKU-0007")), {}));
    EXPECT_EQ(text(m, "Item_Id"), "A-4001");
}

TEST_F(GridBarcodeTest, AScanFillsANewEmptyRowAndIsIgnoredWhileTheFocusIsElsewhere)
{
    login();
    TfEdStockKeepingUnit *screen = open();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    const int rows = m->RecordCount();
    // A new row without an item takes the scanned item.
    m->Append();
    screen->BarcodeCallBack(QStringLiteral("A-3002"), 1, 1);
    EXPECT_EQ(m->RecordCount(), rows + 1);
    EXPECT_EQ(m->State(), dsBrowse);
    EXPECT_EQ(text(m, "Item_Id"), "A-3002");
    // Where the item has its line already and the company sums, the empty new row gives way to that line.
    m->Append();
    screen->BarcodeCallBack(QStringLiteral("3800123450033"), 1, 1);   // A-2001
    EXPECT_EQ(m->RecordCount(), rows + 1);
    EXPECT_EQ(m->State(), dsBrowse);
    EXPECT_EQ(text(m, "Id"), "SKU-0005");
    EXPECT_DOUBLE_EQ(quantity(m), 13);
    // A filter control in focus: the code is not for the grid.
    screen->SetActiveControl(screen->cbArticle);
    screen->BarcodeCallBack(QStringLiteral("3800123450033"), 1, 1);
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SKU-0005")), {}));
    EXPECT_DOUBLE_EQ(quantity(m), 13);
    EXPECT_EQ(m->RecordCount(), rows + 1);
}

}   // namespace GridBarcodeTestUnit
