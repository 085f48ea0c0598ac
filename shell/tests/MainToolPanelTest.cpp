// The main window's tool panel "Меню": its tab, lock and open width from the node "IniOptions" of the user's
// settings document at start and after a re-login, and the layout lines written back when the window closes.
#include "ShellFixture.h"

#include "base/connection/LocalData.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ToolPanel.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "testkit/Print.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace MainToolPanelTestUnit {

namespace {

void putIniOptions(TDM *dm, const QStringList &lines)
{
    TStringList list;
    for (const QString &l : lines) list.Add(l);
    SaveNodeToXml(dm->xmlSettings(), QStringLiteral("IniOptions"), list, true);
}

QStringList iniOptions(TDM *dm)
{
    TStringList list;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("IniOptions"), list);
    return list.ToStringList();
}

struct PlacementCase {
    const char *name;
    QStringList lines;
    bool right;
    bool locked;
    int openWidth;   // 0: the panel's own
};

class MainToolPanel : public ShellTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(MainToolPanel, TheSettingsPlaceLockAndSizeThePanelAtStart)
{
    const PlacementCase c = GetParam();
    login("SYSADMIN", "admin");
    putIniOptions(dm.get(), c.lines);
    const int ownWidth = TAdvToolPanel(nullptr).OpenWidth();
    makeMain();
    TAdvToolPanel *panel = main->AdvTPMainMenu;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Caption(), QStringLiteral("Меню"));
    EXPECT_EQ(main->pMenuHolder->Parent(), panel);
    EXPECT_EQ(panel->Tab(), c.right ? main->AdvTPTMainMenuRight : main->AdvTPTMainMenu);
    EXPECT_EQ((c.right ? main->AdvTPTMainMenu : main->AdvTPTMainMenuRight)->PanelCount(), 0);
    EXPECT_EQ(panel->Locked(), c.locked);
    EXPECT_EQ(panel->RolledOut(), c.locked);
    EXPECT_EQ(panel->OpenWidth(), c.openWidth ? UnscaleInt(c.openWidth) : ownWidth);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainToolPanel,
    ::testing::Values(PlacementCase{"NoLayoutKeys", {"Filter=0"}, false, false, 0},
                      PlacementCase{"RightTab", {"ControlCount=1"}, true, false, 0},
                      PlacementCase{"OtherCountsStayLeft", {"ControlCount=2"}, false, false, 0},
                      PlacementCase{"Locked", {"AutoLock=-1"}, false, true, 0},
                      PlacementCase{"LockedInTheRightTab", {"AutoLock=-1", "ControlCount=1"}, true, true, 0},
                      PlacementCase{"UnreadableLockIsOff", {"AutoLock=maybe"}, false, false, 0},
                      PlacementCase{"OpenWidth", {"OpenWidth=260"}, false, false, 260},
                      PlacementCase{"UnreadableWidthKeepsTheOwn", {"OpenWidth=wide"}, false, false, 0},
                      PlacementCase{"ZeroWidthKeepsTheOwn", {"OpenWidth=0"}, false, false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShellTest, TheClosingWindowWritesThePanelsRealLayoutInItsOrder)
{
    login("SYSADMIN", "admin");
    putIniOptions(dm.get(), {"Filter=0"});
    makeMain();
    TAdvToolPanel *panel = main->AdvTPMainMenu;
    ASSERT_FALSE(panel->Locked());
    // The user moved the panel to the right (as a previous start read it), locked it and widened it.
    main->AdvTPTMainMenuRight->InsertPanel(panel);
    panel->SetLocked(true);
    panel->SetOpenWidth(275);
    panel->SetBounds(0, 0, 275, 500);
    TCloseAction action = caFree;
    main->FormClose(main, action);
    const QStringList lines = iniOptions(dm.get());
    QStringList keys;
    for (const QString &l : lines) keys << l.section(QLatin1Char('='), 0, 0);
    const QStringList order{"InsBarWidth", "ApplyColorSettings", "AutoLock",    "Left", "Top",
                            "Docking",     "OpenWidth",          "ControlCount"};
    // The six options the settings screen writes are not among the window's lines.
    QStringList written;
    for (const QString &k : keys)
        if (order.contains(k)) written << k;
    EXPECT_EQ(written, order);
    TStringList values;
    for (const QString &l : lines) values.Add(l);
    EXPECT_EQ(values.Values("AutoLock"), QStringLiteral("-1"));
    EXPECT_EQ(values.Values("ControlCount"), QStringLiteral("1"));
    EXPECT_EQ(values.Values("Docking"), QStringLiteral("0"));
    EXPECT_EQ(values.Values("Left"), QString::number(panel->Left()));
    EXPECT_EQ(values.Values("Top"), QString::number(panel->Top()));
    // The width goes back in the units it is read in: the next start opens the panel as wide.
    EXPECT_EQ(UnscaleInt(values.Values("OpenWidth").toInt()), 275);
    // The layout went to the server with the settings document: the next window reads it.
    closeMain();
    dm.reset();
    login("SYSADMIN", "admin");
    dm->LoadLogInData();
    makeMain();
    EXPECT_EQ(main->AdvTPMainMenu->Tab(), main->AdvTPTMainMenuRight);
    EXPECT_TRUE(main->AdvTPMainMenu->Locked());
    EXPECT_EQ(main->AdvTPMainMenu->OpenWidth(), 275);
}

TEST_F(ShellTest, ThePanelsWidthSurvivesARunOnAScreenOfAnotherScale)
{
    // The scaling base differs from the screen (125 % chosen on a 96 dpi screen): what is read is what was shown.
    login("SYSADMIN", "admin");
    const int dpiBefore = LocalData.DPI;
    LocalData.DPI = 1;
    ASSERT_NE(ScalingBase(), ScreenPixelsPerInch());
    putIniOptions(dm.get(), {"OpenWidth=230"});
    makeMain();
    const int shown = main->AdvTPMainMenu->OpenWidth();
    EXPECT_EQ(shown, UnscaleInt(230));
    TCloseAction action = caFree;
    main->FormClose(main, action);
    closeMain();
    TStringList values;
    for (const QString &l : iniOptions(dm.get())) values.Add(l);
    EXPECT_EQ(UnscaleInt(values.Values("OpenWidth").toInt()), shown)
        << "the width does not grow or shrink from run to run";
    LocalData.DPI = dpiBefore;
}

TEST_F(ShellTest, AReloginReadsTheLockAndWidthAgainButNotTheTab)
{
    login("SYSADMIN", "admin");
    putIniOptions(dm.get(), {"Filter=0"});
    makeMain();
    ASSERT_EQ(main->AdvTPMainMenu->Tab(), main->AdvTPTMainMenu);
    putIniOptions(dm.get(), {"ControlCount=1", "AutoLock=-1", "OpenWidth=240"});
    main->ReadIniOptions(false);
    EXPECT_EQ(main->AdvTPMainMenu->Tab(), main->AdvTPTMainMenu);
    EXPECT_TRUE(main->AdvTPMainMenu->Locked());
    EXPECT_EQ(main->AdvTPMainMenu->OpenWidth(), UnscaleInt(240));
}

TEST_F(ShellTest, TheMainPanelCommandRollsTheMenuOut)
{
    login("SYSADMIN", "admin");
    putIniOptions(dm.get(), {"Filter=0"});
    makeMain();
    ASSERT_FALSE(main->AdvTPMainMenu->RolledOut());
    main->Action("acShowpHolder")->Execute();
    EXPECT_TRUE(main->AdvTPMainMenu->RolledOut());
    EXPECT_FALSE(main->AdvTPMainMenu->Locked());
}

}   // namespace
}
