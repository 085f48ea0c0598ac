// Real window events for renderer tests: the Qt windows of the model's forms driven as a user drives them, through
// the window-system layer (qt/QtUserInput.h: input a modal window blocks as it blocks the user), with the event
// loop running. What a test checks is what a user would see: which window is in front, which is visible.
//
// "At once" is before the event loop next waits: ProcessPending() runs the events pending now and those they post,
// then lets the application idle once, as the program's loop does when it has nothing left to run (the idle step:
// the actions' update handlers and the application's OnIdle), and never waits for more. RunEventLoop() is the
// loop the waits of the kit turn: it waits for events as the program's loop does, so the program idles there too.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/qwindowdefs.h>
#include <Qt>

class QAbstractItemView;
class QModelIndex;
class QTabBar;
class QWidget;
class QWindow;
class TControl;
class TCustomForm;

namespace realevents {

// Runs the pending events (and the deferred work and frees they post), then the idle step the program's loop runs
// once nothing is left, and what that posts, without waiting for new events.
void ProcessPending();
// One turn of the event loop as the program's own loop turns it: it waits for events (for ms at most) and, before
// it waits, the application idles (the idle step) when events came since it last did.
void RunEventLoop(int ms);

// The form's window as the user sees it: its top-level window or its MDI sub-window (nullptr when it has none).
QWidget *WindowOf(const TCustomForm *form);
// The form's window exists and is shown.
bool IsWindowShown(const TCustomForm *form);
// Waits (events running, 15 s at most) until the form's top-level window is shown and its place and size have come to
// rest: under a window manager a window the program sizes (the main window opens maximised, then a case sizes it) is
// sized by the manager a moment later, and a click computed before that lands elsewhere. True once at rest for 400 ms
// (at once where no window manager places windows).
bool WaitWindowSettled(const TCustomForm *form);
// The form whose window is the active top-level window (the window system's active window).
TCustomForm *ActiveWindowForm();
// The form whose sub-window is the active one of the MDI area of mdiForm's window.
TCustomForm *FrontMdiChild(const TCustomForm *mdiForm);
// The form whose window the user sees in front: the active top-level window's form, or, when that is the MDI form,
// its active sub-window's form when it has one.
TCustomForm *FormInFront();

// Presses the window's close button: an MDI child's sub-window closes as by its title bar's button; a top-level
// window gets the close event the window system sends for its frame's button. False when the form has no window.
bool PressCloseButton(const TCustomForm *form);

// The model control of the form by its name (nullptr when there is none).
TControl *FindControl(const TCustomForm *form, const QString &name);
// A left click (or a double click) in the middle of the control's widget, through the window-system layer of its
// window, once the display shows the window (a few seconds at most) and the scrolled areas it lies in show the spot
// (a user scrolls to it first). False (and nothing pressed) when the control has no visible widget.
bool Click(const TControl *control, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool DoubleClick(const TControl *control);
// The widget brought whole into view as a user scrolls to it: each scrolled area it lies in (a form taller than its
// window, a header page above a card's lines) scrolled until it shows the widget whole, once the display shows its
// window. False when that cannot be (the widget larger than an area's view, or not shown).
bool ScrollIntoView(QWidget *widget);
// A left click at a point of a widget, through the window-system layer, once the display shows its window and the
// spot is scrolled into view.
bool ClickWidget(QWidget *widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool ClickWidget(QWidget *widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A click on the cell of the view as a user clicks it: the cell scrolled into the view until it stays there (a window
// just sized lays its grid out again and scrolls it back), then clicked in the middle of the part the viewport shows
// (a wide column may show in part only). False when the cell never comes into view.
bool ClickCell(QAbstractItemView *view, const QModelIndex &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A click on the tab of the bar as a user clicks it: a form taller than its window scrolls, and the user scrolls the
// tabs into view first (the form's scroll area brought to them), then clicks the tab; true once it is the current one
// (15 s at most).
bool ClickTab(QTabBar *bar, int index);
// A drag with the left button through the window-system layer: pressed at the first point of the widget, moved
// through the others in turn and let go at the last, the pending events run after each step. False (and nothing
// pressed) when the widget is not shown or the path is empty.
bool DragWidget(QWidget *widget, const QList<QPoint> &path);

// Presses and releases a key in the form's top-level window (an MDI child's: its main window), as the keyboard
// does: it goes to the focused widget, or to the window when none has the focus. `text` is what the key types.
bool PressKey(const TCustomForm *form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString &text = QString());

// The form's top-level QWindow (an MDI child's: its main window's).
QWindow *TopWindowOf(const TCustomForm *form);

// The window-manager tests (label xvfb): points the run at the virtual display the label's CTest fixture started
// (its folder named by CORVAN_XVFB_DIR) on the xcb platform, before the QApplication is made; false when there is
// none (the test was not run through ctest).
bool UseVirtualDisplay();
// The client windows from bottom to top, as the window manager stacks them (_NET_CLIENT_LIST_STACKING).
QList<WId> StackingOrder();
// Whether the window manager shows the top-level window maximised (_NET_WM_STATE on the X display; elsewhere,
// where no window manager answers, the window's own state).
bool MaximizedByWindowManager(const QWidget *window);

}   // namespace realevents
