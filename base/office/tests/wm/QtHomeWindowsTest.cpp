// The start page under a real window manager (openbox on the virtual display of the label "xvfb"), against the
// real server and its demo menu tree with a folder three levels deep added, worked by mouse through the
// window-system layer beside a main window with an MDI area: a module tile shows its page, clicked again it stays;
// a screen tile opens its screen in the main window, clicked again it brings that window to the front instead of
// opening a second; a screen on the tree's third level has no tile; the tree dataset's filter and order are as the
// main window left them. Pictures go to <build>/screenshots.
#include "base/office/uHome.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/forms/Base.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QApplication>

namespace QtHomeWindowsTestUnit {

namespace re = realevents;

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class QtHomeWindowsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("home-windows-wm"));
        if (HasFatalFailure()) return;
        // The administration's folder "Обмен между бази" (its first) with a screen, and under it a folder with a
        // screen of its own: the third level.
        Database db;
        db.Open(server->DbPath());
        db.Query(s("INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES "
                   "(99001, 0, 6, 0, 'Обмен между бази', 'Exchange between databases', -1), "
                   "(99002, 99001, 6, 2573, 'Бази за синхронизация', 'Targets', 0), "
                   "(99003, 99001, 6, 0, 'Архив', 'Archive', 1), "
                   "(99004, 99003, 6, 2574, 'Стари синхронизации', 'Old runs', 0)"));
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        if (home) home->Free();
        home = nullptr;
        Application()->SetMainForm(nullptr);
        if (main) main->Free();
        main = nullptr;
        Kit::settle();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    static void shot(TCustomForm *form, const char *name)
    {
        re::ProcessPending();
        Kit::settle(60);
        const QImage img = TQtUIService::Grab(form);
        EXPECT_FALSE(img.isNull());
        Kit::save(img, QString::fromLatin1(name));
    }
    // The tile of the module page whose caption is `caption` (nullptr when none is shown).
    static TButton *tile(const TModule &m, const QString &caption)
    {
        auto find = [&caption](const QList<std::shared_ptr<TFormItem>> &items) -> TButton * {
            for (const auto &i : items)
                if (i->Caption == caption && i->Button && i->Button->Visible()) return i->Button;
            return nullptr;
        };
        if (TButton *b = find(m.FForms)) return b;
        for (const auto &group : m.FForms)
            if (group->SubItems)
                if (TButton *b = find(*group->SubItems)) return b;
        return nullptr;
    }
    // The screens in the main window's MDI area that answer for the FormID.
    int windowsOf(int formId) const
    {
        int n = 0;
        for (int i = 0; i < main->MDIChildCount(); ++i)
            if (auto *b = Supports<IBaseIntf>(main->MDIChildren(i)); b && b->CheckQueryFormID(formId)) ++n;
        return n;
    }

    TForm *main = nullptr;
    TfHome *home = nullptr;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtHomeWindowsTest, TilesClickedTwiceShowOnePageAndOneWindowAndTheThirdLevelHasNoTile)
{
    login("SYSADMIN", "admin");
    main = new TForm(nullptr);
    main->SetCaption(QStringLiteral("Corvan"));
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(20, 20, 900, 600);
    Application()->SetMainForm(main);
    main->Show();
    ASSERT_TRUE(Kit::waitUntil([this] { return re::IsWindowShown(main); }, "the main window shown"));

    // The main window's navigation left the tree dataset filtered on its own tree and ordered by caption.
    TIncClientDataSet *tree = dm->cdsTreeView();
    ASSERT_NE(tree, nullptr);
    tree->SetFilter(QStringLiteral("TreeId = 4"));
    tree->SetFiltered(true);
    tree->SetIndexFieldNames(QStringLiteral("Caption"));
    const int rowsSeen = tree->RecordCount();
    home = new TfHome(nullptr);
    EXPECT_EQ(tree->Filter(), QStringLiteral("TreeId = 4"));
    EXPECT_TRUE(tree->Filtered());
    EXPECT_EQ(tree->IndexFieldNames(), QStringLiteral("Caption"));
    EXPECT_EQ(tree->RecordCount(), rowsSeen);
    home->SetBounds(960, 20, 900, 640);
    home->Show();
    ASSERT_TRUE(Kit::waitUntil([this] { return re::IsWindowShown(home); }, "the start page shown"));

    // The administration's tile shows its page; clicked again, the page stays.
    TButton *admin = home->ModuleTiles[5];
    ASSERT_EQ(admin->Tag(), 6);
    for (int click = 0; click < 2; ++click) {
        ASSERT_TRUE(re::Click(admin));
        re::ProcessPending();
        for (const auto &m : home->Modules) EXPECT_EQ(m->Visible(), m->Id == 6) << m->Id << " click " << click;
    }
    const TModule &page = *home->Modules[6];
    // The folder's screen has a tile under the folder's heading; the screen of the folder below it has none, nor
    // has that folder.
    TButton *targets = tile(page, s("Бази за синхронизация"));
    ASSERT_NE(targets, nullptr);
    EXPECT_EQ(tile(page, s("Стари синхронизации")), nullptr);
    EXPECT_EQ(tile(page, s("Архив")), nullptr);
    QStringList headings;
    for (TLabel *l : page.FGroupLabels) headings << l->Caption();
    EXPECT_TRUE(headings.contains(s("Обмен между бази"))) << headings.join(u',').toStdString();
    shot(home, "home_administration_page");

    // A screen tile opens its screen in the main window; clicked again, no second window.
    ASSERT_TRUE(re::Click(targets));
    re::ProcessPending();
    ASSERT_TRUE(Kit::waitUntil([this] { return windowsOf(2573) == 1; }, "the targets' window"));
    ASSERT_TRUE(re::Click(targets));
    re::ProcessPending();
    Kit::settle(60);
    EXPECT_EQ(windowsOf(2573), 1);
    // Another screen's tile (the run, a top-level tile) opens it in front; the targets' tile brings theirs back.
    TButton *run = tile(page, s("Синхронизация"));
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->Tag(), 2574);
    ASSERT_TRUE(re::Click(run));
    re::ProcessPending();
    ASSERT_TRUE(Kit::waitUntil([this] { return windowsOf(2574) == 1; }, "the run's window"));
    ASSERT_TRUE(Kit::waitUntil(
        [this] {
            auto *b = Supports<IBaseIntf>(re::FrontMdiChild(main));
            return b && b->CheckQueryFormID(2574);
        },
        "the run in front"));
    ASSERT_TRUE(re::Click(targets));
    re::ProcessPending();
    EXPECT_TRUE(Kit::waitUntil(
        [this] {
            auto *b = Supports<IBaseIntf>(re::FrontMdiChild(main));
            return b && b->CheckQueryFormID(2573);
        },
        "the targets back in front"));
    EXPECT_EQ(windowsOf(2573), 1);
    EXPECT_EQ(windowsOf(2574), 1);
    EXPECT_EQ(main->MDIChildCount(), 2);
    shot(main, "home_opened_screens");

    // The start page closes by its close button; the tree dataset is as the main window left it.
    ASSERT_TRUE(re::PressCloseButton(home));
    ASSERT_TRUE(Kit::waitUntil([this] { return !re::IsWindowShown(home); }, "the start page closed"));
    EXPECT_EQ(tree->Filter(), QStringLiteral("TreeId = 4"));
    EXPECT_EQ(tree->IndexFieldNames(), QStringLiteral("Caption"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

}   // namespace QtHomeWindowsTestUnit
