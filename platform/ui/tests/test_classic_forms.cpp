// Form life cycles as screens drive them: modal loops around forms that go away, closing from the showing
// and activating handlers, a modal form freed by its close action.
#include "StdCtrls.h"
#include "UiTestSupport.h"

namespace {

using ClassicForms = UiTest;

TEST_F(ClassicForms, TheFormActiveBeforeAModalLoopMayBeFreedInsideIt)
{
    auto *screen = new TForm(nullptr);
    screen->Show();
    ASSERT_EQ(Screen()->ActiveForm(), screen);
    TForm dialog(nullptr);
    ui.ExpectModal([&](TCustomForm *f) {
        screen->Release();   // the screen under the dialog closes itself (a timer, a server message)
        Application()->ProcessMessages();
        f->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(Screen()->FormCount(), 1);
    EXPECT_EQ(Screen()->ActiveForm(), nullptr);
}

TEST_F(ClassicForms, ModalFormFreedByItsCloseActionAnswersItsResultAndGoesAfterMessages)
{
    auto *dialog = new TForm(nullptr);
    dialog->OnClose = [](TObject *, TCloseAction &a) { a = caFree; };
    TWeak<TForm> weak(dialog);
    ui.ExpectModal([](TCustomForm *f) { f->SetModalResult(mrYes); });
    EXPECT_EQ(dialog->ShowModal(), mrYes);
    ASSERT_TRUE(weak);
    EXPECT_FALSE(dialog->Visible());
    Application()->ProcessMessages();
    EXPECT_FALSE(weak);
}

struct CloseInHandlerCase {
    const char *name;
    bool inActivate;   // Close from OnActivate (else from OnShow)
};

class CloseWhileShowing : public UiTest, public ::testing::WithParamInterface<CloseInHandlerCase> {};

TEST_P(CloseWhileShowing, TheFormEndsHiddenAndInactiveWithNoFocus)
{
    const CloseInHandlerCase c = GetParam();
    TForm below(nullptr);
    below.Show();
    TForm f(nullptr);
    auto *ed = new TEdit(&f);
    ed->SetParent(&f);
    int enters = 0;
    ed->OnEnter = [&](TObject *) { ++enters; };
    TNotifyEvent close = [&](TObject *) { f.Close(); };
    if (c.inActivate) f.OnActivate = close;
    else f.OnShow = close;
    f.Show();
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(Screen()->ActiveForm(), &below);
    EXPECT_EQ(enters, 0) << "a closed form enters no control";
}

INSTANTIATE_TEST_SUITE_P(Handlers, CloseWhileShowing,
                         ::testing::Values(CloseInHandlerCase{"OnShow", false}, CloseInHandlerCase{"OnActivate", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
