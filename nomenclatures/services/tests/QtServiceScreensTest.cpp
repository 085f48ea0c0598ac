// The service list and card against the real application server with real clicks and keys (Qt renderer; pictures
// in <build>/screenshots): a group of the side tree chosen by mouse filters the list, Enter opens the card of the
// current service, and the windows close by their close buttons and by Esc, leaving no window behind.
#include "nomenclatures/services/uBrService.h"
#include "nomenclatures/services/uEdService.h"

#include "base/utils/uCorvanUtilsTree.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ToolPanel.h"
#include "base/connection/DataModule.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/rtl/StringList.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace QtServiceScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The using declarations stand in a struct, where access is public, so the fixture and the tests
// can call these helpers of QtTest as Kit::settle and so on without deriving from it.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
};

class QtServiceScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("services-qt"));
        // A failed ASSERT inside SetUpScreens leaves only that function, so the failure has to be
        // asked for here before the Qt service is installed.
        if (HasFatalFailure()) return;
        // The values returned by both setters are kept, because TearDown puts them back. The null
        // timer host stays in force during the test, which waits through waitUntil.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        // The screens are freed and the pending events settled before the count, so a window that
        // is still visible below is a real leftover. The Qt service is replaced only after that,
        // while qtUi still exists.
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    void loginWorkshop()
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    // Opens the list at a fixed place and size, so the pictures and the clicked spots keep the
    // same geometry. A function that returns a value can't use ASSERT, so the checks are EXPECT
    // and the caller must test for null.
    TfBrService *shown()
    {
        RequestForm(2200, {so_Normal});
        auto *f = FindOpenScreen<TfBrService>();
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        f->SetBounds(20, 20, 980, 560);
        EXPECT_TRUE(Kit::waitUntil([f] { return realevents::IsWindowShown(f); }, "the list shown"));
        return f;
    }
    // Walks the whole tree, children included, and compares keys, not captions; null when no node
    // has the key.
    static TTreeNode *node(TTreeView *tree, const QString &key)
    {
        for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
            if (TreeNodeKey(n) == key) return n;
        return nullptr;
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

// The steps build on one another: the panel must be out before its tree can be clicked, and the
// lock set by the pin is what the second list is checked for.
TEST_F(QtServiceScreensTest, AGroupClickedFiltersTheListEnterOpensTheCardAndTheWindowsCloseByButtonAndEsc)
{
    loginWorkshop();
    TfBrService *f = shown();
    ASSERT_NE(f, nullptr);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("service_list"));
    // The group panel starts rolled in to its strip; a click on the strip rolls it out, its pin locks it.
    EXPECT_FALSE(f->tpServiceGroups->RolledOut());
    ASSERT_TRUE(realevents::Click(f->pSlideShow));
    ASSERT_TRUE(Kit::waitUntil([f] { return f->tpServiceGroups->RolledOut(); }, "the group panel rolled out"));
    QWidget *panel = TQtUIService::WidgetOf(f->tpServiceGroups);
    // The pin is found by its Qt object name. A missing panel also gives a null pin, so the one
    // ASSERT below covers both cases.
    QToolButton *pin = panel ? panel->findChild<QToolButton *>(QStringLiteral("corvanToolPanelPin")) : nullptr;
    ASSERT_NE(pin, nullptr);
    ASSERT_TRUE(realevents::ClickWidget(pin));
    ASSERT_TRUE(Kit::waitUntil([f] { return f->tpServiceGroups->Locked(); }, "the group panel locked"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("service_list_panel"));
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTreeNode(node(f->tvServiceGroups, QString::fromUtf8("ХОД")))));
    // Active is tested first, so the count is read only from an open dataset. Two services are
    // right because the choice takes the subtree: one belongs to the group Спирачки below ХОД.
    ASSERT_TRUE(Kit::waitUntil([f] { return f->cdsMaster->Active() && f->cdsMaster->RecordCount() == 2; },
                               "the services of the chassis group"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("service_list_group"));

    // The last click was on the tree, so a row of the grid is clicked before Enter is pressed; row
    // 0 is the first of the two filtered services.
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(f->dbgMaster, 0)));
    ASSERT_TRUE(realevents::PressKey(f, Qt::Key_Return));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdService>() != nullptr; }, "the service card"));
    auto *card = FindOpenScreen<TfEdService>();
    ASSERT_TRUE(Kit::waitUntil([card] { return realevents::IsWindowShown(card); }, "the card shown"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(card), QStringLiteral("service_card"));
    EXPECT_TRUE(realevents::PressKey(card, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdService>() == nullptr; }, "card closed by Esc"));

    EXPECT_TRUE(realevents::PressCloseButton(f));
    // The wait looks the screen up anew and doesn't use f, which may be gone once the window has
    // closed. For the same reason f is assigned again before the second round.
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrService>() == nullptr; }, "closed by button"));
    // The locked panel's state was written on close; the next list opens with the panel locked out.
    TStringList options;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("PanelOptions"), options, false);
    EXPECT_EQ(options.Values(QStringLiteral("AutoLock")), QStringLiteral("-1"));
    f = shown();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->tpServiceGroups->Locked());
    EXPECT_TRUE(f->tpServiceGroups->RolledOut());
    EXPECT_TRUE(realevents::PressKey(f, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrService>() == nullptr; }, "closed by Esc"));
}

}   // namespace QtServiceScreensTestUnit
