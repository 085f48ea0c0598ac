// The grids' in-place editing under a real window manager, driven by real mouse and key events: Tab and Shift+Tab
// pass a read-only column of a data grid without changing its columns, a decimal typed with a comma or a point is
// taken, a shortcut pressed while a cell is being typed works on the typed value; a string grid's pick-list cell
// takes a choice by mouse, by keys and by typed letters (and only a choice from the list), its "..." button runs the
// grid's handler, a check box cell is ticked by a click and by Space, and Delete in a cell's editor deletes text,
// never reaching the grid's key handler.
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/qt/QtCellButton.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtGridEditorsTestUnit {

namespace re = realevents;

namespace {

class GridEditors : public QtTest {
protected:
    void TearDown() override
    {
        if (form) form->Free();
        re::ProcessPending();
        QtTest::TearDown();
    }
    void showForm()
    {
        form->Show();
        ASSERT_TRUE(waitUntil([this] { return re::IsWindowShown(form); }, "the window shown"));
        QApplication::setActiveWindow(re::WindowOf(form));
        settle(30);
    }
    // Keys as the keyboard types them.
    void type(const QString &text)
    {
        for (QChar c : text) {
            re::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
            re::ProcessPending();
        }
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        re::PressKey(form, key, modifiers);
        re::ProcessPending();
    }
    TForm *form = nullptr;
};

// A list of stock lines: Name and Qty are typed, Code is read-only.
class DataGridEditors : public GridEditors {
protected:
    void SetUp() override
    {
        GridEditors::SetUp();
        cds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 30);
        cds.AddFieldDef(QStringLiteral("Code"), TFieldType::ftString, 10);
        cds.AddFieldDef(QStringLiteral("Qty"), TFieldType::ftFloat);
        cds.CreateDataSet();
        for (int i = 0; i < 3; ++i) {
            cds.Append();
            cds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Болт %1").arg(i + 1));
            cds.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("C%1").arg(i + 1));
            cds.FieldByName(QStringLiteral("Qty"))->SetAsFloat(i + 1);
            cds.Post();
        }
        cds.First();
        cds.FieldByName(QStringLiteral("Code"))->SetReadOnly(true);
        src.SetDataSet(&cds);
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 520, 260);
        form->SetCaption(QStringLiteral("Редове"));
        grid = new TwwDBGrid(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetDataSource(&src);
        showForm();
        view = DataGridViewOf(grid);
        ASSERT_NE(view, nullptr);
        view->setFocus();
        re::ProcessPending();
    }
    void TearDown() override
    {
        GridEditors::TearDown();
        form = nullptr;
    }
    // Clicks the cell of the current record in a column.
    void clickCell(int column)
    {
        const QRect r = view->visualRect(view->model()->index(grid->CurrentRow(), column));
        ASSERT_TRUE(re::ClickWidget(view->viewport(), r.center()));
        re::ProcessPending();
    }
    QString shownField() const { return grid->SelectedField() ? grid->SelectedField()->FieldName() : QString(); }

    TClientDataSet cds;
    TDataSource src;
    TwwDBGrid *grid = nullptr;
    QTableView *view = nullptr;
};

TEST_F(DataGridEditors, TabAndShiftTabPassAReadOnlyColumnAndKeepTheColumns)
{
    // Entering a column the way a screen does it: a read-only column is marked in the grid's column list.
    grid->OnColEnter = [this](TObject *) {
        TField *f = grid->SelectedField();
        if (f && f->ReadOnly()) grid->SetColumnReadOnly(f->FieldName(), true);
    };
    clickCell(0);
    ASSERT_EQ(shownField(), "Name");
    press(Qt::Key_Tab);
    EXPECT_EQ(shownField(), "Qty");
    EXPECT_EQ(grid->ColumnCount(), 3);
    EXPECT_EQ(view->model()->columnCount(), 3);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(shownField(), "Name");
    EXPECT_EQ(grid->ColumnCount(), 3);
    // Past the row's last typed column Tab goes on to the next row's first.
    const int row = grid->CurrentRow();
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    EXPECT_EQ(shownField(), "Name");
    EXPECT_EQ(grid->CurrentRow(), row + 1);
    // The read-only column is still reachable by a click.
    clickCell(1);
    EXPECT_EQ(shownField(), "Code");
    EXPECT_EQ(view->model()->columnCount(), 3);
}

TEST_F(DataGridEditors, ADecimalTypedWithACommaOrAPointIsTaken)
{
    const struct {
        const char *typed;
        double value;
    } cases[] = {{"1,81", 1.81}, {"2.5", 2.5}, {"37", 37}};
    for (const auto &c : cases) {
        clickCell(2);
        press(Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit *>(editor)) << c.typed;
        qobject_cast<QLineEdit *>(editor)->selectAll();
        type(QString::fromLatin1(c.typed));
        press(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(cds.FieldByName(QStringLiteral("Qty"))->AsFloat(), c.value) << c.typed;
        if (cds.State() == dsEdit) cds.Post();
    }
}

TEST_F(DataGridEditors, AShortcutPressedWhileACellIsTypedWorksOnTheTypedValue)
{
    auto *actions = new TActionList(form);
    auto *save = new TAction(actions);
    save->SetActionList(actions);
    save->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+S")));
    double saved = -1;
    save->OnExecute = [&](TObject *) {
        saved = cds.FieldByName(QStringLiteral("Qty"))->AsFloat();
        if (cds.State() == dsEdit) cds.Post();
    };
    clickCell(2);
    press(Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    type(QStringLiteral("7,5"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(saved, 7.5);
    EXPECT_EQ(cds.State(), dsBrowse);
    // The editor is closed: nothing is written again after the save.
    settle();
    EXPECT_EQ(view->viewport()->findChild<QLineEdit *>(), nullptr);
    EXPECT_EQ(cds.State(), dsBrowse);
}

// A column edited with a list and one edited with a chooser (a combo box without items whose drop-down runs a
// handler) show their buttons on every row at rest; one click on the button opens the list, or runs the chooser.
TEST_F(DataGridEditors, ListAndChooserCellsShowTheirButtonsAtRestAndOneClickOpensThem)
{
    auto *list = new TDBComboBox(form);
    list->SetVisible(false);
    list->SetParent(form);
    list->SetStyle(csDropDownList);
    for (const char *item : {"Болт 1", "Винт", "Шайба"}) list->Items()->Add(QString::fromUtf8(item));
    list->SetDataSource(&src);
    list->SetDataField(QStringLiteral("Name"));
    grid->SetColumnEditor(QStringLiteral("Name"), list);
    auto *chooser = new TDBComboBox(form);
    chooser->SetVisible(false);
    chooser->SetParent(form);
    chooser->SetDataSource(&src);
    chooser->SetDataField(QStringLiteral("Qty"));
    int chosen = 0;
    chooser->OnDropDown = [&](TObject *) { ++chosen; };
    grid->SetColumnEditor(QStringLiteral("Qty"), chooser);
    re::ProcessPending();
    settle(50);

    auto *model = view->model();
    const int nameCol = 0, codeCol = 1, qtyCol = 2;
    ASSERT_EQ(model->headerData(nameCol, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // Drawn at rest on a row that is not the current one: each button's square differs from the same square drawn
    // without the column's editor, and an arrow differs from "...".
    auto squares = [&] {
        const QImage picture = view->viewport()->grab().toImage();
        QList<QImage> out;
        for (int column : {nameCol, qtyCol})
            out << picture.copy(qtcell::ButtonRect(view->visualRect(model->index(2, column))).adjusted(2, 2, -2, -2));
        return out;
    };
    save(view->viewport()->grab().toImage(), QStringLiteral("data-grid-cell-buttons"));
    const QList<QImage> withButtons = squares();
    grid->SetColumnEditor(QStringLiteral("Name"), nullptr);
    grid->SetColumnEditor(QStringLiteral("Qty"), nullptr);
    settle(50);
    const QList<QImage> without = squares();
    EXPECT_NE(withButtons.at(0), without.at(0)) << "the list's arrow";
    EXPECT_NE(withButtons.at(1), without.at(1)) << "the chooser's button";
    EXPECT_NE(withButtons.at(0), withButtons.at(1)) << "an arrow is no \"...\"";
    grid->SetColumnEditor(QStringLiteral("Name"), list);
    grid->SetColumnEditor(QStringLiteral("Qty"), chooser);
    settle(50);
    (void)codeCol;

    // One click on the list's button of the second row: that row is the current one and its list is open.
    const QRect nameCell = view->visualRect(model->index(1, nameCol));
    ASSERT_TRUE(re::ClickWidget(view->viewport(), qtcell::ButtonRect(nameCell).center()));
    QComboBox *box = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            box = view->viewport()->findChild<QComboBox *>();
            return box && box->view()->isVisible();
        },
        "the list dropped down"));
    EXPECT_EQ(cds.RecNo(), 2);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !view->viewport()->findChild<QComboBox *>(); }, "the editor closed"));

    // One click on the chooser's button runs the chooser once.
    const QRect qtyCell = view->visualRect(model->index(1, qtyCol));
    ASSERT_TRUE(re::ClickWidget(view->viewport(), qtcell::ButtonRect(qtyCell).center()));
    ASSERT_TRUE(waitUntil([&] { return chosen > 0; }, "the chooser run"));
    settle(50);
    EXPECT_EQ(chosen, 1);
    // A click on the cell's text opens nothing.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !view->viewport()->findChild<QComboBox *>(); }, "the editor closed"));
    ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(model->index(0, qtyCol)).topLeft() + QPoint(4, 4)));
    settle(100);
    EXPECT_EQ(chosen, 1);
}

// A string grid of three columns: a pick list (only its items), a text with a "..." button, plain text.
class StringGridEditors : public GridEditors {
protected:
    void SetUp() override
    {
        GridEditors::SetUp();
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 480, 240);
        form->SetCaption(QStringLiteral("Критерии"));
        grid = new TStringGrid(form);
        grid->SetParent(form);
        grid->SetAlign(alClient);
        grid->SetColCount(3);
        grid->SetRowCount(3);
        grid->SetFixedCols(0);
        grid->SetOptions(grid->Options() | goEditing);
        for (int c = 0; c < 3; ++c) grid->SetColWidths(c, 140);
        grid->OnGetCellEditor = [](TObject *, int ACol, int, TCellEditor &Editor) {
            if (ACol == 0) {
                Editor.Kind = TCellEditorKind::PickList;
                Editor.Items = {QStringLiteral("Име"), QStringLiteral("Код"), QStringLiteral("Дата")};
                Editor.ListOnly = true;
            } else if (ACol == 1) {
                Editor.Kind = TCellEditorKind::Ellipsis;
            }
        };
        grid->OnCellButtonClick = [this](TObject *, int ACol, int ARow) {
            buttons << QStringLiteral("%1,%2").arg(ACol).arg(ARow);
            grid->SetCells(ACol, ARow, QStringLiteral("избрано"));
        };
        grid->OnSetEditText = [this](TObject *, int ACol, int ARow, const QString &Value) {
            typed << QStringLiteral("%1,%2=%3").arg(ACol).arg(ARow).arg(Value);
        };
        grid->OnKeyDown = [this](TObject *, Word &Key, TShiftState) {
            if (Key == VK_DELETE) ++gridDeletes;
        };
        showForm();
        table = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(grid));
        ASSERT_NE(table, nullptr);
        table->setFocus();
        re::ProcessPending();
    }
    void TearDown() override
    {
        GridEditors::TearDown();
        form = nullptr;
    }
    void clickCell(int col, int row)
    {
        ASSERT_TRUE(re::ClickWidget(table->viewport(), table->visualItemRect(table->item(row, col)).center()));
        re::ProcessPending();
    }
    // The drop-down of the cell being edited, once it is open.
    QComboBox *openList()
    {
        QComboBox *box = nullptr;
        waitUntil(
            [&] {
                box = table->viewport()->findChild<QComboBox *>();
                return box && box->view()->isVisible();
            },
            "the list dropped down");
        return box;
    }

    TStringGrid *grid = nullptr;
    QTableWidget *table = nullptr;
    QStringList buttons, typed;
    int gridDeletes = 0;
};

TEST_F(StringGridEditors, APickListCellTakesAChoiceByMouse)
{
    ASSERT_TRUE(qtinput::DoubleClick(TQtSpot{table->viewport(), table->visualItemRect(table->item(1, 0))}));
    re::ProcessPending();
    QComboBox *box = openList();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEditable()) << "only the list's items";
    EXPECT_EQ(box->count(), 3);
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(re::ClickWidget(list->viewport(), list->visualRect(list->model()->index(2, 0)).center()));
    ASSERT_TRUE(waitUntil([this] { return grid->Cells(0, 1) == QStringLiteral("Дата"); }, "the choice in the cell"));
    EXPECT_EQ(typed, QStringList{QStringLiteral("0,1=Дата")});
    EXPECT_TRUE(waitUntil([this] { return !table->viewport()->findChild<QComboBox *>(); }, "the editor closed"));
}

TEST_F(StringGridEditors, APickListCellTakesAChoiceByKeys)
{
    grid->SetCells(0, 2, QStringLiteral("Име"));
    clickCell(0, 2);
    press(Qt::Key_F2);
    QComboBox *box = openList();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("Име"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return grid->Cells(0, 2) == QStringLiteral("Код"); }, "the choice in the cell"))
        << grid->Cells(0, 2).toStdString();
}

// Letters typed on a list-only cell open its editor and search its closed list, each letter going on into the same
// search (the first letter is not lost, the second does not start a search of its own); Enter writes the choice.
TEST_F(StringGridEditors, LettersTypedOnAListOnlyCellChooseTheItemTheyStart)
{
    grid->OnGetCellEditor = [](TObject *, int, int, TCellEditor &Editor) {
        Editor.Kind = TCellEditorKind::PickList;
        Editor.Items = {QStringLiteral("Дата"), QStringLiteral("Двигател"), QStringLiteral("Код")};
        Editor.ListOnly = true;
    };
    clickCell(0, 1);
    type(QStringLiteral("Дв"));
    QComboBox *box = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            box = table->viewport()->findChild<QComboBox *>();
            return box && box->isVisible();
        },
        "the editor open"))
        << grid->Cells(0, 1).toStdString();
    ASSERT_TRUE(waitUntil([&] { return box->currentText() == QStringLiteral("Двигател"); }, "the typed item"))
        << box->currentText().toStdString();
    EXPECT_FALSE(box->view()->isVisible()) << "typing searches the closed list";
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return grid->Cells(0, 1) == QStringLiteral("Двигател"); }, "the choice in the cell"))
        << grid->Cells(0, 1).toStdString();
    EXPECT_EQ(typed.last(), QStringLiteral("0,1=Двигател"));
    EXPECT_TRUE(waitUntil([this] { return !table->viewport()->findChild<QComboBox *>(); }, "the editor closed"));
}

TEST_F(StringGridEditors, TheEllipsisButtonRunsTheGridsHandler)
{
    clickCell(1, 1);
    press(Qt::Key_F2);
    QToolButton *button = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            button = table->viewport()->findChild<QToolButton *>(QStringLiteral("cellButton"));
            return button && button->isVisible();
        },
        "the button shown"))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    type(QStringLiteral("ab"));
    ASSERT_TRUE(re::ClickWidget(button));
    ASSERT_TRUE(waitUntil([this] { return !buttons.isEmpty(); }, "the handler run"));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("1,1")});
    // What was typed was written before the handler ran, and what the handler wrote is shown.
    EXPECT_EQ(typed, QStringList{QStringLiteral("1,1=ab")});
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("избрано"));
    EXPECT_TRUE(waitUntil([this] { return table->item(1, 1)->text() == QStringLiteral("избрано"); }, "drawn"));
}

// The pick-list and "..." cells show their buttons at rest, on every row; one click on the list's arrow drops the
// list down, one click on "..." runs the grid's handler; a click on the text beside them opens neither.
TEST_F(StringGridEditors, ListAndEllipsisCellsShowTheirButtonsAtRestAndOneClickOpensThem)
{
    const QImage picture = table->viewport()->grab().toImage();
    save(picture, QStringLiteral("string-grid-cell-buttons"));
    auto square = [&](int col) {
        return picture.copy(qtcell::ButtonRect(table->visualItemRect(table->item(2, col))).adjusted(2, 2, -2, -2));
    };
    EXPECT_NE(square(0), square(2)) << "the list's arrow";
    EXPECT_NE(square(1), square(2)) << "the \"...\" button";
    EXPECT_NE(square(0), square(1));

    ASSERT_TRUE(re::ClickWidget(table->viewport(), table->visualItemRect(table->item(1, 2)).center()));
    ASSERT_TRUE(re::ClickWidget(table->viewport(), table->visualItemRect(table->item(2, 1)).topLeft() + QPoint(4, 4)));
    settle(100);
    EXPECT_TRUE(buttons.isEmpty()) << "a click on the text is no click on the button";

    ASSERT_TRUE(
        re::ClickWidget(table->viewport(), qtcell::ButtonRect(table->visualItemRect(table->item(2, 1))).center()));
    ASSERT_TRUE(waitUntil([this] { return !buttons.isEmpty(); }, "the handler run"));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("1,2")});

    ASSERT_TRUE(
        re::ClickWidget(table->viewport(), qtcell::ButtonRect(table->visualItemRect(table->item(1, 0))).center()));
    QComboBox *box = openList();
    ASSERT_NE(box, nullptr);
    QAbstractItemView *items = box->view();
    ASSERT_TRUE(re::ClickWidget(items->viewport(), items->visualRect(items->model()->index(1, 0)).center()));
    ASSERT_TRUE(waitUntil([this] { return grid->Cells(0, 1) == QStringLiteral("Код"); }, "the choice in the cell"));
}

// A check box cell: ticked while it holds its checked text; a click on the box and Space write the other text
// through the grid's typing handler; in a grid that is not edited the box shows the text and a click changes nothing.
TEST_F(StringGridEditors, ACheckBoxCellIsTickedByAClickAndBySpace)
{
    grid->OnGetCellEditor = [](TObject *, int ACol, int, TCellEditor &Editor) {
        if (ACol != 2) return;
        Editor.Kind = TCellEditorKind::CheckBox;
        Editor.CheckedValue = QStringLiteral("Да");
        Editor.UncheckedValue = QStringLiteral("Не");
    };
    grid->SetCells(2, 1, QStringLiteral("Не"));
    grid->SetCells(2, 2, QStringLiteral("Да"));
    ASSERT_TRUE(waitUntil([this] { return table->item(2, 2)->checkState() == Qt::Checked; }, "the ticked box drawn"));
    EXPECT_EQ(table->item(1, 2)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(table->item(1, 2)->text().isEmpty()) << "the box alone, not its text";

    const QRect cell = table->visualItemRect(table->item(1, 2));
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.rect = cell;
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
    ASSERT_TRUE(re::ClickWidget(table->viewport(), box.center()));
    ASSERT_TRUE(waitUntil([this] { return grid->Cells(2, 1) == QStringLiteral("Да"); }, "ticked by the click"))
        << grid->Cells(2, 1).toStdString();
    EXPECT_EQ(typed, QStringList{QStringLiteral("2,1=Да")});
    EXPECT_EQ(table->viewport()->findChild<QLineEdit *>(), nullptr) << "no text editor over the box";

    clickCell(2, 2);
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([this] { return grid->Cells(2, 2) == QStringLiteral("Не"); }, "unticked by Space"));
    EXPECT_EQ(typed.last(), QStringLiteral("2,2=Не"));

    // Not edited: the box follows the text, the click is refused.
    grid->SetOptions(grid->Options() & ~goEditing);
    ASSERT_TRUE(waitUntil([this] { return table->item(1, 2)->checkState() == Qt::Checked; }, "redrawn"));
    ASSERT_TRUE(re::ClickWidget(table->viewport(), box.center()));
    settle(50);
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("Да"));
    EXPECT_EQ(table->item(1, 2)->checkState(), Qt::Checked);
}

TEST_F(StringGridEditors, DeleteInACellsEditorDeletesTextNotReachingTheGrid)
{
    grid->SetCells(2, 1, QStringLiteral("abc"));
    clickCell(2, 1);
    press(Qt::Key_F2);
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->setCursorPosition(0);
    press(Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("bc"));
    EXPECT_EQ(gridDeletes, 0);
    press(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("bc"));
    // Outside the editor Delete is the grid's key.
    press(Qt::Key_Delete);
    EXPECT_EQ(gridDeletes, 1);
}

}   // namespace

}   // namespace QtGridEditorsTestUnit
