// The recipes and the production protocols against the server program, opened by FormID as the menu and the item card
// open them: a recipe keeps its base quantities, line numbers and norm totals and the server its components' quantity
// per base unit; a protocol's component grid follows its produced line, the save gives each produced line the value of
// its components, a new line's item takes its default recipe and the recipe's components scaled to its quantity, and
// the posting moves the stock and leaves the posted protocol, whose card shows each produced line's components.
#include "production/plan/uEdProductionPlan.h"
#include "production/protocol/uEdProductionProtocol.h"
#include "production/recipes/uEdRecipe.h"

#include "nomenclatures/items/uEdArticle.h"

#include "base/connection/LocalData.h"
#include "base/utils/FilterRows.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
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

}   // namespace ProductionScreensTestUnit
