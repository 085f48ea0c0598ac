// The text-form chooser headless: its captions, the ids kept beside the combo's texts, OK only with a chosen form,
// a double click confirming, Cancel.
#include "base/print/uTxtForms.h"

#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace TxtFormsTestUnit {

class TxtFormsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // This form is only the owner of the dialog under test, and each test gets a fresh one.
        owner = New<TForm>(nullptr);
    }
    void TearDown() override
    {
        // The owner goes first, while the base fixture still stands: the reverse of the order in
        // SetUp.
        FreeComponentNow(owner);
        UiTest::TearDown();
    }
    TForm *owner = nullptr;
};

TEST_F(TxtFormsTest, AChosenFormGivesItsIdAndOnlyAChosenFormIsConfirmed)
{
    auto *d = New<TfTxtForms>(owner);
    EXPECT_EQ(d->gbNames->Caption(), " Налични текстови форми ");
    EXPECT_EQ(d->btnOk->Caption(), "OK");
    EXPECT_EQ(d->btnCancel->Caption(), "Отказ");
    EXPECT_EQ(d->lbNames->Style(), csDropDownList);
    d->addItem("4101", "Списък на контрагентите");
    d->addItem("4102", "Адресни етикети");
    // Ids and texts are matched by position, so row 1 stands for "4102".
    EXPECT_EQ(d->Ids(), (QStringList{"4101", "4102"}));
    EXPECT_EQ(d->lbNames->Items()->ToStringList(), (QStringList{"Списък на контрагентите", "Адресни етикети"}));
    EXPECT_EQ(d->ChosenId(), QString());
    struct TCase {
        const char *Name;
        void (*Act)(TfTxtForms *d);
        TModalResult Result;
        const char *Id;
    };
    // The cases share one dialog and build on each other. Row 1, chosen in the second case, stays
    // chosen, so the later ones expect "4102", even after Esc. A new order would change the
    // expected ids.
    const TCase cases[] = {
        {"OK without a chosen form keeps the dialog open; Cancel then closes it",
         [](TfTxtForms *d) {
             d->btnOk->Click();
             // With mrNone the modal run goes on, so the same action can still press Cancel.
             EXPECT_EQ(d->ModalResult(), mrNone);
             d->btnCancel->Click();
         },
         mrCancel, ""},
        {"a chosen form and OK",
         [](TfTxtForms *d) {
             d->lbNames->SelectItem(1);
             d->btnOk->Click();
         },
         mrOk, "4102"},
        {"Enter presses OK", [](TfTxtForms *d) { d->PressKey(VK_RETURN); }, mrOk, "4102"},
        {"a double click confirms", [](TfTxtForms *d) { d->lbNames->DblClick(); }, mrOk, "4102"},
        {"Esc cancels", [](TfTxtForms *d) { d->PressKey(VK_ESCAPE); }, mrCancel, "4102"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The action is handed over before ShowModal, which returns only once the dialog is
        // closed.
        ui.ExpectModal([&c](TCustomForm *form) { c.Act(static_cast<TfTxtForms *>(form)); });
        EXPECT_EQ(d->ShowModal(), c.Result);
        EXPECT_EQ(d->ChosenId(), c.Id);
    }
    // Freeing the dialog must also take it off its owner's component list.
    FreeComponentNow(d);
    EXPECT_EQ(owner->ComponentCount(), 0);
}

}   // namespace TxtFormsTestUnit
