// The data grid's table model and view over a client dataset.
#include "testkit/QtFixture.h"

#include "platform/data/ClientDataSet.h"
#include "platform/ui/ComCtrls.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtDataGridTestUnit {

namespace {

// One grid bound through ds to four articles in cds and shown on a form; view and model are its
// drawn side. The tests change the dataset, the grid or the view and check that the others follow.
class GridTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        cds.AddFieldDef(QStringLiteral("Code"), TFieldType::ftString, 10);
        cds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 40);
        cds.AddFieldDef(QStringLiteral("Price"), TFieldType::ftFloat);
        cds.CreateDataSet();
        const struct {
            const char *code, *name;
            double price;
        } rows[] = {{"001", "Болт М8", 0.35}, {"002", "Гайка М8", 0.12}, {"003", "Шайба", 0.05}, {"004", "Винт", 0.2}};
        for (const auto &r : rows) {
            cds.Append();
            cds.FieldByName(QStringLiteral("Code"))->SetAsString(QString::fromUtf8(r.code));
            cds.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(r.name));
            cds.FieldByName(QStringLiteral("Price"))->SetAsFloat(r.price);
            cds.Post();
        }
        // The format belongs to the field, and the cells show its formatted text: 0.2 is drawn as
        // "0.20".
        cds.FieldByName(QStringLiteral("Price"))->SetDisplayFormat(QStringLiteral("0.00"));
        cds.First();
        // Set after First, so the fixture's own positioning is not counted; a test that moves
        // nothing must find scrolls at 0.
        cds.AfterScroll = [this](TDataSet *) { ++scrolls; };
        ds.SetDataSet(&cds);
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 520, 260);
        form->SetCaption(QStringLiteral("Артикули"));
        grid = new TDBGrid(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetDataSource(&ds);
        form->Show();
        settle();
        view = DataGridViewOf(grid);
        // A fatal failure here skips the test's body, which would otherwise use a null view;
        // TearDown still runs and frees the form.
        ASSERT_NE(view, nullptr);
        // An unchecked cast: it relies on the grid's view using this model class, whose CurrentRow
        // the tests need.
        model = static_cast<TQtDataGridModel *>(view->model());
    }
    void TearDown() override
    {
        // The form goes while cds and ds, which are members, still exist, so the grid never
        // outlives its data.
        form->Free();
        settle();
        QtTest::TearDown();
    }
    QStringList column(int c) const
    {
        // Reads the text of one column from the top row down. An index asked for data without a
        // role gives its display text.
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, c).data().toString();
        return out;
    }

    TClientDataSet cds;
    TDataSource ds;
    TForm *form = nullptr;
    TDBGrid *grid = nullptr;
    QTableView *view = nullptr;
    TQtDataGridModel *model = nullptr;
    int scrolls = 0;
};

// Tests of one grid over a dataset of their own: newGrid makes the form and its grid (not shown, so columns can be
// set up first), showGrid shows the form and answers the grid's drawn view. The test frees the form.
class GridColumnTest : public QtTest {
protected:
    TDBGrid *newGrid(TDataSource &src, int width, int height)
    {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, width, height);
        auto *grid = new TDBGrid(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetDataSource(&src);
        return grid;
    }
    QTableView *showGrid(TDBGrid *grid)
    {
        form->Show();
        settle();
        return DataGridViewOf(grid);
    }

    TForm *form = nullptr;
};

}   // namespace

TEST_F(GridTest, RowsAreTheRecordsAndDrawingThemNeverScrolls)
{
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(column(1),
              (QStringList{QStringLiteral("Болт М8"), QStringLiteral("Гайка М8"), QStringLiteral("Шайба"),
                           QStringLiteral("Винт")}));
    EXPECT_EQ(
        column(2),
        (QStringList{QStringLiteral("0.35"), QStringLiteral("0.12"), QStringLiteral("0.05"), QStringLiteral("0.20")}));
    save(TQtUIService::Grab(form), QStringLiteral("data_grid"));
    // Drawing had to read four records, yet the dataset's cursor stayed on the first and
    // AfterScroll was not called.
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(cds.RecNo(), 1);
    // The role carries horizontal and vertical flags together, so only the right-alignment bit is
    // compared.
    EXPECT_EQ(model->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
}

TEST_F(GridTest, ClickingARowMovesTheDatasetAndTheDatasetMovesTheRow)
{
    // Model rows and columns count from 0 and RecNo from 1: index (2, 1) is record 3 and the
    // grid's selected column 1. The move must reach the dataset as one scroll, without an echo
    // from the grid.
    view->setCurrentIndex(model->index(2, 1));
    EXPECT_EQ(cds.RecNo(), 3);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    cds.Last();
    settle();
    EXPECT_EQ(view->currentIndex().row(), 3);
    // The indicator column marks the current record's row only.
    QList<int> marked;
    for (int r = 0; r < model->rowCount(); ++r)
        if (!model->headerData(r, Qt::Vertical, Qt::DecorationRole).isNull()) marked << r;
    EXPECT_EQ(marked, QList<int>{3});
}

TEST_F(GridTest, PendingRecordsShowTheirValuesAndPostedOnesStay)
{
    cds.Edit();
    cds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Болт М10"));
    // The model reads the edited record's pending value, so the cell changes before Post.
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Болт М10"));
    cds.Post();
    cds.Append();
    cds.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("005"));
    // The appended record counts as a row while it is still unposted, so the four rows become five
    // here and Post adds no sixth.
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->index(4, 0).data().toString(), QStringLiteral("005"));
    cds.Post();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_TRUE(column(0).contains(QStringLiteral("005")));
    // The record just posted is still the current one, so this removes 005 and leaves the four
    // original rows.
    cds.Delete();
    EXPECT_EQ(model->rowCount(), 4);
}

TEST_F(GridTest, FilteringAndReopeningFollow)
{
    // The prices 0.35, 0.12 and 0.2 pass; 003 at 0.05 drops out, and the model must close the gap.
    cds.SetFilter(QStringLiteral("Price > 0.1"));
    cds.SetFiltered(true);
    EXPECT_EQ(column(0), (QStringList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("004")}));
    cds.SetFiltered(false);
    EXPECT_EQ(model->rowCount(), 4);
    // The records are taken out before Close. The same model object then has to go down to no rows
    // and come back to four when the data is loaded again.
    const Variant data = cds.Data();
    cds.Close();
    EXPECT_EQ(model->rowCount(), 0);
    cds.SetData(data);   // opens again with the same records
    ASSERT_TRUE(cds.Active());
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->index(3, 1).data().toString(), QStringLiteral("Винт"));
}

TEST_F(GridTest, EditingACellWritesTheFieldUnlessReadOnly)
{
    const QModelIndex name = model->index(0, 1);
    ASSERT_TRUE(model->flags(name) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable) << "only the current record is edited";
    // Writing a cell puts the dataset into edit and sets the field but does not post, so the test
    // posts before it goes on.
    EXPECT_TRUE(model->setData(name, QStringLiteral("Болт М12"), Qt::EditRole));
    EXPECT_EQ(cds.State(), dsEdit);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Болт М12"));
    cds.Post();
    grid->SetColumnReadOnly(QStringLiteral("Name"), true);
    settle();
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    grid->SetReadOnly(true);
    // Cell (0, 0) belongs to Code, which was not made read-only itself, so here the refusal comes
    // from the grid as a whole.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(GridTest, TitleClicksReachTheGridWhenTitleButtonsAreOn)
{
    QStringList clicked;
    grid->OnTitleButtonClick = [&](TObject *, const QString &f) { clicked << f; };
    // The header's signal is emitted directly. This first click comes while title buttons are off
    // and must not be reported, so the list ends up with "Price" alone, from section 2.
    view->horizontalHeader()->sectionClicked(1);
    grid->SetTitleButtons(true);
    view->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("Price")});
}

TEST_F(GridTest, AFilteredIndexedViewIsDrawnRowByRowWithEachRowsColours)
{
    // Sorting by Name gives 001, 004, 002 after the filter, an order that differs from the stored
    // one, so a mix-up between row numbers and record numbers would show in the expected rows.
    cds.SetIndexFieldNames(QStringLiteral("Name"));
    cds.SetFilter(QStringLiteral("Price > 0.1"));
    cds.SetFiltered(true);
    ASSERT_TRUE(cds.Locate(QStringLiteral("Code"), Variant(QStringLiteral("002"))));
    grid->SelectRecord();   // a marked row shows highlighted like the current one
    ASSERT_TRUE(cds.Locate(QStringLiteral("Code"), Variant(QStringLiteral("004"))));
    settle();
    // The two Locate calls moved the cursor; from here on only scrolling caused by drawing would
    // be counted.
    scrolls = 0;
    // The handler reads the row it colours through the dataset's fields.
    QStringList seen;
    grid->OnCalcCellColors = [&](TObject *, TField *f, TGridDrawState state, bool highlight, TFont *font,
                                 TBrush *brush) {
        const double price = cds.FieldByName(QStringLiteral("Price"))->AsFloat();
        seen << cds.FieldByName(QStringLiteral("Code"))->AsString();
        // With these limits 001 at 0.35 turns yellow, 002 at 0.12 gets red text and 004 at 0.20
        // gets neither. Bold follows the highlight flag, which is set for the current row 004 and
        // the marked row 002.
        if (price > 0.3) brush->Color = clYellow;
        if (price < 0.15) font->SetColor(clRed);
        if (highlight) font->SetStyle(fsBold);
    };
    const QImage shot = TQtUIService::Grab(form);
    save(shot, QStringLiteral("data_grid_filtered_colours"));

    struct Row {
        const char *code, *name, *price;
        QColor background, text;
        bool bold;
    };
    // An invalid colour equals what an empty role value converts to, so it stands for "the model
    // gives no colour".
    const QColor none;
    const Row rows[] = {{"001", "Болт М8", "0.35", QColor(255, 255, 0), none, false},
                        {"004", "Винт", "0.20", none, none, true},   // the current record
                        {"002", "Гайка М8", "0.12", qtconv::ToQColor(clHighlight), QColor(255, 0, 0), true}};
    ASSERT_EQ(model->rowCount(), 3);
    // Record 004 is the second row in the order by Name, hence row 1.
    EXPECT_EQ(model->CurrentRow(), 1);
    for (int r = 0; r < 3; ++r) {
        const Row &e = rows[r];
        EXPECT_EQ((QStringList{model->index(r, 0).data().toString(), model->index(r, 1).data().toString(),
                               model->index(r, 2).data().toString()}),
                  (QStringList{QString::fromUtf8(e.code), QString::fromUtf8(e.name), QString::fromUtf8(e.price)}));
        for (int c = 0; c < 3; ++c) {
            const QModelIndex i = model->index(r, c);
            EXPECT_EQ(i.data(Qt::BackgroundRole).value<QColor>(), e.background) << r << "," << c;
            EXPECT_EQ(i.data(Qt::ForegroundRole).value<QColor>(), e.text) << r << "," << c;
            EXPECT_EQ(i.data(Qt::FontRole).value<QFont>().bold(), e.bold) << r << "," << c;
        }
    }
    // What is drawn: the yellow row in yellow, away from its text.
    const QRect cell = view->visualRect(model->index(0, 1));
    // visualRect answers in viewport coordinates, so the viewport is grabbed instead of the form;
    // the cell's corners then index the image directly.
    const QImage viewShot = view->viewport()->grab().toImage();
    EXPECT_EQ(QColor(viewShot.pixel(cell.right() - 3, cell.top() + 3)), QColor(255, 255, 0));
    const QRect current = view->visualRect(model->index(1, 1));
    // The exact highlight colour is left open; the test asks only that the current row is not
    // plain white.
    EXPECT_NE(QColor(viewShot.pixel(current.right() - 3, current.top() + 3)), QColor(255, 255, 255))
        << "the current row is drawn highlighted";
    for (const char *code : {"001", "002", "004"}) EXPECT_TRUE(seen.contains(QString::fromUtf8(code))) << code;
    EXPECT_EQ(scrolls, 0);
    // The colour handler read each row through the dataset's own fields, yet the current record is
    // still the one located before drawing.
    EXPECT_EQ(cds.FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("004"));
}

TEST_F(GridTest, AHundredThousandRowsCostOnlyTheRowsDrawn)
{
    constexpr int n = 100000;
    TClientDataSet big;
    big.AddFieldDef(QStringLiteral("No"), TFieldType::ftInteger);
    big.AddFieldDef(QStringLiteral("Text"), TFieldType::ftString, 20);
    big.CreateDataSet();
    // Notifications are held back while the records are appended, and the grid is given this
    // dataset only after loading.
    big.DisableControls();
    for (int i = 0; i < n; ++i) {
        big.Append();
        big.FieldByName(QStringLiteral("No"))->SetAsInteger(i);
        big.FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("Ред %1").arg(i));
        big.Post();
    }
    big.EnableControls();
    big.First();
    int bigScrolls = 0;
    big.AfterScroll = [&](TDataSet *) { ++bigScrolls; };
    QSet<int> textRows, colourRows;
    // Called when a cell's text is wanted. The number read from No tells which record the grid is
    // on at that moment, and a set counts each row once however often it is drawn.
    big.FieldByName(QStringLiteral("Text"))->OnGetText = [&](TField *f, QString &text, bool) {
        textRows.insert(big.FieldByName(QStringLiteral("No"))->AsInteger());
        text = f->AsString();
    };
    grid->OnCalcCellColors = [&](TObject *, TField *, TGridDrawState, bool, TFont *, TBrush *) {
        colourRows.insert(big.FieldByName(QStringLiteral("No"))->AsInteger());
    };
    ds.SetDataSet(&big);
    settle();
    ASSERT_EQ(model->rowCount(), n);
    // The upper bound for rows touched by one drawing: the full rows that fit, plus two for rows
    // cut off at the edges. A height of 210 with rows of 20 would give 10 + 2 = 12.
    const int visible = view->viewport()->height() / view->verticalHeader()->defaultSectionSize() + 2;
    TQtUIService::Grab(form);
    EXPECT_FALSE(textRows.isEmpty());
    EXPECT_LE(textRows.size(), visible);
    EXPECT_LE(colourRows.size(), visible);
    // No holds the zero-based position, so at the top each drawn row must have a number below the
    // bound.
    for (int row : std::as_const(colourRows)) EXPECT_LT(row, visible);

    // At the bottom: the last rows, read where they are.
    textRows.clear();
    // Both sets are emptied before scrolling, so what they hold afterwards was read for the bottom
    // of the list.
    colourRows.clear();
    view->scrollToBottom();
    settle();
    TQtUIService::Grab(form);
    EXPECT_TRUE(textRows.contains(n - 1));
    EXPECT_TRUE(colourRows.contains(n - 1));
    EXPECT_LE(colourRows.size(), visible);
    // With 12 as the bound the first row allowed here would be 99988; a lower number would mean
    // that rows out of sight were read.
    for (int row : std::as_const(colourRows)) EXPECT_GE(row, n - visible);
    EXPECT_EQ(model->index(n - 1, 1).data().toString(), QStringLiteral("Ред %1").arg(n - 1));
    EXPECT_EQ(bigScrolls, 0);
    // Scrolling the view is not moving the dataset: the last rows were drawn while record 1 stayed
    // current.
    EXPECT_EQ(big.RecNo(), 1);
    // The narrow row indicator column carries no row numbers (six digits would not fit).
    EXPECT_FALSE(model->headerData(n - 1, Qt::Vertical, Qt::DisplayRole).isValid());
    // The local dataset ends with this test but the grid lives until TearDown, so the source is
    // handed back to cds first.
    ds.SetDataSet(&cds);
}

TEST_F(GridTest, TheFooterIsARowOfTheGridWithEachTextInItsColumn)
{
    grid->SetShowFooter(true);
    grid->SetFooterValue(QStringLiteral("Price"), QStringLiteral("0.72"));
    settle();
    QWidget *footer = nullptr;
    // The footer is found by its place: a visible direct child of the view's parent that is not
    // the view itself.
    for (QWidget *w : view->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != view && w->isVisible()) footer = w;
    ASSERT_NE(footer, nullptr);
    const QImage img = footer->grab().toImage();
    ASSERT_FALSE(img.isNull());
    QHeaderView *h = view->horizontalHeader();
    // Section positions are counted from the start of the header's sections, while the footer
    // starts at the grid's left edge; the indicator column and the frame make up the difference.
    const int offset = view->verticalHeader()->width() + view->frameWidth();
    const QRgb background = footer->palette().color(QPalette::Button).rgb();
    const QRgb line = footer->palette().color(QPalette::Mid).rgb();
    // Column separators run down the whole footer.
    for (int c = 0; c < model->columnCount(); ++c) {
        // The last pixel of a section carries its separator. One that falls on the image's right
        // edge or beyond it is skipped by the next line, as there is nothing to compare there.
        const int x = offset + h->sectionViewportPosition(c) + h->sectionSize(c) - 1;
        if (x >= img.width() - 1) continue;
        for (int y = 0; y < img.height(); ++y) ASSERT_EQ(img.pixel(x, y), line) << "column " << c << " y " << y;
    }
    // Text ink only inside the Price column, in its right half (numbers are right-aligned).
    const int left = offset + h->sectionViewportPosition(2), right = left + h->sectionSize(2);
    int ink = 0;
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = 1; x < img.width() - 1; ++x) {
            const QRgb px = img.pixel(x, y);
            // Whatever is neither background nor separator counts as text, including the blended
            // shades at the edges of the digits. The outermost pixels are left out of the loops.
            if (px == background || px == line) continue;
            ++ink;
            EXPECT_GE(x, left + h->sectionSize(2) / 2) << x << "," << y;
            EXPECT_LT(x, right) << x << "," << y;
        }
    // Without this check a footer that drew no text at all would pass the loop above.
    EXPECT_GT(ink, 0);
}

TEST_F(GridColumnTest, ACheckBoxColumnShowsBoxesAndOneClickTogglesTheRecordsField)
{
    TClientDataSet data;
    data.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 20);
    data.AddFieldDef(QStringLiteral("Blocked"), TFieldType::ftInteger);
    data.CreateDataSet();
    for (int i = 0; i < 3; ++i) {
        data.Append();
        data.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Клиент %1").arg(i + 1));
        // Only the second record is blocked, which gives the pattern "-x-" expected below.
        data.FieldByName(QStringLiteral("Blocked"))->SetAsInteger(i == 1 ? 1 : 0);
        data.Post();
    }
    data.First();
    TDataSource src;
    src.SetDataSet(&data);
    TDBGrid *grid = newGrid(src, 360, 160);
    // The two values after the type are the ticked and the unticked one: 1 draws a ticked box, 0
    // an empty one.
    grid->SetControlType(QStringLiteral("Blocked"), QStringLiteral("CheckBox;1;0"));
    QTableView *view = showGrid(grid);
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    QStringList boxes;
    for (int r = 0; r < 3; ++r) {
        const QModelIndex i = model->index(r, 1);
        boxes << (i.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("x") : QStringLiteral("-"));
        EXPECT_TRUE(i.data(Qt::DisplayRole).toString().isEmpty()) << "the box alone, no 1 or 0";
    }
    EXPECT_EQ(boxes.join(QString()), QStringLiteral("-x-"));
    save(TQtUIService::Grab(form), QStringLiteral("data_grid_check_box_column"));

    // One click on the box of the third row: the row becomes the current record and its field is ticked.
    const QRect cell = view->visualRect(model->index(2, 1));
    // The point lies 10 pixels into the cell, on the box itself and not in the middle of the cell.
    const QPoint box(cell.left() + 10, cell.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_EQ(data.RecNo(), 3);
    // The toggle leaves the record in edit, unposted, so the Cancel below brings the field back to
    // 0.
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_EQ(data.FieldByName(QStringLiteral("Blocked"))->AsInteger(), 1);
    EXPECT_EQ(model->index(2, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    data.Cancel();

    // A read-only column is not toggled.
    grid->SetColumnReadOnly(QStringLiteral("Blocked"), true);
    settle();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_EQ(data.State(), dsBrowse);
    // The click lands on the same box of the same record as before; this time the field must keep
    // its 0 and the dataset must stay out of edit.
    EXPECT_EQ(data.FieldByName(QStringLiteral("Blocked"))->AsInteger(), 0);
    form->Free();
    settle();
}

TEST_F(GridColumnTest, AScreensPressHandlerTicksACheckBoxCellOnceAndGetsTheGridsCoordinates)
{
    TClientDataSet data;
    data.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 20);
    data.AddFieldDef(QStringLiteral("Marked"), TFieldType::ftInteger);
    data.CreateDataSet();
    for (int i = 0; i < 3; ++i) {
        data.Append();
        data.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ред %1").arg(i + 1));
        data.FieldByName(QStringLiteral("Marked"))->SetAsInteger(0);
        data.Post();
    }
    data.First();
    TDataSource src;
    src.SetDataSet(&data);
    TDBGrid *grid = newGrid(src, 360, 160);
    grid->SetControlType(QStringLiteral("Marked"), QStringLiteral("CheckBox;1;0"));
    // The screen's handler ticks the selected field (as the list screens do) and sees where the press was.
    QList<QPoint> presses;
    QStringList fields;
    // The handler does the toggling and posts it. If the grid toggled the box as well, one press
    // would turn 0 into 1 and back to 0, which the check after the first click would catch.
    grid->OnMouseDown = [&](TObject *, TMouseButton b, TShiftState, int x, int y) {
        presses << QPoint(x, y);
        TField *f = grid->SelectedField();
        fields << (f ? f->FieldName() : QString());
        if (b != mbLeft || !f || f->FieldName() != QLatin1String("Marked")) return;
        data.Edit();
        f->SetAsInteger(f->AsInteger() == 1 ? 0 : 1);
        data.Post();
    };
    QTableView *view = showGrid(grid);
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();

    // A press anywhere in the third row's box cell: the row and the column become current before the handler
    // runs, the field is ticked once, and the point is the grid's (below its title row).
    const QRect cell = view->visualRect(model->index(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // Fatal, because presses[0] is read further down.
    ASSERT_EQ(presses.size(), 1);
    EXPECT_EQ(fields.value(0), QStringLiteral("Marked"));
    EXPECT_EQ(data.RecNo(), 3);
    EXPECT_EQ(data.FieldByName(QStringLiteral("Marked"))->AsInteger(), 1);
    // The cell's top is measured inside the viewport, below the titles; the handler's y includes
    // the title row, so it must be at least the sum of the two.
    EXPECT_GE(presses[0].y(), view->horizontalHeader()->height() + cell.top());
    // A double click (a click, then the second press as a double click) is two presses: cleared and ticked again.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(presses.size(), 3);
    // The field goes 1, 0, 1 while the presses count 1, 2, 3, so a second press that was swallowed
    // or handled twice would show.
    EXPECT_EQ(data.FieldByName(QStringLiteral("Marked"))->AsInteger(), 1);
    // A press on a name cell reaches the handler too and ticks nothing.
    data.First();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(model->index(0, 0)).center());
    EXPECT_EQ(fields.last(), QStringLiteral("Name"));
    // First made record 1 current, and its Marked was never ticked, so 0 shows that the press on
    // the name left it alone.
    EXPECT_EQ(data.FieldByName(QStringLiteral("Marked"))->AsInteger(), 0);
    form->Free();
    settle();
}

TEST_F(GridColumnTest, AComboBoxColumnShowsTheTextsAndWritesTheChosenValue)
{
    TClientDataSet data;
    data.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 20);
    data.AddFieldDef(QStringLiteral("Kind"), TFieldType::ftString, 1);
    data.CreateDataSet();
    for (const char *kind : {"S", "C"}) {
        data.Append();
        data.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Фирма"));
        data.FieldByName(QStringLiteral("Kind"))->SetAsString(QString::fromLatin1(kind));
        data.Post();
    }
    data.First();
    TDataSource src;
    src.SetDataSet(&data);
    TDBGrid *grid = newGrid(src, 360, 160);
    auto *kinds = new TwwDBComboBox(form);
    kinds->SetStyle(csDropDownList);
    kinds->SetMapList(true);
    // Each item is the text to show, a tab and the value to store. With MapList on, the stored "S"
    // is drawn as the first text, and choosing the second writes "C".
    kinds->Items()->Assign(QStringList{QStringLiteral("Доставчик\tS"), QStringLiteral("Клиент\tC")});
    grid->SetColumnEditor(QStringLiteral("Kind"), kinds);
    QTableView *view = showGrid(grid);
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Доставчик"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("Клиент"));

    // Editing the cell offers the combo's texts; choosing one writes its value into the field.
    const QModelIndex cell = model->index(0, 1);
    // Only the current record's cells can be edited, so the cell is made current before its editor
    // is asked for.
    view->setCurrentIndex(cell);
    view->edit(cell);
    // The view puts its editors into the viewport, which is why the combo box is looked for there
    // and not under the form.
    auto *box = view->viewport()->findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), QStringLiteral("Доставчик"));
    box->setCurrentIndex(1);
    // Calls the delegate's commit step by hand, the one the view takes when an editor is accepted,
    // so no key press is needed to write the value.
    view->itemDelegate()->setModelData(box, model, cell);
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_EQ(data.FieldByName(QStringLiteral("Kind"))->AsString(), QStringLiteral("C"));
    data.Cancel();
    form->Free();
    settle();
}

TEST_F(GridColumnTest, ADateTimePickerColumnIsEditedWithADateEditThatWritesTheFieldOrNull)
{
    TClientDataSet data;
    data.AddFieldDef(QStringLiteral("Name"), TFieldType::ftString, 20);
    data.AddFieldDef(QStringLiteral("Delivered"), TFieldType::ftDate);
    data.AddFieldDef(QStringLiteral("Stamp"), TFieldType::ftDateTime);
    data.AddFieldDef(QStringLiteral("Hour"), TFieldType::ftTime);
    data.CreateDataSet();
    // The expected values are built in UTC, as are those converted back from the fields, so the
    // local time zone cannot shift a comparison.
    const QDateTime firstStamp(QDate(2026, 12, 1), QTime(9, 30, 15), Qt::UTC);
    for (int i = 0; i < 2; ++i) {
        data.Append();
        data.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Поръчка %1").arg(i + 1));
        // Only the first record gets a date and a stamp. The second stays Null for the
        // blank-editor checks, and Hour is Null in both.
        if (i == 0) {
            data.FieldByName(QStringLiteral("Delivered"))
                ->SetAsDateTime(qtconv::FromQDateTime(QDateTime(QDate(2026, 11, 20), QTime(0, 0), Qt::UTC)));
            data.FieldByName(QStringLiteral("Stamp"))->SetAsDateTime(qtconv::FromQDateTime(firstStamp));
        }
        data.Post();
    }
    data.First();
    TDataSource src;
    src.SetDataSet(&data);
    TDBGrid *grid = newGrid(src, 480, 160);
    // The data-aware picker of its own library, the plain one, and a picker on a text column.
    auto *deliveredPicker = new TDBDateTimePicker(form);
    auto *stampPicker = new TDateTimePicker(form);
    grid->SetColumnEditor(QStringLiteral("Delivered"), deliveredPicker);
    grid->SetColumnEditor(QStringLiteral("Stamp"), stampPicker);
    grid->SetColumnEditor(QStringLiteral("Name"), new TDateTimePicker(form));
    grid->SetColumnEditor(QStringLiteral("Hour"), new TDateTimePicker(form));
    grid->SetColumnWidth(QStringLiteral("Stamp"), 22);
    QTableView *view = showGrid(grid);
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    TField *delivered = data.FieldByName(QStringLiteral("Delivered"));
    TField *stamp = data.FieldByName(QStringLiteral("Stamp"));
    // Makes the cell current, opens its editor and answers the date edit found in the viewport, or
    // null when none opened. An earlier editor must be gone by then, or the search could find that
    // one.
    const auto edit = [&](int row, int column) -> QDateTimeEdit * {
        const QModelIndex cell = model->index(row, column);
        view->setCurrentIndex(cell);
        view->edit(cell);
        return view->viewport()->findChild<QDateTimeEdit *>();
    };
    // Enter commits (Escape drops) the edit the way the view does it; the editor goes.
    const auto commit = [&](QWidget *editor, Qt::Key key) {
        QTest::keyClick(editor, key);
        // The view closes the editor only as further events are handled; waiting here keeps the
        // next call of edit from picking up the old one.
        waitUntil([&] { return !view->viewport()->findChild<QDateTimeEdit *>(); }, "the editor to close");
    };

    // The date column: a date edit with a calendar, showing the field's date; the grid drawn while editing.
    QDateTimeEdit *e = edit(0, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->calendarPopup());
    EXPECT_EQ(e->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(e->date(), QDate(2026, 11, 20));
    EXPECT_EQ(e->text(), QStringLiteral("20.11.2026"));
    waitUntil([&] { return e->isVisible(); }, "the date editor to show");
    EXPECT_GE(e->width(), e->sizeHint().width()) << "the whole date and the calendar button are shown";
    save(TQtUIService::Grab(form), QStringLiteral("data_grid_date_column_editing"));
    EXPECT_EQ(data.State(), dsBrowse) << "opening the editor changes nothing";
    e->setDate(QDate(2026, 12, 24));
    commit(e, Qt::Key_Return);
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_EQ(qtconv::ToQDateTime(delivered->AsDateTime()), QDateTime(QDate(2026, 12, 24), QTime(0, 0), Qt::UTC));
    // The cell must show the field's own display text for the new date, not the text the editor
    // had.
    EXPECT_EQ(model->index(0, 1).data().toString(), delivered->DisplayText());

    // Delete blanks the edit: the field becomes Null.
    e = edit(0, 1);
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_Delete);
    EXPECT_TRUE(e->text().trimmed().isEmpty());
    // Stepping in a blank edit starts from today, not from the edit's lowest date.
    QTest::keyClick(e, Qt::Key_Up);
    // The step may fall on the day, the month or the year, so up to 366 days away from today is
    // accepted.
    EXPECT_LE(std::abs(e->date().daysTo(QDate::currentDate())), 366) << e->text().toStdString();
    QTest::keyClick(e, Qt::Key_Delete);
    EXPECT_TRUE(e->text().trimmed().isEmpty());
    commit(e, Qt::Key_Return);
    EXPECT_TRUE(delivered->IsNull());
    // Dropping the edit brings back 20.11.2026, so the blank date does not reach the later checks.
    data.Cancel();

    // A Null field is shown blank and stays Null (the dataset is not even put into edit) when left unchanged;
    // its calendar opens on this month.
    e = edit(1, 1);
    ASSERT_NE(e, nullptr);
    // Opening the editor on the second row had to move the dataset to that record first.
    EXPECT_EQ(data.RecNo(), 2);
    EXPECT_TRUE(e->text().trimmed().isEmpty()) << e->text().toStdString();
    waitUntil([&] { return e->isVisible(); }, "the date editor to show");
    // Six pixels from the right edge is on the drop-down button, so this click opens the calendar
    // instead of placing the caret.
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(e->width() - 6, e->height() / 2));
    QCalendarWidget *calendar = e->calendarWidget();
    ASSERT_TRUE(waitUntil([&] { return calendar->isVisible(); }, "the calendar to pop up"));
    EXPECT_EQ(calendar->monthShown(), QDate::currentDate().month());
    EXPECT_EQ(calendar->yearShown(), QDate::currentDate().year());
    save(calendar->window()->grab().toImage(), QStringLiteral("data_grid_date_column_calendar"));
    calendar->window()->close();
    waitUntil([&] { return !calendar->isVisible(); }, "the calendar to close");
    // Opening the calendar and closing it without a choice must not fill in the month it was
    // showing.
    EXPECT_TRUE(e->text().trimmed().isEmpty());
    commit(e, Qt::Key_Return);
    EXPECT_EQ(data.State(), dsBrowse);
    EXPECT_TRUE(delivered->IsNull());

    // The date-time column: date and time, the time written with the date.
    data.First();
    settle();
    e = edit(0, 2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->displayFormat(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    EXPECT_EQ(e->dateTime(), firstStamp);
    // Only the time is changed in the editor; the date of 1 December has to come through the
    // commit unchanged.
    e->setTime(QTime(17, 45, 0));
    commit(e, Qt::Key_Return);
    EXPECT_EQ(qtconv::ToQDateTime(stamp->AsDateTime()), QDateTime(QDate(2026, 12, 1), QTime(17, 45, 0), Qt::UTC));
    data.Cancel();

    // The time column: a time of day alone, no calendar; the field gets no date.
    e = edit(0, 3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->displayFormat(), QStringLiteral("HH:mm:ss"));
    EXPECT_FALSE(e->calendarPopup());
    EXPECT_TRUE(e->text().trimmed().isEmpty()) << "Null";
    e->setTime(QTime(8, 15, 0));
    commit(e, Qt::Key_Return);
    TField *hour = data.FieldByName(QStringLiteral("Hour"));
    EXPECT_FALSE(hour->IsNull());
    // 8:15 is 495 of the day's 1440 minutes, or 0.34375. The whole part of 0 shows that no date
    // was stored with the time.
    EXPECT_DOUBLE_EQ(hour->AsDateTime().Value, (8 * 60 + 15) / 1440.0);
    data.Cancel();

    // The picker's own format is followed.
    stampPicker->SetFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    e = edit(0, 2);
    ASSERT_NE(e, nullptr);
    // In the picker's format "nn" is the minutes and "mm" the month; the editor shows 09:30 and
    // leaves out the 15 seconds of the stamp.
    EXPECT_EQ(e->text(), QStringLiteral("01.12.2026 09:30"));
    commit(e, Qt::Key_Escape);
    EXPECT_EQ(data.State(), dsBrowse);

    // A picker on a text column does not make it a date column.
    view->setCurrentIndex(model->index(0, 0));
    view->edit(model->index(0, 0));
    // The field's type decides here: Name is a string, so the cell opens a plain line edit
    // although a date picker is set for the column.
    EXPECT_EQ(view->viewport()->findChild<QDateTimeEdit *>(), nullptr);
    EXPECT_NE(view->viewport()->findChild<QLineEdit *>(), nullptr);
    QTest::keyClick(view->viewport()->findChild<QLineEdit *>(), Qt::Key_Escape);
    settle();

    // Read-only columns and fields open no editor.
    grid->SetColumnReadOnly(QStringLiteral("Delivered"), true);
    // The two columns are blocked in different ways, Delivered by the grid's column setting and
    // Stamp by its field, and the loop expects the same result for both.
    stamp->SetReadOnly(true);
    settle();
    for (int column : {1, 2}) {
        EXPECT_EQ(edit(0, column), nullptr) << column;
        EXPECT_FALSE(model->flags(model->index(0, column)) & Qt::ItemIsEditable) << column;
    }
    EXPECT_EQ(data.State(), dsBrowse);
    form->Free();
    settle();
}

TEST_F(GridColumnTest, AComboColumnsListRunsTheCombosDropDownAndCloseUpAsItsOwnWindowDoes)
{
    TClientDataSet data;
    data.AddFieldDef(QStringLiteral("City"), TFieldType::ftString, 20);
    data.CreateDataSet();
    data.Append();
    data.FieldByName(QStringLiteral("City"))->SetAsString(QStringLiteral("Варна"));
    data.Post();
    TDataSource src;
    src.SetDataSet(&data);
    TDBGrid *grid = newGrid(src, 300, 120);
    // The list is filled when it drops down (a selector edit runs its selector there instead).
    auto *cities = new TComboBox(form);
    cities->SetStyle(csDropDownList);
    cities->Items()->Assign(QStringList{QStringLiteral("София"), QStringLiteral("Варна")});
    int dropDowns = 0, closeUps = 0;
    // The handler adds an item at the moment of dropping down, so the item count tells whether the
    // editor's list was filled before or after it ran.
    cities->OnDropDown = [&](TObject *) {
        ++dropDowns;
        cities->Items()->Add(QStringLiteral("Бургас"));
    };
    cities->OnCloseUp = [&](TObject *) { ++closeUps; };
    grid->SetColumnEditor(QStringLiteral("City"), cities);
    QTableView *view = showGrid(grid);
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    const QModelIndex cell = model->index(0, 0);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *box = view->viewport()->findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    waitUntil([&] { return box->isVisible(); }, "the combo editor to show");
    // The editor starts with the combo's two items; "Бургас" does not exist yet.
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(dropDowns, 0) << "opening the editor is not dropping the list down";

    // Dropping down the drawn box has to run the combo's own handler first and then take over its
    // items, keeping the chosen text although the list was filled anew.
    box->showPopup();
    EXPECT_EQ(dropDowns, 1);
    EXPECT_TRUE(cities->DroppedDown());
    EXPECT_EQ(box->count(), 3) << "the list shows the items the drop-down handler added";
    EXPECT_EQ(box->currentText(), QStringLiteral("Варна")) << "the chosen item stays chosen";
    // Index 2 is the item the handler has just added, so the value written later proves that a
    // late item can be chosen and stored.
    box->setCurrentIndex(2);
    box->hidePopup();
    EXPECT_EQ(closeUps, 1);
    EXPECT_FALSE(cities->DroppedDown());
    QTest::keyClick(box, Qt::Key_Return);   // the view commits and closes the editor after the key
    waitUntil([&] { return !view->viewport()->findChild<QComboBox *>(); }, "the editor to close");
    EXPECT_EQ(data.State(), dsEdit);
    EXPECT_EQ(data.FieldByName(QStringLiteral("City"))->AsString(), QStringLiteral("Бургас"));
    // The edit is dropped before the form is freed, as in the other column tests, so no record is
    // left half edited.
    data.Cancel();
    form->Free();
    settle();
}
}
