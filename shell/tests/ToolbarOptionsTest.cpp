// The tool-bar options: the boxes start from the main window's four actions; "Запази" gives them the boxes'
// states and runs three of them in their order; "Отказ" changes nothing.
#include "shell/ToolbarOptions.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"
#include "base/utils/ErrLogUtils.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ToolbarOptionsTestUnit {

namespace {
// The form stands in for the main window: it owns the four actions that ConfigToolBar looks up by
// name, and each action records its name when it runs.
class ToolbarOptionsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        owner = new TForm(nullptr);
        for (const char *name : {"acVisibleToolbar", "acShowCaption", "acChangeIconSize", "acEnableShortCuts"}) {
            auto *a = new TAction(owner);
            a->SetName(QString::fromLatin1(name));
            a->OnExecute = TNotifyEvent(this, &ToolbarOptionsTest::ran);
        }
        // Two actions start checked and two unchecked, so the dialog's boxes cannot all match by
        // merely having one default state.
        action("acVisibleToolbar")->SetChecked(true);
        action("acEnableShortCuts")->SetChecked(true);
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        UiTest::TearDown();
    }
    TAction *action(const char *name)
    {
        return static_cast<TAction *>(owner->FindComponent(QString::fromLatin1(name)));
    }
    // Collects the names in the order of execution, which the save test compares.
    void ran(TObject *Sender) { order << static_cast<TComponent *>(Sender)->Name(); }
    std::function<TAction *(const QString &)> actions()
    {
        // Gives null for an action that has been freed, which is how the second test makes one
        // missing.
        return [this](const QString &n) { return static_cast<TAction *>(owner->FindComponent(n)); };
    }
    TForm *owner = nullptr;
    QStringList order;
};
}   // namespace

TEST_F(ToolbarOptionsTest, SaveGivesTheActionsTheBoxesAndRunsThemInOrder)
{
    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *d = static_cast<TfToolbarOptions *>(form);
            EXPECT_TRUE(d->cbToolbar->Checked());
            EXPECT_FALSE(d->cbCaptions->Checked());
            EXPECT_FALSE(d->cbBigIcons->Checked());
            EXPECT_TRUE(d->cbShortCuts->Checked());
            EXPECT_EQ(d->FormStyle(), fsStayOnTop);
            // Only two boxes are changed; the other two must hand back the states they started
            // with.
            d->cbToolbar->SetChecked(false);
            d->cbBigIcons->SetChecked(true);
            d->btnSave->Click();
        },
        QStringLiteral("TfToolbarOptions"));
    ConfigToolBar(owner, actions());
    EXPECT_FALSE(action("acVisibleToolbar")->Checked());
    EXPECT_TRUE(action("acChangeIconSize")->Checked());
    EXPECT_FALSE(action("acShowCaption")->Checked());
    EXPECT_TRUE(action("acEnableShortCuts")->Checked());
    // acShowCaption runs although its state stayed the same, while acEnableShortCuts takes its
    // box's state without being run. The order is not the one in which the actions were created.
    EXPECT_EQ(order, (QStringList{"acChangeIconSize", "acShowCaption", "acVisibleToolbar"}));
}

TEST_F(ToolbarOptionsTest, CancelChangesNothingAndAMissingActionIsLogged)
{
    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *d = static_cast<TfToolbarOptions *>(form);
            d->cbToolbar->SetChecked(false);
            d->btnCancel->Click();
        },
        QStringLiteral("TfToolbarOptions"));
    ConfigToolBar(owner, actions());
    // The box was cleared before the cancel, so a checked action shows that the change stayed in
    // the dialog.
    EXPECT_TRUE(action("acVisibleToolbar")->Checked());
    EXPECT_TRUE(order.isEmpty());

    QStringList logged;
    SetWriteToLogHook([&](const QString &m) { logged << m; });
    // Freeing the action also takes it off its owner, so the lookup no longer finds it and
    // TearDown does not free it again.
    FreeComponentNow(action("acShowCaption"));
    ConfigToolBar(owner, actions());
    // The hook refers to the local list and must be removed before that list goes out of scope.
    SetWriteToLogHook(nullptr);
    EXPECT_EQ(logged.size(), 1);
}
}
