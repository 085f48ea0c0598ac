// The report page view's peer (ui/ReportPreview.h): a scroll area whose
// viewport paints the model's current page through the report engine's page
// painter, on the control's colour with a shadow under the page. The scroll
// bars show the model's ranges and positions; the viewport's size, the bars
// moved by the user, the wheel and the drags with the left or right button go
// to the model.
#include "platform/qt/QtReportPreview.h"

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtPeer.h"
#include "platform/report/ReportPaint.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ReportPreview.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {

class TReportPreviewPeer;

// The widget keeps no scroll position of its own: its handlers ask the model through m_peer, and
// the bars mirror what the model answers.
class TPageArea : public QAbstractScrollArea {
public:
    TPageArea(QWidget *parent, TReportPreviewPeer *peer) : QAbstractScrollArea(parent), m_peer(peer)
    {
        setObjectName(QStringLiteral("corvanReportPreview"));
        setFocusPolicy(Qt::StrongFocus);
        horizontalScrollBar()->setSingleStep(TReportPreview::LineIncrement);
        verticalScrollBar()->setSingleStep(TReportPreview::LineIncrement);
    }
    void SyncBars();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int, int) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    TReportPreview *model() const;
    TReportPreviewPeer *m_peer;
    // Above zero while SyncBars sets the bars, so scrollContentsBy can tell those changes from the
    // user's. It is a count so that a nested SyncBars does not drop the guard early.
    int m_syncing = 0;
    // Set once the pointer is more than 2 pixels from m_pressAt, and kept until the next press
    // clears it.
    bool m_moved = false;
    QPoint m_pressAt;
};

class TReportPreviewPeer : public TQtPeer {
public:
    TReportPreviewPeer(TReportPreview *c, TQtWindow *w) : TQtPeer(c, w) {}
    TReportPreview *Preview() const { return static_cast<TReportPreview *>(Control()); }

protected:
    QWidget *CreateWidget(QWidget *parent) override { return new TPageArea(parent, this); }
    // Data and value changes can alter ranges or positions, so the bars are set before the
    // repaint. The cast relies on CreateWidget making a TPageArea.
    void Apply(TPeerChange what) override
    {
        auto *area = static_cast<TPageArea *>(Widget());
        switch (what) {
        case pcData:
        case pcValue:
            area->SyncBars();
            area->viewport()->update();
            break;
        case pcColor:
            area->viewport()->update();
            break;
        default:
            TQtPeer::Apply(what);
        }
    }
};

TReportPreview *TPageArea::model() const
{
    return m_peer->Preview();
}

// The order matters. The model gets the viewport size before its maxima are read, and each range
// is set before its value because a scroll bar clamps to its range: with an old range of 0 to 100,
// a position of 300 set first would end at 100.
void TPageArea::SyncBars()
{
    TReportPreview *m = model();
    if (!m) return;
    ++m_syncing;
    m->SetViewport(viewport()->width(), viewport()->height());
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    horizontalScrollBar()->setRange(0, m->HorzMax());
    verticalScrollBar()->setRange(0, m->VertMax());
    horizontalScrollBar()->setValue(m->HorzPos());
    verticalScrollBar()->setValue(m->VertPos());
    --m_syncing;
}

void TPageArea::paintEvent(QPaintEvent *)
{
    TReportPreview *m = model();
    QPainter p(viewport());
    const QColor back = m ? qtconv::ToQColor(m->Color()) : QColor(Qt::gray);
    p.fillRect(viewport()->rect(), back.isValid() ? back : QColor(Qt::gray));
    // Without a model or a page the background is the whole picture.
    if (!m || !m->Page()) return;
    const TRect r = m->PageRect();
    // Scrolling moves the page against the viewport: a page top of 20 with a vertical position of
    // 150 is drawn at -130.
    const QRectF page(r.Left - m->HorzPos(), r.Top - m->VertPos(), r.Width(), r.Height());
    if (m->ShadowDepth > 0) p.fillRect(page.translated(m->ShadowDepth, m->ShadowDepth), QColor(64, 64, 64));
    p.fillRect(page, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Set after the shadow is painted, which lies partly outside the page; from here on page
    // content cannot spill over its edge.
    p.setClipRect(page);
    PaintReportPage(p, *m->Page(), page);
}

void TPageArea::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    SyncBars();
}

// The deltas are ignored because the whole viewport is repainted from the model's positions.
// During SyncBars it must do nothing: a bar clamped by a new range would otherwise write that
// passing value back into the model.
void TPageArea::scrollContentsBy(int, int)
{
    if (m_syncing) return;
    TReportPreview *m = model();
    if (!m) return;
    m_peer->Safe([&] {
        m->SetHorzPos(horizontalScrollBar()->value());
        m->SetVertPos(verticalScrollBar()->value());
    });
    viewport()->update();
}

void TPageArea::wheelEvent(QWheelEvent *e)
{
    TReportPreview *m = model();
    if (!m) return;
    const int delta = e->angleDelta().y();
    // A purely horizontal wheel movement has no vertical delta and is left to the base class.
    if (delta == 0) return QAbstractScrollArea::wheelEvent(e);
    m_peer->Safe([&] { m->WheelScroll(delta, QApplication::wheelScrollLines()); });
    e->accept();
}

void TPageArea::mousePressEvent(QMouseEvent *e)
{
    TReportPreview *m = model();
    if (!m || (e->button() != Qt::LeftButton && e->button() != Qt::RightButton))
        return QAbstractScrollArea::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    m_moved = false;
    m_pressAt = e->position().toPoint();
    m_peer->Safe([&] { m->DragStart(m_pressAt.x(), m_pressAt.y()); });
    viewport()->setCursor(Qt::ClosedHandCursor);
    e->accept();
}

void TPageArea::mouseMoveEvent(QMouseEvent *e)
{
    TReportPreview *m = model();
    if (m && m->Dragging() && (e->buttons() & (Qt::LeftButton | Qt::RightButton))) {
        const QPoint at = e->position().toPoint();
        // The distance is the sum of both axes: a move of (1, 1) gives 2 and still counts as a
        // click, (2, 1) gives 3 and counts as a drag.
        if ((at - m_pressAt).manhattanLength() > 2) m_moved = true;
        m_peer->Safe([&] { m->DragTo(at.x(), at.y()); });
    }
    viewport()->update();
}

// m_moved is left as it is, so a context menu event that follows the release still sees that the
// press was a drag.
void TPageArea::mouseReleaseEvent(QMouseEvent *e)
{
    if (TReportPreview *m = model()) m->DragEnd();
    viewport()->unsetCursor();
    e->accept();
}

void TPageArea::contextMenuEvent(QContextMenuEvent *e)
{
    // A drag with the right button shows no menu when it ends.
    TReportPreview *m = model();
    if (!m || !m->PopupMenu() || m_moved) return;
    const QPoint g = e->globalPos();
    TPopupMenu *menu = m->PopupMenu();
    m_peer->Safe([&] {
        // The component is set before the menu opens, so it is already known while the menu is up.
        menu->SetPopupComponent(m);
        menu->Popup(g.x(), g.y());
    });
    e->accept();
}

}   // namespace

void RegisterReportPreviewQtPeer()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterQtPeer<TReportPreview, TReportPreviewPeer>();
}
