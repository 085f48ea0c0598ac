// A logged-in client with its main window against the real server: the data module logs in from the command
// line, the main window is made as the program makes it (packages of the executables' folder loaded, catalogue
// and trees built) and is freed, with every screen, afterwards.
#pragma once

#include "shell/uMain.h"

#include "platform/ui/ComCtrls.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/utils/ErrLogUtils.h"
#include "testkit/ClientFixture.h"

#include <memory>

class ShellTest : public ClientServerTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("shell"));
        writeIni();
    }
    void TearDown() override
    {
        closeMain();
        dm.reset();
        DM = nullptr;
        ClientServerTest::TearDown();
    }
    void closeMain()
    {
        if (main) {
            main->ConfirmExit = false;
            main->CloseAllScreens();
            for (int i = Screen()->FormCount() - 1; i >= 0; --i)
                if (TCustomForm *f = Screen()->Forms(i); f != main && f->FormStyle() == fsMDIChild) FreeComponentNow(f);
            FreeComponentNow(main);
            main = nullptr;
            Application()->SetMainForm(nullptr);
        }
        Application()->ProcessMessages();
        Application()->ClearTerminated();
    }
    void login(const char *user, const char *password, const char *group = "1")
    {
        dm = std::make_unique<TDM>();
        DM = dm.get();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", user, "-p", password, "-c", "1", "-b", group, "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        Application()->ClearTerminated();
    }
    // The main window as the program makes it after the login.
    TfMain *makeMain()
    {
        main = new TfMain(nullptr);
        Application()->SetMainForm(main);
        main->Construct();
        main->ConfirmExit = false;
        // The window took the error log's hook: the test keeps collecting the lines and hands them on.
        SetWriteToLogHook([this](const QString &m) {
            logged << m;
            if (main) main->WriteToLog(m);
        });
        EXPECT_TRUE(main->Init());
        main->Show();
        return main;
    }
    // The node of a tree whose caption is text, or none.
    static TTreeNode *node(TTreeView *tree, const QString &text)
    {
        for (int i = 0; i < tree->Items()->Count(); ++i)
            if (tree->Items()->Item(i)->Text() == text) return tree->Items()->Item(i);
        return nullptr;
    }

    std::unique_ptr<TDM> dm;
    TfMain *main = nullptr;
};
