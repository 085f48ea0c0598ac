// Focus as screens expect it: enter and exit events along nested containers, the control named before the
// form shows, controls that cannot take the focus, pages of a page control, Enter on a focused button.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ClassicFocusTestUnit {

namespace {

using ClassicFocus = UiTest;

// Form -> panel A (edit a1, edit a2, panel AB (edit ab1)), panel B (edit b1); each logs its enter and exit.
class TfNested : public TForm {
public:
    explicit TfNested(TComponent *o) : TForm(o)
    {
        pA = add<TPanel>(this, "pA");
        a1 = add<TEdit>(pA, "a1");
        a2 = add<TEdit>(pA, "a2");
        pAB = add<TPanel>(pA, "pAB");
        ab1 = add<TEdit>(pAB, "ab1");
        pB = add<TPanel>(this, "pB");
        b1 = add<TEdit>(pB, "b1");
    }
    template <class T> T *add(TWinControl *parent, const QString &name)
    {
        auto *c = new T(this);
        c->SetName(name);
        c->SetParent(parent);
        c->OnEnter = [this](TObject *s) { log << "enter " + static_cast<TComponent *>(s)->Name(); };
        c->OnExit = [this](TObject *s) { log << "exit " + static_cast<TComponent *>(s)->Name(); };
        return c;
    }
    TPanel *pA, *pAB, *pB;
    TEdit *a1, *a2, *ab1, *b1;
    QStringList log;
};

struct MoveCase {
    const char *name;
    const char *from;
    const char *to;
    QStringList events;
};

class FocusMoves : public UiTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FocusMoves, ExitsUpToTheCommonContainerThenEntersDownToTheControl)
{
    const MoveCase c = GetParam();
    TfNested f(nullptr);
    f.Show();
    f.SetActiveControl(static_cast<TWinControl *>(f.FindComponent(c.from)));
    f.log.clear();
    f.SetActiveControl(static_cast<TWinControl *>(f.FindComponent(c.to)));
    EXPECT_EQ(f.log, c.events);
    EXPECT_EQ(f.ActiveControl()->Name(), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, FocusMoves,
    ::testing::Values(MoveCase{"Siblings", "a1", "a2", {"exit a1", "enter a2"}},
                      MoveCase{"IntoNestedPanel", "a1", "ab1", {"exit a1", "enter pAB", "enter ab1"}},
                      MoveCase{"OutOfNestedPanel", "ab1", "a2", {"exit ab1", "exit pAB", "enter a2"}},
                      MoveCase{
                          "AcrossPanels", "ab1", "b1", {"exit ab1", "exit pAB", "exit pA", "enter pB", "enter b1"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ClassicFocus, ARefusingContainerExitKeepsTheFocus)
{
    TfNested f(nullptr);
    f.pA->OnExit = [&](TObject *) { throw Exception("Полето е задължително"); };
    f.Show();
    f.SetActiveControl(f.ab1);
    EXPECT_THROW(f.SetActiveControl(f.b1), Exception);
    EXPECT_EQ(f.ActiveControl(), f.ab1);
}

TEST_F(ClassicFocus, TheControlNamedBeforeShowingIsEnteredWhenTheFormShows)
{
    TfNested f(nullptr);
    f.SetActiveControl(f.ab1);   // as a screen's OnCreate does
    EXPECT_TRUE(f.log.isEmpty()) << "nothing is entered while the form is hidden";
    f.Show();
    EXPECT_EQ(f.log, (QStringList{"enter pA", "enter pAB", "enter ab1"}));
    EXPECT_EQ(f.ActiveControl(), f.ab1);
    // Hidden and shown again, the form keeps its control without entering it again.
    f.Hide();
    f.Show();
    EXPECT_EQ(f.log.size(), 3);
}

TEST_F(ClassicFocus, AControlThatCannotTakeTheFocusIsRefused)
{
    TfNested f(nullptr);
    f.a2->SetEnabled(false);
    f.pB->Hide();
    EXPECT_THROW(f.SetActiveControl(f.a2), EInvalidOperation);
    EXPECT_THROW(f.SetActiveControl(f.b1), EInvalidOperation) << "its panel is hidden";
    f.Show();
    EXPECT_THROW(f.SetActiveControl(f.a2), EInvalidOperation);
    EXPECT_EQ(f.ActiveControl(), f.a1);
    // Named while it could, then disabled before the form shows: the form starts on its first control.
    TfNested g(nullptr);
    g.SetActiveControl(g.b1);
    g.pB->SetEnabled(false);
    g.Show();
    EXPECT_EQ(g.ActiveControl(), g.a1);
}

TEST_F(ClassicFocus, SelectFirstFocusesTheFirstTabStop)
{
    TfNested f(nullptr);
    f.Show();
    f.SetActiveControl(f.b1);
    f.log.clear();
    f.SelectFirst();
    EXPECT_EQ(f.ActiveControl(), f.a1);
    EXPECT_EQ(f.log.first(), "exit b1") << "leaving the control commits what it holds";
    f.a1->SetTabStop(false);
    f.SelectFirst();
    EXPECT_EQ(f.ActiveControl(), f.a2);
}

TEST_F(ClassicFocus, PagesThatAreNotShownHoldNoFocus)
{
    TForm f(nullptr);
    auto *pc = new TPageControl(&f);
    pc->SetParent(&f);
    auto *p1 = new TTabSheet(&f);
    p1->SetPageControl(pc);
    auto *p2 = new TTabSheet(&f);
    p2->SetPageControl(pc);
    auto *e1 = new TEdit(&f);
    e1->SetParent(p1);
    auto *e2 = new TEdit(&f);
    e2->SetParent(p2);
    QStringList log;
    e1->OnExit = [&](TObject *) { log << "exit e1"; };
    p2->OnEnter = [&](TObject *) { log << "enter p2"; };
    f.Show();
    EXPECT_FALSE(e2->Showing());
    EXPECT_FALSE(e2->CanFocus());
    EXPECT_EQ(f.ActiveControl(), pc) << "the page control is the first tab stop";
    e1->SetFocus();
    e1->PressKey(VK_TAB);
    EXPECT_EQ(f.ActiveControl(), pc) << "Tab skips the edit of the page that is not shown";

    // Changing the page while its control has the focus leaves that control and moves to the new page.
    e1->SetFocus();
    log.clear();
    pc->SelectPage(p2);
    EXPECT_EQ(pc->ActivePage(), p2);
    EXPECT_EQ(log, (QStringList{"exit e1", "enter p2"}));
    EXPECT_EQ(f.ActiveControl(), p2);
    EXPECT_TRUE(e2->CanFocus());

    // A refusing exit keeps the page.
    pc->SetActivePage(p1);
    e1->SetFocus();
    e1->OnExit = [&](TObject *) { throw Exception("Невалидна стойност"); };
    EXPECT_THROW(pc->SelectPage(p2), Exception);
    EXPECT_EQ(pc->ActivePage(), p1);
    EXPECT_EQ(f.ActiveControl(), e1);
    e1->OnExit = nullptr;
}

TEST_F(ClassicFocus, EnterOnAFocusedButtonClicksThatButton)
{
    TForm f(nullptr);
    auto *ed = new TEdit(&f);
    ed->SetParent(&f);
    auto *ok = new TButton(&f);
    ok->SetParent(&f);
    ok->SetDefault(true);
    auto *other = new TButton(&f);
    other->SetParent(&f);
    QStringList log;
    ok->OnClick = [&](TObject *) { log << "ok"; };
    other->OnClick = [&](TObject *) { log << "other"; };
    f.Show();
    ed->PressKey(VK_RETURN);
    other->SetFocus();
    other->PressKey(VK_RETURN);
    EXPECT_EQ(log, (QStringList{"ok", "other"}));
}

// Enter and Tab in a memo: a memo that wants returns (the default) takes Enter as a line break and clicks
// nothing; one that does not clicks the default button. Tab moves the focus unless the memo wants tabs. Each
// key comes up once released, at the control that has the focus then.
TEST_F(ClassicFocus, MemosTakeEnterAndTabAsTheyWant)
{
    struct Case {
        bool wantReturns;
        bool wantTabs;
        Word key;
        TShiftState shift;
        const char *text;    // the memo's text afterwards
        const char *trace;   // clicks, keys down and up
        bool focusStays;
    };
    const Case cases[] = {
        {true, false, VK_RETURN, 0, "Ред\r\n", "down memo 13, up memo 13", true},
        {false, false, VK_RETURN, 0, "Ред", "ok, up memo 13", true},
        {false, false, VK_RETURN, ssCtrl, "Ред", "down memo 13, up memo 13", true},
        {true, false, VK_TAB, 0, "Ред", "up edit 9", false},
        {true, true, VK_TAB, 0, "Ред\t", "down memo 9, up memo 9", true},
        {true, false, VK_BACK, 0, "Ре", "down memo 8, up memo 8", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << " returns " << c.wantReturns << " tabs " << c.wantTabs);
        TForm f(nullptr);
        auto *memo = new TMemo(&f);
        memo->SetName("memo");
        memo->SetParent(&f);
        memo->SetText(QStringLiteral("Ред"));
        memo->SetWantReturns(c.wantReturns);
        memo->SetWantTabs(c.wantTabs);
        auto *edit = new TEdit(&f);
        edit->SetName("edit");
        edit->SetParent(&f);
        auto *ok = new TButton(&f);
        ok->SetParent(&f);
        ok->SetDefault(true);
        QStringList trace;
        ok->OnClick = [&](TObject *) { trace << "ok"; };
        for (TWinControl *w : {static_cast<TWinControl *>(memo), static_cast<TWinControl *>(edit)}) {
            w->OnKeyDown = [&trace, w](TObject *, Word &key, TShiftState) {
                trace << QStringLiteral("down %1 %2").arg(w->Name()).arg(key);
            };
            w->OnKeyUp = [&trace, w](TObject *, Word &key, TShiftState) {
                trace << QStringLiteral("up %1 %2").arg(w->Name()).arg(key);
            };
        }
        f.Show();
        memo->SetFocus();
        memo->PressKey(c.key, c.shift);
        EXPECT_EQ(memo->Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(trace.join(", "), QString::fromUtf8(c.trace));
        EXPECT_EQ(f.ActiveControl(), c.focusStays ? static_cast<TWinControl *>(memo) : edit);
    }
}

TEST_F(ClassicFocus, AKeyComesUpOnlyWhenReleased)
{
    TForm f(nullptr);
    auto *ed = new TEdit(&f);
    ed->SetParent(&f);
    QStringList trace;
    ed->OnKeyDown = [&](TObject *, Word &key, TShiftState) {
        trace << QStringLiteral("down %1").arg(key);
        key = 0;   // a handler that uses the key up: it still comes up
    };
    ed->OnKeyUp = [&](TObject *, Word &key, TShiftState) { trace << QStringLiteral("up %1").arg(key); };
    f.Show();
    ed->SetFocus();
    EXPECT_TRUE(ed->DispatchKeyDown(VK_F5, 0).Consumed);
    EXPECT_EQ(trace, QStringList{"down 116"});
    ed->DispatchKeyUp(VK_F5, 0);
    EXPECT_EQ(trace, (QStringList{"down 116", "up 116"}));
}

}   // namespace
}
