// The accounting journal's functions menu and details panel through real window events against the real
// application server: "Функции" clicked, "Промяна вал. курс" chosen by mouse, a rate typed in the dialog and taken
// by Enter gives the line its rate and local amount; the "Детайли" panel opened by a click on its caption shows the
// batch's totals per account and closes by another; the journal closes by its close button and by Esc. Pictures go
// to <build>/screenshots.
#include "accounting/ledger/uJournals.h"

#include "base/formbases/uChangeCurrencyRate.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>

namespace QtAccountingJournalTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

// The newest shown form of class T (the rate dialog is no data screen), or nullptr.
template <class T> T *findShown()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i)); f && f->Visible()) return f;
    return nullptr;
}

class QtAccountingJournalTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-accounting-journal"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login("SYSADMIN", "admin");
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    TfAccountingJournal *shown()
    {
        RequestForm(2040, {so_Normal});
        auto *j = FindOpenScreen<TfAccountingJournal>();
        if (!j) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([j] { return re::IsWindowShown(j); }, "the journal shown"));
        EXPECT_TRUE(Kit::waitUntil([j] { return re::ActiveWindowForm() == j; }, "the journal active"));
        EXPECT_TRUE(Kit::waitUntil([j] { return j->cdsMaster->RecordCount() == 1; }, "the demo line"));
        return j;
    }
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
        return re::ClickWidget(t->viewport(), t->visualRect(t->model()->index(row, 0)).center());
    }
    // A click on the caption bar of the panel.
    static bool clickCaption(TAdvPanel *panel)
    {
        QWidget *w = TQtUIService::WidgetOf(panel);
        return w && re::ClickWidget(w, QPoint(w->width() / 2, qMax(3, panel->CaptionHeight() / 2)));
    }
    // Chooses the item of the popup menu shown next by mouse.
    static void chooseInMenu(const QString &item, bool *chosen)
    {
        Kit::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                  [item, chosen] {
                      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                      Kit::settle();
                      for (QAction *a : menu->actions())
                          if (a->text().remove(u'&').section(QLatin1Char('\t'), 0, 0) == item) {
                              *chosen = re::ClickWidget(menu, menu->actionGeometry(a).center());
                              return;
                          }
                      menu->close();
                  },
                  "the functions menu");
    }
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

// The demo line (120.00 at rate 1): "Функции" → "Промяна вал. курс", the rate 2 typed and taken by Enter: the line's
// rate is 2 and its local amount 240.00; the change is cancelled and the journal closed by its close button, then
// opened again and closed by Esc.
TEST_F(QtAccountingJournalTest, TheFunctionsMenuChangesTheRateOfTheLineByMouseAndKeys)
{
    auto *j = shown();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(clickRow(j->dbgMaster, 0));
    ASSERT_TRUE(Kit::waitFocus(tableOf(j->dbgMaster)));
    bool chosen = false, typed = false;
    chooseInMenu(QStringLiteral("Промяна вал. курс"), &chosen);
    Kit::when(
        [] { return findShown<TfChangeCurrencyRate>() && re::ActiveWindowForm() == findShown<TfChangeCurrencyRate>(); },
        [&typed] {
            auto *d = findShown<TfChangeCurrencyRate>();
            EXPECT_EQ(d->eFixing->Text(), "1");
            EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(d->eFixing)));
            d->eFixing->SetText(QString());
            EXPECT_TRUE(re::PressKey(d, Qt::Key_2, Qt::NoModifier, QStringLiteral("2")));
            re::ProcessPending();
            Kit::settle(40);
            Kit::save(TQtUIService::Grab(d), QStringLiteral("accounting_journal_rate"));
            typed = true;
            EXPECT_TRUE(re::PressKey(d, Qt::Key_Return));
        },
        "the rate dialog");
    ASSERT_TRUE(re::Click(j->btnFunctions));
    ASSERT_TRUE(Kit::waitUntil([&chosen, &typed] { return chosen && typed; }, "the rate typed"));
    ASSERT_TRUE(Kit::waitUntil([j] { return findShown<TfChangeCurrencyRate>() == nullptr; }, "the dialog closed"));
    EXPECT_EQ(j->cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->AsString(), "2");
    EXPECT_EQ(j->cdsMaster->FieldByName(QStringLiteral("Amount_LCY"))->AsString(), "240");
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(j), QStringLiteral("accounting_journal_rate_changed"));
    j->acCancel->Execute();
    ASSERT_TRUE(re::PressCloseButton(j));
    EXPECT_TRUE(
        Kit::waitUntil([] { return FindOpenScreen<TfAccountingJournal>() == nullptr; }, "closed by its button"));
    j = shown();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(clickRow(j->dbgMaster, 0));
    ASSERT_TRUE(Kit::waitFocus(tableOf(j->dbgMaster)));
    EXPECT_TRUE(re::PressKey(j, Qt::Key_Escape));
    EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfAccountingJournal>() == nullptr; }, "closed by Esc"));
}

// A click on the "Детайли" caption opens the panel with the batch's totals per account (501 credited and 602
// debited with the demo line's 120.00); another closes it.
TEST_F(QtAccountingJournalTest, TheDetailsPanelOpensByItsCaptionWithTheTotalsPerAccount)
{
    auto *j = shown();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(j->pDetails->Collapsed());
    ASSERT_TRUE(clickCaption(j->pDetails));
    ASSERT_TRUE(Kit::waitUntil([j] { return !j->pDetails->Collapsed() && j->cdsTotals->Active(); }, "the panel open"));
    EXPECT_EQ(j->cdsTotals->RecordCount(), 2);
    EXPECT_TRUE(j->spDetails->Visible());
    QTableView *totals = tableOf(j->dbgTotals);
    ASSERT_NE(totals, nullptr);
    EXPECT_TRUE(Kit::waitUntil([totals] { return totals->isVisible() && totals->model()->rowCount() == 2; },
                               "the totals shown"));
    QStringList titles;
    for (int c = 0; c < totals->model()->columnCount(); ++c)
        titles << totals->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Дебит")) && titles.contains(QStringLiteral("Брой редове")))
        << titles.join(QLatin1Char(',')).toStdString();
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(j), QStringLiteral("accounting_journal_details"));
    ASSERT_TRUE(clickCaption(j->pDetails));
    ASSERT_TRUE(Kit::waitUntil([j] { return j->pDetails->Collapsed(); }, "the panel closed"));
    EXPECT_FALSE(j->spDetails->Visible());
    ASSERT_TRUE(clickRow(j->dbgMaster, 0));
    ASSERT_TRUE(Kit::waitFocus(tableOf(j->dbgMaster)));
    EXPECT_TRUE(re::PressKey(j, Qt::Key_Escape));
    EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfAccountingJournal>() == nullptr; }, "closed by Esc"));
}

}   // namespace QtAccountingJournalTestUnit
