// The fetch-all pop-up: nothing shown for a hidden button; beside a visible one (its left edge at the button's
// right edge, its bottom on the button's bottom), the button hidden after "Изтегли всички" and kept after
// "Затвори"; the pressed look of its panels. The rate dialog: Enter gives OK, Escape in the rate field Cancel.
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/formbases/uShowLightQuery.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ShowLightQueryTestUnit {

namespace {
// Gives each test a form with a button on it, and the dialogs are created with that form as owner.
// A test registers a handler with ExpectModal and then runs the dialog; the handler acts as the
// user while the dialog is modal, and the call returns the modal result that the handler brought
// about. Teardown frees the form, and with it the button it owns, before the base fixture is taken
// down.
class ShowLightQueryTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        owner = New<TForm>(nullptr);
        owner->SetBounds(100, 50, 600, 400);
        button = new TButton(owner);
        button->SetParent(owner);
        button->SetBounds(40, 300, 120, 30);
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        UiTest::TearDown();
    }
    TForm *owner = nullptr;
    TButton *button = nullptr;
};
}   // namespace

TEST_F(ShowLightQueryTest, AHiddenButtonGivesZeroAndShowsNothing)
{
    auto *popup = New<TfShowLightQuery>(owner);
    button->Hide();
    // No modal dialog is expected beforehand, so the result 0 has to come without one being shown.
    EXPECT_EQ(popup->Execute(button), 0);
    EXPECT_TRUE(ui.Shown().isEmpty());
    EXPECT_FALSE(popup->Visible());
}

TEST_F(ShowLightQueryTest, ThePopupStandsBesideTheButtonAndFetchAllHidesIt)
{
    // Each case clicks one panel, found by its component name; the first panel bears the same name
    // as the form's class.
    struct TCase {
        const char *panel;
        TModalResult result;
        bool buttonVisible;
    } cases[] = {{"TfShowLightQuery", mrOk, false}, {"Panel2", mrCancel, true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.panel);
        // The first case leaves the button hidden, and with a hidden button Execute would return 0
        // without showing the pop-up.
        button->Show();
        auto *popup = New<TfShowLightQuery>(owner);
        // The button's top-left corner in screen coordinates. The button is 120 by 30 and the
        // pop-up 74 high, so the pop-up's left is corner.X + 120 and its top corner.Y + 30 - 74,
        // which is 44 above the button's top.
        const TPoint corner = owner->ClientToScreen(TPoint{button->Left(), button->Top()});
        ui.ExpectModal(
            [&](TCustomForm *f) {
                EXPECT_EQ(f->Left(), corner.X + button->Width());
                EXPECT_EQ(f->Top() + f->Height(), corner.Y + button->Height());
                EXPECT_EQ(f->Width(), 330);
                EXPECT_EQ(f->Height(), 74);
                EXPECT_TRUE(f->AlphaBlend());
                EXPECT_EQ(f->AlphaBlendValue(), 200);
                auto *panel = dynamic_cast<TPanel *>(f->FindComponent(QString::fromLatin1(c.panel)));
                // Inside the handler a failed assertion leaves only the handler, not the test.
                ASSERT_NE(panel, nullptr);
                panel->MouseDown(mbLeft, {}, 2, 2);
                EXPECT_EQ(panel->Color(), clBtnFace);
                panel->MouseUp(mbLeft, {}, 2, 2);
                EXPECT_EQ(panel->Color(), clMenu);
                // The click ends the modal state with the result of the case; the position and
                // colours are checked before it, while the pop-up is still open.
                panel->Click();
            },
            QStringLiteral("TfShowLightQuery"));
        EXPECT_EQ(popup->Execute(button), c.result);
        EXPECT_EQ(button->Visible(), c.buttonVisible);
        FreeComponentNow(popup);
    }
}

TEST_F(ShowLightQueryTest, TheRateDialogTakesEnterAsOkAndEscapeInTheRateAsCancel)
{
    // inRate chooses which key handler gets the key: that of the rate field or that of the form.
    struct TCase {
        const char *what;
        bool inRate;
        Word key;
        TModalResult result;
    } cases[] = {
        {"Enter in the rate", true, VK_RETURN, mrOk},
        {"Escape in the rate", true, VK_ESCAPE, mrCancel},
        {"Enter on the form", false, VK_RETURN, mrOk},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto *d = New<TfChangeCurrencyRate>(owner);
        d->eCurrency->SetText(QStringLiteral("EUR"));
        d->eFixing->SetText(QStringLiteral("1.95583"));
        ui.ExpectModal(
            [&c](TCustomForm *f) {
                auto *d = static_cast<TfChangeCurrencyRate *>(f);
                // The rate field must have the focus as soon as the dialog is shown, before a key
                // is handled.
                EXPECT_EQ(d->ActiveControl(), d->eFixing.get());
                // A local copy, because the case is const and a key handler can change the key it
                // is given.
                Word key = c.key;
                if (c.inRate)
                    d->eFixingKeyDown(d->eFixing, key, {});
                else
                    d->FormKeyDown(d, key, {});
            },
            QStringLiteral("TfChangeCurrencyRate"));
        EXPECT_EQ(d->ShowModal(), c.result);
        // The rate text stays as entered after OK and after Cancel alike, so the caller has to go
        // by the modal result.
        EXPECT_EQ(d->eFixing->Text(), "1.95583");
        FreeComponentNow(d);
    }
}

}   // namespace ShowLightQueryTestUnit
