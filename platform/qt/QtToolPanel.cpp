// The tool panels' peers (ui/ToolPanel.h). The tab is a strip widget at its window edge that draws the captions of
// its rolled-in panels upright; a press on the strip rolls its panel out or in. A panel's widget is a sibling of
// the tab's (in the tab's container), so an open, unlocked panel can lie over the work area beside the strip;
// a locked one fills the tab beside the strip. The panel has a caption bar with the pin (lock) and a grip on its
// inner edge that sets its open width. While a panel is out and unlocked, a press anywhere else in its window or
// a screen activated in the window's MDI area rolls it in.
#include "platform/qt/QtPeersAdv.h"

#include "platform/ui/Forms.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtWindow.h"
#include "platform/ui/ToolPanel.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QToolButton>
#include <algorithm>
#include <functional>

namespace {

constexpr int kCaptionBarHeight = 24;
constexpr int kGripWidth = 5;

// The pin: upright when the panel is locked, lying when it is not.
QIcon pinIcon(bool locked, const QColor &colour)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (!locked) {
        p.translate(16, 0);
        p.rotate(90);
    }
    p.setPen(QPen(colour, 1.2));
    p.setBrush(colour.lighter(170));
    p.drawRect(QRectF(5.5, 1.5, 5, 7));              // the head
    p.drawLine(QPointF(3, 8.5), QPointF(13, 8.5));   // the collar
    p.drawLine(QPointF(8, 9), QPointF(8, 15));       // the needle
    return QIcon(pm);
}

TAdvToolPanel *unlockedPanel(TAdvToolPanelTab *tab, int n)
{
    for (int i = 0; tab && i < tab->PanelCount(); ++i) {
        TAdvToolPanel *p = tab->Panels(i);
        if (!p->Locked() && p->Visible() && n-- == 0) return p;
    }
    return nullptr;
}

// The tab's widget: the strip with the rolled-in panels' captions.
class TToolPanelStrip : public QWidget {
public:
    TToolPanelStrip(QWidget *parent, TAdvToolPanelTab *tab) : QWidget(parent), m_tab(tab)
    {
        setObjectName(QStringLiteral("corvanToolPanelStrip"));
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void(TAdvToolPanel *)> onPress;

    QRect stripRect() const
    {
        TAdvToolPanelTab *tab = m_tab.get();
        if (!tab || !tab->HasStrip()) return {};
        const int x = tab->Position() == ppRight ? width() - TAdvToolPanelTab::StripWidth : 0;
        return QRect(x, 0, TAdvToolPanelTab::StripWidth, height());
    }
    // The caption tabs of the strip, one per rolled-in panel, from the top.
    QList<QPair<QRect, TAdvToolPanel *>> captionRects() const
    {
        QList<QPair<QRect, TAdvToolPanel *>> out;
        const QRect strip = stripRect();
        if (strip.isEmpty()) return out;
        int y = 4;
        for (int i = 0; TAdvToolPanel *p = unlockedPanel(m_tab.get(), i); ++i) {
            const int len = fontMetrics().horizontalAdvance(p->Caption()) + 24;
            out.append({QRect(strip.x() + 2, y, strip.width() - 4, len), p});
            y += len + 4;
        }
        return out;
    }
    // The panel a press at pos means: its caption tab, or anywhere on the strip when it holds one panel only.
    TAdvToolPanel *panelAt(const QPoint &pos) const
    {
        if (!stripRect().contains(pos)) return nullptr;
        const auto rects = captionRects();
        for (const auto &r : rects)
            if (r.first.contains(pos)) return r.second;
        return rects.size() == 1 ? rects.first().second : nullptr;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRect strip = stripRect();
        if (strip.isEmpty()) return;
        p.fillRect(strip, palette().color(QPalette::Window).darker(108));
        p.setPen(palette().color(QPalette::Mid));
        const int edge = m_tab && m_tab->Position() == ppRight ? strip.left() : strip.right();
        p.drawLine(edge, strip.top(), edge, strip.bottom());
        for (const auto &r : captionRects()) {
            const QRect box = r.first;
            p.setPen(palette().color(QPalette::Mid));
            p.setBrush(r.second->RolledOut() ? palette().color(QPalette::Highlight).lighter(160)
                                             : palette().color(QPalette::Button));
            p.drawRoundedRect(box.adjusted(0, 0, -1, -1), 3, 3);
            p.save();
            // The caption runs down the strip (turned a quarter to the right).
            p.translate(box.center());
            p.rotate(90);
            p.setPen(palette().color(QPalette::ButtonText));
            QFont f = font();
            f.setBold(true);
            p.setFont(f);
            const QRect text(-box.height() / 2, -box.width() / 2, box.height(), box.width());
            p.drawText(text, Qt::AlignCenter, r.second->Caption());
            p.restore();
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
        if (TAdvToolPanel *p = panelAt(e->position().toPoint()); p && onPress) onPress(p);
        e->accept();
    }

private:
    TWeak<TAdvToolPanelTab> m_tab;
};

class TToolPanelTabPeer : public TQtPeer {
public:
    TToolPanelTabPeer(TAdvToolPanelTab *c, TQtWindow *w) : TQtPeer(c, w) {}

    // The panels' widgets lie beside the tab's, in its container, so an open panel can cover the work area.
    QWidget *ChildHost() const override { return m_widget ? m_widget->parentWidget() : nullptr; }
    bool ChildShown(TControl *child) const override
    {
        auto *tab = static_cast<TAdvToolPanelTab *>(Control());
        if (!tab || !tab->Visible()) return false;
        if (auto *p = dynamic_cast<TAdvToolPanel *>(child)) return p->Visible() && p->RolledOut();
        return child->Visible();
    }
    bool PlaceChild(TQtPeer *child, const QRect &) override
    {
        auto *tab = static_cast<TAdvToolPanelTab *>(Control());
        auto *p = dynamic_cast<TAdvToolPanel *>(child->Control());
        if (!tab || !p || !m_widget || !child->Widget()) return false;
        const QRect g = m_widget->geometry();
        const int strip = tab->HasStrip() ? TAdvToolPanelTab::StripWidth : 0;
        const bool right = tab->Position() == ppRight;
        const int w = p->OpenWidth();
        QRect r;
        if (p->Locked())
            r = QRect(right ? g.x() : g.x() + strip, g.y(), w, g.height());
        else
            r = QRect(right ? g.x() - w : g.right() + 1, g.y(), w, g.height());
        child->Widget()->setGeometry(r);
        child->Widget()->raise();
        // The model keeps the panel's place in the tab.
        const QRect inTab = r.translated(-g.topLeft());
        if (p->Left() != inTab.x() || p->Top() != inTab.y() || p->Width() != inTab.width() ||
            p->Height() != inTab.height()) {
            TQtApplying a(m_applying);
            Safe([&] { p->SetBounds(inTab.x(), inTab.y(), inTab.width(), inTab.height()); });
        }
        return true;
    }

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        auto *strip = new TToolPanelStrip(parent, static_cast<TAdvToolPanelTab *>(Control()));
        strip->onPress = [this](TAdvToolPanel *p) {
            TWeak<TAdvToolPanel> weak(p);
            Safe([weak] {
                if (TAdvToolPanel *panel = weak.get()) panel->RolledOut() ? panel->RollIn() : panel->RollOut();
            });
        };
        return strip;
    }
    void Apply(TPeerChange what) override
    {
        switch (what) {
        case pcState:
        case pcLayout:
        case pcCaption:
            LayoutChildren();
            if (m_widget) m_widget->update();
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The panels follow the tab wherever its container puts it.
        if (watched == m_widget && Control()) switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                LayoutChildren();
                break;
            default:
                break;
            }
        return TQtPeer::eventFilter(watched, event);
    }
};

// The grip on the panel's inner edge: dragging it sets the open width.
class TToolPanelGrip : public QWidget {
public:
    explicit TToolPanelGrip(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("corvanToolPanelGrip"));
        setCursor(Qt::SizeHorCursor);
    }
    std::function<int()> startWidth;
    std::function<void(int dx, int start)> dragged;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton) return;
        m_from = int(e->globalPosition().x());
        m_start = startWidth ? startWidth() : 0;
        m_dragging = true;
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_dragging && dragged) dragged(int(e->globalPosition().x()) - m_from, m_start);
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        m_dragging = false;
        e->accept();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window).darker(104));
    }

private:
    int m_from = 0;
    int m_start = 0;
    bool m_dragging = false;
};

// The panel's widget: caption bar (caption and pin), the content its controls are aligned in, the grip.
class TToolPanelFrame : public QFrame {
public:
    explicit TToolPanelFrame(QWidget *parent) : QFrame(parent)
    {
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("corvanToolPanelCaption"));
        bar->setAutoFillBackground(true);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Highlight).darker(115));
        pal.setColor(QPalette::WindowText, pal.color(QPalette::HighlightedText));
        bar->setPalette(pal);
        title = new QLabel(bar);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        pin = new QToolButton(bar);
        pin->setObjectName(QStringLiteral("corvanToolPanelPin"));
        pin->setAutoRaise(true);
        pin->setFocusPolicy(Qt::NoFocus);
        content = new QWidget(this);
        grip = new TToolPanelGrip(this);
    }
    QWidget *bar;
    QLabel *title;
    QToolButton *pin;
    QWidget *content;
    TToolPanelGrip *grip;
    bool onTheRight = false;

    void place()
    {
        const QRect in = contentsRect();
        const int gx = onTheRight ? in.left() : in.right() + 1 - kGripWidth;
        grip->setGeometry(gx, in.top(), kGripWidth, in.height());
        const QRect rest(onTheRight ? in.left() + kGripWidth : in.left(), in.top(), in.width() - kGripWidth,
                         in.height());
        bar->setGeometry(rest.left(), rest.top(), rest.width(), kCaptionBarHeight);
        title->setGeometry(6, 0, std::max(0, rest.width() - kCaptionBarHeight - 8), kCaptionBarHeight);
        pin->setGeometry(rest.width() - kCaptionBarHeight, 1, kCaptionBarHeight - 2, kCaptionBarHeight - 2);
        content->setGeometry(rest.left(), rest.top() + kCaptionBarHeight, rest.width(),
                             std::max(0, rest.height() - kCaptionBarHeight));
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QFrame::resizeEvent(e);
        place();
    }
};

class TToolPanelPeer : public TQtPeer {
public:
    TToolPanelPeer(TAdvToolPanel *c, TQtWindow *w) : TQtPeer(c, w) {}
    ~TToolPanelPeer() override
    {
        if (qApp) qApp->removeEventFilter(this);
    }

    QWidget *ChildHost() const override { return m_frame ? m_frame->content : nullptr; }

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        m_frame = new TToolPanelFrame(parent);
        m_frame->content->installEventFilter(this);
        QObject::connect(m_frame->pin, &QToolButton::clicked, this, [this] {
            if (Applying()) return;
            TWeak<TAdvToolPanel> weak(panel());
            Safe([weak] {
                if (TAdvToolPanel *p = weak.get()) p->SetLocked(!p->Locked());
            });
        });
        m_frame->grip->startWidth = [this] { return panel() ? panel()->OpenWidth() : 0; };
        m_frame->grip->dragged = [this](int dx, int start) {
            TWeak<TAdvToolPanel> weak(panel());
            const bool right = m_frame && m_frame->onTheRight;
            Safe([weak, dx, start, right] {
                if (TAdvToolPanel *p = weak.get()) p->SetOpenWidth(right ? start - dx : start + dx);
            });
        };
        // A screen activated in the window's MDI area rolls an unlocked panel in. The area names its screen again
        // when the program comes back to the front (the user clicks the strip of the window behind another
        // program): that is no other screen, and the panel the click rolled out stays.
        if (QMdiArea *mdi = Window() ? Window()->MdiArea() : nullptr) {
            m_screenInFront = mdi->activeSubWindow();
            QObject::connect(mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
                if (!sub || sub == m_screenInFront) return;
                m_screenInFront = sub;
                rollInUnlocked();
            });
        }
        return m_frame;
    }
    void Apply(TPeerChange what) override
    {
        TAdvToolPanel *p = panel();
        switch (what) {
        case pcCaption:
            m_frame->title->setText(p->Caption());
            if (m_parentPeer && m_parentPeer->Widget()) m_parentPeer->Widget()->update();
            break;
        case pcState:
        case pcLayout: {
            TAdvToolPanelTab *tab = p->Tab();
            m_frame->onTheRight = tab && tab->Position() == ppRight;
            m_frame->place();
            m_frame->pin->setIcon(pinIcon(p->Locked(), m_frame->bar->palette().color(QPalette::WindowText)));
            // The picture says the state; the button stays flat on the caption bar, where the pin shows.
            m_frame->pin->setToolTip(p->Locked() ? QStringLiteral("Откачи") : QStringLiteral("Закачи"));
            // While the panel is out and unlocked, a press elsewhere in its window rolls it in.
            if (qApp) {
                qApp->removeEventFilter(this);
                if (p->RolledOut() && !p->Locked()) qApp->installEventFilter(this);
            }
            relayoutParent();
            if (m_parentPeer && m_parentPeer->Widget()) m_parentPeer->Widget()->update();
            break;
        }
        default:
            TQtPeer::Apply(what);
        }
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && m_widget &&
            outside(static_cast<QWidget *>(watched)))
            rollInUnlocked();
        if (m_frame && watched == m_frame->content && event->type() == QEvent::Resize) LayoutChildren();
        return TQtPeer::eventFilter(watched, event);
    }

private:
    TAdvToolPanel *panel() const { return static_cast<TAdvToolPanel *>(Control()); }
    // A widget of the panel's own window that is neither in the panel nor its tab's strip.
    bool outside(QWidget *w) const
    {
        if (!w || w->window() != m_widget->window()) return false;
        if (w == m_widget || m_widget->isAncestorOf(w)) return false;
        QWidget *strip = m_parentPeer ? m_parentPeer->Widget() : nullptr;
        return !(strip && (w == strip || strip->isAncestorOf(w)));
    }
    void rollInUnlocked()
    {
        TWeak<TAdvToolPanel> weak(panel());
        TAdvToolPanel *p = weak.get();
        if (!p || !p->RolledOut() || p->Locked()) return;
        Safe([weak] {
            if (TAdvToolPanel *panel = weak.get()) panel->RollIn();
        });
    }
    TToolPanelFrame *m_frame = nullptr;
    // The screen the area last activated.
    QPointer<QMdiSubWindow> m_screenInFront;
};

}   // namespace

void RegisterToolPanelQtPeers()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterQtPeer<TAdvToolPanelTab, TToolPanelTabPeer>();
    RegisterQtPeer<TAdvToolPanel, TToolPanelPeer>();
}
