// The sale memos and the item charge assignment in the running client under a real window manager, against the
// server program, opened from the main window's menu as the user opens them (pictures in <build>/screenshots):
//   - "Кредитни известия за продажба": the demo credit memo of ФГ-0000000904 (3 bags of cement back and the
//     transport of them as an item charge line); "Осчетов..." - "Осчетоводи", the question answered, the posting
//     choice confirmed with its first option (applied to the invoice): the memo leaves the list, is posted with its
//     entries, its VAT ledger document ('03') and the charge's value entry on the cement that came back;
//   - "Дебитни известия за продажба": the demo debit memo of the same invoice, opened by Ctrl+Enter, posts from its
//     card's "Осчетов..." - "Осчетоводи" as a sale ('02');
//   - "Разпределение на допълнителни разходи": the grid of the shares not yet posted, closed by Esc; the credit memo
//     card from the menu, a new memo of kind 3, closed by its button;
//   - the credit memo's charge line from its card's line menu: the grid's "Функции" - "Достъп до редове складов
//     документ" lists the corrected invoice's item entries (10610), one is ticked and handed over as a new share, the
//     charge spread by amount and saved; the memo posted from its list puts each share on its entry.
#include "sales/charges/uBrItemEntryAssigment.h"
#include "sales/charges/uEdItemChargeAssigment.h"
#include "sales/memos/uBrSaleCrMemo.h"
#include "sales/memos/uBrSaleDebitMemo.h"
#include "sales/memos/uEdSaleMemo.h"

#include "appserver/db/Database.h"
#include "base/forms/uSelectOptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ComCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerProgramFixture.h"

#include <QTabBar>
#include <QTableView>

#include <algorithm>

namespace QtMemoMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The posting choice shown now (a dialog, not a screen of the catalogue), or nullptr.
TfSelectOption *shownChoice()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<TfSelectOption *>(Screen()->Forms(i)); f && re::IsWindowShown(f)) return f;
    return nullptr;
}

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

class QtMemoMenuTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("memo-menu-wm"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ServerProgramTest::TearDown();
    }
    bool runClient(const std::function<void()> &body)
    {
        bool done = false;
        Menu::poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"}), 0);
        return done;
    }
    template <class T> static T *open(int treeId, const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == treeId) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(treeId)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1) << node.toStdString();
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    // Answers the message boxes with Yes (else their accepting button) and the posting choice with its OK (the first
    // option preselected), keeping the texts asked, while the list given is held elsewhere. The answerer holds the list
    // only weakly: once its holder lets it go, the turn still pending answers nothing (a turn of the event loop can end
    // before that turn is due, and the next box shown, the next step's first, would be answered for a list nobody
    // reads).
    static void answer(const std::shared_ptr<QStringList> &list, int tries = 1500)
    {
        QTimer::singleShot(20, qApp, [held = std::weak_ptr<QStringList>(list), tries] {
            const std::shared_ptr<QStringList> texts = held.lock();
            if (!texts) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible() &&
                (texts->isEmpty() || texts->last() != box->text() + u'#' + QString::number(quintptr(box)))) {
                *texts << box->text() + u'#' + QString::number(quintptr(box));
                QAbstractButton *b = box->button(QMessageBox::Yes);
                for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            } else if (auto *choice = shownChoice();
                       choice && (texts->isEmpty() || !texts->last().startsWith(QStringLiteral("choice#")))) {
                *texts << QStringLiteral("choice#") + QString::number(choice->rgOptions->ItemIndex());
                re::Click(choice->btnOk);
            }
            if (tries > 0) answer(texts, tries - 1);
        });
    }
    static QString post(TfBaseBrowseCardDocument *list, TAdvGlowButton *button, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        if (!list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {})) {
            ADD_FAILURE() << "no row " << id.toStdString();
            return QString();
        }
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answer(answers);
        EXPECT_TRUE(re::Click(button));
        QtHelpers::waitUntil([list, id] { return !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}); },
                             "the memo gone from the list", 30000);
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        const QString asked = answers->join(u'|');
        answers.reset();
        return asked;
    }
    void execute(const QString &script)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.ExecScript(script);
    }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
};
}   // namespace

TEST_F(QtMemoMenuTest, TheCreditMemoPostsFromItsListAndTheDebitMemoFromItsCard)
{
    QString memoAsked, debitAsked;
    int listed = -1;
    const bool ran = runClient([&] {
        auto *list = open<TfBrSaleCrMemo>(5, QStringLiteral("Кредитни известия за продажба"));
        ASSERT_NE(list, nullptr);
        list->SetWindowState(wsMaximized);
        re::ProcessPending();
        listed = list->cdsMaster->RecordCount();
        EXPECT_EQ(list->pblPostForm_id, 10140);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("CM-1-0001")), {}));
        EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("ToInvoiceNo"))->AsString(), "ФГ-0000000904");
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("credit_memo_list"));
        memoAsked = post(list, list->btnPost, QStringLiteral("CM-1-0001"));
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("credit_memo_list_posted"));
        EXPECT_TRUE(Menu::closeByEsc(list));

        auto *debits = open<TfBrSaleDebitMemo>(5, QStringLiteral("Дебитни известия за продажба"));
        ASSERT_NE(debits, nullptr);
        EXPECT_EQ(debits->cdsMaster->RecordCount(), 1);
        QtHelpers::save(TQtUIService::Grab(debits), QStringLiteral("debit_memo_list"));
        // The debit memo posted from its card: its "Осчетов..." drops the posting menu down.
        ASSERT_TRUE(debits->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("DM-1-0001")), {}));
        EXPECT_TRUE(re::Click(debits->dbgMaster));
        EXPECT_TRUE(re::PressKey(debits, Qt::Key_Return, Qt::ControlModifier));
        TfEdSaleDebitMemo *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdSaleDebitMemo>()) != nullptr && re::IsWindowShown(card); },
            "the debit memo card shown");
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->btnPost, nullptr);
        EXPECT_EQ(card->btnPost->Caption(), QStringLiteral("Осчетов..."));
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answer(answers);
        EXPECT_TRUE(re::Click(card->btnPost));
        QtHelpers::waitUntil(
            [answers] {
                return std::any_of(answers->begin(), answers->end(),
                                   [](const QString &t) { return t.contains(QStringLiteral("е осчетоводен")); });
            },
            "the debit memo posted", 30000);
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        debitAsked = answers->join(u'|');
        answers.reset();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("debit_memo_card_posted"));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(debits));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(listed, 1);
    // The question, then the posting choice with its first option: applied to the invoice.
    EXPECT_TRUE(memoAsked.contains(QStringLiteral("choice#0"))) << memoAsked.toStdString();
    // The credit memo is told as posted from its list, under its posted number.
    const QString memoNo =
        stored(QStringLiteral("SELECT DocumentNo FROM D_SaleCrMemoHeader WHERE SourceDoc_Id = 'CM-1-0001'"));
    EXPECT_FALSE(memoNo.isEmpty());
    EXPECT_TRUE(memoAsked.contains(QStringLiteral("Документ КИ00000001 е осчетоводен: кредитно известие № ") + memoNo))
        << memoAsked.toStdString();
    // The debit memo is told as posted under its own kind's name.
    EXPECT_TRUE(debitAsked.contains(QStringLiteral("Документ ДИ00000001 е осчетоводен: дебитно известие № ")))
        << debitAsked.toStdString();
    const QString memo = stored(QStringLiteral("SELECT Id FROM D_SaleCrMemoHeader WHERE SourceDoc_Id = 'CM-1-0001'"));
    ASSERT_FALSE(memo.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f|%.2f|', TotalValue_LCY, TotalVAT_LCY) || AppliesToDocID || "
                                    "'|' || PostingUser_Id FROM D_SaleCrMemoHeader WHERE Id = '") +
                     memo + u'\''),
              "35.00|42.00|GSRC-1-0004|SYSADMIN");
    EXPECT_EQ(stored(QStringLiteral("SELECT DocType FROM G_VATDocument WHERE Document_Id = '") + memo + u'\''), "03");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || printf('%.2f', DebitAmount - "
                                    "CreditAmount), ' ') FROM (SELECT * FROM G_LEntry WHERE Document_Id = '") +
                     memo + QStringLiteral("' ORDER BY GLAccount_Id)")),
              "411:-42.00 4532:7.00 702:35.00");
    // The transport's 5.00 on the cement that came back, taken off its sales amount.
    EXPECT_EQ(stored(QStringLiteral("SELECT e.Item_Id || ':' || printf('%.2f', v.SalesAmount) FROM G_ValueEntry v JOIN "
                                    "G_LItemEntry e ON e.Id = v.ItemEntry_Id WHERE v.Document_Id = '") +
                     memo + QStringLiteral("' AND v.Quantity = 0")),
              "A-1001:-5.00");
    EXPECT_EQ(stored(QStringLiteral("SELECT ReturnedQty FROM D_SaleInvoiceLine WHERE Id = 'GSRC-L-1-0008'")), "3");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id IN ('CM-1-0001', 'DM-1-0001')")), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT v.DocType || '|' || h.AppliesToDocId FROM D_SaleInvoiceHeader h JOIN "
                                    "G_VATDocument v ON v.Document_Id = h.Id WHERE h.SourceDoc_Id = 'DM-1-0001'")),
              "02|GSRC-1-0004");
}

// The demo share and a second one of the same charge: "Функции" - "Начин на разпределение на доп. р-ди" with its
// first way (by amount) spreads the 5.00 as 30.00 : 10.00, and the grid's OK stores it. The grid opened from the menu
// lists every share of the company not yet posted: the demo purchase buffers' are taken away first.
TEST_F(QtMemoMenuTest, TheChargeGridAndTheMemoCardOpenFromTheMenu)
{
    execute(QStringLiteral(
        "DELETE FROM D_ItemChargeAssignment WHERE SalePurch = 0;"
        "INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, DocumentLine_Id, AppliesToDoc_Id, "
        "AppliesToDocType, Contragent_Id, EntryType, ItemCharge_Id, Item_Id, Description, Amount, Quantity, UnitCost, "
        "QtyToAssign, AmountToAssign) VALUES ('ICA-T-2', '1', 1, 'CM-1-0001', 'CML-1-0002', 'CM-1-0001', 3, '2', 1, "
        "'ТРАНСПОРТ', 'A-2001', 'Боя', 10, 1, 5, 0, 0);"));
    QString asked;
    QStringList pages;
    const bool ran = runClient([&] {
        auto *grid = open<TfEdItemChargeAssigment>(5, QStringLiteral("Разпределение на допълнителни разходи"));
        ASSERT_NE(grid, nullptr);
        re::ProcessPending();
        EXPECT_EQ(grid->cdsMaster->RecordCount(), 2);
        EXPECT_TRUE(grid->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ICA-1-0001")), {}));
        EXPECT_DOUBLE_EQ(grid->cdsMaster->FieldByName(QStringLiteral("AmountToAssign"))->AsFloat(), 5.0);
        QtHelpers::save(TQtUIService::Grab(grid), QStringLiteral("item_charge_grid"));
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Начин на разпределение на доп. р-ди"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answer(answers);
        EXPECT_TRUE(re::Click(grid->btnFunc));
        QtHelpers::waitUntil(
            [grid] {
                return grid->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ICA-T-2")), {}) &&
                    grid->cdsMaster->FieldByName(QStringLiteral("AmountToAssign"))->AsFloat() > 0;
            },
            "the charge spread");
        EXPECT_TRUE(clicked);
        QtHelpers::save(TQtUIService::Grab(grid), QStringLiteral("item_charge_grid_spread"));
        EXPECT_TRUE(re::Click(grid->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdItemChargeAssigment>() == nullptr; },
                                         "the grid closed by OK"));
        asked = answers->join(u'|');
        answers.reset();

        auto *card = open<TfEdSaleCrMemo>(5, QStringLiteral("Кредитно известие за продажба"));
        ASSERT_NE(card, nullptr);
        re::ProcessPending();
        EXPECT_EQ(card->pblPostForm_id, 10141);
        EXPECT_TRUE(re::WaitWindowSettled(card));
        // "..." beside the reason for not charging VAT on "Допълнително": the reasons' list, one chosen by Enter.
        QWidget *window = TQtUIService::WindowOf(card);
        for (QTabBar *bar : window->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isVisibleTo(window)) pages << bar->tabText(i);
        for (QTabBar *bar : window->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isVisibleTo(window) && bar->tabText(i) == QStringLiteral("Допълнително"))
                    EXPECT_TRUE(re::ClickTab(bar, i));
        QtHelpers::waitUntil([card] { return TQtUIService::WidgetOf(card->btnReasonNotCalcVAT)->isVisible(); },
                             "the button shown", 15000);
        EXPECT_TRUE(re::Click(card->btnReasonNotCalcVAT));
        TfBase *reasons = nullptr;
        QtHelpers::waitUntil(
            [&reasons] {
                for (int i = 0; i < Screen()->FormCount() && !reasons; ++i)
                    if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->pblForm_Id == 3160 &&
                        re::IsWindowShown(f) && f->cdsMaster->Active() && f->cdsMaster->RecordCount() > 0)
                        reasons = f;
                return reasons != nullptr;
            },
            "the reasons' list shown", 15000);
        ASSERT_NE(reasons, nullptr);
        EXPECT_TRUE(reasons->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("28")), {}));
        EXPECT_TRUE(re::PressKey(reasons, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsMaster->FieldByName(QStringLiteral("ReasonNotCalcVAT"))->AsString() ==
                    QStringLiteral("чл. 28 от ЗДДС");
            },
            "the reason chosen", 15000));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("credit_memo_card"));
        QString question;
        Menu::answer(QMessageBox::No, &question);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_FALSE(question.isEmpty());

        // The debit memo's card gives no reason for not charging VAT.
        auto *debit = open<TfEdSaleDebitMemo>(5, QStringLiteral("Дебитно известие за продажба"));
        ASSERT_NE(debit, nullptr);
        re::ProcessPending();
        for (const char *name : {"Receiver", "N_Contragent_VATRegistrationNo", "ReasonNotCalcVAT", "GenBusPostGroup_Id",
                                 "BankAccount_Id", "DeliveryAddress_ID"}) {
            const TFieldLine *line = debit->FieldLine(QString::fromLatin1(name));
            ASSERT_NE(line, nullptr) << name;
            EXPECT_FALSE(dynamic_cast<TControl *>(line->Editor)->Visible()) << name;
        }
        EXPECT_FALSE(debit->btnReasonNotCalcVAT->Visible());
        EXPECT_TRUE(dynamic_cast<TControl *>(debit->FieldLine(QStringLiteral("DueDate"))->Editor)->Visible());
        EXPECT_TRUE(Menu::closeByButton(debit));

        // The credit memo document's card: the posting number on the main page; its own page holds the VAT and the
        // contragent's posting groups and the kind of supply under art. 163a as a list.
        auto *doc = open<TfEdSaleCrMemoDoc>(5, QStringLiteral("Кредитно известие (документ)"));
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(re::WaitWindowSettled(doc));
        QWidget *docWindow = TQtUIService::WindowOf(doc);
        const TFieldLine *number = doc->FieldLine(QStringLiteral("PostingNo"));
        ASSERT_NE(number, nullptr);
        EXPECT_TRUE(TQtUIService::WidgetOf(dynamic_cast<TControl *>(number->Editor))->isVisibleTo(docWindow));
        for (QTabBar *bar : docWindow->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isVisibleTo(docWindow) && bar->tabText(i) == QStringLiteral("Осчетоводяване"))
                    EXPECT_TRUE(re::ClickTab(bar, i));
        const TFieldLine *kind = doc->FieldLine(QStringLiteral("PurchType163a"));
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(QtHelpers::waitUntil(
            [kind] { return TQtUIService::WidgetOf(dynamic_cast<TControl *>(kind->Editor))->isVisible(); },
            "the posting page shown", 15000));
        auto *combo = dynamic_cast<TDBComboBox *>(kind->Editor);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->Items()->ToStringList().join(u'|'), QStringLiteral("Не|Да"));
        for (const char *name : {"VATBusPostGroup_Id", "CntrPostingGroup_Id"}) {
            const TFieldLine *line = doc->FieldLine(QString::fromLatin1(name));
            ASSERT_NE(line, nullptr) << name;
            EXPECT_TRUE(TQtUIService::WidgetOf(dynamic_cast<TControl *>(line->Editor))->isVisible()) << name;
        }
        // Its lines name their kind.
        ASSERT_TRUE(doc->cdsDetail->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-1001")), {}));
        EXPECT_EQ(doc->cdsDetail->FieldByName(QStringLiteral("Type"))->DisplayText(), QStringLiteral("Артикул"));
        QtHelpers::save(TQtUIService::Grab(doc), QStringLiteral("credit_memo_document_card"));
        EXPECT_TRUE(Menu::closeByButton(doc));
    });
    EXPECT_TRUE(ran);
    // The memo's pages beside the sale card's.
    for (const char *page : {"Общи данни", "Финансови данни", "Други данни", "Външна търговия"})
        EXPECT_TRUE(pages.contains(QString::fromUtf8(page))) << page << ": " << pages.join(u'|').toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("choice#0"))) << asked.toStdString();
    EXPECT_EQ(
        stored(QStringLiteral("SELECT group_concat(Id || ':' || printf('%.5f:%.2f', QtyToAssign, AmountToAssign), "
                              "' ') FROM (SELECT * FROM D_ItemChargeAssignment ORDER BY Id)")),
        "ICA-1-0001:0.75000:3.75 ICA-T-2:0.25000:1.25");
}

// The goods of the corrected invoice ФГ-0000000904 left two stores (the demo's 25 bags of store 1 and 5 more of store
// 2, each with its sale's value entry); an entry of another invoice is not offered. The memo card from its list shows the customer's identifiers,
// the receiver, the posting date and the corrected invoice on its main page; the charge line's shares open from the
// grid's right-click menu.
TEST_F(QtMemoMenuTest, TheChargeGridTakesTheCorrectedInvoicesItemEntriesFromTheEntryList)
{
    execute(QStringLiteral(
        "INSERT INTO G_LItemEntry (Id, Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, PostingDate, Item_Id, "
        "Description, Quantity, BusinessGroup_Id, EntryType, Contragent_Id) VALUES "
        "(900002, '1', 'GSRC-1-0004', 'GSRC-1-0004', 'ФГ-0000000904', '20240529', 'A-1001', 'Цимент', -5, '2', 1, "
        "'2'), "
        "(900003, '1', 'GSRC-1-0002', 'GSRC-1-0002', 'ФГ-0000000902', '20240524', 'A-2001', 'Боя', -2, '1', 1, '1');"
        "INSERT INTO G_ValueEntry (Id, Comp_Id, ItemEntry_Id, Document_Id, DocumentNo, PostingDate, Item_Id, Quantity, "
        "CostAmount, SalesAmount, BusinessGroup_Id, EntryType) VALUES "
        "(900002, '1', 900002, 'GSRC-1-0004', 'ФГ-0000000904', '20240529', 'A-1001', -5, -36.75, 50, '2', 1), "
        "(900004, '1', 900003, 'GSRC-1-0002', 'ФГ-0000000902', '20240524', 'A-2001', -2, -60, 84, '1', 1);"
        "UPDATE D_SaleHeader SET Receiver = 'Иван Петров', PostingDate = '20240611' WHERE Id = 'CM-1-0001';"));
    const QString sold = stored(QStringLiteral("SELECT min(Id) FROM G_LItemEntry WHERE Document_Id = 'GSRC-1-0004'"));
    ASSERT_FALSE(sold.isEmpty());
    const QString bulstat = stored(QStringLiteral("SELECT BULSTAT FROM N_Contragent WHERE Id = '2'"));
    const QString vatNo = stored(QStringLiteral("SELECT VATRegistrationNo FROM N_Contragent WHERE Id = '2'"));
    Database db;
    db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
    TLedgerCheck ledger(db);
    QString offered, added, saved, asked;
    QStringList mainPage;
    const bool ran = runClient([&] {
        auto *list = open<TfBrSaleCrMemo>(5, QStringLiteral("Кредитни известия за продажба"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("CM-1-0001")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("CM-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdSaleCrMemo *card = nullptr;
        QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdSaleCrMemo>()) != nullptr && re::IsWindowShown(card) &&
                    card->cdsDetail->Active() && card->cdsDetail->RecordCount() == 2;
            },
            "the credit memo card shown with its lines", 15000);
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(re::WaitWindowSettled(card));
        // The main page: what each of its fields shows, those of the customer and the corrected invoice among them.
        {
            QWidget *window = TQtUIService::WindowOf(card);
            for (QTabBar *bar : window->findChildren<QTabBar *>())
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->isVisibleTo(window) && bar->tabText(i) == QStringLiteral("Общи данни") &&
                        bar->currentIndex() != i)
                        EXPECT_TRUE(re::ClickTab(bar, i));
            re::ProcessPending();
            for (const char *name : {"N_Contragent_Bulstat", "N_Contragent_VATRegistrationNo", "Receiver",
                                     "PostingDate", "ToInvoiceNo", "InvoiceDate"}) {
                const TFieldLine *line = card->FieldLine(QString::fromLatin1(name));
                auto *editor = line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
                QWidget *w = editor ? TQtUIService::WidgetOf(editor) : nullptr;
                auto *page = editor ? dynamic_cast<TTabSheet *>(editor->Parent()) : nullptr;
                for (TWinControl *p = editor ? editor->Parent() : nullptr; p && !page; p = p->Parent())
                    page = dynamic_cast<TTabSheet *>(p);
                mainPage << QString::fromLatin1(name) + u'=' +
                        (w && w->isVisibleTo(window) && page ? page->Caption() : QStringLiteral("-")) + u'=' +
                        card->cdsMaster->FieldByName(QString::fromLatin1(name))->DisplayText();
            }
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("credit_memo_card_main_page"));
        }
        // Its charge line made current, its shares opened from the grid's right-click menu.
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("CML-1-0002")), {}));
        QTableView *lines = qobject_cast<QTableView *>(TQtUIService::WidgetOf(card->dbgDetail));
        if (!lines && TQtUIService::WidgetOf(card->dbgDetail))
            lines = TQtUIService::WidgetOf(card->dbgDetail)->findChild<QTableView *>();
        ASSERT_NE(lines, nullptr);
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Разпределение на доп. разходи за артикул"), &clicked);
        {
            const QRect cell = lines->visualRect(lines->model()->index(lines->currentIndex().row(), 1));
            EXPECT_TRUE(qtinput::Click(TQtSpot{lines->viewport(), QRect(cell.center(), QSize(1, 1))}, Qt::RightButton));
        }
        TfEdItemChargeAssigment *grid = nullptr;
        QtHelpers::waitUntil(
            [&grid] {
                return (grid = FindOpenScreen<TfEdItemChargeAssigment>()) != nullptr && re::IsWindowShown(grid) &&
                    grid->cdsMaster->Active() && grid->cdsMaster->RecordCount() == 1;
            },
            "the assignment grid shown with the memo's share", 15000);
        EXPECT_TRUE(clicked);
        ASSERT_NE(grid, nullptr);
        // The entries of the corrected invoice, from the grid's functions.
        clicked = false;
        Menu::whenMenu(QStringLiteral("Достъп до редове складов документ"), &clicked);
        EXPECT_TRUE(re::Click(grid->btnFunc));
        TfBrItemEntryAssigment *entries = nullptr;
        QtHelpers::waitUntil(
            [&entries] {
                return (entries = FindOpenScreen<TfBrItemEntryAssigment>()) != nullptr && re::IsWindowShown(entries) &&
                    entries->cdsMaster->Active() && entries->cdsMaster->RecordCount() > 0;
            },
            "the item entries listed", 15000);
        EXPECT_TRUE(clicked);
        ASSERT_NE(entries, nullptr);
        EXPECT_TRUE(re::WaitWindowSettled(entries));
        EXPECT_EQ(entries->btnOk->Caption(), QStringLiteral("O&k"));
        for (entries->cdsMaster->First(); !entries->cdsMaster->Eof(); entries->cdsMaster->Next())
            offered += entries->cdsMaster->FieldByName(QStringLiteral("ItemEntry_Id"))->AsString() + u':' +
                entries->cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsString() + u':' +
                entries->cdsMaster->FieldByName(QStringLiteral("SalesAmount_Actual"))->AsString() + u' ';
        // The store-2 entry ticked by a click on its check box.
        ASSERT_TRUE(entries->cdsMaster->Locate(QStringLiteral("ItemEntry_Id"), Variant(900002), {}));
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(entries->dbgMaster));
        if (!view && TQtUIService::WidgetOf(entries->dbgMaster))
            view = TQtUIService::WidgetOf(entries->dbgMaster)->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Маркиран")) column = c;
        ASSERT_GE(column, 0);
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(view->currentIndex().row(), column)));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [entries] { return entries->cdsMaster->FieldByName(QStringLiteral("marked"))->AsInteger() == 1; },
            "the entry ticked", 15000));
        QtHelpers::save(TQtUIService::Grab(entries), QStringLiteral("item_entry_selection"));
        EXPECT_TRUE(re::Click(entries->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [grid] {
                return FindOpenScreen<TfBrItemEntryAssigment>() == nullptr && grid->cdsMaster->RecordCount() == 2;
            },
            "the entry handed to the grid", 15000));
        // Opened again and left by Esc: nothing is handed over.
        clicked = false;
        Menu::whenMenu(QStringLiteral("Достъп до редове складов документ"), &clicked);
        EXPECT_TRUE(re::Click(grid->btnFunc));
        QtHelpers::waitUntil(
            [&entries] {
                return (entries = FindOpenScreen<TfBrItemEntryAssigment>()) != nullptr && re::IsWindowShown(entries) &&
                    entries->cdsMaster->Active() && entries->cdsMaster->RecordCount() == 2;
            },
            "the item entries listed again", 15000);
        EXPECT_TRUE(clicked);
        ASSERT_NE(entries, nullptr);
        EXPECT_TRUE(re::WaitWindowSettled(entries));
        EXPECT_TRUE(Menu::closeByEsc(entries));
        EXPECT_EQ(grid->cdsMaster->RecordCount(), 2);
        if (grid->cdsMaster->Locate(QStringLiteral("AppliesToItemEntry_Id"), Variant(900002), {}))
            for (const char *name : {"ValueEntry_Id", "Item_Id", "AppliesToDoc_Id", "AppliesToDocType", "Amount",
                                     "Quantity", "UnitCost", "Document_Id", "DocumentLine_Id"})
                added += grid->cdsMaster->FieldByName(QString::fromLatin1(name))->AsString() + u'|';
        // Spread by amount (the first way): 30.00 and 50.00 of the 5.00.
        clicked = false;
        Menu::whenMenu(QStringLiteral("Начин на разпределение на доп. р-ди"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answer(answers);
        EXPECT_TRUE(re::Click(grid->btnFunc));
        QtHelpers::waitUntil(
            [grid] {
                return grid->cdsMaster->Locate(QStringLiteral("AppliesToItemEntry_Id"), Variant(900002), {}) &&
                    grid->cdsMaster->FieldByName(QStringLiteral("AmountToAssign"))->AsFloat() > 0;
            },
            "the charge spread", 15000);
        EXPECT_TRUE(clicked);
        QtHelpers::save(TQtUIService::Grab(grid), QStringLiteral("item_charge_grid_entries"));
        EXPECT_TRUE(re::Click(grid->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdItemChargeAssigment>() == nullptr; },
                                         "the grid saved and closed by OK", 15000));
        answers.reset();
        saved = stored(QStringLiteral("SELECT group_concat(ifnull(AppliesToItemEntry_Id, '-') || ':' || "
                                      "printf('%.5f:%.2f', QtyToAssign, AmountToAssign), ' ') FROM (SELECT * FROM "
                                      "D_ItemChargeAssignment WHERE Document_Id = 'CM-1-0001' ORDER BY "
                                      "AmountToAssign)"));
        EXPECT_TRUE(Menu::closeByEsc(card));
        asked = post(list, list->btnPost, QStringLiteral("CM-1-0001"));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    // The main page shows the customer's identifiers, the receiver, the posting date and the corrected invoice.
    EXPECT_EQ(mainPage,
              (QStringList{QStringLiteral("N_Contragent_Bulstat=Общи данни=") + bulstat,
                           QStringLiteral("N_Contragent_VATRegistrationNo=Общи данни=") + vatNo,
                           QStringLiteral("Receiver=Общи данни=Иван Петров"),
                           QStringLiteral("PostingDate=Общи данни=11.06.2024"),
                           QStringLiteral("ToInvoiceNo=Общи данни=ФГ-0000000904"),
                           QStringLiteral("InvoiceDate=Общи данни=29.05.2024")}));
    // Only the movements of the corrected invoice, the quantity as sold.
    EXPECT_EQ(offered, sold + QStringLiteral(":25:250 900002:5:50 "));
    EXPECT_EQ(added, "900002|A-1001|GSRC-1-0004|0|50|5|5|CM-1-0001|CML-1-0002|");
    // 30 : 50 of 5.00 as the grid stored it.
    EXPECT_EQ(saved, "-:0.37500:1.88 900002:0.62500:3.12");
    EXPECT_TRUE(asked.contains(QStringLiteral("choice#0"))) << asked.toStdString();
    const QString memo = stored(QStringLiteral("SELECT Id FROM D_SaleCrMemoHeader WHERE SourceDoc_Id = 'CM-1-0001'"));
    ASSERT_FALSE(memo.isEmpty());
    // 30 : 50 of 5.00: 1.875 and 3.125 round to 1.88 and 3.13, the larger share gives back the cent over.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT group_concat(AppliesToItemEntry_Id || ':' || printf('%.2f', AmountToAssign) "
                              "|| ':' || ValueEntry_Id, ' ') FROM (SELECT * FROM D_PostItemChargeAssigment "
                              "WHERE PostedDocument_Id = '") +
               memo + QStringLiteral("' ORDER BY AmountToAssign)")),
        QStringLiteral("%1:1.88:%2 900002:3.12:%3")
            .arg(stored(QStringLiteral("SELECT Id FROM G_LItemEntry WHERE Document_Id = '") + memo +
                        QStringLiteral("' AND Item_Id = 'A-1001'")),
                 stored(QStringLiteral("SELECT min(Id) FROM G_ValueEntry WHERE Document_Id = '") + memo +
                        QStringLiteral("' AND Quantity = 0")),
                 stored(QStringLiteral("SELECT max(Id) FROM G_ValueEntry WHERE Document_Id = '") + memo +
                        QStringLiteral("' AND Quantity = 0"))));
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', SalesAmount) FROM G_ValueEntry WHERE Document_Id = '") +
                     memo + QStringLiteral("' AND ItemEntry_Id = 900002")),
              "-3.12");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ItemChargeAssignment WHERE Document_Id = 'CM-1-0001'")),
              "0");
    EXPECT_EQ(ledger.Faults(), QStringList());
}

}   // namespace QtMemoMenuTestUnit
