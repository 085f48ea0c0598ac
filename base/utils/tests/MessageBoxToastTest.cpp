/*
 * Checks message boxes and self-closing toasts through a scripted UI service and a clock that the
 * tests move by hand. Answers for message boxes are queued with ExpectMessage before the call that
 * takes them, and the recorded boxes and sounds are read afterwards. For toasts, LookingUI copies
 * the dialog's settings into look before passing the request on, so a test can inspect them once
 * TToastMessage::Create returns. The toast tests then advance the clock and see which toasts and
 * owned components remain.
 */
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include "platform/ui/AdvSmoothMessageDialog.h"
#include "platform/ui/AdvStyles.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace MessageBoxToastTestUnit {

namespace {

// The look of a toast as the UI service sees it while showing the request.
struct ToastLook {
    bool fromDialog = false;
    // Starts at -1 because 0 is an expected result, the dialog's default style. The same goes for
    // textTop and interval: a value that was not filled in cannot pass for a real 0.
    TTMSStyle style = -1;
    int position = -1;
    TFormStyle formStyle = fsNormal;
    int textLocation = -1, textTop = -1, buttonSpacing = 0, interval = -1;
};

class LookingUI : public TScriptedUIService {
public:
    // Resets look first, so nothing from an earlier toast survives. If the request has no dialog,
    // only the interval is filled in and fromDialog stays false. The base class call must remain,
    // as it does the actual showing.
    int ShowToast(const TToastRequest &r) override
    {
        look = ToastLook();
        look.interval = r.IntervalMs;
        if (TAdvSmoothMessageDialog *d = ToastDialogOf(r)) {
            look.fromDialog = true;
            look.style = d->ComponentStyle();
            look.position = d->Position();
            look.formStyle = d->FormStyle();
            look.textLocation = d->HTMLTextLocation();
            look.textTop = d->HTMLTextTop();
            look.buttonSpacing = d->ButtonSpacing();
        }
        return TScriptedUIService::ShowToast(r);
    }
    ToastLook look;
};

using MessageToastTest = UiTestOf<LookingUI>;

// Reports a fixed number of images and holds no pictures, which is enough to test the range check
// on the index.
class Images : public TToastImages {
public:
    explicit Images(int n) : n(n) {}
    int Count() const override { return n; }
    int n;
};

}   // namespace

TEST_F(MessageToastTest, OnlyAnErrorBoxPlaysTheErrorSoundAndItPlaysFirst)
{
    const TMsgDlgType types[] = {mtWarning, mtError, mtInformation, mtConfirmation, mtCustom};
    for (TMsgDlgType t : types) {
        // Drops what the previous round recorded, so the sizes checked below belong to this type
        // alone.
        ui.Clear();
        ui.ExpectMessage(mrYes, QStringLiteral("Изтриване"));
        EXPECT_EQ(MessageDlgEx(QStringLiteral("Изтриване на записа?"), t, mbYesNo, 0), mrYes);
        const auto shown = ui.Shown();
        if (t == mtError) {
            ASSERT_EQ(shown.size(), 2);
            EXPECT_EQ(shown[0].Kind, TShownKind::Sound);
            EXPECT_EQ(shown[0].Text, QStringLiteral("SystemHAND"));
            EXPECT_EQ(shown[1].Kind, TShownKind::MessageBox);
        } else {
            ASSERT_EQ(shown.size(), 1) << int(t);
            EXPECT_EQ(shown[0].Kind, TShownKind::MessageBox);
        }
        EXPECT_EQ(shown.last().Box.DlgType, t);
    }
}

// The answers are used in the order they were queued: the first call gets mrCancel, the second
// mrNo. Without a fifth argument UseDefault must stay false, and the help context 12 must reach
// the box.
TEST_F(MessageToastTest, OnlyTheFiveArgumentFormNamesADefaultButton)
{
    ui.ExpectMessage(mrCancel);
    ui.ExpectMessage(mrNo);
    EXPECT_EQ(MessageDlgEx(QStringLiteral("a"), mtConfirmation, mbYesNoCancel, 12), mrCancel);
    EXPECT_EQ(MessageDlgEx(QStringLiteral("b"), mtConfirmation, mbYesNoCancel, 0, mbNo), mrNo);
    const auto boxes = ui.ShownOf(TShownKind::MessageBox);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_FALSE(boxes[0].Box.UseDefault);
    EXPECT_EQ(boxes[0].Box.HelpCtx, 12);
    EXPECT_EQ(boxes[0].Box.Buttons, mbYesNoCancel);
    EXPECT_TRUE(boxes[1].Box.UseDefault);
    EXPECT_EQ(boxes[1].Box.DefaultButton, mbNo);
}

// With three images the valid indexes are 0 to 2, so 3 and -1 both drop the image, as does a null
// list. The paragraph with the text must be the same in every case.
TEST_F(MessageToastTest, ToastTextShowsTheImageOnlyWhenTheListHasIt)
{
    Images three(3);
    struct Case {
        int index;
        const TToastImages *list;
        bool image;
    } cases[] = {{0, &three, true}, {2, &three, true}, {3, &three, false}, {-1, &three, false}, {1, nullptr, false}};
    for (const Case &c : cases) {
        const QString html = TToastMessage::ToastHtml(QStringLiteral("Записът е запазен"), c.index, c.list);
        EXPECT_TRUE(html.endsWith(QStringLiteral("<P align=\"center\">Записът е запазен</P>")));
        EXPECT_EQ(html.startsWith(QStringLiteral("<IMG src=\"IDX:%1\">   ").arg(c.index)), c.image) << c.index;
        if (!c.image) {
            EXPECT_TRUE(html.startsWith(QStringLiteral("<P")));
        }
    }
}

TEST_F(MessageToastTest, ToastGoesAwayAfterItsIntervalPlusTwoShortSteps)
{
    TForm owner(nullptr);
    const int before = owner.ComponentCount();
    TToastMessage::Create(&owner, QStringLiteral("Готово"), -1, 2000, nullptr);
    ASSERT_EQ(ui.OpenToasts().size(), 1);
    EXPECT_EQ(ui.ShownOf(TShownKind::Toast)[0].Text, QStringLiteral("<P align=\"center\">Готово</P>"));
    // The display time starts only after this first short step. 1999 ms later the toast is still 1
    // ms short of its 2000, and the closing step takes another 10, so it is gone after 2020 ms in
    // all.
    clock.Advance(10);
    clock.Advance(1999);
    EXPECT_EQ(ui.OpenToasts().size(), 1) << "closed too early";
    clock.Advance(1);   // the display time is over
    EXPECT_EQ(ui.OpenToasts().size(), 1);
    clock.Advance(10);   // the closing step
    EXPECT_TRUE(ui.OpenToasts().isEmpty());
    // Runs the queue first, so that any freeing posted to it is done before the components are
    // counted.
    Application()->ProcessMessages();
    EXPECT_EQ(owner.ComponentCount(), before) << "the finished toast leaves no timer behind";
}

TEST_F(MessageToastTest, SeveralToastsRunIndependently)
{
    TForm owner(nullptr);
    TToastMessage::Create(&owner, QStringLiteral("едно"), -1, 100, nullptr);
    clock.Advance(50);
    // This toast comes at 50 ms and is due at 170, the first at 120. The checks at 130 and 180 ms
    // therefore find one toast and then none.
    TToastMessage::Create(&owner, QStringLiteral("две"), -1, 100, nullptr);
    EXPECT_EQ(ui.OpenToasts().size(), 2);
    clock.Advance(80);   // first: 10 + 100 + 10 = 120 ms after it came
    EXPECT_EQ(ui.OpenToasts().size(), 1);
    clock.Advance(50);
    EXPECT_TRUE(ui.OpenToasts().isEmpty());
}

TEST_F(MessageToastTest, ToastIsClosedWhenItsOwnerGoesFirst)
{
    // Created on the heap because the test must destroy the owner while its toast is still open.
    auto *owner = new TForm(nullptr);
    TToastMessage::Create(owner, QStringLiteral("x"), -1, 2000, nullptr);
    ASSERT_EQ(ui.OpenToasts().size(), 1);
    owner->Free();
    EXPECT_TRUE(ui.OpenToasts().isEmpty());
    // Goes well past the 2000 ms display time, so a timer that outlived the owner would fire here.
    clock.Advance(5000);   // nothing dangles
}

// The toast is owned by the second edit, not by the form, and that edit must still have the focus
// right after the toast appears. The 200 ms step exceeds the toast's 120, so it is over before the
// form is hidden.
TEST_F(MessageToastTest, ToastLeavesTheFocusOnItsOwnerControl)
{
    TForm form(nullptr);
    auto *a = new TEdit(&form);
    a->SetParent(&form);
    a->SetTabStop(true);
    auto *b = new TEdit(&form);
    b->SetParent(&form);
    b->SetTabStop(true);
    form.Show();
    b->SetFocus();
    TToastMessage::Create(b, QStringLiteral("x"), -1, 100, nullptr);
    EXPECT_TRUE(b->Focused());
    clock.Advance(200);
    form.Hide();
}

// The style is taken over only if the owner's component has both the right name, in any case, and
// the right class. A styler named AdvFormStyler2, or another class named AdvFormStyler1, leaves
// the default 0.
TEST_F(MessageToastTest, ToastTakesTheStyleOfItsOwnersFormStyler)
{
    struct Case {
        const char *name;   // of the owner's component, nullptr for none
        bool styler;
        int expected;   // 0: the dialog's default style
    } cases[] = {{"AdvFormStyler1", true, 11},
                 {"advformstyler1", true, 11},
                 {"AdvFormStyler2", true, 0},
                 {"AdvFormStyler1", false, 0},
                 {nullptr, false, 0}};
    for (const Case &c : cases) {
        TForm owner(nullptr);
        if (c.name) {
            // The cast gives both branches of the conditional one common pointer type.
            TComponent *comp = c.styler ? static_cast<TComponent *>(new TAdvFormStyler(&owner))
                                        : new TAdvOfficePagerOfficeStyler(&owner);
            comp->SetName(QString::fromLatin1(c.name));
            if (c.styler) static_cast<TAdvFormStyler *>(comp)->SetStyle(11);
        }
        TToastMessage::Create(&owner, QStringLiteral("Стил"), -1, 100, nullptr);
        ASSERT_TRUE(ui.look.fromDialog);
        EXPECT_EQ(ui.look.style, c.expected) << (c.name ? c.name : "none") << " " << c.styler;
        // Lets the toast finish before its owner goes out of scope at the end of the round.
        clock.Advance(200);
    }
}

// An interval of 0 in the request leaves the closing to the toast's own timer. The dialog is
// searched for among the owner's components, which also proves who owns it.
TEST_F(MessageToastTest, ToastDialogIsCentredOnTheMainWindowStaysOnTopAndClosesOnlyByItsTimer)
{
    TForm owner(nullptr);
    const int before = owner.ComponentCount();
    TToastMessage::Create(&owner, QStringLiteral("x"), -1, 2000, nullptr);
    EXPECT_EQ(ui.look.position, int(poMainFormCenter));
    EXPECT_EQ(ui.look.formStyle, fsStayOnTop);
    EXPECT_EQ(ui.look.textLocation, 4);
    EXPECT_EQ(ui.look.textTop, 0);
    EXPECT_EQ(ui.look.buttonSpacing, -4);
    EXPECT_EQ(ui.look.interval, 0) << "the service must not close the toast by itself";
    TAdvSmoothMessageDialog *dlg = nullptr;
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (auto d = dynamic_cast<TAdvSmoothMessageDialog *>(owner.Components(i))) dlg = d;
    ASSERT_NE(dlg, nullptr) << "the dialog is owned by the toast's owner";
    EXPECT_TRUE(dlg->DoubleBuffered());
    EXPECT_TRUE(dlg->Showing());
    // Covers the whole life in one jump: 10 + 2000 + 10 ms. After it the owner must have as many
    // components as before.
    clock.Advance(2020);
    EXPECT_EQ(owner.ComponentCount(), before) << "the dialog is freed when the toast closes";
}
}
