#include "platform/qt/QtPeer.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtWindow.h"

#include <QtCore/QEvent>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <algorithm>

namespace {

QList<TQtPeerFactory> &factories()
{
    static QList<TQtPeerFactory> f;
    return f;
}

// The roles of the widget's palette take the colours the widget would have without its own: its container's
// (which carries what the toolkit gives every widget inside it) or, for a window, the application's for its kind.
void inheritRoles(QWidget *w, std::initializer_list<QPalette::ColorRole> roles)
{
    const QWidget *parent = w->isWindow() ? nullptr : w->parentWidget();
    const QPalette from = parent ? parent->palette() : QApplication::palette(w);
    QPalette pal = w->palette();
    for (QPalette::ColorRole role : roles)
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setBrush(group, role, from.brush(group, role));
    w->setPalette(pal);
}

}   // namespace

void RegisterQtPeerFactory(const TQtPeerFactory &factory)
{
    factories().append(factory);
}

TQtPeer *CreateQtPeer(TControl *control, TQtWindow *window)
{
    const auto &list = factories();
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (TQtPeer *p = list[i](control, window)) return p;
    return nullptr;
}

QString StripMnemonic(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

TQtPeer *PeerOf(const TControl *control)
{
    return control ? dynamic_cast<TQtPeer *>(control->Peer()) : nullptr;
}

TQtPeer::TQtPeer(TControl *control, TQtWindow *window) : m_control(control), m_window(window)
{
    control->SetPeer(this);
    if (window) window->AddPeer(this);
}

TQtPeer::~TQtPeer()
{
    if (TControl *c = m_control.get(); c && c->Peer() == this) c->SetPeer(nullptr);
    if (m_window) m_window->RemovePeer(this);
    const QList<TQtPeer *> children = m_children;
    m_children.clear();
    for (TQtPeer *child : children) delete child;
    if (m_widget) {
        m_widget->removeEventFilter(this);
        m_widget->setProperty("corvanPeer", QVariant());
        m_widget->hide();
        m_widget->deleteLater();
    }
}

void TQtPeer::Build(QWidget *parentHost)
{
    {
        TQtApplying a(m_applying);
        QWidget *w = CreateWidget(parentHost);
        m_widget = w;
        w->setProperty("corvanPeer", QVariant::fromValue(static_cast<void *>(this)));
        w->installEventFilter(this);
        w->setAttribute(Qt::WA_Hover, true);
        ApplyAll();
    }
    SyncChildren();
    LayoutChildren();
}

void TQtPeer::Detach()
{
    if (TControl *c = m_control.get(); c && c->Peer() == this) c->SetPeer(nullptr);
    m_control.reset();
}

void TQtPeer::SyncChildren()
{
    auto *wc = dynamic_cast<TWinControl *>(Control());
    QWidget *host = ChildHost();
    if (!host) return;
    QList<TQtPeer *> keep;
    if (wc) {
        for (int i = 0; i < wc->ControlCount(); ++i) {
            TControl *c = wc->Controls(i);
            if (auto *existing = PeerOf(c); existing && m_children.contains(existing)) {
                keep.append(existing);
                continue;
            }
            if (TQtPeer *other = PeerOf(c)) {   // it was shown elsewhere: re-made here
                if (other == other->m_window->FormPeer()) continue;
                if (other->m_parentPeer) other->m_parentPeer->m_children.removeOne(other);
                delete other;
            }
            if (TQtPeer *p = CreateQtPeer(c, m_window)) {
                p->m_parentPeer = this;
                p->Build(host);
                keep.append(p);
            }
        }
    }
    const QList<TQtPeer *> before = m_children;
    m_children = keep;
    for (TQtPeer *old : before)
        if (!keep.contains(old)) delete old;
    // Stacking follows the control order: later controls lie above earlier ones.
    for (TQtPeer *p : std::as_const(m_children))
        if (p->Widget()) p->Widget()->raise();
    LayoutChildren();
    // Controls added or removed while the window is shown take their place in the Tab chain.
    if (m_window && m_window->FormPeer() && before != keep) m_window->UpdateTabChain();
}

QRect TQtPeer::AlignArea() const
{
    QWidget *h = ChildHost();
    return h ? h->contentsRect() : QRect();
}

bool TQtPeer::ChildShown(TControl *child) const
{
    return child->Visible();
}

QSize TQtPeer::LeastSize() const
{
    return measure(false);
}

QSize TQtPeer::WantedSize() const
{
    return measure(true);
}

QSize TQtPeer::measure(bool wanted) const
{
    const auto sizeOf = [wanted](const TQtPeer *p) { return wanted ? p->WantedSize() : p->LeastSize(); };
    QWidget *host = ChildHost();
    TControl *self = Control();
    if (!host || !self || !m_widget) return QSize();
    int stacked = 0, sideBySide = 0;   // the top and bottom children's heights; the left and right ones' widths
    int acrossW = 0, besideH = 0;      // the widest top or bottom child; the tallest of the others
    int clientW = 0, freeW = 0, freeH = 0;
    int rightW = 0, bottomH = 0;   // the right and the bottom children's widths and heights
    bool any = false;
    for (TQtPeer *p : m_children) {
        TControl *c = p->Control();
        if (!c || !p->Widget() || !ChildShown(c) || ChildOutOfView(c)) continue;
        any = true;
        if (ChildFillsArea(c)) {
            const QSize l = sizeOf(p);
            clientW = qMax(clientW, l.width());
            besideH = qMax(besideH, l.height());
            continue;
        }
        switch (c->Align()) {
        case alTop:
        case alBottom:
            stacked += p->stackedHeight(wanted);
            if (c->Align() == alBottom) bottomH += p->stackedHeight(wanted);
            acrossW = qMax(acrossW, sizeOf(p).width());
            break;
        case alLeft:
        case alRight:
            sideBySide += qMax(0, c->Width());
            if (c->Align() == alRight) rightW += qMax(0, c->Width());
            besideH = qMax(besideH, sizeOf(p).height());
            break;
        case alClient: {
            const QSize l = sizeOf(p);
            clientW = qMax(clientW, l.width());
            besideH = qMax(besideH, l.height());
            break;
        }
        default: {
            const QSize extent = p->LeastExtent();
            freeW = qMax(freeW, c->Left() + extent.width());
            freeH = qMax(freeH, c->Top() + extent.height());
            break;
        }
        }
    }
    if (!any) return QSize();
    // What the widget keeps around the children's area (a frame, a caption, a tab row): the same at any size.
    const QRect area = AlignArea();
    const int insetW = qMax(0, host->width() - area.width());
    const int insetH = qMax(0, host->height() - area.height());
    const int w = qMax(acrossW, sideBySide + clientW) + insetW;
    const int h = stacked + besideH + insetH;
    // Unaligned controls keep their place while the right and bottom aligned ones follow the edges: the area is
    // wide and high enough for both side by side, so a right-hand panel never lies over the fields left of it.
    const int edgeW = rightW > 0 ? freeW + rightW + qMax(0, host->width() - area.x() - area.width()) : freeW;
    const int edgeH = bottomH > 0 ? freeH + bottomH + qMax(0, host->height() - area.y() - area.height()) : freeH;
    return QSize(qMax(w, edgeW), qMax(h, edgeH));
}

int TQtPeer::StackedHeight() const
{
    return stackedHeight(false);
}

int TQtPeer::stackedHeight(bool wanted) const
{
    const TControl *c = Control();
    if (!c) return 0;
    return qMax(qMax(0, c->Height()), (wanted ? WantedSize() : LeastSize()).height());
}

QSize TQtPeer::LeastExtent() const
{
    const TControl *c = Control();
    return c ? QSize(qMax(0, c->Width()), qMax(0, c->Height())) : QSize();
}

void TQtPeer::LayoutChildren()
{
    // A child placed below tells this peer to lay out again. Run in the middle, that layout would order the aligned
    // children by the edges of those already moved and those not yet: when the host shrinks, a bottom panel already
    // moved up lies above one still at its old place, and the two swap for good (a card's buttons above its lines).
    if (m_layingOut) {
        m_layoutAgain = true;
        return;
    }
    QPointer<TQtPeer> self(this);
    // Each pass places every child from where the pass before left them; the passes stop when nobody asks again
    // (a few at most: a grown panel asks once).
    for (int pass = 0; pass < 4; ++pass) {
        m_layingOut = true;
        m_layoutAgain = false;
        try {
            layoutOnce();
        } catch (...) {
            if (self) m_layingOut = false;
            throw;
        }
        if (!self) return;
        m_layingOut = false;
        if (!m_layoutAgain) return;
    }
}

void TQtPeer::layoutOnce()
{
    QWidget *host = ChildHost();
    if (!host || !Control()) return;
    BeforeLayout();
    host = ChildHost();
    if (!host || !Control()) return;
    QRect r = AlignArea();
    // Aligned controls by kind, each kind in the order of its edge position, as the classic layout does.
    QList<TQtPeer *> visible;
    for (TQtPeer *p : std::as_const(m_children))
        if (p->Control() && p->Widget() && ChildShown(p->Control())) visible.append(p);
    auto place = [&](TQtPeer *p, const QRect &g) {
        TControl *c = p->Control();
        p->Widget()->setGeometry(g);
        if (c->Left() != g.x() || c->Top() != g.y() || c->Width() != g.width() || c->Height() != g.height()) {
            TQtApplying a(p->m_applying);
            p->Safe([&] { c->SetBounds(g.x(), g.y(), g.width(), g.height()); });
        }
    };
    const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign al : order) {
        QList<TQtPeer *> list;
        for (TQtPeer *p : visible)
            if (p->Control()->Align() == al) list.append(p);
        std::stable_sort(list.begin(), list.end(), [al](TQtPeer *a, TQtPeer *b) {
            TControl *x = a->Control(), *y = b->Control();
            switch (al) {
            case alTop:
                return x->Top() < y->Top();
            case alBottom:
                return x->Top() + x->Height() > y->Top() + y->Height();
            case alLeft:
                return x->Left() < y->Left();
            case alRight:
                return x->Left() + x->Width() > y->Left() + y->Width();
            default:
                return false;
            }
        });
        for (TQtPeer *p : list) {
            if (!p->Control()) continue;
            TControl *c = p->Control();
            switch (al) {
            case alTop: {
                const int h = p->StackedHeight();
                place(p, QRect(r.left(), r.top(), r.width(), h));
                r.setTop(r.top() + h);
                break;
            }
            case alBottom: {
                const int h = p->StackedHeight();
                place(p, QRect(r.left(), r.bottom() + 1 - h, r.width(), h));
                r.setBottom(r.bottom() - h);
                break;
            }
            case alLeft: {
                const int w = c->Width();
                place(p, QRect(r.left(), r.top(), w, r.height()));
                r.setLeft(r.left() + w);
                break;
            }
            case alRight: {
                const int w = c->Width();
                place(p, QRect(r.right() + 1 - w, r.top(), w, r.height()));
                r.setRight(r.right() - w);
                break;
            }
            default:
                place(p, QRect(r.topLeft(), QSize(qMax(0, r.width()), qMax(0, r.height()))));
                break;
            }
        }
    }
    for (TQtPeer *p : visible)
        if (p->Control() && (p->Control()->Align() == alNone || p->Control()->Align() == alCustom) &&
            !PlaceChild(p, AlignArea()))
            p->Widget()->setGeometry(p->Control()->Left(), p->Control()->Top(), p->Control()->Width(),
                                     p->Control()->Height());
    for (TQtPeer *p : std::as_const(m_children))
        if (p->Control() && p->Widget()) p->Widget()->setVisible(ChildShown(p->Control()));
    LayoutRest(r);
}

void TQtPeer::relayoutParent()
{
    TControl *c = Control();
    if (!c) return;
    if (TQtPeer *pp = PeerOf(c->Parent())) pp->LayoutChildren();
}

void TQtPeer::Changed(TComponent *, TPeerChange what)
{
    if (!m_widget || !Control()) return;
    TQtApplying a(m_applying);
    Apply(what);
}

void TQtPeer::Destroying(TComponent *)
{
    // The control goes: so do its widget and this peer (the children's peers with it).
    m_control.reset();
    if (m_parentPeer) m_parentPeer->m_children.removeOne(this);
    delete this;
}

void TQtPeer::Safe(const std::function<void()> &f)
{
    TWeak<TControl> guard(Control());
    try {
        f();
    } catch (...) {
        Application()->HandleException(guard.get());
    }
}

void TQtPeer::ApplyAll()
{
    const TPeerChange all[] = {pcCaption,   pcHint,    pcColor,      pcFont,      pcEnabled,  pcCursor, pcItems,
                               pcItemIndex, pcChecked, pcValue,      pcReadOnly,  pcState,    pcLayout, pcData,
                               pcColumns,   pcImage,   pcActivePage, pcCollapsed, pcSelection};
    for (TPeerChange w : all) Apply(w);
}

void TQtPeer::Apply(TPeerChange what)
{
    TControl *c = Control();
    QWidget *w = m_widget.data();
    switch (what) {
    case pcVisible:
    case pcAlign:
    case pcBounds:
        relayoutParent();
        if (what == pcBounds) LayoutChildren();
        break;
    case pcEnabled:
        w->setEnabled(c->Enabled());
        break;
    case pcHint:
        w->setToolTip(c->Hint().section(QLatin1Char('|'), 0, 0));
        break;
    case pcColor: {
        const QColor col = qtconv::ToQColor(c->Color());
        if (col.isValid() && c->Color() != clBtnFace) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Window, col);
            pal.setColor(QPalette::Base, col);
            if (!w->property("corvanColored").isValid()) w->setProperty("corvanColored", w->autoFillBackground());
            w->setPalette(pal);
            w->setAutoFillBackground(true);
        } else if (const QVariant filled = w->property("corvanColored"); filled.isValid()) {
            // Back to the face colour: the widget shows what it showed before it was coloured.
            w->setProperty("corvanColored", QVariant());
            inheritRoles(w, {QPalette::Window, QPalette::Base});
            w->setAutoFillBackground(filled.toBool());
        }
        break;
    }
    case pcFont: {
        w->setFont(qtconv::ToQFont(c->Font(), w->font()));
        const QColor fc = qtconv::ToQColor(c->Font()->Color());
        if (fc.isValid() && c->Font()->Color() != clWindowText) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::WindowText, fc);
            pal.setColor(QPalette::Text, fc);
            pal.setColor(QPalette::ButtonText, fc);
            w->setPalette(pal);
            w->setProperty("corvanFontColored", true);
        } else if (w->property("corvanFontColored").isValid()) {
            // Back to the window-text colour: the text is drawn as it was before it was coloured.
            w->setProperty("corvanFontColored", QVariant());
            inheritRoles(w, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText});
        }
        break;
    }
    case pcCursor:
        if (c->Cursor() != crDefault)
            w->setCursor(qtconv::ToCursorShape(c->Cursor()));
        else
            w->unsetCursor();
        break;
    case pcChildren:
        SyncChildren();
        break;
    case pcParent:
        if (TQtPeer *pp = PeerOf(c->Parent())) pp->SyncChildren();
        break;
    case pcTabOrder:
        if (m_window) m_window->UpdateTabChain();
        break;
    case pcFocus:
        if (auto wc = dynamic_cast<TWinControl *>(c); wc && wc->Focused() && w->isVisible())
            if (QWidget *target = FocusTarget(); target && !target->hasFocus()) target->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

bool TQtPeer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget || !Control()) return false;
    TControl *c = Control();
    switch (event->type()) {
    case QEvent::Resize:
        if (ChildHost() == m_widget) LayoutChildren();
        break;
    case QEvent::Enter:
        Safe([c] { c->MouseEnter(); });
        break;
    case QEvent::Leave:
        Safe([c] { c->MouseLeave(); });
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        if (!TakesMouseClicks() || !c->Enabled()) break;
        auto *me = static_cast<QMouseEvent *>(event);
        const TMouseButton b = me->button() == Qt::RightButton ? mbRight
            : me->button() == Qt::MiddleButton                 ? mbMiddle
                                                               : mbLeft;
        const QPoint p = me->position().toPoint();
        const TShiftState shift = qtconv::ToShiftState(me->modifiers());
        // A press outside a pop-up window (a drop-down) is the toolkit's: it closes the pop-up.
        if (event->type() == QEvent::MouseButtonPress && m_widget->windowType() == Qt::Popup &&
            !m_widget->rect().contains(p))
            break;
        TWeak<TControl> alive(c);
        if (event->type() == QEvent::MouseButtonPress) {
            m_leftPressed = me->button() == Qt::LeftButton;
            Safe([&] { c->MouseDown(b, shift, p.x(), p.y()); });
            return true;
        }
        // A click: the left button released over the control it went down on (not after a double click).
        const bool click = me->button() == Qt::LeftButton && m_leftPressed && m_widget && m_widget->rect().contains(p);
        if (me->button() == Qt::LeftButton) m_leftPressed = false;
        Safe([&] { c->MouseUp(b, shift, p.x(), p.y()); });
        if (click && alive) Safe([&] { alive->Click(); });
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (TakesMouseClicks() && c->Enabled()) {
            // The second press of a double click: a mouse-down with ssDouble, the double click, and no click when
            // the button comes up.
            const TMouseButton b = me->button() == Qt::RightButton ? mbRight
                : me->button() == Qt::MiddleButton                 ? mbMiddle
                                                                   : mbLeft;
            const QPoint p = me->position().toPoint();
            const TShiftState shift = TShiftState(qtconv::ToShiftState(me->modifiers()) | ssDouble);
            TWeak<TControl> alive(c);
            m_leftPressed = false;
            Safe([&] { c->MouseDown(b, shift, p.x(), p.y()); });
            if (alive && me->button() == Qt::LeftButton) Safe([&] { alive->DblClick(); });
            return true;
        }
        if (me->button() == Qt::LeftButton) Safe([c] { c->DblClick(); });
        break;
    }
    case QEvent::ContextMenu:
        if (c->PopupMenu()) {
            const QPoint g = static_cast<QContextMenuEvent *>(event)->globalPos();
            TPopupMenu *menu = c->PopupMenu();
            Safe([&] {
                menu->SetPopupComponent(c);
                menu->Popup(g.x(), g.y());
            });
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
