/*
 * Exercises a form's life from creation to destruction: event order, closing, modal loops,
 * deferred frees, focus, keys, MDI order and queued work. Most tests build a TfDialog, whose
 * handlers append words to a list, drive it from code and then compare what was logged. A test
 * that shows a modal form or message box first queues a script or answer on ui, because a dialog
 * nobody expected throws EUnexpectedDialog. Frees are watched from outside the form, through a
 * TWeak and a counter, since the form's own log dies with it. Application and Screen outlive the
 * single test, so a test that sets the main form clears it again.
 */
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Application.h"
#include "testkit/UiFixture.h"

#include <QtCore/QCoreApplication>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FormsTestUnit {

namespace {

// A small dialog: an edit, OK and Cancel buttons, and a log of its events.
class TfDialog : public TForm {
public:
    // OnCreate is assigned in this body, so a create event fired before the body ends would go
    // unlogged. The order in which the three controls are made is also their tab order, which the
    // focus tests rely on.
    explicit TfDialog(TComponent *o) : TForm(o)
    {
        edName = new TEdit(this);
        edName->SetName("edName");
        edName->SetParent(this);
        btnOk = new TButton(this);
        btnOk->SetName("btnOk");
        btnOk->SetParent(this);
        btnOk->SetModalResult(mrOk);
        btnOk->SetDefault(true);
        btnCancel = new TButton(this);
        btnCancel->SetName("btnCancel");
        btnCancel->SetParent(this);
        btnCancel->SetModalResult(mrCancel);
        btnCancel->SetCancel(true);
        OnCreate = TNotifyEvent(this, &TfDialog::log_create);
        OnShow = TNotifyEvent(this, &TfDialog::log_show);
        OnActivate = TNotifyEvent(this, &TfDialog::log_activate);
        OnCloseQuery = TCloseQueryEvent(this, &TfDialog::closeQuery);
        OnClose = TCloseEvent(this, &TfDialog::close);
        OnDestroy = TNotifyEvent(this, &TfDialog::log_destroy);
    }
    void log_create(TObject *) { events << "create"; }
    void log_show(TObject *) { events << "show"; }
    void log_activate(TObject *) { events << "activate"; }
    // Counts through a pointer instead of appending to events, because the list is gone by the
    // time a test can look.
    void log_destroy(TObject *) { (*destroyed)++; }
    void closeQuery(TObject *, bool &can)
    {
        events << "closequery";
        can = allowClose;
    }
    void close(TObject *, TCloseAction &a)
    {
        events << "close";
        // A negative closeAction leaves the action the form proposed, which is how the default for
        // each form style gets tested.
        if (closeAction >= 0) a = TCloseAction(closeAction);
    }
    TEdit *edName;
    TButton *btnOk;
    TButton *btnCancel;
    QStringList events;
    bool allowClose = true;
    int closeAction = -1;
    int dummy = 0;
    // Points at the form's own dummy until a test redirects it, so log_destroy never meets a null
    // pointer. A test's own counter must outlive the form.
    int *destroyed = &dummy;
};

using Forms = UiTest;

TEST_F(Forms, CreateShowActivateAndDestroyEventsInOrder)
{
    int destroyed = 0;
    auto *f = New<TfDialog>(nullptr);
    f->destroyed = &destroyed;
    f->Show();
    EXPECT_EQ(f->events, (QStringList{"create", "show", "activate"}));
    EXPECT_TRUE(f->Active());
    EXPECT_EQ(f->ActiveControl(), f->edName) << "the first control in tab order takes the focus";
    ASSERT_EQ(ui.ShownOf(TShownKind::Form).size(), 1);
    f->Free();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Screen()->ActiveForm(), nullptr);
}

// One row of the close table: the first three fields set the form up, the rest say what must hold.
// Visibility and window state are read straight after Close, freedAfterMessages only once
// ProcessMessages has run.
struct CloseCase {
    int action;   // -1: the default action
    TFormStyle style;
    bool allow;
    bool visibleAfter;
    bool freedAfterMessages;
    TWindowState state;
};

class FormsClose : public UiTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(FormsClose, CloseRunsTheCloseAction)
{
    const CloseCase c = GetParam();
    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    Application()->SetMainForm(&main);
    auto *f = New<TfDialog>(nullptr);
    f->SetFormStyle(c.style);
    f->closeAction = c.action;
    f->allowClose = c.allow;
    TWeak<TfDialog> weak(f);
    f->Show();
    f->Close();
    // Even with caFree the form must survive Close itself, so that the callers still on the stack
    // can finish with it.
    ASSERT_TRUE(weak) << "the free waits for message processing";
    EXPECT_EQ(f->Visible(), c.visibleAfter);
    EXPECT_EQ(f->WindowState(), c.state);
    Application()->ProcessMessages();
    EXPECT_EQ(!weak, c.freedAfterMessages);
    // The rows that do not free the form leave it to the test, as it was made without an owner.
    if (weak) weak->Free();
    // main lives on the stack, so the application must let go of it before the scope ends.
    Application()->SetMainForm(nullptr);
}

// By default a normal form is hidden, while an MDI child is minimized and stays visible. With
// caFree the child still counts as visible until the messages run. In the last row the query
// refuses, so caFree is never applied and the form stays as it was.
INSTANTIATE_TEST_SUITE_P(Actions, FormsClose,
                         ::testing::Values(CloseCase{-1, fsNormal, true, false, false, wsNormal},
                                           CloseCase{-1, fsMDIChild, true, true, false, wsMinimized},
                                           CloseCase{caFree, fsMDIChild, true, true, true, wsNormal},
                                           CloseCase{caNone, fsNormal, true, true, false, wsNormal},
                                           CloseCase{caFree, fsNormal, false, true, false, wsNormal}));

TEST_F(Forms, ClosingTheMainFormTerminates)
{
    TForm main(nullptr);
    Application()->SetMainForm(&main);
    main.Show();
    main.Close();
    EXPECT_TRUE(Application()->Terminated());
    Application()->SetMainForm(nullptr);
    // Reset for the other tests.
    Application()->ClearTerminated();
}

TEST_F(Forms, ShowModalReturnsTheButtonsModalResult)
{
    auto *f = New<TfDialog>(nullptr);
    // The script has to be queued before ShowModal, which does not return until the form closes;
    // the script runs while the modal form is up and ends it by clicking OK.
    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *d = static_cast<TfDialog *>(form);
            EXPECT_TRUE(d->Visible());
            EXPECT_TRUE(d->Modal());
            d->edName->SetText("Иван");
            d->btnOk->Click();
        },
        "TfDialog");
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(f->Modal());
    EXPECT_EQ(f->edName->Text(), "Иван");
    // filter matches substrings, so "close" finds both "closequery" and "close": 2 entries for one
    // closing.
    EXPECT_EQ(f->events.filter("close").size(), 2);   // close query and close
    // A form that is already visible cannot be shown modally.
    EXPECT_THROW(({
                     f->Show();
                     f->ShowModal();
                 }),
                 EInvalidOperation);
    f->Free();
}

TEST_F(Forms, CloseInsideTheModalHandlerCancelsAndCaNoneKeepsTheLoopGoing)
{
    auto *f = New<TfDialog>(nullptr);
    ui.ExpectModal([](TCustomForm *form) {
        auto *d = static_cast<TfDialog *>(form);
        d->allowClose = false;
        d->Close();   // modal: ModalResult := mrCancel
        EXPECT_EQ(d->ModalResult(), mrCancel);
        // Close on a modal form only sets the result; the loop step is what asks the close query.
        // On a refusal it puts the result back to mrNone, otherwise the loop would still see
        // mrCancel.
        EXPECT_FALSE(d->ModalLoopStep());   // the close query refuses: the loop goes on
        EXPECT_EQ(d->ModalResult(), mrNone);
        // Must be allowed again before Escape, or the query would refuse that close too and the
        // form would stay open.
        d->allowClose = true;
        d->PressKey(VK_ESCAPE);   // the Cancel button
    });
    EXPECT_EQ(f->ShowModal(), mrCancel);
    f->Free();
}

// Scripts are taken in the order they were queued: the first serves outer and calls
// inner->ShowModal, which takes the second. So the inner script is queued before outer is shown,
// though it runs inside the first one.
TEST_F(Forms, NestedModalLoopsAndDeferredFreeAfterClose)
{
    int destroyed = 0;
    auto *outer = New<TfDialog>(nullptr);
    auto *inner = New<TfDialog>(nullptr);
    inner->destroyed = &destroyed;
    inner->closeAction = caFree;
    TWeak<TfDialog> weakInner(inner);
    ui.ExpectModal([&](TCustomForm *form) {
        EXPECT_EQ(inner->ShowModal(), mrOk);
        EXPECT_TRUE(weakInner) << "freed only after the messages are processed";
        EXPECT_EQ(Screen()->ActiveForm(), form) << "the outer dialog is active again";
        static_cast<TfDialog *>(form)->btnCancel->Click();
    });
    ui.ExpectModal([](TCustomForm *form) { static_cast<TfDialog *>(form)->btnOk->Click(); });
    EXPECT_EQ(outer->ShowModal(), mrCancel);
    // inner closed with caFree and goes here; outer was only hidden and is freed by hand below.
    Application()->ProcessMessages();
    EXPECT_FALSE(weakInner);
    EXPECT_EQ(destroyed, 1);
    outer->Free();
}

// Freeing the form here would also destroy the button whose OnClick is running. The free is held
// back until Click unwinds, and then happens without any message processing, as the last check
// shows.
TEST_F(Forms, FreeInsideOwnHandlerWaitsForTheHandlerToReturn)
{
    auto *f = New<TfDialog>(nullptr);
    TWeak<TfDialog> weak(f);
    bool aliveAfterFree = false;
    f->btnOk->OnClick = [&](TObject *sender) {
        f->Free();
        aliveAfterFree = bool(weak);
        static_cast<TButton *>(sender)->SetCaption("still here");
    };
    f->btnOk->Click();
    EXPECT_TRUE(aliveAfterFree);
    EXPECT_FALSE(weak);
}

// What the event loop does before it waits again: the events pending, then those they posted meanwhile.
void runPendingEvents()
{
    // Later passes pick up what handlers posted in earlier ones, such as the free that a close
    // leaves behind. ProcessMessages is not called, so a form gone after this was freed by the Qt
    // loop alone.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
}

// How a form is asked to go away while an event loop runs: released by a handler, or closed with caFree.
struct ReleaseCase {
    const char *name;
    bool byClose;   // Close() with caFree, else Release()
};

class FormsRelease : public UiTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(FormsRelease, TheRunningEventLoopFreesTheFormBeforeItNextWaits)
{
    // The queued call below needs an application object to be delivered to.
    EnsureCoreApplication();
    int destroyed = 0;
    auto *f = New<TfDialog>(nullptr);
    f->destroyed = &destroyed;
    f->closeAction = caFree;
    TWeak<TfDialog> weak(f);
    f->Show();
    const bool byClose = GetParam().byClose;
    // The close comes as an event of the loop (a click, a window's close button).
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [f, byClose] { byClose ? f->Close() : f->Release(); }, Qt::QueuedConnection);
    runPendingEvents();   // the events pending now, and what they post, without waiting
    EXPECT_FALSE(weak) << "freed before the event loop waits again";
    EXPECT_EQ(destroyed, 1);
    // The free must also leave Application's own queue, or a later ProcessMessages would find an
    // entry for a form that is gone.
    EXPECT_EQ(Application()->PendingCount(), 0);
}

// The name field becomes the test's suffix, so it must keep to characters that googletest accepts
// in names: letters and digits, no spaces.
INSTANTIATE_TEST_SUITE_P(Ways, FormsRelease,
                         ::testing::Values(ReleaseCase{"Release", false}, ReleaseCase{"CloseWithCaFree", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Forms, ASecondCloseOfAClosingOrReleasedFormAsksNothing)
{
    EnsureCoreApplication();
    int destroyed = 0;
    auto *f = New<TfDialog>(nullptr);
    f->destroyed = &destroyed;
    f->closeAction = caFree;
    TWeak<TfDialog> weak(f);
    f->Show();
    // A second close while the close query runs (the user presses the close button again while a question is
    // open) and a third once the form is released but not yet freed.
    f->OnCloseQuery = [f](TObject *, bool &can) {
        f->events << "closequery";
        // Has to return without asking again; if it ran the query, this handler would call itself
        // without end.
        f->Close();
        can = true;
    };
    f->Close();
    ASSERT_TRUE(weak);
    EXPECT_TRUE(f->Releasing());
    f->Close();
    // Must not ask for a second free: destroyed is still 1 at the end.
    f->Release();
    EXPECT_EQ(f->events.filter("closequery").size(), 1);
    EXPECT_EQ(f->events.filter(QStringLiteral("close")).size(), 2) << "one close query, one close";
    runPendingEvents();
    EXPECT_FALSE(weak);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Forms, AReleasedFormIsNotBroughtForwardAgain)
{
    auto *closing = New<TfDialog>(nullptr);
    auto *other = New<TfDialog>(nullptr);
    closing->Show();
    other->Show();
    ASSERT_EQ(Screen()->ActiveForm(), other);
    // Release only marks the form and defers the free, so the object is still valid for the
    // BringToFront call, which must leave other active.
    closing->Release();
    closing->BringToFront();   // its tab clicked while it closes
    EXPECT_EQ(Screen()->ActiveForm(), other);
    Application()->ProcessMessages();
    EXPECT_EQ(Screen()->ActiveForm(), other);
    other->Free();
}

// Here the deferred free comes due while the button's Click is still on the stack. It has to be
// put off once more, or sender would dangle in the line after the nested loop.
TEST_F(Forms, AFormReleasedByItsOwnHandlerGoesWhenTheHandlerReturnsEvenIfEventsRunMeanwhile)
{
    EnsureCoreApplication();
    auto *f = New<TfDialog>(nullptr);
    TWeak<TfDialog> weak(f);
    f->Show();
    bool aliveInHandler = false;
    f->btnOk->OnClick = [&](TObject *sender) {
        f->Release();
        runPendingEvents();   // a nested loop (a message box) runs the deferred free
        aliveInHandler = bool(weak);
        static_cast<TButton *>(sender)->SetCaption("still here");
    };
    f->btnOk->Click();
    EXPECT_TRUE(aliveInHandler);
    EXPECT_FALSE(weak) << "the free the nested loop asked for runs when the handler returns";
}

TEST_F(Forms, ScriptThatLeavesTheModalFormOpenFailsAndEndsWithCancel)
{
    auto *f = New<TfDialog>(nullptr);
    // The failure is expected, so it is read from Failures() below instead of going to a handler.
    ui.OnFailure = nullptr;
    // An empty script returns with the form still open; ShowModal then ends with mrCancel instead
    // of waiting forever.
    ui.ExpectModal([](TCustomForm *) {});
    EXPECT_EQ(f->ShowModal(), mrCancel);
    ASSERT_EQ(ui.Failures().size(), 1);
    EXPECT_TRUE(ui.Failures()[0].contains("left the modal form TfDialog open"));
    f->Free();
}

TEST_F(Forms, UnexpectedDialogIsRaisedAndRecorded)
{
    ui.OnFailure = nullptr;
    EXPECT_THROW(MessageDlg("Изтриване?", mtConfirmation, mbYesNo, 0), EUnexpectedDialog);
    // An answer of the wrong kind does not count: a queued input does not satisfy a message box.
    ui.ExpectInput(true, "x");
    EXPECT_THROW(MessageDlg("Грешка", mtError, mbOKOnly, 0), EUnexpectedDialog);
    // Drops the unused input answer, so the modal form below starts with nothing queued.
    ui.Clear();
    auto *f = New<TfDialog>(nullptr);
    EXPECT_THROW(f->ShowModal(), EUnexpectedDialog);
    // The exception must not leave the form half shown: both flags are back to false.
    EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(f->Modal());
    f->Free();
}

TEST_F(Forms, MessageDlgPassesTypeButtonsAndDefault)
{
    // Answers are used in order. The text given here need only be part of the message: "Запис"
    // fits "Запис на промените?".
    ui.ExpectMessage(mrNo, "Запис");
    ui.ExpectMessage(mrYes);
    EXPECT_EQ(MessageDlg("Запис на промените?", mtConfirmation, mbYesNoCancel, 5, mbNo), mrNo);
    EXPECT_EQ(MessageDlg("Продължаване?", mtWarning, mbYesNo, 0), mrYes);
    auto shown = ui.ShownOf(TShownKind::MessageBox);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].Box.DlgType, mtConfirmation);
    EXPECT_EQ(shown[0].Box.Buttons, mbYesNoCancel);
    EXPECT_TRUE(shown[0].Box.UseDefault);
    EXPECT_EQ(shown[0].Box.DefaultButton, mbNo);
    EXPECT_EQ(shown[0].Box.HelpCtx, 5);
    // The second call passed no default button, and the flag tells that apart from a chosen one.
    EXPECT_FALSE(shown[1].Box.UseDefault);
}

TEST_F(Forms, HandleExceptionIsSilentForAbortAndShowsOthers)
{
    try {
        Abort();
    } catch (...) {
        // HandleException is not handed the exception, so it has to be called inside the catch
        // block, while the exception is still the current one.
        Application()->HandleException(nullptr);
    }
    EXPECT_TRUE(ui.Shown().isEmpty());
    ui.ExpectMessage(mrOk);
    try {
        throw Exception("Невалидна стойност");
    } catch (...) {
        Application()->HandleException(nullptr);
    }
    ASSERT_EQ(ui.Shown().size(), 1);
    // The text was thrown without a full stop; the one expected here is added on the way to the
    // box.
    EXPECT_EQ(ui.Shown()[0].Box.Text, "Невалидна стойност.");
    EXPECT_EQ(ui.Shown()[0].Box.DlgType, mtError);
}

TEST_F(Forms, KeyPreviewShortcutsAndTabOrder)
{
    auto *f = New<TfDialog>(nullptr);
    auto *list = new TActionList(f);
    auto *acSave = new TAction(f);
    acSave->SetActionList(list);
    acSave->SetShortCut(TextToShortCut("Shift+F6"));
    int saves = 0;
    acSave->OnExecute = [&](TObject *) { ++saves; };
    QStringList keys;
    f->SetKeyPreview(true);
    f->OnKeyDown = [&](TObject *, Word &key, TShiftState) {
        keys << "form";
        // Zeroing the key swallows it: the edit's handler is not called for F2.
        if (key == VK_F2) key = 0;
    };
    f->edName->OnKeyDown = [&](TObject *, Word &, TShiftState) { keys << "edit"; };
    f->Show();
    f->edName->PressKey(VK_F6, ssShift);
    EXPECT_EQ(saves, 1) << "the shortcut runs before the key events";
    EXPECT_TRUE(keys.isEmpty());
    acSave->SetEnabled(false);
    f->edName->PressKey(VK_F6, ssShift);
    EXPECT_EQ(saves, 1) << "a disabled action does not run";
    f->edName->PressKey(VK_F2);
    f->edName->PressKey(VK_F3);
    // Shift+F6 with the action disabled gives form, edit; F2 gives form alone; F3 gives form,
    // edit.
    EXPECT_EQ(keys, (QStringList{"form", "edit", "form", "form", "edit"}));
    // Tab order: edName, btnOk, btnCancel, wrapping around.
    f->btnCancel->SetTabOrder(0);
    // With btnCancel moved to place 0 the order is btnCancel, edName, btnOk. Tab goes from edName
    // to btnOk, then wraps to btnCancel, and Shift+Tab wraps back to btnOk.
    f->edName->PressKey(VK_TAB);
    EXPECT_EQ(f->ActiveControl(), f->btnOk);
    f->btnOk->PressKey(VK_TAB);
    EXPECT_EQ(f->ActiveControl(), f->btnCancel);
    f->btnCancel->PressKey(VK_TAB, ssShift);
    EXPECT_EQ(f->ActiveControl(), f->btnOk);
    f->btnOk->SetEnabled(false);
    // The search starts from the control passed in, not from the active btnOk, so the next one is
    // edName.
    f->SelectNext(f->btnCancel, true, true);
    EXPECT_EQ(f->ActiveControl(), f->edName);
    f->Free();
}

TEST_F(Forms, EnterExitAndAFailingExitKeepsTheFocus)
{
    auto *f = New<TfDialog>(nullptr);
    QStringList log;
    bool refuse = true;
    f->edName->OnExit = [&](TObject *) {
        log << "exit edName";
        if (refuse) throw Exception("bad value");
    };
    f->btnOk->OnEnter = [&](TObject *) { log << "enter btnOk"; };
    f->Show();
    // An exception in OnExit reaches the caller of SetFocus and stops the move before btnOk's
    // OnEnter runs. Hence the log below has two exits, one refused and one accepted, but a single
    // enter.
    EXPECT_THROW(f->btnOk->SetFocus(), Exception);
    EXPECT_EQ(f->ActiveControl(), f->edName);
    refuse = false;
    f->btnOk->SetFocus();
    EXPECT_EQ(f->ActiveControl(), f->btnOk);
    EXPECT_EQ(log, (QStringList{"exit edName", "exit edName", "enter btnOk"}));
    f->btnCancel->Hide();
    EXPECT_THROW(f->btnCancel->SetFocus(), EInvalidOperation);
    f->btnOk->Free();
    EXPECT_EQ(f->ActiveControl(), nullptr) << "no dangling focus";
    f->Free();
}

TEST_F(Forms, MdiChildrenMostRecentFirst)
{
    TForm main(nullptr);
    main.SetFormStyle(fsMDIForm);
    Application()->SetMainForm(&main);
    main.Show();
    // Declared after main, so the children are destroyed before it.
    TForm a(nullptr), b(nullptr);
    a.SetFormStyle(fsMDIChild);
    b.SetFormStyle(fsMDIChild);
    a.Show();
    b.Show();
    ASSERT_EQ(main.MDIChildCount(), 2);
    EXPECT_EQ(main.ActiveMDIChild(), &b);
    // Showing b last put it first; bringing a forward turns the order from b, a into a, b.
    a.BringToFront();
    EXPECT_EQ(main.MDIChildren(0), &a);
    EXPECT_EQ(main.MDIChildren(1), &b);
    Application()->SetMainForm(nullptr);
}

TEST_F(Forms, QueuedWorkRunsInProcessMessagesAndCursorGoesToTheService)
{
    int runs = 0;
    Application()->Queue([&] {
        ++runs;
        // Work queued by running work is done in the same ProcessMessages call, so runs goes from
        // 0 to 2 at once.
        Application()->Queue([&] { ++runs; });
    });
    EXPECT_EQ(runs, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(runs, 2);
    Screen()->SetCursor(crHourGlass);
    Screen()->SetCursor(crDefault);
    EXPECT_EQ(ui.CursorHistory(), (QList<TCursor>{crHourGlass, crDefault}));
}

}   // namespace
}
