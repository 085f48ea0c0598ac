// The service order card's part lines in the running client under a real window manager, against the server
// program, the card opened from the main window's menu ("Сервизни поръчки", its row clicked and Enter pressed; pictures
// in <build>/screenshots): on СП00000001 of company 1, whose type is made ВЪТР (parts at cost), Ins on the lines and
// the cement A-1001 typed give its cost 7.35 (its list price is 9.60) and no discount; 400 bags typed are more than
// the central office's free stock, so the item information window comes up over the card with the item, its store
// (340), the quantity and the shortage (-170); OK closes it and the line keeps its 400 bags: 2940.00 and 588.00 VAT, worked
// out by hand; Ctrl+S saves them so. With the distributor Стройинвест Варна as the order's invoiced contragent (its
// customer Агро Дунав), the cement typed is the distributors' 8.90 and 100 bags Стройинвест's own 8.50, which allows
// no line discount: 850.00.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdServiceOrder.h"

#include "base/connection/DataModule.h"
#include "base/formbases/uItemInfo.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QTimer>
#include <QtWidgets/QTableView>

namespace QtServiceOrderPartsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

}   // namespace

class QtServiceOrderPartsTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("service-order-parts-wm")); }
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
};

TEST_F(QtServiceOrderPartsTest, APartOfAnOrderSoldAtCostIsAtItsCostAndItsShortageIsShown)
{
    exec(QStringLiteral("UPDATE D_ServiceOrderHeader SET ServiceOrderType_Id = '%1' WHERE Id = 'SO-1-1'")
             .arg(s("ВЪТР")));
    ASSERT_EQ(stored(QStringLiteral("SELECT printf('%.2f/%.2f', UnitCost, UnitPrice) FROM N_Item WHERE Comp_Id = '1' "
                                    "AND Id = 'A-1001'")),
              QStringLiteral("7.35/9.60"));
    ASSERT_EQ(stored(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                    "BusinessGroup_Id = '1' AND Item_Id = 'A-1001'")),
              QStringLiteral("340"));
    QStringList figures;
    QString lineId;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != "SO-1-1"; d->Next()) ++row;
        ASSERT_FALSE(d->Eof());
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
        re::ProcessPending();
        ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdServiceOrder *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdServiceOrder>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        ASSERT_TRUE(re::WaitWindowSettled(card));
        EXPECT_TRUE(card->SellsAtUnitCost());
        TDataSet *l = card->cdsDetail;

        // Ins on the lines, the cement's code typed: its cost, no discount.
        QTableView *view = tableOf(card->dbgDetail);
        ASSERT_NE(view, nullptr);
        const int code = column(view, s("Код")), quantity = column(view, s("Количество"));
        ASSERT_GE(code, 0);
        ASSERT_GE(quantity, 0);
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(0, code)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Insert));
        ASSERT_TRUE(QtHelpers::waitUntil([l] { return l->State() == dsInsert; }, "a new part line"));
        lineId = l->FieldByName(QStringLiteral("Id"))->AsString();
        typeInto(card, view, view->model()->rowCount() - 1, code, QStringLiteral("A-1001"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [l] { return std::abs(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat() - 7.35) < 1e-9; },
            "the cement at its cost", 15000))
            << l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
        EXPECT_EQ(l->FieldByName(QStringLiteral("LineDiscount"))->AsFloat(), 0);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_part_at_cost"));

        // 400 bags: the item information window over the card, its OK button clicked.
        bool watching = true;
        std::function<void()> watch = [&] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *info = dynamic_cast<TfItemInfo *>(Screen()->Forms(i)); info && re::IsWindowShown(info)) {
                    QtHelpers::save(TQtUIService::Grab(info), QStringLiteral("service_order_part_short"));
                    figures << info->dbeItem->Text() << QString::number(TfItemInfo::FloatValue(info->dbeStore))
                            << QString::number(TfItemInfo::FloatValue(info->dbeCurrent))
                            << QString::number(TfItemInfo::FloatValue(info->dbeDivide))
                            << QString::number(TfItemInfo::FloatValue(info->edtSale));
                    EXPECT_TRUE(re::Click(info->btnOk));
                    watching = false;
                    return;
                }
            if (watching) QTimer::singleShot(30, qApp, watch);
        };
        QTimer::singleShot(30, qApp, watch);
        typeInto(card, view, view->model()->rowCount() - 1, quantity, QStringLiteral("400"));
        EXPECT_TRUE(QtHelpers::waitUntil([&figures] { return !figures.isEmpty(); }, "the item's figures", 15000));
        watching = false;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [] {
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (auto *info = dynamic_cast<TfItemInfo *>(Screen()->Forms(i)); info && re::IsWindowShown(info))
                        return false;
                return true;
            },
            "its window closed"));
        EXPECT_EQ(l->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 400);
        EXPECT_NEAR(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 2940.00, 1e-9);
        EXPECT_NEAR(l->FieldByName(QStringLiteral("TotalVAT"))->AsFloat() -
                        l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(),
                    588.00, 1e-9);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_part_short_kept"));

        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved", 15000));
        EXPECT_TRUE(card->pblSuccessSave);
        card->Close();
        re::ProcessPending();
        list->Close();
        re::ProcessPending();
    });
    ASSERT_TRUE(ran);
    // The window's figures: the cement, its 340 in store, the 400 typed, the shortage they leave with the 110 bags on
    // the office's unposted sale documents (10 on SD-1-0001, 100 on ADD-1-0001): 340 - 110 - 400 = -170, and the
    // 110 themselves.
    EXPECT_EQ(figures,
              QStringList({QStringLiteral("A-1001"), QStringLiteral("340"), QStringLiteral("400"),
                           QStringLiteral("-170"), QStringLiteral("110")}));
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f/%.2f', Quantity, UnitPrice, TotalValue, VATValue) "
                                    "FROM D_ServiceOrderLine WHERE Id = '%1'")
                         .arg(lineId)),
              QStringLiteral("400.00/7.35/2940.00/588.00"));
}

TEST_F(QtServiceOrderPartsTest, APartIsPricedForTheOrdersInvoicedContragent)
{
    exec(QStringLiteral("UPDATE D_ServiceOrderHeader SET Contragent_Id = '3', InvToContragent_Id = '2' WHERE Id = "
                        "'SO-1-1'"));
    QString shown, lineId;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != "SO-1-1"; d->Next()) ++row;
        ASSERT_FALSE(d->Eof());
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
        re::ProcessPending();
        ASSERT_TRUE(re::PressKey(list, Qt::Key_Return));
        TfEdServiceOrder *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdServiceOrder>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        ASSERT_TRUE(re::WaitWindowSettled(card));
        EXPECT_EQ(card->PricedForField(), QStringLiteral("InvToContragent_Id"));
        TDataSet *l = card->cdsDetail;
        QTableView *view = tableOf(card->dbgDetail);
        ASSERT_NE(view, nullptr);
        const int code = column(view, s("Код")), quantity = column(view, s("Количество"));
        ASSERT_GE(code, 0);
        ASSERT_GE(quantity, 0);
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(0, code)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Insert));
        ASSERT_TRUE(QtHelpers::waitUntil([l] { return l->State() == dsInsert; }, "a new part line"));
        typeInto(card, view, view->model()->rowCount() - 1, code, QStringLiteral("A-1001"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [l] { return std::abs(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat() - 8.90) < 1e-9; },
            "the distributors' price", 15000))
            << l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
        typeInto(card, view, view->model()->rowCount() - 1, quantity, QStringLiteral("100"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [l] { return std::abs(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat() - 8.50) < 1e-9; },
            "Стройинвест's price from 100 bags", 15000))
            << l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
        shown = QStringLiteral("%1/%2/%3")
                    .arg(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 0, 'f', 2)
                    .arg(l->FieldByName(QStringLiteral("LineDiscount"))->AsFloat(), 0, 'f', 2)
                    .arg(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 0, 'f', 2);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_part_invoiced_contragent"));
        lineId = l->FieldByName(QStringLiteral("Id"))->AsString();
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved", 15000));
        EXPECT_TRUE(card->pblSuccessSave);
        card->Close();
        re::ProcessPending();
        list->Close();
        re::ProcessPending();
    });
    ASSERT_TRUE(ran);
    // 100 × 8.50 = 850.00 (Стройинвест's own price allows no line discount), as shown and as saved.
    EXPECT_EQ(shown, QStringLiteral("8.50/0.00/850.00"));
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f', UnitPrice, LineDiscount, TotalValue) FROM "
                                    "D_ServiceOrderLine WHERE Id = '%1'")
                         .arg(lineId)),
              shown);
}

}   // namespace QtServiceOrderPartsTestUnit
