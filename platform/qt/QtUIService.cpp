#include "platform/qt/QtUIService.h"
#include "platform/qt/QtPeersAdv.h"

#include "platform/ui/Forms.h"
#include "platform/ui/DirectoryPicker.h"
#include "platform/ui/InstalledFonts.h"
#include "platform/ui/KeyCapture.h"
#include "platform/ui/Menus.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtPeersInternal.h"
#include "platform/qt/QtReportPrinters.h"
#include "platform/qt/QtWindow.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QToolTip>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>

namespace {

// The control a widget shows: the nearest peer's control, or the form whose window (top-level window, MDI
// sub-window) the widget is, whichever comes first going outwards.
// The model control whose widget is w or holds it, within w's own window: a window of the toolkit's own (a
// message box, a file dialog) over a form is none of the form's, though the form's window is its parent.
TControl *controlAt(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property("corvanPeer");
        if (v.isValid())
            if (auto *p = static_cast<TQtPeer *>(v.value<void *>())) return p->Control();
        if (w->property("corvanWindow").isValid()) return FormOfWidget(w);
        if (w->isWindow()) break;
    }
    return nullptr;
}

// The peer whose widget is w or holds it.
TQtPeer *peerAt(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property("corvanPeer");
        if (v.isValid())
            if (auto *p = static_cast<TQtPeer *>(v.value<void *>())) return p;
    }
    return nullptr;
}

QWidget *dialogParent()
{
    if (QWidget *w = QApplication::activeModalWidget()) return w;
    if (QWidget *w = QApplication::activeWindow()) return w;
    if (TCustomForm *f = Screen()->ActiveForm())
        if (TQtWindow *win = WindowOfForm(f)) return win->TopWidget();
    return nullptr;
}

// The character a Qt key event types, as the model takes it: printable characters and the control characters of
// Enter, Backspace, Escape and Tab (null for none).
QChar typedChar(const QKeyEvent *ke)
{
    const QString text = ke->text();
    if (text.isEmpty()) return QChar();
    const QChar ch = text[0];
    if (ch.isPrint() || ch == u'\r' || ch == u'\b' || ch == u'\t' || ch.unicode() == 0x1B) return ch;
    return QChar();
}

// The model's key code of a Qt key event (0 for keys the model has no code for). Shift, Control and Alt pressed
// alone are VK_SHIFT, VK_CONTROL and VK_MENU, as the classic run-time gives them.
Word modelKey(const QKeyEvent *ke)
{
    // The numeric keypad's decimal key, whatever character the keyboard layout gives it.
    if ((ke->modifiers() & Qt::KeypadModifier) && (ke->key() == Qt::Key_Period || ke->key() == Qt::Key_Comma))
        return VK_DECIMAL;
    return qtconv::ToVirtualKey(ke->key());
}

bool isModifierKey(Word vk)
{
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU;
}

// The shift state of a key event. A modifier key's own press holds its state and its release no longer does,
// whatever the window system reports (X gives the state from before the event).
TShiftState keyShiftState(const QKeyEvent *ke, Word vk)
{
    TShiftState shift = qtconv::ToShiftState(ke->modifiers());
    const TShiftState own = vk == VK_SHIFT ? ssShift : vk == VK_CONTROL ? ssCtrl : vk == VK_MENU ? ssAlt : 0;
    if (own) shift = ke->type() == QEvent::KeyRelease ? TShiftState(shift & ~own) : TShiftState(shift | own);
    return shift;
}

// The in-cell editor of an item view that w is or lies in (a widget on the view's viewport), or nullptr.
QWidget *cellEditorOf(QWidget *w, QAbstractItemView *&view)
{
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        QWidget *parent = w->parentWidget();
        auto *v = parent ? qobject_cast<QAbstractItemView *>(parent->parentWidget()) : nullptr;
        if (v && parent == v->viewport()) {
            view = v;
            return w;
        }
    }
    return nullptr;
}

// Keys an in-cell editor keeps for its text (the grid's key handler never sees them): deleting and moving
// within the text.
bool editsCellText(Word vk, TShiftState shift)
{
    if (shift & (ssCtrl | ssAlt)) return false;
    return vk == VK_DELETE || vk == VK_BACK || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END;
}

// The keys of a text box of its own: select all, the clipboard's and undo (Ctrl+A, C, V, X, Y, Z). In a cell's editor
// they are the editor's, as in any text box: no command of the window (the main window's Ctrl+A marks every record of
// the grid) takes them from it.
bool editorsOwnKey(Word vk, TShiftState shift)
{
    if (!(shift & ssCtrl) || (shift & ssAlt)) return false;
    return vk == 'A' || vk == 'C' || vk == 'V' || vk == 'X' || vk == 'Y' || vk == 'Z';
}

// Enter and the keys that may run a command (a shortcut): what the cell's editor holds is written into the cell and the editor
// closed first, so the command works on what the user sees (Ctrl+S saves the typed value as the tool bar's button
// does). The clipboard and undo keys, the caret and list keys and F2 and F4 (the editors' own) stay the editor's.
bool commitsCell(Word vk, TShiftState shift)
{
    // Enter ends the typing in every kind of editor (a text with a "..." button too) before the grid's own
    // Enter handling runs.
    if (vk == VK_RETURN) return true;
    if (vk >= VK_F1 && vk <= VK_F12) return vk != VK_F2 && vk != VK_F4;
    if (!(shift & (ssCtrl | ssAlt))) return false;
    const bool letter = vk >= 'A' && vk <= 'Z', digit = vk >= '0' && vk <= '9';
    return digit || (letter && vk != 'A' && vk != 'C' && vk != 'V' && vk != 'X' && vk != 'Y' && vk != 'Z');
}

}   // namespace

struct TQtUIService::Impl : public QObject {
    QHash<int, QPointer<QWidget>> toasts;
    int nextToast = 1;
    bool cursorOverridden = false;

    // The idle step. When the event loop is about to wait and events were delivered since the last step, one
    // step is posted (so it runs as an ordinary event, never inside the dispatcher's signal); it updates the
    // actions of the visible forms (Application()->UpdateActions, OnUpdate and OnIdle). Events the step itself
    // causes (a button repainted) count as new events, so a step whose handlers change nothing is the last
    // one until the next event: the loop never spins. A step is not started inside another one (a handler
    // that opens a modal loop).
    static QEvent::Type idleEventType()
    {
        static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
        return t;
    }
    bool eventsSinceIdle = true;
    bool idlePosted = false;
    bool inIdle = false;

    void aboutToBlock()
    {
        if (!eventsSinceIdle || idlePosted || inIdle) return;
        idlePosted = true;
        QCoreApplication::postEvent(this, new QEvent(idleEventType()), Qt::LowEventPriority);
    }

    bool event(QEvent *e) override
    {
        if (e->type() != idleEventType()) return QObject::event(e);
        idlePosted = false;
        if (inIdle) return true;
        inIdle = true;
        eventsSinceIdle = false;
        try {
            Application()->UpdateActions();
        } catch (...) {
            Application()->HandleException(Application());
        }
        inIdle = false;
        return true;
    }

    // A key event of a model control: translated and handed to the model's key route, the widget getting only
    // what the model's answer leaves to it.
    bool resending = false;
    // The key the model's route passed on to an item view: a view that opens a cell's editor for it hands that
    // same event on to the editor, which the model must not get a second time.
    struct TPassedKey {
        const QEvent *event = nullptr;
        quint64 timestamp = 0;
        int key = 0;
    } passedToView;

    // Drags between controls (Controls.h, namespace dragging). A left press remembers where it was and lets a
    // dmAutomatic control's drag wait; moving the mouse far enough with the button held starts the waiting drag.
    // While it runs, every move goes to the model with the control under the mouse and the point in its own area
    // (a scrolled view's visible area) and the cursor shows whether the drop would be taken; the widgets get no
    // moves and no release (no selecting by dragging, no click). The release drops, Escape cancels. Each mouse
    // event is taken once, where the toolkit first delivers it (it may pass it on to the parents).
    QPoint pressAt;
    QPoint lastMouseAt;
    quint64 lastMouseTime = 0;
    QEvent::Type lastMouseType = QEvent::None;
    bool dragCursor = false;

    void setDragCursor(bool accepted)
    {
        const QCursor cursor(accepted ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
        if (dragCursor) {
            QApplication::changeOverrideCursor(cursor);
        } else {
            QApplication::setOverrideCursor(cursor);
            dragCursor = true;
        }
    }
    void endDrag(bool drop)
    {
        if (dragCursor) QApplication::restoreOverrideCursor();
        dragCursor = false;
        try {
            dragging::Finish(drop);
        } catch (...) {
            Application()->HandleException(Application());
        }
    }
    void dragTo(const QPoint &global)
    {
        QWidget *under = QApplication::widgetAt(global);
        TControl *target = under ? controlAt(under) : nullptr;
        QWidget *area = target ? TQtUIService::WidgetOf(target) : nullptr;
        if (auto *scroll = qobject_cast<QAbstractScrollArea *>(area)) area = scroll->viewport();
        const QPoint at = area ? area->mapFromGlobal(global) : QPoint();
        bool accepted = false;
        try {
            accepted = dragging::MoveTo(area ? target : nullptr, at.x(), at.y());
        } catch (...) {
            Application()->HandleException(Application());
        }
        setDragCursor(accepted);
    }
    bool trackDrag(QObject *watched, QEvent *event)
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress) {
            if (!dragging::SourceControl() || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape) return false;
            endDrag(false);
            return true;
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        // The window's own copy comes first; the widget's is the one followed.
        if (!watched->isWidgetType()) return false;
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint global = me->globalPosition().toPoint();
        // The toolkit hands an event it passes on to a parent as a copy: the same time, kind and place.
        if (lastMouseTime == me->timestamp() && lastMouseType == type && lastMouseAt == global) return false;
        lastMouseTime = me->timestamp();
        lastMouseType = type;
        lastMouseAt = global;
        if (type == QEvent::MouseButtonPress) {
            if (me->button() != Qt::LeftButton) return false;
            if (dragging::SourceControl()) endDrag(false);
            dragging::Finish(false);   // a drag that never started
            pressAt = global;
            auto *w = qobject_cast<QWidget *>(watched);
            if (TControl *c = w ? controlAt(w) : nullptr) dragging::MousePressed(c);
            return false;
        }
        if (type == QEvent::MouseMove) {
            if (!(me->buttons() & Qt::LeftButton)) return false;
            if (!dragging::SourceControl()) {
                if (!dragging::PendingControl()) return false;
                const int threshold =
                    dragging::PendingThreshold() < 0 ? QApplication::startDragDistance() : dragging::PendingThreshold();
                if ((global - pressAt).manhattanLength() < threshold) return false;
                TWeak<TControl> pending(dragging::PendingControl());
                if (TQtPeer *peer = PeerOf(pending.get())) peer->DragStarting(pressAt);
                if (!pending || dragging::PendingControl() != pending.get()) return false;
                try {
                    dragging::StartPending();
                } catch (...) {
                    Application()->HandleException(Application());
                }
                if (!dragging::SourceControl()) return false;
            }
            dragTo(global);
            return true;
        }
        if (me->button() != Qt::LeftButton) return false;
        if (!dragging::SourceControl()) {
            dragging::Finish(false);
            return false;
        }
        dragTo(global);
        endDrag(true);
        return true;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!inIdle && event->type() != idleEventType()) eventsSinceIdle = true;
        if ((dragging::SourceControl() || dragging::PendingControl() || event->type() == QEvent::MouseButtonPress) &&
            trackDrag(watched, event))
            return true;
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        if (resending) return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w) return false;
        // Each key once: at the focused widget, or, in a window without one, at the window (the form takes it).
        if (QWidget *focus = QApplication::focusWidget()) {
            if (w != focus) return false;
        } else if (!w->isWindow() || w != QApplication::activeWindow()) {
            return false;
        }
        if (TWinControl *capture = KeyCaptureTarget()) {
            // Once the keys reach the capturing control's own window, the window system delivers them there itself.
            if (QWidget *into = TQtUIService::WidgetOf(capture); into && into->window() != w->window())
                return captured(static_cast<QKeyEvent *>(event), capture, into);
            else if (into)
                ReleaseKeys(capture);
        }
        TControl *control = controlAt(w);
        TCustomForm *form = control
            ? (dynamic_cast<TCustomForm *>(control) ? static_cast<TCustomForm *>(control) : GetParentForm(control))
            : nullptr;
        if (!form) return false;
        auto *target = dynamic_cast<TWinControl *>(control);
        if (!target) target = form;
        auto *ke = static_cast<QKeyEvent *>(event);
        const Word vk = modelKey(ke);
        const TShiftState shift = keyShiftState(ke, vk);
        if (event->type() == QEvent::KeyRelease) {
            // A held key repeats its key-down only; the release comes once.
            if (!vk || ke->isAutoRepeat()) return false;
            QPointer<QWidget> alive(w);
            target->DispatchKeyUp(vk, shift);
            return !alive;
        }
        const QChar ch = typedChar(ke);
        if (!vk && ch.isNull()) return false;
        if (isModifierKey(vk)) {
            // A modifier alone goes to the form's and the control's key events; the widget still sees it (its
            // own modifier handling) whatever they answer.
            QPointer<QWidget> alive(w);
            target->DispatchKeyDown(vk, shift, QChar());
            return !alive;
        }
        QAbstractItemView *cellView = nullptr;
        QWidget *editor = cellEditorOf(w, cellView);
        if (editor && passedToView.event == event && passedToView.timestamp == ke->timestamp() &&
            passedToView.key == ke->key()) {
            passedToView = {};
            return false;   // the editor the key opened types it
        }
        passedToView = {};
        if (editor) {
            if (editsCellText(vk, shift) || editorsOwnKey(vk, shift)) return false;
            // Esc in a cell's editor drops what was typed and closes the editor; the window stays (the form's own
            // Esc, closing it, comes with the next Esc, once no editor is open).
            if (vk == VK_ESCAPE && !(shift & (ssCtrl | ssAlt | ssShift))) {
                if (QAbstractItemDelegate *delegate = cellView->itemDelegateForIndex(cellView->currentIndex())) {
                    QPointer<QAbstractItemView> view(cellView);
                    emit delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                    if (view) view->setFocus(Qt::OtherFocusReason);
                }
                return true;
            }
            if (commitsCell(vk, shift))
                if (QAbstractItemDelegate *delegate = cellView->itemDelegateForIndex(cellView->currentIndex())) {
                    QPointer<QAbstractItemView> view(cellView);
                    emit delegate->commitData(editor);
                    if (view) emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
                    if (view) view->setFocus(Qt::OtherFocusReason);
                }
        }
        QPointer<QWidget> alive(w);
        const TKeyAnswer answer = target->DispatchKeyDown(vk, shift, ch);
        if (answer.Consumed || !alive) return true;
        if (!editor && qobject_cast<QAbstractItemView *>(w)) passedToView = {event, ke->timestamp(), ke->key()};
        if (answer.Char != ch && !answer.Char.isNull() && answer.Char.isPrint()) {
            // An OnKeyPress handler replaced the character: the widget types the replacement.
            QKeyEvent replaced(QEvent::KeyPress, ke->key(), ke->modifiers(), QString(answer.Char), ke->isAutoRepeat());
            resending = true;
            QApplication::sendEvent(w, &replaced);
            resending = false;
            return true;
        }
        return false;
    }

    // A key while a control captures the keys (KeyCapture.h), pressed in another widget than the control's: the
    // control's key route takes it and its widget types what the route leaves; the widget the key reached gets
    // nothing.
    bool captured(QKeyEvent *ke, TWinControl *capture, QWidget *into)
    {
        // The modifiers alone are not part of a scanned code.
        const Word vk = isModifierKey(modelKey(ke)) ? Word(0) : modelKey(ke);
        const TShiftState shift = qtconv::ToShiftState(ke->modifiers());
        if (ke->type() == QEvent::KeyRelease) {
            if (vk && !ke->isAutoRepeat()) capture->DispatchKeyUp(vk, shift);
            return true;
        }
        const QChar ch = typedChar(ke);
        if (!vk && ch.isNull()) return true;
        QPointer<QWidget> alive(into);
        TWeak<TWinControl> target(capture);
        const TKeyAnswer answer = capture->DispatchKeyDown(vk, shift, ch);
        if (answer.Consumed || !alive || !target) return true;
        QKeyEvent typed(QEvent::KeyPress, ke->key(), ke->modifiers(),
                        answer.Char.isNull() ? ke->text() : QString(answer.Char), ke->isAutoRepeat());
        resending = true;
        QApplication::sendEvent(into, &typed);
        resending = false;
        return true;
    }

    void focusChanged(QWidget *, QWidget *now)
    {
        TQtPeer *peer = peerAt(now);
        auto *wc = peer ? dynamic_cast<TWinControl *>(peer->Control()) : nullptr;
        if (!wc || dynamic_cast<TCustomForm *>(wc)) return;
        TCustomForm *form = GetParentForm(wc);
        if (!form) return;
        TWeak<TCustomForm> weakForm(form);
        // The focus went into another form's window (a click into its contents): that form is the active one
        // before anything the click does.
        if (!form->Active() && form->Visible()) {
            if (TQtWindow *win = WindowOfForm(form)) win->ActivatedByUser();
            if (!weakForm) return;
        }
        if (form->ActiveControl() == wc || !wc->CanFocus()) return;
        // A focus change that the model's own change of its active control sets off (a control entered or left
        // moves the focus on) is not followed: the model's change under way decides where the focus ends, and
        // following it would have the two hand the focus to each other without end.
        static int following = 0;
        if (following > 0) return;
        try {
            ++following;
            struct TDone {
                ~TDone() { --following; }
            } done;
            form->SetActiveControl(wc);
        } catch (...) {
            Application()->HandleException(wc);
        }
        // A refusing OnExit keeps the focus where the model has it.
        if (weakForm && form->ActiveControl() != wc) {
            TWeak<TWinControl> keep(form->ActiveControl());
            QTimer::singleShot(0, this, [keep] {
                if (TQtPeer *p = PeerOf(keep.get()); p && p->FocusTarget())
                    p->FocusTarget()->setFocus(Qt::OtherFocusReason);
            });
        }
    }
};

QCoreApplication *CreateQtApplication(int &argc, char **argv)
{
    if (QCoreApplication *app = QCoreApplication::instance()) return app;
    return new QApplication(argc, argv);
}

TQtUIService::TQtUIService() : d(new Impl)
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterStandardQtPeers();
    }
    InstallQtReportPrinters();   // the report engine prints to the system's printers while this service lives
    // Folders are picked in the toolkit's file dialog in its folder mode: existing folders only.
    SetDirectoryPicker([](const QString &Title, const QString &OkText, QString &Dir) {
        QFileDialog dlg(dialogParent(), Title, Dir);
        dlg.setObjectName(QStringLiteral("DirectoryPicker"));
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        if (!OkText.isEmpty()) dlg.setLabelText(QFileDialog::Accept, OkText);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        Dir = dlg.selectedFiles().first();
        return true;
    });
    // The font families of the toolkit's font database (private faces of the program's own left out).
    SetInstalledFontsProvider([] {
        QStringList families;
        for (const QString &f : QFontDatabase::families())
            if (!QFontDatabase::isPrivateFamily(f)) families << f;
        return families;
    });
    if (qApp) {
        // The model's screen takes the real screen's logical resolution (forms scale by it), its size and its
        // work area (without the task bar and docks), in the pixels the windows are placed in.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            Screen()->SetPixelsPerInch(qRound(screen->logicalDotsPerInch()));
            const QRect size = screen->geometry();
            const QRect work = screen->availableGeometry();
            Screen()->SetMetrics(
                size.width(), size.height(),
                TRect{work.left(), work.top(), work.left() + work.width(), work.top() + work.height()});
        }
        qApp->installEventFilter(d.get());
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(qApp->thread()))
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, d.get(),
                             [this] { d->aboutToBlock(); });
        QObject::connect(qApp, &QApplication::focusChanged, d.get(),
                         [this](QWidget *old, QWidget *now) { d->focusChanged(old, now); });
    }
}

TQtUIService::~TQtUIService()
{
    RemoveQtReportPrinters();
    SetInstalledFontsProvider(nullptr);
    SetDirectoryPicker(nullptr);
    if (qApp) qApp->removeEventFilter(d.get());
    for (auto &t : d->toasts)
        if (t) delete t.data();
    if (d->cursorOverridden) QApplication::restoreOverrideCursor();
}

void RegisterStandardQtPeers()
{
    RegisterStdQtPeers();
    RegisterComQtPeers();
    RegisterDataGridQtPeers();
    RegisterAdvQtPeers();   // after the standard peers: the most recently registered kind wins
}

// --- message boxes and questions ---

void TQtUIService::ScrollLongMessage(QMessageBox &box)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    const int index = label && grid ? grid->indexOf(label) : -1;
    if (index < 0) return;
    QScreen *screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    // The text may take three fifths of the screen's height; the rest is the caption, the picture and the buttons.
    const int most = room.height() * 3 / 5;
    const int width = qMin(room.width() * 2 / 3, qMax(label->sizeHint().width(), 400));
    label->setWordWrap(true);
    if (label->heightForWidth(width) <= most) return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    grid->removeWidget(label);
    auto *area = new QScrollArea(&box);
    area->setObjectName(QStringLiteral("corvanMessageScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setWidget(label);
    area->setFixedSize(width + area->verticalScrollBar()->sizeHint().width(), most);
    grid->addWidget(area, row, column, rows, columns);
}

TModalResult TQtUIService::MessageBox(const TMessageBoxRequest &r)
{
    QMessageBox box(dialogParent());
    const QString title = Application()->Title().isEmpty() ? QApplication::applicationName() : Application()->Title();
    box.setWindowTitle(r.Caption.isEmpty() ? qtconv::MessageCaption(r.DlgType, title) : r.Caption);
    box.setText(r.Text);
    switch (r.DlgType) {
    case mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case mtConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    TMsgDlgButtons buttons = r.Buttons ? r.Buttons : mbOKOnly;
    QHash<QAbstractButton *, TMsgDlgBtn> map;
    QHash<int, QAbstractButton *> byKind;
    for (int b = mbYes; b <= mbClose; ++b) {
        if (!(buttons & (1u << b))) continue;
        QMessageBox::ButtonRole role = QMessageBox::ActionRole;
        switch (b) {
        case mbYes:
        case mbYesToAll:
        case mbOK:
        case mbAll:
            role = QMessageBox::AcceptRole;
            break;
        case mbNo:
        case mbNoToAll:
            role = QMessageBox::NoRole;
            break;
        case mbCancel:
        case mbAbort:
        case mbClose:
            role = QMessageBox::RejectRole;
            break;
        case mbHelp:
            role = QMessageBox::HelpRole;
            break;
        default:
            break;
        }
        QAbstractButton *btn = box.addButton(qtconv::ButtonCaption(TMsgDlgBtn(b)), role);
        btn->setObjectName(QStringLiteral("mb%1").arg(b));
        map.insert(btn, TMsgDlgBtn(b));
        byKind.insert(b, btn);
    }
    TMsgDlgBtn def =
        r.UseDefault && (buttons & (1u << r.DefaultButton)) ? r.DefaultButton : qtconv::PlatformDefaultButton(buttons);
    box.setDefaultButton(qobject_cast<QPushButton *>(byKind.value(def)));
    const TMsgDlgBtn esc = (buttons & (1u << mbCancel)) ? mbCancel : (buttons & (1u << mbNo)) ? mbNo : mbOK;
    if (byKind.contains(esc)) box.setEscapeButton(byKind.value(esc));
    ScrollLongMessage(box);
    // A window that stays on top (the server's message window) must not hide the box the user has to answer
    // first, while the box blocks it: the box joins it on top.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != &box && top->isVisible() && top->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
            break;
        }
    // The windows that belong to the modal window under the box (a message window shown while it ran, before
    // the box came) belong to the box while it runs: the box would block them otherwise, though they lie above
    // it and the window manager may have put one in front. Once it is answered they belong to the window
    // under it again.
    QList<QPointer<QWindow>> taken;
    QPointer<QWindow> under =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget()->windowHandle() : nullptr;
    box.winId();   // the box's native window, to name it their owner before it shows
    QWindow *handle = box.windowHandle();
    if (under && handle)
        for (QWindow *other : QGuiApplication::topLevelWindows())
            if (other != handle && other->isVisible() && other->transientParent() == under) {
                other->setTransientParent(handle);
                taken.append(other);
            }
    box.exec();
    // The windows shown while the box ran belong to it (they lie above it and take input); once it is answered
    // they belong to the window under it, so a modal window still running there does not block them.
    if (handle) {
        for (QWindow *other : QGuiApplication::topLevelWindows())
            if (other != handle && other->transientParent() == handle && !taken.contains(other))
                other->setTransientParent(handle->transientParent());
        for (const QPointer<QWindow> &other : taken)
            if (other && other->transientParent() == handle) other->setTransientParent(under);
    }
    // The answered box gives the input back to the window it was shown over when nothing of the program is in
    // front (the window manager need not focus any window once the box goes).
    if (QWidget *back = box.parentWidget(); back && back->isVisible() && !back->isMinimized()) {
        QWidget *front = QApplication::activeWindow();
        QWidget *modal = QApplication::activeModalWidget();
        if ((!front || front == &box) && (!modal || modal == back->window())) {
            back->window()->raise();
            back->window()->activateWindow();
        }
    }
    QAbstractButton *clicked = box.clickedButton();
    if (!clicked || !map.contains(clicked)) return byKind.contains(esc) ? ModalResultOfButton(esc) : mrCancel;
    return ModalResultOfButton(map.value(clicked));
}

bool TQtUIService::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    QInputDialog dlg(dialogParent());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Отказ"));
    if (dlg.exec() != QDialog::Accepted) return false;
    value = dlg.textValue();
    return true;
}

// --- file and colour dialogs ---

namespace {

// The shell installs the toolkit's Bulgarian texts exactly when the user's language is Bulgarian.
bool toolkitSpeaksBulgarian()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel");
}

// A file filter's name in Bulgarian, for the names the program's screens give in English ("Text Files (*.txt)",
// "MS Excel Files (*.xls)", "All Files"); any other name stays as it is.
QString bulgarianFilterName(const QString &Name)
{
    static const QRegularExpression files(QStringLiteral("^(.*?)\\s*\\bFiles\\b\\s*(\\(.*\\))?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = files.match(Name.trimmed());
    if (!m.hasMatch()) return Name;
    const QString kind = m.captured(1).trimmed(), patterns = m.captured(2);
    QString name;
    if (kind.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Всички файлове");
    else if (kind.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Текстови файлове");
    else if (kind.compare(QLatin1String("Rave Snapshot"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Файлове на справки");
    else if (kind.isEmpty())
        name = QStringLiteral("Файлове");
    else
        name = QStringLiteral("Файлове ") + kind;
    return patterns.isEmpty() ? name : name + QLatin1Char(' ') + patterns;
}

bool runFileDialog(TFileDialogRequest &r, bool save)
{
    QFileDialog dlg(dialogParent(), r.Title, r.InitialDir);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile
                         : (r.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    if (save && !r.OverwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters = qtconv::ToNameFilters(r.Filter);
    if (toolkitSpeaksBulgarian())
        for (QString &f : filters) f = bulgarianFilterName(f);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        dlg.selectNameFilter(filters.value(qBound(1, r.FilterIndex, int(filters.size())) - 1));
    }
    QString ext = r.DefaultExt;
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    if (!ext.isEmpty()) dlg.setDefaultSuffix(ext);
    if (!r.FileName.isEmpty()) dlg.selectFile(r.FileName);
    if (dlg.exec() != QDialog::Accepted) return false;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty()) return false;
    r.Files = files;
    r.FileName = files.first();
    const int fi = int(filters.indexOf(dlg.selectedNameFilter()));
    if (fi >= 0) r.FilterIndex = fi + 1;
    return true;
}

}   // namespace

bool TQtUIService::OpenFileDialog(TFileDialogRequest &request)
{
    return runFileDialog(request, false);
}
bool TQtUIService::SaveFileDialog(TFileDialogRequest &request)
{
    return runFileDialog(request, true);
}

bool TQtUIService::ColorDialog(TColor &color)
{
    QColorDialog dlg(qtconv::ToQColor(color), dialogParent());
    if (dlg.exec() != QDialog::Accepted) return false;
    color = qtconv::FromQColor(dlg.selectedColor());
    return true;
}

// --- forms ---

TModalResult TQtUIService::RunModal(TCustomForm *form)
{
    TWeak<TCustomForm> weak(form);
    TQtWindow *win = EnsureWindow(form);
    win->Show(true);
    // The nested loop: one per modal form, so modal forms opened from modal forms nest.
    while (weak && !form->ModalLoopStep()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        if (weak && !form->Visible()) {
            if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
        }
    }
    if (!weak) return mrCancel;
    if (TQtWindow *w = WindowOfForm(form)) w->Hide();
    return form->ModalResult();
}

void TQtUIService::FormShown(TCustomForm *form)
{
    EnsureWindow(form)->Show(false);
}

void TQtUIService::FormHidden(TCustomForm *form)
{
    if (TQtWindow *w = WindowOfForm(form)) w->Hide();
}

void TQtUIService::FormDestroying(TCustomForm *form)
{
    DropWindow(form);
}

void TQtUIService::FormToFront(TCustomForm *form)
{
    if (TQtWindow *w = WindowOfForm(form)) w->ToFront();
}

void TQtUIService::SetMDIAreaRedraw(TCustomForm *mdiForm, bool on)
{
    TQtWindow *w = WindowOfForm(mdiForm);
    QMdiArea *area = w ? w->MdiArea() : nullptr;
    if (!area) return;
    // Nested offs count: the area draws again when the outermost one ends, once, with its windows.
    int depth = area->property("corvanRedrawOff").toInt() + (on ? -1 : 1);
    if (depth < 0) depth = 0;
    area->setProperty("corvanRedrawOff", depth);
    if (!on && depth == 1) area->setUpdatesEnabled(false);
    if (on && depth == 0) {
        area->setUpdatesEnabled(true);   // schedules one repaint of the area and its windows
        area->update();
    }
}

QWidget *TQtUIService::WindowOf(const TCustomForm *form)
{
    TQtWindow *w = WindowOfForm(form);
    return w ? w->TopWidget() : nullptr;
}

QWidget *TQtUIService::WidgetOf(const TControl *control)
{
    TQtPeer *p = PeerOf(control);
    return p ? p->Widget() : nullptr;
}

QImage TQtUIService::Grab(const TCustomForm *form)
{
    QWidget *w = WindowOf(form);
    if (!w || !w->isVisible()) return QImage();
    return w->grab().toImage();
}

// --- toasts, menus, cursor, sound ---

namespace {

TQtIconProvider &iconProvider()
{
    static TQtIconProvider provider;
    return provider;
}

// The stand-in pictures, one per range of ten indexes.
QIcon styleIcon(int imageIndex)
{
    static const QStyle::StandardPixmap byRange[] = {
        QStyle::SP_MessageBoxInformation, QStyle::SP_DialogApplyButton,  QStyle::SP_MessageBoxWarning,
        QStyle::SP_MessageBoxCritical,    QStyle::SP_MessageBoxQuestion, QStyle::SP_FileIcon,
    };
    const int n = int(sizeof(byRange) / sizeof(byRange[0]));
    return QApplication::style()->standardIcon(byRange[qMin(imageIndex / 10, n - 1)]);
}

}   // namespace

void SetQtIconProvider(TQtIconProvider provider)
{
    iconProvider() = std::move(provider);
}

QIcon QtIconOfImageIndex(int imageIndex)
{
    if (imageIndex < 0) return QIcon();
    if (const TQtIconProvider &p = iconProvider()) {
        const QIcon icon = p(imageIndex);
        if (!icon.isNull()) return icon;
    }
    return qApp ? styleIcon(imageIndex) : QIcon();
}

int TQtUIService::ShowToast(const TToastRequest &r)
{
    QWidget *anchor = nullptr;
    if (TCustomForm *main = Application()->MainForm()) anchor = WindowOf(main);
    auto *label = new QLabel(
        nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    label->setObjectName(QStringLiteral("toast"));
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setAttribute(Qt::WA_DeleteOnClose);
    QString html = r.Text;
    // The picture: the request's image index, else the one the text's image tag names. The tag itself is not
    // drawn as text; the picture stands on the toast's left.
    static const QRegularExpression img(QStringLiteral("<IMG[^>]*src=\"IDX:(\\d+)\"[^>]*>\\s*"),
                                        QRegularExpression::CaseInsensitiveOption);
    int imageIndex = r.ImageIndex;
    if (const QRegularExpressionMatch m = img.match(html); m.hasMatch() && imageIndex < 0)
        imageIndex = m.captured(1).toInt();
    html.remove(img);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(18);
    label->setStyleSheet(
        QStringLiteral("QLabel#toast { background: #fdfdf6; border: 1px solid #8a8a8a; border-radius: 6px; }"));
    const QIcon icon = QtIconOfImageIndex(imageIndex);
    const int iconSize = 32;
    QLabel *picture = nullptr;
    if (!icon.isNull()) {
        picture = new QLabel(label);
        picture->setObjectName(QStringLiteral("toastIcon"));
        picture->setPixmap(icon.pixmap(iconSize, iconSize));
        picture->setFixedSize(iconSize, iconSize);
        label->setContentsMargins(iconSize + 12, 0, 0, 0);   // the text keeps clear of the picture
    }
    label->adjustSize();
    label->resize(qMax(label->width(), 260), qMax(label->height(), 70));
    if (picture) picture->move(18, (label->height() - iconSize) / 2);
    QRect around = anchor && anchor->isVisible()
        ? anchor->frameGeometry()
        : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                            : QRect(0, 0, 1024, 768));
    label->move(around.center() - QPoint(label->width() / 2, label->height() / 2));
    label->show();
    const int handle = d->nextToast++;
    d->toasts.insert(handle, label);
    if (r.IntervalMs > 0) {
        QPointer<QLabel> guard(label);
        QTimer::singleShot(r.IntervalMs, label, [this, handle] { CloseToast(handle); });
    }
    return handle;
}

void TQtUIService::CloseToast(int handle)
{
    QPointer<QWidget> w = d->toasts.take(handle);
    if (w) w->close();
}

QWidget *TQtUIService::ToastWidget(int handle) const
{
    return d->toasts.value(handle).data();
}

void TQtUIService::PopupMenu(TPopupMenu *menu, int x, int y)
{
    if (!menu) return;
    QMenu m;
    FillQMenu(&m, menu->Items());
    QPoint at(x, y);
    // A menu dropped from its control (opened at the control's bottom-left corner) goes over the control where its
    // screen has no room under it, rather than being pushed up over the control.
    auto *control = dynamic_cast<TControl *>(menu->PopupComponent());
    QWidget *w = control ? WidgetOf(control) : nullptr;
    if (w && w->isVisible() && w->mapToGlobal(QPoint(0, w->height())) == at) {
        const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        const QSize size = m.sizeHint();
        const int top = w->mapToGlobal(QPoint(0, 0)).y();
        if (screen) {
            const QRect room = screen->availableGeometry();
            if (y + size.height() > room.bottom() + 1 && top - size.height() >= room.top())
                at.setY(top - size.height());
            if (at.x() + size.width() > room.right() + 1) at.setX(qMax(room.left(), room.right() + 1 - size.width()));
        }
    }
    m.exec(at);
}

void TQtUIService::CursorChanged(TCursor cursor)
{
    if (cursor == crDefault) {
        if (d->cursorOverridden) QApplication::restoreOverrideCursor();
        d->cursorOverridden = false;
        return;
    }
    if (d->cursorOverridden)
        QApplication::changeOverrideCursor(qtconv::ToCursorShape(cursor));
    else
        QApplication::setOverrideCursor(qtconv::ToCursorShape(cursor));
    d->cursorOverridden = true;
}

void TQtUIService::PlaySystemSound(const QString &)
{
    QApplication::beep();
}

bool TQtUIService::OpenUrl(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

TTreeNode *TQtUIService::TreeNodeAt(TTreeView *tree, int X, int Y)
{
    // The shown tree's own rows; a tree not shown has none.
    TQtPeer *peer = tree ? PeerOf(tree) : nullptr;
    return peer ? peer->TreeNodeAt(QPoint(X, Y)) : nullptr;
}

int TQtUIService::TextWidth(const QString &text, const TFont &font)
{
    // The font as a label's window gets it: the application font with the control's family, size and style.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return TUIService::TextWidth(text, font);
    TFont copy;
    copy.Assign(font);
    return QFontMetrics(qtconv::ToQFont(&copy, QApplication::font())).horizontalAdvance(text);
}

namespace {
QPointer<QSystemTrayIcon> &trayIcon()
{
    static QPointer<QSystemTrayIcon> icon;
    return icon;
}
}

bool TQtUIService::ShowTrayIcon(const QString &tip, std::function<void(TTrayMouse, int, int)> onMouse)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    QPointer<QSystemTrayIcon> &icon = trayIcon();
    if (!icon) icon = new QSystemTrayIcon(qApp);
    QIcon picture = QApplication::windowIcon();
    if (picture.isNull()) picture = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    icon->setIcon(picture);
    icon->setToolTip(tip);
    QObject::disconnect(icon, &QSystemTrayIcon::activated, nullptr, nullptr);
    QObject::connect(icon, &QSystemTrayIcon::activated, icon, [onMouse](QSystemTrayIcon::ActivationReason reason) {
        if (!onMouse) return;
        const QPoint at = QCursor::pos();
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            onMouse(TTrayMouse::LeftDown, at.x(), at.y());
            break;
        case QSystemTrayIcon::DoubleClick:
            onMouse(TTrayMouse::LeftDoubleClick, at.x(), at.y());
            break;
        case QSystemTrayIcon::Context:
            onMouse(TTrayMouse::RightDown, at.x(), at.y());
            break;
        default:
            break;
        }
    });
    icon->show();
    return true;
}

void TQtUIService::HideTrayIcon()
{
    if (QSystemTrayIcon *icon = trayIcon()) icon->hide();
}

void TQtUIService::ShowBalloonHint(const QString &title, const QString &text, int x, int y, int hideAfterMs)
{
    QToolTip::showText(QPoint(x, y), QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped()),
                       nullptr, QRect(), hideAfterMs);
}

void TQtUIService::HideBalloonHint()
{
    QToolTip::hideText();
}
