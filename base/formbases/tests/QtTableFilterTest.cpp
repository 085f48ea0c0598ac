// The table filter window drawn by the Qt renderer and worked through real window events: rows entered with the
// mouse and the keyboard in the row editor and the grid, a row added and deleted, the date of a date row picked
// in the drop-down calendar, "Филтрирай" handing the filter to the screen, and the window closed by its close
// button and by Escape, with no window left (pictures in <build>/screenshots).
#include "base/formbases/uDateSelectorForm.h"
#include "base/formbases/uTableFilter.h"

#include "base/forms/Base.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtGui/QImage>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolButton>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtTableFilterTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

Variant description(const char *name, const char *caption, const char *type)
{
    TVariantArray d(17);
    for (auto &v : d) v = Variant(QString());
    d[0] = Variant(QString::fromUtf8(name));
    d[1] = Variant(QString::fromUtf8(caption));
    d[2] = Variant(QString::fromUtf8(type));
    d[3] = Variant(QStringLiteral("0"));
    d[6] = Variant(QStringLiteral("1"));
    d[13] = Variant(QStringLiteral("c.") + QString::fromUtf8(name));
    return Variant(d);
}

int openWindows()
{
    int n = 0;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfTableFilter *>(Screen()->Forms(i)); f && !f->Destroying()) ++n;
    return n;
}

TfDateSelectorForm *openPicker()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<TfDateSelectorForm *>(Screen()->Forms(i)); f && !f->Destroying()) return f;
    return nullptr;
}

class QtTableFilterTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        owner = New<TForm>(nullptr);
        owner->SetBounds(40, 40, 640, 420);
        owner->SetCaption(QStringLiteral("Контрагенти"));
        owner->Show();
        // The window manager maps and focuses the screen before the filter window opens over it: a focus it gives
        // the screen late would take the filter window's away under the first click.
        EXPECT_TRUE(
            waitUntil([this] { return realevents::IsWindowShown(owner) && realevents::ActiveWindowForm() == owner; },
                      "the screen shown and active"));
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        settle();
        QtTest::TearDown();
    }
    TfTableFilter *open()
    {
        auto *w = New<TfTableFilter>(owner);
        w->OleFieldDescr = VarArrayOf({description("Name", "Име", "0"), description("City_Name", "Град", "0"),
                                       description("Blocked", "Блокиран", "4"), description("DocDate", "Дата", "7")});
        w->lcPblFilter = VarArrayOf({VarArrayOf({Variant("c.Name"), Variant("LIKE"), Variant("%ООД%"), Variant("")})});
        w->InitStrGrid();
        w->DoShowTableFilter();
        w->SetBounds(80, 80, 520, 320);
        // Shown, focused and at its size: the window manager has settled it, as a user sees it before clicking.
        EXPECT_TRUE(waitUntil(
            [w] {
                const QWidget *window = TQtUIService::WindowOf(w);
                return realevents::IsWindowShown(w) && realevents::ActiveWindowForm() == w && window &&
                    window->size() == QSize(520, 320);
            },
            "the window shown"));
        settle();
        return w;
    }
    // A click in the middle of a grid cell.
    static bool clickCell(TStringGrid *grid, int col, int row)
    {
        auto *table = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(grid));
        if (!table) return false;
        return realevents::ClickCell(table, table->model()->index(row, col));
    }
    TForm *owner = nullptr;
};
}

TEST_F(QtTableFilterTest, RowsAreEnteredByMouseAndKeysAndTheWindowIsDrawn)
{
    TfTableFilter *w = open();
    TStringGrid *g = w->sgMain;
    EXPECT_EQ(g->Rows(1).mid(0, 3), (QStringList{"Име", w->SlOperators.value(0), "%ООД%"}));
    // A new criterion by the button: the row above is joined by "and", the editor shows the new row.
    ASSERT_TRUE(realevents::Click(w->btnNewKriteria));
    settle();
    EXPECT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Cells(3, 1), w->SlUnions.value(1));
    // The field is chosen in the editor's list by keys, the value typed.
    auto *fieldBox = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(w->cbxField));
    ASSERT_NE(fieldBox, nullptr);
    ASSERT_TRUE(realevents::Click(w->cbxField));
    settle();
    if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    ASSERT_TRUE(waitFocus(fieldBox));
    // The list: "", "Блокиран", "Град", "Дата", "Име".
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(realevents::PressKey(w, Qt::Key_Down));
    settle();
    EXPECT_EQ(g->Cells(0, 2), "Град");
    EXPECT_EQ(g->Cells(1, 2), "=");
    auto *valueBox = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(w->cbxValue));
    ASSERT_NE(valueBox, nullptr);
    ASSERT_TRUE(realevents::Click(w->cbxValue));
    ASSERT_TRUE(waitFocus(valueBox));
    typeText(valueBox, QStringLiteral("Варна"));
    settle();
    EXPECT_EQ(g->Cells(2, 2), "Варна");
    // Down on the last row of the grid adds a row; Delete takes it away again.
    ASSERT_TRUE(clickCell(g, 0, 2));
    settle();
    EXPECT_EQ(w->ActiveControl(), g);
    ASSERT_TRUE(realevents::PressKey(w, Qt::Key_Down));
    settle();
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Row(), 3);
    ASSERT_TRUE(realevents::PressKey(w, Qt::Key_Delete));
    settle();
    EXPECT_EQ(g->RowCount(), 3);

    // A date row: the "..." button drops the calendar under the value; Enter writes the date into the row.
    ASSERT_TRUE(realevents::Click(w->btnNewKriteria));
    settle();
    ASSERT_TRUE(waitFocus(fieldBox));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(realevents::PressKey(w, Qt::Key_Down));
    settle();
    EXPECT_EQ(g->Cells(0, 3), "Дата");
    EXPECT_TRUE(w->btnValue->Visible());
    ASSERT_TRUE(realevents::Click(w->btnValue));
    ASSERT_TRUE(waitUntil([] { return openPicker() && realevents::IsWindowShown(openPicker()); }, "the calendar"));
    TfDateSelectorForm *picker = openPicker();
    settle(60);
    save(TQtUIService::Grab(picker), QStringLiteral("tablefilter_calendar"));
    ASSERT_TRUE(waitFocus(TQtUIService::WidgetOf(picker->Calendar->sgDays)));
    const TDateTime today = picker->Calendar->Date();
    ASSERT_TRUE(realevents::PressKey(picker, Qt::Key_Down));
    ASSERT_TRUE(realevents::PressKey(picker, Qt::Key_Return));
    ASSERT_TRUE(waitUntil([] { return openPicker() == nullptr; }, "the calendar closed"));
    EXPECT_EQ(g->Cells(2, 3), FormatDateTime("dd/mm/yyyy", today + 7));

    settle(60);
    const QImage picture = TQtUIService::Grab(w);
    EXPECT_FALSE(picture.isNull());
    save(picture, QStringLiteral("tablefilter_window"));

    // "Филтрирай" hands the rows over and closes the window.
    ASSERT_TRUE(realevents::Click(w->btnOk));
    ASSERT_TRUE(waitUntil([] { return openWindows() == 0; }, "the window closed"));
}

TEST_F(QtTableFilterTest, CellsAreChosenFromTheirListsInTheGridAndDeleteInACellDeletesText)
{
    TfTableFilter *w = open();
    TStringGrid *g = w->sgMain;
    auto *table = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(g));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(realevents::Click(w->btnNewKriteria));
    ASSERT_TRUE(waitUntil([g] { return g->Row() == 2; }, "the new criterion's row"));
    // The field by mouse: a double click on the cell drops its list down, a click on an item chooses it.
    ASSERT_TRUE(qtinput::DoubleClick(TQtSpot{table->viewport(), table->visualItemRect(table->item(2, 0))}));
    QComboBox *box = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            box = table->viewport()->findChild<QComboBox *>();
            return box && box->view()->isVisible();
        },
        "the field list"));
    EXPECT_FALSE(box->isEditable());
    const int at = box->findText(QStringLiteral("Дата"));
    ASSERT_GE(at, 0);
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(realevents::ClickWidget(list->viewport(), list->visualRect(list->model()->index(at, 0)).center()));
    ASSERT_TRUE(waitUntil([&] { return g->Cells(0, 2) == QStringLiteral("Дата"); }, "the field chosen"));
    // The date's value cell has a "..." button: it drops the calendar down.
    ASSERT_TRUE(clickCell(g, 2, 2));
    settle();
    ASSERT_TRUE(realevents::PressKey(w, Qt::Key_F2));
    QToolButton *button = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            button = table->viewport()->findChild<QToolButton *>(QStringLiteral("cellButton"));
            return button && button->isVisible();
        },
        "the value's button"));
    ASSERT_TRUE(realevents::ClickWidget(button));
    ASSERT_TRUE(waitUntil([] { return openPicker() && realevents::IsWindowShown(openPicker()); }, "the calendar"));
    openPicker()->Close();
    ASSERT_TRUE(waitUntil([] { return openPicker() == nullptr; }, "the calendar closed"));

    // Delete while a value is typed deletes a character; the rows stay.
    ASSERT_TRUE(clickCell(g, 2, 1));
    settle();
    ASSERT_TRUE(realevents::PressKey(w, Qt::Key_F2));
    settle();
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->setCursorPosition(0);
    const int rows = g->RowCount();
    ASSERT_TRUE(realevents::PressKey(w, Qt::Key_Delete));
    settle();
    EXPECT_EQ(edit->text(), QStringLiteral("ООД%"));
    EXPECT_EQ(g->RowCount(), rows);
    ASSERT_TRUE(realevents::PressKey(w, Qt::Key_Return));
    settle();
    EXPECT_EQ(g->Cells(2, 1), QStringLiteral("ООД%"));
    EXPECT_EQ(g->RowCount(), rows);
}

TEST_F(QtTableFilterTest, TheCloseButtonAndEscapeCloseTheWindowAndLeaveNoWindow)
{
    struct Case {
        const char *how;
        std::function<bool(TfTableFilter *)> close;
    } cases[] = {
        {"the close button", [](TfTableFilter *w) { return realevents::PressCloseButton(w); }},
        {"Escape in the grid",
         [](TfTableFilter *w) {
             return waitFocus(TQtUIService::WidgetOf(w->sgMain)) && realevents::PressKey(w, Qt::Key_Escape);
         }},
        {"Escape in the row editor",
         [](TfTableFilter *w) {
             return waitFocus(TQtUIService::WidgetOf(w->cbxValue)) && realevents::PressKey(w, Qt::Key_Escape);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        uTableFilter::FieldCaption = QStringLiteral("Град");
        uTableFilter::fieldValue = QStringLiteral("Русе");
        TfTableFilter *w = open();
        EXPECT_EQ(w->sgMain->Rows(2).mid(0, 3), (QStringList{"Град", "=", "Русе"}));
        ASSERT_TRUE(c.close(w));
        ASSERT_TRUE(waitUntil([] { return openWindows() == 0; }, "the window closed"));
        EXPECT_TRUE(uTableFilter::FieldCaption.isEmpty());
        EXPECT_EQ(openPicker(), nullptr);
    }
}

}   // namespace QtTableFilterTestUnit
