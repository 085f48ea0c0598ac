// The fixed-asset screens in the running client under a real window manager, against the server program, opened from
// the main window's accounting tree as the user opens them (pictures in <build>/screenshots): the asset list and, by
// Ctrl+Enter, the card of an asset with its two books; the fixed-asset journal with its open line; the posted lines;
// the windows close by their close buttons and by Esc.
#include "fixedasset/assets/uBrFixedAsset.h"
#include "fixedasset/assets/uEdFixedAsset.h"
#include "fixedasset/journal/uFAJournal.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

namespace QtFixedAssetMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
};

class QtFixedAssetMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("fa-menu-wm")); }
    // Opens a screen by a click on its node of the accounting tree.
    template <class T> static T *openNode(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 3) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(3)));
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
};
}   // namespace

TEST_F(QtFixedAssetMenuTest, TheAssetsTheirCardAndTheJournalsOpenFromTheMenu)
{
    const bool ran = runClient([&] {
        auto *assets = openNode<TfBrFixedAsset>(QStringLiteral("Списък на дълготрайните активи"));
        ASSERT_NE(assets, nullptr);
        EXPECT_EQ(assets->cdsMaster->RecordCount(), 3);
        ASSERT_TRUE(assets->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ДМА-0001")), {}));
        EXPECT_TRUE(re::Click(assets->dbgMaster));
        ASSERT_TRUE(assets->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ДМА-0001")), {}));
        EXPECT_TRUE(re::PressKey(assets, Qt::Key_Return, Qt::ControlModifier));
        TfEdFixedAsset *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdFixedAsset>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "ДМА-0001");
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);   // both books
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("fixed_asset_card"));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(assets));

        auto *journal = openNode<TfFAJournal>(QStringLiteral("Дневник ДА"));
        ASSERT_NE(journal, nullptr);
        QtHelpers::save(TQtUIService::Grab(journal), QStringLiteral("fixed_asset_journal"));
        EXPECT_TRUE(Menu::closeByEsc(journal));
        auto *posted = openNode<TfPostFAJournal>(QStringLiteral("Осчетоводени редове на дневник ДА"));
        ASSERT_NE(posted, nullptr);
        QtHelpers::save(TQtUIService::Grab(posted), QStringLiteral("fixed_asset_posted"));
        EXPECT_TRUE(Menu::closeByButton(posted));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtFixedAssetMenuTestUnit
