// The accounting windows through real window events against the real application server: each opened as the menu
// opens it, worked by the mouse and the keyboard, closed by its close button and by Esc, nothing left behind: the
// chart of accounts with its card, the posting groups with the setups their button opens, the accounting periods,
// the funds transfers with their card, the closing suggestion, the accounting and the revaluation journals. Pictures go to <build>/screenshots.
#include "accounting/funds/uFundsTransfer.h"
#include "accounting/ledger/uClosingSuggestions.h"
#include "accounting/ledger/uEdAccountingPeriods.h"
#include "accounting/ledger/uGLAccounts.h"
#include "accounting/ledger/uJournals.h"
#include "accounting/ledger/uPostingSetup.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtLedgerScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The periods' first days and new-year marks, in the grid's order ("01.07.2025/1").
QStringList periodDays(TfEdAccountingPeriods *periods)
{
    QStringList days;
    TDataSet *ds = periods->cdsMaster;
    // The walk moves the dataset's own cursor and leaves it past the last row, so a caller that
    // still needs the current period has to read it before calling this.
    for (ds->First(); !ds->Eof(); ds->Next())
        days << ds->FieldByName(QStringLiteral("StartingDate"))->AsString() + QLatin1Char('/') +
                ds->FieldByName(QStringLiteral("NewFiscalYear"))->AsString();
    return days;
}

// Goes through the screen's forms from the last index down and returns the first visible one of
// type T, or null when there is none. A hidden form does not count, so the same call serves to
// wait for a dialog to appear and to wait for it to be gone.
template <class T> T *findShown()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i)); f && f->Visible()) return f;
    return nullptr;
}

// Brings the QtTest helpers out under public names. The fixture below derives from
// ScreenServerTest and not from QtTest, so it calls them as static functions through this struct.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

// Runs each test with the Qt user interface in place of the one that was set before, and puts the
// old one back afterwards. The helpers open a screen by its form id, find the real widget behind a
// control and close a screen as a user would.
class QtLedgerScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-ledger-screens"));
        // A fatal failure inside SetUpScreens leaves that function but not this one, so it has to
        // be asked for here before going on to the login.
        if (HasFatalFailure()) return;
        // The service set until now is returned and kept, because TearDown has to put it back. The
        // timer host below is handled the same way.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login("SYSADMIN", "admin");
    }
    void TearDown() override
    {
        // The screens are freed and pending events settled before the windows are counted;
        // otherwise a window still on its way out would be reported as left behind.
        FreeScreens();
        Kit::settle();
        QStringList left;
        // Qt lists hidden top-level widgets too, so visible ones alone count as left over. Their
        // titles go into the failure message.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        // qtUi is a member of the fixture and dies with it, so the global service must stop
        // pointing at it here.
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    // Opens a form by its id and waits until its window is shown and active. The screen is looked
    // up once, straight after the request, and null is returned if it is not there. The waits are
    // EXPECTs, since a function that returns a value cannot use ASSERT, so a screen that never
    // became active is still returned with the failure recorded.
    template <class T> T *shown(int formId)
    {
        RequestForm(formId, {so_Normal});
        T *screen = FindOpenScreen<T>();
        if (!screen) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the screen shown"));
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the screen active"));
        return screen;
    }
    // For a screen that a key or a click has just set in motion: unlike shown(), it waits for the
    // screen to exist at all. The predicate stores what it finds in the local pointer, which stays
    // null if the wait runs out, so callers check it. It does not wait for the window to be
    // active; closedByEsc does that itself.
    template <class T> T *opening()
    {
        T *screen = nullptr;
        EXPECT_TRUE(Kit::waitUntil([&screen] { return (screen = FindOpenScreen<T>()) != nullptr; }, "opened"));
        if (screen) EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "shown"));
        return screen;
    }
    // The widget behind a grid may be the table view itself or a container holding one; both are
    // handled. Null means the grid has no widget or no table in it.
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    static bool clickRow(TwwDBGrid *grid, int row)
    {
        QTableView *t = tableOf(grid);
        if (!t) return false;
        // visualRect is in the viewport's coordinates, so the click goes to the viewport and not
        // to the table around it. The row counts from 0 and must be scrolled into view for its
        // rectangle to be clickable.
        return re::ClickWidget(t->viewport(), t->visualRect(t->model()->index(row, 0)).center());
    }
    // The wait looks for any open screen of type T and never touches the pointer, which must not
    // be used once the screen has closed. An ASSERT failing in here ends this helper, not the test
    // that called it.
    template <class T> void closedByButton(T *screen)
    {
        ASSERT_TRUE(re::PressCloseButton(screen));
        EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by the close button"));
    }
    template <class T> void closedByEsc(T *screen)
    {
        // A user's Esc goes to the window in front: a window just shown is pressed into once the window manager has
        // made it the active one.
        ASSERT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the window active for Esc"));
        EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
        EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by Esc"));
    }

    // Must outlive its use as the global service, which runs from SetUp to TearDown.
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtLedgerScreensTest, TheChartOpensTheCardOfTheClickedAccountByEnterAndBothClose)
{
    auto *list = shown<TfBrGLAccounts>(800);
    ASSERT_NE(list, nullptr);
    // The row count is that of the test data; waiting for it makes sure the rows are there before
    // one is clicked.
    ASSERT_TRUE(Kit::waitUntil([list] { return list->cdsMaster->RecordCount() == 33; }, "the chart"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(list), QStringLiteral("gl_accounts"));
    ASSERT_TRUE(clickRow(list->dbgMaster, 2));
    // Lets the click take effect, so that the Id read next is that of the clicked row.
    re::ProcessPending();
    const QString account = list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    ASSERT_FALSE(account.isEmpty());
    // Enter has to reach the grid, so the key is held back until its table has the focus.
    ASSERT_TRUE(Kit::waitFocus(tableOf(list->dbgMaster)));
    EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
    auto *card = opening<TfGLAccounts>();
    ASSERT_NE(card, nullptr);
    // The card must stand on the account clicked in the list, not merely be open.
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), account);
    Kit::save(TQtUIService::Grab(card), QStringLiteral("gl_account"));
    closedByEsc(card);
    closedByButton(list);
    // The first list is closed, so its pointer is replaced by a newly opened one to try the other
    // way of closing.
    list = shown<TfBrGLAccounts>(800);
    ASSERT_NE(list, nullptr);
    closedByEsc(list);
}

TEST_F(QtLedgerScreensTest, ThePostingGroupsSetupButtonOpensTheGroupsSetups)
{
    auto *groups = shown<TfEdBusinessPostGr>(802);
    ASSERT_NE(groups, nullptr);
    ASSERT_TRUE(Kit::waitUntil([groups] { return groups->cdsMaster->RecordCount() == 3; }, "the groups"));
    // The first row is current (a click into the editable grid would start editing it).
    const QString group = groups->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    ASSERT_TRUE(re::Click(re::FindControl(groups, QStringLiteral("btnSetup"))));
    auto *setups = opening<TfEdGLPostSetup>();
    ASSERT_NE(setups, nullptr);
    // Checks the setup row that is current on opening: it has to belong to the group whose button
    // was pressed.
    EXPECT_EQ(setups->cdsMaster->FieldByName(QStringLiteral("Gen_Bus_PostingGroup"))->AsString(), group);
    Kit::save(TQtUIService::Grab(setups), QStringLiteral("gl_posting_setup"));
    closedByButton(setups);
    ASSERT_TRUE(Kit::waitUntil([groups] { return re::ActiveWindowForm() == groups; }, "the groups active again"));
    closedByEsc(groups);
}

TEST_F(QtLedgerScreensTest, ThePeriodsAndTheClosingSuggestionShowAndClose)
{
    auto *periods = shown<TfEdAccountingPeriods>(807);
    ASSERT_NE(periods, nullptr);
    ASSERT_TRUE(Kit::waitUntil([periods] { return periods->cdsMaster->RecordCount() == 13; }, "the periods"));
    Kit::save(TQtUIService::Grab(periods), QStringLiteral("accounting_periods"));
    closedByEsc(periods);
    auto *suggestion = shown<TfAccountPostingSuggestion>(4260);
    ASSERT_NE(suggestion, nullptr);
    ASSERT_TRUE(re::Click(re::FindControl(suggestion, QStringLiteral("btnGetSuggestion"))));
    Kit::settle(30);
    Kit::save(TQtUIService::Grab(suggestion), QStringLiteral("closing_suggestion"));
    closedByButton(suggestion);
}

TEST_F(QtLedgerScreensTest, TheVATPostingSetupsPagesAreClickedThroughAndTheCardClosesByEsc)
{
    auto *setup = shown<TfedG_VATedPostingSetup>(580);
    ASSERT_NE(setup, nullptr);
    auto *pages = dynamic_cast<TPageControl *>(setup->FindComponent(QStringLiteral("pcMaster")));
    ASSERT_NE(pages, nullptr);
    // The tab bar is a child of the page control's widget. Either may be missing, and both cases
    // end as null in the check below.
    auto *tabs = TQtUIService::WidgetOf(pages) ? TQtUIService::WidgetOf(pages)->findChild<QTabBar *>() : nullptr;
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
        ASSERT_TRUE(re::ClickWidget(tabs, tabs->tabRect(i).center()));
        // Tab i is expected to show page i, counted from 0; the picture saved next carries the
        // same number.
        EXPECT_TRUE(Kit::waitUntil([pages, i] { return pages->ActivePageIndex() == i; }, "the page shown"));
        Kit::save(TQtUIService::Grab(setup), QStringLiteral("vat_posting_setup_%1").arg(i));
    }
    closedByEsc(setup);
}

// "Функции" pressed, its menu's "Създаване на фискална година" clicked: the dialog the command makes shows with its
// controls (the proposed start where the last period starts, 12 months), the number of periods typed as 6 and OK
// pressed by the mouse; the periods from the second month on and the first period after the six are appended
// (the first month is there already) and saved.
TEST_F(QtLedgerScreensTest, TheFiscalYearDialogOpensFromTheFunctionsMenuAndAddsTheYear)
{
    auto *periods = shown<TfEdAccountingPeriods>(807);
    ASSERT_NE(periods, nullptr);
    ASSERT_TRUE(Kit::waitUntil([periods] { return periods->cdsMaster->RecordCount() == 13; }, "the periods"));
    // The two handlers below fill these by reference, so they have to stay in scope until both
    // have run.
    bool chosen = false, answered = false;
    QString start;
    int proposedCount = 0, typedCount = 0;
    // Both handlers are registered before the button is clicked. Each waits for its own condition,
    // the open menu and then the active dialog, and reports back through a flag.
    Kit::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
              [&chosen] {
                  auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                  Kit::settle();
                  // The ampersand marking a shortcut letter is removed from a copy of the text
                  // before comparing, so the action itself keeps it.
                  for (QAction *a : menu->actions())
                      if (a->text().remove(u'&') == QStringLiteral("Създаване на фискална година")) {
                          chosen = re::ClickWidget(menu, menu->actionGeometry(a).center());
                          return;
                      }
                  // With no matching entry the menu is closed instead of being left open; chosen
                  // stays false and the wait for the answer fails.
                  menu->close();
              },
              "the functions menu");
    Kit::when(
        [] {
            auto *d = findShown<TfAccPeriodsSetup>();
            return d && re::ActiveWindowForm() == d;
        },
        [&] {
            auto *d = findShown<TfAccPeriodsSetup>();
            // The proposed values are read before anything is typed. The fixed format makes 1
            // January 2025 come out as 20250101.
            start = FormatDateTime(QStringLiteral("yyyymmdd"), d->dtpStartDate->Date());
            proposedCount = d->seNumberOfPeriods->Value();
            Kit::settle(40);
            Kit::save(TQtUIService::Grab(d), QStringLiteral("fiscal_year_dialog"));
            QWidget *spin = TQtUIService::WidgetOf(d->seNumberOfPeriods);
            // Nothing here clicks the field, so the dialog itself has to give it the focus.
            EXPECT_TRUE(Kit::waitFocus(spin));
            // Selects the proposed 12 so that the 6 replaces it; without this the digit would be
            // added to the number already there.
            EXPECT_TRUE(re::PressKey(d, Qt::Key_A, Qt::ControlModifier));
            EXPECT_TRUE(re::PressKey(d, Qt::Key_6, Qt::NoModifier, QStringLiteral("6")));
            re::ProcessPending();
            // Read before OK is pressed, while the dialog is still open.
            typedCount = d->seNumberOfPeriods->Value();
            answered = re::Click(d->btnOk);
        },
        "the fiscal-year dialog");
    ASSERT_TRUE(re::Click(re::FindControl(periods, QStringLiteral("btnFunctions"))));
    ASSERT_TRUE(Kit::waitUntil([&] { return chosen && answered; }, "the dialog answered"));
    ASSERT_TRUE(Kit::waitUntil([] { return findShown<TfAccPeriodsSetup>() == nullptr; }, "the dialog closed"));
    EXPECT_EQ(start, "20250101");
    EXPECT_EQ(proposedCount, 12);
    EXPECT_EQ(typedCount, 6) << "the number typed into the dialog";
    // The periods from February to July 2025 follow the year's first month, July opening the next year.
    const QStringList days = periodDays(periods);
    // Six periods from January 2025 need seven first days, January to July. January exists
    // already, so 13 + 6 = 19.
    ASSERT_EQ(days.size(), 19) << days.join(u' ').toStdString();
    // The new rows are expected behind the 13 old ones, at positions 13 to 18. The trailing 1 is
    // the new-year mark, which July alone carries among them.
    EXPECT_EQ(days.mid(13),
              (QStringList{"01.02.2025/", "01.03.2025/", "01.04.2025/", "01.05.2025/", "01.06.2025/", "01.07.2025/1"}));
    periods->acSave->Execute();
    // No pending changes may remain once the save has gone through.
    EXPECT_EQ(periods->cdsMaster->ChangeCount(), 0);
    closedByButton(periods);
    // Opening the window again shows that the added periods were stored, not just held in the
    // closed window's dataset.
    periods = shown<TfEdAccountingPeriods>(807);
    ASSERT_NE(periods, nullptr);
    EXPECT_TRUE(Kit::waitUntil([periods] { return periods->cdsMaster->RecordCount() == 19; }, "the saved year"));
    EXPECT_EQ(periodDays(periods).size(), 19);
    closedByEsc(periods);
}

TEST_F(QtLedgerScreensTest, TheTransfersOpenTheCardOfTheClickedTransfer)
{
    auto *list = shown<TfBrFundsTransfer>(940);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Kit::waitUntil([list] { return list->cdsMaster->RecordCount() == 3; }, "the transfers"));
    // The second row is used, so a card that simply opened on the first transfer would fail the Id
    // comparison below.
    ASSERT_TRUE(clickRow(list->dbgMaster, 1));
    re::ProcessPending();
    const QString id = list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    ASSERT_TRUE(Kit::waitFocus(tableOf(list->dbgMaster)));
    EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
    auto *card = opening<TfEdFundsTransfer>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), id);
    Kit::save(TQtUIService::Grab(card), QStringLiteral("funds_transfer"));
    closedByEsc(card);
    closedByButton(list);
    list = shown<TfBrFundsTransfer>(940);
    ASSERT_NE(list, nullptr);
    closedByEsc(list);
}

// Each journal opened on its demo batch, its line clicked, pictured, closed by its button; opened again, clicked and
// closed by Esc.
TEST_F(QtLedgerScreensTest, TheJournalsShowTheirLinesAndCloseByTheirButtonAndByEsc)
{
    auto *j = shown<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    // Row 0 can be clicked once this single line has arrived.
    ASSERT_TRUE(Kit::waitUntil([j] { return j->cdsMaster->RecordCount() == 1; }, "the demo line"));
    ASSERT_TRUE(clickRow(j->dbgMaster, 0));
    EXPECT_TRUE(Kit::waitFocus(tableOf(j->dbgMaster)));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(j), QStringLiteral("accounting_journal"));
    closedByButton(j);
    j = shown<TfAccountingJournal>(2040);
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(clickRow(j->dbgMaster, 0));
    // Here the focus is a condition for going on: Esc is to be pressed while the grid has it.
    ASSERT_TRUE(Kit::waitFocus(tableOf(j->dbgMaster)));
    closedByEsc(j);

    auto *r = shown<TfCurrRevaluationJournal>(808);
    ASSERT_NE(r, nullptr);
    // No number of lines is asked for, just an open dataset. The grid is therefore clicked as a
    // whole, since clickRow would need a row to aim at.
    ASSERT_TRUE(Kit::waitUntil([r] { return r->cdsMaster->Active(); }, "the lines"));
    ASSERT_TRUE(re::Click(r->dbgMaster));
    EXPECT_TRUE(Kit::waitFocus(tableOf(r->dbgMaster)));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(r), QStringLiteral("revaluation_journal"));
    closedByButton(r);
    r = shown<TfCurrRevaluationJournal>(808);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(re::Click(r->dbgMaster));
    ASSERT_TRUE(Kit::waitFocus(tableOf(r->dbgMaster)));
    closedByEsc(r);
}

}   // namespace QtLedgerScreensTestUnit
