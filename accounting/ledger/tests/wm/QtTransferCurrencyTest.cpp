// A funds transfer in a foreign currency in the running client under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the server program: opened from its list (reached from the accounting menu)
// by Enter, dispatched through "Осчетов..." → "Изпращане" and the question answered, its ledger entries carry the
// transfer's amount in its currency beside the local one, and the books stay balanced.
#include "accounting/funds/uFundsTransfer.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrids.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

namespace QtTransferCurrencyTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::openFromMenu;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

class QtTransferCurrencyTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("transfer-currency-wm")); }
    QString path() const { return databasePath(); }
    void execute(const QString &sql)
    {
        Database db;
        db.Open(path(), QString());
        db.ExecScript(sql);
    }
};

}   // namespace

TEST_F(QtTransferCurrencyTest, ADispatchedTransferInEuroCarriesItsEuroAmounts)
{
    // 250.00 EUR at 1.95583 from the EUR account of the first group to the second: 488.96 in the local currency.
    execute(QStringLiteral("INSERT INTO D_FundsTransfer (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate, "
                           "BusinessGroup_Id, ReceiverBG_Id, SenderBankAccount_Id, Currency_Id, CurrencyFactor, "
                           "TotalValue, TotalValue_LCY, C_BusinessGroup_Id) VALUES ('FT-EUR', '1', 'ТР-EUR', "
                           "'20240614', '20240614', '1', '2', 'ФИБ-EUR', 'EUR', 1.95583, 250, 488.96, '1')"));
    Database db;
    db.Open(path(), QString());
    TLedgerCheck ledger(db);
    const bool ran = runClient([&] {
        auto *list = Menu::openFromMenu<TfBrFundsTransfer>(QStringLiteral("Трансфер на парични средства"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("FT-EUR")), {}));
        re::ClickWidget(TQtUIService::WidgetOf(list->dbgMaster), QPoint(60, 40));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("FT-EUR")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdFundsTransfer *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdFundsTransfer>()) != nullptr && re::IsWindowShown(card); },
            "the transfer's card"));
        QString asked;
        Menu::answer(QMessageBox::Yes, &asked);
        bool dispatch = false;
        Menu::whenMenu(QStringLiteral("Изпращане"), &dispatch);
        EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnPost"))));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("CompletelyShiped"))->AsInteger() == 1; },
            "dispatched", 15000));
        EXPECT_TRUE(dispatch);
        EXPECT_TRUE(asked.contains(QStringLiteral("изпратите"))) << asked.toStdString();
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    // The transit account debited and the EUR account credited with 488.96, each with the 250.00 EUR it moved.
    EXPECT_EQ(stored(QStringLiteral(
                  "SELECT group_concat(GLAccount_Id || ' ' || printf('%.2f/%.2f %.2f/%.2f', DebitAmount, CreditAmount, "
                  "Add_CurrencyDebitAmount, Add_CurrencyCreditAmount), '; ') FROM (SELECT * FROM G_LEntry WHERE "
                  "Document_Id = 'FT-EUR' ORDER BY Id)")),
              QStringLiteral("509 488.96/0.00 250.00/0.00; 504 0.00/488.96 0.00/250.00"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

}   // namespace QtTransferCurrencyTestUnit
