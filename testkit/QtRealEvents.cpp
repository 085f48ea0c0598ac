#include "testkit/QtRealEvents.h"

#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/qt/QtWindow.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/Forms.h"

#include <cstdio>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QWidget>

namespace realevents {

void ProcessPending()
{
    qtinput::ProcessPending();
    // With nothing left to run, the program's loop is about to wait: the application idles, and what its idle
    // handlers post runs.
    RunEventLoop(0);
    qtinput::ProcessPending();
}

void RunEventLoop(int ms)
{
    // The loop is told it may wait, as the program's is, so the event dispatcher announces the wait and the idle
    // step is posted before it (the UI service's idle step follows that announcement). A timer ends a wait of ms;
    // a turn that must not wait is woken at once, with no event of its own (an event would count as one the
    // program idles after).
    QTimer wake;
    if (ms > 0) {
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(ms);
    } else if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->wakeUp();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

QWidget *WindowOf(const TCustomForm *form)
{
    return qtinput::WindowOf(form);
}

bool IsWindowShown(const TCustomForm *form)
{
    // On the screen: shown and drawn by the display (mapped and placed by the window manager), as a user sees it
    // before clicking into it.
    QWidget *w = WindowOf(form);
    QWindow *handle = w ? w->window()->windowHandle() : nullptr;
    return w && w->isVisible() && handle && handle->isExposed();
}

bool WaitWindowSettled(const TCustomForm *form)
{
    QWidget *w = WindowOf(form);
    QWidget *top = w ? w->window() : nullptr;
    if (!top) return false;
    const bool managed = QGuiApplication::platformName() == QLatin1String("xcb");
    const QDeadlineTimer until(15000);
    QRect last;
    QDeadlineTimer quiet(400);
    while (!until.hasExpired()) {
        RunEventLoop(20);
        QWindow *handle = top->windowHandle();
        if (!top->isVisible() || !handle || !handle->isExposed()) continue;
        // The manager's frame is known once it has taken the window in (its frame extents set).
        if (managed && handle->frameMargins().isNull()) continue;
        const QRect now = top->frameGeometry().united(top->geometry());
        if (now != last) {
            last = now;
            quiet = QDeadlineTimer(managed ? 400 : 0);
        } else if (quiet.hasExpired()) {
            ProcessPending();
            return true;
        }
    }
    return false;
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
    return sub && sub->isVisible() ? FormOfWidget(sub) : nullptr;
}

TCustomForm *FormInFront()
{
    return qtinput::FormInFront();
}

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
    return dynamic_cast<TControl *>(const_cast<TCustomForm *>(form)->FindComponent(name));
}

QWindow *TopWindowOf(const TCustomForm *form)
{
    return qtinput::TopWindowOf(form);
}

namespace {
// A user clicks into a window once the display shows it: a message box found by its buttons may not be mapped yet.
// Waits (events running, a few seconds at most) until the widget's window is shown and exposed.
bool onScreen(QWidget *widget)
{
    if (!widget) return false;
    QDeadlineTimer deadline(3000);
    for (;;) {
        QWidget *top = widget->window();
        QWindow *handle = top->windowHandle();
        if (top->isVisible() && handle && handle->isExposed()) return true;
        if (deadline.hasExpired()) return false;
        RunEventLoop(20);
    }
}

// A user scrolls what he clicks or reads into view first: each scrolled area the part of the widget lies in (a form
// taller than its window, a header page above a card's lines) is brought to it, until every one shows it whole (a
// few seconds at most). True when they do.
bool intoView(QWidget *widget, const QRect &part)
{
    QDeadlineTimer deadline(3000);
    for (;;) {
        bool shown = true;
        for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(p);
            if (!area || !area->widget() || !area->widget()->isAncestorOf(widget)) continue;
            const QRect inView(widget->mapTo(area->viewport(), part.topLeft()), part.size());
            if (area->viewport()->rect().contains(inView)) continue;
            shown = false;
            const QPoint centre = widget->mapTo(area->widget(), part.center());
            area->ensureVisible(centre.x(), centre.y(), part.width() / 2 + 4, part.height() / 2 + 4);
        }
        if (shown) return true;
        if (deadline.hasExpired()) return false;
        RunEventLoop(20);
    }
}
}   // namespace

bool ScrollIntoView(QWidget *widget)
{
    return widget && onScreen(widget) && intoView(widget, widget->rect());
}

bool ClickWidget(QWidget *widget, QPoint at, Qt::KeyboardModifiers modifiers)
{
    if (!onScreen(widget)) return false;
    intoView(widget, QRect(at, QSize(1, 1)));
    return qtinput::Click(TQtSpot{widget, QRect(at, QSize(1, 1))}, Qt::LeftButton, modifiers);
}

bool ClickCell(QAbstractItemView *view, const QModelIndex &at, Qt::KeyboardModifiers modifiers)
{
    if (!view || !at.isValid() || !onScreen(view)) return false;
    const QDeadlineTimer until(5000);
    int stayed = 0;
    QRect cell;
    while (stayed < 2) {
        cell = view->visualRect(at).intersected(view->viewport()->rect());
        if (cell.isEmpty() || !view->viewport()->rect().contains(cell.center())) {
            stayed = 0;
            if (until.hasExpired()) return false;
            view->scrollTo(at);
            RunEventLoop(10);
            continue;
        }
        ++stayed;
        ProcessPending();
    }
    const bool clicked = ClickWidget(view->viewport(), cell.center(), modifiers);
    ProcessPending();
    return clicked;
}

bool ClickTab(QTabBar *bar, int index)
{
    if (!bar || index < 0 || index >= bar->count() || !onScreen(bar)) return false;
    const QDeadlineTimer until(15000);
    while (!bar->visibleRegion().contains(bar->tabRect(index).center())) {
        if (until.hasExpired()) return false;
        for (QWidget *p = bar->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p)) area->ensureWidgetVisible(bar, 0, 0);
        RunEventLoop(20);
    }
    if (!ClickWidget(bar, bar->tabRect(index).center())) return false;
    while (bar->currentIndex() != index) {
        if (until.hasExpired()) return false;
        RunEventLoop(20);
    }
    ProcessPending();
    return true;
}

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
    if (!onScreen(widget)) return false;
    intoView(widget, QRect(widget->rect().center(), QSize(1, 1)));
    return qtinput::Click(TQtSpot{widget, widget->rect()}, Qt::LeftButton, modifiers);
}

bool Click(const TControl *control, Qt::KeyboardModifiers modifiers)
{
    const TQtSpot spot = qtinput::SpotOfControl(control);
    if (!onScreen(spot.widget)) return false;
    intoView(spot.widget, QRect(spot.Center(), QSize(1, 1)));
    return qtinput::Click(qtinput::SpotOfControl(control), Qt::LeftButton, modifiers);
}

bool DoubleClick(const TControl *control)
{
    const TQtSpot spot = qtinput::SpotOfControl(control);
    if (!onScreen(spot.widget)) return false;
    intoView(spot.widget, QRect(spot.Center(), QSize(1, 1)));
    return qtinput::DoubleClick(qtinput::SpotOfControl(control));
}

bool PressKey(const TCustomForm *form, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    QWindow *window = TopWindowOf(form);
    // Keys reach the window in front. Under a window manager a window just shown is made active a moment later, and
    // a user types once it is in front: wait for that (not when a modal window of another holds the keys).
    if (window && window->isExposed() && QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QDeadlineTimer until(2000);
        while (QGuiApplication::focusWindow() != window && !until.hasExpired()) {
            const QWindow *modal = QGuiApplication::modalWindow();
            if (modal && modal != window) break;
            RunEventLoop(10);
        }
    }
    return qtinput::PressKey(window, key, modifiers, text.isEmpty() ? QString() : text);
}

bool UseVirtualDisplay()
{
    static const bool found = [] {
        QString dir = qEnvironmentVariable("CORVAN_XVFB_DIR");
        if (dir.isEmpty()) return false;
        // A display started by hand for the folder, or else one of this program's own (CORVAN_XVFB_START names
        // the script that starts it and stops it when the program has ended).
        if (!QFile::exists(dir + QStringLiteral("/display"))) {
            const QString start = qEnvironmentVariable("CORVAN_XVFB_START");
            if (start.isEmpty()) return false;
            dir += QStringLiteral("/%1").arg(QCoreApplication::applicationPid());
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QStringLiteral("bash"), {start, dir, QString::number(QCoreApplication::applicationPid())});
            if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                std::fprintf(stderr, "the virtual display in %s did not start\n", qPrintable(dir));
                return false;
            }
        }
        QFile file(dir + QStringLiteral("/display"));
        if (!file.open(QIODevice::ReadOnly)) return false;
        qputenv("DISPLAY", file.readAll().trimmed());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }();
    return found;
}

QList<WId> StackingOrder()
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    p.waitForFinished(5000);
    QList<WId> out;
    const QString text = QString::fromLatin1(p.readAllStandardOutput());
    for (const QString &part : text.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(WId(part.trimmed().toULongLong(nullptr, 16)));
    return out;
}

bool MaximizedByWindowManager(const QWidget *window)
{
    if (!window) return false;
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return window->isMaximized();
    QProcess p;
    p.start(QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_STATE")});
    p.waitForFinished(5000);
    const QString text = QString::fromLatin1(p.readAllStandardOutput());
    return text.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
        text.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

}   // namespace realevents
