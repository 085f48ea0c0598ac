// The field filter, sort, search and column-setup dialogs drawn by the Qt renderer offscreen (pictures in
// <build>/screenshots), each filled as its screen fills it.
#include "base/forms/uColumnsProps.h"
#include "base/forms/uFieldFilter.h"
#include "base/forms/uSearch.h"
#include "base/forms/uSort.h"

#include "base/forms/Base.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/qt/QtUIService.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

#include <QtGui/QImage>
#include <QtWidgets/QListWidget>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtFilterDialogsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Gives the dialogs a hidden owner form and a one-record dataset of five text fields. Each test
// builds its own dialogs on top of these and frees them itself; the dataset is created under the
// owner form and has no separate release here.
class QtFilterDialogsTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        owner = New<TForm>(nullptr);
        owner->SetBounds(60, 60, 640, 420);
        owner->SetCaption(QStringLiteral("Контрагенти"));
        cds = new TClientDataSet(owner);
        // The two arrays run in parallel: labels[i] captions fields[i], and the loop over
        // cds->Fields() below relies on the same order, so a new field needs an entry in both and
        // a new loop bound.
        const char *fields[] = {"Code", "Name", "City_Name", "BULSTAT", "PhoneNo"};
        const char *labels[] = {"Код", "Име", "Град", "Булстат", "Телефон"};
        for (const char *f : fields) cds->AddFieldDef(QString::fromLatin1(f), TFieldType::ftWideString, 60);
        cds->CreateDataSet();
        cds->Append();
        cds->FieldByName("Code")->SetAsString("K-0005");
        cds->FieldByName("Name")->SetAsString("Балкан Логистик ООД");
        cds->FieldByName("City_Name")->SetAsString("София");
        cds->Post();
        for (int i = 0; i < 5; ++i) {
            TField *f = cds->Fields()[i];
            f->SetDisplayLabel(QString::fromUtf8(labels[i]));
            // The origin carries the "c." prefix because the order clause handed to the sort
            // dialog names its columns that way, as in "c.City_Name ASC".
            f->SetOrigin("c." + f->FieldName());
            f->SetTag(ftbVisible | ftbFilterable);
            // Index 4, PhoneNo, is the one hidden field. That is why the column lists expected
            // further down end with the separator and then Телефон.
            f->SetVisible(i < 4);
        }
    }
    // The owner goes first and the event loop settles after it, so its window is gone before the
    // base class finishes.
    void TearDown() override
    {
        FreeComponentNow(owner);
        settle();
        QtTest::TearDown();
    }
    // Shows the dialog without a modal loop, lets it paint, then saves its picture. A failed
    // ASSERT_NE returns from this helper only; the calling test carries on with its next step.
    void shoot(TCustomForm *dialog, const char *name)
    {
        dialog->Show();
        settle(60);
        QWidget *window = TQtUIService::WindowOf(dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        const QImage picture = TQtUIService::Grab(dialog);
        EXPECT_FALSE(picture.isNull());
        save(picture, QString::fromLatin1(name));
    }
    TForm *owner = nullptr;
    TClientDataSet *cds = nullptr;
};
}

TEST_F(QtFilterDialogsTest, TheFourDialogsAreDrawnFilled)
{
    auto *filter = New<TfFilterFields>(owner);
    filter->Fld = cds->FieldByName("Name");
    filter->SetCaption("Име");
    filter->cbxFilterFields->Items()->Assign(QStringList{QString(), "Булстат", "Град", "Име", "Код"});
    // Counted with the empty first entry, index 3 is "Име", the field the filter was given above.
    filter->cbxFilterFields->SetItemIndex(3);
    filter->cbxFilter->SetText("логистик");
    shoot(filter, "filter_field_filter");
    FreeComponentNow(filter);

    auto *sort = New<TfSort>(owner);
    sort->PrepareSortForm(cds, "c.City_Name ASC, c.Name DESC");
    // The clause has two terms, City_Name and Name, so two of the five fields count as sorted.
    EXPECT_EQ(sort->SortedCount(), 2);
    shoot(sort, "filter_sort");
    FreeComponentNow(sort);

    auto *search = New<TfSearch>(owner);
    search->PrepareSearch(cds, cds->FieldByName("Name"), "логистик");
    search->SetCaption("Tърсене в [Име]");
    shoot(search, "filter_search");
    FreeComponentNow(search);

    auto *ds = new TDataSource(owner);
    ds->SetDataSet(cds);
    // This grid gets no parent and is never shown; the dialog needs it only as the source of the
    // columns.
    auto *grid = new TwwDBGrid(owner);
    grid->SetDataSource(ds);
    auto *columns = New<TfColumnsProps>(owner);
    columns->SetPblGrid(grid);
    shoot(columns, "filter_columns");
    // Visible fields come first in dataset order, then the one-space separator entry, then the
    // hidden ones.
    EXPECT_EQ(columns->lbxColumns->Items()->ToStringList(),
              (QStringList{"Код", "Име", "Град", "Булстат", " ", "Телефон"}));
    FreeComponentNow(columns);
}

// Fills the filter dialog by hand with a field, its description and a value, then checks that the
// preparation step adds the date button.
TEST_F(QtFilterDialogsTest, TheFieldFilterOfADateFieldIsDrawnWithItsDateButton)
{
    auto *dates = new TClientDataSet(owner);
    dates->AddFieldDef("DocDate", TFieldType::ftDate);
    dates->CreateDataSet();
    TField *date = dates->FieldByName("DocDate");
    date->SetDisplayLabel("Дата");
    TVariantArray descr(17);
    descr[0] = Variant("DocDate");
    descr[1] = Variant("Дата");
    descr[2] = Variant("7");
    descr[6] = Variant("1");
    auto *filter = New<TfFilterFields>(owner);
    filter->cdsLocal = dates;
    filter->Fld = date;
    filter->FldDescr = Variant(descr);
    // The outer array holds one description per field; with a single field it is an array of one
    // array.
    filter->OleFieldDescr = VarArrayOf({Variant(descr)});
    filter->FldValue = "01.03.2026..31.03.2026";
    filter->SetCaption("Дата");
    filter->cbxFilterFields->SetText("Дата");
    // Runs after the field, descriptions and value are set, since it prepares the dialog for them;
    // the button looked up next is expected only once it has run.
    filter->DoShowFieldFilter();
    // The button is found by name, "btn_" plus the field name, among the components of the filter
    // edit itself.
    ASSERT_NE(filter->cbxFilter->FindComponent("btn_DocDate"), nullptr);
    shoot(filter, "filter_field_filter_date");
    FreeComponentNow(filter);
}

namespace {
// The column-setup dialog over a shown grid of the owner (Телефон hidden), and its list as the user sees it.
class QtColumnsDialogTest : public QtFilterDialogsTest {
protected:
    void SetUp() override
    {
        QtFilterDialogsTest::SetUp();
        auto *ds = new TDataSource(owner);
        ds->SetDataSet(cds);
        grid = new TwwDBGrid(owner);
        grid->SetParent(owner);
        grid->SetAlign(alClient);
        grid->SetDataSource(ds);
        // The grid has a parent and is on screen before the dialog opens, so the Apply test can
        // read the column titles from its live model.
        owner->Show();
        dialog = New<TfColumnsProps>(owner);
        dialog->SetPblGrid(grid);
        dialog->Show();
        settle(60);
        // The cast yields null if the list is drawn by another kind of widget; the assertion below
        // then ends the set-up, and the test body does not run.
        list = qobject_cast<QListWidget *>(TQtUIService::WidgetOf(dialog->lbxColumns));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(entries(), (QStringList{"Код", "Име", "Град", "Булстат", " ", "Телефон"}));
    }
    void TearDown() override
    {
        // The dialog works on the grid, so it is freed before the base class frees the owner that
        // holds the grid.
        FreeComponentNow(dialog);
        QtFilterDialogsTest::TearDown();
    }
    QStringList entries() const { return dialog->lbxColumns->Items()->ToStringList(); }
    // The rectangle is in viewport coordinates, which is why the drags and the pixel checks both
    // go to list->viewport().
    QRect row(int i) const { return list->visualItemRect(list->item(i)); }
    // The points of a drag from entry to entry, through every entry between them.
    QList<QPoint> path(int from, int to) const
    {
        QList<QPoint> points;
        // The loop has no condition; it breaks after adding the target, so both ends are included.
        // For example, path(5, 0) gives the centres of rows 5, 4, 3, 2, 1 and 0.
        for (int i = from;; i += from < to ? 1 : -1) {
            points << row(i).center();
            if (i == to) break;
        }
        return points;
    }
    // Settles first so that pending repaints are in the picture. Only the viewport is grabbed, so
    // positions from row() can be used as pixel positions, given a device pixel ratio of 1.
    QImage shot() const
    {
        settle();
        return list->viewport()->grab().toImage();
    }
    TwwDBGrid *grid = nullptr;
    TfColumnsProps *dialog = nullptr;
    QListWidget *list = nullptr;
};
}

TEST_F(QtColumnsDialogTest, AColumnDraggedAboveTheSeparatorIsTickedAndShownByApply)
{
    // Телефон starts at 5, below the separator at 4. Dropped on row 0 it pushes everything else
    // down by one, so the separator ends at 5.
    ASSERT_TRUE(realevents::DragWidget(list->viewport(), path(5, 0)));
    EXPECT_EQ(entries(), (QStringList{"Телефон", "Код", "Име", "Град", "Булстат", " "}));
    EXPECT_TRUE(dialog->lbxColumns->Checked(0));
    EXPECT_EQ(dialog->lbxColumns->ItemIndex(), 0);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked) << "the view shows the tick";
    EXPECT_FALSE(cds->FieldByName("PhoneNo")->Visible()) << "nothing reaches the grid before it is applied";
    // Back down below the separator: unticked again.
    ASSERT_TRUE(realevents::DragWidget(list->viewport(), path(0, 5)));
    EXPECT_EQ(entries(), (QStringList{"Код", "Име", "Град", "Булстат", " ", "Телефон"}));
    EXPECT_FALSE(dialog->lbxColumns->Checked(5));
    // Dropped on row 2, the entry lands between Име and Град; the column titles after Apply must
    // show the same order.
    ASSERT_TRUE(realevents::DragWidget(list->viewport(), path(5, 2)));
    EXPECT_EQ(entries(), (QStringList{"Код", "Име", "Телефон", "Град", "Булстат", " "}));
    ASSERT_TRUE(realevents::Click(dialog->btnApply));
    settle();
    EXPECT_TRUE(cds->FieldByName("PhoneNo")->Visible());
    TQtDataGridModel *shown = DataGridModelOf(grid);
    ASSERT_NE(shown, nullptr);
    QStringList titles;
    // The model's columns are read in order: the separator must not appear among them, and the
    // formerly hidden column must.
    for (int c = 0; c < shown->columnCount(); ++c)
        titles << shown->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"Код", "Име", "Телефон", "Град", "Булстат"}));
}

TEST_F(QtColumnsDialogTest, ADragFromTheSeparatorOrOverNoEntryMovesNothing)
{
    const QPoint belowTheEntries(row(5).center().x(), row(5).bottom() + 3 * row(5).height());
    // Without this room the point would lie outside the viewport, and the two cases using it would
    // no longer test a drag over empty list space.
    ASSERT_LT(belowTheEntries.y(), list->viewport()->height()) << "the list has room below its entries";
    struct Case {
        const char *name;
        QList<QPoint> path;
    };
    // All paths are computed before the first drag and the list is not reset between cases. This
    // works because each case must leave the order as it was; after one failure the later cases
    // start from a changed list.
    for (const Case &c : {Case{"from the separator up", path(4, 0)}, Case{"from the separator down", path(4, 5)},
                          Case{"from no entry", {belowTheEntries, row(2).center(), row(0).center()}},
                          Case{"out over no entry and back", {row(5).center(), belowTheEntries, row(0).center()}}}) {
        ASSERT_TRUE(realevents::DragWidget(list->viewport(), c.path)) << c.name;
        EXPECT_EQ(entries(), (QStringList{"Код", "Име", "Град", "Булстат", " ", "Телефон"})) << c.name;
        EXPECT_FALSE(dialog->lbxColumns->Checked(5)) << c.name;
    }
}

TEST_F(QtColumnsDialogTest, TheSeparatorIsALineAndTheFixedColumnsABand)
{
    dialog->lbxColumns->SetItemIndex(-1);   // a chosen entry is highlighted: none, for the colours looked at
    dialog->edFixedCol->SetValue(2);
    QImage picture = shot();
    save(TQtUIService::Grab(dialog), QStringLiteral("filter_columns_band"));
    const QRect separator = row(4);
    const int middle = separator.top() + separator.height() / 2;
    // Lightness runs from 0 to 255, so the limit of 60 accepts near-black as well as pure black.
    auto dark = [](QColor c) { return c.lightness() < 60; };
    // A black line across the separator, 14 pixels in from either side, at half its height, and nothing else.
    EXPECT_TRUE(dark(picture.pixelColor(separator.left() + 14, middle)));
    EXPECT_TRUE(dark(picture.pixelColor(separator.center().x(), middle)));
    EXPECT_TRUE(dark(picture.pixelColor(separator.right() - 14, middle)));
    // Dark at 14 pixels but not at 12 fixes each end of the line to within two pixels; the checks
    // 3 pixels above and below keep it thin.
    EXPECT_FALSE(dark(picture.pixelColor(separator.left() + 12, middle)));
    EXPECT_FALSE(dark(picture.pixelColor(separator.right() - 12, middle)));
    EXPECT_FALSE(dark(picture.pixelColor(separator.center().x(), middle - 3)));
    EXPECT_FALSE(dark(picture.pixelColor(separator.center().x(), middle + 3)));
    // The first two entries stand on the scroll-bar colour; the rest on the list's own.
    const QColor band = qtconv::ToQColor(clScrollBar), plain = list->palette().color(QPalette::Base);
    // If the two colours were equal, the background checks below could not tell a band from a
    // plain row.
    ASSERT_NE(band, plain);
    // Samples near the top right corner of the row, away from the tick and the caption, so that
    // only the background is read.
    auto background = [&](const QImage &p, int i) { return p.pixelColor(row(i).right() - 3, row(i).top() + 2); };
    EXPECT_EQ(background(picture, 0), band);
    EXPECT_EQ(background(picture, 1), band);
    EXPECT_EQ(background(picture, 2), plain);
    // Every change of the count repaints the band; an entry below the separator never gets it.
    dialog->edFixedCol->SetValue(0);
    picture = shot();
    EXPECT_EQ(background(picture, 0), plain);
    EXPECT_EQ(background(picture, 1), plain);
    // Six covers every row by number, including the separator at 4 and the hidden Телефон at 5,
    // yet row 5 must stay plain.
    dialog->edFixedCol->SetValue(6);
    picture = shot();
    EXPECT_EQ(background(picture, 3), band);
    EXPECT_EQ(background(picture, 5), plain);
}
}
