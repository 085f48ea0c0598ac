// The service offer card's side panel "Бързи връзки" in the running client under a real window manager (openbox on
// the virtual display of the label "xvfb"), against the server program: the offer opened from the offer list of the
// main window's "Дилърска версия" menu (folder "Сервиз") by the demo user of company 2. Its four sections are the work
// order's less the advance payment (the customer section captioned without trailing blanks); they show the vehicle's
// data as the database holds them, the invoiced customer's available credit and overdue amount and, once the part
// line is current, its item's figures as the server gives them. The invoiced customer's card and the labour line's
// service card open from their items and close by Esc and by their button. Pictures go to <build>/screenshots.
#include "dealer/workshop/uEdServiceOrderOfferVostrel.h"

#include "base/formbases/BaseBrowseCard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"
#include "testkit/TestServer.h"

#include <QtCore/QDate>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtServiceOfferQuickLinksMenuTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::poll;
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

class QtServiceOfferQuickLinksMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-offer-links-wm")); }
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
    // The offer's row clicked in the list and Enter pressed: the card shown.
    static TfEdServiceOrderOfferVostrel *openRow(TfBaseBrowseCard *list, const QString &id)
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
        TfEdServiceOrderOfferVostrel *card = nullptr;
        QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdServiceOrderOfferVostrel>()) != nullptr && re::IsWindowShown(card);
            },
            "the offer card shown");
        return card;
    }
    // The row of an item of the bar brought into view and clicked, as the user scrolls to it: in the bar, and in the
    // card's form, which scrolls when the card is taller than its window.
    static bool clickItem(TInspectorBar *bar, int section, int item)
    {
        auto *area = qobject_cast<QScrollArea *>(TQtUIService::WidgetOf(bar));
        QWidget *row = area ? area->findChild<QWidget *>(QStringLiteral("item%1_%2").arg(section).arg(item)) : nullptr;
        if (!row) return false;
        for (QWidget *w = row->parentWidget(); w; w = w->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(w)) scroll->ensureWidgetVisible(row);
        re::ProcessPending();
        if (!QtHelpers::waitUntil([row] { return row->mapTo(row->window(), QPoint(0, 0)).y() >= 0; },
                                  "the item in view"))
            return false;
        return re::ClickWidget(row);
    }
    // The labour lines' page shown by its tab, and its last line clicked.
    static bool goToLabourLine(TfEdServiceOrderOfferVostrel *card)
    {
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == QStringLiteral("Услуги") && !re::ClickTab(b, i)) return false;
        QWidget *w = TQtUIService::WidgetOf(card->dbgDetailSvr);
        auto *view = qobject_cast<QTableView *>(w);
        if (!view && w) view = w->findChild<QTableView *>();
        if (!view || !QtHelpers::waitUntil([view] { return view->isVisible(); }, "the labour page shown")) return false;
        if (!re::ClickCell(view, view->model()->index(view->model()->rowCount() - 1, 1))) return false;
        return QtHelpers::waitUntil([card] { return card->cdsDetailSvr->RecNo() == card->cdsDetailSvr->RecordCount(); },
                                    "the labour line current");
    }
    // The screen of the FormID that the click opened, closed by Esc or by its button; its current record's Id.
    static QString openedAndClosed(TfEdServiceOrderOfferVostrel *card, int FormId, bool ByEsc, const QString &Picture)
    {
        TfBase *opened = nullptr;
        if (!QtHelpers::waitUntil([&] { return (opened = shownForm(FormId, card)) != nullptr; },
                                  "the linked screen shown", 15000))
            return QStringLiteral("<not opened>");
        EXPECT_TRUE(re::WaitWindowSettled(opened));
        EXPECT_TRUE(QtHelpers::waitUntil([opened] { return opened->cdsMaster && opened->cdsMaster->Active(); },
                                         "the linked screen read", 15000));
        QtHelpers::save(TQtUIService::Grab(fMain), Picture);
        TDataSet *d = opened->cdsMaster;
        const QString value = d && d->Active() && !d->IsEmpty() && d->FindField(QStringLiteral("Id"))
            ? d->FieldByName(QStringLiteral("Id"))->AsString()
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

TEST_F(QtServiceOfferQuickLinksMenuTest, TheOffersSidePanelShowsItsFiguresAndOpensItsLinks)
{
    const QList<QStringList> header = rows(QStringLiteral(
        "SELECT SrvItem_Id, InvToContragent_Id FROM D_ServiceOrderOfferHeader WHERE Comp_Id = '2' AND Id = 'SQ-2-1'"));
    ASSERT_EQ(header.size(), 1);
    const QString vehicle = header[0][0], customer = header[0][1];
    ASSERT_FALSE(vehicle.isEmpty());
    ASSERT_FALSE(customer.isEmpty());
    // The vehicle's data as the database holds them.
    const QList<QStringList> vehicleData = rows(
        QStringLiteral("SELECT mk.MakeDescr, md.ModelDescr, ifnull(md.SubModelDescr, ''), ifnull(s._EngineNo, ''), "
                       "ifnull(s.CounterValue, 0) "
                       "FROM N_SrvItem s LEFT JOIN N_Make mk ON mk.Comp_Id = s.Comp_Id AND mk.Id = s.Make_Id "
                       "LEFT JOIN N_Model md ON md.Comp_Id = s.Comp_Id AND md.Id = s.Model_Id "
                       "WHERE s.Comp_Id = '2' AND s.Id = '%1'")
            .arg(vehicle));
    ASSERT_EQ(vehicleData.size(), 1);
    ASSERT_FALSE(vehicleData[0][0].isEmpty());
    ASSERT_FALSE(vehicleData[0][1].isEmpty());

    // The customer's and the item's figures as the server answers them, asked by a session of the demo user.
    TTestClient demo(server->Port());
    ASSERT_EQ(demo.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("2"), QStringLiteral("2")), 0);
    Variant due;
    ASSERT_EQ(demo.S().GetContragentDue(customer, 0, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")), due),
              0);
    const auto dueAt = [&due](int i) { return QString::number(due[due.LowBound() + i].ToDouble(), 'f', 2); };

    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBaseBrowseCard>(6, QStringLiteral("Сервизни оферти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderOfferVostrel *card = openRow(list, QStringLiteral("SQ-2-1"));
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

        // The four sections: the customer's without the advance payment, its captions without trailing blanks.
        ASSERT_EQ(bar->PanelCount(), 4);
        QStringList captions;
        for (int p = 0; p < 4; ++p) {
            captions << bar->Panels(p)->Caption();
            for (int i = 0; i < bar->Panels(p)->ItemCount(); ++i) captions << bar->Panels(p)->Items(i)->Caption();
        }
        EXPECT_EQ(captions.join(u'|'),
                  QStringLiteral("Клиенти|Карта|Разполагаем кредит|Просрочени задължения|История|Сервизно изделие|"
                                 "Карта|История|Марка|Модел|Модификация|Двигател №|Последна дата сервиз|Пробег|"
                                 "Управление на сервизно изделие|Артикули|Карта|История на артикул|"
                                 "Наличност по обекти|Заменими артикули|Цени|Отстъпки|Свободно количество|"
                                 "Количество на поръчка|Услуги|Карта|Цени|Отстъпки"));
        // The vehicle's data and the invoiced customer's figures.
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return item(1, 2) == vehicleData[0][0]; }, "the vehicle's make", 15000))
            << item(1, 2).toStdString();
        EXPECT_EQ((QStringList{item(1, 2), item(1, 3), item(1, 4), item(1, 5), item(1, 7)}), vehicleData[0]);
        EXPECT_EQ(item(0, 1), dueAt(0));
        EXPECT_EQ(item(0, 2), dueAt(1));

        // "Карта" of the customer section: the invoiced customer's card, closed by Esc.
        ASSERT_TRUE(clickItem(bar, 0, 0));
        EXPECT_EQ(openedAndClosed(card, 411, true, QStringLiteral("dealer_service_offer_link_customer")), customer);

        // A move in the labour lines (their page "Услуги", a line clicked): the current part line's item's figures,
        // 500 ms after the move.
        ASSERT_TRUE(goToLabourLine(card));
        TDataSet *m = card->cdsMaster, *l = card->cdsDetail;
        ASSERT_EQ(l->FieldByName(QStringLiteral("Type"))->AsInteger(), 1);
        const auto text = [](TDataSet *d, const char *f) {
            return Variant(d->FieldByName(QString::fromLatin1(f))->AsString());
        };
        Variant r;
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
        ASSERT_NE(figure(0), 0.0);
        const QString stock = QString::number(figure(0));
        const QString free = QString::number(figure(2) - figure(11) - figure(12) - figure(15));
        clock.Advance(500);
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return item(2, 2) == stock; }, "the item's figures", 15000))
            << item(2, 2).toStdString() << " for " << stock.toStdString();
        EXPECT_EQ(item(2, 6), free);
        EXPECT_EQ(item(2, 7), QString::number(figure(8)));
        EXPECT_EQ(card->prtQTYBGStore, figure(2));
        EXPECT_EQ(card->prtQTYServiceUsed, figure(12));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_service_offer_quick_links"));

        // The labour line current: "Карта" of the labour section: the service's card, closed by its button.
        ASSERT_EQ(card->cdsDetailSvr->FieldByName(QStringLiteral("Type"))->AsInteger(), 3);
        const QString service = card->cdsDetailSvr->FieldByName(QStringLiteral("Code"))->AsString();
        ASSERT_TRUE(clickItem(bar, 3, 0));
        EXPECT_EQ(openedAndClosed(card, 2201, false, QStringLiteral("dealer_service_offer_link_service")), service);

        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtServiceOfferQuickLinksMenuTestUnit
