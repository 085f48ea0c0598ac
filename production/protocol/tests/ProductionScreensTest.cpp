// The recipes and the production protocols against the server program, opened by FormID as the menu and the item card
// open them: a recipe keeps its base quantities, line numbers and norm totals and the server its components' quantity
// per base unit; a protocol's component grid follows its produced line, the save gives each produced line the value of
// its components, a new line's item takes its default recipe and the recipe's components scaled to its quantity, and
// the posting moves the stock and leaves the posted protocol, whose card shows each produced line's components.
#include "production/plan/uEdProductionPlan.h"
#include "production/plan/uEdProductionPlanTransfer.h"
#include "production/protocol/uEdProductionProtocol.h"
#include "production/recipes/uEdRecipe.h"

#include "nomenclatures/items/uEdArticle.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/formbases/uItemInfo.h"
#include "base/utils/FilterRows.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/ServerProgramFixture.h"

#include <gtest/gtest.h>

namespace ProductionScreensTestUnit {

namespace {
class ProductionScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("production-screens"), ProgramBeside(), QString()); }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
    static void set(TDataSet *ds, const char *field, const Variant &value)
    {
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        ds->FieldByName(QString::fromLatin1(field))->SetValue(value);
    }
    static double num(TDataSet *ds, const char *field)
    {
        return ds->FieldByName(QString::fromLatin1(field))->AsFloat();
    }
    static QString str(TDataSet *ds, const char *field)
    {
        return ds->FieldByName(QString::fromLatin1(field))->AsString();
    }
};
}   // namespace

TEST_F(ProductionScreensTest, ARecipeKeepsItsQuantitiesNumbersAndNormTotals)
{
    login("SYSADMIN", "admin", "1");
    // The item card's command "Рецепта": the recipes of the item only.
    ASSERT_EQ(RequestForm(401, {so_Normal}, FilterRows().Where("N_Item.Id", "=", Variant(QStringLiteral("P-1001")))),
              0);
    Application()->ProcessMessages();
    auto *item = FindOpenScreen<TfEdArticle>();
    ASSERT_NE(item, nullptr);
    item->RunCommand(QStringLiteral("miRecipe"));
    Application()->ProcessMessages();
    auto *list = FindOpenScreen<TfBrRecipe>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(str(list->cdsMaster, "Code"), "РЦ-0001");

    ASSERT_EQ(
        RequestForm(3241, {so_Normal}, FilterRows().Where("N_Recipe.Id", "=", Variant(QStringLiteral("RCP-1-0001")))),
        0);
    auto *card = FindOpenScreen<TfEdRecipe>();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsDetail->RecordCount(), 2);
    ASSERT_EQ(card->cdsDetailNormMap->RecordCount(), 2);
    EXPECT_TRUE(card->ProcessTypes.contains(QStringLiteral("Смесване")));

    // Resources 2 -> 3 with a payment of 50 and a norm of 40: totals 150 and 120.
    ASSERT_TRUE(card->cdsDetailNormMap->Locate(QStringLiteral("Id"), Variant(QStringLiteral("RNM-1-0001")), {}));
    set(card->cdsDetailNormMap, "ResourcesCount", Variant(3));
    EXPECT_DOUBLE_EQ(num(card->cdsDetailNormMap, "TotalPayment"), 150);
    EXPECT_DOUBLE_EQ(num(card->cdsDetailNormMap, "TotalNormBy8Hours"), 120);
    card->cdsDetailNormMap->Post();

    // A new component line after lines 1 and 2 is line 3, in the recipe's business group; a factor of 0 becomes 1.
    card->cdsDetail->Append();
    EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 3);
    EXPECT_EQ(str(card->cdsDetail, "BusinessGroup_Id"), "1");
    set(card->cdsDetail, "Item_Id", Variant(QStringLiteral("A-3001")));
    set(card->cdsDetail, "QtyPerUnitOfMeasure", Variant(0));
    set(card->cdsDetail, "Quantity", Variant(3));
    EXPECT_DOUBLE_EQ(num(card->cdsDetail, "QtyPerUnitOfMeasure"), 1);
    EXPECT_DOUBLE_EQ(num(card->cdsDetail, "Quantity_Base"), 3);
    card->cdsDetail->Post();

    // The recipe's quantity: its base quantity follows.
    set(card->cdsMaster, "Quantity", Variant(12));
    EXPECT_DOUBLE_EQ(num(card->cdsMaster, "Quantity_Base"), 12);

    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave);
    // The server keeps each component's quantity per base unit of the product: 4/12, 2/12, 3/12.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Item_Id || ':' || Line_No || ':' || printf('%.6f', "
                                    "BaseQuantity), ' ') FROM (SELECT * FROM N_RecipeDetail WHERE Master_Id = "
                                    "'RCP-1-0001' ORDER BY Line_No)")),
              "A-1001:1:0.333333 A-1003:2:0.166667 A-3001:3:0.250000");
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', TotalPayment) FROM N_RecipeNormMapDetail WHERE Id = "
                                    "'RNM-1-0001'")),
              "150.00");
}

TEST_F(ProductionScreensTest, AProtocolsComponentsFollowItsLineItsSaveCostsThemAndItsPostingMovesTheStock)
{
    login("SYSADMIN", "admin", "1");
    LocalData.ConfirmPostingDoc = false;
    ASSERT_EQ(RequestForm(11421, {so_Normal},
                          FilterRows().Where("D_ProductionProtHeader.Id", "=", Variant(QStringLiteral("PRD-1-0001")))),
              0);
    auto *card = FindOpenScreen<TfEdProductionProtocol>();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsDetail->RecordCount(), 1);
    EXPECT_EQ(card->cdsProdLineDetails->RecordCount(), 2);

    // A second produced line: its item takes its default recipe, and the recipe's components come scaled to it.
    card->cdsDetail->Append();
    EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 2);
    EXPECT_EQ(card->cdsProdLineDetails->RecordCount(), 0);
    set(card->cdsDetail, "Item_Id", Variant(QStringLiteral("P-1002")));
    EXPECT_EQ(str(card->cdsDetail, "N_Recipe_Code"), "РЦ-0002");
    EXPECT_EQ(str(card->cdsDetail, "Recipe_Id"), "RCP-1-0002");
    ASSERT_EQ(card->cdsProdLineDetails->RecordCount(), 2);
    // Three kits: the components follow after the question.
    ui.ExpectMessage(mrYes, QStringLiteral("преизчислено"));
    set(card->cdsDetail, "Quantity", Variant(3));
    EXPECT_DOUBLE_EQ(num(card->cdsDetail, "Quantity_Base"), 3);
    card->cdsProdLineDetails->First();
    EXPECT_DOUBLE_EQ(num(card->cdsProdLineDetails, "Quantity_Base"), 3);
    card->cdsDetail->Post();

    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave);
    // The value of each line's components: 8 x 7.35 + 4 x 11.00 = 102.80; 3 x 4.00 + 3 x 4.70 = 26.10.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Item_Id || ':' || Line_No || ':' || printf('%.2f', UnitCost), "
                                    "' ') FROM (SELECT * FROM D_ProductionProtLine WHERE Master_Id = 'PRD-1-0001' "
                                    "ORDER BY Line_No)")),
              "P-1001:1:102.80 P-1002:2:26.10");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ProductionProtLineDetail WHERE Master_Id = 'PRD-1-0001'")),
              "4");

    // Posted: the stock moves, the open protocol goes away and the card shows nothing more.
    card->acPostDocument->Execute();
    EXPECT_TRUE(VarIsArray(card->LastCreatedDocs));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ProductionProtHeader WHERE Id = 'PRD-1-0001'")), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo || ' ' || printf('%.2f', TotalCost) FROM "
                                    "D_PostProductionProtHeader WHERE Protocol_Id = 'PRD-1-0001'")),
              "ОП00000001 128.90");
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.3f', sum(Quantity)) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                    "Item_Id = 'P-1002'")),
              "3.000");
    EXPECT_EQ(card->cdsMaster->RecordCount(), 0);

    // The posted card: each produced line shows its own components.
    ASSERT_EQ(RequestForm(11422, {so_Normal}), 0);
    auto *posted = FindOpenScreen<TfBrPostProductionProt>();
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->cdsMaster->RecordCount(), 1);
    const QString id =
        stored(QStringLiteral("SELECT Id FROM D_PostProductionProtHeader WHERE Protocol_Id = 'PRD-1-0001'"));
    ASSERT_EQ(RequestForm(11423, {so_Normal}, FilterRows().Where("D_PostProductionProtHeader.Id", "=", Variant(id))),
              0);
    auto *postedCard = FindOpenScreen<TfEdPostProductionProt>();
    ASSERT_NE(postedCard, nullptr);
    ASSERT_EQ(postedCard->cdsDetail->RecordCount(), 2);
    postedCard->cdsDetail->First();
    EXPECT_EQ(postedCard->cdsProdLineDetails->RecordCount(), 2);
    EXPECT_EQ(str(postedCard->cdsProdLineDetails, "Item_Id"), "A-1001");
    postedCard->cdsDetail->Next();
    EXPECT_EQ(postedCard->cdsProdLineDetails->RecordCount(), 2);
    EXPECT_EQ(str(postedCard->cdsProdLineDetails, "Item_Id"), "A-3001");
}

TEST_F(ProductionScreensTest, ARefusedPostingIsShownWithItsReasonAndTheSetupShowsTheSeries)
{
    login("SYSADMIN", "admin", "1");
    LocalData.ConfirmPostingDoc = false;
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.Execute(QStringLiteral("DELETE FROM D_ProductionProtLineDetail WHERE Master_Id = 'PRD-1-0001'"));
    }
    ASSERT_EQ(RequestForm(11421, {so_Normal},
                          FilterRows().Where("D_ProductionProtHeader.Id", "=", Variant(QStringLiteral("PRD-1-0001")))),
              0);
    auto *card = FindOpenScreen<TfEdProductionProtocol>();
    ASSERT_NE(card, nullptr);
    ui.ExpectMessage(mrOk, QStringLiteral("няма съставки"));
    card->acPostDocument->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ProductionProtHeader WHERE Id = 'PRD-1-0001'")), "1");

    ASSERT_EQ(RequestForm(11424, {so_Normal}), 0);
    auto *setup = FindOpenScreen<TfEdProductionSetup>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(str(setup->cdsMaster, "PostProductionSerie_Id"), "PRDP");
}

TEST_F(ProductionScreensTest, APlanShowsItsDefaultFolderKeepsItsTotalsAndGeneratesAProtocolOfItsLine)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(3790, {so_Normal}), 0);
    auto *plan = FindOpenScreen<TfEdProductionPlan>();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->BatchId(), "ОСН");
    ASSERT_EQ(plan->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(str(plan->cdsMaster, "N_Recipe_Code"), "РЦ-0001");

    // 3 x 1.5 = 4.5; unsaved, the generation is refused.
    set(plan->cdsMaster, "UnitPrice_LCY", Variant(1.5));
    set(plan->cdsMaster, "Quantity", Variant(3));
    EXPECT_DOUBLE_EQ(num(plan->cdsMaster, "TotalPrice_LCY"), 4.5);
    ui.ExpectMessage(mrOk, QStringLiteral("трябва да бъде съхранен"));
    plan->acGenProductionProtocol->Execute();
    plan->cdsMaster->Cancel();
    plan->cdsMaster->CancelUpdates();

    // The line's protocol: 20 bags of its recipe, opened in its card.
    plan->acGenProductionProtocol->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdProductionProtocol>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->RecordCount(), 1);
    ASSERT_EQ(card->cdsDetail->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(num(card->cdsDetail, "Quantity_Base"), 20);
    EXPECT_EQ(card->cdsProdLineDetails->RecordCount(), 2);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_ProductionPlan p JOIN D_ProductionProtHeader h ON h.Id = "
                                    "p.Protocol_Id WHERE p.Id = 'PPL-1-0001'")),
              "1");

    // The same line again: the server's reason under the message, no second protocol.
    ui.ExpectMessage(mrOk, QStringLiteral("не беше създаден!\nПо реда на плана вече е създаден протокол"));
    plan->acGenProductionProtocol->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ProductionProtHeader WHERE ProductionPlan_Id = "
                                    "'PPL-1-0001'")),
              "1");
}

TEST_F(ProductionScreensTest, AScanAddsAComponentOrAProducedLineWhereTheFocusIsAndAnUnknownCodeIsSaid)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(11421, {so_Normal},
                          FilterRows().Where("D_ProductionProtHeader.Id", "=", Variant(QStringLiteral("PRD-1-0001")))),
              0);
    auto *card = FindOpenScreen<TfEdProductionProtocol>();
    ASSERT_NE(card, nullptr);
    card->SetActiveControl(card->dbgProdLineDetails);
    // The screws' barcode with 2 boxes: a component of the current line, numbered after the others.
    card->BarcodeCallBack(QStringLiteral("3800123450040"), 2, 1);
    ASSERT_EQ(card->cdsProdLineDetails->RecordCount(), 3);
    EXPECT_EQ(str(card->cdsProdLineDetails, "Item_Id"), "A-3001");
    EXPECT_EQ(str(card->cdsProdLineDetails, "MasterLine_Id"), "PRL-1-0001");
    EXPECT_EQ(card->cdsProdLineDetails->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 3);
    EXPECT_DOUBLE_EQ(num(card->cdsProdLineDetails, "Quantity_Base"), 2);
    // An item's own code works too; an unknown code changes nothing and says so.
    card->BarcodeCallBack(QStringLiteral("A-3002"), 1, 1);
    EXPECT_EQ(card->cdsProdLineDetails->RecordCount(), 4);
    EXPECT_EQ(str(card->cdsProdLineDetails, "Item_Id"), "A-3002");
    ui.ExpectMessage(mrOk, QStringLiteral("Не е намерен артикул"));
    card->BarcodeCallBack(QStringLiteral("0000000000000"), 1, 1);
    EXPECT_EQ(card->cdsProdLineDetails->RecordCount(), 4);
    // Into the produced lines: a line of the scanned item and amount, without its recipe's components.
    card->SetActiveControl(card->dbgDetail);
    card->BarcodeCallBack(QStringLiteral("P-1002"), 4, 1);
    ASSERT_EQ(card->cdsDetail->RecordCount(), 2);
    EXPECT_EQ(str(card->cdsDetail, "Item_Id"), "P-1002");
    EXPECT_DOUBLE_EQ(num(card->cdsDetail, "Quantity"), 4);
    EXPECT_EQ(str(card->cdsDetail, "Recipe_Id"), "");
    EXPECT_EQ(card->cdsProdLineDetails->RecordCount(), 0);
    card->cdsDetail->First();
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%.3f', Quantity_Base), ' ') FROM "
                                    "(SELECT * FROM D_ProductionProtLineDetail WHERE MasterLine_Id = 'PRL-1-0001' "
                                    "ORDER BY Line_No)")),
              "A-1001:8.000 A-1003:4.000 A-3001:2.000 A-3002:1.000");
}

// The free quantity of an answer: store - ordered - in service - invoiced and not shipped (+ exported when negative)
// - received of orders.
TEST(ProductionFreeQuantityTest, TheFreeQuantityOfTheFiguresTakesTheExportedOnlyBelowZero)
{
    const struct {
        double store, unshipped, ordered, service, exported, received, free;
    } cases[] = {{10, 3, 2, 1, -1, 0, 3}, {10, 3, 2, 1, 1, 0, 4}, {10, 0, 0, 0, 0, 2.5, 7.5}, {0, 1, 0, 0, 0, 0, -1}};
    for (const auto &c : cases) {
        TVariantArray a;
        for (int i = 0; i < 16; ++i) a.append(Variant(0.0));
        a[1] = Variant(c.unshipped);
        a[2] = Variant(c.store);
        a[9] = Variant(c.ordered);
        a[12] = Variant(c.service);
        a[14] = Variant(c.exported);
        a[15] = Variant(c.received);
        EXPECT_DOUBLE_EQ(TfEdProductionProtocol::FreeQuantity(VarArrayOf(a)), c.free);
    }
}

// The side panel against the server's figures: the component part a second after the card opens (the produced line's
// half a second after a move), the company's stock and the free quantity of store 1 (what customers ordered and what
// posted invoices have not shipped yet taken off); a
// component asking for more than is free shows the item-information window with the store's figures and keeps its
// quantity; an item without replaceable items says so.
TEST_F(ProductionScreensTest, TheSidePanelShowsTheLinesStockAndAComponentAboveTheFreeStockIsWarnedOf)
{
    login("SYSADMIN", "admin", "1");
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.Execute(QStringLiteral("UPDATE N_Item SET SaleOrderedQty = 3 WHERE Comp_Id = '1' AND Id = 'A-1001'"));
    }
    ASSERT_EQ(RequestForm(11421, {so_Normal},
                          FilterRows().Where("D_ProductionProtHeader.Id", "=", Variant(QStringLiteral("PRD-1-0001")))),
              0);
    auto *card = FindOpenScreen<TfEdProductionProtocol>();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->ibFloat, nullptr);
    ASSERT_EQ(card->ibFloat->PanelCount(), 2);
    TInspectorPanel *produced = card->ibFloat->Panels(0), *component = card->ibFloat->Panels(1);
    EXPECT_EQ(produced->Caption(), "Произв. артикул");
    EXPECT_EQ(component->Items(4)->Caption(), "Свободно количество");
    card->cdsProdLineDetails->First();
    ASSERT_EQ(str(card->cdsProdLineDetails, "Item_Id"), "A-1001");
    const double companyStock = stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE "
                                                      "Comp_Id = '1' AND Item_Id = 'A-1001'"))
                                    .toDouble();
    const double storeStock = stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE "
                                                    "Comp_Id = '1' AND Item_Id = 'A-1001' AND BusinessGroup_Id = '1'"))
                                  .toDouble();
    ASSERT_GT(storeStock, 11);
    // Free: the store's stock, less the 3 ordered by customers and the 20 the demo's posted invoices of it have not
    // shipped yet (ФГ-0000000901's 5, 902's 10 and 905's 5; 904's 25 left with their item entry).
    const double freeStock = storeStock - 3 - 20;
    clock.Advance(1000);
    EXPECT_EQ(component->Items(2)->TextValue(), FloatToStr(companyStock));
    EXPECT_EQ(component->Items(4)->TextValue(), FloatToStr(freeStock));
    EXPECT_EQ(card->prtQTYBGStore, storeStock);
    EXPECT_EQ(card->prtQTYOrdered, 3);
    // The produced item's part after the line moves: P-1001's free quantity of store 1 and company stock.
    const double madeStock = stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE "
                                                   "Comp_Id = '1' AND Item_Id = 'P-1001'"))
                                 .toDouble();
    card->cdsDetailAfterScroll(card->cdsDetail);
    clock.Advance(500);
    EXPECT_EQ(produced->Items(4)->TextValue(), FloatToStr(madeStock));

    // 5 more than the free stock: the window with the store's figures; the quantity stays as typed.
    const double wanted = freeStock + 5;
    double store = -1, free = 0;
    ui.ExpectModal(
        [&](TCustomForm *form) {
            auto *info = dynamic_cast<TfItemInfo *>(form);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->dbeItem->Text(), "A-1001");
            store = TfItemInfo::FloatValue(info->dbeStore);
            free = TfItemInfo::FloatValue(info->dbeDivide);
            form->SetModalResult(mrOk);
        },
        QStringLiteral("TfItemInfo"));
    set(card->cdsProdLineDetails, "Quantity", Variant(wanted));
    EXPECT_EQ(store, storeStock);
    EXPECT_DOUBLE_EQ(free, -5);
    EXPECT_DOUBLE_EQ(num(card->cdsProdLineDetails, "Quantity"), wanted);
    // Within the free stock nothing is shown (the scripted user refuses any window not expected).
    set(card->cdsProdLineDetails, "Quantity", Variant(freeStock));
    card->cdsProdLineDetails->Cancel();

    // "Заменими артикули" of an item without a reusable group.
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.Execute(QStringLiteral("UPDATE N_Item SET ReusableGroup_Id = NULL WHERE Comp_Id = '1' AND Id = 'A-1001'"));
    }
    ui.ExpectMessage(mrOk, QStringLiteral("няма заменими"));
    ASSERT_TRUE(static_cast<bool>(card->ibFloat->OnItemClick));
    card->ibFloat->OnItemClick(card->ibFloat, component, component->Items(3));
}

// Weight labels of the scale into the component grid (prefix 28, A-1001's label 10003 with five digits of grams and
// four of part): 1.250 of part 42 as a component of the current line; with the company summing scans, the same part
// again adds its weight to that component, another part gets a line of its own; a label whose weight is no number
// is refused with its reason and changes nothing.
TEST_F(ProductionScreensTest, AWeightLabelScannedIntoTheComponentsGivesItsWeightAndPartNumber)
{
    login("SYSADMIN", "admin", "1");
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.Execute(QStringLiteral("UPDATE C_CompanySetup SET SumQtyWhenUseBarcode = 1 WHERE Id = '1'"));
    }
    dm->gl_BarcodeMeasureSymbol = QStringLiteral("28");
    ASSERT_EQ(RequestForm(11421, {so_Normal},
                          FilterRows().Where("D_ProductionProtHeader.Id", "=", Variant(QStringLiteral("PRD-1-0001")))),
              0);
    auto *card = FindOpenScreen<TfEdProductionProtocol>();
    ASSERT_NE(card, nullptr);
    card->SetActiveControl(card->dbgProdLineDetails);
    card->BarcodeCallBack(QStringLiteral("2810003012500042"), 1, 1);
    ASSERT_EQ(card->cdsProdLineDetails->RecordCount(), 3);
    EXPECT_EQ(str(card->cdsProdLineDetails, "Item_Id"), "A-1001");
    EXPECT_DOUBLE_EQ(num(card->cdsProdLineDetails, "Quantity"), 1.25);
    EXPECT_EQ(str(card->cdsProdLineDetails, "PartNo"), "42");
    card->SetActiveControl(card->dbgProdLineDetails);
    card->BarcodeCallBack(QStringLiteral("2810003005000042"), 1, 1);
    ASSERT_EQ(card->cdsProdLineDetails->RecordCount(), 3);
    EXPECT_DOUBLE_EQ(num(card->cdsProdLineDetails, "Quantity"), 1.75);
    card->SetActiveControl(card->dbgProdLineDetails);
    card->BarcodeCallBack(QStringLiteral("2810003002000043"), 1, 1);
    ASSERT_EQ(card->cdsProdLineDetails->RecordCount(), 4);
    EXPECT_DOUBLE_EQ(num(card->cdsProdLineDetails, "Quantity"), 0.2);
    EXPECT_EQ(str(card->cdsProdLineDetails, "PartNo"), "43");
    card->SetActiveControl(card->dbgProdLineDetails);
    try {
        card->BarcodeCallBack(QStringLiteral("2810003AB2500042"), 1, 1);
        ADD_FAILURE() << "a weight that is no number was taken";
    } catch (const Exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("теглото"))) << e.what();
    }
    EXPECT_EQ(card->cdsProdLineDetails->RecordCount(), 4);
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%.3f', Quantity_Base) || ':' || "
                                    "ifnull(PartNo, ''), ' ') FROM (SELECT * FROM D_ProductionProtLineDetail WHERE "
                                    "MasterLine_Id = 'PRL-1-0001' ORDER BY Line_No)")),
              "A-1001:8.000: A-1003:4.000: A-1001:1.750:42 A-1001:0.200:43");
}

// The plan line's transfer, opened from the plan: the components its recipe needs for 20 bags (8 of cement, 4 of tile
// glue) and, per component, the other stores holding it with their free quantity (stock less unshipped transfers).
// Refused with nothing written: a quantity above the free one anywhere, nothing to move, and a free quantity another
// transfer took meanwhile (the server checks again: its reason is shown, the generation's rows go). Then a transfer
// of each store into the session's store, with its lines; the plan line leaves the screen. The save needs the line's
// contragent.
TEST_F(ProductionScreensTest, APlanLinesComponentsAreTransferredIntoTheSessionsStoreWithinTheirFreeQuantity)
{
    login("SYSADMIN", "admin", "1");
    {
        // Cement in the Plovdiv store (2) besides the central one's: its opening stock.
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.Execute(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, Item_Id, "
                                  "Quantity, BusinessGroup_Id, EntryType) VALUES ('1', 'OPENING-2', 'НС', '20240101', "
                                  "'A-1001', 12, '2', 2)"));
    }
    ASSERT_EQ(RequestForm(3790, {so_Normal}), 0);
    auto *plan = FindOpenScreen<TfEdProductionPlan>();
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(str(plan->cdsMaster, "Id"), "PPL-1-0001");
    plan->acGenTransfer->Execute();
    Application()->ProcessMessages();
    auto *screen = FindOpenScreen<TfEdProductionPlanTransfer>();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(str(screen->cdsMaster, "Item_Id"), "P-1001");
    ASSERT_EQ(screen->cdsDetail->RecordCount(), 2);
    screen->cdsDetail->First();
    EXPECT_EQ(str(screen->cdsDetail, "Id"), "A-1001");
    EXPECT_DOUBLE_EQ(num(screen->cdsDetail, "Quantity"), 8);
    // The stores of the company other than 1 that hold cement, each with its stock less its unshipped transfers.
    const QString expected = stored(QStringLiteral(
        "SELECT group_concat(g || ':' || printf('%.3f', q), ' ') FROM (SELECT e.BusinessGroup_Id AS g, "
        "SUM(e.Quantity) - ifnull((SELECT SUM(l.Quantity_Base - l.QtyShipped) FROM D_TransferLine l JOIN "
        "D_TransferHeader h ON h.Id = l.Master_Id WHERE h.Comp_Id = '1' AND h.Businessgroup_Id = e.BusinessGroup_Id "
        "AND l.Item_Id = 'A-1001'), 0) AS q FROM G_LItemEntry e WHERE e.Comp_Id = '1' AND e.Item_Id = 'A-1001' AND "
        "e.BusinessGroup_Id <> '1' GROUP BY e.BusinessGroup_Id HAVING SUM(e.Quantity) > 0 ORDER BY 1)"));
    ASSERT_FALSE(expected.isEmpty());
    QStringList shown;
    for (screen->cdsDetailRelation->First(); !screen->cdsDetailRelation->Eof(); screen->cdsDetailRelation->Next())
        shown << str(screen->cdsDetailRelation, "BusinessGroup_id") + QLatin1Char(':') +
                QString::number(num(screen->cdsDetailRelation, "FreeQty"), 'f', 3);
    EXPECT_EQ(shown.join(QLatin1Char(' ')), expected);
    screen->cdsDetailRelation->First();
    const QString store = str(screen->cdsDetailRelation, "BusinessGroup_id");
    const double free = num(screen->cdsDetailRelation, "FreeQty");
    ASSERT_GE(free, 3);
    const QString transfers = QStringLiteral("SELECT count(*) FROM D_TransferHeader WHERE Comp_Id = '1'");
    const QString before = stored(transfers);

    // Above the free quantity, and nothing to move: refused, nothing written.
    set(screen->cdsDetailRelation, "QtyToTransfer", Variant(free + 1));
    screen->cdsDetailRelation->Post();
    ui.ExpectMessage(mrOk, QStringLiteral("свободно количество"));
    screen->acGenTransfer->Execute();
    set(screen->cdsDetailRelation, "QtyToTransfer", Variant(0));
    screen->cdsDetailRelation->Post();
    ui.ExpectMessage(mrOk, QStringLiteral("Няма редове за трансфер"));
    screen->acGenTransfer->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ProductionPlanTransfer")), "0");
    EXPECT_EQ(stored(transfers), before);

    // Another transfer takes the store's cement meanwhile: the server refuses with its reason, nothing stays.
    set(screen->cdsDetailRelation, "QtyToTransfer", Variant(3));
    screen->cdsDetailRelation->Post();
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.Execute(QStringLiteral("INSERT INTO D_TransferHeader (Id, Comp_Id, DocumentNo, Businessgroup_Id, "
                                  "RecvBGroup_Id) VALUES ('TRF-T', '1', 'T-1', '%1', '1'); INSERT INTO D_TransferLine "
                                  "(Id, Comp_Id, Master_Id, Item_Id, Quantity, Quantity_Base) VALUES ('TRL-T', '1', "
                                  "'TRF-T', 'A-1001', %2, %2)")
                       .arg(store)
                       .arg(free - 1));
    }
    ui.ExpectMessage(mrOk, QStringLiteral("Недостатъчно свободно количество"));
    screen->acGenTransfer->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ProductionPlanTransfer")), "0");
    EXPECT_EQ(stored(transfers), QString::number(before.toInt() + 1));
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.Execute(QStringLiteral("DELETE FROM D_TransferHeader WHERE Id = 'TRF-T'"));
    }

    // Within the free quantity: the store's transfer into store 1, numbered from the inventory's series.
    screen->acGenTransfer->Execute();
    EXPECT_EQ(stored(transfers), QString::number(before.toInt() + 1));
    EXPECT_EQ(stored(QStringLiteral("SELECT h.Businessgroup_Id || '>' || h.RecvBGroup_Id || ' ' || l.Item_Id || ':' || "
                                    "printf('%.3f', l.Quantity) || ' ' || substr(h.DocumentNo, 1, 2) FROM "
                                    "D_TransferHeader h JOIN D_TransferLine l ON l.Master_Id = h.Id WHERE h.Comp_Id = "
                                    "'1' AND h.C_User_Id = 'SYSADMIN' AND h.Id NOT IN ('TRF-1-0001')")),
              store + QStringLiteral(">1 A-1001:3.000 ТР"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ProductionPlanTransfer")), "0");
    EXPECT_EQ(screen->cdsMaster->RecordCount(), 0);
}

// The generation's rows and the routine are one unit of work: a routine that fails (here: the transfers' table is
// gone) leaves none of the rows the screen wrote before it, and no transfer.
TEST_F(ProductionScreensTest, APlanTransferWhoseRoutineFailsLeavesNoRows)
{
    login("SYSADMIN", "admin", "1");
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.Execute(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, Item_Id, "
                                  "Quantity, BusinessGroup_Id, EntryType) VALUES ('1', 'OPENING-2', 'НС', '20240101', "
                                  "'A-1001', 12, '2', 2)"));
    }
    ASSERT_EQ(RequestForm(3790, {so_Normal}), 0);
    auto *plan = FindOpenScreen<TfEdProductionPlan>();
    ASSERT_NE(plan, nullptr);
    plan->acGenTransfer->Execute();
    Application()->ProcessMessages();
    auto *screen = FindOpenScreen<TfEdProductionPlanTransfer>();
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->cdsDetailRelation->IsEmpty());
    screen->cdsDetailRelation->First();
    set(screen->cdsDetailRelation, "QtyToTransfer", Variant(1));
    screen->cdsDetailRelation->Post();
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.ExecScript(QStringLiteral("ALTER TABLE D_TransferLine RENAME TO D_TransferLine_Gone"));
    }
    ui.ExpectMessage(mrOk, QStringLiteral("Трансферът не беше създаден"));
    screen->acGenTransfer->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ProductionPlanTransfer")), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_TransferHeader WHERE Comp_Id = '1' AND C_User_Id = "
                                    "'SYSADMIN'")),
              "0");
}

// The transfer's save: a plan line without a contragent is refused and keeps its number unsaved.
TEST_F(ProductionScreensTest, APlanTransferIsSavedOnlyWithTheLinesContragent)
{
    login("SYSADMIN", "admin", "1");
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.Execute(QStringLiteral("UPDATE C_PurchasesSetup SET PurchOrdImpSeries_id = 'TRF' WHERE Id = '1'"));
    }
    ASSERT_EQ(RequestForm(12030, {so_Normal},
                          FilterRows()
                              .Where("N_ProductionPlan.Comp_Id", "=", Variant(QStringLiteral("1")))
                              .And("N_ProductionPlan.Id", "=", Variant(QStringLiteral("PPL-1-0001")))),
              0);
    auto *screen = FindOpenScreen<TfEdProductionPlanTransfer>();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->cdsMaster->RecordCount(), 1);
    set(screen->cdsMaster, "Contragent_id", Variant(QStringLiteral("2")));
    set(screen->cdsMaster, "Contragent_id", Variant::Null());
    ui.ExpectMessage(mrOk, QStringLiteral("контрагент"));
    screen->acSave->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(DocumentNo, '') FROM N_ProductionPlan WHERE Id = 'PPL-1-0001'")),
              "");
    set(screen->cdsMaster, "Contragent_id", Variant(QStringLiteral("2")));
    screen->acSave->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT substr(DocumentNo, 1, 2) || ' ' || Contragent_id FROM N_ProductionPlan "
                                    "WHERE Id = 'PPL-1-0001'")),
              "ТР 2");
}

}   // namespace ProductionScreensTestUnit
