// The advance payments, the entry application and the suppliers' screen in the running client under a real window
// manager, against the server program, opened from the main window's menu as the user opens them (pictures in
// <build>/screenshots):
//   - "Авансови плащания": the demo advance of Стройинвест Варна АД, its card by Ctrl+Enter with the page "Аванс"
//     (closed by Esc); "Осчетов..." - "Осчетоводи" with the question answered posts it, the advance is open on its
//     account and the list is empty; then the demo's sale invoice of the customer with a deduction line (one unit below 0
//     of 200.00 on the advance) posts from the sale document list, and what stays of the advance is 300.00; three
//     advances marked with Ctrl+A, the second held back by the checks before posting (its line lacks the dimension
//     it asks for): the first and the third are posted, the second stays and is named in the report;
//   - "Записи за контрагенти": a payment of 1,000.00 of a customer with two open invoices, "Запис" - "Записи за
//     свързване" opens the application screen with the payment's amount to distribute, "Функции" - "Маркирай всички"
//     sums the marked invoices, "Осчетоводи връзки" with the question answered applies the payment and closes;
//   - "Доставчици" shows the company's contragents and closes by its button.
#include "sales/prepayment/uBrSaleAdvancePayment.h"
#include "sales/prepayment/uEdSaleAdvancePayment.h"
#include "sales/prepayment/uGenerateCntrApplEntry.h"
#include "sales/prepayment/uSales.h"
#include "sales/documents/uBrSale.h"

#include "appserver/db/Database.h"
#include "base/forms/SelectorControls.h"
#include "base/utils/uCorvanIntf.h"
#include "nomenclatures/contragents/uBRContragentRecord.h"
#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTabBar>

namespace QtAdvanceMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;
// Text typed into a widget by its keys.
struct Typing : QtTest {
    using QtTest::typeText;
};

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

class QtAdvanceMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("advance-menu-wm")); }
    // A click on the node of the menu tree.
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
    // Answers the message boxes as they come with Yes (else their accepting button), keeping their texts, while the
    // list given is held elsewhere. The answerer holds the list only weakly: once its holder lets it go, the turn still
    // pending answers nothing (a turn of the event loop can end before that turn is due, and the next box shown, the
    // next step's first, would be answered for a list nobody reads).
    static void answerYes(const std::shared_ptr<QStringList> &list, int tries = 1500)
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
            }
            if (tries > 0) answerYes(texts, tries - 1);
        });
    }
    // The row of the list clicked, then "Осчетов..." - "Осчетоводи" with every question answered Yes; the texts
    // asked.
    static QString post(TfBaseBrowseCardDocument *list, TAdvGlowButton *button, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        // Nothing is posted unless the row is the one meant.
        if (!list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {})) {
            ADD_FAILURE() << "no row " << id.toStdString();
            return QString();
        }
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(button));
        QtHelpers::waitUntil([list, id] { return !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}); },
                             "the document gone from the list", 30000);
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        const QString asked = answers->join(u'|');
        answers.reset();
        return asked;
    }
    // The "..." of the card's editor of the field.
    static TSelectorButton *chooserOf(TfBase *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        if (!line || !line->Editor) return nullptr;
        auto *editor = static_cast<TWinControl *>(line->Editor);
        for (int i = 0; i < editor->ComponentCount(); ++i)
            if (auto *b = dynamic_cast<TSelectorButton *>(editor->Components(i))) return b;
        return nullptr;
    }
    // The page of the card the control stands on, chosen by a click on its tab.
    static void showPageOf(TControl *control)
    {
        TTabSheet *page = nullptr;
        for (TWinControl *up = control->Parent(); up && !page; up = up->Parent()) page = dynamic_cast<TTabSheet *>(up);
        ASSERT_NE(page, nullptr);
        QWidget *window = TQtUIService::WidgetOf(control)->window();
        for (QTabBar *bar : window->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == page->Caption() && bar->isVisibleTo(window) && bar->currentIndex() != i) {
                    EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(i).center()));
                    QtHelpers::waitUntil([bar, i] { return bar->currentIndex() == i; }, "the page shown");
                }
        re::ProcessPending();
    }
    // The open screen that answers for the advance picker's FormID (3680).
    static TfBase *pickerScreen()
    {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto *b = Supports<IBaseIntf>(Screen()->Forms(i)); b && b->CheckQueryFormID(3680))
                return dynamic_cast<TfBase *>(Screen()->Forms(i));
        return nullptr;
    }
    void execute(const QString &script)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.ExecScript(script);
    }
};
}   // namespace

TEST_F(QtAdvanceMenuTest, TheAdvanceFromTheMenuPostsAndTheInvoiceDeductingItPostsAfterIt)
{
    const QString advance = QStringLiteral("SELECT printf('%.2f', ifnull(sum(CreditAmount) - sum(DebitAmount), 0)) "
                                           "FROM G_LEntry WHERE Comp_Id = '1' AND GLAccount_Id = '412' AND "
                                           "AccountDimension_Id = 'АВ-0001'");
    EXPECT_EQ(stored(advance), "0.00");
    // The demo's sale invoice of the customer deducts 200.00 of the advance once it is posted: 100 bags of cement at
    // 9.60 less 200.00, 760.00 and 912.00 with VAT; the other company has its own.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(h.Comp_Id || ':' || h.Contragent_Id || ':' || "
                                    "printf('%.2f', l.TotalValue_LCY) || ':' || l.AccountDimension_Id, '|') FROM "
                                    "D_SaleHeader h JOIN D_SaleLine l ON l.Master_Id = h.Id AND l.Type = 2 AND "
                                    "l.Quantity < 0 AND l.Code = '412' WHERE h.Id IN ('ADD-1-0001', 'ADD-2-0001')")),
              "1:2:-200.00:АВ-0001|2:7:-100.00:АВ-0001");
    QString advanceAsked, deductionAsked, foreignPage;
    QStringList offered;
    const bool ran = runClient([&] {
        auto *list = open<TfBrSaleAdvancePayment>(5, QStringLiteral("Авансови плащания"));
        ASSERT_NE(list, nullptr);
        list->SetWindowState(wsMaximized);
        re::ProcessPending();
        EXPECT_EQ(list->cdsMaster->RecordCount(), 1);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("advance_list"));

        // The card of the advance: its one line's amount and advance on the page "Аванс".
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ADV-1-0001")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ADV-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdSaleAdvancePayment *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdSaleAdvancePayment>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsDetail->RecordCount(), 1);
        EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("AccountDimension_Id"))->AsString(), "АВ-0001");
        EXPECT_DOUBLE_EQ(card->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 500.0);
        EXPECT_EQ(card->pblPostForm_id, 11071);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("advance_card"));
        // "..." of the advance opens the advance picker with the customer's advances on the advance account; Esc
        // closes it and leaves the card.
        TSelectorButton *chooser = chooserOf(card, "AccountDimension_Id");
        ASSERT_NE(chooser, nullptr) << "no chooser of the advance";
        // The picker may come as a window of the main window's area or in front of it on its own: worked in once
        // shown, from whichever loop runs then.
        bool picked = false;
        QtHelpers::when(
            [] {
                TfBase *p = pickerScreen();
                return p && re::IsWindowShown(p) && p->cdsMaster->Active();
            },
            [&offered, &picked] {
                TfBase *picker = pickerScreen();
                for (picker->cdsMaster->First(); !picker->cdsMaster->Eof(); picker->cdsMaster->Next())
                    offered << picker->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
                QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("advance_card_picker"));
                picked = true;
                re::PressKey(picker, Qt::Key_Escape);
            },
            "the advance picker");
        showPageOf(chooser);
        EXPECT_TRUE(re::Click(chooser));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the picker worked in"));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return pickerScreen() == nullptr; }, "the picker closed by Esc"));
        // The page "Външна търговия": its fields; the kind of deal typed there and saved by Ctrl+S.
        const TFieldLine *dealKind = card->FieldLine(QStringLiteral("DealKind"));
        ASSERT_TRUE(dealKind && dealKind->Editor);
        auto *editor = static_cast<TControl *>(dealKind->Editor);
        auto *page = dynamic_cast<TTabSheet *>(editor->Parent());
        for (TWinControl *up = editor->Parent(); up && !page; up = up->Parent()) page = dynamic_cast<TTabSheet *>(up);
        ASSERT_NE(page, nullptr);
        foreignPage = page->Caption();
        for (const char *f :
             {"ThirdSideOfDeal", "StatProcedure", "TermsOfDelivery", "TransportType", "TransportCountry"})
            if (const TFieldLine *l = card->FieldLine(QString::fromLatin1(f)); !l || !l->Editor)
                foreignPage += QStringLiteral(" without ") + QString::fromLatin1(f);
        showPageOf(editor);
        EXPECT_TRUE(QtHelpers::waitUntil([editor] { return editor->Visible() && re::Click(editor); }, "the editor"));
        Typing::typeText(TQtUIService::WidgetOf(editor), QStringLiteral("11"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("advance_card_foreign_trade"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "the card saved");
        EXPECT_TRUE(Menu::closeByEsc(card));

        advanceAsked = post(list, list->btnPost, QStringLiteral("ADV-1-0001"));
        EXPECT_EQ(list->cdsMaster->RecordCount(), 0);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("advance_list_posted"));
        EXPECT_TRUE(Menu::closeByEsc(list));

        // The invoice deducting 200.00 of it, from the sale document list.
        auto *sales = open<TfBrSale>(5, QStringLiteral("Списък на документите за продажба"));
        ASSERT_NE(sales, nullptr);
        deductionAsked = post(sales, sales->btnPost, QStringLiteral("ADD-1-0001"));
        EXPECT_TRUE(Menu::closeByButton(sales));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(offered, QStringList{QStringLiteral("АВ-0001")});
    EXPECT_EQ(foreignPage, QStringLiteral("Външна търговия"));
    // The kind of deal typed on the card reaches the posted invoice.
    EXPECT_EQ(stored(QStringLiteral("SELECT DealKind FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'ADV-1-0001'")),
              "11");
    EXPECT_TRUE(advanceAsked.contains(QStringLiteral("АВ00000001"))) << advanceAsked.toStdString();
    EXPECT_TRUE(deductionAsked.contains(QStringLiteral("АВ00000002"))) << deductionAsked.toStdString();
    EXPECT_EQ(stored(advance), "300.00");
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f|%.2f|%.2f|', TotalValue_LCY, TotalVAT_LCY, Remaining) || "
                                    "PostingUser_Id || '|' || SourceDocumentNo FROM D_SaleInvoiceHeader WHERE "
                                    "SourceDoc_Id = 'ADV-1-0001'")),
              "500.00|600.00|600.00|SYSADMIN|АВ00000001");
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f|%.2f|%.2f', TotalValue_LCY, TotalVAT_LCY, Remaining) FROM "
                                    "D_SaleInvoiceHeader WHERE SourceDoc_Id = 'ADD-1-0001'")),
              "760.00|912.00|912.00");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id IN ('ADV-1-0001', 'ADD-1-0001')")),
              "0");
}

TEST_F(QtAdvanceMenuTest, MarkedAdvancesPostPastOneTheChecksHoldBack)
{
    // Two more advances of the customer after the demo's: the first of them has a line that asks for a dimension it
    // does not name, which the checks before posting refuse.
    execute(QStringLiteral(
        "INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, "
        "DocStatus, Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, TotalValue, VatValue, "
        "TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, C_User_Id, DocSubType_Id) "
        "SELECT 'ADV-T-' || n, '1', 2, '1', 'SAL', 'АВ0000001' || n, '2024061' || (n + 2), 0, '2', 'БАНКА', 0, 0, "
        "'BGN', 100, 20, 120, 100, 20, 120, 'DEMO', '101' FROM (SELECT 2 AS n UNION ALL SELECT 3);"
        "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, Quantity_Base, "
        "UnitPrice, UnitPrice_LCY, VATPercent, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, "
        "VatValue_LCY, TotalVAT_LCY, UnitCost_LCY, Currency_Id, BusinessGroup_Id, AccountDimension_Id, "
        "DimensionRequired) SELECT 'ADL-T-' || n, '1', 'ADV-T-' || n, 1, 2, '412', 'Аванс', 1, 1, 100, 100, 20, 100, "
        "100, 20, 120, 100, 20, 120, 100, 'BGN', '1', 'АВ-0001', CASE n WHEN 2 THEN 1 ELSE 0 END "
        "FROM (SELECT 2 AS n UNION ALL SELECT 3);"));
    QString asked;
    int marked = 0;
    QStringList left;
    const bool ran = runClient([&] {
        auto *list = open<TfBrSaleAdvancePayment>(5, QStringLiteral("Авансови плащания"));
        ASSERT_NE(list, nullptr);
        list->SetWindowState(wsMaximized);
        re::ProcessPending();
        ASSERT_EQ(list->cdsMaster->RecordCount(), 3);
        // Each row marked by a Ctrl click.
        QTableView *view = DataGridViewOf(list->dbgMaster);
        ASSERT_NE(view, nullptr);
        // The first row made current by a plain click (which also gives the grid the focus), then each marked.
        EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(0, 1)).center()));
        re::ProcessPending();
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(row, 1)).center(),
                                        Qt::ControlModifier));
        re::ProcessPending();
        marked = list->dbgMaster->SelectedCount();
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(list->btnPost));
        QtHelpers::waitUntil([list] { return list->cdsMaster->RecordCount() < 3; }, "the posted ones gone", 30000);
        re::RunEventLoop(500);
        asked = answers->join(u'|');
        answers.reset();
        EXPECT_TRUE(clicked);
        for (list->cdsMaster->First(); !list->cdsMaster->Eof(); list->cdsMaster->Next())
            left << list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("advance_list_one_held_back"));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(marked, 3);
    EXPECT_EQ(left, QStringList{QStringLiteral("ADV-T-2")});
    EXPECT_EQ(stored(QStringLiteral(
                  "SELECT group_concat(SourceDoc_Id, '|') FROM (SELECT SourceDoc_Id FROM "
                  "D_SaleInvoiceHeader WHERE Comp_Id = '1' AND SourceDoc_Id LIKE 'ADV-%' ORDER BY SourceDoc_Id)")),
              "ADV-1-0001|ADV-T-3");
    // The dimension the line lacks is told, and the report names the document held back beside the posted ones.
    EXPECT_TRUE(asked.contains(QStringLiteral("аналитични"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("Документ АВ00000012 не е осчетоводен"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("АВ00000013"))) << asked.toStdString();
}

TEST_F(QtAdvanceMenuTest, APaymentIsAppliedToTheMarkedInvoicesFromItsEntry)
{
    const QString left = QStringLiteral("SELECT printf('%.2f', sum(Remaining)) FROM dv_ContragentEntry WHERE Comp_Id = "
                                        "'1' AND Contragent_Id = 'G1-0002' AND Id IN (11, 12, 13)");
    EXPECT_EQ(stored(left), "1052.50");
    QString amount, selected;
    const bool ran = runClient([&] {
        auto *entries = open<TfBrContragentRecord>(4, QStringLiteral("Записи за контрагенти"));
        ASSERT_NE(entries, nullptr);
        entries->SetWindowState(wsMaximized);
        re::ProcessPending();
        ASSERT_TRUE(entries->cdsMaster->Locate(QStringLiteral("Id"), Variant(13), {}));
        EXPECT_TRUE(re::Click(entries->dbgMaster));
        ASSERT_TRUE(entries->cdsMaster->Locate(QStringLiteral("Id"), Variant(13), {}));
        // The application screen is modal: it is worked in once it is shown, while its opener waits.
        bool clicked = false, worked = false, marked = false;
        int asked = -1;
        QtHelpers::when(
            [] {
                auto *a = FindOpenScreen<TfGenerateCntrApplEntry>();
                return a && re::IsWindowShown(a);
            },
            [&] {
                auto *apply = FindOpenScreen<TfGenerateCntrApplEntry>();
                worked = true;
                EXPECT_EQ(apply->cdsMaster->RecordCount(), 2);
                amount = apply->edAmount->Text();
                EXPECT_EQ(apply->edSelectAmount->Text(), "0.00");
                Menu::whenMenu(QStringLiteral("Маркирай всички"), &marked);
                EXPECT_TRUE(re::Click(apply->btnMarks));
                QtHelpers::waitUntil([apply] { return apply->edSelectAmount->Text() != QLatin1String("0.00"); },
                                     "the marked sum");
                selected = apply->edSelectAmount->Text();
                QtHelpers::save(TQtUIService::Grab(apply), QStringLiteral("entry_application"));
                auto answers = std::make_shared<QStringList>();
                answerYes(answers);
                EXPECT_TRUE(re::Click(apply->btnPostApplication));
                EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfGenerateCntrApplEntry>() == nullptr; },
                                                 "the application screen closed"));
                asked = int(answers->size());
                answers.reset();
            },
            "the application screen shown");
        Menu::whenMenu(QStringLiteral("Записи за свързване"), &clicked);
        EXPECT_TRUE(re::Click(dynamic_cast<TControl *>(entries->FindComponent(QStringLiteral("btnEntry")))));
        EXPECT_TRUE(QtHelpers::waitUntil([&worked] { return worked; }, "the application screen worked in"));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfGenerateCntrApplEntry>() == nullptr; },
                                         "the application screen gone"));
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(marked);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(Menu::closeByEsc(entries));

        auto *suppliers = open<TfSales>(5, QStringLiteral("Доставчици"));
        ASSERT_NE(suppliers, nullptr);
        EXPECT_GT(suppliers->cdsMaster->RecordCount(), 0);
        QtHelpers::save(TQtUIService::Grab(suppliers), QStringLiteral("suppliers"));
        EXPECT_TRUE(Menu::closeByButton(suppliers));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(amount, "-1000.00");
    EXPECT_EQ(selected, "2052.50");
    // The payment is used up against the invoices: nothing of it is open, and the invoices carry the 1,000.00 less.
    EXPECT_EQ(stored(QStringLiteral("SELECT Opened FROM G_ContragentEntry WHERE Id = 13")), "0");
    EXPECT_EQ(stored(left), "1052.50");
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', sum(Remaining)) FROM dv_ContragentEntry WHERE Id IN (11, "
                                    "12)")),
              "1052.50");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_ContragentEntryDetail WHERE ContragentEntry_Id = 13")),
              "1");
}

}   // namespace QtAdvanceMenuTestUnit
