// Form life cycles as screens drive them: modal loops around forms that go away, closing from the showing
// and activating handlers, a modal form freed by its close action.
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ClassicFormsTestUnit {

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
    if (c.inActivate)
        f.OnActivate = close;
    else
        f.OnShow = close;
    f.Show();
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(Screen()->ActiveForm(), &below);
    EXPECT_EQ(enters, 0) << "a closed form enters no control";
}

INSTANTIATE_TEST_SUITE_P(Handlers, CloseWhileShowing,
                         ::testing::Values(CloseInHandlerCase{"OnShow", false}, CloseInHandlerCase{"OnActivate", true}),
                         [](const auto &info) { return std::string(info.param.name); });

}   // namespace

namespace {

TEST_F(ClassicForms, PointsOfAControlInScreenCoordinates)
{
    // A pop-up button's menu opens at (left + width, top + height / 2) of the button, on the screen.
    TForm f(nullptr);
    f.SetBounds(100, 50, 600, 400);
    auto *panel = new TPanel(&f);
    panel->SetParent(&f);
    panel->SetBounds(10, 20, 300, 200);
    auto *btn = new TButton(&f);
    btn->SetParent(panel);
    btn->SetBounds(5, 6, 80, 24);
    const TPoint p = btn->ClientToScreen(TPoint{btn->Width(), btn->Height() / 2});
    EXPECT_EQ(p.X, 100 + 10 + 5 + 80);
    EXPECT_EQ(p.Y, 50 + 20 + 6 + 12);
    const TPoint back = btn->ScreenToClient(p);
    EXPECT_EQ(back.X, 80);
    EXPECT_EQ(back.Y, 12);
}

TEST_F(ClassicForms, ScreenSizeAndWorkArea)
{
    TScreen s;
    EXPECT_EQ(s.Width(), 1920);
    EXPECT_EQ(s.WorkAreaHeight(), 1080);
    s.SetMetrics(1366, 768, TRect{0, 0, 1366, 728});
    EXPECT_EQ(s.Width(), 1366);
    EXPECT_EQ(s.WorkAreaHeight(), 728);
    EXPECT_EQ(s.WorkAreaWidth(), 1366);
    s.SetMetrics(0, 768, TRect{});
    EXPECT_EQ(s.Width(), 1366) << "a size below 1 is ignored";
    s.SetMetrics(1024, 768, TRect{});
    EXPECT_EQ(s.WorkAreaRect().Right, 1024) << "no work area: the whole screen";
}

}   // namespace
}
