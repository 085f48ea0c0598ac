// The single-record card base through real window events against the real application server, over the probe
// card (FormID 49934, MasterProbeScreens.h): shown, the card runs with so_SingleRecordView on its first page with
// the focus on its first editor; Enter and Down move the focus on and Up back (Up never reaches the
// edit), but not out of a memo or a dropped-down combo box; a change of page focuses the page's first editor; a
// new record starts on the first page; the insert command is off while a record is inserted; the card closes by
// its close button and by Esc with no window left. A picture goes to <build>/screenshots.
#include "base/forms/BaseEditMaster.h"

#include "MasterProbeScreens.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtEditMasterTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
};

class QtEditMasterTest : public MasterProbeServerTest {
protected:
    void SetUp() override
    {
        MasterProbeServerTest::SetUp();
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        MasterProbeServerTest::TearDown();
    }
    TfMasterProbe *shownCard()
    {
        auto *card = open<TfMasterProbe>(49934);
        if (!card) return nullptr;
        card->SetBounds(40, 40, 640, 420);
        EXPECT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
        EXPECT_TRUE(Kit::waitUntil([card] { return re::ActiveWindowForm() == card; }, "the card active"));
        return card;
    }
    static TWinControl *editorOf(TfMasterProbe *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        return line ? static_cast<TWinControl *>(line->Editor) : nullptr;
    }
    // The control focused once the window system has caught up.
    static bool focusIs(TWinControl *c)
    {
        return Kit::waitUntil([c] { return QApplication::focusWidget() == TQtUIService::WidgetOf(c); },
                              "the focus on the control");
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtEditMasterTest, ShownTheCardKeepsToOneRecordOnItsFirstPageWithTheFocusOnTheFirstEditor)
{
    TfMasterProbe *card = shownCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->pblShowOption.Contains(so_SingleRecordView));
    EXPECT_EQ(card->pcMaster->ActivePageIndex(), 0);
    EXPECT_EQ(card->pcMaster->ActivePage()->Caption(), "Общи данни");
    EXPECT_TRUE(focusIs(editorOf(card, "Code")));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(card), QStringLiteral("master_card"));
    // Another page: its first editor takes the focus.
    card->pcMaster->SetActivePageIndex(1);
    card->pcMasterChange(card->pcMaster);
    EXPECT_TRUE(focusIs(editorOf(card, "DocNo")));
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfMasterProbe>() == 0; }, "the card closed"));
}

TEST_F(QtEditMasterTest, EnterAndDownMoveOnUpMovesBackAndIsSwallowedExceptInAMemoAndADroppedDownCombo)
{
    TfMasterProbe *card = shownCard();
    ASSERT_NE(card, nullptr);
    TWinControl *code = editorOf(card, "Code");
    TWinControl *name = editorOf(card, "Name");
    TWinControl *amount = editorOf(card, "Amount");
    TWinControl *note = editorOf(card, "Note");
    ASSERT_TRUE(code && name && amount && note);
    ASSERT_TRUE(focusIs(code));
    struct TStep {
        const char *what;
        Qt::Key key;
        TWinControl *after;
    };
    const TStep steps[] = {
        {"Enter moves on", Qt::Key_Return, name},
        {"Down moves on", Qt::Key_Down, amount},
        {"Up moves back", Qt::Key_Up, name},
        {"Enter again", Qt::Key_Return, amount},
        {"Down into the memo", Qt::Key_Down, note},
        {"Enter stays in the memo", Qt::Key_Return, note},
        {"Down stays in the memo", Qt::Key_Down, note},
        {"Up stays in the memo", Qt::Key_Up, note},
    };
    for (const TStep &s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(re::PressKey(card, s.key));
        re::ProcessPending();
        EXPECT_TRUE(focusIs(s.after));
    }
    // Up in an edit goes back and does not reach the edit: its cursor stays where it was.
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(name)));
    EXPECT_TRUE(re::PressKey(card, Qt::Key_Down));
    re::ProcessPending();
    ASSERT_TRUE(focusIs(amount));
    card->cdsMaster->Edit();
    card->cdsMaster->FieldByName(QStringLiteral("Amount"))->SetAsString(QStringLiteral("12.5"));
    auto *amountEdit = static_cast<TCustomEdit *>(amount);
    amountEdit->SetSelStart(2);
    Word up = VK_UP;
    card->FormKeyDown(card, up, 0);
    EXPECT_EQ(up, 0);   // swallowed
    EXPECT_TRUE(focusIs(name));
    card->cdsMaster->Cancel();

    // Enter in a dropped-down combo box leaves the focus there (the list takes it).
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(card->cbKind)));
    card->cbKind->DropDown();
    re::ProcessPending();
    ASSERT_TRUE(card->cbKind->DroppedDown());
    card->SetActiveControl(card->cbKind);
    Word enter = VK_RETURN;
    card->FormKeyDown(card, enter, 0);
    EXPECT_EQ(card->ActiveControl(), static_cast<TWinControl *>(card->cbKind));
    Word down = VK_DOWN;
    card->FormKeyDown(card, down, 0);
    EXPECT_EQ(card->ActiveControl(), static_cast<TWinControl *>(card->cbKind));
    card->cbKind->CloseUp();
    re::ProcessPending();
    // Closed, Enter moves on from it; with Alt held it does not.
    Word altEnter = VK_RETURN;
    card->FormKeyDown(card, altEnter, ssAlt);
    EXPECT_EQ(card->ActiveControl(), static_cast<TWinControl *>(card->cbKind));
    EXPECT_TRUE(re::PressKey(card, Qt::Key_Return));
    re::ProcessPending();
    EXPECT_NE(card->ActiveControl(), static_cast<TWinControl *>(card->cbKind));

    // Esc closes the card with nothing changed.
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(code)));
    EXPECT_TRUE(re::PressKey(card, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfMasterProbe>() == 0; }, "the card closed by Esc"));
}

TEST_F(QtEditMasterTest, ANewRecordStartsOnTheFirstPageAndTheInsertCommandIsOffMeanwhile)
{
    TfMasterProbe *card = shownCard();
    ASSERT_NE(card, nullptr);
    card->pcMaster->SetActivePageIndex(1);
    EXPECT_TRUE(card->acInsertRecord->Enabled());
    card->acInsertRecord->Execute();
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(card->pcMaster->ActivePageIndex(), 0);
    // The focus goes to the first editor and on to the next one.
    EXPECT_TRUE(focusIs(editorOf(card, "Name")));
    card->UpdateActionState();
    EXPECT_FALSE(card->acInsertRecord->Enabled());
    const QString id = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    card->acInsertRecordExecute(card);   // while inserting: nothing
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), id);
    card->acCancel->Execute();
    card->UpdateActionState();
    EXPECT_TRUE(card->acInsertRecord->Enabled());
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfMasterProbe>() == 0; }, "the card closed"));
}

}   // namespace QtEditMasterTestUnit
