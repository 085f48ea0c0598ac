// Behaviours of the standard controls that screens rely on as they always were: timers that run as soon as
// they have a handler, change events of values set from code, controls linked to actions.
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ClassicControlsTestUnit {

namespace {

using ClassicControls = UiTest;

TEST_F(ClassicControls, TimerWithTheDefaultIntervalRunsOnceItHasAHandler)
{
    // A screen creates its timer and only gives it a handler: Enabled and the 1000 ms interval are the defaults.
    TTimer t(nullptr);
    QList<qint64> fired;
    t.OnTimer = [&](TObject *) { fired << clock.Now(); };
    clock.Advance(2500);
    EXPECT_EQ(fired, (QList<qint64>{1000, 2000}));
    // Interval 0 stops it; a new interval starts it again from now.
    t.SetInterval(0);
    clock.Advance(5000);
    EXPECT_EQ(fired.size(), 2);
    t.SetInterval(300);
    clock.Advance(300);
    EXPECT_EQ(fired.size(), 3);
    EXPECT_EQ(fired.last(), 7800);
}

// A value set from code fires OnClick whether or not the control is enabled; only the user's click is refused
// by a disabled control.
struct CodeClickCase {
    const char *name;
    bool enabled;
};

class CodeChangeClicks : public UiTest, public ::testing::WithParamInterface<CodeClickCase> {};

TEST_P(CodeChangeClicks, ValueFromCodeFiresOnClickUserClickNeedsEnabled)
{
    const CodeClickCase c = GetParam();
    TForm form(nullptr);
    auto *cb = new TCheckBox(&form);
    cb->SetParent(&form);
    auto *r1 = new TRadioButton(&form);
    r1->SetParent(&form);
    auto *r2 = new TRadioButton(&form);
    r2->SetParent(&form);
    auto *rg = new TRadioGroup(&form);
    rg->SetParent(&form);
    rg->Items()->Assign(QStringList{"a", "b"});
    QStringList log;
    cb->OnClick = [&](TObject *) { log << "cb"; };
    r2->OnClick = [&](TObject *) { log << "r2"; };
    rg->OnClick = [&](TObject *) { log << "rg"; };
    for (TControl *ctl : {static_cast<TControl *>(cb), static_cast<TControl *>(r1), static_cast<TControl *>(r2),
                          static_cast<TControl *>(rg)})
        ctl->SetEnabled(c.enabled);

    cb->SetChecked(true);
    r2->SetChecked(true);
    rg->SetItemIndex(1);
    EXPECT_EQ(log, (QStringList{"cb", "r2", "rg"}));
    EXPECT_TRUE(cb->Checked());
    EXPECT_TRUE(r2->Checked());
    EXPECT_EQ(rg->ItemIndex(), 1);

    log.clear();
    cb->Click();
    EXPECT_EQ(cb->Checked(), !c.enabled) << "a user's click toggles an enabled box only";
    EXPECT_EQ(log, c.enabled ? QStringList{"cb"} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(States, CodeChangeClicks,
                         ::testing::Values(CodeClickCase{"enabled", true}, CodeClickCase{"disabled", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ClassicControls, CheckedActionUpdatesItsCheckBoxWithoutRunningTheAction)
{
    TForm form(nullptr);
    auto *list = new TActionList(&form);
    auto *ac = new TAction(&form);
    ac->SetActionList(list);
    int runs = 0;
    ac->OnExecute = [&](TObject *) { ++runs; };
    auto *cb = new TCheckBox(&form);
    cb->SetParent(&form);
    cb->SetAction(ac);
    ac->SetChecked(true);
    EXPECT_TRUE(cb->Checked()) << "the box shows the action's state";
    EXPECT_EQ(runs, 0) << "showing the action's state is no click";
    ac->SetChecked(false);
    EXPECT_FALSE(cb->Checked());
    EXPECT_EQ(runs, 0);
    // The user's click runs the action.
    cb->Click();
    EXPECT_EQ(runs, 1);
}

struct RadioGroupCase {
    int count;      // items
    int from;       // ItemIndex before
    int set;        // value given to SetItemIndex
    int expected;   // ItemIndex after
    int clicks;     // OnClick calls
};

class RadioGroupIndex : public UiTest, public ::testing::WithParamInterface<RadioGroupCase> {};

TEST_P(RadioGroupIndex, IndexIsKeptWithinTheButtonsAndOnlyAChosenButtonClicks)
{
    const RadioGroupCase c = GetParam();
    TRadioGroup rg(nullptr);
    for (int i = 0; i < c.count; ++i) rg.Items()->Add(QString::number(i));
    rg.SetItemIndex(c.from);
    int clicks = 0;
    rg.OnClick = [&](TObject *) { ++clicks; };
    rg.SetItemIndex(c.set);
    EXPECT_EQ(rg.ItemIndex(), c.expected);
    EXPECT_EQ(clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Cases, RadioGroupIndex,
                         ::testing::Values(RadioGroupCase{3, -1, 1, 1, 1}, RadioGroupCase{3, 1, 1, 1, 0},
                                           RadioGroupCase{3, 1, -1, -1, 0},   // nothing chosen: no button clicks
                                           RadioGroupCase{3, 0, 7, 2, 1},     // beyond the last button: the last one
                                           RadioGroupCase{3, 2, 7, 2, 0}, RadioGroupCase{3, 1, -5, -1, 0},
                                           RadioGroupCase{0, -1, 0, -1, 0}));

TEST_F(ClassicControls, RadioGroupLosingItemsKeepsTheLastButton)
{
    TRadioGroup rg(nullptr);
    rg.Items()->Assign(QStringList{"a", "b", "c", "d"});
    rg.SetItemIndex(3);
    int clicks = 0;
    rg.OnClick = [&](TObject *) { ++clicks; };
    rg.Items()->Delete(3);
    EXPECT_EQ(rg.ItemIndex(), 2);
    rg.Items()->Clear();
    EXPECT_EQ(rg.ItemIndex(), -1);
    EXPECT_EQ(clicks, 0) << "a change of the items is no click";
}

}   // namespace
}
