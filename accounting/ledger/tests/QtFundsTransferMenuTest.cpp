// The funds transfers in the running client, used through real window events against the real server: the lists
// opened by a click on their node of the accounting menu name the business groups and show the ledger entries of a
// transfer as its lines; the receiver's card, opened from the list by Enter, receives through "Осчетов..." →
// "Получаване" in a receipt dialog that shows all its controls, and shows its amounts as money; the posted transfer's
// card from the menu shows the demo's posted transfers.
#include "accounting/funds/uFundsTransfer.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QTableView>

namespace QtFundsTransferMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

struct Kit : QtTest {
    using QtTest::waitFocus;
};

QTableView *tableOf(TwwDBGrid *grid)
{
    QWidget *w = TQtUIService::WidgetOf(grid);
    if (auto *t = qobject_cast<QTableView *>(w)) return t;
    return w ? w->findChild<QTableView *>() : nullptr;
}

// The text the grid shows in the column of the caption, on the row whose column `keyCaption` shows `key`; a text
// that says what is missing otherwise.
QString cell(TwwDBGrid *grid, const QString &keyCaption, const QString &key, const QString &caption)
{
    QTableView *t = tableOf(grid);
    if (!t) return QStringLiteral("<no table>");
    const QAbstractItemModel *m = t->model();
    int keyCol = -1, col = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (title == keyCaption) keyCol = c;
        if (title == caption) col = c;
    }
    if (keyCol < 0 || col < 0) return QStringLiteral("<no column %1>").arg(keyCol < 0 ? keyCaption : caption);
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, keyCol).data(Qt::DisplayRole).toString() == key)
            return m->index(r, col).data(Qt::DisplayRole).toString();
    return QStringLiteral("<no row %1>").arg(key);
}

// The texts of a column of the grid, top to bottom.
QStringList column(TwwDBGrid *grid, const QString &caption)
{
    QTableView *t = tableOf(grid);
    if (!t) return {QStringLiteral("<no table>")};
    const QAbstractItemModel *m = t->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == caption) {
            QStringList texts;
            for (int r = 0; r < m->rowCount(); ++r) texts << m->index(r, c).data(Qt::DisplayRole).toString();
            return texts;
        }
    return {QStringLiteral("<no column %1>").arg(caption)};
}

// What a declared field's editor of a card shows.
QString shown(TCustomForm *card, const QString &field)
{
    auto *edit = dynamic_cast<TDBEdit *>(re::FindControl(card, QStringLiteral("ed") + field));
    return edit ? edit->Text() : QStringLiteral("<no editor of %1>").arg(field);
}

class QtFundsTransferMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("funds-menu-qt"));
        writeIni();
    }
    // The demo transfer of 1 500.00 made one of the second business group to the first (the demo administrator's),
    // dispatched by the second group through the server.
    void dispatchToTheFirstGroup()
    {
        execute(QStringLiteral("UPDATE D_FundsTransfer SET BusinessGroup_Id = '2', ReceiverBG_Id = '1', "
                               "SenderBankAccount_Id = 'КАСА-ПЛД', C_BusinessGroup_Id = '2' WHERE Id = 'FT-1-0001'"));
        TTestClient sender(server->Port());
        ASSERT_EQ(sender.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"), QStringLiteral("2")), 0);
        ASSERT_GE(sender.S().PostFundsTransfer(QStringLiteral("FT-1-0001"), 0, QStringLiteral("КАСА-ПЛД"), 1500), 0);
        ASSERT_EQ(stored(QStringLiteral("SELECT CompletelyShiped FROM D_FundsTransfer WHERE Id = 'FT-1-0001'")), "1");
    }
    QString groupName(const char *id)
    {
        return stored(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '%1'")
                          .arg(QLatin1String(id)));
    }
    // Opens the lines' panel of a list by a click on its caption and waits for the lines of the current transfer.
    static bool showLines(TfBaseBrowseCardDocument *list, int count)
    {
        QWidget *panel = TQtUIService::WidgetOf(list->pDetails);
        if (!panel || !re::ClickWidget(panel, QPoint(30, 8))) return false;
        return QtHelpers::waitUntil(
            [list, count] { return list->cdsDetails->Active() && list->cdsDetails->RecordCount() == count; },
            "the transfer's lines");
    }
};
}   // namespace

// Both lists show the groups by their names where the codes were, and a posted transfer's lines under it: the
// entries of its dispatch (the transit account debited, the sender's cash desk credited) and of its receipt. The
// demo's ТР00000003 (group 1 to group 2, received in part) is in both, ТР00000004 (group 3 to group 1, closed) only in
// the posted ones.
TEST_F(QtFundsTransferMenuTest, TheListsNameTheGroupsAndShowTheLinesOfATransfer)
{
    const struct {
        const char *node, *number, *sender, *receiver, *total, *debits;
    } cases[] = {
        {"Трансфер на парични средства", "ТР00000003", "1", "2", "400.00", "400.00|0.00|250.00|0.00"},
        {"Осчетоводени трансфери", "ТР00000003", "1", "2", "400.00", "400.00|0.00|250.00|0.00"},
        {"Осчетоводени трансфери", "ТР00000004", "3", "1", "300.00", "300.00|0.00|300.00|0.00"},
    };
    QStringList names;
    for (const char *g : {"1", "2", "3"}) names << groupName(g);
    ASSERT_FALSE(names.contains(QString()));
    const bool ran = runClient([&] {
        for (const auto &c : cases) {
            const QString node = QString::fromUtf8(c.node), number = QString::fromUtf8(c.number);
            SCOPED_TRACE((node + u' ' + number).toStdString());
            TfBaseBrowseCardDocument *list = node.startsWith(QStringLiteral("Трансфер"))
                ? static_cast<TfBaseBrowseCardDocument *>(openFromMenu<TfBrFundsTransfer>(node))
                : openFromMenu<TfBrPostFundsTransfer>(node);
            EXPECT_NE(list, nullptr);
            if (!list) return;
            EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("DocumentNo"), Variant(number), {}));
            const auto at = [&](const char *caption) {
                return cell(list->dbgMaster, QStringLiteral("Документ No"), number, QString::fromUtf8(caption));
            };
            EXPECT_EQ(at("Обект изпращач"), names[QString::fromLatin1(c.sender).toInt() - 1]);
            EXPECT_EQ(at("Обект получател"), names[QString::fromLatin1(c.receiver).toInt() - 1]);
            EXPECT_EQ(at("Сума"), QString::fromLatin1(c.total));
            EXPECT_TRUE(showLines(list, 4));
            EXPECT_EQ(column(list->dbgDetails, QStringLiteral("Сметка")).join(u'|'), "509|501|501|509");
            EXPECT_EQ(column(list->dbgDetails, QStringLiteral("Дебит")).join(u'|'), QString::fromLatin1(c.debits));
            EXPECT_TRUE(closeByButton(list));
        }
    });
    EXPECT_TRUE(ran);
}

// The receiver opens the dispatched transfer from the list by Enter: its card shows the amounts as money; "Осчетов..."
// → "Получаване" and Yes open the receipt dialog, large enough for its account, date, amount and buttons, with the
// rest to receive proposed; OK receives it all into the chosen cash desk and the card shows what was received.
TEST_F(QtFundsTransferMenuTest, TheReceiptDialogShowsItsControlsAndTheCardItsAmountsAsMoney)
{
    dispatchToTheFirstGroup();
    QString account;
    const bool ran = runClient([&] {
        auto *list = openFromMenu<TfBrFundsTransfer>(QStringLiteral("Трансфер на парични средства"));
        EXPECT_NE(list, nullptr);
        if (!list) return;
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("FT-1-0001")), {}));
        EXPECT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(list->dbgMaster)));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdFundsTransfer *card = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdFundsTransfer>()) != nullptr && re::IsWindowShown(card); },
            "the transfer's card"));
        if (!card) return;
        EXPECT_EQ(shown(card, QStringLiteral("TotalValue")), "1 500.00");
        EXPECT_EQ(shown(card, QStringLiteral("TotalValue_LCY")), "1 500.00");
        EXPECT_EQ(shown(card, QStringLiteral("ShipmentValue")), "1 500.00");
        EXPECT_EQ(shown(card, QStringLiteral("ReceivedValue")), "0.00");

        // The dialog's controls, each inside the window, and its proposal; then OK.
        QStringList outside;
        QString proposed;
        bool confirmed = false;
        QStringList accounts;
        QSize size;
        whenModal(QStringLiteral("Избор на парично средство"), [&](QWidget *dialog) {
            size = dialog->size();
            auto *form = FindScreen<TfSelectTransferAccounts>();
            EXPECT_NE(form, nullptr);
            if (!form) return;
            for (const char *name : {"cbxBankAccount", "dtpDate", "edtAmount", "btnOk", "btnCancel"}) {
                QWidget *w = TQtUIService::WidgetOf(re::FindControl(form, QString::fromLatin1(name)));
                const QRect at = w ? QRect(w->mapTo(dialog, QPoint(0, 0)), w->size()) : QRect();
                if (!w || !w->isVisible() || !dialog->rect().contains(at)) outside << QString::fromLatin1(name);
            }
            proposed = form->edtAmount->Text();
            account = form->ChosenAccount();
            for (int i = 0; i < form->cbxBankAccount->Items()->Count(); ++i)
                accounts << form->cbxBankAccount->Items()->Strings(i);
            confirmed = outside.isEmpty() && re::ClickWidget(TQtUIService::WidgetOf(form->btnOk));
            // A dialog whose OK is out of reach is left by Esc, as a user would.
            if (!confirmed) {
                answer(QMessageBox::Ok, nullptr);
                re::PressKey(form, Qt::Key_Escape);
            }
        });
        QString asked;
        answer(QMessageBox::Yes, &asked);
        bool receive = false;
        whenMenu(QStringLiteral("Получаване"), &receive);
        EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnPost"))));
        EXPECT_TRUE(QtHelpers::waitUntil([&proposed] { return !proposed.isEmpty(); }, "the receipt dialog", 15000));
        EXPECT_TRUE(confirmed);
        EXPECT_TRUE(asked.contains(QStringLiteral("получите"))) << asked.toStdString();
        EXPECT_TRUE(outside.isEmpty()) << outside.join(u',').toStdString() << " at " << size.width() << "x"
                                       << size.height();
        EXPECT_EQ(proposed, "1500.00");
        // Each account the receiving group's payment methods pay into is listed once, however many methods use it.
        QStringList expected = stored(QStringLiteral("SELECT group_concat(Name, '|') FROM (SELECT DISTINCT a.Name FROM "
                                                     "N_CashBankOperation o JOIN N_BankAccount a ON a.Comp_Id = "
                                                     "o.Comp_Id AND a.Id = o.BankAccount_Id WHERE o.Comp_Id = '1' AND "
                                                     "o.BusinessGroup_Id = '1')"))
                                   .split(u'|');
        expected.sort();
        EXPECT_GE(stored(QStringLiteral("SELECT count(*) FROM N_CashBankOperation WHERE Comp_Id = '1' AND "
                                        "BusinessGroup_Id = '1' AND BankAccount_Id IS NOT NULL"))
                      .toInt(),
                  expected.size() + 1);   // some account is named by more than one method
        accounts.sort();
        EXPECT_EQ(accounts, expected);
        if (!confirmed) {
            EXPECT_TRUE(closeByEsc(card));
            EXPECT_TRUE(closeByButton(list));
            return;
        }
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("CompletelyReceived"))->AsInteger() == 1; },
            "received", 15000));
        EXPECT_EQ(shown(card, QStringLiteral("ReceivedValue")), "1 500.00");
        EXPECT_TRUE(closeByEsc(card));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(account.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', ReceivedValue) || ' ' || ReceiverBankAccount_Id FROM "
                                    "D_FundsTransfer WHERE Id = 'FT-1-0001'")),
              QStringLiteral("1500.00 ") + account);
}

}   // namespace QtFundsTransferMenuTestUnit

namespace QtFundsTransferMenuTestUnit {

// "Осчетоводен трансфер" from the menu shows the posted transfers of the demo (dispatched, received in part or in
// full), the first of them with its groups' names and its amounts as money; Esc closes it.
TEST_F(QtFundsTransferMenuTest, ThePostedTransferFromTheMenuShowsThePostedTransfers)
{
    const QString sender = groupName("1"), receiver = groupName("2");
    const bool ran = runClient([&] {
        auto *card = openFromMenu<TfEdPostFundsTransfer>(QStringLiteral("Осчетоводен трансфер"));
        EXPECT_NE(card, nullptr);
        if (!card) return;
        EXPECT_EQ(card->cdsMaster->RecordCount(), 2);
        EXPECT_EQ(shown(card, QStringLiteral("DocumentNo")), "ТР00000003");
        EXPECT_EQ(shown(card, QStringLiteral("SenderBG_Name")), sender);
        EXPECT_EQ(shown(card, QStringLiteral("ReceiverBG_Name")), receiver);
        EXPECT_EQ(shown(card, QStringLiteral("TotalValue")), "400.00");
        EXPECT_EQ(shown(card, QStringLiteral("ShipmentValue")), "400.00");
        EXPECT_EQ(shown(card, QStringLiteral("ReceivedValue")), "250.00");
        EXPECT_EQ(shown(card, QStringLiteral("ReturnedValue")), "0.00");
        EXPECT_TRUE(closeByEsc(card));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtFundsTransferMenuTestUnit
