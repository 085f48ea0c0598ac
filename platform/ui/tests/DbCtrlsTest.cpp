/*
 * Binds data-aware edits, combo boxes, check boxes and grids to a small in-memory dataset and
 * checks both directions: a scroll or field change reaches the control, and typing, choosing or
 * clicking reaches the field. The fixture builds the dataset, then a data source over it, then a
 * form that owns the controls a test creates. Tests start on the first record in browse state, so
 * a later dsEdit comes from the test's own steps. Where one test runs a table of cases, the cases
 * share that dataset, so flags and open edits are set anew or undone along the way.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/data/DataSource.h"
#include "testkit/UiFixture.h"

#include <memory>

namespace {

// The tests rely on these two rows: (1, Алфа, 0, A) and (2, Бета, 1, B). Blocked takes the loop
// index, so the first record reads as unticked and the second as ticked.
std::unique_ptr<TClientDataSet> makeData()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef("Id", TFieldType::ftInteger, 0, true);
    ds->AddFieldDef("Name", TFieldType::ftWideString, 40);
    ds->AddFieldDef("Blocked", TFieldType::ftInteger);
    ds->AddFieldDef("Kind", TFieldType::ftWideString, 10);
    ds->CreateDataSet();
    const char *names[] = {"Алфа", "Бета"};
    for (int i = 0; i < 2; ++i) {
        ds->Append();
        ds->FieldByName("Id")->SetAsInteger(i + 1);
        ds->FieldByName("Name")->SetAsString(QString::fromUtf8(names[i]));
        ds->FieldByName("Blocked")->SetAsInteger(i);
        ds->FieldByName("Kind")->SetAsString(i ? "B" : "A");
        ds->Post();
    }
    // Makes the appended rows the base data, so that a test does not start with them as pending
    // changes.
    ds->MergeChangeLog();
    // The last Append leaves the cursor on Id 2, while the tests expect to begin on Id 1.
    ds->First();
    return ds;
}

class DBControls : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        data = makeData();
        // The source is given a plain pointer, so the dataset has to exist first and outlive it.
        src = std::make_unique<TDataSource>(data.get());
        form = New<TForm>(nullptr);
    }
    void TearDown() override
    {
        // The teardown runs against the order of creation: the form goes first with the controls
        // it owns, as they are bound to the source, then the source, then the dataset it points
        // to.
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
    // A second control that exists to take the focus away, since leaving the edit is what writes
    // its text to the field.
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
    // Attached after the scroll, so the count covers the typed text alone. It stays at 1 at the
    // end, which shows that the write on exit raises no second change.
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
    // With AutoEdit off a change cannot put the browsing dataset into edit, so the control goes
    // back to the field's text, and OnChange is raised neither for the attempt nor for its
    // undoing.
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

// Every data-aware control is read-only by the same rule: its own flag, no field, a read-only field or dataset.
// Read-only, it takes no typed character.
TEST_F(DBControls, EveryDataAwareControlIsReadOnlyByTheSameRule)
{
    // Past the first row, each case switches on exactly one cause, so a failure points at the rule
    // that broke.
    struct Case {
        const char *name;
        bool own;
        const char *field;
        bool readOnlyDataSet;
        bool readOnlyField;
        bool expected;
    };
    const Case cases[] = {
        {"writable", false, "Name", false, false, false},      {"own flag", true, "Name", false, false, true},
        {"no field", false, "", false, false, true},           {"read-only dataset", false, "Name", true, false, true},
        {"read-only field", false, "Name", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        data->SetReadOnly(c.readOnlyDataSet);
        data->FieldByName("Name")->SetReadOnly(c.readOnlyField);
        auto *ed = new TDBEdit(form);
        auto *memo = new TDBMemo(form);
        auto *combo = new TDBComboBox(form);
        auto *check = new TDBCheckBox(form);
        ed->SetDataSource(src.get()), ed->SetDataField(c.field), ed->SetReadOnly(c.own);
        memo->SetDataSource(src.get()), memo->SetDataField(c.field), memo->SetReadOnly(c.own);
        combo->SetDataSource(src.get()), combo->SetDataField(c.field), combo->SetReadOnly(c.own);
        check->SetDataSource(src.get()), check->SetDataField(c.field), check->SetReadOnly(c.own);
        // The casts give the braced list a single element type, which the range loop needs.
        for (TWinControl *control : {static_cast<TWinControl *>(ed), static_cast<TWinControl *>(memo),
                                     static_cast<TWinControl *>(combo), static_cast<TWinControl *>(check)}) {
            SCOPED_TRACE(control->ClassName().toStdString());
            control->SetParent(form);
            EXPECT_EQ(control->EffectiveReadOnly(), c.expected);
        }
        form->Show();
        // Typing is tried on the two text controls; the combo and the check box are covered by the
        // flag check above.
        for (TWinControl *control : {static_cast<TWinControl *>(ed), static_cast<TWinControl *>(memo)}) {
            // Moving the focus to the memo makes the edit write its text to the field both share.
            // In the writable case the edit goes from Алфа to Алфа!, and the memo then starts at
            // Алфа! and ends at Алфа!!.
            control->SetFocus();
            const QString before = control->Text();   // after the other control's typing reached the field
            control->TypeChar(u'!');
            EXPECT_EQ(control->Text(), c.expected ? before : before + u'!');
        }
        form->Hide();
        // Drops what the writable case typed, so the next case again starts from the stored name
        // in browse state.
        data->Cancel();
        data->SetReadOnly(false);
        data->FieldByName("Name")->SetReadOnly(false);
        // The form lives through the whole loop, so without this the controls of earlier cases
        // would stay bound to the source and react to later ones.
        for (TControl *control : {static_cast<TControl *>(ed), static_cast<TControl *>(memo),
                                  static_cast<TControl *>(combo), static_cast<TControl *>(check)})
            control->Free();
    }
}

// A combo box over an option list (the field stores the item's number, its texts are the captions) shows the
// caption of the stored number when the record is shown, after an edit of another field and after a scroll, and a
// chosen caption stores its number.
TEST_F(DBControls, AnOptionListComboShowsCaptionsNotTheStoredNumbers)
{
    // The position in this list is the stored number: 0 is Активен, 1 is Блокиран. The combo's
    // items are added in the same order.
    const QStringList captions{QStringLiteral("Активен"), QStringLiteral("Блокиран")};
    TField *blocked = data->FieldByName("Blocked");
    blocked->OnGetText = TFieldGetTextEvent([&](TField *f, QString &text, bool) {
        const int n = f->AsInteger();
        // A null or a number outside the list gives an empty text instead of an index out of
        // range.
        text = f->IsNull() || n < 0 || n >= captions.size() ? QString() : captions[n];
    });
    blocked->OnSetText = TFieldSetTextEvent(
        [&](TField *f, const QString &text) { f->SetAsInteger(int(captions.indexOf(text.trimmed()))); });
    auto *combo = new TDBComboBox(form);
    combo->SetParent(form);
    for (const QString &c : captions) combo->Items()->Add(c);
    combo->SetDataSource(src.get());
    combo->SetDataField("Blocked");
    form->Show();
    EXPECT_EQ(combo->Text(), "Активен");
    data->Edit();
    data->FieldByName("Name")->SetAsString(QStringLiteral("Алфа 2"));
    EXPECT_EQ(combo->Text(), "Активен") << "an edit of the record shows the caption, not the stored 0";
    data->Post();
    data->Next();
    EXPECT_EQ(combo->Text(), "Блокиран");
    // No Edit comes before this: choosing an item starts the edit itself. The second record held
    // 1, and the first caption stores 0.
    combo->SelectItem(0);
    data->Post();
    EXPECT_EQ(blocked->AsInteger(), 0);
    EXPECT_EQ(combo->Text(), "Активен");
}

// The grid's cells follow one rule too: the grid's flag, the column's, a read-only field or dataset.
TEST_F(DBControls, GridCellsAreReadOnlyByOneRule)
{
    auto *g = new TDBGrid(form);
    g->SetParent(form);
    g->SetDataSource(src.get());
    struct Case {
        const char *name;
        bool grid, column, field, dataSet;
        bool expected;
    };
    const Case cases[] = {
        {"writable", false, false, false, false, false}, {"grid", true, false, false, false, true},
        {"column", false, true, false, false, true},     {"field", false, false, true, false, true},
        {"dataset", false, false, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g->SetReadOnly(c.grid);
        g->SetColumnReadOnly("Name", c.column);
        data->FieldByName("Name")->SetReadOnly(c.field);
        data->SetReadOnly(c.dataSet);
        EXPECT_EQ(g->CellsReadOnly("Name"), c.expected);
        // The grid as a whole follows its own flag and the dataset's; a locked column or field
        // closes just its own cells.
        EXPECT_EQ(g->EffectiveReadOnly(), c.grid || c.dataSet);
        // Tests an implication: with grid and dataset both writable, Kind must be writable even
        // while Name is locked. In the other cases it passes whatever Kind reports.
        EXPECT_FALSE(g->CellsReadOnly("Kind") && !c.grid && !c.dataSet) << "another column keeps its own state";
    }
    data->FieldByName("Name")->SetReadOnly(false);
    data->SetReadOnly(false);
    // The last case left the grid and column flags off and the lines above clear the other two, so
    // the unknown name alone makes this read-only.
    EXPECT_TRUE(g->CellsReadOnly("NoSuchField"));
}

TEST_F(DBControls, CheckBoxMapsValuesAndWritesTheFirstOfEach)
{
    auto *cb = new TDBCheckBox(form);
    cb->SetParent(form);
    // The semicolon separates values that mean the same state. The field's 1 matches this list,
    // and a click writes the first entry of the list for the new state.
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
    // 7 is in neither list, so the box shows the third state.
    data->FieldByName("Blocked")->SetAsInteger(7);
    EXPECT_EQ(cb->State(), cbGrayed);
    // Brings back the stored 1, so the click below goes from checked to unchecked and writes 0,
    // the first entry of "0;N".
    data->Cancel();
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
    // With the map list on, an item is the shown text, a tab and the stored value: a field holding
    // A shows Първи вид, and choosing the second item stores B.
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

}   // namespace

#include "platform/ui/DBGrids.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace DbCtrlsTestUnit {

namespace {

TEST_F(DBControls, GridColumnsFollowVisibleFieldsInFieldOrder)
{
    auto *g = new TwwDBGrid(form);
    g->SetDataSource(src.get());
    // Reads the columns afresh on each call, so changes to the fields or the list show up without
    // rebinding the grid.
    auto names = [&] {
        QStringList n;
        for (const TDBGridColumn &c : g->Columns()) n << c.FieldName;
        return n;
    };
    EXPECT_EQ(names(), (QStringList{"Id", "Name", "Blocked", "Kind"}));
    // Without a list of its own the grid takes the visible fields in field order: Blocked drops
    // out and Kind moves to the front.
    data->FieldByName("Blocked")->SetVisible(false);
    data->FieldByName("Kind")->SetIndex(0);
    EXPECT_EQ(names(), (QStringList{"Kind", "Id", "Name"}));
    // An entry is field, width, title and a T or F for read-only, parted by tabs, and the later
    // parts may be left out. The list now decides both choice and order, so Kind is gone although
    // it is visible.
    g->SetSelected({"Name\t25\tИме\tF", "Missing\t5", "Id\t5\tКод\tT"});
    EXPECT_EQ(names(), (QStringList{"Name", "Id"})) << "a listed field the data lacks is not shown";
    EXPECT_EQ(g->Columns()[0].DisplayWidth, 25);
    EXPECT_EQ(g->Columns()[0].Title, "Име");
    // Column names are matched without regard to case, here and for the footer below.
    EXPECT_TRUE(g->ColumnReadOnly("id"));
    EXPECT_FALSE(g->ColumnReadOnly("Name"));
    g->SetFooterValue("Name", "2 записа");
    EXPECT_EQ(g->FooterValue("NAME"), "2 записа");
}

TEST_F(DBControls, GridCheckBoxColumnTogglesItsFieldUnlessReadOnly)
{
    auto *g = new TwwDBGrid(form);
    g->SetDataSource(src.get());
    EXPECT_FALSE(g->ToggleCheckBox("Blocked")) << "not a check-box column";
    EXPECT_EQ(data->State(), dsBrowse);
    // A check-box column needs the word CheckBox, in either case, followed by its ticked and
    // unticked values; the word alone or another control type does not count.
    struct Case {
        const char *controlType;
        bool checkBox;
        QString ticked, unticked;
    } types[] = {
        {"CheckBox;1;0", true, "1", "0"},
        {"checkbox;Y;N", true, "Y", "N"},
        {"CheckBox", false, {}, {}},
        {"Combo;1;0", false, {}, {}},
    };
    for (const Case &c : types) {
        g->SetControlType("Kind", QString::fromLatin1(c.controlType));
        // Fresh strings for each case, so a value left by the previous one cannot pass for a
        // result.
        QString ticked, unticked;
        EXPECT_EQ(g->IsCheckBoxColumn("kind", &ticked, &unticked), c.checkBox) << c.controlType;
        EXPECT_EQ(ticked, c.ticked) << c.controlType;
        EXPECT_EQ(unticked, c.unticked) << c.controlType;
    }

    g->SetControlType("Blocked", "CheckBox;1;0");
    data->First();   // Blocked 0
    ASSERT_TRUE(g->ToggleCheckBox("Blocked"));
    EXPECT_EQ(data->State(), dsEdit);
    EXPECT_EQ(data->FieldByName("Blocked")->AsInteger(), 1);
    // The second toggle works within the edit the first one opened and brings 1 back to 0.
    ASSERT_TRUE(g->ToggleCheckBox("Blocked"));
    EXPECT_EQ(data->FieldByName("Blocked")->AsInteger(), 0);
    // Back to browsing, as the checks below would otherwise find this edit still open.
    data->Cancel();
    // A read-only column, grid or field keeps its value and the dataset stays browsing.
    const std::function<void(bool)> lock[] = {
        [&](bool on) { g->SetColumnReadOnly("Blocked", on); },
        [&](bool on) { g->SetReadOnly(on); },
        [&](bool on) { data->FieldByName("Blocked")->SetReadOnly(on); },
    };
    for (const auto &l : lock) {
        l(true);
        EXPECT_FALSE(g->ToggleCheckBox("Blocked"));
        EXPECT_EQ(data->State(), dsBrowse);
        EXPECT_EQ(data->FieldByName("Blocked")->AsInteger(), 0);
        // Each lock is lifted before the next is tried, so each is shown to be enough alone.
        l(false);
    }
}

TEST_F(DBControls, GridMarksRowsInMarkingOrderAndReportsTitleClicks)
{
    auto *g = new TwwDBGrid(form);
    g->SetDataSource(src.get());
    data->Last();
    g->SelectRecord();
    data->First();
    g->SelectRecord();
    // Marking a marked record again adds nothing: the count below stays 2.
    g->SelectRecord();
    ASSERT_EQ(g->SelectedCount(), 2);
    // Mark 0 is the one made first, Id 2, not the first record of the data.
    data->GotoBookmark(g->SelectedBookmark(0));
    EXPECT_EQ(data->FieldByName("Id")->AsInteger(), 2);
    EXPECT_TRUE(g->IsSelectedRecord());
    g->UnselectRecord();
    EXPECT_EQ(g->SelectedCount(), 1);
    g->SelectAll();
    EXPECT_EQ(g->SelectedCount(), 2);
    EXPECT_EQ(data->FieldByName("Id")->AsInteger(), 2) << "SelectAll keeps the current record";
    QString clicked;
    g->OnTitleButtonClick = [&](TObject *, const QString &f) { clicked = f; };
    g->TitleClick("Name");
    EXPECT_EQ(clicked, "Name");
    TFont font;
    TBrush brush;
    g->OnCalcCellColors = [](TObject *, TField *f, TGridDrawState, bool, TFont *fo, TBrush *b) {
        // The handler sees the field's value in the current record. SelectAll left the cursor on
        // Id 2, and 2 > 1 sets both colours; on Id 1 they would stay as passed in.
        if (f->AsInteger() > 1) {
            b->Color = clYellow;
            fo->SetColor(clGray);
        }
    };
    g->CalcCellColors(data->FieldByName("Id"), 0, false, &font, &brush);
    EXPECT_EQ(brush.Color, clYellow);
    EXPECT_EQ(font.Color(), clGray);
    data->Close();
    EXPECT_EQ(g->SelectedCount(), 0) << "marks do not outlive the data";
}

}   // namespace
}
