/*
 * Drives the controls through both of their entrances, setters called by code and methods that act
 * as the user, and checks which events each one fires, what is refused and what state is left.
 * Links between objects are tested by freeing one side and asking the other. The fixture supplies
 * a simulated clock, which moves only when a test advances it, and dialog answers that must be
 * queued before the dialog is opened.
 */
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ControlsTestUnit {

namespace {

using Controls = UiTest;

// Records what the model reports to its renderer.
struct RecordingPeer : IComponentPeer {
    // Kept in order of arrival, so a test can check the sequence as well as the kinds.
    QList<TPeerChange> changes;
    int destroyed = 0;
    void Changed(TComponent *, TPeerChange what) override { changes << what; }
    void Destroying(TComponent *) override { ++destroyed; }
};

TEST_F(Controls, PeerHearsPropertyChangesAndDestruction)
{
    RecordingPeer peer;
    auto *e = new TEdit(nullptr);
    e->SetPeer(&peer);
    e->SetText("a");
    e->SetText("a");   // no change, no report
    e->SetEnabled(false);
    e->SetReadOnly(true);
    e->Font()->SetStyle(fsUnderline);
    // Five setter calls give four reports, since the repeated text is silent. A change made
    // through the Font object still reaches the peer of its control.
    EXPECT_EQ(peer.changes, (QList<TPeerChange>{pcCaption, pcEnabled, pcReadOnly, pcFont}));
    e->Free();
    EXPECT_EQ(peer.destroyed, 1);
}

TEST_F(Controls, DisabledActionDoesNothingAndUpdateRunsOnUpdate)
{
    TForm form(nullptr);
    auto *list = new TActionList(&form);
    auto *ac = new TAction(&form);
    ac->SetActionList(list);
    auto *btn = new TButton(&form);
    btn->SetParent(&form);
    int runs = 0;
    bool allow = false;
    ac->OnExecute = [&](TObject *) { ++runs; };
    ac->OnUpdate = [&](TObject *s) { static_cast<TAction *>(s)->SetEnabled(allow); };
    ac->SetCaption("Запис");
    btn->SetAction(ac);
    EXPECT_EQ(btn->Caption(), "Запис");
    // Only OnUpdate ever disables this action, so it must have run by the time Execute refuses.
    EXPECT_FALSE(ac->Execute());
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(btn->Enabled()) << "the linked button follows the action";
    allow = true;
    form.Show();
    // Runs OnUpdate again, now with allow set, and the linked button is enabled through the
    // action.
    Application()->UpdateActions();
    EXPECT_TRUE(btn->Enabled());
    btn->Click();
    EXPECT_EQ(runs, 1);
    bool listHandled = false;
    // The list is asked before the action's own handler. Once it sets handled, OnExecute of the
    // action is skipped, yet Execute still answers true.
    list->OnExecute = [&](TBasicAction *, bool &handled) { handled = listHandled = true; };
    EXPECT_TRUE(ac->Execute());
    EXPECT_TRUE(listHandled);
    EXPECT_EQ(runs, 1) << "the list handled it";
    // The button outlives its action, so the link has to be cleared.
    ac->Free();
    EXPECT_EQ(btn->Action(), nullptr);
}

TEST_F(Controls, TimerFiresEachIntervalAndRestartsWhenReEnabled)
{
    TTimer t(nullptr);
    QList<qint64> fired;
    t.SetInterval(500);
    t.OnTimer = [&](TObject *) { fired << clock.Now(); };
    // At 500 ms per interval, 1200 ms holds two firings, and the last 200 ms have not yet filled a
    // third.
    clock.Advance(1200);
    EXPECT_EQ(fired, (QList<qint64>{500, 1000}));
    // Each move restarts the delay: ten moves within 500 ms give one firing 500 ms after the last.
    fired.clear();
    for (int i = 0; i < 10; ++i) {
        t.SetEnabled(false);
        t.SetEnabled(true);
        clock.Advance(40);
    }
    // The last restart was at 1200 + 9 * 40 = 1560, so the firing is due at 2060, which is exactly
    // where this advance ends.
    clock.Advance(460);
    EXPECT_EQ(fired, (QList<qint64>{1200 + 400 + 460}));
    // A handler that stops its timer fires once.
    fired.clear();
    t.OnTimer = [&](TObject *s) {
        fired << clock.Now();
        static_cast<TTimer *>(s)->SetEnabled(false);
    };
    // Four intervals fit in 2000 ms, so a timer that ignored the stop would fire four times.
    clock.Advance(2000);
    EXPECT_EQ(fired.size(), 1);
}

TEST_F(Controls, TimerFreedInItsOwnHandlerIsSafe)
{
    auto *owner = new TComponent(nullptr);
    auto *t = new TTimer(owner);
    t->SetInterval(10);
    int runs = 0;
    t->OnTimer = [&](TObject *) {
        ++runs;
        // Takes the timer down with its owner while the timer's handler is still running. The 100
        // ms advance has room for ten firings, but only this one may happen.
        owner->Free();
    };
    clock.Advance(100);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(clock.IsRunning(t));
}

TEST_F(Controls, MenuItemsShortcutsAndPopup)
{
    TForm form(nullptr);
    auto *pm = new TPopupMenu(&form);
    int clicks = 0;
    TMenuItem *mi = NewItem(
        &form, "Настройка на колони", TextToShortCut("Ctrl+L"), [&](TObject *) { ++clicks; }, "miColumnProps");
    pm->Items()->Add(mi);
    auto *edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetPopupMenu(pm);
    form.Show();
    // The shortcut works from the control that carries the pop-up menu, without the menu being
    // open.
    edit->PressKey('L', ssCtrl);
    EXPECT_EQ(clicks, 1);
    mi->SetEnabled(false);
    edit->PressKey('L', ssCtrl);
    EXPECT_EQ(clicks, 1);
    bool popped = false;
    pm->OnPopup = [&](TObject *) { popped = true; };
    pm->Popup(10, 10);
    EXPECT_TRUE(popped);
    EXPECT_EQ(ui.ShownOf(TShownKind::Popup).size(), 1);
    // The form owns the item but the menu lists it, so freeing the item must also take it out of
    // the list.
    mi->Free();
    EXPECT_EQ(pm->Items()->Count(), 0);
    // Reading ignores case and writing gives the usual spelling, so text does not always come back
    // as it went in.
    EXPECT_EQ(ShortCutToText(TextToShortCut("shift+f6")), "Shift+F6");
}

TEST_F(Controls, ComboBoxItemsWithObjectsAndChangeEvents)
{
    TComboBox cb(nullptr);
    TComponent idA(nullptr), idB(nullptr);
    cb.Items()->AddObject("Първи", &idA);
    cb.Items()->AddObject("Втори", &idB);
    int changes = 0;
    cb.OnChange = [&](TObject *) { ++changes; };
    cb.SetItemIndex(1);
    EXPECT_EQ(cb.Text(), "Втори");
    EXPECT_EQ(changes, 0) << "selecting from code fires nothing";
    // Selects as the user does, so unlike SetItemIndex it fires OnChange.
    cb.SelectItem(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cb.Items()->Objects(cb.ItemIndex()), &idA);
    // Typed text that matches no item drops the selection and counts as a change by the user.
    cb.TypeText("друг");
    EXPECT_EQ(cb.ItemIndex(), -1);
    EXPECT_EQ(changes, 2);
    cb.SetStyle(csDropDownList);
    // In this style the text can only be that of an item, so an unknown one leaves no selection
    // and no text.
    cb.SetText("missing");
    EXPECT_EQ(cb.ItemIndex(), -1);
    EXPECT_TRUE(cb.Text().isEmpty());
    cb.Items()->Clear();
    EXPECT_EQ(cb.ItemIndex(), -1);
}

TEST_F(Controls, CheckBoxCheckListAndRadioGroup)
{
    TCheckBox cb(nullptr);
    int clicks = 0;
    cb.OnClick = [&](TObject *) { ++clicks; };
    cb.SetChecked(true);
    cb.SetChecked(true);
    cb.Click();
    EXPECT_FALSE(cb.Checked());
    // The first SetChecked fires one click, the repeated one none, and Click, which turns the box
    // off, the second.
    EXPECT_EQ(clicks, 2);

    TCheckListBox cl(nullptr);
    cl.Items()->Assign(QStringList{"a", "b", "c"});
    int checks = 0;
    cl.OnClickCheck = [&](TObject *) { ++checks; };
    cl.ClickCheck(1);
    // A disabled item ignores the user's click: it stays unchecked and OnClickCheck is not fired,
    // so the count remains 1.
    cl.SetItemEnabled(2, false);
    cl.ClickCheck(2);
    EXPECT_TRUE(cl.Checked(1));
    EXPECT_FALSE(cl.Checked(2));
    EXPECT_EQ(checks, 1);
    EXPECT_THROW(cl.Checked(3), EListError);

    TRadioGroup rg(nullptr);
    rg.Items()->SetText("Да\r\nНе\r\n");
    int rclicks = 0;
    rg.OnClick = [&](TObject *) { ++rclicks; };
    rg.SetItemIndex(1);
    // Index 5 is brought back to 1, which is already selected, so no second click is fired.
    rg.SetItemIndex(5);
    EXPECT_EQ(rg.ItemIndex(), 1) << "beyond the last button stays on the last";
    EXPECT_EQ(rclicks, 1);
}

TEST_F(Controls, PageControlTreeViewAndListView)
{
    TPageControl pc(nullptr);
    auto *p1 = new TTabSheet(&pc);
    auto *p2 = new TTabSheet(&pc);
    p1->SetPageControl(&pc);
    p2->SetPageControl(&pc);
    // The first sheet added becomes the active page without being selected.
    EXPECT_EQ(pc.ActivePage(), p1);
    bool allow = false;
    int changes = 0;
    // Asked before the page changes. While it answers false the page stays and OnChange is not
    // fired.
    pc.OnChanging = [&](TObject *, bool &a) { a = allow; };
    pc.OnChange = [&](TObject *) { ++changes; };
    pc.SelectPage(p2);
    EXPECT_EQ(pc.ActivePage(), p1);
    allow = true;
    pc.SelectPage(p2);
    EXPECT_EQ(pc.ActivePageIndex(), 1);
    EXPECT_EQ(changes, 1);
    p2->Free();
    EXPECT_EQ(pc.ActivePage(), p1);

    TTreeView tv(nullptr);
    TTreeNode *root = tv.Items()->Add(nullptr, "Root");
    TTreeNode *a = tv.Items()->AddChild(root, "A");
    TTreeNode *b = tv.Items()->AddChild(root, "B");
    tv.Items()->AddChild(a, "A1");
    EXPECT_EQ(tv.Items()->Count(), 4);
    // Nodes are numbered parent first, then its children: Root 0, A 1, A1 2, B 3, although A1 was
    // added last.
    EXPECT_EQ(b->AbsoluteIndex(), 3);
    EXPECT_EQ(a->GetNext()->Text(), "A1");
    tv.SetSelected(a);
    // Takes child A1 along, so only B is left under the root.
    a->Delete();
    EXPECT_EQ(tv.Selected(), nullptr) << "no dangling selection";
    EXPECT_EQ(root->Count(), 1);

    TListView lv(nullptr);
    TComponent data(nullptr);
    TListItem *it = lv.Add();
    it->Caption = "x";
    it->Data = &data;
    lv.Add()->Caption = "y";
    lv.ClickItem(1);
    EXPECT_EQ(lv.ItemIndex(), 1);
    EXPECT_EQ(lv.FindData(&data), it);
    lv.Delete(1);
    EXPECT_EQ(lv.Selected(), nullptr);
}

TEST_F(Controls, CollapsiblePanelWithSplitterAndInspectorBar)
{
    TForm form(nullptr);
    auto *p = new TAdvPanel(&form);
    p->SetParent(&form);
    p->SetAlign(alRight);
    p->SetWidth(164);
    auto *s = new TAdvSplitter(&form);
    s->SetParent(&form);
    s->SetAlign(alRight);
    s->SetMinSize(30);
    // The panel sits at the right edge, so dragging left widens it: 164 + 20 = 184.
    s->Drag(-20);
    EXPECT_EQ(p->Width(), 184);
    // 184 - 400 would be negative, so the width stops at the splitter's minimum of 30.
    s->Drag(400);
    EXPECT_EQ(p->Width(), 30);
    p->SetWidth(164);
    p->SetCollapsed(true);
    EXPECT_TRUE(p->Collapsed());
    // The width before collapsing is kept, and expanding restores it.
    EXPECT_EQ(p->FullWidth(), 164);
    p->SetCollapsed(false);
    EXPECT_EQ(p->Width(), 164);

    auto *ib = new TInspectorBar(p);
    TInspectorPanel *panel = ib->AddPanel("Бързи връзки");
    TInspectorItem *i1 = panel->AddItem("Наличност", ptInteger);
    panel->AddItem("Цена", ptFloat);
    i1->SetIntValue(5);
    EXPECT_EQ(panel->Index(), 0);
    EXPECT_EQ(ib->Panels(0)->Items(0)->IntValue(), 5);
    EXPECT_EQ(panel->Items(1)->Index(), 1);
}

TEST_F(Controls, StringGridCellsAndSelection)
{
    TStringGrid g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(2);
    // Cells are addressed column first, then row.
    g.SetCells(2, 1, "x");
    EXPECT_EQ(g.Rows(1), (QStringList{"", "", "x"}));
    EXPECT_THROW(g.Cells(3, 0), EInvalidOperation);
    // Fixing all three columns would leave none to scroll, so it is refused.
    EXPECT_THROW(g.SetFixedCols(3), EInvalidOperation);
    g.OnSelectCell = [](TObject *, int c, int, bool &can) { can = c != 2; };
    EXPECT_FALSE(g.SelectCell(2, 1));
    EXPECT_TRUE(g.SelectCell(1, 1));
    // The handler would allow column 0, so this refusal comes from the grid, which has one fixed
    // column unless told otherwise.
    EXPECT_FALSE(g.SelectCell(0, 1)) << "fixed column";
    g.EditCell(1, 1, "no");
    EXPECT_TRUE(g.Cells(1, 1).isEmpty()) << "editing is off";
}

TEST_F(Controls, FileAndColourDialogs)
{
    TSaveDialog sd(nullptr);
    sd.SetFilter("Excel (*.xlsx)|*.xlsx|Текст|*.txt");
    sd.SetDefaultExt("xlsx");
    ui.ExpectSaveFile("/tmp/out");
    ui.ExpectOpenFile(QString());
    ui.ExpectColor(true, clRed);
    ASSERT_TRUE(sd.Execute());
    // The chosen name has no extension, so the default one is appended.
    EXPECT_EQ(sd.FileName(), "/tmp/out.xlsx");
    EXPECT_EQ(ui.Shown()[0].File.Filter, "Excel (*.xlsx)|*.xlsx|Текст|*.txt");
    TOpenDialog od(nullptr);
    EXPECT_FALSE(od.Execute());
    TColorDialog cd(nullptr);
    ASSERT_TRUE(cd.Execute());
    EXPECT_EQ(cd.Color(), clRed);
    // The filter alternates label and mask, so its four parts make two entries.
    EXPECT_EQ(ParseDialogFilter(sd.Filter()).size(), 2);
}

}   // namespace
}
