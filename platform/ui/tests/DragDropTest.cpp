// Dragging one control onto another: when a drag starts, what the targets are told and in which order, which
// target's answer counts, what the source hears at the end, and the tree's node under the mouse.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

namespace DragDropTestUnit {

namespace {

using DragDrop = UiTest;

class TCarried : public TDragObject {};

// A form with a list to drag from, a panel that takes drops and a tree that takes them only over a node; every
// drag event is written down as a line.
struct Bench : TObject {
    TForm *form = new TForm(nullptr);
    TListBox *list = new TListBox(form);
    TPanel *panel = new TPanel(form);
    TTreeView *tree = new TTreeView(form);
    TEdit *plain = new TEdit(form);   // no drag events at all
    QStringList log;
    TCarried carried;
    bool makeObject = false;

    Bench()
    {
        for (TControl *c : {static_cast<TControl *>(list), static_cast<TControl *>(panel),
                            static_cast<TControl *>(tree), static_cast<TControl *>(plain)})
            c->SetParent(form);
        list->SetName(QStringLiteral("list"));
        panel->SetName(QStringLiteral("panel"));
        tree->SetName(QStringLiteral("tree"));
        list->SetDragMode(dmAutomatic);
        list->OnStartDrag = TStartDragEvent(this, &Bench::startDrag);
        list->OnEndDrag = TEndDragEvent(this, &Bench::endDrag);
        panel->OnDragOver = TDragOverEvent(this, &Bench::panelOver);
        panel->OnDragDrop = TDragDropEvent(this, &Bench::dropped);
        tree->OnDragOver = TDragOverEvent(this, &Bench::treeOver);
        tree->OnDragDrop = TDragDropEvent(this, &Bench::dropped);
        TTreeNode *a = tree->Items()->Add(nullptr, QStringLiteral("a"));
        tree->Items()->AddChild(a, QStringLiteral("a1"));
        tree->Items()->Add(nullptr, QStringLiteral("b"));
    }
    ~Bench() override { form->Free(); }

    QString source(TObject *s) const
    {
        if (s == &carried) return QStringLiteral("carried");
        auto *c = dynamic_cast<TComponent *>(s);
        return c ? c->Name() : QStringLiteral("none");
    }
    static QString state(TDragState s)
    {
        return s == dsDragEnter ? QStringLiteral("enter")
            : s == dsDragMove   ? QStringLiteral("move")
                                : QStringLiteral("leave");
    }
    void startDrag(TObject *, TDragObject *&object)
    {
        log << QStringLiteral("start");
        if (makeObject) object = &carried;
    }
    void endDrag(TObject *, TObject *target, int x, int y)
    {
        log << QStringLiteral("end %1 %2,%3").arg(source(target)).arg(x).arg(y);
    }
    void panelOver(TObject *, TObject *s, int x, int y, TDragState st, bool &accept)
    {
        log << QStringLiteral("panel %1 %2 %3,%4").arg(state(st), source(s)).arg(x).arg(y);
        accept = x >= 0;   // left of the panel's edge it refuses
    }
    void treeOver(TObject *, TObject *s, int x, int y, TDragState st, bool &accept)
    {
        TTreeNode *n = tree->DropTarget();
        log << QStringLiteral("tree %1 %2 %3").arg(state(st), source(s), n ? n->Text() : QStringLiteral("-"));
        accept = n != nullptr;
    }
    void dropped(TObject *sender, TObject *s, int x, int y)
    {
        TTreeNode *n = sender == tree ? tree->DropTarget() : nullptr;
        log << QStringLiteral("drop %1 %2 %3,%4%5")
                   .arg(source(sender), source(s))
                   .arg(x)
                   .arg(y)
                   .arg(n ? QStringLiteral(" on ") + n->Text() : QString());
    }
};

}   // namespace

TEST_F(DragDrop, TargetsHearEnterMoveAndLeaveInOrderAndTheLastAcceptingOneTakesTheDrop)
{
    Bench b;
    dragging::MousePressed(b.list);
    EXPECT_EQ(dragging::PendingControl(), b.list);
    EXPECT_EQ(dragging::SourceControl(), nullptr);   // nothing starts before the mouse moves
    EXPECT_TRUE(b.log.isEmpty());
    ASSERT_TRUE(dragging::StartPending());
    EXPECT_TRUE(b.list->Dragging());
    EXPECT_TRUE(dragging::MoveTo(b.panel, 1, 2));
    EXPECT_TRUE(dragging::MoveTo(b.panel, 3, 4));
    EXPECT_FALSE(dragging::MoveTo(b.panel, -1, 4));
    EXPECT_FALSE(dragging::MoveTo(b.plain, 5, 5));
    EXPECT_FALSE(dragging::MoveTo(nullptr, 0, 0));
    // Over the tree: the node under the mouse (rows of 16 pixels, "a1" hidden while "a" is folded).
    EXPECT_TRUE(dragging::MoveTo(b.tree, 4, 20));
    EXPECT_FALSE(dragging::MoveTo(b.tree, 4, 40));
    EXPECT_TRUE(dragging::MoveTo(b.tree, 4, 3));
    dragging::Finish(true);
    EXPECT_EQ(b.log,
              (QStringList{"start", "panel enter list 1,2", "panel move list 3,4", "panel move list -1,4",
                           "panel leave list -1,4", "tree enter list b", "tree move list -", "tree move list a",
                           "tree leave list -", "drop tree list 4,3 on a", "end tree 4,3"}));
    EXPECT_FALSE(b.list->Dragging());
    EXPECT_EQ(dragging::SourceControl(), nullptr);
    EXPECT_EQ(b.tree->DropTarget(), nullptr);
}

TEST_F(DragDrop, ARefusedOrCancelledDragDropsNothingAndTheSourceHearsNoTarget)
{
    struct Case {
        const char *name;
        int last;   // where the mouse is let go: 0 the panel, 1 a control without drag events, 2 over nothing
        int x;
        bool drop;   // let go (true) or cancelled
    };
    const Case cases[] = {
        {"refused by the panel", 0, -3, true},
        {"over a control without drag events", 1, 2, true},
        {"over nothing", 2, 0, true},
        {"cancelled over an accepting panel", 0, 7, false},
    };
    for (const Case &c : cases) {
        Bench b;
        b.list->BeginDrag(true);
        TControl *target = c.last == 0 ? static_cast<TControl *>(b.panel) : c.last == 1 ? b.plain : nullptr;
        dragging::MoveTo(b.panel, 5, 5);
        dragging::MoveTo(target, c.x, 1);
        dragging::Finish(c.drop);
        EXPECT_FALSE(b.log.join(u'|').contains(QStringLiteral("drop"))) << c.name;
        EXPECT_EQ(b.log.last(), QStringLiteral("end none 0,0")) << c.name;
        EXPECT_EQ(dragging::SourceControl(), nullptr) << c.name;
    }
}

TEST_F(DragDrop, TheSourcesDragObjectIsWhatTargetsGetAndAManualControlWaitsForBeginDrag)
{
    Bench b;
    b.makeObject = true;
    b.list->BeginDrag(true);
    dragging::MoveTo(b.panel, 1, 1);
    dragging::Finish(true);
    EXPECT_EQ(b.log,
              (QStringList{"start", "panel enter carried 1,1", "panel leave carried 1,1", "drop panel carried 1,1",
                           "end panel 1,1"}));

    // A press on a control whose drag is manual, or on a disabled one, starts nothing.
    b.log.clear();
    b.list->SetDragMode(dmManual);
    dragging::MousePressed(b.list);
    EXPECT_EQ(dragging::PendingControl(), nullptr);
    b.list->SetDragMode(dmAutomatic);
    b.list->SetEnabled(false);
    dragging::MousePressed(b.list);
    EXPECT_EQ(dragging::PendingControl(), nullptr);
    b.list->SetEnabled(true);
    // BeginDrag(false) waits with its threshold; a release before the mouse moved forgets it.
    b.list->BeginDrag(false, 9);
    EXPECT_EQ(dragging::PendingControl(), b.list);
    EXPECT_EQ(dragging::PendingThreshold(), 9);
    dragging::Finish(true);
    EXPECT_EQ(dragging::PendingControl(), nullptr);
    EXPECT_FALSE(dragging::StartPending());
    EXPECT_TRUE(b.log.isEmpty());
    // EndDrag from code drops where the mouse is.
    b.list->BeginDrag(true);
    dragging::MoveTo(b.panel, 2, 2);
    b.list->EndDrag(true);
    EXPECT_EQ(b.log.last(), QStringLiteral("end panel 2,2"));
}

TEST_F(DragDrop, AControlFreedDuringTheDragIsLeftAlone)
{
    {
        // The target goes while the mouse is over it: the drop finds nobody, the source hears no target.
        Bench b;
        b.list->BeginDrag(true);
        dragging::MoveTo(b.panel, 1, 1);
        b.panel->Free();
        b.panel = nullptr;
        dragging::Finish(true);
        EXPECT_EQ(b.log.last(), QStringLiteral("end none 0,0"));
    }
    {
        // The source goes: the targets hear nothing more and the drag is over.
        Bench b;
        b.list->BeginDrag(true);
        dragging::MoveTo(b.panel, 1, 1);
        b.list->Free();
        b.list = nullptr;
        EXPECT_EQ(dragging::SourceControl(), nullptr);
        EXPECT_FALSE(dragging::MoveTo(b.panel, 2, 2));
        dragging::Finish(true);
        EXPECT_EQ(b.log, (QStringList{"start", "panel enter list 1,1"}));
    }
}

TEST_F(DragDrop, TheTreesNodeAtAPointFollowsTheShownNodes)
{
    Bench b;
    TTreeNode *a = b.tree->Items()->GetFirstNode();
    struct Case {
        int y;
        const char *folded, *open;   // the node at y with "a" folded and open ("" none)
    };
    const Case cases[] = {{0, "a", "a"}, {15, "a", "a"}, {16, "b", "a1"}, {32, "", "b"}, {48, "", ""}, {-1, "", ""}};
    for (const Case &c : cases) {
        a->SetExpanded(false);
        TTreeNode *n = b.tree->GetNodeAt(3, c.y);
        EXPECT_EQ(n ? n->Text() : QString(), QString::fromLatin1(c.folded)) << c.y;
        a->SetExpanded(true);
        n = b.tree->GetNodeAt(3, c.y);
        EXPECT_EQ(n ? n->Text() : QString(), QString::fromLatin1(c.open)) << c.y;
    }
}

}   // namespace DragDropTestUnit
