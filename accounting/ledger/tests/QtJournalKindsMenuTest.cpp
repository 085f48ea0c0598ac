// The account kinds of journal lines as the user reads them in the running client: the accounting journal (2040) and
// the cash receipts (830), each opened by a click on its node of the accounting menu, head their columns "Вид с-ка"
// and "Вид кореспондираща с-ка" and show each line's kinds by their names, not by the numbers stored.
#include "accounting/ledger/uJournals.h"
#include "base/office/uPaymentJournal.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/DBGrids.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QTableView>

namespace QtJournalKindsMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

class QtJournalKindsMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("journal-kinds-menu-qt"));
        writeIni();
    }
    // The text the grid shows in its current row's cell of the column headed Title ("" when there is no such column).
    static QString shown(TwwDBGrid *grid, const QString &title)
    {
        auto *view = TQtUIService::WidgetOf(grid)->findChild<QTableView *>();
        if (!view) view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(grid));
        if (!view) return QString();
        re::ProcessPending();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == title)
                return view->model()->index(view->currentIndex().row(), c).data().toString();
        return QString();
    }
};
}   // namespace

// The general batch's demo line: a GL account (kind 2) on both sides.
TEST_F(QtJournalKindsMenuTest, TheAccountingJournalNamesTheKindsOfItsLines)
{
    const bool ran = runClient([] {
        auto *journal = openFromMenu<TfAccountingJournal>(QStringLiteral("Счетоводен журнал"));
        ASSERT_NE(journal, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->RecordCount() == 1; }, "the line"));
        EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("AccountType"))->AsString(), "2");
        EXPECT_EQ(shown(journal->dbgMaster, QStringLiteral("Вид с-ка")), "Счетоводна сметка");
        EXPECT_EQ(shown(journal->dbgMaster, QStringLiteral("Вид кореспондираща с-ка")), "Счетоводна сметка");
        EXPECT_TRUE(closeByEsc(journal));
    });
    EXPECT_TRUE(ran);
}

// A cash receipt started by Ins takes the batch's kinds (cash on the account side, a customer on the balancing
// side) and shows them by name; the line is given up and the journal closed by its button.
TEST_F(QtJournalKindsMenuTest, TheCashReceiptsNameTheKindsOfANewLine)
{
    const bool ran = runClient([] {
        auto *journal = openFromMenu<TfPaymentJournal>(QStringLiteral("Парични постъпления"));
        ASSERT_NE(journal, nullptr);
        EXPECT_TRUE(re::Click(journal->dbgMaster));
        EXPECT_TRUE(re::PressKey(journal, Qt::Key_Insert));
        ASSERT_TRUE(QtHelpers::waitUntil([journal] { return journal->cdsMaster->State() == dsInsert; }, "a new line"));
        EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("AccountType"))->AsString(), "3");
        EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("Bal_AccountType"))->AsString(), "1");
        EXPECT_EQ(shown(journal->dbgMaster, QStringLiteral("Вид с-ка")), "Парично средство");
        EXPECT_EQ(shown(journal->dbgMaster, QStringLiteral("Вид кореспондираща с-ка")), "Клиент");
        journal->cdsMaster->Cancel();
        EXPECT_TRUE(closeByButton(journal));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtJournalKindsMenuTestUnit
