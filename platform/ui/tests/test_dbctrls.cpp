/*
 * Checks data-bound controls against a small in-memory dataset: what they show as the record
 * moves, when a user's change reaches the field, and what becomes of a change the dataset does not
 * take. Each test gets fresh data, a data source and an empty form from the fixture, binds a
 * control by data source and field name, then drives the dataset and the control in turn.
 */
#include "ClientDataSet.h"
#include "DBCtrls.h"
#include "DataSource.h"
#include "UiTestSupport.h"

#include <memory>

namespace {

std::unique_ptr<TClientDataSet> makeData()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef("Id", TFieldType::ftInteger, 0, true);
    ds->AddFieldDef("Name", TFieldType::ftWideString, 40);
    ds->AddFieldDef("Blocked", TFieldType::ftInteger);
    ds->AddFieldDef("Kind", TFieldType::ftWideString, 10);
    ds->CreateDataSet();
    const char *names[] = {"Алфа", "Бета"};
    // Record 1 is Алфа with Blocked 0 and Kind A, record 2 is Бета with Blocked 1 and Kind B; the
    // tests rely on these pairs.
    for (int i = 0; i < 2; ++i) {
        ds->Append();
        ds->FieldByName("Id")->SetAsInteger(i + 1);
        ds->FieldByName("Name")->SetAsString(QString::fromUtf8(names[i]));
        ds->FieldByName("Blocked")->SetAsInteger(i);
        ds->FieldByName("Kind")->SetAsString(i ? "B" : "A");
        ds->Post();
    }
    ds->MergeChangeLog();
    // Appending leaves the cursor on the last record, and the tests start from the first.
    ds->First();
    return ds;
}

class DBControls : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        data = makeData();
        src = std::make_unique<TDataSource>(data.get());
        form = New<TForm>(nullptr);
    }
    void TearDown() override
    {
        // The form goes first with the controls it owns, which are bound to src; src in turn
        // points at data.
        form->Free();
        src.reset();
        data.reset();
        UiTest::TearDown();
    }
    std::unique_ptr<TClientDataSet> data;
    std::unique_ptr<TDataSource> src;
    TForm *form = nullptr;
};

TEST_F(DBControls, EditFollowsTheRecordAndWritesOnExit)
{
    auto *ed = new TDBEdit(form);
    ed->SetParent(form);
    auto *other = new TEdit(form);
    other->SetParent(form);
    ed->SetDataSource(src.get());
    ed->SetDataField("Name");
    EXPECT_EQ(ed->Text(), "Алфа");
    data->Next();
    EXPECT_EQ(ed->Text(), "Бета");
    form->Show();
    ed->SetFocus();
    int changes = 0;
    // Attached after binding and moving, so only the typed change and the exit are counted.
    ed->OnChange = [&](TObject *) { ++changes; };
    ed->SetText("Гама");
    EXPECT_EQ(data->State(), dsEdit) << "typing starts editing";
    EXPECT_EQ(data->FieldByName("Name")->AsString(), "Бета") << "the text waits for the exit";
    other->SetFocus();
    EXPECT_EQ(data->FieldByName("Name")->AsString(), "Гама");
    EXPECT_EQ(changes, 1);
}

TEST_F(DBControls, ChangeWhileTheDatasetCannotEditIsUndone)
{
    auto *ed = new TDBEdit(form);
    ed->SetParent(form);
    ed->SetDataSource(src.get());
    ed->SetDataField("Name");
    src->SetAutoEdit(false);
    int changes = 0;
    ed->OnChange = [&](TObject *) { ++changes; };
    ed->SetText("x");
    EXPECT_EQ(ed->Text(), "Алфа");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(data->State(), dsBrowse);
    auto *unbound = new TDBEdit(form);
    unbound->SetText("y");
    EXPECT_TRUE(unbound->Text().isEmpty()) << "no field: nothing is kept";
}

TEST_F(DBControls, CheckBoxMapsValuesAndWritesTheFirstOfEach)
{
    auto *cb = new TDBCheckBox(form);
    cb->SetParent(form);
    cb->SetValueChecked("1;Y");
    cb->SetValueUnchecked("0;N");
    cb->SetDataSource(src.get());
    cb->SetDataField("Blocked");
    int clicks = 0;
    cb->OnClick = [&](TObject *) { ++clicks; };
    EXPECT_EQ(cb->State(), cbUnchecked);
    data->Next();
    EXPECT_EQ(cb->State(), cbChecked);
    EXPECT_EQ(clicks, 0) << "showing the data is no click";
    data->Edit();
    // 7 is in neither list, so the box turns gray; Cancel brings back 1, the checked state the
    // click below starts from.
    data->FieldByName("Blocked")->SetAsInteger(7);
    EXPECT_EQ(cb->State(), cbGrayed);
    data->Cancel();
    // The click itself starts editing, so Post needs no Edit before it; of "0;N" the first value,
    // 0, is written.
    cb->Click();
    EXPECT_EQ(clicks, 1);
    data->Post();
    EXPECT_EQ(data->FieldByName("Blocked")->AsInteger(), 0);
}

TEST_F(DBControls, ComboBoxWithValueTextPairs)
{
    auto *cb = new TwwDBComboBox(form);
    cb->SetParent(form);
    cb->SetMapList(true);
    // Each item is the shown text, a tab and the stored value: Kind A selects item 0.
    cb->Items()->Assign(QStringList{"Първи вид\tA", "Втори вид\tB"});
    cb->SetDataSource(src.get());
    cb->SetDataField("Kind");
    EXPECT_EQ(cb->ItemIndex(), 0);
    EXPECT_EQ(cb->Text(), "Първи вид");
    cb->SelectItem(1);
    data->Post();
    EXPECT_EQ(data->FieldByName("Kind")->AsString(), "B");
    EXPECT_EQ(cb->Text(), "Втори вид");
    data->Next();
    EXPECT_EQ(cb->ItemValue(cb->ItemIndex()), "B");
}

} // namespace
