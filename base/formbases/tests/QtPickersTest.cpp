// The pickers and small browses drawn by the Qt renderer over the real application server and worked through real
// window events: each demo screen opened, its grid clicked and focused, then closed by its
// window's close button and, opened again, by Escape, with no window left (pictures in <build>/screenshots).
#include "base/formbases/BaseBrowse.h"
#include "base/formbases/BaseEditGrid.h"

#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtPickersTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The fixture below derives from ScreenServerTest and not from QtTest, so the static helpers it
// needs are brought in here and called as Kit::settle() and the like.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
};

class QtPickersTest : public ScreenServerTest {
protected:
    // The Qt service goes in before login, so the screens requested later in the test are drawn by
    // it. The two Set calls hand back what was installed before, which TearDown puts back.
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-pickers"));
        // A fatal failure inside SetUpScreens only leaves that function, so it has to be checked
        // here before the setup goes on.
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login("SYSADMIN", "admin");
    }
    void TearDown() override
    {
        // The screens are freed while qtUi is still installed, and the events are settled before
        // the visible windows are counted. The count is an EXPECT, so the restoring lines below
        // run even when a window is left.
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
    // Searches from the end of the list and skips closed forms, because a closed form can still be
    // listed when the same id has been opened again.
    static TfBase *screenOf(int formId)
    {
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && !f->Closed() && f->pblForm_Id == formId)
                return f;
        return nullptr;
    }
    // The two base classes each have their own dbgMaster, so both casts are tried. A form of
    // neither kind gives null, which the test asserts on.
    static TwwDBGrid *gridOf(TfBase *f)
    {
        if (auto *b = dynamic_cast<TfBaseBrowse *>(f)) return b->dbgMaster;
        if (auto *g = dynamic_cast<TfBaseEditGrid *>(f)) return g->dbgMaster;
        return nullptr;
    }
    // Returns null with a failure already recorded when no form of that id is open, so callers
    // must assert on the result before using it.
    TfBase *open(int formId, const Variant &restrict = Variant::Null())
    {
        EXPECT_EQ(RequestForm(formId, {so_Normal}, Variant::Null(), restrict), 0);
        TfBase *f = screenOf(formId);
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        f->SetBounds(40, 40, 760, 420);
        EXPECT_TRUE(Kit::waitUntil([f] { return realevents::IsWindowShown(f); }, "the screen shown"));
        return f;
    }
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

struct Picker {
    int formId;
    const char *picture;
    Variant restrict;
};
}

TEST_F(QtPickersTest, EachPickerIsWorkedByMouseAndKeysAndClosedByItsButtonAndByEscape)
{
    // A restriction is a list of conditions, each with four parts: field, operator, value and a
    // last string left empty here. The fourth picker is thus limited to master_id = SOL-1, while
    // the others open unrestricted.
    const Picker pickers[] = {
        {2231, "picker_document_lines", Variant::Null()},
        {2212, "picker_query_rows", Variant::Null()},
        {2214, "picker_contragent_entries", Variant::Null()},
        {2216, "picker_lines_description",
         VarArrayOf({VarArrayOf(
             {Variant("D_ServiceOrderLinesDescription.master_id"), Variant("="), Variant("SOL-1"), Variant("")})})},
    };
    for (const Picker &p : pickers) {
        SCOPED_TRACE(p.formId);
        TfBase *f = open(p.formId, p.restrict);
        ASSERT_NE(f, nullptr);
        TwwDBGrid *grid = gridOf(f);
        ASSERT_NE(grid, nullptr);
        ASSERT_GT(f->cdsMaster->RecordCount(), 1);
        ASSERT_TRUE(realevents::Click(grid));
        ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(grid)));
        Kit::settle();
        EXPECT_GE(f->cdsMaster->RecNo(), 1);   // the clicked row is the current one
        Kit::settle(60);
        Kit::save(TQtUIService::Grab(f), QString::fromLatin1(p.picture));
        // A closed form may be destroyed while the wait runs. The weak reference turns that into a
        // null, so either a vanished form or one marked Closed ends the wait.
        TWeak<TfBase> weak(f);
        ASSERT_TRUE(realevents::PressCloseButton(f));
        ASSERT_TRUE(Kit::waitUntil([&weak] { return !weak || weak->Closed(); }, "closed by its button"));

        f = open(p.formId, p.restrict);
        ASSERT_NE(f, nullptr);
        // There is no click this time: the reopened picker has to give its grid the focus by
        // itself before Escape is sent.
        ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(gridOf(f))));
        TWeak<TfBase> again(f);
        ASSERT_TRUE(realevents::PressKey(f, Qt::Key_Escape));
        ASSERT_TRUE(Kit::waitUntil([&again] { return !again || again->Closed(); }, "closed by Escape"));
        Application()->ProcessMessages();
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace QtPickersTestUnit
