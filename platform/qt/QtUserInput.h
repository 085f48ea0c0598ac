// A user's input on the renderer's windows, for code that drives the running program as a user does (the client's
// walk, the renderer tests): where a control, a tree node, a tab, a tab's close button or a screen's close button
// is on screen, and mouse clicks and keys delivered there through the window-system layer, the way the window
// system hands a user's input to the toolkit. So a modal window blocks them as it blocks the user, a press moves
// the focus and activates a sub-window, a double click is two presses in quick succession.
//
// Nothing here waits: a click returns once the toolkit has handled it (a modal window it opens runs inside), and
// ProcessPending() runs what the input posted (deferred frees, a window's deletion) without waiting for more.
#pragma once

#include "platform/qt/QtExport.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>

class QWidget;
class QWindow;
class TControl;
class TCustomForm;
class TTabSet;
class TTreeNode;

// A place the user can point at: a widget and a rectangle in its coordinates.
struct CORVAN_QT_API TQtSpot {
    QPointer<QWidget> widget;
    QRect rect;
    // The widget is shown and some of the rectangle lies inside it.
    bool IsValid() const;
    // The middle of the part of the rectangle inside the widget.
    QPoint Center() const;
};

namespace qtinput {

// Runs the pending events (and the deferred work and frees they post) without waiting for new ones.
CORVAN_QT_API void ProcessPending();

// The whole widget of a control of a shown form (an invalid spot when it has none or it is hidden).
CORVAN_QT_API TQtSpot SpotOfControl(const TControl *control);
// A node's row in its tree, scrolled into view (a collapsed parent is opened, as the user opens it to reach it).
CORVAN_QT_API TQtSpot SpotOfTreeNode(const TTreeNode *node);
// A tab of a tab set, and its close button (invalid when the tabs have no close buttons).
CORVAN_QT_API TQtSpot SpotOfTab(const TTabSet *tabs, int index);
CORVAN_QT_API TQtSpot SpotOfTabCloseButton(const TTabSet *tabs, int index);
// A row of a list, tree or grid control (the first cell of the row; row -1: the current row, else the first),
// scrolled into view.
CORVAN_QT_API TQtSpot SpotOfRow(const TControl *control, int row = -1);
// The close button on the title bar of an MDI child's window (also while it is maximised). A window of its own has
// its close button on the window manager's frame, which a program cannot press: invalid.
CORVAN_QT_API TQtSpot SpotOfCloseButton(const TCustomForm *form);
// The number of tabs the tab set's widget shows (-1 when it has none).
CORVAN_QT_API int ShownTabCount(const TTabSet *tabs);

// A press and release of the button in the middle of the spot; false (and nothing sent) for an invalid spot.
CORVAN_QT_API bool Click(const TQtSpot &spot, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Two quick left clicks in the middle of the spot (the toolkit makes the second press a double click).
CORVAN_QT_API bool DoubleClick(const TQtSpot &spot, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key pressed and released in the window: it goes to the focused widget, or to the window when none has the
// focus. `text` is what the key types; a null text: what the key types on a Latin keyboard (Escape, Enter, Tab,
// Backspace and Delete their control characters).
CORVAN_QT_API bool PressKey(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                            const QString &text = QString());
// A key that goes down and stays down (a modifier held), and its release; no text.
CORVAN_QT_API bool KeyDown(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
CORVAN_QT_API bool KeyUp(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The form's window as the user sees it: its top-level window or its MDI sub-window (nullptr when it has none).
CORVAN_QT_API QWidget *WindowOf(const TCustomForm *form);
// The window's close button as the user presses it: an MDI child's sub-window closes as by its title bar's button;
// a window of its own gets the close request the window system sends for its frame's button. False when the form
// shows no window.
CORVAN_QT_API bool PressCloseButton(const TCustomForm *form);
// The form's top-level window (an MDI child's: its main window's).
CORVAN_QT_API QWindow *TopWindowOf(const TCustomForm *form);
// The form whose window the user sees in front: the active top-level window's form, or, when that is an MDI form
// with an active shown sub-window, that sub-window's form (nullptr when no window of a form is active).
CORVAN_QT_API TCustomForm *FormInFront();

}   // namespace qtinput
