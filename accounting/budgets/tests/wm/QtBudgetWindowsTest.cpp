// The budget screen in the running client under a real window manager (openbox on the virtual display of the label
// "xvfb"), against the server program, opened from the main window's accounting menu as the user opens it (pictures
// in <build>/screenshots):
//   - opened with no budget of the current year, it shows one budget, named beside "Бюджет" on the filter page above
//     the grid, and only its lines;
//   - "..." opens the budget list in front, a click on a row and "Избор" show that budget's lines; closed by Esc and
//     opened again it shows the budget chosen last, and closes by its button.
#include "accounting/budgets/uEdBudget.h"

#include "appserver/db/Database.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUserInput.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

namespace QtBudgetWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The menu-run helpers of the test kit, without its in-process server.
struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::openFromMenu;
    using MenuRunTest::poll;
};

}   // namespace

class QtBudgetWindowsTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("budget-windows-wm")); }
    // The budget's line ids as the server keeps them, sorted.
    QStringList linesOf(const QString &budget)
    {
        QStringList out;
        for (const QStringList &r : rows(
                 QStringLiteral("SELECT Id FROM N_BudgetDetails WHERE Comp_Id = '1' AND Master_Id = '%1'").arg(budget)))
            out << r.value(0);
        out.sort();
        return out;
    }
    // The line ids the screen lists, sorted.
    static QStringList shownLines(TfEdBudget *screen)
    {
        QStringList out;
        TClientDataSet *ds = screen->cdsMaster;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QStringLiteral("Id"))->AsString();
        ds->First();
        out.sort();
        return out;
    }
    // The screen of the FormID among the main window's children.
    static TCustomForm *mdiScreen(int formId)
    {
        for (int i = 0; fMain && i < fMain->MDIChildCount(); ++i)
            if (auto *b = Supports<IBaseIntf>(fMain->MDIChildren(i)); b && b->CheckQueryFormID(formId))
                return fMain->MDIChildren(i);
        return nullptr;
    }
};

TEST_F(QtBudgetWindowsTest, TheMenuShowsOneBudgetByNameAndTheListChoosesAnother)
{
    // No budget of the current year: the demo's are of 2024. The latest year's first by name is shown.
    ASSERT_TRUE(rows(QStringLiteral("SELECT Id FROM N_Budget WHERE Comp_Id = '1' AND Year = '%1'")
                         .arg(QDate::currentDate().year()))
                    .isEmpty());
    const QList<QStringList> latest =
        rows(QStringLiteral("SELECT Id, Name FROM N_Budget WHERE Comp_Id = '1' ORDER BY Year DESC, Name LIMIT 1"));
    ASSERT_EQ(latest.size(), 1);
    const QList<QStringList> other =
        rows(QStringLiteral("SELECT Id, Name FROM N_Budget WHERE Comp_Id = '1' AND Id <> '%1' ORDER BY Name LIMIT 1")
                 .arg(latest[0][0]));
    ASSERT_EQ(other.size(), 1);
    ASSERT_NE(linesOf(latest[0][0]), linesOf(other[0][0]));
    const bool ran = runClient([&] {
        auto *screen = Menu::openFromMenu<TfEdBudget>(QStringLiteral("Бюджет"));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([screen] { return screen->cdsMaster->Active(); }, "the lines read"));
        QtHelpers::save(TQtUIService::Grab(screen), QStringLiteral("budget_from_menu"));
        // The budget's choice is the filter above the grid, not among the buttons under it.
        QWidget *name = TQtUIService::WidgetOf(screen->edBudgetName);
        QWidget *lines = TQtUIService::WidgetOf(re::FindControl(screen, QStringLiteral("dbgMaster")));
        ASSERT_TRUE(name && lines);
        EXPECT_TRUE(name->isVisible());
        EXPECT_LT(name->mapTo(name->window(), QPoint(0, name->height())).y(),
                  lines->mapTo(lines->window(), QPoint()).y());
        EXPECT_EQ(screen->BudgetId(), latest[0][0]);
        EXPECT_EQ(screen->edBudgetName->Text(), latest[0][1]);
        EXPECT_EQ(shownLines(screen), linesOf(latest[0][0]));

        // "..." opens the budget list in front; the other budget's row clicked and "Избор".
        ASSERT_TRUE(re::Click(screen->btnBudgetSelector));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return mdiScreen(11960) != nullptr; }, "the budget list"));
        auto *list = dynamic_cast<TfBase *>(mdiScreen(11960));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return re::IsWindowShown(list) && re::FrontMdiChild(fMain) == list; },
                                         "the list in front"));
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return list->cdsMaster->RecordCount() > 1; }, "the budgets listed"));
        auto *grid = dynamic_cast<TwwDBGrid *>(re::FindControl(list, QStringLiteral("dbgMaster")));
        ASSERT_NE(grid, nullptr);
        int row = 0;
        TDataSet *budgets = list->cdsMaster;
        for (budgets->First(); !budgets->Eof(); budgets->Next(), ++row)
            if (budgets->FieldByName(QStringLiteral("Id"))->AsString() == other[0][0]) break;
        ASSERT_FALSE(budgets->Eof());
        budgets->First();
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(grid, row)));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] { return budgets->FieldByName(QStringLiteral("Id"))->AsString() == other[0][0]; }, "the row current"));
        TControl *select = re::FindControl(list, QStringLiteral("btnOk"));
        if (!select) select = re::FindControl(list, QStringLiteral("btnOK"));
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->Caption(), QStringLiteral("Избор"));
        ASSERT_TRUE(re::Click(select));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return mdiScreen(11960) == nullptr; }, "the list closed by Избор"));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return screen->BudgetId() == other[0][0]; }, "the budget chosen"));
        EXPECT_EQ(screen->edBudgetName->Text(), other[0][1]);
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return shownLines(screen) == linesOf(other[0][0]); }, "its lines"));
        QtHelpers::save(TQtUIService::Grab(screen), QStringLiteral("budget_chosen"));

        // Closed by Esc and opened again: the budget chosen last.
        ASSERT_TRUE(Menu::closeByEsc(screen));
        screen = Menu::openFromMenu<TfEdBudget>(QStringLiteral("Бюджет"));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([screen] { return screen->cdsMaster->Active(); }, "the lines read again"));
        EXPECT_EQ(screen->BudgetId(), other[0][0]);
        EXPECT_EQ(screen->edBudgetName->Text(), other[0][1]);
        EXPECT_EQ(shownLines(screen), linesOf(other[0][0]));
        EXPECT_TRUE(Menu::closeByButton(screen));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtBudgetWindowsTestUnit
