// Forms that own their datasets, data sources and data-aware controls; the grid reading rows for painting.
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/data/DataSource.h"
#include "testkit/UiFixture.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace DataFormsTestUnit {

namespace {

// A screen with a master dataset, its data source and an edit on the Name field, created in a chosen order.
class TfDocument : public TForm {
public:
    enum Order { DataFirst, EditFirst };
    // Components are owned in creation order, so the order argument decides whether the edit comes
    // before or after the data objects in the form's list. The edit is linked at the end in both
    // cases, since the data source has to exist first.
    TfDocument(TComponent *AOwner, Order order) : TForm(AOwner)
    {
        if (order == EditFirst) makeEdit();
        cdsMaster = new TClientDataSet(this);
        cdsMaster->SetName("cdsMaster");
        cdsMaster->AddFieldDef("Id", TFieldType::ftInteger);
        cdsMaster->AddFieldDef("Name", TFieldType::ftWideString, 30);
        cdsMaster->CreateDataSet();
        for (int i = 1; i <= 3; ++i) {
            cdsMaster->Append();
            cdsMaster->FieldByName("Id")->SetAsInteger(i);
            cdsMaster->FieldByName("Name")->SetAsString(QStringLiteral("Запис %1").arg(i));
            cdsMaster->Post();
        }
        // Appending leaves the cursor on the third record. Going back to the first gives every
        // test the same starting point.
        cdsMaster->First();
        dsMaster = new TDataSource(this);
        dsMaster->SetName("dsMaster");
        dsMaster->SetDataSet(cdsMaster);
        if (order == DataFirst) makeEdit();
        edName->SetDataSource(dsMaster);
        edName->SetDataField("Name");
    }
    TClientDataSet *cdsMaster = nullptr;
    TDataSource *dsMaster = nullptr;
    TDBEdit *edName = nullptr;

private:
    void makeEdit()
    {
        edName = new TDBEdit(this);
        edName->SetName("edName");
        edName->SetParent(this);
    }
};

class DataForms : public UiTest {};

TEST_F(DataForms, ScreenFindsWhatItOwnsByName)
{
    auto *f = New<TfDocument>(nullptr, TfDocument::DataFirst);
    // The lookup ignores case, as the lower-case name shows.
    EXPECT_EQ(f->FindComponent("cdsmaster"), f->cdsMaster);
    EXPECT_EQ(f->FindComponent("dsMaster"), f->dsMaster);
    EXPECT_EQ(f->FindComponent("edName"), f->edName);
    EXPECT_EQ(f->edName->Text(), "Запис 1");
    // Every client dataset the form owns, as a base screen walks its components.
    QList<TClientDataSet *> datasets;
    for (int i = 0; i < f->ComponentCount(); ++i)
        if (auto *ds = dynamic_cast<TClientDataSet *>(f->Components(i))) datasets << ds;
    EXPECT_EQ(datasets, QList<TClientDataSet *>{f->cdsMaster});
    // The lookup gives the same dataset and not a copy: moving it changes what the edit shows.
    auto *lookup = dynamic_cast<TClientDataSet *>(f->FindComponent("cdsMaster"));
    ASSERT_NE(lookup, nullptr);
    lookup->Next();
    EXPECT_EQ(f->edName->Text(), "Запис 2");
    f->Free();
}

// Under ASan (asan.sh) every order must free cleanly and leave no pointer to what went first.
TEST_F(DataForms, OwnedDataAndControlsFreeSafelyInAnyOrder)
{
    // Names the object freed ahead of the form; Form means that nothing goes early. With two
    // creation orders this makes eight runs.
    enum First { Form, DataSet, Source, Edit };
    for (TfDocument::Order order : {TfDocument::DataFirst, TfDocument::EditFirst}) {
        for (First first : {Form, DataSet, Source, Edit}) {
            SCOPED_TRACE(testing::Message() << "order " << order << " first " << first);
            auto *f = New<TfDocument>(nullptr, order);
            TWeak<TClientDataSet> cds(f->cdsMaster);
            TWeak<TDataSource> src(f->dsMaster);
            TWeak<TDBEdit> edit(f->edName);
            f->Show();
            f->edName->SetFocus();
            // Leaves a change that is not yet posted, so the objects are freed in the middle of an
            // edit.
            f->edName->SetText("ново");
            switch (first) {
            case DataSet:
                f->cdsMaster->Free();
                // The edit is still linked to the source, but the source has lost its dataset, so
                // the edit has no field and shows nothing.
                EXPECT_EQ(f->dsMaster->DataSet(), nullptr);
                EXPECT_EQ(f->edName->Field(), nullptr);
                EXPECT_EQ(f->edName->Text(), "");
                f->edName->SetText("без данни");   // typing with no data goes nowhere
                break;
            case Source:
                f->dsMaster->Free();
                EXPECT_EQ(f->edName->DataSource(), nullptr);
                // The dataset outlives the source. Dropping the pending change and moving on must
                // work with no source left to tell.
                f->cdsMaster->Cancel();
                f->cdsMaster->Next();
                break;
            case Edit:
                f->edName->Free();
                // The source still stands between dataset and form, but its only control is gone;
                // cancelling and moving must not reach for it.
                f->cdsMaster->Cancel();
                f->cdsMaster->Next();
                break;
            case Form:
                break;
            }
            // Frees whatever is left. The object freed above has to be off the form's list by now,
            // or it would be freed twice.
            f->Free();
            Application()->ProcessMessages();
            EXPECT_FALSE(cds);
            EXPECT_FALSE(src);
            EXPECT_FALSE(edit);
        }
    }
}

TEST_F(DataForms, GridReadsRowsWithoutScrollingTheDataSet)
{
    auto *f = New<TfDocument>(nullptr, TfDocument::DataFirst);
    auto *g = new TwwDBGrid(f);
    g->SetParent(f);
    g->SetDataSource(f->dsMaster);
    // Each entry is a field name, a tab and a width. The order gives the grid's columns: 0 is
    // Name, 1 is Id.
    g->SetSelected({"Name\t20", "Id\t5"});
    TClientDataSet *cds = f->cdsMaster;
    cds->FieldByName("Id")->SetDisplayFormat("000");
    cds->SetIndexFieldNames("Name");
    cds->SetFilter("Id <> 2");
    cds->SetFiltered(true);
    // The filter drops Id 2, so the rows are Id 1 at row 0 and Id 3 at row 1, and the cursor
    // stands on row 1.
    cds->Last();
    // Counted only from here on, after the test has placed the cursor itself. Any scroll or data
    // change caused by reading the grid would show up in it.
    int moves = 0;
    cds->AfterScroll = TDataSetNotifyEvent([&](TDataSet *) { ++moves; });
    cds->BeforeScroll = TDataSetNotifyEvent([&](TDataSet *) { ++moves; });
    f->dsMaster->OnDataChange = TDataChangeEvent([&](TObject *, TField *) { ++moves; });
    g->OnCalcCellColors = [](TObject *, TField *fld, TGridDrawState, bool, TFont *, TBrush *b) {
        // Reads Id through the dataset although it is handed the Name field. The colour is right
        // only if the dataset presents the record of the painted row during the call, while its
        // cursor stays on Id 3.
        b->Color = fld->DataSet()->FieldByName("Id")->AsInteger() == 3 ? clYellow : clWindow;
    };
    g->SelectRecord();   // Id 3, the current record

    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->CurrentRow(), 1);
    const QStringList expected[] = {{"Запис 1", "001"}, {"Запис 3", "003"}};
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ((QStringList{g->CellText(row, 0), g->CellText(row, 1)}), expected[row]);
        TBrush brush;
        TFont font;
        g->CalcRowCellColors(row, cds->FieldByName("Name"), 0, false, &font, &brush);
        EXPECT_EQ(brush.Color, row == 1 ? clYellow : clWindow) << row;
        EXPECT_EQ(g->IsSelectedRow(row), row == 1);
    }
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(cds->FieldByName("Id")->AsInteger(), 3);
    // Two rows and two columns, so 2 is the first index past the end of each. A bad row and a bad
    // column throw different exceptions.
    EXPECT_THROW(g->CellText(2, 0), EDatabaseError);
    EXPECT_THROW(g->CellText(0, 2), EListError);
    cds->Close();
    EXPECT_EQ(g->RowCount(), 0);
    // With the dataset closed there is no current row, and -1 says so.
    EXPECT_EQ(g->CurrentRow(), -1);
    f->Free();
}

TEST_F(DataForms, AMarkNamesItsRecordNotThePlaceTheRecordHeld)
{
    auto *f = New<TfDocument>(nullptr, TfDocument::DataFirst);
    auto *g = new TwwDBGrid(f);
    g->SetParent(f);
    g->SetDataSource(f->dsMaster);
    TClientDataSet *cds = f->cdsMaster;
    cds->Last();   // Запис 3
    const TBookmark old = cds->GetBookmark();
    g->SelectRecord();
    ASSERT_TRUE(g->IsSelectedRecord());
    cds->Delete();
    cds->Append();
    cds->FieldByName("Id")->SetAsInteger(4);
    cds->FieldByName("Name")->SetAsString(QStringLiteral("Запис 4"));
    cds->Post();
    // If the place were not reused, the checks below would pass without proving anything.
    ASSERT_EQ(cds->GetBookmark().Id, old.Id) << "the new record takes the deleted one's place";
    // The place is the same but its Gen differs, so the old mark does not match the new record.
    EXPECT_FALSE(g->IsSelectedRecord());
    EXPECT_FALSE(g->IsSelectedRow(g->CurrentRow()));
    // Marking the new record replaces the stale mark; unmarking leaves none.
    g->SelectRecord();
    EXPECT_TRUE(g->IsSelectedRow(g->CurrentRow()));
    ASSERT_EQ(g->SelectedCount(), 1);
    // Comparing Gen shows that the remaining mark is for the new record; the Id would be equal for
    // both.
    EXPECT_EQ(g->SelectedBookmark(0).Gen, cds->GetBookmark().Gen);
    g->UnselectRecord();
    EXPECT_EQ(g->SelectedCount(), 0);
    g->SelectAll();
    // Two of the first records and the new one; the deleted record is not counted.
    EXPECT_EQ(g->SelectedCount(), 3);
    for (int row = 0; row < g->RowCount(); ++row) EXPECT_TRUE(g->IsSelectedRow(row)) << row;
    f->Free();
}

TEST_F(DataForms, AGridFreedByItsColourHandlerDuringAPaintGoesAfterThePaint)
{
    auto *f = New<TfDocument>(nullptr, TfDocument::DataFirst);
    auto *g = new TwwDBGrid(f);
    g->SetParent(f);
    g->SetDataSource(f->dsMaster);
    TWeak<TwwDBGrid> alive(g);
    QStringList seen;
    g->OnCalcCellColors = [&](TObject *, TField *fld, TGridDrawState, bool, TFont *, TBrush *) {
        seen << fld->AsString();
        // Frees the grid during the second row, from inside the grid's own handler, with one row
        // still to be painted.
        if (seen.size() == 2) g->Free();
    };
    {
        // While this scope lives, a Free of the grid is put off, and the grid goes when the scope
        // closes. Without it the call for the third row would reach a grid that no longer exists.
        TwwDBGrid::TPaintScope paint(g);
        TField *name = f->cdsMaster->FieldByName("Name");
        for (int row = 0; row < 3; ++row) {
            TFont font;
            TBrush brush;
            g->CalcRowCellColors(row, name, 0, false, &font, &brush);
        }
        EXPECT_TRUE(alive) << "freed only after the paint";
    }
    EXPECT_FALSE(alive);
    // The third row was still coloured after the Free, so the paint ran to its end.
    EXPECT_EQ(seen, (QStringList{"Запис 1", "Запис 2", "Запис 3"}));
    // The grid was owned by the form but is already gone, so the form must not free it again.
    f->Free();
}

}   // namespace
}
