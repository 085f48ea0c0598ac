// The pickers and small browses against the real application server, each on its demo screen: the sale document
// lines grouped by document (2231), items picked by their mark column (2212), the contragents' entries and the
// deletion of a document link (2214), and the description rows of a service-order line with their value, VAT and
// discount arithmetic (2216).
#include "base/formbases/uBrContragentEntryDetail.h"
#include "base/formbases/uBrLinesDescription.h"
#include "base/formbases/uBrSelectDocument.h"
#include "base/formbases/uSelectQueryRows.h"

#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PickersTestUnit {

namespace {
class PickersTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("pickers")); }
    static QString text(TDataSet *ds, const char *field)
    {
        return ds->FieldByName(QString::fromLatin1(field))->AsString();
    }
    // The stored value of a column of the service-order line descriptions.
    QString stored(const QString &id, const char *column)
    {
        Variant v;
        dm->GetServerMethods()->RequestValue(0, QStringLiteral("D_ServiceOrderLinesDescription"),
                                             QString::fromLatin1(column), FilterRows().Where("Id", "=", Variant(id)), v,
                                             false);
        return VarIsNull(v) ? QString() : VarToStr(v);
    }
};
}

TEST_F(PickersTest, DocumentLinesShowTheirDocumentsColumnsOnTheFirstLineOnly)
{
    login();
    ASSERT_EQ(RequestForm(2231, {so_Normal}), 0);
    auto *picker = FindOpenScreen<TfBrSelectDocument>();
    ASSERT_NE(picker, nullptr);
    TClientDataSet *m = picker->cdsMaster;
    ASSERT_GT(m->RecordCount(), 1);
    TField *doc = m->FieldByName("DocumentNo");
    QString previous;
    int firsts = 0;
    for (m->First(); !m->Eof(); m->Next()) {
        const bool first = m->RecNo() == 1 || doc->AsString() != previous;
        EXPECT_EQ(picker->IsFirstLineOfDocument(), first) << m->RecNo();
        QString shown = QStringLiteral("?");
        picker->FieldGetText(doc, shown, true);
        EXPECT_EQ(shown, first ? doc->AsString() : QString()) << m->RecNo();
        firsts += first;
        previous = doc->AsString();
    }
    EXPECT_LT(firsts, m->RecordCount());   // some document has several lines
    // A click on a column's title keeps the grouping.
    const QString order = picker->pblSortOrder;
    picker->dbgMasterTitleButtonClick(picker->dbgMaster, "Code");
    EXPECT_EQ(picker->pblSortOrder, order);
}

TEST_F(PickersTest, MarkedRowsFillTheOpenersTemplateAndWithoutOneNothingIsSelected)
{
    login();
    TSelectionList selection;
    TFieldSet id, name;
    id.FieldName = "Id";
    name.FieldName = "Description";
    selection.append(TRecordLine{id, name});
    ASSERT_EQ(
        RequestForm(2212, {so_Normal, so_AllowEdit}, Variant::Null(), Variant::Null(), Variant::Null(), &selection), 0);
    auto *picker = FindOpenScreen<TfSelectQueryRows>();
    ASSERT_NE(picker, nullptr);
    TClientDataSet *m = picker->cdsMaster;
    EXPECT_EQ(m->PacketRecords(), -1);
    const int all = m->RecordCount();
    ASSERT_GT(all, 2);
    picker->acMarkAll->Execute();
    picker->FillSelectedRecords();
    ASSERT_EQ(picker->pblSelectedRecords.size(), all);
    m->First();
    EXPECT_EQ(VarToStr(picker->pblSelectedRecords[0][0].FieldValue), text(m, "Id"));
    EXPECT_EQ(VarToStr(picker->pblSelectedRecords[0][1].FieldValue), text(m, "Description"));
    // The second row unmarked by inverting a single mark: all but one, then one.
    picker->acUnmarkAll->Execute();
    m->First();
    m->Next();
    const QString second = text(m, "Id");
    picker->ToggleCheckBox(m->FieldByName("Marked"));
    ASSERT_EQ(m->State(), dsEdit);
    m->Post();
    picker->acInverseMark->Execute();
    picker->FillSelectedRecords();
    EXPECT_EQ(picker->pblSelectedRecords.size(), all - 1);
    for (const TRecordLine &line : picker->pblSelectedRecords) EXPECT_NE(VarToStr(line[0].FieldValue), second);
    // Without a template nothing is selected.
    picker->pblSelectedRecords.clear();
    picker->acMarkAll->Execute();
    picker->FillSelectedRecords();
    EXPECT_TRUE(picker->pblSelectedRecords.isEmpty());
}

TEST_F(PickersTest, TheDocumentLinkOfAnEntryIsDeletedOnlyAfterTheQuestionAndTheServersCheck)
{
    login();
    ASSERT_EQ(RequestForm(2214, {so_Normal}), 0);
    auto *entries = FindOpenScreen<TfBrContragentEntryDetail>();
    ASSERT_NE(entries, nullptr);
    ASSERT_GT(entries->cdsMaster->RecordCount(), 0);
    entries->pmFunctionsPopup(entries->pmFunctions);
    EXPECT_EQ(entries->acDelDocConnection->Enabled(), text(entries->cdsMaster, "EntryType") != "0");
    // No: nothing is asked of the server.
    ui.ExpectMessage(mrNo, text(entries->cdsMaster, "DocumentNo"));
    entries->acDelDocConnectionExecute(entries);
    // Yes: the server has no check for the link here, so the deletion is refused with the message; the list is
    // read again.
    ui.ExpectMessage(mrYes);
    ui.ExpectMessage(mrOk);
    entries->acDelDocConnectionExecute(entries);
    EXPECT_TRUE(entries->cdsMaster->Active());
}

TEST_F(PickersTest, DescriptionRowsFollowTheValuesAndNeedAUnitToBeSaved)
{
    // Opened by a service order's line, not by the menu: the administrator here.
    login("SYSADMIN", "admin");
    const Variant line = VarArrayOf({VarArrayOf(
        {Variant("D_ServiceOrderLinesDescription.master_id"), Variant("="), Variant("SOL-1"), Variant("")})});
    ASSERT_EQ(RequestForm(2216, {so_Normal}, Variant::Null(), line), 0);
    auto *rows = FindOpenScreen<TfBrLinesDescription>();
    ASSERT_NE(rows, nullptr);
    TClientDataSet *m = rows->cdsMaster;
    EXPECT_EQ(m->RecordCount(), 2);   // the line's rows only
    rows->acInsertRecord->Execute();
    ASSERT_EQ(m->State(), dsInsert);
    EXPECT_EQ(text(m, "Master_id"), "SOL-1");
    m->FieldByName("Description")->SetAsString("Регулиране на клапани");
    m->FieldByName("TotalValueWithoutDisc")->SetAsFloat(100);
    EXPECT_DOUBLE_EQ(m->FieldByName("TotalVATWithoutDisc")->AsFloat(), 120);
    m->FieldByName("Discount")->SetAsFloat(10);
    EXPECT_DOUBLE_EQ(m->FieldByName("TotalCost")->AsFloat(), 90);
    EXPECT_DOUBLE_EQ(m->FieldByName("TotalCostVAT")->AsFloat(), 108);
    m->FieldByName("TotalVATWithoutDisc")->SetAsFloat(240);
    EXPECT_DOUBLE_EQ(m->FieldByName("TotalValueWithoutDisc")->AsFloat(), 200);
    EXPECT_DOUBLE_EQ(m->FieldByName("TotalCost")->AsFloat(), 180);
    const QString id = text(m, "Id");
    // Without a unit the row stays unsaved.
    ui.ExpectMessage(mrOk, "мерна единица");
    rows->acSaveExecute(rows);
    EXPECT_TRUE(stored(id, "Description").isEmpty());
    m->FieldByName("Measure_Id")->SetAsString("ч.");
    rows->acSaveExecute(rows);
    EXPECT_EQ(stored(id, "Description"), "Регулиране на клапани");
    EXPECT_EQ(stored(id, "Master_id"), "SOL-1");
    EXPECT_DOUBLE_EQ(stored(id, "TotalCostVAT").toDouble(), 216);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace PickersTestUnit
