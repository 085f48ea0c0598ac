// The dealer edition's work order list in the running client under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the server program, opened from the main window's "Дилърска версия" menu
// (folder "Сервиз") by the demo user of company 2: it lists the company's work orders, each with its reception's
// number, and no order of the workshop's own (one without a reception); it closes by Esc at 1280x800 and by its
// close button at 800x600. Pictures go to <build>/screenshots.
#include "dealer/workshop/uBrServiceOrderVostrel.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

namespace QtWorkOrderListMenuTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
};

}   // namespace

class QtWorkOrderListMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-work-orders-wm")); }
    // The client as the demo user of company 2 (its workshop's business group), body once the main window shows.
    bool runInCompany2(const std::function<void()> &body)
    {
        bool done = false;
        Menu::poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            EXPECT_TRUE(QtHelpers::waitUntil([] { return re::IsWindowShown(fMain); }, "the main window shown"));
            re::ProcessPending();
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"}), 0);
        return done;
    }
};

TEST_F(QtWorkOrderListMenuTest, TheListFromTheMenuShowsTheReceptionsWorkOrdersAndCloses)
{
    // What the database holds: company 2's work orders (those of a reception) with their receptions' numbers.
    const QList<QStringList> expected =
        rows(QStringLiteral("SELECT h.Id, m.DocumentNo FROM D_ServiceOrderHeader h JOIN D_MainServiceOrder m ON "
                            "m.Comp_Id = h.Comp_Id AND m.Id = h.ServiceMaster_Id WHERE h.Comp_Id = '2' ORDER BY "
                            "h.DocumentDate, h.DocumentNo"));
    ASSERT_FALSE(expected.isEmpty());
    const bool ran = runInCompany2([&] {
        for (const QSize &size : {QSize(1280, 800), QSize(800, 600)}) {
            const QString s = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            SCOPED_TRACE(s.toStdString());
            fMain->SetBounds(0, 0, size.width(), size.height());
            re::ProcessPending();
            re::RunEventLoop(200);
            // This user's menu is rolled in at the left edge: its caption tab clicked rolls it out.
            if (!fMain->AdvTPMainMenu->RolledOut()) {
                QWidget *strip = TQtUIService::WidgetOf(fMain->AdvTPTMainMenu);
                ASSERT_NE(strip, nullptr);
                EXPECT_TRUE(re::ClickWidget(strip, QPoint(TAdvToolPanelTab::StripWidth / 2, 20)));
                EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->AdvTPMainMenu->RolledOut(); }, "the menu out"));
            }
            auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
            ASSERT_NE(list, nullptr);
            TDataSet *d = list->cdsMaster;
            QList<QStringList> shown;
            for (d->First(); !d->Eof(); d->Next())
                shown << QStringList{d->FieldByName(QStringLiteral("Id"))->AsString(),
                                     d->FieldByName(QStringLiteral("MainDocument_No"))->AsString()};
            EXPECT_EQ(shown, expected);
            d->First();
            re::RunEventLoop(100);
            QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("dealer_work_orders_%1").arg(s));
            if (size.width() == 1280)
                EXPECT_TRUE(Menu::closeByEsc(list));
            else
                EXPECT_TRUE(Menu::closeByButton(list));
        }
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtWorkOrderListMenuTestUnit
