// The windows of the declarations' files through real window events against the real application server: each
// opened as the menu opens it, worked by the mouse and the keyboard, closed by its close button and by Esc, nothing
// left behind: the Intrastat journals, the declaration's dialog (its required labels red until filled), the credit
// register's setup (its layout grids worked by keys) and register lists, the GL report list and line editor with the
// columns of the clicked line, the report result after its filter window, the budget screen and its copy dialog.
// Pictures go to <build>/screenshots.
#include "accounting/budgets/uEdBudget.h"
#include "accounting/creditreg/uCCRSetup.h"
#include "accounting/intrastat/uEdIntrastatJournal.h"
#include "accounting/reports/uReportScreens.h"
#include "accounting/vat/ColumnLayoutGrids.h"
#include "base/formbases/uTableFilter.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>

namespace QtDeclarationScreensTestUnit {

// Opens screens by their form number, acts on the Qt widgets behind their controls and waits for
// the screens' own state to follow, because input and repainting go through the event loop. The
// fixture replaces the UI service and the timer host for the length of a test and puts the former
// ones back afterwards, once it has checked that no visible window is left. Modal dialogs are
// worked from a callback queued before the dialog is opened, as opening it holds the test until it
// closes. A screen must be closed before another of the same class is opened, since screens are
// looked up by class.
constexpr int ccrCredIndex = 1;   // the contracts' register

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// Brings QtTest's helpers out as public names, so that the fixture below can call them although it
// descends from ScreenServerTest and not from QtTest.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::typeText;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
};

// Owns the Qt UI service used during a test and remembers the two services it displaced. Its
// helpers report failures through gtest; those that return a pointer or a bool leave it to the
// test to stop.
class QtDeclarationScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-declaration-screens"));
        // A fatal assertion leaves just the function it stands in, so SetUp has to ask whether
        // SetUpScreens failed before going on to swap services and log in.
        if (HasFatalFailure()) return;
        // Both setters return what was installed before, which TearDown needs in order to put it
        // back.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login("SYSADMIN", "admin");
    }
    void TearDown() override
    {
        // The order matters: the screens are freed while the service that made their widgets is
        // still installed, pending events are then let through, and the check for leftovers comes
        // next. The former services return before the base class tears down.
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        // The titles of the windows still visible are put in the message, so a failure names what
        // was left open. Hidden top-level widgets don't count.
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    // Null when no screen of class T came up, so callers assert on the result. The lookup goes by
    // class and not by number: 11160 and 11230 are both TfEdIntrastatJournal, and the first must
    // be closed before the second is requested.
    template <class T> T *shown(int formId)
    {
        RequestForm(formId, {so_Normal});
        T *screen = FindOpenScreen<T>();
        if (!screen) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the screen shown"));
        // Shown isn't enough: the keys that tests send next need the screen to be the active
        // window. A wait that runs out records a failure but still returns the screen.
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the screen active"));
        return screen;
    }
    // The widget behind a grid may be the table itself or a container with the table inside, so
    // both are tried. Null when neither gives a table.
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Rows count from 0 here, while RecNo counts from 1. False when the row isn't there yet. The
    // click goes to the viewport because visualRect gives viewport coordinates, which leave out
    // the headers.
    static bool clickRow(TwwDBGrid *grid, int row)
    {
        QTableView *t = tableOf(grid);
        if (!t || !t->model() || t->model()->rowCount() <= row) return false;
        return re::ClickWidget(t->viewport(), t->visualRect(t->model()->index(row, 0)).center());
    }
    // Succeeds once no screen of class T is open. The caller's pointer must not be used
    // afterwards.
    template <class T> void closedByButton(T *screen)
    {
        ASSERT_TRUE(re::PressCloseButton(screen));
        EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by the close button"));
    }
    // Like closedByButton, but the key needs the screen to be active, so a window closed on top of
    // it must have handed activation back first.
    template <class T> void closedByEsc(T *screen)
    {
        EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
        EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by Esc"));
    }
    // A grid's rows clicked and walked with the arrow keys: the current record follows.
    static void walk(TfBase *screen, TwwDBGrid *grid, int rows)
    {
        // The count must match exactly, which also waits for the data to arrive. With fewer than
        // two rows there is nowhere to move, and the walk ends here.
        ASSERT_TRUE(Kit::waitUntil([&] { return screen->cdsMaster->RecordCount() == rows; }, "the rows"));
        if (rows < 2) return;
        // Row index 1 is the second record, so RecNo becomes 2; Up then brings it to 1. The table
        // must hold the focus before the key is sent, or the key would go to another control.
        ASSERT_TRUE(clickRow(grid, 1));
        re::ProcessPending();
        EXPECT_EQ(screen->cdsMaster->RecNo(), 2);
        ASSERT_TRUE(Kit::waitFocus(tableOf(grid)));
        EXPECT_TRUE(re::PressKey(screen, Qt::Key_Up));
        EXPECT_TRUE(Kit::waitUntil([&] { return screen->cdsMaster->RecNo() == 1; }, "up a row"));
    }

    // A window that is hidden but not yet freed doesn't count, so null can serve as the sign that
    // the filter was closed.
    static TfTableFilter *filterWindow()
    {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto *w = dynamic_cast<TfTableFilter *>(Screen()->Forms(i)); w && w->Visible()) return w;
        return nullptr;
    }
    // Starts at 1 because row 0 holds the headings. A caption that isn't found gives -1, which
    // typeIntoCell refuses with its check for a row above 0.
    static int rowOf(TfTableFilter *w, const QString &caption)
    {
        for (int r = 1; r < w->sgMain->RowCount(); ++r)
            if (w->sgMain->Cells(TfTableFilter::colField, r) == caption) return r;
        return -1;
    }
    // Clicks a cell of a string grid and types the text, Enter after it.
    static void typeIntoCell(TCustomForm *form, TStringGrid *grid, int col, int row, const QString &text)
    {
        auto *t = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(grid));
        ASSERT_NE(t, nullptr);
        ASSERT_GT(row, 0);
        ASSERT_TRUE(re::ClickWidget(t->viewport(), t->visualItemRect(t->item(row, col)).center()));
        re::ProcessPending();
        for (QChar c : text) {
            const ushort u = c.toUpper().unicode();
            // For ASCII digits, capitals and punctuation Qt's key codes equal the character codes,
            // so '0' is sent as Key_0 and '.' as Key_Period. Other characters, such as Cyrillic
            // letters, go as Key_unknown and are carried by the event's text alone.
            EXPECT_TRUE(re::PressKey(form, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(c)));
        }
        re::PressKey(form, Qt::Key_Return);
        re::ProcessPending();
    }
    // Takes the column first, as the string grid does, while Qt's table wants the row first. False
    // when the table has no item at that place.
    static bool clickCell(TStringGrid *grid, int col, int row)
    {
        auto *t = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(grid));
        if (!t || !t->item(row, col)) return false;
        return re::ClickCell(t, t->model()->index(row, col));
    }
    // The demo report's result as its generate command opens it: the filter window first, March typed into it.
    TfBrAccountReportResult *resultForMarch(const char *picture = nullptr)
    {
        TDefaultValues report;
        report.append(TDefaultValue{QStringLiteral("Report_Id"), Variant(QStringLiteral("ОПР")), 0, false});
        // The report to show travels as a default value for Report_Id; without it the screen
        // wouldn't know which report is meant.
        RequestForm(50330, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, report);
        auto *result = FindOpenScreen<TfBrAccountReportResult>();
        TfTableFilter *window = filterWindow();
        // EXPECT and a plain return are used because gtest's ASSERT macros can't stand in a
        // function that returns a value.
        EXPECT_NE(result, nullptr);
        EXPECT_NE(window, nullptr);
        if (!result || !window) return nullptr;
        // The result screen already exists at this point but stays hidden until the filter is
        // confirmed.
        EXPECT_FALSE(result->Visible());
        window->SetBounds(40, 40, 620, 380);
        EXPECT_TRUE(Kit::waitUntil([window] { return re::IsWindowShown(window); }, "the filter window shown"));
        typeIntoCell(window, window->sgMain, TfTableFilter::colValue, rowOf(window, QStringLiteral("Начална дата")),
                     QStringLiteral("01.03.2024"));
        typeIntoCell(window, window->sgMain, TfTableFilter::colValue, rowOf(window, QStringLiteral("Крайна дата")),
                     QStringLiteral("31.03.2024"));
        Kit::settle(40);
        if (picture) Kit::save(TQtUIService::Grab(window), QString::fromLatin1(picture));
        EXPECT_TRUE(re::Click(window->btnOk));
        // Confirming the filter has two effects, which may come in either order: the result
        // appears and the filter window goes. Both are awaited before the result is handed to the
        // test.
        EXPECT_TRUE(Kit::waitUntil([result] { return re::IsWindowShown(result); }, "the result shown"));
        EXPECT_TRUE(Kit::waitUntil([] { return filterWindow() == nullptr; }, "the filter window closed"));
        return result;
    }

    // Lives as long as the fixture, so the former service must be installed again before the
    // fixture is destroyed.
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtDeclarationScreensTest, TheReportResultAsksItsFilterFirstAndShowsTheReportsColumns)
{
    // The filter window closed by Esc: the result goes with it.
    TDefaultValues report;
    report.append(TDefaultValue{QStringLiteral("Report_Id"), Variant(QStringLiteral("ОПР")), 0, false});
    RequestForm(50330, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, report);
    TfTableFilter *window = filterWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Kit::waitUntil([window] { return re::IsWindowShown(window); }, "the filter window shown"));
    // The click puts the focus inside the window, so that Esc is pressed as a user in the grid
    // would press it.
    ASSERT_TRUE(re::Click(window->sgMain));
    EXPECT_TRUE(re::PressKey(window, Qt::Key_Escape));
    EXPECT_TRUE(Kit::waitUntil([] { return filterWindow() == nullptr; }, "the filter window closed by Esc"));
    // The result was created hidden before the filter was answered, so it has to be removed too.
    // If it stayed, the lookup by class in resultForMarch could find this old one.
    EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrAccountReportResult>() == nullptr; }, "the result gone"));

    auto *result = resultForMarch("gl_report_filter");
    ASSERT_NE(result, nullptr);
    // The report's columns arrive as fields of the dataset under their Bulgarian captions, so they
    // are checked there first and then as titles in the grid.
    ASSERT_TRUE(result->cdsMaster->FindField(QStringLiteral("Дебит")) != nullptr);
    ASSERT_TRUE(result->cdsMaster->FindField(QStringLiteral("Кредит")) != nullptr);
    walk(result, result->dbgMaster, 3);
    // The report's own columns are in the grid, titled.
    QStringList titles;
    for (const TDBGridColumn &c : result->dbgMaster->Columns()) titles << c.Title;
    EXPECT_TRUE(titles.contains(QStringLiteral("Дебит")) && titles.contains(QStringLiteral("Кредит")) &&
                titles.contains(QStringLiteral("Описание")))
        << titles.join(u',').toStdString();
    Kit::settle(40);
    Kit::save(TQtUIService::Grab(result), QStringLiteral("gl_report_result"));
    closedByEsc(result);
    // Opened a second time because the first result is gone after Esc, and the close button needs
    // a screen of its own.
    result = resultForMarch();
    ASSERT_NE(result, nullptr);
    closedByButton(result);
}

TEST_F(QtDeclarationScreensTest, TheCreditRegisterLayoutGridsTakeTheirKeys)
{
    auto *setup = shown<TfCCRSetup>(4060);
    ASSERT_NE(setup, nullptr);
    auto *page = dynamic_cast<TTabSheet *>(setup->FindComponent(QStringLiteral("tsExportSettings")));
    ASSERT_NE(page, nullptr);
    // Both the outer page and the register's own page must be in front, or the grid wouldn't be
    // visible to take clicks.
    setup->pcMaster->SetActivePage(page);
    setup->tsRegisters->SetActivePageIndex(ccrCredIndex);
    TColumnLayoutGrid *grid = setup->LayoutGrid(ccrCredIndex);
    ASSERT_NE(grid, nullptr);
    const int rows = grid->RowCount();
    // More than two rows, so that the last row and row 1, both clicked below, are different ones.
    ASSERT_GT(rows, 2);
    Kit::settle(40);
    // Down on the last row adds one; Delete removes it again; every change puts the settings into edit state.
    ASSERT_TRUE(clickCell(grid, 1, rows - 1));
    // Row indexes start at 0. With 5 rows, index 4 is clicked, Down raises the count to 6, and the
    // added row is index 5, which is the value of rows used in the click before Delete.
    EXPECT_EQ(grid->Row(), rows - 1);
    EXPECT_TRUE(re::PressKey(setup, Qt::Key_Down));
    EXPECT_TRUE(Kit::waitUntil([&] { return grid->RowCount() == rows + 1; }, "a row added"));
    EXPECT_EQ(setup->cdsMaster->State(), dsEdit);
    Kit::save(TQtUIService::Grab(setup), QStringLiteral("ccr_layout"));
    ASSERT_TRUE(clickCell(grid, 1, rows));
    EXPECT_TRUE(re::PressKey(setup, Qt::Key_Delete));
    EXPECT_TRUE(Kit::waitUntil([&] { return grid->RowCount() == rows; }, "the row deleted"));
    // Enter goes to the OK button.
    ASSERT_TRUE(clickCell(grid, 1, 1));
    EXPECT_TRUE(re::PressKey(setup, Qt::Key_Return));
    EXPECT_TRUE(Kit::waitUntil([&] { return setup->ActiveControl() == setup->btnOk; }, "the focus on OK"));
    // The settings are still in edit state from the added and deleted row; cancelling drops that
    // before the window is closed.
    setup->acCancel->Execute();
    closedByButton(setup);
}

TEST_F(QtDeclarationScreensTest, TheIntrastatJournalsShowTheirBatchAndClose)
{
    auto *dispatches = shown<TfEdIntrastatJournal>(11160);
    ASSERT_NE(dispatches, nullptr);
    // The dispatches' batch must hold exactly two records. The arrivals' journal further down is
    // shown and closed without a demand on its rows.
    walk(dispatches, dispatches->dbgMaster, 2);
    EXPECT_FALSE(dispatches->btnPosting->Visible());
    Kit::save(TQtUIService::Grab(dispatches), QStringLiteral("intrastat_dispatches"));
    closedByEsc(dispatches);
    auto *arrivals = shown<TfEdIntrastatJournal>(11230);
    ASSERT_NE(arrivals, nullptr);
    Kit::settle(30);
    Kit::save(TQtUIService::Grab(arrivals), QStringLiteral("intrastat_arrivals"));
    closedByButton(arrivals);
}

TEST_F(QtDeclarationScreensTest, TheDeclarationsDialogPaintsItsMissingFieldsRedAndClosesByEscAndItsButton)
{
    auto *dialog = New<TfIntrastatDeclaration>(nullptr);
    // The values are taken by position, 24 of them, so their order must be kept. The employee's
    // phone is among the blank ones, which is why its label is red at first.
    dialog->FillFromHeader(VarArrayOf({Variant(QStringLiteral("204587166")),
                                       Variant(0),
                                       Variant(QStringLiteral("Демо Трейд ООД")),
                                       Variant(QStringLiteral("бул. 115")),
                                       Variant(QStringLiteral("София")),
                                       Variant(QStringLiteral("1000")),
                                       Variant(QStringLiteral("02 974 1120")),
                                       Variant(QString()),
                                       Variant(QStringLiteral("Мария Петрова")),
                                       Variant(QString()),
                                       Variant(QString()),
                                       Variant(QString()),
                                       Variant(QString()),
                                       Variant(QString()),
                                       Variant(QString()),
                                       Variant(QStringLiteral("8")),
                                       Variant(QStringLiteral("032024")),
                                       Variant(QStringLiteral("март 2024")),
                                       Variant(0),
                                       Variant(1),
                                       Variant(1570.5),
                                       Variant(57800.4),
                                       Variant(58550.25),
                                       Variant(2)}));
    TModalResult result = mrNone;
    bool typed = false, redBefore = false, validAfter = false;
    // ShowModal doesn't return until the dialog closes, so the steps are queued first and run
    // inside its event loop. Capturing by reference works because the locals outlive that call.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(Kit::waitUntil([&] { return re::IsWindowShown(dialog); }, "the dialog shown"));
        // Read before any typing, and checked after the dialog has closed together with the other
        // two flags.
        redBefore = dialog->LabelOf(dialog->edEmployeePhone)->Font()->Color() == clRed;
        // The phone typed by the keyboard; leaving the field repaints the label.
        EXPECT_TRUE(re::Click(dialog->edEmployeePhone));
        Kit::typeText(TQtUIService::WidgetOf(dialog->edEmployeePhone), QStringLiteral("0888123456"));
        EXPECT_TRUE(re::PressKey(dialog, Qt::Key_Tab));
        re::ProcessPending();
        typed = dialog->edEmployeePhone->Text() == QLatin1String("0888123456");
        validAfter = dialog->LabelOf(dialog->edEmployeePhone)->Font()->Color() != clRed;
        Kit::settle(60);
        Kit::save(TQtUIService::Grab(dialog), QStringLiteral("intrastat_declaration"));
        EXPECT_TRUE(re::PressKey(dialog, Qt::Key_Escape));
    });
    // Closing ends the modal loop but doesn't free the dialog: the same object is shown again
    // below, and Free is called by hand.
    result = dialog->ShowModal();
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(redBefore);
    EXPECT_TRUE(typed);
    EXPECT_TRUE(validAfter);
    // "&Експорт" by the mouse closes it now that it is filled.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(Kit::waitUntil([&] { return re::IsWindowShown(dialog); }, "the dialog shown again"));
        EXPECT_TRUE(re::Click(dialog->btnOk));
    });
    // The phone typed during the first showing is still in place, so OK is accepted.
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    dialog->Free();
    // A new one closed by its close button.
    dialog = New<TfIntrastatDeclaration>(nullptr);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(Kit::waitUntil([&] { return re::IsWindowShown(dialog); }, "a new dialog shown"));
        EXPECT_TRUE(re::PressCloseButton(dialog));
    });
    EXPECT_NE(dialog->ShowModal(), mrOk);
    dialog->Free();
}

TEST_F(QtDeclarationScreensTest, TheCreditRegisterSetupAndItsListsShowAndClose)
{
    auto *setup = shown<TfCCRSetup>(4060);
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(re::Click(setup->rgReportType));
    // Lets the click on the radio group take effect before the picture is taken.
    re::ProcessPending();
    Kit::settle(30);
    Kit::save(TQtUIService::Grab(setup), QStringLiteral("ccr_setup"));
    closedByEsc(setup);
    auto *borrowers = shown<TfBrCCRCheck>(4010);
    ASSERT_NE(borrowers, nullptr);
    walk(borrowers, borrowers->dbgMaster, 2);
    Kit::save(TQtUIService::Grab(borrowers), QStringLiteral("ccr_borrowers"));
    closedByButton(borrowers);
    // The same class as the borrowers' list, told apart by the form number, so the first list has
    // to be closed by now.
    auto *monthly = shown<TfBrCCRCheck>(4030);
    ASSERT_NE(monthly, nullptr);
    walk(monthly, monthly->dbgMaster, 2);
    closedByEsc(monthly);
}

TEST_F(QtDeclarationScreensTest, TheReportListAndTheLineEditorShowTheColumnsOfTheClickedLine)
{
    auto *list = shown<TfEdAccountReports>(1110);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Kit::waitUntil([list] { return list->cdsMaster->RecordCount() == 1; }, "the report"));
    Kit::save(TQtUIService::Grab(list), QStringLiteral("gl_reports"));
    // "Редове" of the report's functions opens its lines with the report's columns.
    list->miLinesClick(nullptr);
    TfReportGenerator *lines = nullptr;
    // The lambda stores the screen as soon as it is found, so lines is set when the wait succeeds.
    ASSERT_TRUE(Kit::waitUntil([&] { return (lines = FindOpenScreen<TfReportGenerator>()) != nullptr; }, "the lines"));
    ASSERT_TRUE(Kit::waitUntil([&] { return re::IsWindowShown(lines); }, "the lines shown"));
    walk(lines, lines->dbgMaster, 3);
    // The walk ended on the first record. Index 2 is the third line, and the detail dataset must
    // follow it to that line's single column.
    ASSERT_TRUE(clickRow(lines->dbgMaster, 2));
    re::ProcessPending();
    EXPECT_TRUE(Kit::waitUntil([lines] { return lines->cdsDetail->RecordCount() == 1; }, "the line's column"));
    Kit::settle(30);
    Kit::save(TQtUIService::Grab(lines), QStringLiteral("gl_report_lines"));
    closedByButton(lines);
    // Activation has to come back to the list first, as the Esc sent next is meant for it.
    ASSERT_TRUE(Kit::waitUntil([list] { return re::ActiveWindowForm() == list; }, "the list active again"));
    closedByEsc(list);
    auto *columns = shown<TfEdReportColumns>(1130);
    ASSERT_NE(columns, nullptr);
    walk(columns, columns->dbgMaster, 3);
    closedByEsc(columns);
}

TEST_F(QtDeclarationScreensTest, TheBudgetAndItsCopyDialogShowAndClose)
{
    auto *budget = shown<TfEdBudget>(11961);
    ASSERT_NE(budget, nullptr);
    // Picks the budget to work on; its three rows are awaited by the walk that follows.
    budget->ShowBudget(QStringLiteral("БЮ-2024"), QStringLiteral("Оперативен бюджет"));
    walk(budget, budget->dbgMaster, 3);
    Kit::save(TQtUIService::Grab(budget), QStringLiteral("budget"));
    // The copy dialog of the whole budget, closed by Esc: nothing copied.
    budget->AskCopyKind = [] { return 1; };
    // Queued before the action is executed, so that it runs while the copy dialog is open.
    QTimer::singleShot(0, [&] {
        TfSetNewBudgetData *dialog = nullptr;
        EXPECT_TRUE(Kit::waitUntil(
            [&] {
                // The test doesn't create this dialog, so it is looked for among the open forms.
                // Once found, the pointer is kept and later polls just ask whether it is shown.
                for (int i = 0; i < Screen()->FormCount() && !dialog; ++i)
                    dialog = dynamic_cast<TfSetNewBudgetData *>(Screen()->Forms(i));
                return dialog && re::IsWindowShown(dialog);
            },
            "the copy dialog"));
        // If the wait ran out with no dialog, the failure is already recorded and there is nothing
        // to click.
        if (!dialog) return;
        EXPECT_TRUE(re::Click(dialog->edName));
        Kit::typeText(TQtUIService::WidgetOf(dialog->edName), QStringLiteral("Копие"));
        Kit::save(TQtUIService::Grab(dialog), QStringLiteral("budget_copy"));
        EXPECT_TRUE(re::PressKey(dialog, Qt::Key_Escape));
    });
    budget->acCopyNew->Execute();
    // Esc must leave the screen on the budget it had, although a name for the copy was already
    // typed.
    EXPECT_EQ(budget->BudgetId(), "БЮ-2024");
    closedByButton(budget);
    // Closing by the button ended the first screen, so a new one is opened to try Esc.
    budget = shown<TfEdBudget>(11961);
    ASSERT_NE(budget, nullptr);
    closedByEsc(budget);
}

}   // namespace QtDeclarationScreensTestUnit
