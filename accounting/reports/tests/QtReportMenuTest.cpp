// The GL reports in the running client, used through real window events: the report list opened by a click on its
// menu node, its lines' editor opened through "Функции", "Редакция", "Редове"; F4 moves the focus from the lines to
// the columns and back; the editor closes by Esc and the list by its button. A column deleted from the columns' grid
// (Shift+Del) goes alone, its line stays; the accounts chooser of a line's "Сметки" (Alt+Down) adds the accounts
// marked in the chart to what the line holds.
#include "accounting/ledger/uGLAccounts.h"
#include "accounting/reports/uReportScreens.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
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
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Clicks the cell of the grid's row in the column of the field (brought into view first).
    static bool clickCell(TwwDBGrid *grid, int row, const QString &field, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTableView *t = tableOf(grid);
        const int col = grid->ColumnIndex(field);
        if (!t || col < 0) return false;
        return re::ClickCell(t, t->model()->index(row, col), mods);
    }
    // The report list from the menu and its lines' editor opened through "Функции", "Редакция", "Редове".
    TfReportGenerator *openLines(TfEdAccountReports *&list)
    {
        list = openFromMenu<TfEdAccountReports>(QStringLiteral("Счетоводни справки"));
        if (!list) return nullptr;
        bool picked = false;
        whenSubMenu(QStringLiteral("Редакция"), QStringLiteral("Редове"), &picked);
        EXPECT_TRUE(re::Click(re::FindControl(list, QStringLiteral("btnFunctions"))));
        TfReportGenerator *lines = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&lines] { return (lines = FindOpenScreen<TfReportGenerator>()) != nullptr && re::IsWindowShown(lines); },
            "the lines' editor"));
        if (lines) QtHelpers::waitUntil([lines] { return re::FormInFront() == lines; }, "the editor in front");
        return lines;
    }
};
}   // namespace

TEST_F(QtReportMenuTest, AColumnDeletedFromTheColumnsGridGoesAloneAndItsLineStays)
{
    EXPECT_TRUE(runClient([&] {
        TfEdAccountReports *list = nullptr;
        TfReportGenerator *lines = openLines(list);
        ASSERT_NE(lines, nullptr);
        const int lineCount = lines->cdsMaster->RecordCount();
        // The demo's third line has a column of its own: the user clicks it, then F4 to its columns.
        ASSERT_TRUE(clickCell(lines->dbgMaster, 2, QStringLiteral("Description")));
        ASSERT_TRUE(QtHelpers::waitUntil([lines] { return lines->dbgDetail->Enabled(); }, "the line's columns"));
        const QString line = lines->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        const int columns = lines->cdsDetail->RecordCount();
        ASSERT_GT(columns, 0);
        EXPECT_TRUE(re::PressKey(lines, Qt::Key_F4));
        EXPECT_TRUE(QtHelpers::waitUntil([lines] { return lines->dbgDetail->Focused(); }, "the columns focused"));
        // Shift+Del asks, Yes deletes.
        QString asked;
        answer(QMessageBox::Yes, &asked);
        EXPECT_TRUE(re::PressKey(lines, Qt::Key_Delete, Qt::ShiftModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([lines, columns] { return lines->cdsDetail->RecordCount() == columns - 1; },
                                         "the column deleted"))
            << asked.toStdString();
        EXPECT_EQ(lines->cdsMaster->RecordCount(), lineCount);
        EXPECT_EQ(lines->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), line);
        // Left without saving: the line and its columns are as the server keeps them.
        lines->acCancelExecute(lines);
        EXPECT_EQ(lines->cdsMaster->RecordCount(), lineCount);
        EXPECT_TRUE(closeByButton(lines));
        EXPECT_TRUE(closeByButton(list));
    }));
}

TEST_F(QtReportMenuTest, TheAccountsChooserAddsTheMarkedAccountsToTheLinesFilter)
{
    EXPECT_TRUE(runClient([&] {
        TfEdAccountReports *list = nullptr;
        TfReportGenerator *lines = openLines(list);
        ASSERT_NE(lines, nullptr);
        TClientDataSet *ds = lines->cdsMaster;
        ds->First();
        // A filter written by hand (accounts and masks) stays as written: no chooser opens for it.
        ds->Edit();
        ds->FieldByName(QStringLiteral("Account_Filter"))->SetAsString(QStringLiteral("601|70*"));
        re::ProcessPending();
        EXPECT_EQ(FindOpenScreen<TfBrGLAccounts>(), nullptr);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("Account_Filter"))->AsString(), "601|70*");
        ds->Cancel();
        const QString before = ds->FieldByName(QStringLiteral("Account_Filter"))->AsString();
        // Alt+Down on the line's "Сметки" opens the chart; 601 and 602 marked by Ctrl+clicks, handed over by Enter.
        ASSERT_TRUE(clickCell(lines->dbgMaster, 0, QStringLiteral("Account_Filter")));
        ASSERT_TRUE(re::PressKey(lines, Qt::Key_Down, Qt::AltModifier));
        TfBrGLAccounts *chart = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&chart] { return (chart = FindOpenScreen<TfBrGLAccounts>()) != nullptr && re::IsWindowShown(chart); },
            "the chart as the chooser"));
        TClientDataSet *accounts = chart->cdsMaster;
        ASSERT_TRUE(QtHelpers::waitUntil([accounts] { return accounts->Active() && accounts->RecordCount() > 2; },
                                         "the accounts"));
        for (const char *account : {"601", "602"}) {
            ASSERT_TRUE(accounts->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(account)), {})) << account;
            QTableView *t = tableOf(chart->dbgMaster);
            ASSERT_NE(t, nullptr);
            const int row = chart->dbgMaster->CurrentRow();
            const QModelIndex at = t->model()->index(row, 0);
            t->scrollTo(at);
            ASSERT_TRUE(re::ClickWidget(t->viewport(), t->visualRect(at).center(), Qt::ControlModifier)) << account;
            re::ProcessPending();
        }
        EXPECT_EQ(chart->dbgMaster->SelectedCount(), 2);
        EXPECT_TRUE(re::PressKey(chart, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfBrGLAccounts>() == nullptr; }, "chosen"));
        ds->First();
        EXPECT_EQ(ds->FieldByName(QStringLiteral("Account_Filter"))->AsString(),
                  before.isEmpty() ? QStringLiteral("601|602") : before + QStringLiteral("|601|602"));
        lines->acCancelExecute(lines);
        EXPECT_TRUE(closeByEsc(lines));
        EXPECT_TRUE(closeByButton(list));
    }));
}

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
