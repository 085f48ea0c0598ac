// The text-form chooser as a user works it through real window events: a form chosen by the keys in the combo and
// confirmed by Enter, OK pressed without a chosen form leaving the dialog open, cancelled by Esc or the close
// button; no window left behind. Its picture goes to <build>/screenshots.
#include "base/print/uTxtForms.h"

#include "platform/qt/QtUIService.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QComboBox>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtTxtFormsTestUnit {

namespace re = realevents;

::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

class QtTxtFormsTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        owner = New<TForm>(nullptr);
        owner->SetBounds(60, 60, 640, 420);
        owner->SetCaption(QStringLiteral("Контрагенти"));
        owner->Show();
        re::ProcessPending();
        forms = Screen()->FormCount();
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        settle();
        QtTest::TearDown();
    }
    TfTxtForms *filled()
    {
        auto *d = New<TfTxtForms>(owner);
        d->SetCaption(QStringLiteral("Текстови форми"));
        d->addItem("4101", "Списък на контрагентите");
        d->addItem("4102", "Адресни етикети");
        d->addItem("4103", "Справка за кредитите");
        return d;
    }
    // A dialog the user's steps did not end fails the test and is ended, so that the test goes on.
    static void stopIfStillOpen(TCustomForm *d)
    {
        re::ProcessPending();
        if (d->ModalResult() != mrNone || !re::IsWindowShown(d)) return;
        ADD_FAILURE() << "the dialog is still open";
        d->SetModalResult(mrAbort);
    }
    void expectNothingLeft()
    {
        re::ProcessPending();
        EXPECT_EQ(Screen()->FormCount(), forms);
        int shown = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != TQtUIService::WindowOf(owner)) ++shown;
        EXPECT_EQ(shown, 0) << "a window was left behind";
    }
    TForm *owner = nullptr;
    int forms = 0;
};

TEST_F(QtTxtFormsTest, AFormIsChosenByTheKeysAndConfirmedOrTheChoiceCancelled)
{
    struct TCase {
        const char *Name;
        void (*Act)(QtTxtFormsTest *t, TfTxtForms *d);
        TModalResult Result;
        const char *Id;
    };
    const TCase cases[] = {
        {"two steps down in the combo, then Enter",
         [](QtTxtFormsTest *t, TfTxtForms *d) {
             auto *combo = TQtUIService::WidgetOf(d->lbNames);
             t->waitFocus(combo);
             re::PressKey(d, Qt::Key_Down);
             re::PressKey(d, Qt::Key_Down);
             re::ProcessPending();
             save(TQtUIService::Grab(d), QStringLiteral("print_txt_forms"));
             re::PressKey(d, Qt::Key_Return);
         },
         mrOk, "4102"},
        {"OK without a chosen form stays open; Esc then cancels",
         [](QtTxtFormsTest *, TfTxtForms *d) {
             re::Click(d->btnOk);
             re::ProcessPending();
             EXPECT_EQ(d->ModalResult(), mrNone);
             EXPECT_TRUE(QtTest::waitUntil([&] { return re::IsWindowShown(d); }, "the window on the screen"));
             re::PressKey(d, Qt::Key_Escape);
         },
         mrCancel, ""},
        {"the close button", [](QtTxtFormsTest *, TfTxtForms *d) { re::PressCloseButton(d); }, mrCancel, ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TfTxtForms *d = filled();
        when([d] { return re::IsWindowShown(d) && re::ActiveWindowForm() == d; },
             [this, d, &c] {
                 c.Act(this, d);
                 stopIfStillOpen(d);
             },
             "the dialog active");
        EXPECT_EQ(d->ShowModal(), c.Result);
        EXPECT_FALSE(re::IsWindowShown(d));
        EXPECT_EQ(d->ChosenId(), c.Id);
        FreeComponentNow(d);
        expectNothingLeft();
    }
}

}   // namespace QtTxtFormsTestUnit
