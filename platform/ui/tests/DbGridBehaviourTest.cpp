// The data grid's own behaviour: range selection by Shift with the arrows, the page keys, Home and End and by
// Shift and Ctrl clicks, widths in pixels, the sorted column, the plain grid's title click, the notice
// that its dataset has all its records, the user's moving and resizing of columns, columns' own colour and
// alignment.
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ImgList.h"
#include "testkit/Print.h"
#include "testkit/UiFixture.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace DbGridBehaviourTestUnit {

namespace {

class DBGridBehaviour : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        form = New<TForm>(nullptr);
        cds = new TClientDataSet(form);
        cds->AddFieldDef("Id", TFieldType::ftInteger);
        cds->AddFieldDef("Name", TFieldType::ftWideString, 30);
        cds->AddFieldDef("Qty", TFieldType::ftFloat);
        cds->CreateDataSet();
        for (int i = 1; i <= 6; ++i) {
            cds->Append();
            cds->FieldByName("Id")->SetAsInteger(i);
            cds->FieldByName("Name")->SetAsString(QStringLiteral("Ред %1").arg(i));
            cds->FieldByName("Qty")->SetAsFloat(i * 1.5);
            cds->Post();
        }
        cds->First();
        src = new TDataSource(form);
        src->SetDataSet(cds);
        grid = new TwwDBGrid(form);
        grid->SetParent(form);
        grid->SetDataSource(src);
        grid->SetMultiSelect(true);
    }
    // The ids of the marked records, in marking order.
    QList<int> marked()
    {
        QList<int> ids;
        const TBookmark here = cds->GetBookmark();
        for (int i = 0; i < grid->SelectedCount(); ++i) {
            cds->GotoBookmark(grid->SelectedBookmark(i));
            ids << cds->FieldByName("Id")->AsInteger();
        }
        cds->GotoBookmark(here);
        return ids;
    }
    int currentId() { return cds->FieldByName("Id")->AsInteger(); }

    TForm *form = nullptr;
    TClientDataSet *cds = nullptr;
    TDataSource *src = nullptr;
    TwwDBGrid *grid = nullptr;
};

TEST_F(DBGridBehaviour, ShiftWithArrowsMarksTheRecordsFromTheAnchor)
{
    grid->GotoRow(1);   // a plain move: the anchor
    grid->PressKey(VK_DOWN, ssShift);
    grid->PressKey(VK_DOWN, ssShift);
    EXPECT_EQ(currentId(), 4);
    EXPECT_EQ(marked(), (QList<int>{2, 3, 4}));
    // Going back over the range adds nothing and removes nothing.
    grid->PressKey(VK_UP, ssShift);
    EXPECT_EQ(currentId(), 3);
    EXPECT_EQ(marked(), (QList<int>{2, 3, 4}));
    // Past the anchor the range grows the other way.
    grid->PressKey(VK_UP, ssShift);
    grid->PressKey(VK_UP, ssShift);
    EXPECT_EQ(currentId(), 1);
    EXPECT_EQ(marked(), (QList<int>{2, 3, 4, 1}));
}

TEST_F(DBGridBehaviour, ArrowKeysAreLeftToOthersWhereNoRangeIsSelected)
{
    struct Case {
        const char *what;
        bool multiSelect;
        TShiftState shift;
    } cases[] = {
        {"single-select grid", false, ssShift},
        {"no Shift", true, 0},
        {"Ctrl with Shift", true, ssShift | ssCtrl},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        grid->UnselectAll();
        grid->SetMultiSelect(c.multiSelect);
        cds->First();
        Word key = VK_DOWN;
        grid->KeyDown(key, c.shift);
        EXPECT_EQ(key, VK_DOWN);   // the renderer's own movement takes it
        EXPECT_EQ(currentId(), 1);
        EXPECT_EQ(grid->SelectedCount(), 0);
    }
}

TEST_F(DBGridBehaviour, AnOnKeyDownHandlerThatTakesTheKeyStopsTheRange)
{
    grid->OnKeyDown = [](TObject *, Word &key, TShiftState) { key = 0; };
    grid->PressKey(VK_DOWN, ssShift);
    EXPECT_EQ(currentId(), 1);
    EXPECT_EQ(grid->SelectedCount(), 0);
}

TEST_F(DBGridBehaviour, ClicksWithShiftAndCtrlMarkRangesAndSingleRecords)
{
    grid->GotoRow(4);            // anchor at Id 5
    grid->GotoRow(2, ssShift);   // 3..5
    EXPECT_EQ(currentId(), 3);
    EXPECT_EQ(marked(), (QList<int>{3, 4, 5}));
    grid->GotoRow(0, ssCtrl);   // toggles Id 1 on and makes it the anchor
    EXPECT_EQ(marked(), (QList<int>{3, 4, 5, 1}));
    grid->GotoRow(3, ssCtrl);   // toggles Id 4 off
    EXPECT_EQ(marked(), (QList<int>{3, 5, 1}));
    grid->GotoRow(1, ssShift);   // from the anchor Id 4 to Id 2
    EXPECT_EQ(marked(), (QList<int>{3, 5, 1, 2, 4}));

    // A single-select grid moves and marks nothing.
    grid->UnselectAll();
    grid->SetMultiSelect(false);
    grid->GotoRow(5, ssShift);
    EXPECT_EQ(currentId(), 6);
    EXPECT_EQ(grid->SelectedCount(), 0);
}

TEST_F(DBGridBehaviour, TheRangeFollowsTheViewOrderAndSkipsFilteredRecords)
{
    cds->SetIndexFieldNames("Name");
    cds->SetFilter("Id <> 3");
    cds->SetFiltered(true);
    cds->First();
    grid->GotoRow(0);
    grid->GotoRow(3, ssShift);   // rows 0..3 of the view: Ids 1, 2, 4, 5
    EXPECT_EQ(marked(), (QList<int>{1, 2, 4, 5}));
}

TEST_F(DBGridBehaviour, AnAnchorThatIsNoLongerShownStartsFromTheCurrentRecord)
{
    grid->GotoRow(0);
    cds->Delete();   // the anchor's record goes; Id 2 is current
    ASSERT_EQ(currentId(), 2);
    grid->GotoRow(2, ssShift);
    EXPECT_EQ(marked(), (QList<int>{2, 3, 4}));
    // A closed dataset forgets the anchor with the marks.
    cds->Close();
    EXPECT_TRUE(grid->Anchor().IsEmpty());
    EXPECT_EQ(grid->SelectedCount(), 0);
}

TEST_F(DBGridBehaviour, NothingMovesWhileARecordIsInserted)
{
    cds->Append();
    grid->GotoRow(0, ssShift);
    EXPECT_EQ(cds->State(), dsInsert);
    EXPECT_EQ(grid->SelectedCount(), 0);
    Word key = VK_UP;
    grid->KeyDown(key, ssShift);
    EXPECT_EQ(cds->State(), dsInsert);
}

// A plain move to another row while a line is open leaves the line as a grid does: an empty one is dropped, one
// with a value written to it is posted; the chosen row is the current one either way.
TEST_F(DBGridBehaviour, AMoveToAnotherRowDropsAnEmptyNewLineAndPostsAFilledOne)
{
    const int before = cds->RecordCount();
    // Ins on the first record: the new line stands first, Id 2 on the view's third row.
    Word ins = VK_INSERT;
    grid->KeyDown(ins, 0);
    ASSERT_EQ(cds->State(), dsInsert);
    grid->GotoRow(2);
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(cds->RecordCount(), before) << "the empty line is dropped";
    EXPECT_EQ(currentId(), 2);

    cds->First();
    ins = VK_INSERT;
    grid->KeyDown(ins, 0);
    ASSERT_EQ(cds->State(), dsInsert);
    cds->FieldByName("Id")->SetAsInteger(99);
    grid->GotoRow(3);
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(cds->RecordCount(), before + 1) << "the filled line is kept";
    EXPECT_EQ(currentId(), 3);
}

TEST_F(DBGridBehaviour, TheDataCompleteNoticeReachesOnlyAGridWithAHandler)
{
    int changes = 0;
    grid->SetShowFooter(true);
    // Without a handler the notice changes nothing.
    grid->NotifyDataComplete();
    EXPECT_EQ(grid->FooterValue("Qty"), "");
    grid->OnDataComplete = [&](TObject *Sender) {
        ++changes;
        EXPECT_EQ(Sender, grid);
        double sum = 0;
        for (int r = 0; r < grid->RowCount(); ++r) sum += grid->CellText(r, 2).toDouble();
        grid->SetFooterValue("Qty", QString::number(sum));
    };
    grid->NotifyDataComplete();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(grid->FooterValue("Qty"), "31.5");
}

TEST_F(DBGridBehaviour, MovingAndResizingColumnsChangesTheLayoutThenTellsTheScreen)
{
    QStringList events;
    grid->OnColumnMoved = [&](TObject *, int from, int to) {
        QStringList names;
        for (const TDBGridColumn &c : grid->Columns()) names << c.FieldName;
        events << QStringLiteral("moved %1->%2: %3").arg(from).arg(to).arg(names.join(','));
    };
    grid->OnColWidthChanged = [&](TObject *, int column) {
        events << QStringLiteral("width %1: %2").arg(column).arg(grid->Columns()[column].DisplayWidth);
    };
    grid->SetSelectedIndex(0);
    grid->MoveColumn(0, 2);
    grid->ResizeColumn(0, 25);
    EXPECT_EQ(events, (QStringList{"moved 0->2: Name,Qty,Id", "width 0: 25"}));
    EXPECT_EQ(grid->SelectedIndex(), 2);   // the selected column moves with its column
    EXPECT_EQ(grid->Selected(), (QStringList{"Name\t25\tName\tF", "Qty\t10\tQty\tF", "Id\t10\tId\tF"}));
    // Out of range or in place: nothing happens.
    events.clear();
    grid->MoveColumn(1, 1);
    grid->MoveColumn(0, 5);
    grid->ResizeColumn(7, 3);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(DBGridBehaviour, MovingAColumnKeepsListedFieldsTheDataSetLacks)
{
    grid->SetSelected({"Qty\t8\tКол.\tT", "Missing\t4", "Name\t12"});
    grid->MoveColumn(1, 0);
    EXPECT_EQ(grid->Selected(), (QStringList{"Name\t12", "Qty\t8\tКол.\tT", "Missing\t4"}));
}

TEST_F(DBGridBehaviour, AColumnHasItsOwnColourAndAlignmentOrTheGridsAndTheFields)
{
    EXPECT_EQ(grid->ColumnColor("Name"), clWindow);
    EXPECT_EQ(grid->ColumnAlignment("Name"), taLeftJustify);
    EXPECT_EQ(grid->ColumnAlignment("Qty"), taRightJustify);
    grid->SetColumnColor("Name", clYellow);
    grid->SetColumnAlignment("qty", taCenter);
    EXPECT_EQ(grid->ColumnColor("NAME"), clYellow);
    EXPECT_EQ(grid->ColumnAlignment("Qty"), taCenter);
    grid->SetColor(clSilver);
    EXPECT_EQ(grid->ColumnColor("Id"), clSilver);
    EXPECT_EQ(grid->ColumnColor("Name"), clYellow);
}

TEST_F(DBGridBehaviour, HasColumnAgreesWithTheColumnList)
{
    cds->FieldByName("Qty")->SetVisible(false);
    const QList<QStringList> lists = {{}, {"Qty\t5", "name"}, {"Missing\t3", "Id"}};
    for (const QStringList &list : lists) {
        grid->SetSelected(list);
        for (const char *name : {"Id", "NAME", "Qty", "Missing", "Na"})
            EXPECT_EQ(grid->HasColumn(name), grid->ColumnIndex(name) >= 0)
                << list.join('|').toStdString() << " " << name;
    }
}

TEST_F(DBGridBehaviour, HintsAndTitleImagesComeFromTheirEvents)
{
    TRect r;
    TGridHintInfo plain = grid->CellHint(cds->FieldByName("Name"), r);
    EXPECT_FALSE(plain.WordWrap);
    EXPECT_TRUE(plain.DoDefault);
    EXPECT_EQ(grid->TitleImage(cds->FieldByName("Name")), -1);
    grid->OnCreateHintWindow = [](TObject *, TObject *, TField *f, const TRect &, bool &wrap, int &w, int &h, bool &) {
        wrap = true;
        w = 300;
        h = f->FieldName() == "Name" ? 40 : 0;
    };
    grid->OnCalcTitleImage = [](TObject *, TField *f, int &image) { image = f->FieldName() == "Qty" ? 3 : -1; };
    const TGridHintInfo hint = grid->CellHint(cds->FieldByName("Name"), r);
    EXPECT_TRUE(hint.WordWrap);
    EXPECT_EQ(hint.MaxWidth, 300);
    EXPECT_EQ(hint.MaxHeight, 40);
    EXPECT_EQ(grid->TitleImage(cds->FieldByName("Qty")), 3);
}

TEST_F(DBGridBehaviour, ShiftWithThePageKeysHomeAndEndMarksFromTheAnchor)
{
    struct Case {
        const char *what;
        int startRow;
        Word key;
        TShiftState shift;
        int idReached;
        QList<int> marks;   // in marking order: the view's order from the lower row
    } cases[] = {
        {"PageDown moves a page", 0, VK_NEXT, ssShift, 3, {1, 2, 3}},
        {"PageDown stops at the last record", 3, VK_NEXT, ssShift, 6, {4, 5, 6}},
        {"PageUp moves a page back", 5, VK_PRIOR, ssShift, 4, {4, 5, 6}},
        {"PageUp stops at the first record", 1, VK_PRIOR, ssShift, 1, {1, 2}},
        {"Home goes to the first record", 3, VK_HOME, ssShift, 1, {1, 2, 3, 4}},
        {"End goes to the last record", 2, VK_END, ssShift, 6, {3, 4, 5, 6}},
        {"Ctrl with Home", 2, VK_HOME, ssShift | ssCtrl, 1, {1, 2, 3}},
        {"Ctrl with End", 4, VK_END, ssShift | ssCtrl, 6, {5, 6}},
    };
    grid->SetPageRows(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        grid->UnselectAll();
        grid->GotoRow(c.startRow);   // a plain move: the anchor
        Word key = c.key;
        grid->KeyDown(key, c.shift);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(currentId(), c.idReached);
        EXPECT_EQ(marked(), c.marks);
    }
    // A second page goes on from the same anchor.
    grid->UnselectAll();
    grid->GotoRow(0);
    grid->PressKey(VK_NEXT, ssShift);
    grid->PressKey(VK_NEXT, ssShift);
    EXPECT_EQ(currentId(), 5);
    EXPECT_EQ(marked(), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(DBGridBehaviour, PageKeysHomeAndEndAreLeftToOthersWhereNoRangeIsSelected)
{
    struct Case {
        const char *what;
        bool multiSelect;
        Word key;
        TShiftState shift;
    } cases[] = {
        {"single-select grid", false, VK_NEXT, ssShift},
        {"no Shift", true, VK_END, 0},
        {"Ctrl with Shift and PageDown", true, VK_NEXT, ssShift | ssCtrl},
        {"Alt with Shift", true, VK_HOME, ssShift | ssAlt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        grid->UnselectAll();
        grid->SetMultiSelect(c.multiSelect);
        cds->SetRecNo(3);
        const int before = currentId();
        Word key = c.key;
        grid->KeyDown(key, c.shift);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(currentId(), before);
        EXPECT_EQ(grid->SelectedCount(), 0);
    }
}

TEST_F(DBGridBehaviour, APageIsWhatTheRendererToldElseEstimatedFromTheHeight)
{
    grid->Font()->SetSize(8);   // -11 pixels: rows of 19
    grid->SetBounds(0, 0, 300, 200);
    EXPECT_EQ(grid->PageRows(), 9);   // 10 rows fit, one is the title
    grid->SetBounds(0, 0, 300, 10);
    EXPECT_EQ(grid->PageRows(), 1);
    grid->SetPageRows(4);
    EXPECT_EQ(grid->PageRows(), 4);
}

TEST_F(DBGridBehaviour, WidthsInPixelsAreCharactersOfTheDrawnFontAndAMargin)
{
    grid->SetCharWidth(6);
    grid->SetColumnWidth("Name", 20);
    EXPECT_EQ(grid->ColumnPixelWidth("Name"), 130);
    EXPECT_EQ(grid->ColumnPixelWidth("Gone"), 0);
    struct Case {
        int pixels, chars;
    } cases[] = {{130, 20}, {132, 20}, {133, 21}, {16, 1}, {0, 1}, {-40, 1}};
    for (const Case &c : cases) {
        grid->SetColumnPixelWidth("Name", c.pixels);
        EXPECT_EQ(grid->Columns().value(grid->ColumnIndex("Name")).DisplayWidth, c.chars) << c.pixels;
    }
    grid->SetCharWidth(0);
    EXPECT_EQ(grid->CharWidth(), 1);
}

TEST_F(DBGridBehaviour, TheSortedColumnIsTheFirstIndexFieldShown)
{
    EXPECT_EQ(grid->SortedColumn(), -1);
    cds->SetIndexFieldNames("Qty;Id");
    EXPECT_EQ(grid->SortedColumn(), 2);
    grid->SetSelected({"Qty\t8", "Name\t20"});
    EXPECT_EQ(grid->SortedColumn(), 0);
    cds->SetIndexFieldNames("Id");
    EXPECT_EQ(grid->SortedColumn(), -1) << "the field is not shown";
    cds->Close();
    EXPECT_EQ(grid->SortedColumn(), -1);
}

TEST_F(DBGridBehaviour, APlainGridTellsTheColumnClickedThenWhatEveryGridTells)
{
    auto *plain = new TDBGrid(form);
    plain->SetDataSource(src);
    plain->SetSelected({"Qty\t8", "Name\t20"});
    QStringList calls;
    plain->OnTitleClick = [&](TObject *sender, int column) {
        EXPECT_EQ(sender, plain);
        calls << QStringLiteral("column %1").arg(column);
    };
    plain->OnTitleButtonClick = [&](TObject *, const QString &name) { calls << name; };
    plain->TitleClick("Name");
    EXPECT_EQ(calls, (QStringList{"column 1", "Name"}));
    calls.clear();
    plain->TitleClick("Id");   // no such column: only the field is told
    EXPECT_EQ(calls, (QStringList{"Id"}));
    calls.clear();
    plain->SetEnabled(false);
    plain->TitleClick("Qty");
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DBGridBehaviour, TheTitleImageListIsNotOwnedAndForgottenWhenFreed)
{
    auto *images = new TImageList(form);
    images->Add("go-up");
    grid->SetTitleImageList(images);
    EXPECT_EQ(grid->TitleImageList(), images);
    images->Free();
    EXPECT_EQ(grid->TitleImageList(), nullptr);
}

// A number's cell editor starts without the display's grouping and reads a typed grouping and a decimal comma;
// Ins adds a record, and not in a read-only grid.
TEST_F(DBGridBehaviour, ANumbersEditTextHasNoGroupingAndTheTypedOneIsRead)
{
    TField *qty = cds->FieldByName("Qty");
    qty->SetDisplayFormat(QStringLiteral("#,##0.00"));
    cds->Edit();
    qty->SetAsFloat(2400.5);
    cds->Post();
    EXPECT_EQ(qty->DisplayText(), QStringLiteral("2 400.50"));
    EXPECT_EQ(TwwDBGrid::CellEditText(qty), QStringLiteral("2400.50"));
    const struct {
        const char *typed;
        double value;
    } cases[] = {{"2 400.50", 2400.5}, {"2 400,50", 2400.5},         {"2400,5", 2400.5}, {"2,400.50", 2400.5},
                 {"2.400,50", 2400.5}, {"12\u00a0345,25", 12345.25}, {"-1 000", -1000.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        cds->Edit();
        qty->SetText(TwwDBGrid::CellInputText(qty, QString::fromUtf8(c.typed)));
        cds->Post();
        EXPECT_DOUBLE_EQ(qty->AsFloat(), c.value);
    }
    // A text keeps its spaces.
    EXPECT_EQ(TwwDBGrid::CellInputText(cds->FieldByName("Name"), QStringLiteral("Ред 1")), QStringLiteral("Ред 1"));

    grid->SetMultiSelect(false);
    Word key = VK_INSERT;
    grid->KeyDown(key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(cds->State(), dsInsert);
    cds->Cancel();
    grid->SetReadOnly(true);
    key = VK_INSERT;
    grid->KeyDown(key, 0);
    EXPECT_EQ(cds->State(), dsBrowse);
}

}   // namespace
}
