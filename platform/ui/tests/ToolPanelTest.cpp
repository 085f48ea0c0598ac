// The tool panel's states (rolled in, rolled out, locked) and the width its side tab takes.
#include "platform/ui/Forms.h"
#include "platform/ui/ToolPanel.h"

#include <gtest/gtest.h>

#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ToolPanelTestUnit {

namespace {

struct Frame {
    Frame()
    {
        form = std::make_unique<TForm>(nullptr);
        left = new TAdvToolPanelTab(form.get());
        left->SetParent(form.get());
        right = new TAdvToolPanelTab(form.get());
        right->SetParent(form.get());
        right->SetPosition(ppRight);
        panel = new TAdvToolPanel(form.get());
        panel->SetCaption(QStringLiteral("Меню"));
        left->InsertPanel(panel);
        auto log = [this](const char *what) {
            return TNotifyEvent([this, what](TObject *s) {
                EXPECT_EQ(s, panel);
                events << QString::fromLatin1(what);
            });
        };
        panel->OnLock = log("lock");
        panel->OnUnlock = log("unlock");
        panel->OnRollOut = log("out");
        panel->OnRollIn = log("in");
    }
    std::unique_ptr<TForm> form;
    TAdvToolPanelTab *left, *right;
    TAdvToolPanel *panel;
    QStringList events;
};

TEST(ToolPanel, LockingRollsOutAndKeepsThePanelOutUntilUnlockedAndRolledIn)
{
    Frame f;
    EXPECT_FALSE(f.panel->RolledOut());
    EXPECT_FALSE(f.panel->Locked());
    f.panel->SetLocked(true);
    EXPECT_TRUE(f.panel->RolledOut());
    EXPECT_EQ(f.events, QStringList({"out", "lock"}));
    // A locked panel does not roll in.
    f.panel->RollIn();
    EXPECT_TRUE(f.panel->RolledOut());
    // Unlocked, it stays out over the work area until it rolls in.
    f.panel->SetLocked(false);
    EXPECT_TRUE(f.panel->RolledOut());
    f.panel->RollIn();
    EXPECT_FALSE(f.panel->RolledOut());
    EXPECT_EQ(f.events, QStringList({"out", "lock", "unlock", "in"}));
    // Repeated calls change nothing and tell nothing.
    f.panel->RollIn();
    f.panel->SetLocked(false);
    f.panel->RollOut();
    f.panel->RollOut();
    EXPECT_EQ(f.events.size(), 5);
    EXPECT_EQ(f.events.last(), QStringLiteral("out"));
}

TEST(ToolPanel, TheTabTakesTheStripUnlockedAndTheOpenWidthLocked)
{
    Frame f;
    EXPECT_EQ(f.left->Align(), alLeft);
    EXPECT_EQ(f.right->Align(), alRight);
    EXPECT_EQ(f.left->PanelCount(), 1);
    EXPECT_EQ(f.left->Width(), TAdvToolPanelTab::StripWidth);
    EXPECT_EQ(f.right->Width(), 0);
    // Rolled out but unlocked, the panel lies over the work area: the tab keeps the strip's width.
    f.panel->RollOut();
    EXPECT_EQ(f.left->Width(), TAdvToolPanelTab::StripWidth);
    f.panel->SetOpenWidth(230);
    f.panel->SetLocked(true);
    EXPECT_EQ(f.left->Width(), 230);
    EXPECT_EQ(f.left->LockedPanel(), f.panel);
    EXPECT_FALSE(f.left->HasStrip());
    // Resizing the locked panel widens its tab; a width below the least is raised to it.
    f.panel->SetOpenWidth(310);
    EXPECT_EQ(f.left->Width(), 310);
    f.panel->SetOpenWidth(5);
    EXPECT_EQ(f.panel->OpenWidth(), TAdvToolPanel::MinOpenWidth);
    EXPECT_EQ(f.left->Width(), TAdvToolPanel::MinOpenWidth);
}

TEST(ToolPanel, MovingThePanelToTheOtherTabOrFreeingItGivesItsPlaceBack)
{
    Frame f;
    f.panel->SetLocked(true);
    f.right->InsertPanel(f.panel);
    EXPECT_EQ(f.panel->Tab(), f.right);
    EXPECT_EQ(f.panel->Parent(), f.right);
    EXPECT_EQ(f.panel->Align(), alNone);
    EXPECT_EQ(f.left->PanelCount(), 0);
    EXPECT_EQ(f.left->Width(), 0);
    EXPECT_EQ(f.right->Width(), f.panel->OpenWidth());
    // Taking it out of a tab that does not hold it changes nothing.
    f.left->RemovePanel(f.panel);
    EXPECT_EQ(f.panel->Tab(), f.right);
    delete f.panel;
    EXPECT_EQ(f.right->PanelCount(), 0);
    EXPECT_EQ(f.right->Width(), 0);
}

TEST(ToolPanel, AHiddenPanelTakesNoPlace)
{
    Frame f;
    f.panel->SetVisible(false);
    EXPECT_EQ(f.left->Width(), 0);
    f.panel->SetVisible(true);
    EXPECT_EQ(f.left->Width(), TAdvToolPanelTab::StripWidth);
}

}   // namespace
}
