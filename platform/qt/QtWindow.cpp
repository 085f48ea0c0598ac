#include "platform/qt/QtWindow.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/KeyCapture.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScreenOrigin.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtPeer.h"

#include <QtCore/QEvent>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

// The keys are captured for a control of the form (a scanner's code going to its field).
bool capturesKeys(const TCustomForm *Form)
{
    TWinControl *target = KeyCaptureTarget();
    return Form && target && GetParentForm(target) == Form;
}

// The form's window state of a Qt window state (minimised wins over maximised, full screen is maximised).
TWindowState StateOfWindow(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized) return wsMinimized;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) return wsMaximized;
    return wsNormal;
}

// The screen point of a control on a shown window: the nearest control up the parents with a widget, and the
// model's offsets from there down.
bool screenOriginOfControl(const TControl *control, TPoint &origin)
{
    int dx = 0, dy = 0;
    for (const TControl *c = control; c; c = c->Parent()) {
        TQtPeer *peer = PeerOf(c);
        QWidget *w = peer ? peer->Widget() : nullptr;
        if (w && w->window()->isVisible()) {
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            origin = TPoint{at.x() + dx, at.y() + dy};
            return true;
        }
        dx += c->Left();
        dy += c->Top();
    }
    return false;
}
[[maybe_unused]] const bool screenOriginInstalled = (SetScreenOriginHook(&screenOriginOfControl), true);

// The place of a window of its own whose frame's top left corner is asked at: inside the work area of the screen
// there (the fallback's without one), the window manager's frame counted once the window has one.
QPoint keptInWorkArea(const QWidget *window, QPoint at, const QRect &fallback)
{
    const QScreen *screen = QGuiApplication::screenAt(at);
    const QRect area = screen ? screen->availableGeometry() : fallback;
    if (area.isEmpty()) return at;
    QSize outer = window->size();
    const QWindow *handle = window->windowHandle();
    const QMargins m = handle ? handle->frameMargins() : QMargins();
    if (!m.isNull())
        outer += QSize(m.left() + m.right(), m.top() + m.bottom());
    else if (!window->isVisible())
        outer += QSize(8, 32);   // not shown yet: what a window manager's frame takes at most
    at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - outer.width())));
    at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - outer.height())));
    return at;
}

// An MDI child in its normal state inside its area: no larger than the area (its controls scroll then), and moved
// in where it lies partly outside.
void keptInMdiArea(QMdiSubWindow *sub)
{
    QMdiArea *mdi = sub ? sub->mdiArea() : nullptr;
    if (!mdi || sub->isMaximized() || sub->isMinimized()) return;
    const QSize room = mdi->viewport()->size();
    if (room.isEmpty()) return;
    const QSize fits = sub->size().boundedTo(room);
    if (fits != sub->size()) sub->resize(fits);
    const QPoint at(qMax(0, qMin(sub->x(), room.width() - sub->width())),
                    qMax(0, qMin(sub->y(), room.height() - sub->height())));
    if (at != sub->pos()) sub->move(at);
}

QHash<const TCustomForm *, TQtWindow *> &windows()
{
    static QHash<const TCustomForm *, TQtWindow *> w;
    return w;
}

// The form's own peer: its widget is the client area; an MDI form keeps its MDI area in what the aligned
// controls leave free.
class TFormPeer : public TQtPeer {
public:
    TFormPeer(TCustomForm *f, TQtWindow *w) : TQtPeer(f, w) {}
    QMdiArea *mdi = nullptr;

    // The scrolled area the client area sits in (every form but the MDI frame): the client area is as large as
    // the area, or as large as its controls need when the window is smaller, and then scrolls.
    void SetScrollArea(QScrollArea *area)
    {
        m_scroll = area;
        area->viewport()->installEventFilter(this);
        area->installEventFilter(this);
        QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { pinBottom(); });
        QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { pinBottom(); });
    }
    QScrollArea *ScrollArea() const { return m_scroll.data(); }

    void LayoutRest(const QRect &rest) override
    {
        pinBottom();
        if (!mdi) return;
        mdi->setGeometry(rest);
        // A picture aligned to the whole client area of an MDI form is the background behind its screens.
        auto *f = static_cast<TCustomForm *>(Control());
        for (int i = 0; f && i < f->ControlCount(); ++i) {
            auto *image = dynamic_cast<TImage *>(f->Controls(i));
            if (!image || image->Align() != alClient || !image->Visible()) continue;
            if (TQtPeer *p = PeerOf(image); p && p->Widget()) p->Widget()->lower();
            QPixmap pm;
            if (!image->PictureData().isEmpty() && pm.loadFromData(image->PictureData()) && !rest.isEmpty())
                mdi->setBackground(pm.scaled(rest.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            break;
        }
    }

protected:
    void BeforeLayout() override { fitClient(); }
    // A control that is not aligned and starts at or past the form's designed right or bottom edge is hidden by
    // design until the window is made larger (a details part a button shows): it asks for no room.
    bool ChildOutOfView(const TControl *child) const override
    {
        if (!m_designed.isValid() || child->Align() != alNone) return false;
        return child->Left() >= m_designed.width() || child->Top() >= m_designed.height();
    }
    // Sizes the client area: the scrolled area's room, or the least size of the form's controls where that is
    // larger (a scroll bar then takes its room from the other direction). The least size comes from the controls'
    // designed sizes, never from the bounds the layout gave them. True when the size changed.
    bool fitClient()
    {
        QWidget *client = Widget();
        if (!m_scroll || !client || m_fitting) return false;
        TQtApplying fitting(m_fitting);
        const QSize room = m_scroll->maximumViewportSize();
        const QSize least = LeastSize();
        const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
        bool across = least.width() > room.width();
        const bool down = least.height() > room.height() - (across ? bar : 0);
        across = least.width() > room.width() - (down ? bar : 0);
        const QSize want(qMax(least.width(), room.width() - (down ? bar : 0)),
                         qMax(least.height(), room.height() - (across ? bar : 0)));
        if (client->size() == want) return false;
        client->resize(want);
        return true;
    }
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *f = static_cast<TCustomForm *>(Control());
        if (f->Width() > 0 && f->Height() > 0) m_designed = QSize(f->Width(), f->Height());
        auto *w = new QWidget(parent);
        w->setAutoFillBackground(true);
        if (f->FormStyle() == fsMDIForm) {
            mdi = new QMdiArea(w);
            mdi->setViewMode(QMdiArea::SubWindowView);
            mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
            // A maximised screen stays maximised when another opens or comes forward, and the other keeps its own
            // state (the toolkit would restore the first to its normal size and maximise the second).
            mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
            // A double click on the empty frame is the form's second press with ssDouble (its mouse-down).
            mdi->viewport()->installEventFilter(this);
            Window()->SetMdiArea(mdi);
            // Whoever activates a sub-window (a click, the keyboard, the area itself after a close), its form
            // becomes the model's active form.
            QObject::connect(mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow *sub) {
                if (!sub) return;
                for (auto it = windows().cbegin(); it != windows().cend(); ++it) {
                    if (it.value()->SubWindow() == sub) {
                        it.value()->ActivatedByUser();
                        break;
                    }
                }
            });
        }
        return w;
    }
    void Apply(TPeerChange what) override
    {
        auto *f = static_cast<TCustomForm *>(Control());
        switch (what) {
        case pcCaption:
            Window()->UpdateTitle();
            break;
        case pcBounds:
            Window()->UpdateGeometry();
            LayoutChildren();
            break;
        case pcWindowState:
            Window()->UpdateWindowState();
            break;
        case pcState:
            Window()->RebuildMenu();
            break;
        case pcVisible:
        case pcModal:
        case pcAlign:
            break;
        case pcLayout:
            if (QWidget *top = Widget() ? Widget()->window() : nullptr; top && top->isWindow())
                top->setWindowOpacity(f->AlphaBlend() ? f->AlphaBlendValue() / 255.0 : 1.0);
            TQtPeer::Apply(what);
            break;
        case pcColor:
            if (f->Color() != clBtnFace) TQtPeer::Apply(what);
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The MDI area made smaller (the main window resized, the screens' tab row shown): a screen in its normal
        // state stays inside it, smaller where it no longer fits (its controls scroll then).
        if (mdi && watched == mdi->viewport() && event->type() == QEvent::Resize) {
            for (QMdiSubWindow *sub : mdi->subWindowList()) keptInMdiArea(sub);
            return false;
        }
        if (mdi && watched == mdi->viewport() && event->type() == QEvent::MouseButtonDblClick && Control()) {
            auto *me = static_cast<QMouseEvent *>(event);
            const TMouseButton b = me->button() == Qt::RightButton ? mbRight
                : me->button() == Qt::MiddleButton                 ? mbMiddle
                                                                   : mbLeft;
            const QPoint p = mdi->mapTo(Widget(), me->position().toPoint());
            const TShiftState shift = TShiftState(qtconv::ToShiftState(me->modifiers()) | ssDouble);
            TWeak<TControl> c(Control());
            Safe([&] { c->MouseDown(b, shift, p.x(), p.y()); });
            return false;
        }
        if (m_scroll && watched == m_scroll->viewport()) {
            if (event->type() == QEvent::Resize && fitClient()) LayoutChildren();
            return false;
        }
        // The client area resized by fitClient is laid out by the layout that asked for the size.
        if (m_fitting && watched == Widget() && event->type() == QEvent::Resize) return false;
        // The form's size is its window's client area: the scrolled area's when there is one.
        QWidget *outer = m_scroll ? static_cast<QWidget *>(m_scroll.data()) : Widget();
        if (watched == outer && event->type() == QEvent::Resize && Control() && !Applying() &&
            !Window()->SizeReportedStale()) {
            auto *f = static_cast<TCustomForm *>(Control());
            const QSize s = outer->size();
            if (s.width() != f->Width() || s.height() != f->Height()) {
                TQtApplying a(m_applying);
                Safe([&] { f->Resized(s.width(), s.height()); });
            }
        }
        if (m_scroll && watched == m_scroll) return false;
        return TQtPeer::eventFilter(watched, event);
    }

private:
    // The bars aligned to the form's bottom edge (a card's OK and "Отказ") stay at the foot of the window while
    // the rest scrolls, as long as they are low: they lie over the fields at the window's foot, which the last
    // stretch of the scroll brings above them. Taller bottom parts (a card's lines) scroll with the rest. Only
    // the widgets move: the controls keep the bounds the layout gave them.
    void pinBottom()
    {
        QWidget *client = Widget();
        if (!m_scroll || !client || mdi) return;
        const int seen = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height();
        const int below = qMax(0, client->height() - seen);
        QList<TQtPeer *> bottom;
        for (TQtPeer *p : std::as_const(m_children))
            if (p->Control() && p->Widget() && p->Control()->Align() == alBottom && ChildShown(p->Control()))
                bottom.append(p);
        std::stable_sort(bottom.begin(), bottom.end(), [](TQtPeer *a, TQtPeer *b) {
            return a->Control()->Top() + a->Control()->Height() > b->Control()->Top() + b->Control()->Height();
        });
        constexpr int kBarHeight = 64;
        int edge = client->height(), pinned = 0;
        const int most = m_scroll->viewport()->height() / 4;
        for (TQtPeer *p : bottom) {
            TControl *c = p->Control();
            // A bar is low (a row of buttons, a strip of figures): a grid of lines at the bottom is no bar.
            const bool pin =
                c->Top() + c->Height() == edge && c->Height() <= kBarHeight && pinned + c->Height() <= most;
            if (pin) {
                pinned += c->Height();
                edge = c->Top();
            }
            // Only a bar pinned now, or one pinned before and going back to its place, is moved: the other
            // bottom parts keep where the layout put them.
            const bool pinNow = pin && below > 0;
            if (pinNow || p->Widget()->property("corvanPinned").toBool()) {
                const int y = pinNow ? c->Top() - below : c->Top();
                if (p->Widget()->y() != y) p->Widget()->move(c->Left(), y);
            }
            // A pinned bar lies over other controls: it paints its own face (else the lines under it show through
            // beside its buttons), and goes back to what it painted before when it is in its place again.
            QWidget *w = p->Widget();
            if (pinNow && !w->property("corvanPinnedFill").isValid()) {
                w->setProperty("corvanPinnedFill", w->autoFillBackground());
                w->setAutoFillBackground(true);
            } else if (!pinNow && w->property("corvanPinnedFill").isValid()) {
                w->setAutoFillBackground(w->property("corvanPinnedFill").toBool());
                w->setProperty("corvanPinnedFill", QVariant());
            }
            w->setProperty("corvanPinned", pinNow);
            if (pinNow) w->raise();
        }
    }

    QPointer<QScrollArea> m_scroll;
    QSize m_designed;   // the form's client size when its window was made
    int m_fitting = 0;
};

}   // namespace

TQtWindow *WindowOfForm(const TCustomForm *form)
{
    return windows().value(form);
}

TCustomForm *FormOfWidget(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property("corvanWindow");
        if (!v.isValid()) continue;
        auto *win = static_cast<TQtWindow *>(v.value<void *>());
        for (auto it = windows().cbegin(); it != windows().cend(); ++it)
            if (it.value() == win) return win->Form();
        return nullptr;
    }
    return nullptr;
}

TQtWindow *EnsureWindow(TCustomForm *form)
{
    TQtWindow *w = windows().value(form);
    if (!w) {
        w = new TQtWindow(form);
        windows().insert(form, w);
    }
    return w;
}

void DropWindow(TCustomForm *form)
{
    TQtWindow *w = windows().take(form);
    if (!w) return;
    w->Dismantle();
    delete w;
}

TQtWindow::TQtWindow(TCustomForm *form) : m_form(form) {}

TQtWindow::~TQtWindow()
{
    Dismantle();
}

void TQtWindow::Dismantle()
{
    if (m_dismantled) return;
    m_dismantled = true;
    TQtPeer *formPeer = m_formPeer;
    m_formPeer = nullptr;
    delete formPeer;   // the controls' peers go with it
    const QList<TQtPeer *> rest = m_peers;
    m_peers.clear();
    for (TQtPeer *p : rest) p->Detach();
    if (m_sub) {
        m_sub->removeEventFilter(this);
        m_sub->setProperty("corvanWindow", QVariant());
        m_sub->hide();
        m_sub->deleteLater();
    }
    if (m_top) {
        m_top->removeEventFilter(this);
        m_top->setProperty("corvanWindow", QVariant());
        m_top->hide();
        m_top->deleteLater();
    }
}

void TQtWindow::AddPeer(TQtPeer *p)
{
    m_peers.append(p);
}

void TQtWindow::RemovePeer(TQtPeer *p)
{
    m_peers.removeOne(p);
    if (m_formPeer == p) m_formPeer = nullptr;
}

QWidget *TQtWindow::Client() const
{
    return m_formPeer ? m_formPeer->Widget() : nullptr;
}

QWidget *TQtWindow::TopWidget()
{
    if (!m_top && !m_dismantled) build();
    return m_sub ? static_cast<QWidget *>(m_sub.data()) : m_top.data();
}

void TQtWindow::build()
{
    TCustomForm *f = Form();
    if (!f) return;
    QMdiArea *mdi = nullptr;
    if (f->FormStyle() == fsMDIChild) {
        TCustomForm *main = Application()->MainForm();
        if (TQtWindow *mw = main && main != f ? WindowOfForm(main) : nullptr) mdi = mw->MdiArea();
    }
    auto *top = new QWidget(nullptr, mdi ? Qt::Widget : Qt::Window);
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    top->setProperty("corvanWindow", QVariant::fromValue(static_cast<void *>(this)));
    auto *lay = new QVBoxLayout(top);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_top = top;
    auto *formPeer = new TFormPeer(f, this);
    m_formPeer = formPeer;
    if (f->FormStyle() == fsMDIForm) {
        formPeer->Build(top);
        lay->addWidget(formPeer->Widget(), 1);
    } else {
        // A window smaller than its controls scrolls them instead of laying them over each other.
        auto *scroll = new QScrollArea(top);
        scroll->setObjectName(QStringLiteral("corvanClientScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(false);
        scroll->setFocusPolicy(Qt::NoFocus);
        formPeer->Build(scroll->viewport());
        scroll->setWidget(formPeer->Widget());
        formPeer->SetScrollArea(scroll);
        lay->addWidget(scroll, 1);
    }
    if (mdi) {
        m_sub = mdi->addSubWindow(top);
        m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
        m_sub->setProperty("corvanWindow", QVariant::fromValue(static_cast<void *>(this)));
        // The child's title bar shows the application's icon; without one it shows none (not the toolkit's logo).
        if (!QApplication::windowIcon().isNull()) {
            m_sub->setWindowIcon(QApplication::windowIcon());
        } else {
            QPixmap blank(16, 16);
            blank.fill(Qt::transparent);
            m_sub->setWindowIcon(QIcon(blank));
        }
        m_sub->installEventFilter(this);
        m_inMdi = true;
    } else {
        top->installEventFilter(this);
    }
    UpdateTitle();
    RebuildMenu();
    UpdateGeometry();
    UpdateTabChain();
}

void TQtWindow::UpdateTitle()
{
    TCustomForm *f = Form();
    QWidget *w = m_sub ? static_cast<QWidget *>(m_sub.data()) : m_top.data();
    if (f && w) w->setWindowTitle(f->Caption());
}

void TQtWindow::UpdateGeometry()
{
    TQtApplying placing(m_placing);
    TCustomForm *f = Form();
    if (!f || !m_top) return;
    const int menuH = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    QWidget *frame = m_sub ? static_cast<QWidget *>(m_sub.data()) : m_top.data();
    // A maximised window has the place and size the window manager (or the MDI area) gives it.
    if (frame->isVisible() && (frame->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
    QRect avail = frame->parentWidget()
        ? frame->parentWidget()->rect()
        : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                            : QRect(0, 0, 1024, 768));
    if (f->Width() > 0 && f->Height() > 0) {
        // The sub-window's frame, title and menu around the form's area: as measured once it is shown, before that
        // the frame and title its style keeps (a guess that is off would change the size the form asked for, and a
        // size saved at the close would grow by the difference each time the screen opens).
        QSize around(8, menuH + 30);
        if (m_sub) {
            const QMargins kept = m_sub->contentsMargins();
            if (!kept.isNull()) around = QSize(kept.left() + kept.right(), kept.top() + kept.bottom() + menuH);
            const auto *area = m_top->findChild<QScrollArea *>(QStringLiteral("corvanClientScroll"));
            if (m_sub->isVisible() && area && area->isVisible()) around = m_sub->size() - area->size();
        }
        // Until it is shown, a window whose controls need more room than the form was designed with opens as large
        // as they need to show whole (a page that can scroll its fields asks for all of them), as far as the room
        // it opens in allows, and no larger than that room; beyond that its controls scroll. A shown window keeps
        // the size it is given.
        QSize client(f->Width(), f->Height());
        if (!frame->isVisible() && m_formPeer && f->FormStyle() != fsMDIForm && !avail.isEmpty()) {
            // The room less the frame: the sub-window's own, or what a window manager's frame takes at most.
            const QSize room = m_sub && m_sub->mdiArea() ? m_sub->mdiArea()->viewport()->size() - around
                                                         : avail.size() - QSize(8, 32 + menuH);
            client = client.expandedTo(m_formPeer->WantedSize().boundedTo(room));
            // An MDI child opens inside its frame's area, as a window of its own inside the work area (below).
            if (m_sub) client = client.boundedTo(room);
        }
        if (m_sub) {
            m_sub->resize(client + around);
        } else {
            // A window of its own, its frame counted, is no larger than the screen's work area.
            const QSize frameRoom = frame->isVisible() ? QSize() : QSize(8, 32);
            const QSize size = !frame->parentWidget() && !avail.isEmpty()
                ? QSize(qMin(client.width(), avail.width() - frameRoom.width()),
                        qMin(client.height() + menuH, avail.height() - frameRoom.height()))
                : QSize(client.width(), client.height() + menuH);
            m_top->resize(size);
            if (m_top->isVisible() && !m_top->parentWidget()) {
                m_askedSize = size;
                m_askAgain = 2;
            }
        }
    }
    switch (f->Position()) {
    case poDesigned: {
        const QPoint at(f->Left(), f->Top());
        // A window of its own lies inside the work area of the screen it opens on (the whole window when it fits).
        frame->move(frame->parentWidget() ? at : keptInWorkArea(frame, at, avail));
        break;
    }
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter: {
        QRect around = avail;
        TCustomForm *ref = f->Position() == poOwnerFormCenter ? dynamic_cast<TCustomForm *>(f->Owner()) : nullptr;
        if (f->Position() == poMainFormCenter || (f->Position() == poOwnerFormCenter && !ref))
            ref = Application()->MainForm();
        if (TQtWindow *rw = ref && ref != f && !m_sub ? WindowOfForm(ref) : nullptr) {
            // An MDI child's window is its sub-window, placed inside the main window's area: its place on the
            // screen is the sub-window's, mapped out of the area.
            QWidget *rframe = rw->m_sub ? static_cast<QWidget *>(rw->m_sub.data()) : rw->m_top.data();
            if (rframe && rframe->isVisible())
                around = rframe->parentWidget() ? QRect(rframe->mapToGlobal(QPoint(0, 0)), rframe->size())
                                                : rframe->frameGeometry();
        }
        QPoint at = around.center() - QPoint(frame->width() / 2, frame->height() / 2);
        // A centred window of its own stays inside the screen's work area, its frame counted (the whole window
        // when it fits).
        if (!frame->parentWidget() && !avail.isEmpty()) at = keptInWorkArea(frame, at, avail);
        frame->move(at);
        break;
    }
    default:
        if (m_sub && !m_placed && m_sub->mdiArea()) {
            // A new MDI child without a designed place cascades from the area's top left corner.
            const int n = int(m_sub->mdiArea()->subWindowList().size()) - 1;
            m_sub->move(QPoint(n * 24, n * 24));
        }
        break;
    }
    // An MDI child lies inside its frame's area, wherever its design or the cascade put it.
    keptInMdiArea(m_sub);
    m_placed = true;
}

bool TQtWindow::SizeReportedStale()
{
    if (!m_askedSize.isValid() || !m_top || m_sub) return false;
    if (m_top->size() == m_askedSize || m_askAgain <= 0 || !m_top->isVisible() ||
        (m_top->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
        m_askedSize = QSize();
        return false;
    }
    --m_askAgain;
    TQtApplying placing(m_placing);
    m_top->resize(m_askedSize);
    return true;
}

void TQtWindow::UpdateTabChain()
{
    TCustomForm *f = Form();
    if (!f || m_dismantled) return;
    QList<QWidget *> chain;
    std::function<void(TWinControl *)> collect = [&](TWinControl *parent) {
        for (TWinControl *c : parent->TabList()) {
            TQtPeer *p = PeerOf(c);
            QWidget *w = p ? p->Widget() : nullptr;
            if (w) {
                // The widget keeps its own focus policy; only its place in the Tab chain follows TabStop.
                const QVariant own = w->property("corvanFocusPolicy");
                const auto policy = own.isValid() ? Qt::FocusPolicy(own.toInt()) : w->focusPolicy();
                if (!own.isValid()) w->setProperty("corvanFocusPolicy", int(policy));
                w->setFocusPolicy(c->TabStop() ? policy : Qt::FocusPolicy(policy & ~Qt::TabFocus));
                if (c->TabStop() && (policy & Qt::TabFocus)) chain.append(w);
            }
            collect(c);
        }
    };
    collect(f);
    for (int i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TQtWindow::UpdateWindowState()
{
    TQtApplying placing(m_placing);
    TCustomForm *f = Form();
    QWidget *w = m_sub ? static_cast<QWidget *>(m_sub.data()) : m_top.data();
    // A state the window itself reported is the window's already.
    if (!f || !w || !w->isVisible() || m_stateFromWindow) return;
    if (StateOfWindow(w->windowState()) == f->WindowState()) return;
    switch (f->WindowState()) {
    case wsMaximized:
        w->showMaximized();
        break;
    case wsMinimized:
        w->showMinimized();
        break;
    default:
        w->showNormal();
        break;
    }
}

void FillQMenu(QMenu *menu, TMenuItem *item)
{
    menu->clear();
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem *sub = item->Items(i);
        if (!sub->Visible()) continue;
        if (sub->IsLine()) {
            menu->addSeparator();
            continue;
        }
        QString text = sub->Caption();
        if (sub->ShortCut()) text += QLatin1Char('\t') + ShortCutToText(sub->ShortCut());
        if (sub->Count() > 0) {
            QMenu *child = menu->addMenu(text);
            child->setEnabled(sub->Enabled());
            TWeak<TMenuItem> weak(sub);
            QObject::connect(child, &QMenu::aboutToShow, child, [child, weak] {
                if (TMenuItem *s = weak.get()) FillQMenu(child, s);
            });
            continue;
        }
        QAction *a = menu->addAction(text);
        a->setEnabled(sub->Enabled());
        a->setCheckable(sub->Checked() || sub->AutoCheck() || sub->RadioItem());
        a->setChecked(sub->Checked());
        TWeak<TMenuItem> weak(sub);
        QObject::connect(a, &QAction::triggered, a, [weak] {
            TMenuItem *s = weak.get();
            if (!s) return;
            try {
                s->Click();
            } catch (...) {
                Application()->HandleException(s);
            }
        });
    }
}

void TQtWindow::RebuildMenu()
{
    TCustomForm *f = Form();
    if (!f || !m_top) return;
    TMainMenu *menu = f->Menu();
    if (!menu) {
        if (m_menuBar) m_menuBar->hide();
        return;
    }
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(m_top);
        static_cast<QVBoxLayout *>(m_top->layout())->insertWidget(0, m_menuBar);
    }
    m_menuBar->clear();
    m_menuBar->show();
    TMenuItem *root = menu->Items();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem *item = root->Items(i);
        if (!item->Visible()) continue;
        QMenu *m = m_menuBar->addMenu(item->Caption());
        m->setEnabled(item->Enabled());
        TWeak<TMenuItem> weak(item);
        QObject::connect(m, &QMenu::aboutToShow, m, [m, weak] {
            if (TMenuItem *s = weak.get()) FillQMenu(m, s);
        });
        FillQMenu(m, item);
    }
}

void TQtWindow::Show(bool modal)
{
    TQtApplying placing(m_placing);
    QWidget *w = TopWidget();
    if (!w) return;
    TCustomForm *f = Form();
    if (!m_sub) {
        m_top->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        // Flags change only while the window is hidden (a change re-creates the native window).
        if (!m_top->isVisible() && f) {
            m_top->setWindowFlag(Qt::WindowStaysOnTopHint, f->FormStyle() == fsStayOnTop);
            m_top->setWindowFlag(Qt::FramelessWindowHint, f->BorderStyle() == bsNone);
            // A drop-down is the toolkit's pop-up: it grabs the keyboard and the mouse itself, so no window
            // manager's focus rule can take the focus back to the window it dropped from.
            const Qt::WindowType type = f->DropDown() ? Qt::Popup : Qt::Window;
            if (m_top->windowType() != type)
                m_top->setWindowFlags((m_top->windowFlags() & ~Qt::WindowType_Mask) | type);
        }
        if (f && (f->BorderStyle() == bsDialog || f->BorderStyle() == bsSingle)) m_top->setFixedSize(m_top->size());
    }
    // A window shown for a control that captures the keys leaves the keyboard where it is, and asks the window
    // manager not to focus it either: the keys already go to that control, and keys typed with no pause (a
    // scanner's) while the window system moves its focus to a window that appears, or away from one that hides,
    // would go astray.
    const bool inactive = !m_sub && !modal && capturesKeys(f);
    if (!m_sub && !m_top->isVisible()) m_top->setAttribute(Qt::WA_ShowWithoutActivating, inactive);
    UpdateGeometry();
    if (!m_sub && !m_top->isVisible()) {
        // A window shown while a modal one runs belongs to that modal window: it stacks above it and takes input
        // (a modal window blocks every window but its own).
        QWidget *modalTop = QApplication::activeModalWidget();
        m_top->winId();   // the native window, so its transient parent can be named before it shows
        if (QWindow *handle = m_top->windowHandle()) {
            QWindow *owner = !modal && modalTop && modalTop != m_top ? modalTop->windowHandle() : nullptr;
            handle->setTransientParent(owner);
        }
        // A maximised window is mapped maximised, so the window manager fits it into the work area.
        if (f && f->WindowState() == wsMaximized) m_top->setWindowState(m_top->windowState() | Qt::WindowMaximized);
    }
    w->show();
    keptInMdiArea(m_sub);
    // Shown, the window has its frame: a designed place is kept inside the work area with the frame counted.
    if (!m_sub && f && f->Position() == poDesigned &&
        !(m_top->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QPoint now = m_top->pos();
        const QPoint kept = keptInWorkArea(m_top, now, QRect());
        if (kept != now) m_top->move(kept);
    }
    if (m_formPeer) m_formPeer->LayoutChildren();
    UpdateWindowState();
    w->raise();
    if (!inactive) w->activateWindow();
    if (m_sub && m_sub->mdiArea()) m_sub->mdiArea()->setActiveSubWindow(m_sub);
    // The control the model focused gets the keyboard focus.
    if (f)
        if (TWinControl *ac = f->ActiveControl())
            if (TQtPeer *p = PeerOf(ac); p && p->FocusTarget()) p->FocusTarget()->setFocus(Qt::OtherFocusReason);
}

void TQtWindow::Hide()
{
    if (m_sub) {
        m_sub->hide();
        return;
    }
    if (!m_top) return;
    // The windows that belonged to this one while it was modal stay where they are, owned by nobody.
    if (QWindow *handle = m_top->windowHandle())
        for (QWindow *other : QGuiApplication::topLevelWindows())
            if (other->transientParent() == handle) other->setTransientParent(nullptr);
    const bool wasActive = QApplication::activeWindow() == m_top;
    m_top->hide();
    // The window that takes the input now comes in front: the modal window that runs (a dialog a chooser or a
    // message window was shown over, an error box), whatever the window manager activates instead.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != m_top && modal->isVisible() && (wasActive || QApplication::activeWindow() != modal)) {
        modal->raise();
        modal->activateWindow();
    }
}

bool TQtWindow::IsShown() const
{
    return m_sub ? m_sub->isVisible() : (m_top && m_top->isVisible());
}

bool TQtWindow::InFront() const
{
    if (m_sub) return m_sub->mdiArea() && m_sub->mdiArea()->activeSubWindow() == m_sub;
    return m_top && QApplication::activeWindow() == m_top;
}

void TQtWindow::ToFront()
{
    if (m_dismantled || !IsShown()) return;
    if (m_sub) {
        QMdiArea *area = m_sub->mdiArea();
        if (!area) return;
        // A minimised screen brought forward (its tab, the Window menu) is restored to the state it had.
        if (m_sub->isMinimized()) {
            if (m_restoreMaximized)
                m_sub->showMaximized();
            else
                m_sub->showNormal();
        }
        if (area->activeSubWindow() != m_sub) area->setActiveSubWindow(m_sub);
        m_sub->raise();
        // The keyboard focus goes into the screen brought forward: a focus left in another screen would make the
        // area activate that one again once the window manager activates the main window (and a screen that
        // brings its own window forward on activation would then pass the front to and fro without end).
        if (QWidget *focus = QApplication::focusWidget(); !focus || !m_sub->isAncestorOf(focus)) {
            QWidget *target = nullptr;
            if (TCustomForm *f = Form())
                if (TWinControl *ac = f->ActiveControl())
                    if (TQtPeer *p = PeerOf(ac); p && p->FocusTarget() && m_sub->isAncestorOf(p->FocusTarget()))
                        target = p->FocusTarget();
            if (!target) target = m_sub->widget();
            if (target) target->setFocus(Qt::OtherFocusReason);
        }
        // The main window comes forward too, unless a modal window runs (it keeps the input).
        QWidget *main = area->window();
        if (main && !QApplication::activeModalWidget() && QApplication::activeWindow() != main) {
            main->raise();
            main->activateWindow();
        }
        return;
    }
    if (!m_top) return;
    if (m_top->isMinimized()) m_top->setWindowState(m_top->windowState() & ~Qt::WindowMinimized);
    m_top->raise();
    if (QApplication::activeWindow() != m_top && !capturesKeys(Form())) m_top->activateWindow();
}

void TQtWindow::ActivatedByUser()
{
    TCustomForm *f = Form();
    if (!f || m_dismantled || !f->Visible() || f->Active() || f->Releasing()) return;
    TWeak<TCustomForm> weak(f);
    try {
        Screen()->Activate(f);
    } catch (...) {
        Application()->HandleException(weak.get());
    }
}

bool TQtWindow::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *frame = m_sub ? static_cast<QWidget *>(m_sub.data()) : m_top.data();
    if (watched != frame) return false;
    TCustomForm *f = Form();
    if (!f) return false;
    switch (event->type()) {
    case QEvent::Close: {
        // The user closes the window: the form decides (close query, close action, modal result).
        event->ignore();
        TWeak<TCustomForm> weak(f);
        try {
            // The toolkit closes a pop-up on a press outside it: for the form that is the switch to another
            // window, which deactivates it; a drop-down that stays after that is closed as the pop-up is gone.
            if (f->DropDown() && !m_sub) {
                f->DoDeactivate();
                if (weak && weak->Visible() && !weak->Releasing()) weak->Close();
                return true;
            }
            f->Close();
        } catch (...) {
            Application()->HandleException(weak.get());
        }
        return true;
    }
    case QEvent::WindowActivate:
        // An MDI child's activation comes from its area (subWindowActivated); a window of its own reports it here.
        if (!m_sub) ActivatedByUser();
        break;
    case QEvent::WindowStateChange: {
        const TWindowState now = StateOfWindow(frame->windowState());
        if (m_sub && now == wsMinimized) {
            const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
            if (!(before & Qt::WindowMinimized)) m_restoreMaximized = before & Qt::WindowMaximized;
            // A minimised screen is no longer the one in front: the last active screen still shown takes its
            // place, so the commands and keys never reach a screen the user does not see.
            if (QMdiArea *area = m_sub->mdiArea(); area && area->activeSubWindow() == m_sub) {
                QPointer<QMdiArea> guardedArea(area);
                QPointer<QMdiSubWindow> minimised(m_sub);
                QMetaObject::invokeMethod(
                    area,
                    [guardedArea, minimised] {
                        if (!guardedArea || !minimised || !minimised->isMinimized()) return;
                        if (guardedArea->activeSubWindow() != minimised) return;
                        const QList<QMdiSubWindow *> order =
                            guardedArea->subWindowList(QMdiArea::ActivationHistoryOrder);
                        for (auto it = order.crbegin(); it != order.crend(); ++it)
                            if (*it != minimised && (*it)->isVisible() && !(*it)->isMinimized()) {
                                guardedArea->setActiveSubWindow(*it);
                                return;
                            }
                    },
                    Qt::QueuedConnection);
            }
        }
        // The user (title bar, window manager) maximised, minimised or restored the window: the form follows.
        // The window's own steps while it is placed or shown for the form are no choice of the user's.

        if (now == f->WindowState() || m_stateFromWindow || m_placing || !frame->isVisible()) break;
        m_stateFromWindow = true;
        TWeak<TCustomForm> weak(f);
        try {
            f->SetWindowState(now);
        } catch (...) {
            Application()->HandleException(weak.get());
        }
        m_stateFromWindow = false;
        break;
    }
    default:
        break;
    }
    return false;
}
