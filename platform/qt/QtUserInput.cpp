#include "platform/qt/QtUserInput.h"

#include "platform/qt/QtUIService.h"
#include "platform/qt/QtWindow.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComplex>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

// The window-system layer's entry points for input that does not come from the platform plugin (exported by
// QtGui; they hand the event to the toolkit as the plugin does, delivered at once).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *w, QEvent::Type t, int k, Qt::KeyboardModifiers mods, const QString &text,
                                    bool autorep, ushort count);
QT_END_NAMESPACE

bool TQtSpot::IsValid() const
{
    return widget && widget->isVisible() && !rect.intersected(widget->rect()).isEmpty();
}

QPoint TQtSpot::Center() const
{
    return widget ? rect.intersected(widget->rect()).center() : rect.center();
}

namespace qtinput {

namespace {

// The input's own clock (milliseconds): far from the values real input and other synthesised input use, and one
// double-click interval on after every click, so two clicks make a double click only when asked for.
int g_clock = 1 << 30;

int doubleClickGap()
{
    return QApplication::doubleClickInterval() + 1;
}

// Sends one mouse event at the point of the widget through its top-level window.
void mouse(QWidget *widget, QPoint at, Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
           Qt::KeyboardModifiers modifiers)
{
    QWidget *top = widget->window();
    QWindow *handle = top->windowHandle();
    if (!handle) return;
    const QPoint local = widget->mapTo(top, at);
    g_clock += 1;
    qt_handleMouseEvent(handle, QPointF(local), QPointF(handle->mapToGlobal(local)), state, button, type, modifiers,
                        g_clock);
    QCoreApplication::processEvents();
}

// The item of a node: the tree widget mirrors the model's nodes in their order, so the node's path of child
// indexes leads to its item (checked by its text).
QTreeWidgetItem *itemOf(QTreeWidget *view, const TTreeNode *node)
{
    QList<int> path;
    for (const TTreeNode *n = node; n; n = n->Parent()) path.prepend(n->Index());
    QTreeWidgetItem *item = nullptr;
    for (int index : path) {
        item = item ? item->child(index) : view->topLevelItem(index);
        if (!item) return nullptr;
    }
    return item && item->text(0) == node->Text() ? item : nullptr;
}

QTabBar *tabBarOf(const TTabSet *tabs)
{
    return tabs ? qobject_cast<QTabBar *>(TQtUIService::WidgetOf(tabs)) : nullptr;
}

// The close button on a sub-window's title bar, laid out as the sub-window lays out its title bar (a maximised
// sub-window keeps its title bar: the main window is no main-window widget that could take its buttons).
TQtSpot titleBarCloseButton(QMdiSubWindow *sub)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState();
    opt.text = sub->windowTitle();
    opt.icon = sub->windowIcon();
    QStyle *style = sub->style();
    const bool border = !style->styleHint(QStyle::SH_TitleBar_NoBorder, &opt, sub);
    const int frame = border ? 4 : 0;
    const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub) + (border ? 4 : 0) - frame;
    opt.rect = QRect(frame, frame, sub->width() - 2 * frame, height);
    return {sub, style->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub)};
}

// What a key types on a Latin keyboard when the caller names no text: its letter, digit or sign (a letter in
// upper case with Shift, a control character with Ctrl), and the control characters of Escape, Enter, Tab,
// Backspace and Delete.
QString keyText(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Delete:
        return QStringLiteral("\x7f");
    default:
        break;
    }
    if (key < Qt::Key_Space || key > Qt::Key_AsciiTilde) return QString();
    QChar c{char16_t(key)};
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        if (modifiers & Qt::ControlModifier) return QString(QChar(char16_t(key - Qt::Key_A + 1)));
        if (!(modifiers & Qt::ShiftModifier)) c = c.toLower();
    }
    return QString(c);
}

}   // namespace

void ProcessPending()
{
    // A few passes: an event handled now may post another (a deferred free, a window's deletion), which a user
    // sees go with the first one. None of them waits for new events.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TQtSpot SpotOfControl(const TControl *control)
{
    QWidget *w = control ? TQtUIService::WidgetOf(control) : nullptr;
    if (!w) return {};
    return {w, w->rect()};
}

TQtSpot SpotOfTreeNode(const TTreeNode *node)
{
    auto *view = node ? qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(node->TreeView())) : nullptr;
    QTreeWidgetItem *item = view ? itemOf(view, node) : nullptr;
    if (!item) return {};
    view->scrollToItem(item);   // opens the collapsed parents too
    return {view->viewport(), view->visualItemRect(item).intersected(view->viewport()->rect())};
}

TQtSpot SpotOfRow(const TControl *control, int row)
{
    QWidget *w = control ? TQtUIService::WidgetOf(control) : nullptr;
    auto *view = qobject_cast<QAbstractItemView *>(w);
    if (!view && w) view = w->findChild<QAbstractItemView *>();
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model || model->rowCount(view->rootIndex()) == 0) return {};
    if (row < 0) row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    const QModelIndex index = model->index(row, 0, view->rootIndex());
    if (!index.isValid()) return {};
    view->scrollTo(index);
    return {view->viewport(), view->visualRect(index).intersected(view->viewport()->rect())};
}

TQtSpot SpotOfTab(const TTabSet *tabs, int index)
{
    QTabBar *bar = tabBarOf(tabs);
    if (!bar || index < 0 || index >= bar->count()) return {};
    return {bar, bar->tabRect(index)};
}

TQtSpot SpotOfTabCloseButton(const TTabSet *tabs, int index)
{
    QTabBar *bar = tabBarOf(tabs);
    if (!bar || index < 0 || index >= bar->count()) return {};
    for (QTabBar::ButtonPosition side : {QTabBar::RightSide, QTabBar::LeftSide})
        if (auto *button = qobject_cast<QAbstractButton *>(bar->tabButton(index, side)))
            return {button, button->rect()};
    return {};
}

TQtSpot SpotOfCloseButton(const TCustomForm *form)
{
    TQtWindow *w = form ? WindowOfForm(form) : nullptr;
    QMdiSubWindow *sub = w ? w->SubWindow() : nullptr;
    if (!sub || !sub->isVisible()) return {};
    return titleBarCloseButton(sub);
}

int ShownTabCount(const TTabSet *tabs)
{
    QTabBar *bar = tabBarOf(tabs);
    return bar ? bar->count() : -1;
}

bool Click(const TQtSpot &spot, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!spot.IsValid() || !spot.widget->window()->windowHandle()) return false;
    QPointer<QWidget> w = spot.widget;
    const QPoint at = spot.Center();
    mouse(w, at, button, button, QEvent::MouseButtonPress, modifiers);
    if (w) mouse(w, at, Qt::NoButton, button, QEvent::MouseButtonRelease, modifiers);
    g_clock += doubleClickGap();
    return true;
}

bool DoubleClick(const TQtSpot &spot, Qt::KeyboardModifiers modifiers)
{
    if (!spot.IsValid() || !spot.widget->window()->windowHandle()) return false;
    QPointer<QWidget> w = spot.widget;
    const QPoint at = spot.Center();
    for (int press = 0; press < 2 && w; ++press) {
        mouse(w, at, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, modifiers);
        if (w) mouse(w, at, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, modifiers);
    }
    g_clock += doubleClickGap();
    return true;
}

bool PressKey(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (!window) return false;
    QPointer<QWindow> w(window);
    const QString typed = text.isNull() ? keyText(key, modifiers) : text;
    qt_handleKeyEvent(w, QEvent::KeyPress, key, modifiers, typed, false, 1);
    QCoreApplication::processEvents();
    if (w) qt_handleKeyEvent(w, QEvent::KeyRelease, key, modifiers, typed, false, 1);
    QCoreApplication::processEvents();
    return true;
}

bool KeyDown(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!window) return false;
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, QString(), false, 1);
    QCoreApplication::processEvents();
    return true;
}

bool KeyUp(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!window) return false;
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, QString(), false, 1);
    QCoreApplication::processEvents();
    return true;
}

QWidget *WindowOf(const TCustomForm *form)
{
    TQtWindow *w = form ? WindowOfForm(form) : nullptr;
    if (!w) return nullptr;
    if (QMdiSubWindow *sub = w->SubWindow()) return sub;
    return TQtUIService::WindowOf(form);
}

QWindow *TopWindowOf(const TCustomForm *form)
{
    QWidget *w = WindowOf(form);
    return w ? w->window()->windowHandle() : nullptr;
}

TCustomForm *FormInFront()
{
    TCustomForm *active = FormOfWidget(QApplication::activeWindow());
    if (active && active->FormStyle() == fsMDIForm) {
        TQtWindow *w = WindowOfForm(active);
        QMdiArea *area = w ? w->MdiArea() : nullptr;
        QMdiSubWindow *sub = area ? area->activeSubWindow() : nullptr;
        if (sub && sub->isVisible())
            if (TCustomForm *child = FormOfWidget(sub)) return child;
    }
    return active;
}

bool PressCloseButton(const TCustomForm *form)
{
    QWidget *w = form ? WindowOf(form) : nullptr;
    if (!w || !w->isVisible()) return false;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) {
        sub->close();   // what the sub-window's close button does
        return true;
    }
    QWindow *handle = w->windowHandle();
    if (!handle) return false;
    // The window system's close request for the frame's button arrives as a close event of the window.
    QCloseEvent close;
    QCoreApplication::sendEvent(handle, &close);
    return true;
}

}   // namespace qtinput
