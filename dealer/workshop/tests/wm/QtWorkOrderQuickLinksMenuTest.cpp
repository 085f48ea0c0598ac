// The work order card's side panel "Бързи връзки" in the running client under a real window manager (openbox on the
// virtual display of the label "xvfb"), against the server program: the card opened from the work order list of the
// main window's "Дилърска версия" menu (folder "Сервиз") by the demo user of company 2. Its four sections show the
// vehicle's data, the invoiced customer's advance payments and, once a part line is made current, its item's figures as the
// server gives them (the free quantity less the quantity used in service, figure 12); a labour line made current empties
// the part section. Clicks on the items open the screens behind them filtered to the order's item, service, vehicle
// and customer (each closed by Esc or by its button); a display item opens nothing. Pictures go to
// <build>/screenshots.
#include "dealer/workshop/uBrServiceOrderVostrel.h"
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "base/formbases/BaseBrowse.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"
#include "testkit/TestServer.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtWorkOrderQuickLinksMenuTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
};

// The screen of the FormID shown apart from the card (the packages behind the links are not linked here).
TfBase *shownForm(int FormId, const TfBase *Card)
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i));
            f && f != Card && f->pblForm_Id == FormId && !f->Closed() && re::IsWindowShown(f))
            return f;
    return nullptr;
}

// How many screens are shown.
int shownForms()
{
    int n = 0;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && !f->Closed() && re::IsWindowShown(f)) ++n;
    return n;
}

}   // namespace

class QtWorkOrderQuickLinksMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-work-order-links-wm")); }
    bool runInCompany2(const std::function<void()> &body)
    {
        bool done = false;
        Menu::poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            EXPECT_TRUE(QtHelpers::waitUntil([] { return re::IsWindowShown(fMain); }, "the main window shown"));
            EXPECT_TRUE(re::WaitWindowSettled(fMain));
            re::ProcessPending();
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"}), 0);
        return done;
    }
    static void rollOutMenu()
    {
        if (fMain->AdvTPMainMenu->RolledOut()) return;
        QWidget *strip = TQtUIService::WidgetOf(fMain->AdvTPTMainMenu);
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(re::ClickWidget(strip, QPoint(TAdvToolPanelTab::StripWidth / 2, 20)));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->AdvTPMainMenu->RolledOut(); }, "the menu out"));
    }
    // The row of the order clicked in the list and Enter pressed: the card shown.
    static TfEdServiceOrderVostrel *openRow(TfBrServiceOrderVostrel *list, const QString &id)
    {
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
        if (d->Eof()) return nullptr;
        d->First();
        re::ProcessPending();
        if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) return nullptr;
        re::ProcessPending();
        if (!re::PressKey(list, Qt::Key_Return)) return nullptr;
        TfEdServiceOrderVostrel *card = nullptr;
        QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdServiceOrderVostrel>()) != nullptr && re::IsWindowShown(card);
            },
            "the card shown");
        return card;
    }
    // The row of an item of the bar brought into the bar's view and clicked, as the user scrolls to it.
    static bool clickItem(TInspectorBar *bar, int section, int item)
    {
        auto *area = qobject_cast<QScrollArea *>(TQtUIService::WidgetOf(bar));
        QWidget *row = area ? area->findChild<QWidget *>(QStringLiteral("item%1_%2").arg(section).arg(item)) : nullptr;
        if (!row) return false;
        area->ensureWidgetVisible(row);
        re::ProcessPending();
        return re::ClickWidget(row);
    }
    // The line (from 0) made current by the arrow keys in the card's line grid. At the card's size the header pages
    // leave the grid no room to click a row in (the document base's layout), so the grid takes the focus as a click
    // would give it, and Down and Up move through the lines as the user's keys do.
    static bool goToLine(TfEdServiceOrderVostrel *card, int line)
    {
        QWidget *w = TQtUIService::WidgetOf(card->dbgDetail);
        auto *view = qobject_cast<QTableView *>(w);
        if (!view && w) view = w->findChild<QTableView *>();
        if (!view) return false;
        view->setFocus(Qt::MouseFocusReason);
        re::ProcessPending();
        for (int tries = 0; tries < 20 && card->cdsDetail->RecNo() != line + 1; ++tries) {
            const int at = card->cdsDetail->RecNo();
            if (!re::PressKey(card, at < line + 1 ? Qt::Key_Down : Qt::Key_Up)) return false;
            QtHelpers::waitUntil([card, at] { return card->cdsDetail->RecNo() != at; }, "the grid's line moved");
        }
        return card->cdsDetail->RecNo() == line + 1;
    }
    // The labour lines' page shown by its tab, and its first line clicked.
    static bool goToLabourLine(TfEdServiceOrderVostrel *card)
    {
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == QStringLiteral("Услуги") && !re::ClickTab(b, i)) return false;
        QWidget *w = TQtUIService::WidgetOf(card->dbgDetailSvr);
        auto *view = qobject_cast<QTableView *>(w);
        if (!view && w) view = w->findChild<QTableView *>();
        if (!view || !QtHelpers::waitUntil([view] { return view->isVisible(); }, "the labour page shown")) return false;
        if (!re::ClickCell(view, view->model()->index(0, 1))) return false;
        return QtHelpers::waitUntil([card] { return card->cdsDetailSvr->RecNo() == 1; }, "the labour line current");
    }
    // The screen of the FormID that the click opened, closed by Esc or by its button; its current record's field.
    static QString openedAndClosed(TfBaseEditDocumentPanel *card, int FormId, const char *Field, bool ByEsc,
                                   const QString &Picture = {})
    {
        TfBase *opened = nullptr;
        if (!QtHelpers::waitUntil([&] { return (opened = shownForm(FormId, card)) != nullptr; },
                                  "the linked screen shown", 15000))
            return QStringLiteral("<not opened>");
        EXPECT_TRUE(re::WaitWindowSettled(opened));
        if (!Picture.isEmpty()) QtHelpers::save(TQtUIService::Grab(fMain), Picture);
        TDataSet *d = opened->cdsMaster;
        const QString value = d && d->Active() && !d->IsEmpty() && d->FindField(QString::fromLatin1(Field))
            ? d->FieldByName(QString::fromLatin1(Field))->AsString()
            : QString();
        TWeak<TfBase> weak(opened);
        if (ByEsc) {
            if (re::FormInFront() != opened) re::ClickWidget(re::WindowOf(opened), QPoint(3, 3));
            EXPECT_TRUE(QtHelpers::waitUntil([opened] { return re::FormInFront() == opened; }, "in front"));
            EXPECT_TRUE(re::PressKey(opened, Qt::Key_Escape));
        } else {
            EXPECT_TRUE(re::PressCloseButton(opened));
        }
        EXPECT_TRUE(QtHelpers::waitUntil([&weak] { return !weak || weak->Closed(); }, "the linked screen closed"));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "the card in front again"));
        return value;
    }
};

TEST_F(QtWorkOrderQuickLinksMenuTest, TheSidePanelShowsTheOrdersFiguresAndOpensItsLinks)
{
    const QString vehicle =
        stored(QStringLiteral("SELECT SrvItem_Id FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    ASSERT_FALSE(vehicle.isEmpty());
    // The vehicle's data as the database holds them.
    const QList<QStringList> vehicleData = rows(
        QStringLiteral("SELECT mk.MakeDescr, md.ModelDescr, ifnull(md.SubModelDescr, ''), s._EngineNo, s.CounterValue "
                       "FROM N_SrvItem s LEFT JOIN N_Make mk ON mk.Comp_Id = s.Comp_Id AND mk.Id = s.Make_Id "
                       "LEFT JOIN N_Model md ON md.Comp_Id = s.Comp_Id AND md.Id = s.Model_Id "
                       "WHERE s.Comp_Id = '2' AND s.Id = '%1'")
            .arg(vehicle));
    ASSERT_EQ(vehicleData.size(), 1);
    ASSERT_FALSE(vehicleData[0][0].isEmpty());
    const QString posted =
        stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderHeader WHERE Comp_Id = '2' AND SrvItem_Id = '%1'")
                   .arg(vehicle));
    // The first part line's item (C-00010) gets a last direct cost (figure 13) apart from its quantity used in
    // service (figure 12), which the free quantity subtracts.
    // Its one sale price, for every customer, in force today.
    exec(QStringLiteral("UPDATE N_Item SET LastDirectCost = 7.5 WHERE Comp_Id = '2' AND Id = 'C-00010'; "
                        "INSERT INTO N_SalesPrice (Id, Comp_Id, SaleOrPurchase, Item_Id, SalesType, SalesCode, "
                        "UnitPrice) VALUES ('SP-QL-1', '2', 0, 'C-00010', 2, '', 33.5);"));

    // The item's figures as the server answers them for the line, asked by a session of the demo user.
    TTestClient demo(server->Port());
    ASSERT_EQ(demo.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("2"), QStringLiteral("2")), 0);

    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(re::WaitWindowSettled(card));
        // The card given the main window's room, as the user maximises it to see its lines beside the panel.
        card->SetWindowState(wsMaximized);
        ASSERT_TRUE(re::WaitWindowSettled(card));
        TInspectorBar *bar = card->ibFloat;
        ASSERT_NE(bar, nullptr);
        auto item = [bar](int section, int at) {
            TInspectorItem *i = bar->Panels(section)->Items(at);
            return i->PropertyType() == ptInteger ? QString::number(i->IntValue()) : i->TextValue();
        };

        // The four sections and their items.
        ASSERT_EQ(bar->PanelCount(), 4);
        QStringList captions;
        for (int p = 0; p < 4; ++p) {
            captions << bar->Panels(p)->Caption();
            for (int i = 0; i < bar->Panels(p)->ItemCount(); ++i) captions << bar->Panels(p)->Items(i)->Caption();
        }
        EXPECT_EQ(captions.join(u'|'),
                  QStringLiteral("Клиенти |Карта  |Разполагаем кредит|Просрочени задължения|История|"
                                 "Аванс.плащ.(без ДДС)|Сервизно изделие|Карта|История|Марка|Модел|Модификация|"
                                 "Двигател №|Последна дата сервиз|Пробег|Управление на сервизно изделие|Артикули|"
                                 "Карта|История на артикул|Наличност по обекти|Заменими артикули|Цени|Отстъпки|"
                                 "Свободно количество|Количество на поръчка|Услуги|Карта|Цени|Отстъпки"));
        // The vehicle's data and the customer's figures (amounts with two decimals).
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return item(1, 2) == vehicleData[0][0]; }, "the vehicle's make"));
        EXPECT_EQ((QStringList{item(1, 2), item(1, 3), item(1, 4), item(1, 5), item(1, 7)}), vehicleData[0]);
        const QRegularExpression amount(QStringLiteral("^-?\\d+\\.\\d\\d$"));
        for (int at : {1, 2, 4}) EXPECT_TRUE(amount.match(item(0, at)).hasMatch()) << at << item(0, at).toStdString();
        // On the panel shown the advances' amount stands under the credit and overdue figures: the value's box ends
        // where theirs do and its text keeps to that end.
        re::ProcessPending();
        const auto valueBox = [card](int at) -> QLabel * {
            QWidget *row =
                TQtUIService::WidgetOf(card->ibFloat)->findChild<QWidget *>(QStringLiteral("item0_%1").arg(at));
            if (!row) return nullptr;
            const QList<QLabel *> labels = row->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
            return labels.size() == 2 ? labels[1] : nullptr;
        };
        QLabel *advanceValue = valueBox(4);
        ASSERT_NE(advanceValue, nullptr);
        for (int at : {1, 2}) {
            QLabel *figureValue = valueBox(at);
            ASSERT_NE(figureValue, nullptr) << at;
            EXPECT_TRUE(figureValue->alignment() & Qt::AlignRight) << at;
            EXPECT_EQ(advanceValue->mapTo(advanceValue->window(), advanceValue->rect().topRight()).x(),
                      figureValue->mapTo(figureValue->window(), figureValue->rect().topRight()).x())
                << at;
        }
        EXPECT_TRUE(advanceValue->alignment() & Qt::AlignRight) << int(advanceValue->alignment());
        EXPECT_EQ(advanceValue->text(), item(0, 4));

        // The first part line made current again from the second: its item's figures.
        ASSERT_TRUE(goToLine(card, 1));
        ASSERT_TRUE(goToLine(card, 0));
        // The panel's clock (the fixture's): nothing is read until 500 ms after the last move.
        clock.Advance(499);
        re::ProcessPending();
        EXPECT_EQ(item(2, 6), QStringLiteral("0.00"));
        Variant r;
        TDataSet *m = card->cdsMaster, *l = card->cdsDetail;
        const auto text = [](TDataSet *d, const char *f) {
            return Variant(d->FieldByName(QString::fromLatin1(f))->AsString());
        };
        ASSERT_GT(
            demo.S().GetItemParams(
                VarArrayOf({Variant(1), text(l, "Code"), text(m, "InvToContragent_Id"), text(l, "Measure_Id"),
                            text(m, "Currency_Id"), text(m, "VATBusPostGroup_Id"), Variant(0), Variant::Null(),
                            Variant(l->FieldByName(QStringLiteral("Quantity"))->AsFloat()),
                            Variant(m->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime()),
                            Variant(l->FieldByName(QStringLiteral("Quantity_Base"))->AsFloat()),
                            text(l, "VATProdPostGroup_Id"), Variant(1.0), text(l, "Id"), text(l, "BusinessGroup_Id")}),
                r),
            0);
        const auto figure = [&r](int i) { return r[r.LowBound() + i].ToDouble(); };
        ASSERT_NE(figure(12), figure(13));
        ASSERT_NE(figure(0), 0.0);
        const QString free = QString::number(figure(2) - figure(11) - figure(12) - figure(15));
        clock.Advance(1);
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return item(2, 6) == free; }, "the item's figures", 15000))
            << item(2, 6).toStdString() << " for " << free.toStdString() << " inv "
            << m->FieldByName(QStringLiteral("InvCntr_Code"))->AsString().toStdString() << " type "
            << l->FieldByName(QStringLiteral("Type"))->AsString().toStdString() << " line " << l->RecNo();
        EXPECT_EQ(item(2, 2), QString::number(figure(0)));
        EXPECT_EQ(item(2, 7), QString::number(figure(8)));
        EXPECT_EQ(card->prtQTYServiceUsed, figure(12));
        EXPECT_EQ(card->prtQTYBGStore, figure(2));
        // Every caption and value is in sight: the bar needs no scrolling sideways.
        re::ProcessPending();
        auto *area = qobject_cast<QScrollArea *>(TQtUIService::WidgetOf(bar));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        // The advance payment's row explains its short caption when the mouse rests on it.
        QWidget *advance = area->findChild<QWidget *>(QStringLiteral("item0_4"));
        ASSERT_NE(advance, nullptr);
        EXPECT_EQ(advance->toolTip(), QStringLiteral("Авансови плащания (без ДДС)"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_quick_links"));

        // "Цени": the item's prices for the order's customer in force today (one); the one chosen by Enter is the
        // line's price.
        EXPECT_EQ(item(2, 4), QStringLiteral("1"));
        ASSERT_TRUE(clickItem(bar, 2, 4));
        TfBase *prices = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] {
                return (prices = shownForm(440, card)) != nullptr && prices->cdsMaster->Active() &&
                    re::FormInFront() == prices;
            },
            "the item's prices", 15000));
        EXPECT_EQ(prices->cdsMaster->RecordCount(), 1);
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("dealer_work_order_link_prices"));
        EXPECT_TRUE(re::PressKey(prices, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return shownForm(440, card) == nullptr; }, "the price chosen", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat() == 33.5; },
            "the line's price", 15000))
            << card->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();

        // "Заменими артикули" of an item without an interchange group: said, nothing opened.
        QString none;
        Menu::answer(QMessageBox::Ok, &none);
        ASSERT_TRUE(clickItem(bar, 2, 3));
        EXPECT_TRUE(QtHelpers::waitUntil([&none] { return !none.isEmpty(); }, "the message", 15000));
        EXPECT_EQ(none, QStringLiteral("Артикулът няма заменими артикули."));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "the card in front"));

        // "Карта" of the part line: the item's card.
        ASSERT_TRUE(clickItem(bar, 2, 0));
        EXPECT_EQ(openedAndClosed(card, 401, "Id", true, QStringLiteral("dealer_work_order_link_item")),
                  QStringLiteral("C-00010"));

        // The labour page ("Услуги") shown and its first line clicked; "Карта" of the labour section: the service's
        // card.
        ASSERT_TRUE(goToLabourLine(card));
        clock.Advance(500);
        ASSERT_EQ(card->cdsDetailSvr->FieldByName(QStringLiteral("Type"))->AsInteger(), 3);
        ASSERT_TRUE(clickItem(bar, 3, 0));
        EXPECT_EQ(openedAndClosed(card, 2201, "Id", false), QStringLiteral("СУ000005"));

        // "Марка" shows only: nothing opens (the next link's screen is the only one to come).
        const int before = shownForms();
        ASSERT_TRUE(clickItem(bar, 1, 2));
        // "История" of the vehicle: its posted orders.
        ASSERT_TRUE(clickItem(bar, 1, 1));
        TfBase *history = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return (history = shownForm(10490, card)) != nullptr; },
                                         "the vehicle's history", 15000));
        EXPECT_EQ(shownForms(), before + 1);
        ASSERT_TRUE(QtHelpers::waitUntil([history] { return history->cdsMaster->Active(); }, "the history read"));
        EXPECT_EQ(QString::number(history->cdsMaster->RecordCount()), posted);
        for (history->cdsMaster->First(); !history->cdsMaster->Eof(); history->cdsMaster->Next())
            EXPECT_EQ(history->cdsMaster->FieldByName(QStringLiteral("SrvItem_Id"))->AsString(), vehicle);
        openedAndClosed(card, 10490, "Id", true);

        // "Карта  " of the customer section: the invoiced customer's card.
        ASSERT_TRUE(clickItem(bar, 0, 0));
        EXPECT_EQ(openedAndClosed(card, 411, "Id", false),
                  card->cdsMaster->FieldByName(QStringLiteral("InvToContragent_Id"))->AsString());

        // The chosen price is not kept: the question on closing by the window's button answered No.
        QString question;
        Menu::answer(QMessageBox::No, &question);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_FALSE(question.isEmpty());
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(
        stored(QStringLiteral("SELECT UnitPrice FROM D_ServiceOrderLine WHERE Comp_Id = '2' AND Id = 'SOL-2-1-1'")),
        QStringLiteral("31.9"));
}

// "Заменими артикули" of a part line whose item has an interchange group (the brake pads C-00004 of the order's
// second line, grouped with two pads of their kind): the panel counts them, the click shows the items' choosing
// screen with the group's items only, even for one; the item chosen there by Enter becomes the line's item, with its
// description. The change is not kept: the question on closing answered No.
TEST_F(QtWorkOrderQuickLinksMenuTest, TheInterchangeableItemsOfAPartLineAreOfferedAndTheOneChosenIsTheLinesItem)
{
    const QStringList group = stored(QStringLiteral("SELECT group_concat(Id, '|') FROM (SELECT Id FROM N_Item WHERE "
                                                    "Comp_Id = '2' AND ReusableGroup_Id = 'RG-PADS2' ORDER BY Id)"))
                                  .split(u'|');
    ASSERT_EQ(group, (QStringList{QStringLiteral("C-00004"), QStringLiteral("C-00014"), QStringLiteral("C-00024")}));
    const QString chosenName =
        stored(QStringLiteral("SELECT Description FROM N_Item WHERE Comp_Id = '2' AND Id = 'C-00014'"));
    ASSERT_FALSE(chosenName.isEmpty());
    QStringList offered;
    QString lineCode, lineName, counted, question;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(re::WaitWindowSettled(card));
        card->SetWindowState(wsMaximized);
        ASSERT_TRUE(re::WaitWindowSettled(card));
        TInspectorBar *bar = card->ibFloat;
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(goToLine(card, 1));
        ASSERT_EQ(card->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("C-00004"));
        clock.Advance(500);
        TInspectorItem *reusable = bar->Panels(2)->Items(3);
        QtHelpers::waitUntil([reusable] { return reusable->IntValue() > 0; }, "the interchangeable items counted",
                             15000);
        counted = QString::number(reusable->IntValue());
        ASSERT_TRUE(clickItem(bar, 2, 3));
        TfBase *chooser = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] {
                return (chooser = shownForm(400, card)) != nullptr && chooser->cdsMaster &&
                    chooser->cdsMaster->Active() && re::FormInFront() == chooser;
            },
            "the interchangeable items", 15000));
        ASSERT_TRUE(re::WaitWindowSettled(chooser));
        TDataSet *d = chooser->cdsMaster;
        int row = -1, at = 0;
        for (d->First(); !d->Eof(); d->Next(), ++at) {
            offered << d->FieldByName(QStringLiteral("Id"))->AsString();
            if (offered.last() == QStringLiteral("C-00014")) row = at;
        }
        d->First();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("dealer_work_order_link_interchangeable"));
        ASSERT_GE(row, 0);
        auto *browse = dynamic_cast<TfBaseBrowse *>(chooser);
        ASSERT_NE(browse, nullptr);
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(browse->dbgMaster, row)));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [d] { return d->FieldByName(QStringLiteral("Id"))->AsString() == QStringLiteral("C-00014"); },
            "the pads of model 2 current"));
        EXPECT_TRUE(re::PressKey(chooser, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return shownForm(400, card) == nullptr; }, "the item chosen", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString() == QStringLiteral("C-00014");
            },
            "the line's item", 15000));
        lineCode = card->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString();
        lineName = card->cdsDetail->FieldByName(QStringLiteral("Description"))->AsString();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_interchanged_line"));
        Menu::answer(QMessageBox::No, &question);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_GT(counted.toInt(), 0);
    EXPECT_EQ(offered, group);
    EXPECT_EQ(lineCode, QStringLiteral("C-00014"));
    EXPECT_EQ(lineName, chosenName);
    EXPECT_FALSE(question.isEmpty());
    // Not kept: the line holds its pads.
    EXPECT_EQ(stored(QStringLiteral("SELECT Code FROM D_ServiceOrderLine WHERE Comp_Id = '2' AND Master_Id = 'SO-2-1' "
                                    "AND Line_No = 2")),
              QStringLiteral("C-00004"));
}

}   // namespace QtWorkOrderQuickLinksMenuTestUnit
