// The advance payments, the entry application and the suppliers' screen in the running client under a real window
// manager, against the server program, opened from the main window's menu as the user opens them (pictures in
// <build>/screenshots):
//   - "Авансови плащания": the demo advance of Стройинвест Варна АД, its card by Ctrl+Enter with the page "Аванс"
//     (closed by Esc); "Осчетов..." - "Осчетоводи" with the question answered posts it, the advance is open on its
//     account and the list is empty; then a sale invoice of the customer with a deduction line (one unit below 0 of 200.00 on the
//     advance) posts from the sale document list, and what stays of the advance is 300.00;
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
#include "nomenclatures/contragents/uBRContragentRecord.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>

namespace QtAdvanceMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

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
    // list given is held elsewhere.
    static void answerYes(std::shared_ptr<QStringList> texts, int tries = 1500)
    {
        QTimer::singleShot(20, qApp, [texts, tries] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible() &&
                (texts->isEmpty() || texts->last() != box->text() + u'#' + QString::number(quintptr(box)))) {
                *texts << box->text() + u'#' + QString::number(quintptr(box));
                QAbstractButton *b = box->button(QMessageBox::Yes);
                for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            }
            if (tries > 0 && texts.use_count() > 1) answerYes(texts, tries - 1);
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
    // The customer's sale invoice that deducts 200.00 of the advance once it is posted: 100 bags of cement at 9.60
    // less 200.00, 760.00 and 912.00 with VAT.
    execute(QStringLiteral(
        "INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, "
        "DocStatus, Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, TotalValue, VatValue, "
        "TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, C_User_Id, DocSubType_Id) VALUES ('ADD-1-0001', '1', 2, "
        "'1', 'SAL', 'АВ00000002', '20240620', 0, '2', 'БАНКА', 0, 0, 'BGN', 760, 152, 912, 760, 152, 912, "
        "'DEMO', '101');"
        "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, Quantity_Base, "
        "UnitPrice, UnitPrice_LCY, VATPercent, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, "
        "VatValue_LCY, TotalVAT_LCY, Currency_Id, BusinessGroup_Id, AccountDimension_Id) VALUES "
        "('ADL-T-1', '1', 'ADD-1-0001', 1, 1, 'A-1001', 'Цимент', 100, 100, 9.6, 9.6, 20, 960, 960, 192, 1152, 960, "
        "192, 1152, 'BGN', '1', NULL), "
        "('ADL-T-2', '1', 'ADD-1-0001', 2, 2, '412', 'Приспаднат аванс', -1, -1, 200, 200, 20, -200, -200, -40, "
        "-240, -200, -40, -240, 'BGN', '1', 'АВ-0001');"));
    QString advanceAsked, deductionAsked;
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
