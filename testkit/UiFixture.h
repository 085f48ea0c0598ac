// Fixture of the tests that drive screens headless: a scripted UI service (answers the dialogs a test expects,
// records what was shown, fails on a dialog nobody expected) and a manual timer host for each test; both are put
// back afterwards, and a dialog expected but never shown fails the test. Needs the screen model (corvan_ui).
//     TEST_F(UiTest, ...) { ui.Expect...; clock.Advance(...); }
// A test that needs its own kind of scripted service derives from UiTestOf<TMyService>.
#pragma once

#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/Timer.h"

#include <gtest/gtest.h>

template <class TService> class UiTestOf : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        oldUi = SetUIService(&ui);
        oldHost = SetTimerHost(&clock);
    }
    void TearDown() override
    {
        Application()->ProcessMessages();
        EXPECT_EQ(ui.PendingExpectations(), 0) << "expected dialogs were not shown";
        SetUIService(oldUi == &ui ? nullptr : oldUi);
        SetTimerHost(oldHost == &clock ? nullptr : oldHost);
        Screen()->SetCursor(crDefault);
    }
    TService ui;
    TManualTimerHost clock;
    TUIService *oldUi = nullptr;
    TTimerHost *oldHost = nullptr;
};

using UiTest = UiTestOf<TScriptedUIService>;
