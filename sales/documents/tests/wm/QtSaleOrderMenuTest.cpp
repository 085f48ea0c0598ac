// The sale orders in the running client under a real window manager, against the server program, opened from the
// main window's sales tree as the user opens them (pictures in <build>/screenshots): the order list and, by
// Ctrl+Enter, the card of an open order; "Функции" -> "Фактуриране" asks, and the order goes to a new sale document
// with the lines it invoices while the order card closes; a locked order is reopened from the "Документ" menu;
// the windows close by their close buttons and by Esc.
#include "sales/documents/uBrSaleOffer.h"
#include "sales/documents/uEdSale.h"
#include "sales/documents/uEdSaleOffer.h"
#include "sales/documents/uEdSaleOrder.h"

#include "appserver/db/Database.h"
#include "base/formbases/BaseBrowseDocument.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>

namespace QtSaleOrderMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

class QtSaleOrderMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("sale-order-menu-wm")); }
    template <class T> static T *openNode(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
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
    template <class C, class L> static C *openCard(L *list, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        C *card = nullptr;
        QtHelpers::waitUntil([&card] { return (card = FindOpenScreen<C>()) != nullptr && re::IsWindowShown(card); },
                             "the card shown");
        // The user makes the card as large as the main window's work area.
        if (card) {
            card->SetBounds(0, 0, 1200, 680);
            re::ProcessPending();
        }
        return card;
    }
    // On the card's page of the given caption, the ledger subject combo: its items are the server's subject types;
    // the arrow key chooses the first, Tab leaves it and Ctrl+S saves. Returns the type chosen.
    template <class C> static QString chooseLedgerSubject(C *card, const QString &page)
    {
        QWidget *pages = TQtUIService::WidgetOf(card->pcMaster);
        QTabBar *tabs = pages ? pages->findChild<QTabBar *>() : nullptr;
        EXPECT_NE(tabs, nullptr);
        if (!tabs) return QString();
        int at = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i).remove(u'&') == page) at = i;
        EXPECT_GE(at, 0) << page.toStdString();
        if (at < 0) return QString();
        EXPECT_TRUE(re::ClickWidget(tabs, tabs->tabRect(at).center()));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card, at] { return card->pcMaster->ActivePage() == card->pcMaster->Pages(at); }, "the page shown"));
        const TFieldLine *line = card->FieldLine(QStringLiteral("LedgerSubjectType"));
        EXPECT_NE(line, nullptr) << "no ledger subject type on the card";
        if (!line) return QString();
        auto *editor = dynamic_cast<TControl *>(line->Editor);
        auto *label = dynamic_cast<TLabel *>(line->Label);
        EXPECT_NE(label, nullptr);
        // Its label reads in Bulgarian (the layout's or the field description's caption), never the field's name.
        if (label) {
            EXPECT_FALSE(label->Caption().trimmed().isEmpty());
            EXPECT_NE(label->Caption(), QStringLiteral("LedgerSubjectType"));
            EXPECT_TRUE(TQtUIService::WidgetOf(label) && TQtUIService::WidgetOf(label)->isVisible());
        }
        auto *box = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(editor));
        EXPECT_NE(box, nullptr);
        if (!box) return QString();
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->count(), 3);   // the demo's subject types
        EXPECT_TRUE(re::Click(editor));
        re::PressKey(card, Qt::Key_Down);
        re::ProcessPending();
        const QString chosen = box->currentText();
        EXPECT_FALSE(chosen.isEmpty());
        re::PressKey(card, Qt::Key_Tab);
        re::PressKey(card, Qt::Key_S, Qt::ControlModifier);
        re::ProcessPending();
        return chosen;
    }
};
}   // namespace

// The order list from the menu shows the order's number, date, customer and status first; the record keys (the
// order's id, its company, its kind and the customer's id) are no columns of it.
TEST_F(QtSaleOrderMenuTest, TheOrderListShowsTheCustomerFirstAndNoKeys)
{
    QStringList shown;
    const bool ran = runClient([&] {
        auto *orders = openNode<TfBrBaseOrderDocument>(QStringLiteral("Поръчки за продажба"));
        ASSERT_NE(orders, nullptr);
        TwwDBGrid *grid = orders->dbgMaster;
        ASSERT_NE(grid, nullptr);
        for (const TDBGridColumn &c : grid->Columns())
            if (c.Visible) shown << c.FieldName;
        QtHelpers::save(TQtUIService::Grab(orders), QStringLiteral("sale_order_list_columns"));
        EXPECT_TRUE(Menu::closeByEsc(orders));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(shown.mid(0, 4), (QStringList{"DocumentNo", "DocumentDate", "N_Contragent_Code", "N_Contragent_Name"}));
    for (const char *key : {"Id", "Comp_Id", "DocumentType", "Contragent_Id"})
        EXPECT_FALSE(shown.contains(QLatin1String(key), Qt::CaseInsensitive)) << key;
}

TEST_F(QtSaleOrderMenuTest, AnOrderIsInvoicedFromItsCardAndALockedOneIsReopened)
{
    // Without a copy template into the order buffer the invoicing goes to a new sale document.
    {
        Database db;
        db.Open(databasePath());
        db.ExecScript(QStringLiteral("DELETE FROM S_CopyDocTemplateLine WHERE Master_Id IN (SELECT Id FROM "
                                     "S_CopyDocTemplateHeader WHERE TrgForm_Id = 10551); DELETE FROM "
                                     "S_CopyDocTemplateHeader WHERE TrgForm_Id = 10551"));
    }
    QString question, done;
    const bool ran = runClient([&] {
        auto *orders = openNode<TfBrBaseOrderDocument>(QStringLiteral("Поръчки за продажба"));
        ASSERT_NE(orders, nullptr);
        EXPECT_EQ(orders->cdsMaster->RecordCount(), 2);   // company 1's orders only
        QtHelpers::save(TQtUIService::Grab(orders), QStringLiteral("sale_order_list"));

        auto *order = openCard<TfEdSaleOrder>(orders, QStringLiteral("SO-1-0001"));
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->cdsDetail->RecordCount(), 3);
        QtHelpers::save(TQtUIService::Grab(order), QStringLiteral("sale_order_card"));
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Фактуриране"), &clicked);
        Menu::answer(QMessageBox::Ok, &question);
        EXPECT_TRUE(re::Click(order->btnFunction));
        TfEdSale *sale = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&sale] { return (sale = FindOpenScreen<TfEdSale>()) != nullptr && re::IsWindowShown(sale); },
            "the sale document shown"));
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdSaleOrder>() == nullptr; }, "the order card closed"));
        ASSERT_NE(sale, nullptr);
        QStringList lines;
        for (sale->cdsDetail->First(); !sale->cdsDetail->Eof(); sale->cdsDetail->Next())
            lines << sale->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString() + "=" +
                    sale->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsString();
        EXPECT_EQ(lines, (QStringList{"A-1001=5", "703=1"}));
        QtHelpers::save(TQtUIService::Grab(sale), QStringLiteral("sale_order_invoiced"));
        // The new document is dropped: No to saving it.
        Menu::answer(QMessageBox::No, nullptr);
        EXPECT_TRUE(Menu::closeByButton(sale));

        // The locked order: reopened from the document menu.
        auto *locked = openCard<TfEdSaleOrder>(orders, QStringLiteral("SO-1-0002"));
        ASSERT_NE(locked, nullptr);
        EXPECT_FALSE(locked->acDeleteRecord->Enabled());
        clicked = false;
        Menu::whenMenu(QStringLiteral("Повторно отваряне на поръчка"), &clicked);
        Menu::answer(QMessageBox::Ok, &done);
        EXPECT_TRUE(re::Click(locked->btnDocument));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT DocStatus FROM D_SaleHeader WHERE Id = 'SO-1-0002'")) == "0";
            },
            "the order reopened"));
        EXPECT_TRUE(clicked);
        QtHelpers::save(TQtUIService::Grab(locked), QStringLiteral("sale_order_reopened"));
        EXPECT_TRUE(Menu::closeByEsc(locked));
        EXPECT_TRUE(Menu::closeByEsc(orders));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(question.contains(QStringLiteral("фактурирате"))) << question.toStdString();
    EXPECT_TRUE(done.contains(QStringLiteral("успешно"))) << done.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(CalculatedQTY) FROM (SELECT CalculatedQTY FROM D_SaleLine "
                                    "WHERE Master_Id = 'SO-1-0001' ORDER BY Line_No)")),
              "5,0,1");
}

// The sale document, the order and the offer each name the ledger subject type of their VAT ledger entry: a user of
// the sales group chooses it on the card's "Допълнително" page and saves it with Ctrl+S.
TEST_F(QtSaleOrderMenuTest, EachSaleCardTakesTheLedgerSubjectTypeChosenInItsCombo)
{
    QString invoiceType, orderType, offerType;
    const bool ran = runClientAs("DEMO", "demo", [&] {
        auto *sale = openNode<TfEdSale>(QStringLiteral("Документи за продажба"));
        ASSERT_NE(sale, nullptr);
        sale->SetBounds(0, 0, 1200, 680);
        ASSERT_TRUE(sale->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0003")), {}));
        invoiceType = chooseLedgerSubject(sale, QStringLiteral("Допълнително"));
        QtHelpers::save(TQtUIService::Grab(sale), QStringLiteral("sale_document_ledger_subject"));
        EXPECT_TRUE(Menu::closeByEsc(sale));

        auto *orders = openNode<TfBrBaseOrderDocument>(QStringLiteral("Поръчки за продажба"));
        ASSERT_NE(orders, nullptr);
        auto *order = openCard<TfEdSaleOrder>(orders, QStringLiteral("SO-1-0001"));
        ASSERT_NE(order, nullptr);
        orderType = chooseLedgerSubject(order, QStringLiteral("Допълнително"));
        QtHelpers::save(TQtUIService::Grab(order), QStringLiteral("sale_order_ledger_subject"));
        EXPECT_TRUE(Menu::closeByEsc(order));
        EXPECT_TRUE(Menu::closeByEsc(orders));

        auto *offers = openNode<TfBrSaleOffer>(QStringLiteral("Оферти за продажба"));
        ASSERT_NE(offers, nullptr);
        auto *offer = openCard<TfEdSaleOffer>(offers, QStringLiteral("SOF-1-0001"));
        ASSERT_NE(offer, nullptr);
        offerType = chooseLedgerSubject(offer, QStringLiteral("Допълнително"));
        QtHelpers::save(TQtUIService::Grab(offer), QStringLiteral("sale_offer_ledger_subject"));
        EXPECT_TRUE(Menu::closeByEsc(offer));
        EXPECT_TRUE(Menu::closeByEsc(offers));
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(invoiceType.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT LedgerSubjectType FROM D_SaleHeader WHERE Id = 'SD-1-0003'")), invoiceType);
    EXPECT_EQ(stored(QStringLiteral("SELECT LedgerSubjectType FROM D_SaleHeader WHERE Id = 'SO-1-0001'")), orderType);
    EXPECT_EQ(stored(QStringLiteral("SELECT LedgerSubjectType FROM D_SaleHeader WHERE Id = 'SOF-1-0001'")), offerType);
}

// A new sale document typed from the menu is of the company's first sale sub-type, shown "code - name" on its first
// page, and the user chooses another there by the arrow key and saves it with Ctrl+S (a document without a sub-type
// is refused by the posting, and the card had no place to give one).
TEST_F(QtSaleOrderMenuTest, ANewSaleDocumentHasASubTypeChosenOnItsCard)
{
    QString shown, chosen, id;
    const bool ran = runClientAs("DEMO", "demo", [&] {
        auto *sale = openNode<TfEdSale>(QStringLiteral("Документи за продажба"));
        ASSERT_NE(sale, nullptr);
        sale->SetBounds(0, 0, 1200, 680);
        re::ProcessPending();
        ASSERT_TRUE(re::Click(sale->dbgDetail));
        re::PressKey(sale, Qt::Key_N, Qt::ControlModifier);
        re::ProcessPending();
        ASSERT_EQ(sale->cdsMaster->State(), dsInsert);
        const TFieldLine *line = sale->FieldLine(QStringLiteral("DocSubType_Id"));
        ASSERT_NE(line, nullptr) << "no sub-type on the sale document's card";
        auto *editor = dynamic_cast<TControl *>(line->Editor);
        auto *box = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(editor));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        shown = box->currentText();
        EXPECT_TRUE(re::Click(editor));
        re::PressKey(sale, Qt::Key_Down);
        re::ProcessPending();
        if (QApplication::activePopupWidget()) re::PressKey(sale, Qt::Key_Return);
        re::ProcessPending();
        chosen = box->currentText();
        // The customer by its code.
        EXPECT_TRUE(re::Click(static_cast<TControl *>(sale->FieldLine(QStringLiteral("N_Contragent_Code"))->Editor)));
        for (QChar ch : QStringLiteral("K-0003"))
            re::PressKey(sale, ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown, Qt::NoModifier,
                         QString(ch));
        re::PressKey(sale, Qt::Key_Tab);
        re::ProcessPending();
        re::PressKey(sale, Qt::Key_S, Qt::ControlModifier);
        re::ProcessPending();
        id = sale->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        QtHelpers::save(TQtUIService::Grab(sale), QStringLiteral("sale_document_new_sub_type"));
        EXPECT_TRUE(Menu::closeByEsc(sale));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(shown, QStringLiteral("101 - Продажба"));
    EXPECT_EQ(chosen, QStringLiteral("105 - Продажба в брой"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT DocSubType_Id FROM D_SaleHeader WHERE Id = '%1'").arg(id)), "105");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = '%1'").arg(id)),
              "0");
}

}   // namespace QtSaleOrderMenuTestUnit
