// The start page built from the demo menu tree of the real application server: the module pages with their
// top-level tiles and the folders' tiles under headings, the tile layout, the module tiles, a tile opening its
// screen, and the tree dataset's filter and order as they were before.
#include "base/office/uHome.h"

#include "base/connection/DataModule.h"
#include "base/forms/Base.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace HomeTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class HomeTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("home-page")); }
    void TearDown() override
    {
        home.reset();
        ScreenServerTest::TearDown();
    }
    std::unique_ptr<TfHome> home;
};
}   // namespace

TEST_F(HomeTest, ThePagesFollowTheMenuTreeAndLeaveTheTreesFilterAsItWas)
{
    login("SYSADMIN", "admin");
    TIncClientDataSet *tree = dm->cdsTreeView();
    ASSERT_NE(tree, nullptr);
    tree->SetFilter(QStringLiteral("TreeId = 6"));
    tree->SetFiltered(true);
    tree->SetIndexFieldNames(QStringLiteral("Caption"));
    home = std::make_unique<TfHome>(nullptr);
    EXPECT_EQ(tree->Filter(), QStringLiteral("TreeId = 6"));
    EXPECT_TRUE(tree->Filtered());
    EXPECT_EQ(tree->IndexFieldNames(), QStringLiteral("Caption"));

    ASSERT_EQ(home->Modules.size(), TfHome::ModuleCount);
    EXPECT_EQ(home->Modules[4]->FLabel->Caption(), s("Номенклатури"));
    EXPECT_EQ(home->ModuleTiles.size(), 6);
    EXPECT_EQ(home->ModuleTiles[0]->Caption(), s("Продажби"));
    EXPECT_EQ(home->ModuleTiles[0]->Tag(), 5);
    // The master data page: the folder of services and resources with its screens in the menu's order.
    const TModule &master = *home->Modules[4];
    const TFormItem *services = nullptr;
    for (const auto &item : master.FForms)
        if (item->Caption == s("Услуги и ресурси")) services = item.get();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->FormId, 0);
    ASSERT_TRUE(services->SubItems);
    QList<int> ids;
    for (const auto &item : *services->SubItems) ids << item->FormId;
    EXPECT_EQ(ids, (QList<int>{2200, 2201, 2260, 466, 468, 469, 471, 2250, 2540, 472, 473, 474, 3021, 3031, 3041}));
    // Group tiles: after the heading, from x 8 on, 128 apart, a new row when the page width is reached.
    const TButton *first = (*services->SubItems)[0]->Button, *second = (*services->SubItems)[1]->Button;
    EXPECT_EQ(first->Left(), 8);
    EXPECT_EQ(second->Left(), 136);
    EXPECT_EQ(second->Top(), first->Top());
    EXPECT_EQ(first->Width(), TfHome::TileWidth);
    EXPECT_EQ(first->Height(), TfHome::TileHeight);
    const TButton *seventh = (*services->SubItems)[6]->Button;
    EXPECT_EQ(seventh->Left(), 8);
    EXPECT_EQ(seventh->Top(), first->Top() + 88);
    EXPECT_EQ(first->Caption(), s("Услуги"));
    EXPECT_EQ(first->Tag(), 2200);
    // A module without rows shows its heading only.
    EXPECT_TRUE(home->Modules[13]->FForms.isEmpty());
    EXPECT_TRUE(home->Modules[13]->FGroupLabels.isEmpty());

    // Every page starts hidden; a module tile shows its page only.
    for (const auto &m : home->Modules) EXPECT_FALSE(m->Visible());
    home->ModuleTileClick(home->ModuleTiles[3]);   // master data
    for (const auto &m : home->Modules) EXPECT_EQ(m->Visible(), m->Id == 4) << m->Id;
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(HomeTest, AScreenTileOpensItsScreen)
{
    login("SYSADMIN", "admin");
    home = std::make_unique<TfHome>(nullptr);
    // The administration page's top-level tile of the target databases.
    TButton *targets = nullptr;
    for (const auto &item : home->Modules[6]->FForms)
        if (item->FormId == 2573) targets = item->Button;
    ASSERT_NE(targets, nullptr);
    EXPECT_EQ(targets->Top(), 30);
    home->ButtonOnClick(targets);
    Application()->ProcessMessages();
    EXPECT_EQ(CountScreens<TfBase>(), 1);
    auto *screen = Supports<IBaseIntf>(FindOpenScreen<TfBase>());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->CheckQueryFormID(2573));
}

}   // namespace HomeTestUnit
