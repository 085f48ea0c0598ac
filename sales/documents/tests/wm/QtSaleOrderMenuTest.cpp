// The sale orders in the running client under a real window manager, against the server program, opened from the
// main window's sales tree as the user opens them (pictures in <build>/screenshots): the order list and, by
// Ctrl+Enter, the card of an open order; "Функции" -> "Фактуриране" asks, and the order goes to a new sale document
// with the lines it invoices while the order card closes; a locked order is reopened from the "Документ" menu;
// the windows close by their close buttons and by Esc.
#include "sales/documents/uEdSale.h"
#include "sales/documents/uEdSaleOrder.h"

#include "appserver/db/Database.h"
#include "base/formbases/BaseBrowseDocument.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerProgramFixture.h"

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

class QtSaleOrderMenuTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("sale-order-menu-wm"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ServerProgramTest::TearDown();
    }
    bool runClient(const std::function<void()> &body)
    {
        bool done = false;
        Menu::poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"}), 0);
        return done;
    }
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
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
};
}   // namespace

TEST_F(QtSaleOrderMenuTest, AnOrderIsInvoicedFromItsCardAndALockedOneIsReopened)
{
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

}   // namespace QtSaleOrderMenuTestUnit
