// The revaluation and physical inventory journals, the posted journals, the inventory setup card and the report list
// with deletion against the real application server: each opens on its journal type's batch; the revaluation and
// counting rules give the figures their rules state; posting asks, posts under the journal's own finish right and
// moves the lines to the posted journal of the type, which changes nothing; the setup card cannot be typed into.
#include "inventory/journals/uBrReportWithDelete.h"
#include "inventory/journals/uInventorySetup.h"
#include "inventory/journals/uPhysInventoryJournal.h"
#include "inventory/journals/uPostItemJournal.h"
#include "inventory/journals/uRevaluationJournal.h"

#include "base/forms/FormClasses.h"
#include "platform/ui/DBGrids.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace InventoryJournalsTestUnit {

namespace {

class InventoryJournalsTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("inventory-journals")); }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    template <class T> T *open(int formId, const char *user = "SYSADMIN", const char *password = "admin")
    {
        if (!dm) login(user, password);
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(RequestForm(formId, {so_Normal}, Variant::Null(), Variant::Null()), 0);
        return FindOpenScreen<T>();
    }
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
        return out;
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    static double num(TDataSet *d, const char *f) { return d->FieldByName(f)->AsFloat(); }
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(InventoryJournalsTest, TheRevaluationJournalOpensOnItsBatchAndItsRulesGiveTheRevaluedFigures)
{
    auto *j = open<TfRevaluationJournal>(640);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(VarToStr(j->BatchId()), "IJB-1-03");
    EXPECT_EQ(j->JournalType(), 3);
    EXPECT_EQ(j->pblPostForm_id, 2800);
    EXPECT_EQ(column(j->cdsMaster, "Id"), QStringList{"IJL-1-0201"});
    TDataSet *d = j->cdsMaster;

    struct Case {
        const char *name;
        double quantity, costCalculated, valueCalculated;
        const char *field;
        double typed;
        // Expected: UnitAmount, Amount, UnitCost_Revalued, InventoryValue_Revalued.
        double unitAmount, amount, costRevalued, valueRevalued;
    };
    const Case cases[] = {
        // A revalued cost: the unit amount is the change, the revalued value the new cost x quantity.
        {"revalued cost", 4, 42.10, 168.40, "UnitCost_Revalued", 44.50, 2.40, 9.60, 44.50, 178.00},
        // A revalued cost of 0 only sets the revalued value to 0.
        {"revalued cost 0", 3, 5, 15, "UnitCost_Revalued", 0, 0, 0, 0, 0},
        // A unit cost typed is the change: the revalued cost is the calculated one plus it.
        {"unit cost", 5, 9.80, 49, "UnitCost", 0.70, 0.70, 3.50, 10.50, 52.50},
        // A calculated value starts the revalued value and cost as the calculated ones.
        {"calculated value", 2, 7, 0, "InventoryValue_Calculated", 14, 0, 0, 7, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        d->Append();
        d->FieldByName("Quantity")->SetAsFloat(c.quantity);
        d->FieldByName("UnitCost_Calculated")->SetAsFloat(c.costCalculated);
        if (QLatin1String(c.field) != QLatin1String("InventoryValue_Calculated")) {
            d->FieldByName("InventoryValue_Calculated")->SetAsFloat(c.valueCalculated);
            if (QLatin1String(c.field) == QLatin1String("UnitCost_Revalued"))
                EXPECT_NEAR(num(d, "UnitCost_Revalued"), c.costCalculated, 1e-9);
        }
        d->FieldByName(c.field)->SetAsFloat(c.typed);
        EXPECT_NEAR(num(d, "UnitAmount"), c.unitAmount, 1e-9);
        EXPECT_NEAR(num(d, "Amount"), c.amount, 1e-9);
        EXPECT_NEAR(num(d, "UnitCost_Revalued"), c.costRevalued, 1e-9);
        EXPECT_NEAR(num(d, "InventoryValue_Revalued"), c.valueRevalued, 1e-9);
        EXPECT_FALSE(j->pblInCalcField);
        d->Cancel();
    }
}

TEST_F(InventoryJournalsTest, TheRevaluationPostsUnderItsOwnRightAndItsLinesReachThePostedRevaluationJournal)
{
    // The store keeper may finish the item journal but not the revaluation: the prologue refuses with 640.
    login("MARIA", "maria2024", "2");
    ASSERT_FALSE(HasFatalFailure());
    auto *j = open<TfRevaluationJournal>(640);
    ASSERT_NE(j, nullptr);
    EXPECT_FALSE(j->pblFormRights.FinishRight);
    try {
        j->acPostDocument->Execute();
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("640")) << e.Message().toStdString();
    }
    EXPECT_EQ(stored("SELECT count(*) FROM G_ItemJournalLine WHERE Batch_Id = 'IJB-1-03'"), "1");
    FreeScreens();
    dm.reset();

    j = open<TfRevaluationJournal>(640);
    ASSERT_NE(j, nullptr);
    ui.ExpectMessage(mrYes, "осчетоводите");
    j->acPostDocument->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM G_ItemJournalLine WHERE Batch_Id = 'IJB-1-03'"), "0");
    // 4 x (44.50 - 42.10) = 9.60 onto the stock's value, no quantity.
    EXPECT_EQ(stored("SELECT printf('%.2f/%.3f', sum(v.CostAmount), sum(v.Quantity)) FROM G_ItemJrnlLine_Archive a "
                     "JOIN G_ValueEntry v ON v.Document_Id = a.Document_Id WHERE a.Id = 'IJL-1-0201'"),
              "9.60/0.000");
    EXPECT_EQ(j->cdsMaster->RecordCount(), 0);

    auto *posted = open<TfPostItemRevalJournal>(2800);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(column(posted->cdsMaster, "Id"), QStringList{"IJL-1-0201"});
    EXPECT_FALSE(posted->CheckDataModification(true, false, false));
    EXPECT_FALSE(posted->CheckDataModification(false, true, false));
    EXPECT_FALSE(posted->CheckDataModification(false, false, true));
    EXPECT_FALSE(posted->btnPosting->Visible());
    // Its post command runs the prologue's question and posts nothing.
    ui.ExpectMessage(mrYes, "осчетоводите");
    const QString before = stored("SELECT count(*) FROM G_ValueEntry");
    posted->acPostDocument->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM G_ValueEntry"), before);
}

TEST_F(InventoryJournalsTest, TheCountingRulesGiveTheDifferenceEntryTypeAmountAndPostingGroup)
{
    auto *j = open<TfPhysInventoryJournal>(641);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(VarToStr(j->BatchId()), "IJB-1-04");
    EXPECT_EQ(j->pblPostForm_id, 2530);
    EXPECT_EQ(column(j->cdsMaster, "Id"), (QStringList{"IJL-1-0101", "IJL-1-0102"}));
    // -14.40 + 42.10.
    EXPECT_EQ(j->edtTotalValue->Text(), "27.70");
    TDataSet *d = j->cdsMaster;

    d->Append();
    EXPECT_EQ(d->FieldByName("Batch_Id")->AsString(), "IJB-1-04");
    EXPECT_EQ(d->FieldByName("Series_Id")->AsString(), "IJF");
    d->FieldByName("UnitAmount")->SetAsFloat(2.5);
    d->FieldByName("Qty_Phys_Inventory")->SetAsFloat(5);
    d->FieldByName("Qty_Calculated")->SetAsFloat(7);
    EXPECT_EQ(num(d, "Quantity"), -2);
    EXPECT_EQ(d->FieldByName("EntryType")->AsInteger(), 3);
    EXPECT_EQ(num(d, "Amount"), -5);
    EXPECT_EQ(num(d, "InvoicedQuantity"), -2);
    EXPECT_EQ(d->FieldByName("Gen_Bus_PostingGroup")->AsString(), "ВЪТР");
    EXPECT_EQ(j->edtTotalValue->Text(), "22.70");

    d->FieldByName("Qty_Phys_Inventory")->SetAsFloat(9);
    EXPECT_EQ(num(d, "Quantity"), 2);
    EXPECT_EQ(d->FieldByName("EntryType")->AsInteger(), 2);
    EXPECT_EQ(d->FieldByName("Gen_Bus_PostingGroup")->AsString(), "ЕС");

    d->FieldByName("Qty_Calculated")->SetAsFloat(4);
    d->FieldByName("Quantity")->SetAsFloat(3);
    EXPECT_EQ(num(d, "Qty_Phys_Inventory"), 7);
    EXPECT_EQ(num(d, "Amount"), 7.5);

    // A counted quantity emptied counts as 0.
    d->FieldByName("Qty_Phys_Inventory")->Clear();
    EXPECT_EQ(num(d, "Qty_Phys_Inventory"), 0);
    EXPECT_EQ(num(d, "Quantity"), -4);

    d->FieldByName("QtyPerUnit")->SetAsFloat(0);
    EXPECT_EQ(num(d, "UnitAmount"), 0);
    EXPECT_EQ(num(d, "Amount"), 0);
    EXPECT_EQ(num(d, "Quantity_Base"), 0);
    EXPECT_FALSE(j->pblInCalcField);
    d->Cancel();
    EXPECT_EQ(j->edtTotalValue->Text(), "27.70");

    // A chosen item brings its book quantity in the session's store (the sum of its entries there).
    d->Append();
    d->FieldByName("Item_Id")->SetAsString(QStringLiteral("A-1001"));
    const double book = stored("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                               "BusinessGroup_Id = '1' AND Item_Id = 'A-1001'")
                            .toDouble();
    ASSERT_GT(book, 0);
    EXPECT_NEAR(num(d, "Qty_Calculated"), book, 1e-9);
    EXPECT_NEAR(num(d, "Quantity"), -book, 1e-9);
    EXPECT_EQ(num(d, "QtyPerUnit"), 1);
    EXPECT_EQ(d->FieldByName("EntryType")->AsInteger(), 3);
    d->Cancel();
}

TEST_F(InventoryJournalsTest, TheCountPostsItsDifferencesAndThePostedPhysicalJournalShowsThem)
{
    auto *j = open<TfPhysInventoryJournal>(641);
    ASSERT_NE(j, nullptr);
    const QString stock = "SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' AND BusinessGroup_Id "
                          "= '1' AND Item_Id = '%1'";
    const double a = stored(stock.arg("A-1001")).toDouble(), b = stored(stock.arg("A-2001")).toDouble();
    ui.ExpectMessage(mrYes, "осчетоводите");
    j->acPostDocument->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM G_ItemJournalLine WHERE Batch_Id = 'IJB-1-04'"), "0");
    EXPECT_NEAR(stored(stock.arg("A-1001")).toDouble(), a - 2, 1e-9);
    EXPECT_NEAR(stored(stock.arg("A-2001")).toDouble(), b + 1, 1e-9);
    EXPECT_EQ(j->cdsMaster->RecordCount(), 0);
    EXPECT_EQ(j->edtTotalValue->Text(), "0.00");

    auto *posted = open<TfPostPhysInventoryJournal>(2530);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(column(posted->cdsMaster, "Id"), (QStringList{"IJL-1-0101", "IJL-1-0102"}));
    EXPECT_EQ(column(posted->cdsMaster, "Gen_Bus_PostingGroup"), (QStringList{"ВЪТР", "ЕС"}));
    EXPECT_FALSE(posted->CheckDataModification(false, true, false));
    // Its post command does nothing, not even ask.
    const int mark = markRequests();
    posted->acPostDocument->Execute();
    EXPECT_EQ(requestsSince(mark), 0);

    // The posted item journal holds none of them; its post menu item has no action.
    auto *items = open<TfPostItemJournal>(792);
    ASSERT_NE(items, nullptr);
    EXPECT_FALSE(column(items->cdsMaster, "Id").contains("IJL-1-0101"));
    EXPECT_EQ(items->miPost->Action(), nullptr);
    EXPECT_FALSE(items->btnPosting->Visible());
}

TEST_F(InventoryJournalsTest, TheStoreKeeperCannotPostTheCountWithoutTheCountsFinishRight)
{
    login("MARIA", "maria2024", "2");
    ASSERT_FALSE(HasFatalFailure());
    auto *j = open<TfPhysInventoryJournal>(641);
    ASSERT_NE(j, nullptr);
    try {
        j->acPostDocument->Execute();
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("641")) << e.Message().toStdString();
    }
    EXPECT_EQ(stored("SELECT count(*) FROM G_ItemJournalLine WHERE Batch_Id = 'IJB-1-04'"), "2");
}

TEST_F(InventoryJournalsTest, TheSetupCardShowsTheCompanysSettingsReadOnlyAndTheReportListDeletesOnly)
{
    auto *s = open<TfInventorySetup>(642);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cdsMaster->FieldByName("DefaultTransitBG")->AsString(), "2");
    EXPECT_EQ(s->cdsMaster->FieldByName("TransferOrderSeries_Id")->AsString(), "TRF");
    int edits = 0;
    for (int i = 0; i < s->ComponentCount(); ++i)
        if (auto *e = dynamic_cast<TDBEdit *>(s->Components(i))) {
            ++edits;
            EXPECT_TRUE(e->ReadOnly()) << e->Name().toStdString();
        }
    EXPECT_EQ(edits, 11);

    const TFormClass *c = GetRegisterFormClass(QStringLiteral("TfBrReportWithDelete"));
    ASSERT_NE(c, nullptr);
    std::unique_ptr<TComponent> made(c->Create(nullptr));
    auto *list = dynamic_cast<TfBrReportWithDelete *>(made.get());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->CheckDataModification(false, true, false));
    EXPECT_TRUE(list->CheckDataModification(true, true, false));
    EXPECT_FALSE(list->CheckDataModification(true, false, false));
    EXPECT_FALSE(list->CheckDataModification(false, false, true));
}

// A scanned item code counts into the counted quantity: a new line of the item counts what the scan carries, and,
// where the company sums repeated scans, the same code again counts one more on that line.
TEST_F(InventoryJournalsTest, AScannedCodeCountsIntoTheCountedQuantity)
{
    // The demo company sums repeated scans.
    ASSERT_EQ(stored("SELECT SumQtyWhenUseBarcode FROM C_CompanySetup WHERE Id = '1'"), "1");
    auto *j = open<TfPhysInventoryJournal>(641);
    ASSERT_NE(j, nullptr);
    j->SetActiveControl(j->dbgMaster);
    const double book = stored("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                               "BusinessGroup_Id = '1' AND Item_Id = 'A-3001'")
                            .toDouble();
    j->BarcodeCallBack(QStringLiteral("A-3001"), 3, 1);
    TDataSet *d = j->cdsMaster;
    ASSERT_TRUE(d->Locate("Item_Id", Variant("A-3001")));
    EXPECT_NEAR(num(d, "Qty_Calculated"), book, 1e-9);
    EXPECT_EQ(num(d, "Qty_Phys_Inventory"), 3);
    EXPECT_NEAR(num(d, "Quantity"), 3 - book, 1e-9);
    j->BarcodeCallBack(QStringLiteral("A-3001"), 1, 1);
    ASSERT_TRUE(d->Locate("Item_Id", Variant("A-3001")));
    EXPECT_EQ(num(d, "Qty_Phys_Inventory"), 4);
    EXPECT_NEAR(num(d, "Quantity"), 4 - book, 1e-9);
    EXPECT_EQ(d->RecordCount(), 3);
    EXPECT_FALSE(j->pblInCalcField);
    // A code no item has is said, and no line is touched.
    try {
        j->BarcodeCallBack(QStringLiteral("НЯМА-1"), 1, 1);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("НЯМА-1")) << e.Message().toStdString();
    }
    EXPECT_EQ(d->RecordCount(), 3);
    ASSERT_TRUE(d->Locate("Item_Id", Variant("A-3001")));
    EXPECT_EQ(num(d, "Qty_Phys_Inventory"), 4);
}

}   // namespace InventoryJournalsTestUnit
