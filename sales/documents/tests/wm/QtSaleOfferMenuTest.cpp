// The sale offer in the running client under a real window manager, against the server program, opened from the main
// window's sales tree as the user opens it (pictures in <build>/screenshots): the offer list, by Ctrl+Enter the card
// of an open offer; "Документ" - "Създай продажба" opens the sub-type choice, whose "105 - Продажба в брой" (chosen by
// the arrow key) and OK open the sale document filled from the offer while the offer is marked and closes; Ctrl+S
// saves the new sale document, Esc closes it. "Създай поръчка" with "120 - Поръчка" makes the offer into a sale
// order the same way; without the company's template to the order the refusal is said and nothing changes. The choice closed by Esc makes nothing; "Създай Дейност" opens a new CRM
// activity related to the offer; the windows close by their close buttons and by Esc.
#include "sales/documents/uBrSaleOffer.h"
#include "sales/documents/uEdSale.h"
#include "sales/documents/uEdSaleOffer.h"
#include "sales/documents/uEdSaleOrder.h"
#include "sales/documents/uSelectSubDocumentType.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

namespace QtSaleOfferMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The menu-run helpers of the test kit, without its in-process server.
struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

class QtSaleOfferMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("sale-offer-menu-wm")); }
    // Opens a screen by a click on its node of the sales tree.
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
    // Ctrl+Enter on the list's row of the offer opens its card, maximized.
    static TfEdSaleOffer *openCard(TfBrSaleOffer *list, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdSaleOffer *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdSaleOffer>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        // Its buttons in sight: the card fills the main window's area.
        if (card) card->SetWindowState(wsMaximized);
        re::ProcessPending();
        return card;
    }
    // Once the sub-type choice is on the display: the items offered kept, `downs` arrow presses in its list, then
    // OK clicked (or Esc pressed). Looks every 20 ms from whichever loop runs, for up to 10 s.
    static void whenChoice(int downs, bool ok, QStringList *offered, QString *chosen, bool *closed, int tries = 500)
    {
        QTimer::singleShot(20, qApp, [=] {
            TfSelectSubDocumentType *d = nullptr;
            for (int i = 0; i < Screen()->FormCount() && !d; ++i)
                d = dynamic_cast<TfSelectSubDocumentType *>(Screen()->Forms(i));
            if (!d || !re::IsWindowShown(d)) {
                if (tries > 0)
                    whenChoice(downs, ok, offered, chosen, closed, tries - 1);
                else
                    ADD_FAILURE() << "the sub-type choice was never shown";
                return;
            }
            for (int i = 0; i < d->cboxSubDocumentType->Items()->Count(); ++i)
                *offered << d->cboxSubDocumentType->Items()->Strings(i);
            QtHelpers::save(TQtUIService::Grab(d), QStringLiteral("sale_offer_subtype_choice"));
            for (int i = 0; i < downs; ++i) re::PressKey(d, Qt::Key_Down);
            re::ProcessPending();
            *chosen = d->cboxSubDocumentType->Text();
            *closed = ok ? re::Click(d->btnOk) : re::PressKey(d, Qt::Key_Escape);
        });
    }
    void execute(const QString &sql)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.ExecScript(sql);
    }
};
}   // namespace

TEST_F(QtSaleOfferMenuTest, AnOfferFromTheMenuBecomesASaleDocumentOfTheChosenSubType)
{
    QStringList offered, offeredForOrder;
    QString chosen, chosenForOrder;
    QString saleId;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrSaleOffer>(QStringLiteral("Оферти за продажба"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->cdsMaster->RecordCount(), 2);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("sale_offer_list"));

        // The choice closed by Esc: nothing is made and the offer stays as it was.
        auto *offer = openCard(list, QStringLiteral("SOF-1-0001"));
        ASSERT_NE(offer, nullptr);
        bool clicked = false, closed = false;
        Menu::whenMenu(QStringLiteral("Създай поръчка"), &clicked);
        whenChoice(0, false, &offeredForOrder, &chosenForOrder, &closed);
        EXPECT_TRUE(re::Click(offer->btnDocument));
        EXPECT_TRUE(QtHelpers::waitUntil([&closed] { return closed; }, "the choice closed by Esc"));
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(FindOpenScreen<TfEdSaleOffer>(), offer);
        EXPECT_EQ(FindOpenScreen<TfEdSale>(), nullptr);
        EXPECT_EQ(stored(QStringLiteral("SELECT OfferStatus FROM D_SaleHeader WHERE Id = 'SOF-1-0001'")), "0");

        // The offer made into a cash sale.
        QtHelpers::save(TQtUIService::Grab(offer), QStringLiteral("sale_offer_card"));
        clicked = closed = false;
        Menu::whenMenu(QStringLiteral("Създай продажба"), &clicked);
        whenChoice(1, true, &offered, &chosen, &closed);
        EXPECT_TRUE(re::Click(offer->btnDocument));
        TfEdSale *sale = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&sale] {
                return FindOpenScreen<TfEdSaleOffer>() == nullptr && (sale = FindOpenScreen<TfEdSale>()) != nullptr &&
                    re::IsWindowShown(sale);
            },
            "the sale document in place of the offer"));
        EXPECT_TRUE(clicked);
        ASSERT_NE(sale, nullptr);
        EXPECT_EQ(sale->cdsMaster->FieldByName(QStringLiteral("DocSubType_Id"))->AsString(), "105");
        EXPECT_EQ(sale->cdsDetail->RecordCount(), 2);
        QtHelpers::save(TQtUIService::Grab(sale), QStringLiteral("sale_from_offer"));
        saleId = sale->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        EXPECT_TRUE(re::PressKey(sale, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this, &saleId] {
                return stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleLine WHERE Master_Id = '%1'").arg(saleId)) ==
                    "2";
            },
            "the sale document saved"));
        EXPECT_TRUE(Menu::closeByEsc(sale));

        // Another offer: "Създай Дейност" opens a new CRM activity related to it; its card closes by its button.
        offer = openCard(list, QStringLiteral("SOF-1-0002"));
        ASSERT_NE(offer, nullptr);
        clicked = false;
        Menu::whenMenu(QStringLiteral("Създай Дейност"), &clicked);
        EXPECT_TRUE(re::Click(offer->btnDocument));
        TCustomForm *activity = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&activity] {
                for (int i = 0; i < Screen()->FormCount() && !activity; ++i)
                    if (Screen()->Forms(i)->ClassName() == QLatin1String("TfEdActivities"))
                        activity = Screen()->Forms(i);
                return activity && re::IsWindowShown(activity);
            },
            "the activity card shown"));
        EXPECT_TRUE(clicked);
        if (activity) {
            auto *a = dynamic_cast<TDataSet *>(activity->FindComponent(QStringLiteral("cdsMaster")));
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->State(), dsInsert);
            EXPECT_EQ(a->FieldByName(QStringLiteral("RelatedToType"))->AsString(), "6");
            EXPECT_EQ(a->FieldByName(QStringLiteral("RelatedToType_Id"))->AsString(), "SOF-1-0002");
            EXPECT_EQ(a->FieldByName(QStringLiteral("RelatedToType_Name"))->AsString(), "ОФ00000002");
            QtHelpers::save(TQtUIService::Grab(activity), QStringLiteral("sale_offer_activity"));
            a->Cancel();
            EXPECT_TRUE(re::PressCloseButton(activity));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [] {
                    for (int i = 0; i < Screen()->FormCount(); ++i)
                        if (Screen()->Forms(i)->ClassName() == QLatin1String("TfEdActivities")) return false;
                    return true;
                },
                "the activity card closed"));
        }
        EXPECT_TRUE(Menu::closeByButton(offer));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(offeredForOrder, QStringList{QStringLiteral("120 - Поръчка")});
    EXPECT_EQ(chosenForOrder, "120 - Поръчка");
    ASSERT_GE(offered.size(), 2);
    EXPECT_EQ(offered.mid(0, 2),
              (QStringList{QStringLiteral("101 - Продажба"), QStringLiteral("105 - Продажба в брой")}));
    EXPECT_EQ(chosen, "105 - Продажба в брой");
    EXPECT_EQ(stored(QStringLiteral("SELECT OfferStatus FROM D_SaleHeader WHERE Id = 'SOF-1-0001'")), "1");
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentType || ' ' || DocSubType_Id || ' ' || Contragent_Id || ' ' || "
                                    "TotalValue_LCY FROM D_SaleHeader WHERE Id = '%1'")
                         .arg(saleId)),
              "2 105 1 155");
}

// "Създай поръчка": the order sub-type chosen and OK; the order card opens in place of the offer with the offer's
// customer, payment and lines under the chosen sub-type; the offer is marked; Ctrl+S saves the order, which the
// order list then shows.
TEST_F(QtSaleOfferMenuTest, AnOfferFromTheMenuBecomesASaleOrder)
{
    QStringList offered;
    QString chosen, orderId;
    int lines = -1;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrSaleOffer>(QStringLiteral("Оферти за продажба"));
        ASSERT_NE(list, nullptr);
        auto *offer = openCard(list, QStringLiteral("SOF-1-0001"));
        ASSERT_NE(offer, nullptr);
        bool clicked = false, closed = false;
        Menu::whenMenu(QStringLiteral("Създай поръчка"), &clicked);
        whenChoice(0, true, &offered, &chosen, &closed);
        EXPECT_TRUE(re::Click(offer->btnDocument));
        TfEdSaleOrder *order = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&order] {
                return FindOpenScreen<TfEdSaleOffer>() == nullptr &&
                    (order = FindOpenScreen<TfEdSaleOrder>()) != nullptr && re::IsWindowShown(order);
            },
            "the sale order in place of the offer"));
        EXPECT_TRUE(clicked);
        ASSERT_NE(order, nullptr);
        TDataSet *m = order->cdsMaster;
        EXPECT_EQ(m->State(), dsInsert);
        for (const auto &[field, value] : {std::pair<const char *, const char *>{"DocumentType", "1"},
                                           {"DocSubType_Id", "120"},
                                           {"Contragent_Id", "1"},
                                           {"PayMethod_Id", "БАНКА"},
                                           {"Currency_Id", "BGN"},
                                           {"DocStatus", "0"}})
            EXPECT_EQ(m->FieldByName(QString::fromLatin1(field))->AsString(), QString::fromUtf8(value)) << field;
        lines = order->cdsDetail->RecordCount();
        QStringList codes;
        for (order->cdsDetail->First(); !order->cdsDetail->Eof(); order->cdsDetail->Next())
            codes << order->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString() + QLatin1Char(' ') +
                    order->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsString();
        EXPECT_EQ(codes, (QStringList{QStringLiteral("A-1001 10"), QStringLiteral("A-2001 1")}));
        QtHelpers::save(TQtUIService::Grab(order), QStringLiteral("sale_order_from_offer"));
        orderId = m->FieldByName(QStringLiteral("Id"))->AsString();
        EXPECT_TRUE(re::PressKey(order, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this, &orderId] {
                return stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleLine WHERE Master_Id = '%1'").arg(orderId)) ==
                    "2";
            },
            "the sale order saved"));
        EXPECT_TRUE(Menu::closeByEsc(order));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(offered, QStringList{QStringLiteral("120 - Поръчка")});
    EXPECT_EQ(chosen, "120 - Поръчка");
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(stored(QStringLiteral("SELECT OfferStatus FROM D_SaleHeader WHERE Id = 'SOF-1-0001'")), "1");
    EXPECT_EQ(
        stored(QStringLiteral("SELECT DocumentType || ' ' || DocSubType_Id || ' ' || Contragent_Id || ' ' || "
                              "DocStatus || ' ' || printf('%g', TotalValue_LCY) FROM D_SaleHeader WHERE Id = '%1'")
                   .arg(orderId)),
        "1 120 1 0 155");
    EXPECT_EQ(stored(QStringLiteral("SELECT GROUP_CONCAT(Code || ':' || printf('%g', Quantity) || ':' || printf('%g', "
                                    "UnitPrice_LCY), ' ') FROM "
                                    "(SELECT * FROM D_SaleLine WHERE Master_Id = '%1' ORDER BY Line_No)")
                         .arg(orderId)),
              "A-1001:10:9.7 A-2001:1:58");
}

// Without the company's copy template to the order, "Създай поръчка" says so after the choice; no order opens, none
// is stored and the offer stays unmarked and open.
TEST_F(QtSaleOfferMenuTest, AnOfferWithoutATemplateToTheOrderStaysAsItWas)
{
    execute(QStringLiteral("DELETE FROM S_CopyDocTemplateLine WHERE Master_Id = 'CT-10161-10171-1';"
                           "DELETE FROM S_CopyDocTemplateHeader WHERE Id = 'CT-10161-10171-1';"));
    const QString orders = stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleHeader WHERE DocumentType = 1"));
    QString said;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrSaleOffer>(QStringLiteral("Оферти за продажба"));
        ASSERT_NE(list, nullptr);
        auto *offer = openCard(list, QStringLiteral("SOF-1-0001"));
        ASSERT_NE(offer, nullptr);
        QStringList offered;
        QString chosen;
        bool clicked = false, closed = false;
        Menu::whenMenu(QStringLiteral("Създай поръчка"), &clicked);
        whenChoice(0, true, &offered, &chosen, &closed);
        Menu::answer(QMessageBox::Ok, &said);
        EXPECT_TRUE(re::Click(offer->btnDocument));
        EXPECT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the refusal said"));
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(FindOpenScreen<TfEdSaleOrder>(), nullptr);
        EXPECT_EQ(FindOpenScreen<TfEdSaleOffer>(), offer);
        EXPECT_EQ(offer->cdsMaster->State(), dsBrowse);
        EXPECT_TRUE(Menu::closeByButton(offer));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Не е намерен шаблон за копиране!"))) << said.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT OfferStatus FROM D_SaleHeader WHERE Id = 'SOF-1-0001'")), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleHeader WHERE DocumentType = 1")), orders);
}

}   // namespace QtSaleOfferMenuTestUnit
