// Shared set-up of the screen-model tests: a scripted UI service and a manual clock for each test.
#pragma once

#include "ui/Forms.h"
#include "ui/ScriptedUIService.h"
#include "ui/Timer.h"

#include <gtest/gtest.h>

class UiTest : public ::testing::Test {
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
    TScriptedUIService ui;
    TManualTimerHost clock;
    TUIService *oldUi = nullptr;
    TTimerHost *oldHost = nullptr;
};
