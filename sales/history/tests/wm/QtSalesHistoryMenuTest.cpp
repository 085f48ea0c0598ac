// The sales history (2060) in the running client under a real window manager, against the server program, opened
// by a click on its node of the main window's sales tree (pictures in <build>/screenshots): the history keeps its
// size while another screen opens from the menu ("Списък на документите за продажба") and after it closes, and,
// maximised as its title bar's button does it, it stays maximised through the same. It closes by Esc.
#include "sales/documents/uBrSale.h"
#include "sales/history/uBrSalesHistory.h"

#include "platform/qt/QtUIService.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QMdiSubWindow>

namespace QtSalesHistoryMenuTestUnit {

namespace {
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
};

class QtSalesHistoryMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("sales-history-menu-wm")); }
};
}   // namespace

TEST_F(QtSalesHistoryMenuTest, TheHistoryKeepsItsSizeAndItsMaximisedStateWhenAnotherScreenOpens)
{
    const bool ran = runClient([&] {
        auto *history = openNode<TfBrSalesHistory>(5, QStringLiteral("История на продажбите"));
        ASSERT_NE(history, nullptr);
        auto *sub = qobject_cast<QMdiSubWindow *>(re::WindowOf(history));
        ASSERT_NE(sub, nullptr);
        re::ProcessPending();
        const QSize opened = sub->size();
        // The sale documents' list from the menu beside the history; closed by Esc, and by its button while the
        // history is maximised.
        auto other = [&](bool maximised) {
            auto *list = openNode<TfBrSale>(5, QStringLiteral("Списък на документите за продажба"));
            ASSERT_NE(list, nullptr);
            re::ProcessPending();
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("sales_history_beside_another"));
            if (maximised)
                EXPECT_TRUE(sub->isMaximized()) << "the history left its maximised state";
            else
                EXPECT_EQ(sub->size(), opened) << "the history was " << opened.width() << "x" << opened.height();
            if (!maximised)
                EXPECT_TRUE(Menu::closeByEsc(list));
            else
                EXPECT_TRUE(Menu::closeByButton(list));
            ASSERT_TRUE(QtHelpers::waitUntil([history] { return re::FormInFront() == history; }, "the history"));
            re::ProcessPending();
        };
        other(false);
        EXPECT_EQ(sub->size(), opened);

        sub->showMaximized();
        ASSERT_TRUE(QtHelpers::waitUntil([sub] { return sub->isMaximized(); }, "the history maximised"));
        ASSERT_TRUE(QtHelpers::waitUntil([history] { return history->WindowState() == wsMaximized; }, "the form too"));
        const QSize maximised = sub->size();
        other(true);
        EXPECT_TRUE(sub->isMaximized()) << "the history left its maximised state";
        EXPECT_EQ(history->WindowState(), wsMaximized);
        EXPECT_EQ(sub->size(), maximised);
        EXPECT_TRUE(Menu::closeByEsc(history));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtSalesHistoryMenuTestUnit
