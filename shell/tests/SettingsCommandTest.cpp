// The main window's settings command: the client settings dialog opens as a window of the frame with all its
// pages; a style tried in it and left by "Изход" goes back to the one in force before.
#include "ShellFixture.h"

#include "base/connection/LocalData.h"
#include "base/settings/uSettings.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace SettingsCommandTestUnit {

namespace {

TfSettings *openSettings()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfSettings *>(Screen()->Forms(i)); f && !f->Destroying()) return f;
    return nullptr;
}

TEST_F(ShellTest, TheSettingsCommandOpensTheDialogInTheFrameAndIzhodPutsTheStyleBack)
{
    login("DEMO", "demo");
    makeMain();
    LocalData.Skin = 8;
    main->Action("acSettings")->Execute();
    TfSettings *f = openSettings();
    ASSERT_NE(f, nullptr);
    TWeak<TfSettings> alive(f);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(f->FormStyle(), fsMDIChild);
    EXPECT_FALSE(f->OnlyConnectionSettings());
    EXPECT_TRUE(f->tsDevices->TabVisible());
    EXPECT_EQ(f->pblForm_Id, TfSettings::kFormId);
    EXPECT_EQ(f->PrevSkin, 8);
    EXPECT_EQ(f->cbSkin->ItemIndex(), 8);

    f->cbSkin->SelectItem(3);
    EXPECT_EQ(LocalData.Skin, 3);
    f->btnCancel->Click();
    Application()->ProcessMessages();
    EXPECT_FALSE(alive);
    EXPECT_EQ(LocalData.Skin, 8);

    // OK keeps the style chosen and closes the window.
    main->Action("acSettings")->Execute();
    f = openSettings();
    ASSERT_NE(f, nullptr);
    alive.reset(f);
    f->cbSkin->SelectItem(4);
    f->btnOK->Click();
    Application()->ProcessMessages();
    EXPECT_FALSE(alive);
    EXPECT_EQ(LocalData.Skin, 4);
}

}
}
