// The service order card's side panel "Бързи връзки" in the running client under a real window manager, against the
// server program: the card opened from the main window's menu ("Сервизни поръчки", the order's row clicked and Enter
// pressed). Its four sections show the invoiced customer's figures and the vehicle's data; the part line made
// current shows its item's figures as the server gives them, the free quantity less what the company's other open
// order holds of the item (figure 12, the base quantity of its part line); the labour line made current on its page
// "Услуги" leaves the part section to the part line. Clicks on the items open the item's, the service's, the vehicle's and the customer's cards (each
// closed by Esc or by its button). Pictures go to <build>/screenshots.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdServiceOrder.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/InspectorBar.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"
#include "testkit/TestServer.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtServiceOrderPanelMenuTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
};

// The screen of the FormID shown apart from the card.
TfBase *shownForm(int FormId, const TfBase *Card)
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i));
            f && f != Card && f->pblForm_Id == FormId && !f->Closed() && re::IsWindowShown(f))
            return f;
    return nullptr;
}

}   // namespace

class QtServiceOrderPanelMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("service-order-panel-wm")); }
    // The row of the order clicked in the list and Enter pressed: the card shown.
    static TfEdServiceOrder *openRow(TfBrServiceOrder *list, const QString &id)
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
        TfEdServiceOrder *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdServiceOrder>()) != nullptr && re::IsWindowShown(card); },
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
    // The line (from 0) made current by the arrow keys in the card's line grid, which takes the focus as a click
    // would give it.
    static bool goToLine(TfEdServiceOrder *card, int line)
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

TEST_F(QtServiceOrderPanelMenuTest, TheSidePanelShowsTheOrdersFiguresAndOpensItsLinks)
{
    const QString vehicle =
        stored(QStringLiteral("SELECT SrvItem_Id FROM D_ServiceOrderHeader WHERE Comp_Id = '1' AND Id = 'SO-1-1'"));
    ASSERT_FALSE(vehicle.isEmpty());
    const QList<QStringList> vehicleData = rows(
        QStringLiteral("SELECT ifnull(mk.MakeDescr, ''), ifnull(md.ModelDescr, ''), s.CounterValue FROM N_SrvItem s "
                       "LEFT JOIN N_Make mk ON mk.Comp_Id = s.Comp_Id AND mk.Id = s.Make_Id "
                       "LEFT JOIN N_Model md ON md.Comp_Id = s.Comp_Id AND md.Id = s.Model_Id "
                       "WHERE s.Comp_Id = '1' AND s.Id = '%1'")
            .arg(vehicle));
    ASSERT_EQ(vehicleData.size(), 1);
    ASSERT_FALSE(vehicleData[0][0].isEmpty());
    // Another open order of the company holds 3 of the part line's item (A-3001) in the same store: the panel's
    // free quantity leaves them out.
    exec(QStringLiteral(
        "INSERT INTO D_ServiceOrderHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, DocumentDate, Contragent_Id, "
        "InvToContragent_Id, SrvItem_Id, Currency_Id) VALUES ('SO-1-PNL', '1', '1', 'СП00000099', '20240321', '3', "
        "'3', "
        "'СИ000002', 'BGN'); "
        "INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, "
        "Quantity, Quantity_Base, BusinessGroup_Id) VALUES ('SOL-1-PNL-1', '1', 'SO-1-PNL', 1, 1, 'A-3001', 'Винт', "
        "'кут.', 3, 3, '1');"));

    TTestClient admin(server->Port());
    ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);

    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, QStringLiteral("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrder *card = openRow(list, QStringLiteral("SO-1-1"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(re::WaitWindowSettled(card));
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
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return item(1, 2) == vehicleData[0][0]; }, "the vehicle's make"))
            << item(1, 2).toStdString();
        EXPECT_EQ((QStringList{item(1, 2), item(1, 3), item(1, 7)}), vehicleData[0]);
        const QRegularExpression amount(QStringLiteral("^-?\\d+\\.\\d\\d$"));
        for (int at : {1, 2, 4}) EXPECT_TRUE(amount.match(item(0, at)).hasMatch()) << at << item(0, at).toStdString();

        // The part line current (the labour is on its own page): its item's figures once the panel's delay is out.
        ASSERT_TRUE(goToLine(card, 0));
        TDataSet *m = card->cdsMaster, *l = card->cdsDetail;
        ASSERT_EQ(l->FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("A-3001"));
        const auto text = [](TDataSet *d, const char *f) {
            return Variant(d->FieldByName(QString::fromLatin1(f))->AsString());
        };
        Variant r;
        ASSERT_GT(
            admin.S().GetItemParams(
                VarArrayOf({Variant(1), text(l, "Code"), text(m, "InvToContragent_Id"), text(l, "Measure_Id"),
                            text(m, "Currency_Id"), text(m, "VATBusPostGroup_Id"), Variant(0), Variant::Null(),
                            Variant(l->FieldByName(QStringLiteral("Quantity"))->AsFloat()),
                            Variant(m->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime()),
                            Variant(l->FieldByName(QStringLiteral("Quantity_Base"))->AsFloat()),
                            text(l, "VATProdPostGroup_Id"), Variant(1.0), text(l, "Id"), text(l, "BusinessGroup_Id")}),
                r),
            0);
        const auto figure = [&r](int i) { return r[r.LowBound() + i].ToDouble(); };
        // The other open order's part line, the line shown left out.
        EXPECT_EQ(figure(12), 3.0);
        const QString free = QString::number(figure(2) - figure(11) - figure(12) - figure(15));
        clock.Advance(500);
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return item(2, 6) == free; }, "the item's figures", 15000))
            << item(2, 6).toStdString() << " for " << free.toStdString();
        EXPECT_EQ(item(2, 7), QString::number(figure(8)));
        EXPECT_EQ(card->prtQTYServiceUsed, 3.0);
        EXPECT_EQ(card->prtQTYBGStore, figure(2));
        // The labour section shows its card row only: its prices and discounts are out of sight.
        auto *area = qobject_cast<QScrollArea *>(TQtUIService::WidgetOf(bar));
        ASSERT_NE(area, nullptr);
        EXPECT_NE(area->findChild<QWidget *>(QStringLiteral("item3_0")), nullptr);
        for (const char *hidden : {"item3_1", "item3_2"})
            EXPECT_EQ(area->findChild<QWidget *>(QString::fromLatin1(hidden)), nullptr) << hidden;
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_side_panel"));

        // "Карта" of the part line: the item's card.
        ASSERT_TRUE(clickItem(bar, 2, 0));
        EXPECT_EQ(openedAndClosed(card, 401, "Id", true, QStringLiteral("service_order_link_item")),
                  QStringLiteral("A-3001"));

        // The labour line on its page "Услуги" (the tab clicked, its row clicked): "Карта" of the labour section
        // opens its service's card; the part section keeps the part line's figures.
        bool labourTab = false;
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count() && !labourTab; ++i)
                if (b->tabText(i).remove(u'&') == QStringLiteral("Услуги")) labourTab = re::ClickTab(b, i);
        ASSERT_TRUE(labourTab);
        QWidget *lw = TQtUIService::WidgetOf(card->dbgDetailSvr);
        auto *labourView = qobject_cast<QTableView *>(lw);
        if (!labourView && lw) labourView = lw->findChild<QTableView *>();
        ASSERT_NE(labourView, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([labourView] { return labourView->isVisible(); }, "the labour page"));
        ASSERT_TRUE(re::ClickCell(labourView, labourView->model()->index(0, 0)));
        clock.Advance(500);
        ASSERT_EQ(card->cdsDetailSvr->FieldByName(QStringLiteral("Type"))->AsInteger(), 3);
        EXPECT_EQ(item(2, 6), free);
        ASSERT_TRUE(clickItem(bar, 3, 0));
        EXPECT_EQ(openedAndClosed(card, 2201, "Id", false), QStringLiteral("У000001"));

        // "Карта" of the vehicle: its card; "Карта  " of the customer: the invoiced customer's card.
        ASSERT_TRUE(clickItem(bar, 1, 0));
        EXPECT_EQ(openedAndClosed(card, 2211, "Id", true, QStringLiteral("service_order_link_vehicle")), vehicle);
        ASSERT_TRUE(clickItem(bar, 0, 0));
        EXPECT_EQ(openedAndClosed(card, 411, "Id", false),
                  card->cdsMaster->FieldByName(QStringLiteral("InvToContragent_Id"))->AsString());

        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

// A line group on the order whose wanted total asks more discount of its labour line than the line's maximum: F9 in
// the card says so (err_LinesGroupOverMaxDiscount) and both lines keep their discounts and values.
TEST_F(QtServiceOrderPanelMenuTest, F9RefusesAGroupsDiscountAboveALinesMaximumAndTheLinesStayAsTheyWere)
{
    exec(QStringLiteral(
        "INSERT INTO D_ServiceOrderLinesDescription (Id, Comp_Id, Master_id, Description, TotalCost) VALUES "
        "('LD-1-PNL', '1', 'SO-1-1', 'Монтаж с винтове', 50); "
        "UPDATE D_ServiceOrderLine SET LinesDscr_id = 'LD-1-PNL' WHERE Master_Id = 'SO-1-1'; "
        "UPDATE D_ServiceOrderLine SET MaxDiscount = 10 WHERE Id = 'SOL-1-1-2';"));
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, QStringLiteral("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrder *card = openRow(list, QStringLiteral("SO-1-1"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(re::WaitWindowSettled(card));
        // The part on "Артикули", then the labour on "Услуги".
        TDataSet *l = card->cdsDetail, *w = card->cdsDetailSvr;
        const auto values = [l, w] {
            QStringList out;
            for (TDataSet *d : {l, w}) {
                for (d->First(); !d->Eof(); d->Next())
                    for (const char *f : {"LineDiscount", "LineDiscountAmount", "TotalValue"})
                        out << QString::number(d->FieldByName(QString::fromLatin1(f))->AsFloat(), 'f', 2);
                d->First();
            }
            return out;
        };
        const QStringList before = values();
        ASSERT_EQ(before,
                  QStringList({QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("13.60"),
                               QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("60.00")}));
        QString said;
        Menu::answer(QMessageBox::Ok, &said);
        ASSERT_TRUE(re::PressKey(card, Qt::Key_F9));
        EXPECT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the refusal said", 15000));
        EXPECT_TRUE(said.contains(QStringLiteral("групата редове \"Монтаж с винтове\""))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("(10%)"))) << said.toStdString();
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "the card in front"));
        EXPECT_EQ(values(), before);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_group_over_max"));
        QString question;
        Menu::answer(QMessageBox::No, &question);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtServiceOrderPanelMenuTestUnit
