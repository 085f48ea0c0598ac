// The renderer driven by real window events, with the event loop running: windows closed by their close button or
// by a button's modal result go at once, a second close asks nothing, a form freed while its dialog is open or while
// its handler runs goes safely; the window in front and the model's active form are one; clicks reach labels,
// pictures and panels; keys reach a form without a focused control; a window shown over a modal one takes input;
// a log keeps its last line in view; selected rows keep readable colours.
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include "platform/qt/QtWindow.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Shape.h"
#include "platform/ui/StdCtrls.h"

#include <QtGui/QWindow>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QScrollBar>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtRealEventsTestUnit {

namespace re = realevents;

namespace {

// A screen: an edit, a label, a picture, a panel with a label on it, OK and Cancel buttons; it counts its events.
class TProbeForm : public TForm {
public:
    // Every control made here is owned by the form, so none is freed by hand. The seven controls
    // in the loop share one pair of click handlers. The edit is left out, so a click into it
    // records nothing.
    explicit TProbeForm(TComponent *owner, TFormStyle style = fsNormal) : TForm(owner)
    {
        SetFormStyle(style);
        SetBounds(40, 40, 360, 220);
        SetCaption(QStringLiteral("Проба"));
        edit = add<TEdit>("edName", 10, 10, 150, 22);
        label = add<TLabel>("lblLink", 10, 40, 120, 18);
        label->SetCaption(QStringLiteral("www.corvan.bg"));
        image = add<TImage>("imgLogo", 180, 10, 48, 48);
        panel = add<TPanel>("pnlAlert", 10, 70, 200, 60);
        shape = add<TShape>("shpState", 240, 10, 30, 30);
        shape->SetShape(stCircle);
        shape->SetBrushColor(clLime);
        // Made by hand because add() would parent it to the form. It has to sit on the panel, so
        // that a click on it can show whether the panel gets a click as well.
        panelLabel = new TLabel(this);
        panelLabel->SetName(QStringLiteral("lblAlert"));
        panelLabel->SetParent(panel);
        panelLabel->SetBounds(10, 10, 100, 18);
        panelLabel->SetCaption(QStringLiteral("Нови поръчки"));
        ok = add<TButton>("btnOk", 10, 150, 90, 26);
        ok->SetCaption(QStringLiteral("Ok"));
        // The modal result is what ShowModal returns after this button is clicked: mrOk here,
        // mrCancel for the other button.
        ok->SetModalResult(mrOk);
        // Default makes Enter click this button in a form without a focused control; SetCancel
        // below does the same for Escape.
        ok->SetDefault(true);
        cancel = add<TButton>("btnCancel", 110, 150, 90, 26);
        cancel->SetCaption(QStringLiteral("Изход"));
        cancel->SetModalResult(mrCancel);
        cancel->SetCancel(true);
        for (TControl *c :
             {static_cast<TControl *>(label), static_cast<TControl *>(image), static_cast<TControl *>(shape),
              static_cast<TControl *>(panel), static_cast<TControl *>(panelLabel), static_cast<TControl *>(ok),
              static_cast<TControl *>(cancel)}) {
            // One handler serves all of them and tells them apart by the sender's name. A test
            // that assigns its own OnClick to a control replaces this recording for that control.
            c->OnClick = TNotifyEvent(this, &TProbeForm::clicked);
            c->OnDblClick = TNotifyEvent(this, &TProbeForm::doubleClicked);
        }
        OnCloseQuery = TCloseQueryEvent(this, &TProbeForm::closeQuery);
        OnClose = TCloseEvent(this, &TProbeForm::closing);
        OnKeyDown = TKeyEvent(this, &TProbeForm::keyDown);
        OnKeyPress = TKeyPressEvent(this, &TProbeForm::keyPress);
    }
    // Creates a control owned by the form and placed directly on it. The name is what the tests
    // look it up by and what the click lists record, so it must be unique in the form and plain
    // Latin-1 text. Tests also call this to add controls of their own before the form is shown.
    template <class T> T *add(const char *name, int x, int y, int w, int h)
    {
        auto *c = new T(this);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(this);
        c->SetBounds(x, y, w, h);
        return c;
    }
    // The cast is unchecked, so this handler may be connected to components only.
    void clicked(TObject *sender) { clicks << static_cast<TComponent *>(sender)->Name(); }
    void doubleClicked(TObject *sender) { doubleClicks << static_cast<TComponent *>(sender)->Name(); }
    // Counts the question and agrees to it, so a close asked for here goes on to closing().
    void closeQuery(TObject *, bool &can)
    {
        ++closeQueries;
        can = true;
    }
    // With freeOnClose the form asks to be freed, which happens when the event loop next runs and
    // not inside the close. Without it the action stays as it was passed in, and the form outlives
    // its close.
    void closing(TObject *, TCloseAction &action)
    {
        ++closes;
        if (freeOnClose) action = caFree;
    }
    // Records the key code and leaves the key unchanged, so the form's further handling of it,
    // such as Enter and Escape clicking a button, still takes place.
    void keyDown(TObject *, Word &key, TShiftState) { keys << key; }
    void keyPress(TObject *, QChar &ch) { typed += ch; }
    // No control takes the focus (a window of labels and buttons that are no tab stops, as the about box).
    void noTabStops()
    {
        for (TWinControl *c :
             {static_cast<TWinControl *>(edit), static_cast<TWinControl *>(ok), static_cast<TWinControl *>(cancel)})
            c->SetTabStop(false);
        edit->SetVisible(false);
    }

    TEdit *edit;
    TLabel *label;
    TImage *image;
    TPanel *panel;
    TShape *shape;
    TLabel *panelLabel;
    TButton *ok;
    TButton *cancel;
    // Names in order of arrival. The tests compare whole lists, so an extra click from a container
    // fails as surely as a missing one.
    QStringList clicks, doubleClicks;
    QList<Word> keys;
    QString typed;
    int closeQueries = 0, closes = 0;
    // Set to false where a test reads the form after its close and the event loop have run, or
    // where another owner frees it.
    bool freeOnClose = true;
};

// Holds its forms by weak pointers, because many tests end with the form already freed by its own
// close. A pointer that has gone null is skipped in TearDown, so no form is freed twice.
class RealEvents : public QtTest {
protected:
    void TearDown() override
    {
        // Modal loops end first, so that no form is freed while a loop still runs for it. The
        // probes go next and the main window after them, as some of them are MDI children inside
        // it. Events are processed last, to run whatever deletions the freeing has queued.
        endModalLoops();
        for (const TWeak<TCustomForm> &f : owned)
            if (f) f->Free();
        if (main) main->Free();
        // Done for tests without a main window too, so the next test starts with none registered.
        Application()->SetMainForm(nullptr);
        re::ProcessPending();
        Application()->ClearTerminated();
        QtTest::TearDown();
    }
    // The main window: an MDI frame.
    TForm *showMain()
    {
        // Builds the frame without an owner; TearDown frees it through the weak pointer. MDI
        // children need it, so tests call this before showing one.
        main = new TForm(nullptr);
        main->SetFormStyle(fsMDIForm);
        main->SetCaption(QStringLiteral("Корван"));
        main->SetBounds(0, 0, 900, 640);
        Application()->SetMainForm(main);
        main->Show();
        re::ProcessPending();
        // The user works in the main window once the window manager has given it the focus: before that a click
        // into a screen inside it reaches no active window.
        EXPECT_TRUE(waitUntil([this] { return re::IsWindowShown(main) && re::ActiveWindowForm() == main; },
                              "the main window active"));
        // The wait above uses EXPECT because an ASSERT cannot stand in a function that returns a
        // value. A window that never became active is therefore reported, and the test goes on
        // with the form.
        return main;
    }
    // The form has no owner and is listed for TearDown. A form given an owner must not be listed
    // here, since its owner frees it.
    TProbeForm *probe(TFormStyle style = fsNormal)
    {
        auto *f = new TProbeForm(nullptr, style);
        owned.append(f);
        return f;
    }
    TWeak<TForm> main;
    QList<TWeak<TCustomForm>> owned;
};

// --- one window lifecycle ---

struct CloseCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits and underscores.
    const char *name;
    TFormStyle style;
    bool byOk;   // the "Ok" button's click (its modal result closes a form that is not modal)
};

class RealEventsClose : public RealEvents, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(RealEventsClose, AFormClosedWithCaFreeVanishesWithItsWindowAtOnce)
{
    const CloseCase c = GetParam();
    // A child window needs the MDI frame to exist before it is shown; a normal window does without
    // one.
    if (c.style == fsMDIChild) showMain();
    TProbeForm *f = probe(c.style);
    // Replaces the recording handler: here the button's click calls Close itself, so the non-modal
    // form takes the same close path as with the close button.
    if (c.byOk) f->ok->OnClick = [f](TObject *) { f->Close(); };
    // After the events below have run, f points to a freed form. The weak pointer and the QPointer
    // are what may still be asked.
    TWeak<TProbeForm> weak(f);
    f->Show();
    re::ProcessPending();
    QPointer<QWidget> window = re::WindowOf(f);
    ASSERT_TRUE(window && window->isVisible());
    if (c.byOk)
        ASSERT_TRUE(re::Click(f->ok));
    else
        ASSERT_TRUE(re::PressCloseButton(f));
    re::ProcessPending();
    EXPECT_FALSE(weak) << "freed by the event loop right after the close";
    // Either outcome passes: the widget is destroyed, which nulls the QPointer, or it still exists
    // but is hidden.
    EXPECT_TRUE(!window || !window->isVisible()) << "its window is gone";
    if (c.style == fsMDIChild) {
        TQtWindow *mw = WindowOfForm(main);
        ASSERT_NE(mw, nullptr);
        int visible = 0;
        // Counts the visible subwindows and not the length of the list, so a hidden one still
        // waiting for deletion does not fail the test.
        for (QMdiSubWindow *sub : mw->MdiArea()->subWindowList())
            if (sub->isVisible()) ++visible;
        EXPECT_EQ(visible, 0);
        EXPECT_EQ(main->ActiveMDIChild(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, RealEventsClose,
                         ::testing::Values(CloseCase{"MdiChildByCloseButton", fsMDIChild, false},
                                           CloseCase{"WindowByCloseButton", fsNormal, false},
                                           CloseCase{"MdiChildByOk", fsMDIChild, true},
                                           CloseCase{"WindowByOk", fsNormal, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RealEvents, AModalDialogClosedByOkAnswersOkAndIsFreedAtOnce)
{
    TProbeForm *dialog = probe();
    TWeak<TProbeForm> weak(dialog);
    // Armed before ShowModal, which does not return until the dialog is closed. The click is made
    // from inside the modal loop once the window is shown.
    when([dialog] { return re::IsWindowShown(dialog); }, [dialog] { re::Click(dialog->ok); }, "the dialog's window");
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    ASSERT_TRUE(weak) << "a modal form is the caller's until ShowModal returns";
    EXPECT_FALSE(re::IsWindowShown(dialog));
    // Reading the dialog is still valid here. The caFree from its close takes effect in the
    // ProcessPending below, and after that only the weak pointer may be used.
    EXPECT_EQ(dialog->closes, 1);
    re::ProcessPending();
    EXPECT_FALSE(weak);
}

TEST_F(RealEvents, ASecondPressOfTheCloseButtonAsksNothing)
{
    showMain();
    TProbeForm *f = probe(fsMDIChild);
    TWeak<TProbeForm> weak(f);
    f->Show();
    re::ProcessPending();
    ASSERT_TRUE(re::PressCloseButton(f));
    ASSERT_TRUE(weak) << "nothing is freed before the event loop runs";
    // No events run between the two presses, so the form has been closed but not yet freed. The
    // counts are read before ProcessPending for the same reason.
    re::PressCloseButton(f);   // pressed again before the window went
    EXPECT_EQ(f->closeQueries, 1) << "a second press asks no second close";
    EXPECT_EQ(f->closes, 1);
    re::ProcessPending();
    EXPECT_FALSE(weak);
}

TEST_F(RealEvents, AScreenFreedWhileItsDialogIsOpenGoesOnceTheDialogCloses)
{
    showMain();
    TProbeForm *screen = probe(fsMDIChild);
    TWeak<TProbeForm> weakScreen(screen);
    // Made with new and not with probe(), because the screen frees it. Clearing freeOnClose keeps
    // its own close from freeing it, so it stays until the screen goes.
    auto *dialog = new TProbeForm(screen);   // the screen owns its dialog
    dialog->freeOnClose = false;
    TWeak<TProbeForm> weakDialog(dialog);
    TModalResult answer = mrNone;
    // The dialog runs inside the screen's click handler, so this handler is still on the call
    // stack when the screen is released. Freeing the screen at that moment would pull it away
    // under its own running code.
    screen->ok->OnClick = [&](TObject *) { answer = dialog->ShowModal(); };
    screen->Show();
    re::ProcessPending();
    when([dialog] { return re::IsWindowShown(dialog); },
         [&] {
             // The screen is released while its dialog runs (a server message, a timer): the dialog stays usable.
             screen->Release();
             // Gives the release a chance to act. The screen must survive this, as its handler has
             // not returned yet.
             re::ProcessPending();
             EXPECT_TRUE(weakScreen);
             EXPECT_TRUE(QtTest::waitUntil([&] { return re::IsWindowShown(dialog); }, "the window on the screen"));
             re::Click(dialog->ok);
         },
         "the dialog's window");
    // This click returns only after the dialog has ended, so the answer can be checked on the next
    // line without processing events.
    ASSERT_TRUE(re::Click(screen->ok));
    EXPECT_EQ(answer, mrOk);
    // No handler of the screen runs any more, so the pending release now frees it, and the dialog
    // goes with its owner.
    re::ProcessPending();
    EXPECT_FALSE(weakScreen) << "freed once the handler that ran the dialog returned";
    EXPECT_FALSE(weakDialog);
}

// --- the window in front ---

TEST_F(RealEvents, BringToFrontRaisesTheScreenAndAClickIntoAnotherMakesThatOneActive)
{
    showMain();
    TProbeForm *a = probe(fsMDIChild);
    TProbeForm *b = probe(fsMDIChild);
    // Side by side, each partly under the other's frame, so a click can reach the one behind.
    a->SetPosition(poDesigned);
    // The first screen covers x from 0 to 360 and the second from 340 to 700. They overlap by 20
    // pixels, and the rest of each stays free for a click.
    a->SetBounds(0, 0, 360, 220);
    b->SetPosition(poDesigned);
    b->SetBounds(340, 0, 360, 220);
    a->Show();
    b->Show();
    re::ProcessPending();
    // The checks come in pairs: FrontMdiChild asks the window area which screen is in front,
    // ActiveMDIChild asks the model. Either could be right while the other lags behind.
    ASSERT_EQ(re::FrontMdiChild(main), b);
    ASSERT_EQ(main->ActiveMDIChild(), b);
    // A tab or a tree node of the shell brings a screen forward through the model.
    a->BringToFront();
    re::ProcessPending();
    EXPECT_EQ(re::FrontMdiChild(main), a) << "the window comes forward with the model's active screen";
    EXPECT_EQ(main->ActiveMDIChild(), a);
    EXPECT_EQ(Screen()->ActiveForm(), a);
    // The user clicks into the screen behind: it is the model's active screen before anything else runs.
    ASSERT_TRUE(re::Click(b->edit));
    re::ProcessPending();
    EXPECT_EQ(re::FrontMdiChild(main), b);
    EXPECT_EQ(main->ActiveMDIChild(), b);
    EXPECT_EQ(Screen()->ActiveForm(), b);
    // The active screen closes: the model and the area agree on the one that comes forward.
    ASSERT_TRUE(re::PressCloseButton(b));
    // The second screen is freed here by its close, so from now on only the first one and the
    // frame may be used.
    re::ProcessPending();
    EXPECT_EQ(re::FrontMdiChild(main), a);
    EXPECT_EQ(main->ActiveMDIChild(), a);
}

TEST_F(RealEvents, BringToFrontActivatesAWindowOfItsOwn)
{
    TProbeForm *a = probe();
    TProbeForm *b = probe();
    a->Show();
    b->Show();
    re::ProcessPending();
    // Waits for the second window first. Otherwise the first might still be active from its own
    // Show, and the check after BringToFront would prove nothing.
    ASSERT_TRUE(waitUntil([b] { return re::ActiveWindowForm() == b; }, "the last window shown is active"));
    a->BringToFront();
    // Activating a top-level window is up to the window system and may take a while, so this polls
    // instead of processing events once.
    EXPECT_TRUE(waitUntil([a] { return re::ActiveWindowForm() == a; }, "the window brought to the front"));
    EXPECT_EQ(Screen()->ActiveForm(), a);
}

// --- input ---

struct ClickCase {
    const char *name;
    // The name given to the control in TProbeForm; a name that is not there stops the test at the
    // lookup.
    const char *control;
};

class RealEventsClick : public RealEvents, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(RealEventsClick, AClickAndADoubleClickReachTheControlAlone)
{
    TProbeForm *f = probe();
    f->Show();
    re::ProcessPending();
    TControl *c = re::FindControl(f, QString::fromLatin1(GetParam().control));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(re::Click(c));
    re::ProcessPending();
    // For the label on the panel this expects lblAlert alone. A click passed on to the panel would
    // add pnlAlert to the list.
    EXPECT_EQ(f->clicks, QStringList{c->Name()}) << "the control's click, not its container's";
    // Cleared so that the double click is counted alone: it must give one click and one double
    // click, not two clicks.
    f->clicks.clear();
    ASSERT_TRUE(re::DoubleClick(c));
    re::ProcessPending();
    EXPECT_EQ(f->clicks, QStringList{c->Name()}) << "the first press of a double click is a click";
    EXPECT_EQ(f->doubleClicks, QStringList{c->Name()});
}

INSTANTIATE_TEST_SUITE_P(Controls, RealEventsClick,
                         ::testing::Values(ClickCase{"Label", "lblLink"}, ClickCase{"Picture", "imgLogo"},
                                           ClickCase{"Panel", "pnlAlert"}, ClickCase{"LabelOnPanel", "lblAlert"},
                                           ClickCase{"Shape", "shpState"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RealEvents, ADisabledLabelTakesNoClick)
{
    TProbeForm *f = probe();
    f->label->SetEnabled(false);
    f->Show();
    re::ProcessPending();
    // The click itself must succeed, so the empty list below shows that the disabled label stayed
    // silent and not that the mouse missed it.
    ASSERT_TRUE(re::Click(f->label));
    re::ProcessPending();
    EXPECT_TRUE(f->clicks.isEmpty());
}

struct KeyCase {
    const char *name;
    Qt::Key key;
    QString text;
    // Must not be null: the test reads its first character to tell whether a button is expected.
    const char *clicked;   // the button the key clicks ("" none)
    Word keyDown;          // what OnKeyDown sees (0: no key preview wanted)
    QString typed;         // what OnKeyPress sees
};

class RealEventsKeys : public RealEvents, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RealEventsKeys, AKeyInAWindowWithoutAFocusedControlReachesTheForm)
{
    const KeyCase k = GetParam();
    TProbeForm *f = probe();
    f->noTabStops();
    f->SetKeyPreview(true);
    f->ok->OnClick = [f](TObject *s) { f->clicks << static_cast<TComponent *>(s)->Name(); };
    f->cancel->OnClick = f->ok->OnClick;
    f->Show();
    ASSERT_TRUE(waitUntil([f] { return re::ActiveWindowForm() == f; }, "the window active"));
    re::ProcessPending();
    // With a focused control the key would go there first, and the test would no longer show that
    // the form itself receives it.
    ASSERT_EQ(QApplication::focusWidget(), nullptr) << "no control has the focus";
    ASSERT_TRUE(re::PressKey(f, k.key, Qt::NoModifier, k.text));
    re::ProcessPending();
    EXPECT_EQ(f->clicks, *k.clicked ? QStringList{QString::fromLatin1(k.clicked)} : QStringList());
    // Zero skips this check. Otherwise the code needs only to be among the keys seen, so further
    // key events do no harm.
    if (k.keyDown) {
        EXPECT_TRUE(f->keys.contains(k.keyDown)) << "the form's OnKeyDown (key preview)";
    }
    // Checked in every case, so Escape, Enter and F5 must also leave the typed text empty.
    EXPECT_EQ(f->typed, k.typed);
}

// In the letter case OnKeyPress must get the character from the event's text, not one made from
// the key code.
INSTANTIATE_TEST_SUITE_P(
    Keys, RealEventsKeys,
    ::testing::Values(KeyCase{"EscapeClicksCancel", Qt::Key_Escape, QString(), "btnCancel", 0, QString()},
                      KeyCase{"EnterClicksDefault", Qt::Key_Return, QString(), "btnOk", 0, QString()},
                      KeyCase{"FunctionKeyGoesToKeyDown", Qt::Key_F5, QString(), "", VK_F5, QString()},
                      KeyCase{"LetterGoesToKeyPress", Qt::Key_A, QStringLiteral("а"), "", 0, QStringLiteral("а")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RealEvents, EscapeEndsAModalWindowWithoutAFocusedControl)
{
    TProbeForm *about = probe();
    about->noTabStops();
    about->freeOnClose = false;
    // Being shown is not enough here: the key is meant for the active window, so the wait covers
    // both.
    when([about] { return re::IsWindowShown(about) && re::ActiveWindowForm() == about; },
         [about] { re::PressKey(about, Qt::Key_Escape); }, "the modal window active");
    // The mrCancel comes from the Cancel button, which Escape clicks although it is no tab stop.
    EXPECT_EQ(about->ShowModal(), mrCancel);
}

// --- windows over a modal one ---

TEST_F(RealEvents, AWindowShownWhileAModalOneRunsStacksAboveItAndTakesClicks)
{
    TProbeForm *modal = probe();
    modal->freeOnClose = false;
    TProbeForm *messages = probe();
    messages->freeOnClose = false;
    QPointer<QWidget> shownWindow;
    // This local flag hides the fixture's list of the same name inside the test; probe() still
    // fills the list.
    bool owned = false;
    when([modal] { return re::IsWindowShown(modal); },
         [&] {
             messages->Show();
             re::ProcessPending();
             shownWindow = re::WindowOf(messages);
             QWindow *handle = shownWindow ? shownWindow->windowHandle() : nullptr;
             // The transient parent is the window that this one stays above. It is read while the
             // modal loop runs and checked after it, because the link is dropped when the modal
             // window ends.
             owned = handle && handle->transientParent() == re::TopWindowOf(modal);
             re::Click(messages->label);
             re::ProcessPending();
             // Setting the result ends the modal loop; without it ShowModal below would not
             // return.
             modal->SetModalResult(mrOk);
         },
         "the modal window");
    EXPECT_EQ(modal->ShowModal(), mrOk);
    EXPECT_TRUE(owned) << "the window belongs to the modal one while it runs";
    EXPECT_EQ(messages->clicks, QStringList{QStringLiteral("lblLink")}) << "the modal window does not block it";
    ASSERT_TRUE(shownWindow);
    EXPECT_TRUE(shownWindow->isVisible()) << "it stays when the modal window ends";
    EXPECT_EQ(shownWindow->windowHandle()->transientParent(), nullptr);
}

TEST_F(RealEvents, AWindowShownOverAModalOneStillTakesClicksWhileAMessageBoxRunsOverBoth)
{
    // A message window a modal window showed, then a box over both (the server's messages come before its
    // refusal): the message window lies above and the user can still close it.
    TProbeForm *modal = probe();
    modal->freeOnClose = false;
    TProbeForm *messages = probe();
    messages->freeOnClose = false;
    bool ownedByBox = false, ownedAgain = false;
    // The steps nest: the modal window runs, its callback shows the message window and opens the
    // box, and the inner callback acts while the box runs. Each callback is armed before the call
    // that blocks, MessageDlg or ShowModal.
    when([modal] { return re::IsWindowShown(modal); },
         [&] {
             messages->Show();
             re::ProcessPending();
             when([] { return findDialog<QMessageBox>() != nullptr; },
                  [&] {
                      QMessageBox *box = findDialog<QMessageBox>();
                      QWindow *handle = re::WindowOf(messages)->windowHandle();
                      ownedByBox = handle->transientParent() == box->windowHandle();
                      re::Click(messages->label);
                      re::ProcessPending();
                      // Answers the box, which lets MessageDlg return to the outer callback.
                      box->accept();
                  },
                  "the box");
             MessageDlg(QStringLiteral("Отказ"), mtError, mbOKOnly, 0);
             // Has to be read after the box is gone and before the modal result is set, the short
             // span in which the modal window is again the one on top.
             ownedAgain = re::WindowOf(messages)->windowHandle()->transientParent() == re::TopWindowOf(modal);
             modal->SetModalResult(mrOk);
         },
         "the modal window");
    EXPECT_EQ(modal->ShowModal(), mrOk);
    EXPECT_TRUE(ownedByBox) << "the window belongs to the box while it runs";
    EXPECT_EQ(messages->clicks, QStringList{QStringLiteral("lblLink")}) << "the box does not block it";
    EXPECT_TRUE(ownedAgain) << "once the box is answered it belongs to the modal window again";
}

// --- the idle step ---

TEST_F(RealEvents, AfterAClickTheActionsUpdateAsWhenTheProgramIdles)
{
    // The program's loop idles once the click's events have run: the actions' update handlers carry the new state
    // to the buttons linked to them before the user looks again.
    TProbeForm *f = probe();
    auto *agree = f->add<TCheckBox>("cbAgree", 220, 60, 120, 24);
    agree->SetCaption(QStringLiteral("Съгласен съм"));
    auto *list = new TActionList(f);
    auto *save = new TAction(f);
    save->SetActionList(list);
    save->SetCaption(QStringLiteral("Запис"));
    int updates = 0;
    // Runs when the program idles and copies the tick of the check box to the action. The button
    // is never set directly; it gets its state through the action it is linked to.
    save->OnUpdate = [&](TObject *) {
        ++updates;
        save->SetEnabled(agree->Checked());
    };
    auto *button = f->add<TButton>("btnSave", 220, 100, 100, 26);
    button->SetAction(save);
    f->Show();
    ASSERT_TRUE(waitUntil([f] { return re::IsWindowShown(f); }, "the window on the screen"));
    EXPECT_GT(updates, 0) << "the waits let the program idle";
    QWidget *saveWidget = TQtUIService::WidgetOf(button);
    ASSERT_NE(saveWidget, nullptr);
    // The box starts unticked, so the first idle step has already disabled the action and with it
    // the button.
    EXPECT_FALSE(saveWidget->isEnabled());
    ASSERT_TRUE(re::Click(agree));
    re::ProcessPending();
    EXPECT_TRUE(agree->Checked());
    EXPECT_TRUE(save->Enabled());
    EXPECT_TRUE(saveWidget->isEnabled()) << "the button follows its action once the program idles";
    ASSERT_TRUE(re::Click(agree));
    re::ProcessPending();
    EXPECT_FALSE(saveWidget->isEnabled());
    // A quiet program idles once per batch of events, not on every turn of the loop.
    const int quiet = updates;
    // Idling on every turn would add about 20 updates here; at most two are allowed, for events
    // that were still on their way.
    for (int i = 0; i < 20; ++i) re::ProcessPending();
    EXPECT_LE(updates - quiet, 2);
}

// --- logs and selections ---

struct LogCase {
    const char *name;
    bool readOnly;
    bool enabled;
    // Whether the view is expected to move to the end as lines are added: true for the read-only
    // and the disabled memo, false for the one the user can edit.
    bool followsEnd;
};

class RealEventsLog : public RealEvents, public ::testing::WithParamInterface<LogCase> {};

TEST_P(RealEventsLog, ALogKeepsItsLastLineInViewAsLinesCome)
{
    const LogCase c = GetParam();
    TProbeForm *f = probe();
    auto *log = f->add<TMemo>("mmLog", 220, 60, 130, 80);
    log->SetReadOnly(c.readOnly);
    log->SetEnabled(c.enabled);
    f->Show();
    re::ProcessPending();
    auto *area = qobject_cast<QAbstractScrollArea *>(TQtUIService::WidgetOf(log));
    ASSERT_NE(area, nullptr);
    // Events run after each line, as when a log grows while the user watches, and not once after
    // all forty.
    for (int i = 1; i <= 40; ++i) {
        log->Lines()->Add(QStringLiteral("Ред %1").arg(i));
        re::ProcessPending();
    }
    QScrollBar *bar = area->verticalScrollBar();
    // Guards the checks below: with nothing to scroll, value and maximum would both be 0 and the
    // last line would seem to be in view.
    ASSERT_GT(bar->maximum(), 0) << "more lines than the memo shows";
    if (c.followsEnd) {
        EXPECT_EQ(bar->value(), bar->maximum()) << "the last line is in view";
    } else {
        EXPECT_LT(bar->value(), bar->maximum());
    }
    EXPECT_TRUE(bar->isEnabled()) << "the user can scroll it";
    // In a disabled memo the viewport carries the disabled state while the scroll bar stays
    // enabled, so the text takes no input but can still be scrolled.
    EXPECT_EQ(area->viewport()->isEnabled(), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Memos, RealEventsLog,
                         ::testing::Values(LogCase{"ReadOnly", true, true, true},
                                           LogCase{"Disabled", false, false, true},
                                           LogCase{"Editable", false, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RealEvents, ASelectedRowIsReadableWhileItsWindowIsInactive)
{
    TProbeForm *f = probe();
    auto *list = f->add<TListBox>("lbItems", 220, 60, 130, 90);
    for (const char *s : {"Първи", "Втори", "Трети"}) list->Items()->Add(QString::fromUtf8(s));
    // Index 1 is the second row, the same one that item(1) fetches from the widget below.
    list->SetItemIndex(1);
    f->Show();
    re::ProcessPending();
    TProbeForm *other = probe();
    other->Show();
    ASSERT_TRUE(waitUntil([other] { return re::ActiveWindowForm() == other; }, "another window active"));
    auto *view = qobject_cast<QListWidget *>(TQtUIService::WidgetOf(list));
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->isActiveWindow());
    const QRect row = view->visualItemRect(view->item(1));
    // Grabs the viewport and not the whole list, because visualItemRect gives its rectangle in
    // viewport coordinates.
    const QImage img = view->viewport()->grab().toImage();
    save(img, QStringLiteral("real_events_inactive_selection"));
    // Sampled near the right end of the row at half its height, beyond the short text, so it gives
    // the highlight colour and not a letter.
    const QColor background = img.pixelColor(row.right() - 2, row.center().y());
    int contrast = 0;
    // Takes the largest grey difference between the background and the row's pixels, on a scale of
    // 0 to 255. White text (255) on a highlight of grey 100 gives 155 and passes; text of grey 180
    // gives 80 and fails.
    for (int x = row.left(); x < row.right(); ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            contrast = qMax(contrast, qAbs(qGray(img.pixel(x, y)) - qGray(background.rgb())));
    EXPECT_GT(contrast, 100) << "the text of the selected row stands out from its highlight";
    // Compares with the Active colour group although the window is inactive, so a paler inactive
    // highlight would fail even if the text were readable.
    EXPECT_EQ(background, view->palette().color(QPalette::Active, QPalette::Highlight))
        << "the selection keeps the active colours";
}

}   // namespace
}
