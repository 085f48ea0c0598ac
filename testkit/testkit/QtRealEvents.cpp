/*
 * Drives forms the way a user does, by sending mouse, key and close events to the native window
 * instead of calling handlers. A form or control is first resolved to its Qt widget, then to the
 * top-level QWindow that receives the event, with points mapped into that window's coordinates.
 * The bool results tell whether the event could be sent, not what the program did with it. Apart
 * from DragWidget, the senders leave posted follow-up work to a later ProcessPending.
 */
#include "testkit/QtRealEvents.h"

#include "qt/QtUIService.h"
#include "qt/QtWindow.h"
#include "rtl/Classes.h"
#include "ui/Forms.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QWidget>

namespace realevents {

void ProcessPending()
{
    // A few passes: an event handled now may post another (a deferred free, a window's deletion), which a user
    // sees go with the first one. None of them waits for new events.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Deletions requested with deleteLater can otherwise wait until control returns to an
        // outer event loop, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// For an MDI child this is the sub-window, the frame that is shown, hidden and closed, rather than
// the form's own widget inside it.
QWidget *WindowOf(const TCustomForm *form)
{
    TQtWindow *w = form ? WindowOfForm(form) : nullptr;
    if (!w) return nullptr;
    if (QMdiSubWindow *sub = w->SubWindow()) return sub;
    return TQtUIService::WindowOf(form);
}

bool IsWindowShown(const TCustomForm *form)
{
    QWidget *w = WindowOf(form);
    return w && w->isVisible();
}

TCustomForm *ActiveWindowForm()
{
    return FormOfWidget(QApplication::activeWindow());
}

TCustomForm *FrontMdiChild(const TCustomForm *mdiForm)
{
    TQtWindow *w = mdiForm ? WindowOfForm(mdiForm) : nullptr;
    QMdiArea *area = w ? w->MdiArea() : nullptr;
    QMdiSubWindow *sub = area ? area->activeSubWindow() : nullptr;
    // A hidden sub-window does not count as in front; FormInFront then falls back to the MDI form
    // itself.
    return sub && sub->isVisible() ? FormOfWidget(sub) : nullptr;
}

TCustomForm *FormInFront()
{
    TCustomForm *active = ActiveWindowForm();
    if (active && active->FormStyle() == fsMDIForm)
        if (TCustomForm *child = FrontMdiChild(active)) return child;
    return active;
}

// True means only that the close was requested. The form may still refuse it, so check
// IsWindowShown after ProcessPending.
bool PressCloseButton(const TCustomForm *form)
{
    QWidget *w = WindowOf(form);
    if (!w || !w->isVisible()) return false;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) {
        sub->close();   // what the sub-window's close button does
        return true;
    }
    QWindow *handle = w->windowHandle();
    if (!handle) return false;
    // The window system's close request for the frame's button arrives as a spontaneous close event.
    QCloseEvent close;
    QCoreApplication::sendEvent(handle, &close);
    return true;
}

TControl *FindControl(const TCustomForm *form, const QString &name)
{
    if (!form) return nullptr;
    // A component of that name which is not a TControl gives null, the same as a missing one.
    return dynamic_cast<TControl *>(const_cast<TCustomForm *>(form)->FindComponent(name));
}

QWindow *TopWindowOf(const TCustomForm *form)
{
    QWidget *w = WindowOf(form);
    // An MDI child has no top-level window of its own, so window() leads to the main window's
    // handle.
    return w ? w->window()->windowHandle() : nullptr;
}

bool ClickWidget(QWidget *widget, QPoint at, Qt::KeyboardModifiers modifiers)
{
    if (!widget || !widget->isVisible()) return false;
    QWidget *top = widget->window();
    QWindow *handle = top->windowHandle();
    if (!handle) return false;
    // The window gets the click and Qt picks the widget under the point. With the widget at (10,
    // 20) in its window, the point (3, 4) is sent as (13, 24).
    QTest::mouseClick(handle, Qt::LeftButton, modifiers, widget->mapTo(top, at));
    return true;
}

// A path A, B, C becomes a press at A, moves to B and C, and a release at C; a single point is a
// press and release without a move. Events are processed after each step so that handlers see the
// drag in progress. The widget must live until the end, as each step maps its point through it.
bool DragWidget(QWidget *widget, const QList<QPoint> &path)
{
    if (!widget || !widget->isVisible() || path.isEmpty()) return false;
    QWidget *top = widget->window();
    QWindow *handle = top->windowHandle();
    if (!handle) return false;
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, path.first()));
    ProcessPending();
    for (const QPoint &at : path.mid(1)) {
        QTest::mouseMove(handle, widget->mapTo(top, at));
        ProcessPending();
    }
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, path.last()));
    ProcessPending();
    return true;
}

bool ClickWidget(QWidget *widget, Qt::KeyboardModifiers modifiers)
{
    return widget && ClickWidget(widget, widget->rect().center(), modifiers);
}

bool Click(const TControl *control, Qt::KeyboardModifiers modifiers)
{
    return ClickWidget(TQtUIService::WidgetOf(control), modifiers);
}

bool DoubleClick(const TControl *control)
{
    QWidget *widget = TQtUIService::WidgetOf(control);
    if (!widget || !widget->isVisible()) return false;
    QWidget *top = widget->window();
    QWindow *handle = top->windowHandle();
    if (!handle) return false;
    QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, widget->rect().center()));
    return true;
}

// The form only selects the window; within it, the key goes to the widget that has the focus.
bool PressKey(const TCustomForm *form, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QWindow *handle = TopWindowOf(form);
    if (!handle) return false;
    // Without a text, QTest derives one from the key. A character the key code does not give, such
    // as a Cyrillic letter, must be passed as text.
    if (text.isEmpty())
        QTest::keyClick(handle, key, modifiers);
    else {
        QTest::sendKeyEvent(QTest::Press, handle, key, text, modifiers);
        QTest::sendKeyEvent(QTest::Release, handle, key, text, modifiers);
    }
    return true;
}

}   // namespace realevents
