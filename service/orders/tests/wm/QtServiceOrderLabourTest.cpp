// The service order card's labour page in the running client under a real window manager, against the server program,
// the card opened from the main window's menu ("Сервизни поръчки", its row clicked and Enter pressed; pictures in
// <build>/screenshots). On СП00000001 of company 1 (SO-1-1: a part on "Артикули", the fitting У000001 on "Услуги"),
// whose invoiced customer Агро Дунав (3) has a price row of its own for the fitting (40.00 against the card's 45.00):
// Ins on "Услуги" makes a labour line numbered after the order's two lines; the fitting's code typed gives its
// description, the customer's 40.00 and the 2 norm hours of the vehicle's make and model (its card says 1.5) as Norm
// and Quantity; 10 typed as the discount makes it 2 × 40 × 0.9 = 72.00, worked out by hand; Ctrl+S saves it as a line
// of Type 3 and the header's 13.60 + 60.00 + 72.00 = 145.60 with 29.12 VAT. A discount above the line's maximum is said
// and undone. The labour line's mechanic comes from the resources' list its "Ресурс" button opens, and a line whose
// group text is emptied leaves its group.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdServiceOrder.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtCellButton.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtServiceOrderLabourTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

}   // namespace

class QtServiceOrderLabourTest : public ServerMenuRunTest {
protected:
    void SetUp() override
    {
        SetUpMenuRun(QStringLiteral("service-order-labour-wm"));
        exec(s("INSERT INTO N_SalesPrice (Id, Comp_Id, SaleOrPurchase, Item_Id, SalesType, SalesCode, StartingDate, "
               "MinimumQuantity, UnitPrice, PriceIncludesVAT, AllowLineDisc, C_User_Id, C_datetime) VALUES "
               "('SP-LAB-W', '1', 0, 'У000001', 0, '3', '20240101', 0, 40, 0, 1, 'SYSADMIN', '20240101')"));
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    static int column(QTableView *view, const QString &caption)
    {
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == caption) return c;
        return -1;
    }
    // The cell clicked, the text typed key by key and Enter pressed.
    static void typeInto(TfBase *screen, QTableView *view, int row, int col, const QString &value)
    {
        view->scrollTo(view->model()->index(row, col));
        re::ProcessPending();
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(row, col)));
        for (const QChar ch : value) {
            const Qt::Key key = ch.isDigit() ? Qt::Key(ch.unicode()) : Qt::Key_A;
            EXPECT_TRUE(re::PressKey(screen, key, Qt::NoModifier, QString(ch)));
        }
        EXPECT_TRUE(re::PressKey(screen, Qt::Key_Return));
        re::ProcessPending();
    }
    static bool tab(TfBase *card, const QString &caption)
    {
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == caption) return re::ClickTab(b, i);
        return false;
    }
    // The order's card opened from the list, its row clicked and Enter pressed.
    static TfEdServiceOrder *openCard(TfBrServiceOrder *list, const char *order)
    {
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != QLatin1String(order);
             d->Next())
            ++row;
        if (d->Eof()) return nullptr;
        if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) return nullptr;
        re::ProcessPending();
        if (!re::PressKey(list, Qt::Key_Return)) return nullptr;
        TfEdServiceOrder *card = nullptr;
        if (!QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdServiceOrder>()) != nullptr && re::IsWindowShown(card); },
                "the card shown"))
            return nullptr;
        return re::WaitWindowSettled(card) ? card : nullptr;
    }
};

TEST_F(QtServiceOrderLabourTest, ALabourLineTypedOnItsPageIsPricedWithTheNormHoursAndSaved)
{
    QString shown, lineId;
    double header = 0;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrder *card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        // The part on "Артикули", the labour on "Услуги".
        EXPECT_EQ(card->cdsDetail->RecordCount(), 1);
        EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("A-3001"));
        TDataSet *l = card->cdsDetailSvr;
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->RecordCount(), 1);
        EXPECT_EQ(l->FieldByName(QStringLiteral("Code"))->AsString(), s("У000001"));

        EXPECT_TRUE(tab(card, s("Услуги")));
        QTableView *view = tableOf(card->dbgDetailSvr);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([view] { return view->isVisible(); }, "the labour page"));
        const int code = column(view, s("Код")), discount = column(view, s("Отстъпка %"));
        ASSERT_GE(code, 0);
        ASSERT_GE(discount, 0);
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(0, code)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Insert));
        ASSERT_TRUE(QtHelpers::waitUntil([l] { return l->State() == dsInsert; }, "a new labour line"));
        EXPECT_EQ(l->FieldByName(QStringLiteral("Type"))->AsInteger(), 3);
        EXPECT_EQ(l->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 3);
        lineId = l->FieldByName(QStringLiteral("Id"))->AsString();
        typeInto(card, view, view->model()->rowCount() - 1, code, s("У000001"));
        EXPECT_TRUE(
            QtHelpers::waitUntil([l] { return std::abs(l->FieldByName(QStringLiteral("Norm"))->AsFloat() - 2) < 1e-9; },
                                 "the make and model's norm hours", 15000))
            << l->FieldByName(QStringLiteral("Norm"))->AsFloat();
        EXPECT_NEAR(l->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 2, 1e-9);
        EXPECT_NEAR(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 40, 1e-9);
        EXPECT_EQ(l->FieldByName(QStringLiteral("Description"))->AsString(), s("Монтаж на стелаж"));

        typeInto(card, view, view->model()->rowCount() - 1, discount, QStringLiteral("10"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [l] { return std::abs(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat() - 72) < 1e-9; },
            "the discounted value", 15000))
            << l->FieldByName(QStringLiteral("TotalValue"))->AsFloat();
        shown = QStringLiteral("%1/%2/%3/%4/%5")
                    .arg(l->FieldByName(QStringLiteral("Norm"))->AsFloat(), 0, 'f', 2)
                    .arg(l->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 0, 'f', 2)
                    .arg(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 0, 'f', 2)
                    .arg(l->FieldByName(QStringLiteral("LineDiscount"))->AsFloat(), 0, 'f', 2)
                    .arg(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 0, 'f', 2);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_labour_line"));

        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved", 15000));
        EXPECT_TRUE(card->pblSuccessSave);
        header = card->cdsMaster->FieldByName(QStringLiteral("TotalValue"))->AsFloat();
        EXPECT_EQ(card->cdsDetail->RecordCount(), 1);
        EXPECT_EQ(l->RecordCount(), 2);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_labour_saved"));
        card->Close();
        re::ProcessPending();
        list->Close();
        re::ProcessPending();
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(shown, QStringLiteral("2.00/2.00/40.00/10.00/72.00"));
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%d/%.2f/%.2f/%.2f/%.2f/%.2f', Type, Norm, Quantity, UnitPrice, "
                                    "LineDiscount, TotalValue) FROM D_ServiceOrderLine WHERE Id = '%1'")
                         .arg(lineId)),
              QStringLiteral("3/2.00/2.00/40.00/10.00/72.00"));
    EXPECT_NEAR(header, 145.60, 1e-9);
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f', TotalValue, VATValue, TotalVAT) FROM "
                                    "D_ServiceOrderHeader WHERE Id = 'SO-1-1'")),
              QStringLiteral("145.60/29.12/174.72"));
}

// A labour line whose maximum discount is 5 % (for a user who may not exceed it): 10 typed is said
// (err_OverMaxDiscountNotAllowed, its line and its maximum), OK closes the message and the line keeps its 0 %.
TEST_F(QtServiceOrderLabourTest, ALabourDiscountAboveTheLinesMaximumIsSaidAndUndone)
{
    exec(s("UPDATE D_ServiceOrderLine SET MaxDiscount = 5 WHERE Id = 'SOL-1-1-2'"));
    ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_Users WHERE Id = 'DEMO' AND Comp_Id = '1' AND "
                                    "AllowOverMaxDiscount = 0")),
              QStringLiteral("1"));
    QString said;
    double kept = -1;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrder *card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        TDataSet *l = card->cdsDetailSvr;
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(tab(card, s("Услуги")));
        QTableView *view = tableOf(card->dbgDetailSvr);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([view] { return view->isVisible(); }, "the labour page"));
        const int discount = column(view, s("Отстъпка %"));
        ASSERT_GE(discount, 0);
        bool watching = true;
        std::function<void()> watch = [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                said = box->text();
                QtHelpers::save(box->grab().toImage(), QStringLiteral("service_order_labour_over_max"));
                if (QAbstractButton *ok = box->buttons().value(0)) EXPECT_TRUE(re::ClickWidget(ok));
                watching = false;
                return;
            }
            if (watching) QTimer::singleShot(30, qApp, watch);
        };
        QTimer::singleShot(30, qApp, watch);
        typeInto(card, view, 0, discount, QStringLiteral("10"));
        EXPECT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the refusal said", 15000));
        watching = false;
        re::ProcessPending();
        kept = l->FieldByName(QStringLiteral("LineDiscount"))->AsFloat();
        card->cdsDetailSvr->Cancel();
        card->acCancel->Execute();
        card->Close();
        re::ProcessPending();
        list->Close();
        re::ProcessPending();
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(said.contains(QStringLiteral("5"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("2"))) << said.toStdString();
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f/%.2f', LineDiscount, TotalValue) FROM D_ServiceOrderLine "
                                    "WHERE Id = 'SOL-1-1-2'")),
              QStringLiteral("0.00/60.00"));
}

// The order's two lines in one group ("Монтаж с крепежи"): on each page the group's text typed over keeps the line in
// its group, the text emptied (F2, Ctrl+A, Backspace, the line's code clicked) takes it out; on "Услуги" the button of the line's
// "Ресурс" opens the resources (468) in front with the company's unblocked ones, and the one clicked and chosen by
// Enter is the line's mechanic, his name beside it. Ctrl+S saves both lines out of the group and the mechanic.
TEST_F(QtServiceOrderLabourTest, TheMechanicIsChosenFromTheResourcesAndAnEmptiedGroupTextTakesTheLineOutOfItsGroup)
{
    exec(s("INSERT INTO D_ServiceOrderLinesDescription (Id, Comp_Id, Master_id, Description, Measure_Id, "
           "TotalValueWithoutDisc, TotalVATWithoutDisc, Discount, TotalCost, TotalCostVAT) VALUES ('LD-1-W', '1', "
           "'SO-1-1', 'Монтаж с крепежи', 'к-т', 73.60, 88.32, 0, 73.60, 88.32); "
           "UPDATE D_ServiceOrderLine SET LinesDscr_id = 'LD-1-W' WHERE Master_Id = 'SO-1-1'; "
           "UPDATE N_Resource SET Blocked = 1 WHERE Comp_Id = '1' AND Id = '1'"));
    QStringList steps, offered;
    QString mechanic;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrder *card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        const struct {
            const char *page;
            TwwDBGrid *grid;
            TDataSet *lines;
        } pages[] = {{"Артикули", card->dbgDetail, card->cdsDetail},
                     {"Услуги", card->dbgDetailSvr, card->cdsDetailSvr}};
        auto state = [](TDataSet *d) {
            return d->FieldByName(QStringLiteral("LinesDscr"))->AsString() + u'/' +
                d->FieldByName(QStringLiteral("LinesDscr_id"))->AsString();
        };
        for (const auto &p : pages) {
            EXPECT_TRUE(tab(card, s(p.page)));
            QTableView *view = tableOf(p.grid);
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(QtHelpers::waitUntil([view] { return view->isVisible(); }, "the page shown"));
            const int group = column(view, s("Група редове"));
            ASSERT_GE(group, 0) << p.page;
            const int code = column(view, s("Код"));
            ASSERT_GE(code, 0) << p.page;
            // The cell's editor left by a click on the line's code (Enter at the line's last cell would start a new
            // line).
            auto leave = [&] {
                view->scrollTo(view->model()->index(0, code));
                re::ProcessPending();
                EXPECT_TRUE(re::ClickCell(view, view->model()->index(0, code)));
                re::ProcessPending();
            };
            steps << state(p.lines);
            view->scrollTo(view->model()->index(0, group));
            re::ProcessPending();
            EXPECT_TRUE(re::ClickCell(view, view->model()->index(0, group)));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_F2));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
            for (const QChar ch : s("Друго"))
                EXPECT_TRUE(re::PressKey(card, Qt::Key_unknown, Qt::NoModifier, QString(ch)));
            leave();
            steps << state(p.lines);
            view->scrollTo(view->model()->index(0, group));
            re::ProcessPending();
            EXPECT_TRUE(re::ClickCell(view, view->model()->index(0, group)));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_F2));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_Backspace));
            leave();
            steps << state(p.lines);
            EXPECT_EQ(p.lines->RecordCount(), 1) << p.page;
        }

        // The mechanic of the labour line from the resources' list.
        QTableView *view = tableOf(card->dbgDetailSvr);
        const int resource = column(view, s("Ресурс"));
        ASSERT_GE(resource, 0);
        const QModelIndex cell = view->model()->index(0, resource);
        view->scrollTo(cell);
        re::ProcessPending();
        EXPECT_TRUE(re::ClickCell(view, cell));
        re::ProcessPending();
        ASSERT_TRUE(re::ClickWidget(view->viewport(), qtcell::ButtonRect(view->visualRect(cell)).center()));
        auto chooser = []() -> TfBase * {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *b = dynamic_cast<TfBase *>(Screen()->Forms(i));
                    b && b->pblForm_Id == 468 && re::IsWindowShown(b) && b->cdsMaster->Active())
                    return b;
            return nullptr;
        };
        TfBase *resources = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return (resources = chooser()) != nullptr; }, "the resources", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil([resources] { return re::FormInFront() == resources; }, "in front", 15000));
        TDataSet *r = resources->cdsMaster;
        for (r->First(); !r->Eof(); r->Next()) offered << r->FieldByName(QStringLiteral("Id"))->AsString();
        r->First();
        re::ProcessPending();
        auto *rows = dynamic_cast<TwwDBGrid *>(resources->FindComponent(QStringLiteral("dbgMaster")));
        ASSERT_NE(rows, nullptr);
        const int at = offered.indexOf(QStringLiteral("2"));
        ASSERT_GE(at, 0) << offered.join(u',').toStdString();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(rows, at)));
        EXPECT_TRUE(QtHelpers::waitUntil([r] { return r->FieldByName(QStringLiteral("Id"))->AsString() == "2"; },
                                         "the row clicked"));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("service_order_labour_resource_chooser"));
        ASSERT_TRUE(re::PressKey(resources, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return chooser() == nullptr; }, "the mechanic chosen", 15000));
        re::ProcessPending();
        TDataSet *l = card->cdsDetailSvr;
        mechanic = l->FieldByName(QStringLiteral("Resource_Id"))->AsString() + u'/' +
            l->FieldByName(QStringLiteral("N_Resource_Descr"))->AsString();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_labour_resource_chosen"));

        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved", 15000));
        EXPECT_TRUE(card->pblSuccessSave);
        // Read again: the mechanic's name, no group.
        EXPECT_EQ(l->FieldByName(QStringLiteral("N_Resource_Descr"))->AsString(), s("Васил Йорданов"));
        EXPECT_EQ(state(l), QStringLiteral("/"));
        card->Close();
        re::ProcessPending();
        list->Close();
        re::ProcessPending();
    });
    ASSERT_TRUE(ran);
    const QString kept = s("Монтаж с крепежи/LD-1-W"), typed = s("Друго/LD-1-W"), out = QStringLiteral("/");
    EXPECT_EQ(steps, QStringList({kept, typed, out, kept, typed, out}));
    EXPECT_EQ(offered, QStringList({QStringLiteral("2")}));
    EXPECT_EQ(mechanic, s("2/Васил Йорданов"));
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id || '/' || ifnull(LinesDscr_id, '') || '/' || "
                                    "ifnull(Resource_Id, ''), ',') FROM (SELECT * FROM D_ServiceOrderLine WHERE "
                                    "Master_Id = 'SO-1-1' ORDER BY Id)")),
              QStringLiteral("SOL-1-1-1//,SOL-1-1-2//2"));
}

}   // namespace QtServiceOrderLabourTestUnit
