// The drawn data grid: Shift and Ctrl clicks and Shift with the arrows and the page keys select records in a
// multi-select grid, title images and the sort arrow are drawn, the
// columns' own colours and alignment are drawn, the user's column moves and widths reach the grid, and a colour
// handler that changes the columns while the grid is painted is applied after the paint.
#include "testkit/QtFixture.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/qt/QtUIService.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ImgList.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QHelpEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtDataGridTestUnit {

namespace {

class QtDataGridTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        cds.AddFieldDef(QStringLiteral("Code"), TFieldType::ftString, 10);
        cds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 30);
        cds.AddFieldDef(QStringLiteral("Qty"), TFieldType::ftFloat);
        cds.CreateDataSet();
        const char *names[] = {"Болт М8", "Гайка М8", "Шайба", "Винт", "Дюбел", "Шпилка"};
        for (int i = 0; i < 6; ++i) {
            cds.Append();
            cds.FieldByName(QStringLiteral("Code"))
                ->SetAsString(QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')));
            cds.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(names[i]));
            cds.FieldByName(QStringLiteral("Qty"))->SetAsFloat((i + 1) * 4);
            cds.Post();
        }
        cds.First();
        src.SetDataSet(&cds);
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 560, 280);
        form->SetCaption(QStringLiteral("Артикули"));
        grid = new TDBGrid(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetDataSource(&src);
        grid->SetMultiSelect(true);
        grid->SetReadOnly(true);
    }
    void show()
    {
        form->Show();
        settle();
        view = DataGridViewOf(grid);
        ASSERT_NE(view, nullptr);
        model = static_cast<TQtDataGridModel *>(view->model());
    }
    void TearDown() override
    {
        form->Free();
        settle();
        QtTest::TearDown();
    }
    void click(int row, Qt::KeyboardModifiers mods)
    {
        const QRect r = view->visualRect(model->index(row, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, r.center());
        settle();
    }
    QStringList markedCodes()
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            if (grid->IsSelectedRow(r)) out << model->index(r, 0).data().toString();
        return out;
    }

    TClientDataSet cds;
    TDataSource src;
    TForm *form = nullptr;
    TDBGrid *grid = nullptr;
    QTableView *view = nullptr;
    TQtDataGridModel *model = nullptr;
};

TEST_F(QtDataGridTest, ShiftAndCtrlClicksSelectRecordsAndTheMarkedRowsAreHighlighted)
{
    show();
    click(1, Qt::NoModifier);
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("004"));
    EXPECT_EQ(markedCodes(), (QStringList{"002", "003", "004"}));
    click(5, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    EXPECT_EQ(markedCodes(), (QStringList{"002", "004", "006"}));
    // A Ctrl click on the current row marks it again without moving.
    click(2, Qt::ControlModifier);
    EXPECT_EQ(markedCodes(), (QStringList{"002", "003", "004", "006"}));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("003"));
    // A marked row other than the current one is drawn in the highlight colours.
    const QColor highlight = qtconv::ToQColor(clHighlight);
    EXPECT_EQ(model->index(0, 1).data(Qt::BackgroundRole), QVariant());
    EXPECT_EQ(model->index(5, 1).data(Qt::BackgroundRole).value<QColor>(), highlight);
    save(TQtUIService::Grab(form), QStringLiteral("data_grid_marked_rows"));
}

TEST_F(QtDataGridTest, ShiftWithTheArrowKeysSelectsFromTheRowClicked)
{
    show();
    click(4, Qt::NoModifier);
    view->setFocus();
    settle();
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_EQ(markedCodes(), (QStringList{"003", "004", "005"}));
    // A plain arrow moves the view's row (and the dataset with it), marking nothing.
    QTest::keyClick(view, Qt::Key_Down);
    settle();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("004"));
    EXPECT_EQ(markedCodes(), (QStringList{"003", "004", "005"}));
}

TEST_F(QtDataGridTest, ShiftWithThePageKeysMarksAPageOfTheViewAndHomeAndEndTheRest)
{
    // Twenty rows in a view that shows fewer.
    for (int i = 7; i <= 20; ++i) {
        cds.Append();
        cds.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
        cds.Post();
    }
    cds.First();
    show();
    const int page = view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
    ASSERT_GT(page, 1);
    ASSERT_LT(page, 19);
    EXPECT_EQ(grid->PageRows(), page);   // the renderer told the grid
    click(0, Qt::NoModifier);
    view->setFocus();
    settle();
    QTest::keyClick(view, Qt::Key_PageDown, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(markedCodes().size(), page + 1);
    EXPECT_EQ(view->currentIndex().row(), page);
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(markedCodes().size(), 20);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("020"));
    EXPECT_EQ(view->currentIndex().row(), 19);
    // A plain PageUp moves without marking more; Shift+Home from a fresh anchor marks up to the first row.
    grid->UnselectAll();
    QTest::keyClick(view, Qt::Key_PageUp);
    settle();
    EXPECT_EQ(markedCodes().size(), 0);
    const int anchor = view->currentIndex().row();
    QTest::keyClick(view, Qt::Key_Home, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(markedCodes().size(), anchor + 1);
    EXPECT_EQ(view->currentIndex().row(), 0);
    save(TQtUIService::Grab(form), QStringLiteral("data_grid_page_range"));
}

// A column that shows the texts of its stored values (a value/text combo) is as wide as its widest text, not as
// the values, and so is a column of a list of captions (stored as their index); a column without such a list keeps
// its field's width.
TEST_F(QtDataGridTest, AColumnOfValueTextsIsAsWideAsItsWidestText)
{
    auto *combo = new TDBComboBox(form);
    const QString longest = QString::fromUtf8("Чака резервни части и одобрение на клиента");
    for (const QString &item :
         {QString::fromUtf8("Болт") + u'\t' + QStringLiteral("001"), longest + u'\t' + QStringLiteral("002")})
        combo->Items()->Add(item);
    combo->SetMapList(true);
    grid->SetColumnEditor(QStringLiteral("Code"), combo);
    auto *captions = new TDBComboBox(form);
    const QString longestCaption =
        QString::fromUtf8("Кредитно известие за продажба по фактура с отстъпка и доставка до склада на клиента");
    for (const QString &item : {QString::fromUtf8("Документ"), longestCaption}) captions->Items()->Add(item);
    grid->SetColumnEditor(QStringLiteral("Name"), captions);
    show();
    EXPECT_EQ(model->index(1, 0).data().toString(), longest);
    EXPECT_GE(view->columnWidth(0), QFontMetrics(view->font()).horizontalAdvance(longest));
    EXPECT_GE(view->columnWidth(1), QFontMetrics(view->font()).horizontalAdvance(longestCaption));
    EXPECT_EQ(view->columnWidth(2), qMax(24, grid->PixelsOfChars(grid->Columns().value(2).DisplayWidth)));
    save(TQtUIService::Grab(form), QStringLiteral("data_grid_value_texts"));
}

TEST_F(QtDataGridTest, TitleImagesAndTheSortArrowAreDrawnInTheTitles)
{
    auto *images = new TImageList(form);
    images->Add(QStringLiteral("dialog-warning"));
    images->Add(QStringLiteral("document-save"));
    grid->SetTitleImageList(images);
    int asked = 0;
    grid->OnCalcTitleImage = [&](TObject *, TField *f, int &image) {
        ++asked;
        image = f && f->FieldName() == QStringLiteral("Qty") ? 0
            : f && f->FieldName() == QStringLiteral("Code")  ? 7
                                                             : -1;
    };
    show();
    auto picture = [&](int column) { return model->headerData(column, Qt::Horizontal, Qt::DecorationRole); };
    EXPECT_GT(asked, 0);
    EXPECT_FALSE(picture(2).value<QPixmap>().isNull());   // Qty: image 0
    EXPECT_FALSE(picture(0).isValid()) << "an index the list lacks shows no picture";
    EXPECT_FALSE(picture(1).isValid());
    QHeaderView *titles = view->horizontalHeader();
    EXPECT_FALSE(titles->isSortIndicatorShown());

    // The client orders the rows by Name: its title carries the arrow; another order moves it.
    cds.SetIndexFieldNames(QStringLiteral("Name"));
    settle();
    EXPECT_TRUE(titles->isSortIndicatorShown());
    EXPECT_EQ(titles->sortIndicatorSection(), 1);
    // The arrow has room of its own beside the title: the column is drawn wider, its width in the grid stays.
    const int nameChars = grid->Columns().value(1).DisplayWidth;
    EXPECT_GT(view->columnWidth(1), grid->PixelsOfChars(nameChars));
    EXPECT_EQ(view->columnWidth(0), qMax(24, grid->PixelsOfChars(grid->Columns().value(0).DisplayWidth)));
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("Болт М8"));
    save(TQtUIService::Grab(form), QStringLiteral("data_grid_title_images"));
    cds.SetIndexFieldNames(QStringLiteral("Qty"));
    settle();
    EXPECT_EQ(titles->sortIndicatorSection(), 2);
    cds.SetIndexFieldNames(QString());
    settle();
    EXPECT_FALSE(titles->isSortIndicatorShown());
    EXPECT_EQ(grid->Columns().value(1).DisplayWidth, nameChars);
    EXPECT_EQ(view->columnWidth(1), qMax(24, grid->PixelsOfChars(nameChars)));

    // A click on a title of the plain grid tells the column, title buttons or not.
    QList<int> clicked;
    grid->OnTitleClick = [&](TObject *, int column) { clicked << column; };
    ASSERT_FALSE(grid->TitleButtons());
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(2) + 5, 5));
    settle();
    EXPECT_EQ(clicked, QList<int>{2});

    // A handler that fails leaves the title without a picture; without a list no handler is asked.
    grid->OnCalcTitleImage = [](TObject *, TField *, int &) { throw Exception(QStringLiteral("broken")); };
    EXPECT_FALSE(picture(2).isValid());
    grid->SetTitleImageList(nullptr);
    asked = 0;
    grid->OnCalcTitleImage = [&](TObject *, TField *, int &image) {
        ++asked;
        image = 0;
    };
    EXPECT_FALSE(picture(2).isValid());
    EXPECT_EQ(asked, 0);
}

TEST_F(QtDataGridTest, ColumnsOwnColoursAndAlignmentAreDrawn)
{
    grid->SetColumnColor(QStringLiteral("Name"), clCream);
    grid->SetColumnAlignment(QStringLiteral("Code"), taCenter);
    grid->SetColumnAlignment(QStringLiteral("Qty"), taLeftJustify);
    // Rows with more than 12 pieces get a red text from the cell-colour event.
    grid->OnCalcCellColors = [](TObject *, TField *f, TGridDrawState, bool highlight, TFont *font, TBrush *) {
        if (!highlight && f->DataSet()->FieldByName(QStringLiteral("Qty"))->AsFloat() > 12) font->SetColor(clRed);
    };
    show();
    EXPECT_EQ(model->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), qtconv::ToQColor(clCream));
    EXPECT_EQ(model->index(1, 0).data(Qt::BackgroundRole), QVariant());
    EXPECT_EQ(model->index(1, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    EXPECT_EQ(model->index(1, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
    EXPECT_EQ(model->index(4, 1).data(Qt::ForegroundRole).value<QColor>(), qtconv::ToQColor(clRed));
    EXPECT_EQ(model->index(1, 1).data(Qt::ForegroundRole), QVariant());
    save(TQtUIService::Grab(form), QStringLiteral("data_grid_column_colours"));
}

TEST_F(QtDataGridTest, TheUsersColumnMovesAndWidthsReachTheGrid)
{
    show();
    QList<int> widths;
    QList<QPair<int, int>> moves;
    grid->OnColWidthChanged = [&](TObject *, int column) { widths << column; };
    grid->OnColumnMoved = [&](TObject *, int from, int to) { moves << qMakePair(from, to); };
    QHeaderView *header = view->horizontalHeader();
    header->moveSection(0, 2);
    settle();
    EXPECT_EQ(moves, (QList<QPair<int, int>>{{0, 2}}));
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(titles, (QStringList{"Name", "Qty", "Code"}));
    for (int c = 0; c < model->columnCount(); ++c) EXPECT_EQ(header->visualIndex(c), c);   // drawn in the model's order
    const int cw = view->fontMetrics().averageCharWidth();
    header->resizeSection(1, 20 * cw + 10);
    settle();
    EXPECT_EQ(widths, QList<int>{1});
    EXPECT_EQ(grid->Columns()[1].DisplayWidth, 20);
}

TEST_F(QtDataGridTest, AColourHandlerThatChangesTheColumnsIsAppliedAfterThePaint)
{
    // As a screen marks a read-only field's column read-only while drawing it.
    grid->OnCalcCellColors = [this](TObject *, TField *f, TGridDrawState, bool, TFont *font, TBrush *) {
        if (f->FieldName() != QLatin1String("Qty")) return;
        if (!grid->ColumnReadOnly(QStringLiteral("Qty"))) grid->SetColumnReadOnly(QStringLiteral("Qty"), true);
        font->SetColor(clGray);
    };
    grid->SetReadOnly(false);
    show();
    view->viewport()->repaint();
    settle();
    EXPECT_TRUE(grid->ColumnReadOnly(QStringLiteral("Qty")));
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_FALSE(model->flags(model->index(model->CurrentRow(), 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(model->CurrentRow(), 1)) & Qt::ItemIsEditable);
}

}   // namespace

namespace {

TEST(GridHintTextTest, LinesBreakAtWordsAndStopAtTheHeight)
{
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    const QFontMetrics fm(font);
    const QString text = QStringLiteral("Доставка до склад Пловдив всеки вторник и четвъртък");
    TGridHintInfo plain;
    EXPECT_EQ(GridHintText(text, plain, fm), text);
    TGridHintInfo wrapped;
    wrapped.WordWrap = true;
    wrapped.MaxWidth = fm.horizontalAdvance(QStringLiteral("Доставка до склад"));
    const QStringList lines = GridHintText(text, wrapped, fm).split('\n');
    ASSERT_GE(lines.size(), 3);
    for (const QString &l : lines) EXPECT_LE(fm.horizontalAdvance(l), wrapped.MaxWidth) << l.toStdString();
    EXPECT_EQ(lines.join(' '), text);   // no word lost or split
    wrapped.MaxHeight = 2 * fm.lineSpacing();
    const QStringList cut = GridHintText(text, wrapped, fm).split('\n');
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut[1].endsWith("..."));
    // A word longer than the width keeps a line of its own.
    wrapped.MaxHeight = 0;
    wrapped.MaxWidth = 5;
    EXPECT_EQ(GridHintText(QStringLiteral("дълга дума"), wrapped, fm), QStringLiteral("дълга\nдума"));
}

}   // namespace

TEST_F(QtDataGridTest, ACellWhoseTextIsCutShowsItAsAHintShapedByTheGrid)
{
    grid->SetColumnWidth(QStringLiteral("Name"), 3);
    int asked = 0;
    grid->OnCreateHintWindow = [&](TObject *, TObject *, TField *f, const TRect &, bool &wrap, int &w, int &,
                                   bool &def) {
        ++asked;
        wrap = true;
        w = 400;
        def = f->FieldName() != QLatin1String("Code");
    };
    show();
    auto hintAt = [&](int row, int column) {
        const QRect r = view->visualRect(model->index(row, column));
        QHelpEvent help(QEvent::ToolTip, r.center(), view->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(view->viewport(), &help);
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        settle(450);   // a hint goes after its hiding delay
        return text;
    };
    EXPECT_EQ(hintAt(1, 1), QStringLiteral("Гайка М8"));   // cut: shown
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(hintAt(1, 2), QString());   // fits: no hint, the event not asked
    EXPECT_EQ(asked, 1);
    // A column is never narrower than its title: a short title lets the column cut its texts.
    cds.FieldByName(QStringLiteral("Code"))->SetDisplayLabel(QStringLiteral("К"));
    grid->SetColumnWidth(QStringLiteral("Code"), 1);
    settle();
    EXPECT_EQ(hintAt(1, 0), QString());   // the event refused the default hint
    EXPECT_EQ(asked, 2);
}

TEST_F(QtDataGridTest, TheCurrentRowIsReadableWhileTheWindowIsInactive)
{
    show();
    click(2, Qt::NoModifier);
    // Another window takes the activation: the grid's window is inactive.
    auto *other = new TForm(nullptr);
    other->SetBounds(600, 0, 200, 120);
    other->Show();
    ASSERT_TRUE(waitUntil([this] { return !view->isActiveWindow(); }, "the grid's window inactive"));
    const QRect row = view->visualRect(model->index(2, 1)).united(view->visualRect(model->index(2, 0)));
    const QImage img = view->viewport()->grab().toImage();
    save(img, QStringLiteral("grid_inactive_current_row"));
    const QColor background = img.pixelColor(row.right() - 2, row.center().y());
    int contrast = 0;
    for (int x = row.left(); x < row.right(); ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            contrast = qMax(contrast, qAbs(qGray(img.pixel(x, y)) - qGray(background.rgb())));
    EXPECT_GT(contrast, 100) << "the current row's text stands out from its highlight";
    EXPECT_EQ(view->palette().color(QPalette::Inactive, QPalette::Highlight),
              view->palette().color(QPalette::Active, QPalette::Highlight));
    other->Free();
}
}
