// The modification services (10483) in the running client under a real window manager, against the server program,
// opened from the main window's menu (area "Продажби", folder "Сервиз") as a seller opens them (pictures in
// <build>/screenshots): Ins on the grid starts a row of the company's modification template; a code, a description
// and a category typed into their cells fill the category's posting groups; the bar's OK saves the row and closes
// the window; opened again, the window lists the new service and closes by Esc. A category typed that the company
// lacks opens the categories' list in front for a new one; after its Esc the grid is in front again, keeps its
// posting groups and closes by Esc.
#include "service/modifications/uEdModificationService.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QTableView>

namespace QtModificationServiceMenuTestUnit {

namespace {
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByEsc;
};

struct Kit : QtTest {
    using QtTest::waitFocus;
};

class QtModificationServiceMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("modification-menu-wm")); }
    static TfEdModificationService *openGrid()
    {
        auto *grid = openNode<TfEdModificationService>(5, QStringLiteral("Модификационни услуги"));
        if (grid) QtHelpers::waitUntil([grid] { return grid->cdsMaster->Active(); }, "the services read");
        return grid;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Clicks the cell of the grid's current row in the column of the caption.
    static bool clickCell(TwwDBGrid *grid, const QString &caption)
    {
        QTableView *view = tableOf(grid);
        if (!view) return false;
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == caption) column = c;
        if (column < 0) return false;
        return re::ClickCell(view, view->model()->index(view->currentIndex().row(), column));
    }
    // Types the text key by key into the focused cell of the screen.
    static void type(TfEdModificationService *grid, const QString &text)
    {
        for (QChar c : text) {
            const Qt::Key key = c.isDigit() || (c >= u'A' && c <= u'Z') ? Qt::Key(c.unicode())
                : c == u'-'                                             ? Qt::Key_Minus
                                                                        : Qt::Key_unknown;
            EXPECT_TRUE(re::PressKey(grid, key, Qt::NoModifier, QString(c)));
            re::ProcessPending();
        }
    }
};
}   // namespace

TEST_F(QtModificationServiceMenuTest, ANewServiceTakesTheTemplateAndTheCategorysGroupsAndIsSavedByOk)
{
    QString template_, groups;
    int listedAgain = -1;
    const bool ran = runClientAs("DEMO", "demo", [&] {
        TfEdModificationService *grid = openGrid();
        ASSERT_NE(grid, nullptr);
        TClientDataSet *d = grid->cdsMaster;
        QTableView *view = tableOf(grid->dbgMaster);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(0, 0)).center()));
        ASSERT_TRUE(Kit::waitFocus(view));
        ASSERT_TRUE(re::PressKey(grid, Qt::Key_Insert));
        ASSERT_TRUE(QtHelpers::waitUntil([d] { return d->State() == dsInsert; }, "a new row"));
        template_ = d->FieldByName(QStringLiteral("ItemTemplate_Id"))->AsString();
        ASSERT_TRUE(clickCell(grid->dbgMaster, QStringLiteral("Код")));
        type(grid, QStringLiteral("MOD-9"));
        ASSERT_TRUE(clickCell(grid->dbgMaster, QStringLiteral("Описание")));
        type(grid, QStringLiteral("Монтаж на спойлер"));
        ASSERT_TRUE(clickCell(grid->dbgMaster, QStringLiteral("Категория")));
        type(grid, QStringLiteral("СТРОИТ"));
        ASSERT_TRUE(clickCell(grid->dbgMaster, QStringLiteral("Цена")));
        QtHelpers::waitUntil(
            [d] {
                return d->FieldByName(QStringLiteral("GenProdPostGroup_Id"))->AsString() == QStringLiteral("СТОКИ");
            },
            "the category's groups");
        groups = d->FieldByName(QStringLiteral("GenProdPostGroup_Id"))->AsString() + u'|' +
            d->FieldByName(QStringLiteral("InventoryPostGroup_Id"))->AsString() + u'|' +
            d->FieldByName(QStringLiteral("VATProdPostGroup_Id"))->AsString();
        QtHelpers::save(TQtUIService::Grab(grid), QStringLiteral("modification_services_new"));
        ASSERT_TRUE(re::Click(grid->btnOk));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdModificationService>() == nullptr; },
                                         "the window closed by OK"));
        grid = openGrid();
        ASSERT_NE(grid, nullptr);
        listedAgain = grid->cdsMaster->RecordCount();
        EXPECT_TRUE(Menu::closeByEsc(grid));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(template_, QStringLiteral("МОДИФ"));
    EXPECT_EQ(groups, QStringLiteral("СТОКИ|СКЛАД|ДДС20"));
    EXPECT_EQ(listedAgain, 3);
    EXPECT_EQ(stored(QStringLiteral("SELECT Description || '|' || ItemTemplate_Id || '|' || ItemCategory_Id || '|' || "
                                    "GenProdPostGroup_Id FROM N_Item WHERE Comp_Id = '1' AND Id = 'MOD-9'")),
              QStringLiteral("Монтаж на спойлер|МОДИФ|СТРОИТ|СТОКИ"));
}

// A category typed that the company does not have: its list opens in front for a new one, the grid's posting groups
// stay as they were, and after Esc the grid takes keys again and closes by Esc.
TEST_F(QtModificationServiceMenuTest, ACategoryNotFoundOpensItsListAndTheGridGoesOn)
{
    QString groups, before;
    bool listed = false, closed = false;
    const bool ran = runClientAs("DEMO", "demo", [&] {
        TfEdModificationService *grid = openGrid();
        ASSERT_NE(grid, nullptr);
        TClientDataSet *d = grid->cdsMaster;
        QTableView *view = tableOf(grid->dbgMaster);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(0, 0)).center()));
        ASSERT_TRUE(Kit::waitFocus(view));
        before = d->FieldByName(QStringLiteral("GenProdPostGroup_Id"))->AsString();
        ASSERT_TRUE(clickCell(grid->dbgMaster, QStringLiteral("Категория")));
        type(grid, QStringLiteral("ZZ"));
        ASSERT_TRUE(clickCell(grid->dbgMaster, QStringLiteral("Цена")));
        TCustomForm *list = nullptr;
        listed = QtHelpers::waitUntil(
            [&] { return (list = re::FormInFront()) != nullptr && list != grid && re::IsWindowShown(list); },
            "the categories' list in front");
        QtHelpers::save(TQtUIService::Grab(list ? list : grid), QStringLiteral("modification_services_category_list"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(re::PressKey(list, Qt::Key_Escape));
        ASSERT_TRUE(QtHelpers::waitUntil([grid] { return re::FormInFront() == grid; }, "the grid in front again"));
        groups = d->FieldByName(QStringLiteral("GenProdPostGroup_Id"))->AsString();
        if (d->State() == dsEdit) d->Cancel();
        closed = Menu::closeByEsc(grid);
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(groups, before);
}

}   // namespace QtModificationServiceMenuTestUnit
