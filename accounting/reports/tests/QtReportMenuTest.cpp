// The GL reports in the running client, used through real window events: the report list opened by a click on its
// menu node, its lines' editor opened through "Функции", "Редакция", "Редове"; F4 moves the focus from the lines to
// the columns and back; the editor closes by Esc and the list by its button.
#include "accounting/reports/uReportScreens.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/ui/DBGrids.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QTableView>

namespace QtReportMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

class QtReportMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("report-menu-qt"));
        writeIni();
    }
    // Clicks the item of the next pop-up menu, then the item of the sub-menu it opens.
    static void whenSubMenu(const QString &caption, const QString &item, bool *clicked)
    {
        auto opened = std::make_shared<bool>(false);
        whenMenu(caption, opened.get());
        QtHelpers::when(
            [opened] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                return *opened && menu && menu->title() != QString() && !menu->actions().isEmpty();
            },
            [item, clicked] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                for (QAction *a : menu->actions())
                    if (a->text().remove(u'&') == item)
                        *clicked = re::ClickWidget(menu, menu->actionGeometry(a).center());
            },
            "the sub-menu");
    }
};
}   // namespace

TEST_F(QtReportMenuTest, TheLinesEditorTogglesItsGridsByF4AndClosesByEsc)
{
    EXPECT_TRUE(runClient([&] {
        auto *list = openFromMenu<TfEdAccountReports>(QStringLiteral("Счетоводни справки"));
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->cdsMaster->RecordCount(), 0);
        bool picked = false;
        whenSubMenu(QStringLiteral("Редакция"), QStringLiteral("Редове"), &picked);
        EXPECT_TRUE(re::Click(re::FindControl(list, QStringLiteral("btnFunctions"))));
        TfReportGenerator *lines = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&lines] { return (lines = FindOpenScreen<TfReportGenerator>()) != nullptr && re::IsWindowShown(lines); },
            "the lines' editor"));
        EXPECT_TRUE(picked);
        QtHelpers::waitUntil([lines] { return re::FormInFront() == lines; }, "the editor in front");
        // The demo's third line has a column of its own: the user clicks it.
        QWidget *w = TQtUIService::WidgetOf(lines->dbgMaster);
        auto *table = qobject_cast<QTableView *>(w);
        if (!table && w) table = w->findChild<QTableView *>();
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(re::ClickWidget(table->viewport(), table->visualRect(table->model()->index(2, 0)).center()));
        ASSERT_TRUE(QtHelpers::waitUntil([lines] { return lines->dbgDetail->Enabled(); }, "the line's columns"));
        EXPECT_TRUE(re::PressKey(lines, Qt::Key_F4));
        EXPECT_TRUE(QtHelpers::waitUntil([lines] { return lines->dbgDetail->Focused(); }, "the columns focused"));
        EXPECT_TRUE(re::PressKey(lines, Qt::Key_F4));
        EXPECT_TRUE(QtHelpers::waitUntil([lines] { return lines->dbgMaster->Focused(); }, "the lines focused"));
        EXPECT_TRUE(closeByEsc(lines));
        EXPECT_TRUE(closeByButton(list));
    }));
}

}   // namespace QtReportMenuTestUnit
