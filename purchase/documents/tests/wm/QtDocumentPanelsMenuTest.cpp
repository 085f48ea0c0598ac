// The side panels of the sale and the purchase document in the running client under a real window manager, opened
// from the main window's menu trees as the user opens them: the sale document list (10110) from the sales tree and
// its card (10111) by Ctrl+Enter on a document, the purchase invoice card (10011) from the invoice list of the purchases tree by Ctrl+Enter. The item of the
// first line has stock in two stores (the document's store 1 and store 2, where the test books 60 more through the
// server's database): the panel's "Нал. по обекти" shows the company's stock, and its free quantity is the document
// store's stock less what the store's other documents hold, never the company's. On an 800x600 screen both cards
// keep their panel in view with its figures inside it. The lines' kind reads as its name ("Артикул"). Pictures go to
// <build>/screenshots.
#include "purchase/documents/uBrPurchase.h"
#include "purchase/documents/uEdPurchase.h"
#include "sales/history/uBrSalesHistory.h"
#include "sales/documents/uBrSale.h"
#include "sales/documents/uEdSale.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Timer.h"
#include "testkit/QtMenuRun.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtDocumentPanelsMenuTestUnit {

namespace {

using namespace accountingmenu;

class QtDocumentPanelsMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("document-panels-menu-wm"));
        if (HasFatalFailure()) return;
        writeIni();
        // The panel's figures follow the line once a real timer has run out.
        manualTimers = SetTimerHost(nullptr);
        // A-1001 in store 2 as well: the documents below are of store 1.
        Database db;
        db.Open(server->DbPath(), QString());
        db.Query(QStringLiteral("INSERT INTO G_LItemEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, Item_Id, "
                                "Quantity, BusinessGroup_Id, EntryType, Opened) VALUES ('1', 'ADJ-STORE2-1', "
                                "'ЗП0000077', '20240601', 'A-1001', 60, '2', 2, 1)"));
    }
    void TearDown() override
    {
        SetTimerHost(manualTimers);
        MenuRunTest::TearDown();
    }
    // Opens a screen by a click on its node of the tree TreeId of the main window.
    template <class T> static T *openNode(int TreeId, const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == TreeId) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(TreeId)));
        EXPECT_NE(tw, nullptr) << TreeId;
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
    // The purchase invoice card of PD-1-0001: the invoice list from the purchases tree (the one open already when it
    // is), the card by Ctrl+Enter on the document.
    static TfEdPurchase *openPurchaseCard()
    {
        auto *list = FindOpenScreen<TfBrPurchase>();
        if (!list) list = openNode<TfBrPurchase>(1, QStringLiteral("Фактури за покупка"));
        EXPECT_NE(list, nullptr);
        if (!list) return nullptr;
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0001")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdPurchase *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdPurchase>()) != nullptr && re::IsWindowShown(card); },
            "the purchase invoice card shown");
        return card;
    }
    // The stock of A-1001 of company 1, of all its stores or of store 1, as the server's entries hold it.
    QString stock(bool storeOnly)
    {
        return stored(QStringLiteral("SELECT SUM(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND Item_Id = "
                                     "'A-1001'") +
                      (storeOnly ? QStringLiteral(" AND BusinessGroup_Id = '1'") : QString()));
    }
    // Waits for the panel's figures of the current line's item and checks them: "Нал. по обекти" the company's,
    // the free quantity the store's less the store's other documents' (the panel's own figures of those).
    template <class T> void checkPanel(T *p, TControl *lines, const char *picture)
    {
        // The second line clicked, then the first: the first line's figures come once the cursor rests on it.
        auto *view = TQtUIService::WidgetOf(lines)->findChild<QTableView *>();
        if (!view) view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(lines));
        ASSERT_NE(view, nullptr);
        ASSERT_GE(view->model()->rowCount(), 2);
        EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(1, 1)).center()));
        EXPECT_TRUE(QtHelpers::waitUntil([p] { return p->cdsDetail->RecNo() == 2; }, "the second line"));
        EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(0, 1)).center()));
        EXPECT_TRUE(QtHelpers::waitUntil([p] { return p->cdsDetail->RecNo() == 1; }, "the first line"));
        EXPECT_EQ(p->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString(), "A-1001");
        const QString company = stock(false), store = stock(true);
        EXPECT_NE(company, store);   // the item lies in two stores
        auto item = [p](int at) { return p->ibFloat->Panels(1)->Items(at)->TextValue(); };
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return item(2) == FloatToStr(company.toDouble()); },
                                         "the company's stock on the panel"))
            << item(2).toStdString() << " / " << company.toStdString();
        EXPECT_EQ(item(6), FloatToStr(store.toDouble() - p->prtQTYServiceUsed - p->prtQTYInvoiced))
            << "store " << store.toStdString() << ", company " << company.toStdString();
        QtHelpers::save(TQtUIService::Grab(p), QString::fromLatin1(picture));
    }
    // The text the lines' grid shows in the first row's cell of the column titled `title` (empty: no such column).
    static QString firstLineCell(TControl *lines, const QString &title)
    {
        auto *view = TQtUIService::WidgetOf(lines)->findChild<QTableView *>();
        if (!view) view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(lines));
        if (!view || view->model()->rowCount() < 1) return QString();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == title)
                return view->model()->data(view->model()->index(0, c)).toString();
        return QString();
    }
    // Runs the client as User of company 1 in a main window of the given size; body runs once the window manager
    // shows it.
    bool runClientAt(const QSize &size, const char *user, const char *password, const std::function<void()> &body)
    {
        bool done = false;
        poll([&done, body, size] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, size.width(), size.height());
            EXPECT_TRUE(QtHelpers::waitUntil([] { return re::IsWindowShown(fMain); }, "the main window shown"));
            re::ProcessPending();
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", user, "-p", password, "-c", "1", "-b", "1", "-l", "BUL"}), 0);
        return done;
    }
    // What of a card's side panel a user cannot see: the panel, or a caption or figure of it, reaching past the
    // window's visible part (the window scrolled to its left edge), or a text wider than its place. Empty: nothing.
    static QStringList panelOutOfView(TCustomForm *card, TAdvPanel *panel, TInspectorBar *bar)
    {
        re::ProcessPending();
        QStringList found;
        QWidget *w = TQtUIService::WidgetOf(panel);
        if (!w || !w->isVisible()) return found << QStringLiteral("the panel is not shown");
        // The window's scrolled view: the viewport of the nearest scroll area above the panel.
        QWidget *view = nullptr;
        for (QWidget *a = w->parentWidget(); a && !view; a = a->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(a->parentWidget()); area && area->viewport() == a) view = a;
        if (!view) return found << QStringLiteral("no window view");
        if (auto *area = qobject_cast<QScrollArea *>(view->parentWidget())) area->horizontalScrollBar()->setValue(0);
        re::ProcessPending();
        const QRect seen = view->rect();
        const QRect at(w->mapTo(view, QPoint(0, 0)), w->size());
        if (at.left() < seen.left() || at.right() > seen.right())
            found << QStringLiteral("the panel %1..%2 lies past the window's view 0..%3 of %4")
                         .arg(at.left())
                         .arg(at.right())
                         .arg(seen.right())
                         .arg(card->Name());
        auto *barArea = qobject_cast<QScrollArea *>(TQtUIService::WidgetOf(bar));
        if (!barArea) return found << QStringLiteral("no inspector bar");
        for (int p = 0; p < bar->PanelCount(); ++p)
            for (int i = 0; i < bar->Panels(p)->ItemCount(); ++i) {
                QWidget *row = barArea->findChild<QWidget *>(QStringLiteral("item%1_%2").arg(p).arg(i));
                if (!row) continue;
                for (QLabel *label : row->findChildren<QLabel *>()) {
                    if (label->text().isEmpty()) continue;
                    const QRect l(label->mapTo(view, QPoint(0, 0)), label->size());
                    const int needs = label->fontMetrics().horizontalAdvance(label->text());
                    if (label->contentsRect().width() < needs || l.right() > seen.right() || l.right() > at.right())
                        found << QStringLiteral("\"%1\" (%2..%3, needs %4) in the view 0..%5")
                                     .arg(label->text())
                                     .arg(l.left())
                                     .arg(l.right())
                                     .arg(needs)
                                     .arg(seen.right());
                }
            }
        return found;
    }
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtDocumentPanelsMenuTest, TheSaleAndPurchasePanelsOpenedFromTheMenuShowTheDocumentStoresFreeQuantity)
{
    const bool ran = runClient([this] {
        // The sale documents' list from the sales tree, the card of SD-1-0001 by Ctrl+Enter.
        auto *list = openNode<TfBrSale>(5, QStringLiteral("Списък на документите за продажба"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdSale *sale = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&sale] { return (sale = FindOpenScreen<TfEdSale>()) != nullptr && re::IsWindowShown(sale); },
            "the sale card shown"));
        EXPECT_EQ(sale->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "SD-1-0001");
        EXPECT_EQ(sale->cdsMaster->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString(), "1");
        ASSERT_TRUE(QtHelpers::waitUntil(
            [sale] { return sale->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString() == "A-1001"; },
            "the first line"));
        checkPanel(sale, sale->dbgDetail, "sale_panel_two_stores");
        // The line's kind reads as its name.
        EXPECT_EQ(firstLineCell(sale->dbgDetail, QStringLiteral("Вид")), QStringLiteral("Артикул"));
        EXPECT_TRUE(closeByButton(sale));
        EXPECT_TRUE(closeByButton(list));

        // The purchase invoice card from the purchases tree's invoice list, on PD-1-0001 (store 1, first line A-1001).
        auto *purchase = openPurchaseCard();
        ASSERT_NE(purchase, nullptr);
        ASSERT_TRUE(purchase->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0001")), {}));
        EXPECT_EQ(purchase->cdsMaster->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString(), "1");
        ASSERT_TRUE(QtHelpers::waitUntil(
            [purchase] { return purchase->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString() == "A-1001"; },
            "the first line"));
        checkPanel(purchase, purchase->dbgDetail, "purchase_panel_two_stores");
        EXPECT_EQ(firstLineCell(purchase->dbgDetail, QStringLiteral("Вид")), QStringLiteral("Артикул"));
        EXPECT_TRUE(closeByButton(purchase));
    });
    EXPECT_TRUE(ran);
}

// The sale card as the user meets it at the size it opens with in the main window: every caption and figure of the
// side panel lies whole inside the panel, and the card's buttons lie under its lines, before the customer's sales
// history (2060) is opened from the panel and after it is closed by Esc; F12 opens the stock by store (880) on the
// line's item, closed by Esc; the card is closed by Esc.
TEST_F(QtDocumentPanelsMenuTest, TheSalePanelShowsItsFiguresWholeAndTheCardKeepsItsLayoutAfterTheSalesHistory)
{
    // What of the card a user sees cut or out of place; empty when nothing.
    auto faults = [](TfEdSale *sale) {
        QStringList found;
        if (sale->pMainHolder->Top() < sale->pDetailHolder->Top() + sale->pDetailHolder->Height())
            found << QStringLiteral("the buttons (top %1) lie above the lines' bottom (%2)")
                         .arg(sale->pMainHolder->Top())
                         .arg(sale->pDetailHolder->Top() + sale->pDetailHolder->Height());
        auto *area = qobject_cast<QScrollArea *>(TQtUIService::WidgetOf(sale->ibFloat));
        if (!area) return found << QStringLiteral("no panel");
        if (area->horizontalScrollBar()->maximum() > 0) found << QStringLiteral("the panel scrolls sideways");
        const QRect seen = area->viewport()->rect();
        for (int p = 0; p < sale->ibFloat->PanelCount(); ++p)
            for (int i = 0; i < sale->ibFloat->Panels(p)->ItemCount(); ++i) {
                QWidget *row = area->findChild<QWidget *>(QStringLiteral("item%1_%2").arg(p).arg(i));
                if (!row) {
                    found << QStringLiteral("no row %1_%2").arg(p).arg(i);
                    continue;
                }
                for (QLabel *label : row->findChildren<QLabel *>()) {
                    const QRect at(label->mapTo(area->viewport(), QPoint(0, 0)), label->size());
                    const int needs = label->fontMetrics().horizontalAdvance(label->text());
                    if (label->contentsRect().width() < needs || at.right() > seen.right())
                        found << QStringLiteral("\"%1\" (%2 wide, needs %3, right edge %4 of %5)")
                                     .arg(label->text())
                                     .arg(label->contentsRect().width())
                                     .arg(needs)
                                     .arg(at.right())
                                     .arg(seen.right());
                }
            }
        return found;
    };
    const bool ran = runClient([this, &faults] {
        auto *list = openNode<TfBrSale>(5, QStringLiteral("Списък на документите за продажба"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdSale *sale = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&sale] { return (sale = FindOpenScreen<TfEdSale>()) != nullptr && re::IsWindowShown(sale); },
            "the sale card shown"));
        // The customer's figures and the first line's item figures on the panel.
        auto item = [sale](int panel, int at) { return sale->ibFloat->Panels(panel)->Items(at)->TextValue(); };
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return item(0, 1) != "" && item(0, 1) != "0.00"; }, "the credit"));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return item(1, 2) != "0.00"; }, "the item's stock"));
        re::ProcessPending();
        EXPECT_TRUE(faults(sale).isEmpty()) << faults(sale).join(QLatin1Char('\n')).toStdString();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("sale_panel_whole"));

        // F12, as the panel's "Нал. по обекти (F12)" says: the stock by store opens on the line's item, one row per
        // store that holds it; Esc closes it and the card is in front again.
        const QString code = sale->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString();
        ASSERT_TRUE(re::PressKey(sale, Qt::Key_F12));
        TfBase *stock = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&stock] {
                stock = FindOpenScreen<TfBase>();
                return stock && stock->ClassName() == QLatin1String("TfBrStockByStore") && re::IsWindowShown(stock);
            },
            "the stock by store shown"));
        ASSERT_TRUE(stock->cdsMaster->Active());
        EXPECT_GT(stock->cdsMaster->RecordCount(), 0);
        for (stock->cdsMaster->First(); !stock->cdsMaster->Eof(); stock->cdsMaster->Next()) {
            EXPECT_EQ(stock->cdsMaster->FieldByName(QStringLiteral("fItem_Id"))->AsString(), code);
            EXPECT_EQ(stock->cdsMaster->FieldByName(QStringLiteral("SLevel"))->AsInteger(), 3);
        }
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("sale_panel_stock_by_store"));
        // Esc in the list once its window is the active one (the package's class is not linked here: the screen
        // is watched through its base).
        TWeak<TfBase> weakStock(stock);
        if (re::FormInFront() != stock) re::ClickWidget(re::WindowOf(stock), QPoint(3, 3));
        ASSERT_TRUE(QtHelpers::waitUntil([stock] { return re::FormInFront() == stock; }, "the stock list in front"));
        ASSERT_TRUE(re::PressKey(stock, Qt::Key_Escape));
        ASSERT_TRUE(QtHelpers::waitUntil([&weakStock] { return !weakStock || weakStock->Closed(); },
                                         "the stock list closed by Esc"));
        ASSERT_TRUE(QtHelpers::waitUntil([sale] { return re::FormInFront() == sale; }, "the card in front"));

        // "История" of the customer's panel opens the sales history; Esc closes it.
        QWidget *history = TQtUIService::WidgetOf(sale->ibFloat)->findChild<QWidget *>(QStringLiteral("item0_3"));
        ASSERT_NE(history, nullptr);
        ASSERT_TRUE(re::ClickWidget(history));
        TfBrSalesHistory *h = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&h] { return (h = FindOpenScreen<TfBrSalesHistory>()) != nullptr && re::IsWindowShown(h); },
            "the sales history shown"));
        EXPECT_EQ(h->ContragentId(), sale->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString());
        EXPECT_TRUE(closeByEsc(h));
        ASSERT_TRUE(QtHelpers::waitUntil([sale] { return re::FormInFront() == sale; }, "the card in front again"));
        re::ProcessPending();
        EXPECT_TRUE(faults(sale).isEmpty()) << faults(sale).join(QLatin1Char('\n')).toStdString();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("sale_card_after_history"));

        EXPECT_TRUE(closeByEsc(sale));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

// The purchase invoice card from the purchases tree's invoice list, on PD-1-0001: the vendor's advance payment on the panel reads
// "0.00" (the purchase side keeps no advances). A digit typed at the start of "Дата" makes no date: leaving the box
// is refused with the system's message, the box keeps the text and the focus and the document keeps its date; a day
// alone typed there is the day of this month. The change dropped, the card closes by Esc; nothing is saved.
TEST_F(QtDocumentPanelsMenuTest, ThePurchasesDateTakesATypedDayAndRefusesOtherTextInItsOwnWordsAndTheAdvanceIsShown)
{
    const QString storedDate = QStringLiteral("SELECT DocumentDate FROM D_PurchHeader WHERE Id = 'PD-1-0001'");
    const QString before = stored(storedDate);
    const bool ran = runClient([this] {
        auto *purchase = openPurchaseCard();
        ASSERT_NE(purchase, nullptr);
        ASSERT_TRUE(purchase->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PD-1-0001")), {}));
        auto item = [purchase](int panel, int at) { return purchase->ibFloat->Panels(panel)->Items(at)->TextValue(); };
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return item(0, 1) != ""; }, "the vendor's credit"));
        EXPECT_EQ(purchase->ibFloat->Panels(0)->Items(4)->Caption(), QStringLiteral("Аванс. плащ.(без ДДС)"));
        EXPECT_EQ(item(0, 4), QStringLiteral("0.00"));

        auto *date = dynamic_cast<TWinControl *>(purchase->FindComponent(QStringLiteral("edDocumentDate")));
        ASSERT_NE(date, nullptr);
        TField *field = purchase->cdsMaster->FieldByName(QStringLiteral("DocumentDate"));
        const double was = double(field->AsDateTime());
        QWidget *box = TQtUIService::WidgetOf(date);
        ASSERT_TRUE(re::Click(date));
        ASSERT_TRUE(QtHelpers::waitUntil([box] { return box->hasFocus(); }, "the date box focused"));
        ASSERT_TRUE(re::PressKey(purchase, Qt::Key_Home));
        ASSERT_TRUE(re::PressKey(purchase, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
        re::ProcessPending();
        QString said;
        answer(QMessageBox::Ok, &said);
        ASSERT_TRUE(re::PressKey(purchase, Qt::Key_Tab));
        ASSERT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the refusal"));
        EXPECT_TRUE(said.startsWith(QStringLiteral("Невалидна дата"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("valid"))) << said.toStdString();
        re::RunEventLoop(300);
        EXPECT_TRUE(QtHelpers::waitUntil([box] { return box->hasFocus(); }, "the focus kept"));
        EXPECT_TRUE(date->Text().startsWith(QStringLiteral("1"))) << date->Text().toStdString();
        EXPECT_EQ(double(field->AsDateTime()), was);

        // A day alone: of this month and year.
        ASSERT_TRUE(re::PressKey(purchase, Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(re::PressKey(purchase, Qt::Key_5, Qt::NoModifier, QStringLiteral("5")));
        ASSERT_TRUE(re::PressKey(purchase, Qt::Key_Tab));
        const TDateTime today = Date();
        const double fifth = double(EncodeDate(YearOf(today), MonthOf(today), 5));
        EXPECT_TRUE(QtHelpers::waitUntil([field, fifth] { return double(field->AsDateTime()) == fifth; },
                                         "the 5th of this month"))
            << field->AsString().toStdString();
        QtHelpers::save(TQtUIService::Grab(purchase), QStringLiteral("purchase_date_typed_day"));

        // The change dropped (as the card's other cases drop theirs), and Esc closes the card.
        purchase->acCancel->Execute();
        re::ProcessPending();
        EXPECT_TRUE(closeByEsc(purchase));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(storedDate), before);
}

// The purchase card shown restored and made narrow, as a user drags its frame, then closed by its button and opened
// again from the menu: its side panel's captions and figures lie whole inside the panel (the width stored at the
// narrow size is no narrower than they need). Closed by its button.
TEST_F(QtDocumentPanelsMenuTest, ThePurchasePanelOpenedAgainAfterANarrowCardShowsItsCaptionsWhole)
{
    auto clipped = [](TfEdPurchase *p) {
        QStringList found;
        auto *area = qobject_cast<QScrollArea *>(TQtUIService::WidgetOf(p->ibFloat));
        if (!area) return found << QStringLiteral("no panel");
        for (int panel = 0; panel < p->ibFloat->PanelCount(); ++panel)
            for (int i = 0; i < p->ibFloat->Panels(panel)->ItemCount(); ++i) {
                QWidget *row = area->findChild<QWidget *>(QStringLiteral("item%1_%2").arg(panel).arg(i));
                if (!row) continue;
                for (QLabel *label : row->findChildren<QLabel *>())
                    if (label->contentsRect().width() < label->fontMetrics().horizontalAdvance(label->text()))
                        found << QStringLiteral("\"%1\" (%2 wide, needs %3)")
                                     .arg(label->text())
                                     .arg(label->contentsRect().width())
                                     .arg(label->fontMetrics().horizontalAdvance(label->text()));
            }
        return found;
    };
    const bool ran = runClient([this, &clipped] {
        auto *purchase = openPurchaseCard();
        ASSERT_NE(purchase, nullptr);
        auto *sub = qobject_cast<QMdiSubWindow *>(re::WindowOf(purchase));
        ASSERT_NE(sub, nullptr);
        sub->showNormal();
        sub->resize(700, 560);
        re::ProcessPending();
        ASSERT_TRUE(QtHelpers::waitUntil([sub] { return sub->width() == 700; }, "the card made narrow"));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("purchase_card_narrow"));
        ASSERT_TRUE(closeByButton(purchase));

        purchase = openPurchaseCard();
        ASSERT_NE(purchase, nullptr);
        auto item = [purchase](int at) { return purchase->ibFloat->Panels(0)->Items(at)->TextValue(); };
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return item(1) != ""; }, "the vendor's credit"));
        re::ProcessPending();
        EXPECT_TRUE(clipped(purchase).isEmpty()) << clipped(purchase).join(QLatin1Char('\n')).toStdString();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("purchase_card_opened_again"));
        EXPECT_TRUE(closeByButton(purchase));
    });
    EXPECT_TRUE(ran);
}

// The sale card (from the sales tree's list by Ctrl+Enter, as the sales user DEMO) and the purchase card (from the
// purchases tree, as SYSADMIN) in the main window of an 800x600 screen: the side panel keeps its place at the card's
// right edge with every caption and figure whole inside it and in the window's view, while the header's fields
// scroll on their page; the first line's stock is on the panel. The customer's sales history from the sale panel lists
// the sale documents by number first, without the lines' stored keys, its counts whole in a panel that does not
// scroll sideways; the purchase lines show no column of the document's kind code. Closed by Esc and by their button.
TEST_F(QtDocumentPanelsMenuTest, OnASmallScreenTheSalePanelStaysInViewWithItsFiguresInside)
{
    const bool sold = runClientAt(QSize(800, 600), "DEMO", "demo", [this] {
        auto *list = openNode<TfBrSale>(5, QStringLiteral("Списък на документите за продажба"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdSale *sale = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&sale] { return (sale = FindOpenScreen<TfEdSale>()) != nullptr && re::IsWindowShown(sale); },
            "the sale card shown"));
        auto item = [sale](int panel, int at) { return sale->ibFloat->Panels(panel)->Items(at)->TextValue(); };
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return item(0, 1) != "" && item(0, 1) != "0.00"; }, "the credit"));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return item(1, 2) != "0.00"; }, "the item's stock"));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("sale_panel_800x600"));
        const QStringList faults = panelOutOfView(sale, sale->pFloat, sale->ibFloat);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(sale->pFloat->Collapsed());

        // The customer's sales history from the panel's "История": its "Продажби" lists the documents by number and
        // date, without the lines' stored keys.
        QWidget *history = TQtUIService::WidgetOf(sale->ibFloat)->findChild<QWidget *>(QStringLiteral("item0_3"));
        ASSERT_NE(history, nullptr);
        ASSERT_TRUE(re::ClickWidget(history));
        TfBrSalesHistory *h = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&h] { return (h = FindOpenScreen<TfBrSalesHistory>()) != nullptr && re::IsWindowShown(h); },
            "the sales history shown"));
        QWidget *sales = TQtUIService::WidgetOf(h->ibFloat)->findChild<QWidget *>(QStringLiteral("item0_4"));
        ASSERT_NE(sales, nullptr);
        ASSERT_TRUE(re::ClickWidget(sales));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [h] { return h->cdsMaster->Active() && h->cdsMaster->FindField(QStringLiteral("Line_No")) != nullptr; },
            "the sale documents' lines"));
        auto *view = TQtUIService::WidgetOf(h->dbgMaster)->findChild<QTableView *>();
        if (!view) view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(h->dbgMaster));
        ASSERT_NE(view, nullptr);
        re::ProcessPending();
        QStringList titles;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c)) titles << view->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles.value(0), QStringLiteral("Документ №")) << titles.join(u',').toStdString();
        EXPECT_FALSE(titles.contains(QStringLiteral("Ред"))) << titles.join(u',').toStdString();
        // Its panel keeps its counts in view and inside it.
        const QStringList counts = panelOutOfView(h, h->pFloat, h->ibFloat);
        EXPECT_TRUE(counts.isEmpty()) << counts.join(QLatin1Char('\n')).toStdString();
        auto *countsArea = qobject_cast<QScrollArea *>(TQtUIService::WidgetOf(h->ibFloat));
        ASSERT_NE(countsArea, nullptr);
        EXPECT_EQ(countsArea->horizontalScrollBar()->maximum(), 0) << "the counts' panel scrolls sideways";
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("sales_history_800x600"));
        EXPECT_TRUE(closeByEsc(h));
        ASSERT_TRUE(QtHelpers::waitUntil([sale] { return re::FormInFront() == sale; }, "the card in front again"));
        EXPECT_TRUE(closeByEsc(sale));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(sold);
}

TEST_F(QtDocumentPanelsMenuTest, OnASmallScreenThePurchasePanelStaysInViewWithItsFiguresInside)
{
    const bool bought = runClientAt(QSize(800, 600), "SYSADMIN", "admin", [this] {
        auto *purchase = openPurchaseCard();
        ASSERT_NE(purchase, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil(
            [purchase] { return purchase->ibFloat->Panels(0)->Items(1)->TextValue() != ""; }, "the vendor's credit"));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("purchase_panel_800x600"));
        const QStringList faults = panelOutOfView(purchase, purchase->pFloat, purchase->ibFloat);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(purchase->pFloat->Collapsed());
        // The lines show no stored code of the document's kind (the same on every line of the card).
        auto *view = TQtUIService::WidgetOf(purchase->dbgDetail)->findChild<QTableView *>();
        if (!view) view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(purchase->dbgDetail));
        ASSERT_NE(view, nullptr);
        QStringList titles;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c)) titles << view->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_TRUE(titles.contains(QStringLiteral("Код"))) << titles.join(u',').toStdString();
        EXPECT_FALSE(titles.contains(QStringLiteral("Вид документ"))) << titles.join(u',').toStdString();
        EXPECT_TRUE(closeByButton(purchase));
    });
    EXPECT_TRUE(bought);
}

// The purchase invoice card opened from the purchases tree's list by Ctrl+Enter, and the sale card from the sales
// tree's list (as SYSADMIN), in a main window of 1280x800 and of 800x600: the lines' grid shows its first row whole above the card's buttons, every tab of the
// header's pages is in view, and the supplier's name edit ends left of the side panel (at 1280x800 it shows whole and
// the page needs no sideways scrolling). Closed by their buttons and by Esc.
TEST_F(QtDocumentPanelsMenuTest, TheCardsKeepTheirLinesAndPageTabsInViewOnTheLargeAndTheSmallScreen)
{
    // What of the card's layout a user cannot see or finds overlapped; empty when nothing.
    auto faults = [](TfBaseTradeDocumentPanel *card, bool wide) {
        re::ProcessPending();
        QStringList found;
        QWidget *window = re::WindowOf(card);
        const auto inWindow = [window](QWidget *w, const QRect &r) {
            return QRect(w->mapTo(window, r.topLeft()), r.size());
        };
        // The window's view: the client area's scrolled viewport.
        auto *client = window->findChild<QScrollArea *>(QStringLiteral("corvanClientScroll"));
        if (!client) return found << QStringLiteral("no client area");
        const QRect view = inWindow(client->viewport(), client->viewport()->rect());
        const QRect buttons =
            inWindow(TQtUIService::WidgetOf(card->pMainHolder), TQtUIService::WidgetOf(card->pMainHolder)->rect());
        // The first line of the grid, whole, in the window's view and above the buttons.
        QTableView *grid = DataGridViewOf(card->dbgDetail);
        if (!grid || grid->model()->rowCount() < 1) return found << QStringLiteral("no lines");
        const int height = grid->rowHeight(0);
        const QRect row = inWindow(grid->viewport(), QRect(0, grid->rowViewportPosition(0), 40, height));
        if (grid->rowViewportPosition(0) < 0 || grid->rowViewportPosition(0) + height > grid->viewport()->height() ||
            !view.contains(row) || row.bottom() >= buttons.top())
            found << QStringLiteral("the first line %1..%2 is not whole in the view %3..%4 above the buttons at %5")
                         .arg(row.top())
                         .arg(row.bottom())
                         .arg(view.top())
                         .arg(view.bottom())
                         .arg(buttons.top());
        // Every tab of the header's pages in the window's view.
        QTabBar *tabs = TQtUIService::WidgetOf(card->pcMaster)->findChild<QTabBar *>();
        if (!tabs) return found << QStringLiteral("no page tabs");
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = inWindow(tabs, tabs->tabRect(i));
            if (!view.contains(tab) || !tabs->visibleRegion().contains(tabs->tabRect(i)))
                found << QStringLiteral("the tab \"%1\" is out of view").arg(tabs->tabText(i));
        }
        // The supplier's name whole and left of the side panel.
        QWidget *name = TQtUIService::WidgetOf(
            dynamic_cast<TControl *>(card->FieldLine(QStringLiteral("N_Contragent_Name"))->Editor));
        QWidget *panel = TQtUIService::WidgetOf(card->pFloat);
        if (!name || !panel) return found << QStringLiteral("no name edit or side panel");
        auto *page = qobject_cast<QScrollArea *>(TQtUIService::WidgetOf(card->tsMainData));
        if (wide && page && page->horizontalScrollBar()->maximum() > 0)
            found << QStringLiteral("the main page scrolls sideways by %1").arg(page->horizontalScrollBar()->maximum());
        // On the large screen it shows whole; on the small one the page is narrower than the edit, and the part of
        // it in the page's view (brought there by a click on its start, as a user goes to it) still ends left of
        // the panel.
        if (wide ? !re::ScrollIntoView(name) : !re::ClickWidget(name, QPoint(4, name->height() / 2)))
            found << QStringLiteral("the name edit cannot be scrolled into view");
        const QRect edit = inWindow(name, name->visibleRegion().boundingRect());
        const QRect side = inWindow(panel, panel->rect());
        if ((wide && name->visibleRegion().boundingRect() != name->rect()) || edit.isEmpty() ||
            edit.right() >= side.left())
            found << QStringLiteral("the name edit's shown part %1..%2 runs under the side panel at %3")
                         .arg(edit.left())
                         .arg(edit.right())
                         .arg(side.left());
        return found;
    };
    const bool ran = runClientAt(QSize(1280, 800), "SYSADMIN", "admin", [this, &faults] {
        for (const QSize &size : {QSize(1280, 800), QSize(800, 600)}) {
            fMain->SetBounds(0, 0, size.width(), size.height());
            ASSERT_TRUE(QtHelpers::waitUntil([size] { return TQtUIService::WindowOf(fMain)->width() == size.width(); },
                                             "the main window sized"));
            re::ProcessPending();
            // The card checked in its picture, closed by its button on the large screen and by Esc on the small.
            const auto check = [&faults, size](TfBaseTradeDocumentPanel *card, const char *name) {
                ASSERT_TRUE(QtHelpers::waitUntil([card] { return card->cdsDetail->RecordCount() > 0; }, "the lines"));
                re::WaitWindowSettled(card);
                const QString picture =
                    QStringLiteral("%1_layout_%2x%3").arg(QLatin1String(name)).arg(size.width()).arg(size.height());
                QtHelpers::save(TQtUIService::Grab(fMain), picture);
                const QStringList found = faults(card, size.width() == 1280);
                EXPECT_TRUE(found.isEmpty()) << picture.toStdString() << ": " << found.join(u'\n').toStdString();
                EXPECT_TRUE(size.width() == 1280 ? closeByButton(card) : closeByEsc(card));
            };
            auto *purchase = openPurchaseCard();
            ASSERT_NE(purchase, nullptr);
            check(purchase, "purchase_card");
            if (auto *invoices = FindOpenScreen<TfBrPurchase>()) EXPECT_TRUE(closeByButton(invoices));
            // The sale card of SD-1-0001 from the sales tree's list.
            auto *list = openNode<TfBrSale>(5, QStringLiteral("Списък на документите за продажба"));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SD-1-0001")), {}));
            EXPECT_TRUE(re::Click(list->dbgMaster));
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
            TfEdSale *sale = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&sale] { return (sale = FindOpenScreen<TfEdSale>()) != nullptr && re::IsWindowShown(sale); },
                "the sale card shown"));
            check(sale, "sale_card");
            EXPECT_TRUE(closeByButton(list));
        }
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtDocumentPanelsMenuTestUnit
