// The item card (401) and the item's screens against the real application server over loopback: the card's
// pages, its price and profit table, the blocking stamp, the unit guard over the stock view, the pictures (one of
// them bytes no image reader takes), a picture loaded from a file and saved back byte for byte, the reusable
// items, and the commands that open the item's prices, discounts, entries and cost correction; the list's
// commands; the registration of every class of the package.
#include "nomenclatures/items/uBrArticle.h"
#include "nomenclatures/items/uEdArticle.h"
#include "nomenclatures/prices/uEdDiscount.h"
#include "nomenclatures/prices/uEdPrices.h"
#include "nomenclatures/prices/uItemCostCorrection.h"

#include "base/office/RtfFormatBar.h"
#include "base/office/urtfEditorSelector.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/report/ReportPictures.h"
#include "platform/report/RtfEditor.h"
#include "platform/report/RtfText.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <iostream>

namespace ItemCardTestUnit {

namespace {
int widthOf(const QByteArray &bytes)
{
    QSize size;
    return PictureDecodes(bytes, &size) ? size.width() : -1;
}
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ItemCardTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("item-card")); }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    TfEdArticle *card(const char *item)
    {
        RequestForm(401, {so_Normal},
                    FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(s(item))));
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdArticle>();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    static double num(TDataSet *d, const char *f) { return d->FieldByName(QString::fromLatin1(f))->AsFloat(); }
    static void set(TDataSet *d, const char *f, const Variant &v)
    {
        d->FieldByName(QString::fromLatin1(f))->SetValue(v);
    }
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(ItemCardTest, TheCardShowsTheItemOnItsPagesWithItsPictures)
{
    login("SYSADMIN", "admin");
    TfEdArticle *c = card("A-1001");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(c->Caption(), s("Карта на артикул - A-1001 - Цимент CEM II 42,5 R, чувал 25 кг"));
    EXPECT_EQ(c->cdsMaster->FieldByName(QStringLiteral("N_ItemProductGroup_Caption"))->AsString(), s("Сухи смеси"));
    EXPECT_EQ(c->cdsMaster->FieldByName(QStringLiteral("N_IntrastatItemGroup_Name"))->AsString(), s("Портланд цимент"));
    QStringList pages;
    for (int i = 0; i < c->pcMaster->PageCount(); ++i) pages << c->pcMaster->Pages(i)->Caption();
    EXPECT_EQ(pages.join(u'|'),
              s("Артикул|Фактуриране|Снабдяване && Планиране|Допълнителни данни|Допълнителни х-ки|"
                "Заменими артикули|Снимки|eShop описание"));
    // Two pictures, the default first; next after the last goes to the first, previous before the first to the last.
    ASSERT_TRUE(c->cdsPictures->Active());
    EXPECT_EQ(c->cdsPictures->RecordCount(), 2);
    EXPECT_TRUE(c->PictureDecoded());
    EXPECT_EQ(widthOf(c->dbiPicture->PictureData()), 24);
    c->btnNextClick(c);
    EXPECT_EQ(widthOf(c->dbiPicture->PictureData()), 8);   // the BMP
    c->btnNextClick(c);
    EXPECT_EQ(widthOf(c->dbiPicture->PictureData()), 24);
    c->btnPreviousClick(c);
    EXPECT_EQ(widthOf(c->dbiPicture->PictureData()), 8);
    c->Close();
    Application()->ProcessMessages();

    // A metafile no reader takes: its bytes stay, a placeholder is shown.
    TfEdArticle *screws = card("A-3001");
    ASSERT_NE(screws, nullptr);
    EXPECT_FALSE(screws->PictureDecoded());
    EXPECT_TRUE(PictureDecodes(screws->dbiPicture->PictureData()));
    EXPECT_EQ(screws->cdsPictures->FieldByName(QStringLiteral("Picture"))->AsString().size(), 22);
    EXPECT_TRUE(screws->lbPicture->Caption().contains(QStringLiteral("22")));
}

TEST_F(ItemCardTest, APictureLoadedFromAFileIsStoredAndSavedBackByteForByte)
{
    login("SYSADMIN", "admin");
    TfEdArticle *c = card("A-2002");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->cdsPictures->RecordCount(), 0);
    const auto folder = MakeTestFolder(QStringLiteral("item-pictures"));
    ASSERT_TRUE(folder->isValid());
    const QString dir = folder->path();
    const QByteArray bytes = PicturePlaceholder(5, 3);
    const QString in = dir + QStringLiteral("/in.png");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    ui.ExpectOpenFile(in);
    c->acLoadPicturesExecute(c);
    EXPECT_TRUE(c->PictureDecoded());
    EXPECT_EQ(c->cdsMaster->State(), dsEdit);
    c->acSaveExecute(c);
    EXPECT_EQ(stored(QStringLiteral("SELECT hex(Picture) FROM N_Item_Pictures WHERE Item_Id = 'A-2002'")),
              QString::fromLatin1(bytes.toHex().toUpper()));
    ASSERT_EQ(c->cdsPictures->RecordCount(), 1);
    // Saved under the first filter (JPEG): the name gets its extension and the picture that format.
    ui.ExpectSaveFile(dir + QStringLiteral("/out"));
    c->acSavePictureExecute(c);
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/out.jpg")));
    QFile out(dir + QStringLiteral("/out.jpg"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    QSize size;
    EXPECT_TRUE(PictureDecodes(out.readAll(), &size));
    EXPECT_EQ(size, QSize(5, 3));
    // Cleared, saved: the row is gone.
    c->acClearPictureExecute(c);
    c->acSaveExecute(c);
    if (HasFailure()) std::cout << server->LogText().right(3000).toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_Item_Pictures WHERE Item_Id = 'A-2002'")),
              QStringLiteral("0"));
}

TEST_F(ItemCardTest, PriceAndProfitFollowTheCalculationType)
{
    login("SYSADMIN", "admin");
    TfEdArticle *c = card("A-3002");
    ASSERT_NE(c, nullptr);
    TDataSet *m = c->cdsMaster;
    m->Edit();
    // The VAT of the item's groups (ВЪТР, ДДС20: 20 %) counts only with the price-includes-VAT flag on.
    set(m, "VATBusPostGroup_Id", Variant(s("ВЪТР")));
    set(m, "VATProdPostGroup_Id", Variant(s("ДДС20")));
    struct TStep {
        const char *what;
        int type, vat;
        const char *field;
        double value, price, profit;
    } steps[] = {
        {"type 2: cost 10 and 25 % with VAT give 15", 2, 1, "LastDirectCost", 10, 15, 25},
        {"type 2: a price of 18 gives 50 %", 2, 1, "UnitPrice", 18, 18, 50},
        {"type 3: the unit cost 4 and 50 % without VAT give 6", 3, 0, "UnitCost", 4, 6, 50},
        {"type 3: a price of 5 gives 25 %", 3, 0, "UnitPrice", 5, 5, 25},
        {"type 1: a price of 120 on a cost of 50 gives 58.33 %", 1, 0, "UnitPrice", 120, 120, (120.0 - 50) / 120 * 100},
        {"type 0: nothing is recalculated", 0, 0, "UnitPrice", 99, 99, (120.0 - 50) / 120 * 100},
    };
    for (const TStep &st : steps) {
        SCOPED_TRACE(st.what);
        c->pblInCalcField = true;   // the set-up of the step recalculates nothing
        set(m, "PriceProfitCalculateType", Variant(st.type));
        set(m, "PriceIncludesVAT", Variant(st.vat));
        if (QLatin1String(st.field) == QLatin1String("LastDirectCost")) set(m, "Profit_percent", Variant(25.0));
        if (QLatin1String(st.field) == QLatin1String("UnitCost")) set(m, "Profit_percent", Variant(50.0));
        if (QLatin1String(st.field) == QLatin1String("UnitPrice") && st.type == 1)
            set(m, "LastDirectCost", Variant(50.0));
        c->pblInCalcField = false;
        set(m, st.field, Variant(st.value));
        if (QLatin1String(st.field) == QLatin1String("UnitCost"))
            c->PriceProfitCalculate(m->FieldByName(QStringLiteral("UnitCost")));
        EXPECT_NEAR(num(m, "UnitPrice"), st.price, 1e-9);
        EXPECT_NEAR(num(m, "Profit_percent"), st.profit, 1e-9);
    }
    // Type 1 with a price of 0: the percentage gives the price; 100 % or more is refused and leaves it.
    c->pblInCalcField = true;
    set(m, "PriceProfitCalculateType", Variant(1));
    set(m, "UnitPrice", Variant(0.0));
    c->pblInCalcField = false;
    set(m, "Profit_percent", Variant(20.0));
    EXPECT_NEAR(num(m, "UnitPrice"), 50.0 * 100 / 80, 1e-9);
    EXPECT_THROW(set(m, "Profit_percent", Variant(100.0)), std::exception);
    EXPECT_NEAR(num(m, "UnitPrice"), 62.5, 1e-9);
    EXPECT_FALSE(c->pblInCalcField);
    c->acCancelExecute(c);
}

TEST_F(ItemCardTest, BlockingStampsAndTheUnitOfAnItemWithStockStays)
{
    login("SYSADMIN", "admin");
    TfEdArticle *c = card("A-1001");
    ASSERT_NE(c, nullptr);
    TDataSet *m = c->cdsMaster;
    m->Edit();
    set(m, "Blocked", Variant(1));
    EXPECT_EQ(m->FieldByName(QStringLiteral("BlockUser_Id"))->AsString(), QStringLiteral("SYSADMIN"));
    EXPECT_FALSE(m->FieldByName(QStringLiteral("BlockDate"))->IsNull());
    set(m, "BlockReason", Variant(s("Спрян от доставчика")));
    set(m, "Blocked", Variant(0));
    EXPECT_TRUE(m->FieldByName(QStringLiteral("BlockUser_Id"))->IsNull());
    EXPECT_TRUE(m->FieldByName(QStringLiteral("BlockReason"))->IsNull());
    // 340 bags in stock (the stock view's company level): the unit goes back after the error.
    ui.ExpectMessage(mrOk, s("наличност"));
    set(m, "Measure_Id", Variant(s("кг")));
    EXPECT_EQ(m->FieldByName(QStringLiteral("Measure_Id"))->AsString(), s("бр."));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    c->acCancelExecute(c);
    c->Close();
    Application()->ProcessMessages();
    // No stock but further units: a notice, the change stays.
    ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_LItemEntry WHERE Item_Id = 'A-4002' AND Comp_Id = '1'")),
              QStringLiteral("1"));
    TfEdArticle *bars = card("A-5002");
    ASSERT_NE(bars, nullptr);
    bars->cdsMaster->Edit();
    set(bars->cdsMaster, "Measure_Id", Variant(s("т")));
    EXPECT_EQ(bars->cdsMaster->FieldByName(QStringLiteral("Measure_Id"))->AsString(), s("т"));
    bars->acCancelExecute(bars);
}

TEST_F(ItemCardTest, ANewItemTakesTheCompanysTemplateAndLosesForbiddenCharacters)
{
    login("SYSADMIN", "admin");
    TfEdArticle *c = card("A-1001");
    ASSERT_NE(c, nullptr);
    c->acInsertRecordExecute(c);
    TDataSet *m = c->cdsMaster;
    EXPECT_EQ(m->FieldByName(QStringLiteral("ItemTemplate_Id"))->AsString(), s("СТАНД"));
    set(m, "Id", Variant(s("N*1?0 1")));
    set(m, "Description", Variant(s("Нов артикул")));
    c->acSaveExecute(c);
    EXPECT_EQ(stored(QStringLiteral("SELECT Description FROM N_Item WHERE Comp_Id = '1' AND Id = 'N101'")),
              s("Нов артикул"));
}

TEST_F(ItemCardTest, TheReusableItemsAreLoadedAddedRemovedAndSavedWithTheItem)
{
    login("SYSADMIN", "admin");
    TfEdArticle *c = card("A-4001");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->cdsReusableArt->Active());   // loaded only with its page
    c->pcMaster->SetActivePage(c->pcMaster->Pages(5));
    c->pcMasterChange(c);
    ASSERT_TRUE(c->cdsReusableArt->Active());
    EXPECT_EQ(c->cdsReusableArt->RecordCount(), 1);   // the item itself
    // One member of the three-item group chosen: its two fellows come along.
    c->cdsReusableArt->Append();
    set(c->cdsReusableArt, "Id", Variant(s("A-3001")));
    set(c->cdsReusableArt, "Description", Variant(s("Винт за дърво 4x40, кутия 200 бр.")));
    set(c->cdsReusableArt, "ReusableGroup_Id", Variant(s("RG-VINT")));
    c->cdsReusableArt->Post();
    c->AddReusableArt();
    EXPECT_EQ(c->cdsReusableArt->RecordCount(), 4);
    EXPECT_TRUE(c->bReusable);
    EXPECT_EQ(c->cdsMaster->State(), dsEdit);
    c->acSaveExecute(c);
    const QString group =
        stored(QStringLiteral("SELECT ReusableGroup_Id FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-4001'"));
    EXPECT_EQ(group.size(), 32);
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id, ',') FROM (SELECT Id FROM N_Item WHERE Comp_Id = '1' AND "
                                    "ReusableGroup_Id = '%1' ORDER BY Id)")
                         .arg(group)),
              QStringLiteral("A-3001,A-4001,G-00010,G-00020"));
    EXPECT_FALSE(c->bReusable);
    // The card's own row cannot be removed; another can.
    ASSERT_TRUE(c->cdsReusableArt->Locate(QStringLiteral("Id"), Variant(QStringLiteral("A-4001")), {}));
    c->acRemoveReusableArtExecute(c);
    EXPECT_EQ(c->cdsReusableArt->RecordCount(), 4);
    ASSERT_TRUE(c->cdsReusableArt->Locate(QStringLiteral("Id"), Variant(QStringLiteral("G-00020")), {}));
    c->acRemoveReusableArtExecute(c);
    c->acSaveExecute(c);
    EXPECT_EQ(stored(QStringLiteral(
                  "SELECT ifnull(ReusableGroup_Id, '-') FROM N_Item WHERE Comp_Id = '1' AND Id = 'G-00020'")),
              QStringLiteral("-"));
}

TEST_F(ItemCardTest, TheCommandsOpenTheItemsScreensFilteredOnTheItem)
{
    login("SYSADMIN", "admin");
    TfEdArticle *c = card("A-2001");
    ASSERT_NE(c, nullptr);
    // Sale prices: the item's two rows (one with VAT, one in euro), with the item as the default of a new row.
    c->RunCommand(QStringLiteral("acSalePrice"));
    auto *prices = FindOpenScreen<TfEdPrices>();
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(prices->cdsMaster->RecordCount(), 2);
    prices->Close();
    Application()->ProcessMessages();
    // Sale discounts at the item's levels: the item's own row for Агро Дунав and the paints' row; not the others.
    c->acSaleDiscountExecute(c);
    auto *discounts = FindOpenScreen<TfEdDiscount>();
    ASSERT_NE(discounts, nullptr);
    QStringList ids;
    for (discounts->cdsMaster->First(); !discounts->cdsMaster->Eof(); discounts->cdsMaster->Next())
        ids << discounts->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    ids.sort();
    EXPECT_EQ(ids.join(u','), QStringLiteral("SD-0002,SD-0003,SD-0005"));
    EXPECT_EQ(discounts->SaleCodeSelector(), 0);
    discounts->cbTypeFilter->SetItemIndex(2);
    EXPECT_EQ(discounts->CodeSelector(), 610);
    discounts->Close();
    Application()->ProcessMessages();
    // The item entries: the opening stock of the paint.
    c->RunCommand(QStringLiteral("miArtRecs"));
    auto *entries = FindOpenScreen<TfBrArticleEntry>();
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->cdsMaster->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(entries->cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 42);
    entries->Close();
    Application()->ProcessMessages();
    // The recipe's screen is the production package's, which this program does not load: opening it says that no
    // screen is registered (production/protocol/tests opens it with the package).
    ui.ExpectMessage(mrOk, QStringLiteral("3240"));
    c->RunCommand(QStringLiteral("miRecipe"));
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfBaseBrowse>(), nullptr);
}

TEST_F(ItemCardTest, TheCostCorrectionSendsItsDateAndRefusesAUserWithoutTheRight)
{
    login("SYSADMIN", "admin");
    RequestForm(2660, {so_ShowModal});
    Application()->ProcessMessages();
    auto *dlg = FindScreen<TfItemCostCorrection>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->ePostDate->Text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    dlg->ePostDate->SetText(QStringLiteral("01.01.2024"));
    dlg->acOkExecute(dlg);
    EXPECT_EQ(dlg->pblLastResult, 0);
    Application()->ProcessMessages();
    FreeScreens();
    dm.reset();
    login("DEMO", "demo");
    ui.ExpectMessage(mrOk, QStringLiteral("2660"));
    RequestForm(2660, {so_ShowModal});
    Application()->ProcessMessages();
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(ItemCardTest, ASecondUsersSaveIsRefused)
{
    login("SYSADMIN", "admin");
    TfEdArticle *c = card("A-1002");
    ASSERT_NE(c, nullptr);
    // Another session changes the item after the card read it: the card's save is refused and nothing is written.
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(s(
                  "UPDATE N_Item SET Description = 'Цимент от друг потребител' WHERE Comp_Id = '1' AND Id = 'A-1002'")),
              0);
    c->cdsMaster->Edit();
    set(c->cdsMaster, "Description", Variant(s("Цимент 52,5")));
    ui.ExpectMessage(mrOk, s("друг потребител"));
    c->acSaveExecute(c);
    EXPECT_EQ(ui.PendingExpectations(), 0) << "the refusal was not shown";
    EXPECT_EQ(stored(QStringLiteral("SELECT Description FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-1002'")),
              s("Цимент от друг потребител"));
    c->acCancelExecute(c);
}

TEST_F(ItemCardTest, TheEShopTextIsSavedOnlyWhenTypedAndCancelTakesItBack)
{
    login("SYSADMIN", "admin");
    // A stored text with a part the editor leaves out: saving the item with the text untouched keeps it whole.
    const QString kept = QStringLiteral("{\\rtf1\\ansi {\\*\\unknowndest hidden}\\zzword kept}");
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Item SET RTFDescription = '%1', eShopDescription = "
                                                        "'<p>old</p>' WHERE Comp_Id = '1' AND Id = 'A-3001'")
                                             .arg(kept)),
              0);
    TfEdArticle *c = card("A-3001");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->prveShopDescr, nullptr);
    TRtfEditorModel &m = c->prveShopDescr->reDescription->Model();
    EXPECT_EQ(m.PlainText(), QStringLiteral("kept"));
    EXPECT_EQ(c->cdsMaster->State(), dsBrowse) << "loading the text is no change";
    const QString where = QStringLiteral(" FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-3001'");
    c->cdsMaster->Edit();
    set(c->cdsMaster, "Description2", Variant(s("друго")));
    c->acSaveExecute(c);
    ASSERT_EQ(c->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(stored(QStringLiteral("SELECT Description2") + where), s("друго"));
    EXPECT_EQ(stored(QStringLiteral("SELECT RTFDescription") + where), kept);
    EXPECT_EQ(stored(QStringLiteral("SELECT eShopDescription") + where), QStringLiteral("<p>old</p>"));
    // Typing puts the item into edit; cancel takes the typed text back out of the editor.
    m.SetSelection(0, 0);
    m.InsertText(QStringLiteral("не "));
    EXPECT_EQ(c->cdsMaster->State(), dsEdit);
    c->acCancelExecute(c);
    EXPECT_EQ(m.PlainText(), QStringLiteral("kept"));
    // Typed and saved: RTF and HTML of the new text.
    m.SetSelection(4, 4);
    m.InsertText(QStringLiteral(" текст"));
    c->acSaveExecute(c);
    ASSERT_EQ(c->cdsMaster->State(), dsBrowse);
    const QString rtf = stored(QStringLiteral("SELECT RTFDescription") + where);
    EXPECT_TRUE(IsRtfText(RtfBytesOf(rtf))) << rtf.toStdString();
    EXPECT_FALSE(rtf.contains(QLatin1String("zzword")));
    EXPECT_TRUE(stored(QStringLiteral("SELECT eShopDescription") + where).contains(s("kept текст")));
}

TEST_F(ItemCardTest, ThePriceAndDiscountControlsFilterAndChooseTheirSelectors)
{
    login("SYSADMIN", "admin");
    RequestForm(440, {so_Normal});
    Application()->ProcessMessages();
    auto *prices = FindOpenScreen<TfEdPrices>();
    ASSERT_NE(prices, nullptr);
    const int all = prices->cdsMaster->RecordCount();
    // "Всички ": the rows for everyone; the sale code then has no selector. A new row takes the controls' values.
    prices->dbcbContragenType->SetItemIndex(2);
    prices->ListControlChange(prices->dbcbContragenType);
    EXPECT_LT(prices->cdsMaster->RecordCount(), all);
    for (prices->cdsMaster->First(); !prices->cdsMaster->Eof(); prices->cdsMaster->Next())
        EXPECT_EQ(prices->cdsMaster->FieldByName(QStringLiteral("SalesType"))->AsInteger(), 2);
    EXPECT_EQ(prices->SaleCodeSelector(), 0);
    prices->dbcbContragenType->SetItemIndex(1);
    EXPECT_EQ(prices->SaleCodeSelector(), 430);
    prices->dbcbContragenType->SetItemIndex(0);
    EXPECT_EQ(prices->SaleCodeSelector(), 410);
    prices->Close();
    Application()->ProcessMessages();
    // Purchase prices: no price type to choose, the supplier's code, new rows for a supplier.
    RequestForm(710, {so_Normal});
    Application()->ProcessMessages();
    auto *purchase = FindOpenScreen<TfEdPrices>();
    ASSERT_NE(purchase, nullptr);
    EXPECT_FALSE(purchase->dbcbContragenType->Visible());
    EXPECT_EQ(purchase->lbSaleCode->Caption(), s("Код доставчик"));
    EXPECT_EQ(purchase->SaleCodeSelector(), 410);
    EXPECT_EQ(purchase->cdsMaster->RecordCount(), 2);
    purchase->Close();
    Application()->ProcessMessages();
    // The read-only discounts: nothing may change, and the caption tells the side of the rows.
    RequestForm(445, {so_Normal});
    Application()->ProcessMessages();
    auto *view = FindOpenScreen<TfBrDiscount>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->CheckDataModification(true, false, false));
    EXPECT_EQ(view->Caption(), s("Отстъпки по ред при продажби"));   // the first row is a sale discount
    // The levels' selectors: none for all items, none beyond the levels the screens know.
    view->cbTypeFilter->Items()->Assign(QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                                    QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                                    QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                                                    QStringLiteral("9"), QStringLiteral("10")});
    const int expected[] = {400, 540, 610, 2180, 330, 0, 2200, 2260, 2130, 2230, 0};
    for (int level = 0; level <= 10; ++level) {
        view->cbTypeFilter->SetItemIndex(level);
        EXPECT_EQ(view->CodeSelector(), expected[level]) << level;
    }
}

TEST_F(ItemCardTest, EveryClassOfThePackageIsRegisteredOrListedAsNotYetBuilt)
{
    // The package's classes: registered (RequestForm creates them by the catalogue's name) or still to come.
    const char *registered[] = {"TfItemCostCorrection",
                                "TfEdArticle",
                                "TfEdContragent",
                                "TfEdPrices",
                                "TfEdDiscount",
                                "TfBrContragentList",
                                "TfBrArticleEntry",
                                "TfItemDiscountGr",
                                "TfBrArticle",
                                "TfEdItemTemplate",
                                "TfEdStockKeepingUnit",
                                "TfEdItemProductGroup",
                                "TfEdItemProductClass",
                                "TfBrDiscount",
                                "TfBrVINTemplet",
                                "TfEdPackage",
                                "TfSelectPackage",
                                "TfBrContragentRecord",
                                "TfEdContragentTemplate",
                                "TfBrComments",
                                "TfEdComment",
                                "TfEdDeliveryAddress",
                                "TfBrAttachedFiles",
                                "TfBrCntrRecordMakeConn",
                                "TfGDPRSettings",
                                "TfBrUserRights",
                                "TfBrUserRightsDetail",
                                "TfEdUserRightsSubDetails",
                                "TfEdEmployee",
                                "TfEdUsers",
                                "TfBrUsers",
                                "TfEdSalesPerson",
                                "TfEdEmailAccount",
                                "TfSalesPersonCommission",
                                "TfWebBrowser",
                                "TfWebReportsBrowser",
                                "TfSpeedyWebBrowser",
                                "TfEdCompany",
                                "TfBrCurrency",
                                "TfEdBGroups",
                                "TfEdCurrencyRates",
                                "TfCopyTables",
                                "TfBrCompany",
                                "TfEdSeriesNo",
                                "TfEdCompanySetup",
                                "TfEdBankAccount",
                                "TfCopyCompanyWizard",
                                "TfEdSetUserRights",
                                "TfEdCopyUserRights",
                                "TfEdColumnRights",
                                "TfEdResource",
                                "TfBrResources",
                                "TfBaseBrowseSmall",
                                "TfBrService",
                                "TfEdService",
                                "TfEdResourceGroup",
                                "TfEdServiceGroup",
                                "TfEdServiceGroupsTreeView",
                                "TfEdCalendarUser",
                                "TfEdCalendarBusinessGroup",
                                "TfEdCalendarResource"};
    EXPECT_EQ(std::size(registered), 61u);
    for (const char *name : registered)
        EXPECT_NE(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name << " is not registered";
    // The rich-text editor is made by its users, never through the registry.
    EXPECT_EQ(GetRegisterFormClass(QStringLiteral("TfrtfEditor")), nullptr);
}

// A changed card closed with its changes dropped ("Не" to the save question) closes, and its changes are not stored.
TEST_F(ItemCardTest, AChangedCardClosedWithoutSavingCloses)
{
    login("SYSADMIN", "admin");
    TfEdArticle *c = card("A-1002");
    ASSERT_NE(c, nullptr);
    TWeak<TCustomForm> alive(c);
    TDataSet *m = c->cdsMaster;
    const QString before = m->FieldByName(QStringLiteral("Description"))->AsString();
    m->Edit();
    set(m, "Description", Variant(s("Променено описание")));
    ui.ExpectMessage(mrNo, s("запишете промените"));
    c->Close();
    Application()->ProcessMessages();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_TRUE(!alive || !alive->Visible()) << "the card stays open";
    EXPECT_EQ(stored(QStringLiteral("SELECT Description FROM N_Item WHERE Id = 'A-1002' AND Comp_Id = '1'")), before);
}

}   // namespace ItemCardTestUnit
