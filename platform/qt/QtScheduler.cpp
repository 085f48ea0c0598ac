/*
 * Paints the scheduler as a scrollable day grid and turns mouse presses into calls on the model.
 * The peer creates the view and refreshes it when the model reports a change of layout, data,
 * selection or bounds; the view then recomputes the band height and scroll range and repaints.
 * Each paint reads columns, lanes and selection from the model afresh and records where the events
 * landed, and the hit tests read that record, so they answer for the last paint. The lookup
 * functions at the end go through the same view and give empty results when there is none.
 */
#include "platform/qt/QtScheduler.h"

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtPeer.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Scheduler.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtCore/QSet>

#include <cmath>

namespace {

constexpr int kRulerWidth = 48;
constexpr int kDayHeaderHeight = 22;
constexpr int kResourceHeaderHeight = 20;
constexpr int kAllDayRowHeight = 20;
// The all-day band shows at most this many rows; a day with more all-day events shows the first ones and, in the
// last row, how many more there are, so the band never hides the hours.
constexpr int kMaxAllDayRows = 3;
constexpr int kSlotHeight = 18;
const QStringList kDayNames = {"пн", "вт", "ср", "чт", "пт", "сб", "нд"};

// One event drawn: where, and the caption as drawn.
struct TDrawnEvent {
    int Event = -1;
    QRect Rect;   // in viewport coordinates
    QString Text;
};

// Holds no copy of the schedule, just the boxes of the last paint and the height of the fixed
// band. The model is held weakly and may be gone, so the methods that other code can enter check
// it for null first.
class TSchedulerView : public QAbstractScrollArea {
public:
    TSchedulerView(QWidget *parent, TScheduler *model, TQtPeer *peer)
        : QAbstractScrollArea(parent), m_model(model), m_peer(peer)
    {
        setObjectName(QStringLiteral("corvanScheduler"));
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAutoFillBackground(true);
        verticalScrollBar()->setSingleStep(kSlotHeight);
        // Columns are scaled to share the viewport's width, so there is nothing to scroll
        // sideways.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    TScheduler *model() const { return m_model.get(); }

    void refresh()
    {
        relayout();
        viewport()->update();
    }

    // The height of the headings and the all-day band, as last laid out.
    int headerHeight() const { return m_header; }
    // Computes the height without storing it; relayout() and paintEvent() put the result in
    // m_header. With resource headings and two all-day rows it is 22 + 20 + 2 * 20 = 82 pixels.
    int computeHeaderHeight() const
    {
        TScheduler *s = model();
        int h = kDayHeaderHeight;
        if (s && hasResourceColumns()) h += kResourceHeaderHeight;
        return h + allDayRows() * kAllDayRowHeight;
    }
    // The full height of the time scale in pixels, without the band. A whole day in 15-minute rows
    // is 1440 / 15 * 18 = 1728.
    int contentHeight() const
    {
        TScheduler *s = model();
        return s ? (s->LastMinute() - s->FirstMinute()) / TScheduler::ScaleMinutes * kSlotHeight : 0;
    }
    // Maps a minute of the day to a viewport y, which may lie under the band or below the visible
    // area. Multiplying before dividing keeps positions inside a row: 10 minutes past a row's
    // start gives 10 * 18 / 15 = 12 pixels. The model is used unchecked, so callers must have
    // tested it.
    int minuteY(int minute) const
    {
        TScheduler *s = model();
        return headerHeight() - verticalScrollBar()->value() +
            (minute - s->FirstMinute()) * kSlotHeight / TScheduler::ScaleMinutes;
    }
    // Both edges come from the same formula, so neighbouring columns meet without gaps and the
    // rounding is spread out: 100 pixels over three columns give edges at 0, 33, 66 and 100. The
    // max() guards the division when there are no columns.
    QRect columnRect(int column, int count) const
    {
        const int width = viewport()->width() - kRulerWidth;
        const int x0 = kRulerWidth + column * width / std::max(1, count);
        const int x1 = kRulerWidth + (column + 1) * width / std::max(1, count);
        return QRect(x0, 0, x1 - x0, viewport()->height());
    }
    const QList<TDrawnEvent> &drawn() const { return m_drawn; }

    // The column and the minute under a point of the time area (-1 outside).
    bool hitSlot(const QPoint &p, int &column, int &minute) const
    {
        TScheduler *s = model();
        if (!s || p.x() < kRulerWidth || p.y() < headerHeight()) return false;
        const QList<TSchedulerColumn> columns = s->Columns();
        for (int c = 0; c < columns.size(); ++c)
            if (columnRect(c, int(columns.size())).contains(p.x(), columnRect(c, int(columns.size())).top())) {
                column = c;
                // Dividing before multiplying snaps to the start of the row: 40 pixels into the
                // scale is 40 / 18 = 2 rows, so 30 minutes after the first minute.
                minute = s->FirstMinute() +
                    (p.y() - headerHeight() + verticalScrollBar()->value()) / kSlotHeight * TScheduler::ScaleMinutes;
                // Below the last row the answer is false although column and minute have been
                // written, so callers must go by the result.
                return minute < s->LastMinute();
            }
        return false;
    }
    int hitEvent(const QPoint &p) const
    {
        // Searched from the last drawn to the first, so an all-day event, painted on top, wins
        // over a timed one scrolled beneath it.
        for (int i = int(m_drawn.size()) - 1; i >= 0; --i)
            if (m_drawn[i].Rect.contains(p)) return m_drawn[i].Event;
        return -1;
    }
    // The middle of the column and of the 15-minute row that starts at the minute. The point
    // follows the scroll position and can lie outside the visible area.
    QPoint slotPoint(int column, int minute) const
    {
        TScheduler *s = model();
        if (!s) return {};
        const QRect r = columnRect(column, int(s->Columns().size()));
        return QPoint(r.left() + r.width() / 2, minuteY(minute) + kSlotHeight / 2);
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QAbstractScrollArea::resizeEvent(e);
        relayout();
    }
    // The band stays in place while the hours move, so the viewport is repainted rather than
    // shifted.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(viewport());
        // Cleared before the model is checked, so a view whose model is gone keeps no old boxes to
        // hit.
        m_drawn.clear();
        m_drawnEvents.clear();
        TScheduler *s = model();
        if (!s) return;
        // Taken again here because minuteY() and the hit tests use the stored height, which must
        // match what this paint draws.
        m_header = computeHeaderHeight();
        const QList<TSchedulerColumn> columns = s->Columns();
        const int n = int(columns.size());
        const int header = headerHeight();
        const QPalette pal = palette();
        const QColor grid = pal.color(QPalette::Mid);
        const QColor offHours = pal.color(QPalette::AlternateBase).darker(104);
        const QColor work = pal.color(QPalette::Base);
        const QFontMetrics fm(font());

        // The time area, scrolled.
        p.save();
        // Clips to the area below the band, so half-scrolled rows and events cannot show through
        // the headings.
        p.setClipRect(QRect(0, header, viewport()->width(), viewport()->height() - header));
        for (int m = s->FirstMinute(); m < s->LastMinute(); m += TScheduler::ScaleMinutes) {
            const int y = minuteY(m);
            // Working times are fractions of a day, 0.375 being 9:00 or minute 540. They are
            // rounded because a fraction such as 8:20 has no exact binary form and could otherwise
            // be cut to the minute before.
            const bool inWork = m >= std::lround(s->WorkStart() * 1440) && m < std::lround(s->WorkFinish() * 1440);
            p.fillRect(QRect(kRulerWidth, y, viewport()->width() - kRulerWidth, kSlotHeight), inWork ? work : offHours);
            p.setPen(m % 60 == 0 ? grid : grid.lighter(125));
            p.drawLine(kRulerWidth, y, viewport()->width(), y);
            if (m % 60 == 0) {
                p.setPen(pal.color(QPalette::WindowText));
                p.drawText(QRect(0, y, kRulerWidth - 4, kSlotHeight), Qt::AlignRight | Qt::AlignVCenter,
                           QStringLiteral("%1:00").arg(m / 60, 2, 10, QLatin1Char('0')));
            }
        }
        // The selected period.
        for (int c = 0; c < n; ++c) {
            const TSchedulerColumn &col = columns[c];
            // The period is shown in one column, the one with the day it starts on and the same
            // resource.
            if (std::floor(double(s->SelStart())) != double(col.Day) || s->SelResource() != col.Resource) continue;
            const int from = int(std::lround((double(s->SelStart()) - double(col.Day)) * 1440));
            // Measured from the start's day too, so a finish on the next day gives more than 1440
            // and the clip cuts the rest. From 9:00 to 10:30 is 540 to 630, a box 90 * 18 / 15 =
            // 108 pixels high.
            const int to = int(std::lround((double(s->SelFinish()) - double(col.Day)) * 1440));
            const QRect r = columnRect(c, n);
            QColor sel = pal.color(QPalette::Highlight);
            sel.setAlpha(90);
            p.fillRect(QRect(r.left(), minuteY(from), r.width(), minuteY(to) - minuteY(from)), sel);
        }
        // The events in their lanes.
        for (int c = 0; c < n; ++c) {
            const QRect r = columnRect(c, n);
            p.setPen(grid);
            p.drawLine(r.left(), header, r.left(), viewport()->height());
            for (const TSchedulerLaneItem &item : s->TimedEvents(columns[c])) {
                // Lanes split the column less a 2-pixel margin on each side: a 124-pixel column
                // with two lanes gives lanes of 60, the second starting 62 pixels from the left.
                // The box is one pixel narrower than its lane to part neighbours, and at least 4
                // pixels high, so a very short event still shows.
                const int laneWidth = std::max(1, (r.width() - 4) / item.LaneCount);
                QRect box(r.left() + 2 + item.Lane * laneWidth, minuteY(item.StartMinute), std::max(1, laneWidth - 1),
                          std::max(4, minuteY(item.EndMinute) - minuteY(item.StartMinute) - 1));
                drawEvent(p, item.Event, box, fm);
            }
        }
        // Drops the clip, which would otherwise keep the headings and the all-day band from being
        // drawn.
        p.restore();

        // The headings and the all-day band, fixed.
        p.fillRect(QRect(0, 0, viewport()->width(), header), pal.color(QPalette::Button));
        p.setPen(grid);
        p.drawLine(0, header - 1, viewport()->width(), header - 1);
        const bool resources = hasResourceColumns();
        for (int c = 0; c < n; ++c) {
            const TSchedulerColumn &col = columns[c];
            const QRect r = columnRect(c, n);
            p.setPen(grid);
            p.drawLine(r.left(), 0, r.left(), header);
            p.setPen(pal.color(QPalette::ButtonText));
            // The names start with Monday, so day number 1 takes index 0; value() gives an empty
            // string for an index out of range.
            const QString day = kDayNames.value(DayOfTheWeek(col.Day) - 1) + QLatin1Char(' ') +
                FormatDateTime(QStringLiteral("dd.mm"), col.Day);
            int y = 0;
            const bool resourceFirst = s->Grouping() == sgResource;
            // A negative resource means the column belongs to none, so no name is looked up.
            const QString resource = col.Resource >= 0 ? s->Resources(col.Resource).Name : QString();
            const QString top = resources && resourceFirst ? resource : day;
            const QString second = resources ? (resourceFirst ? day : resource) : QString();
            p.drawText(QRect(r.left() + 2, y, r.width() - 4, kDayHeaderHeight), Qt::AlignCenter,
                       fm.elidedText(top, Qt::ElideRight, r.width() - 4));
            y += kDayHeaderHeight;
            if (resources) {
                p.drawText(QRect(r.left() + 2, y, r.width() - 4, kResourceHeaderHeight), Qt::AlignCenter,
                           fm.elidedText(second, Qt::ElideRight, r.width() - 4));
                y += kResourceHeaderHeight;
            }
            const QList<int> allDay = s->AllDayEvents(col);
            // Three all-day events fill the three rows; with five, two are drawn and the last row
            // says +3.
            const bool more = allDay.size() > kMaxAllDayRows;
            const int drawn = more ? kMaxAllDayRows - 1 : int(allDay.size());
            for (int k = 0; k < drawn; ++k)
                drawEvent(p, allDay[k],
                          QRect(r.left() + 2, y + k * kAllDayRowHeight + 1, r.width() - 4, kAllDayRowHeight - 2), fm);
            if (more)
                p.drawText(
                    QRect(r.left() + 2, y + drawn * kAllDayRowHeight, r.width() - 4, kAllDayRowHeight),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(QStringLiteral("+%1 още").arg(allDay.size() - drawn), Qt::ElideRight, r.width() - 4));
        }
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
        const QPoint at = e->position().toPoint();
        const bool add = e->modifiers() & Qt::ControlModifier, extend = e->modifiers() & Qt::ShiftModifier;
        const int ev = hitEvent(at);
        int column = -1, minute = 0;
        const bool slot = ev < 0 && hitSlot(at, column, minute);
        // The action runs through the peer's Safe() on a weak handle, which is checked again
        // inside before the model is called.
        TWeak<TScheduler> weak(model());
        m_peer->Safe([=] {
            TScheduler *s = weak.get();
            if (!s) return;
            if (ev >= 0)
                s->ClickEvent(ev, add);
            else if (slot)
                s->ClickSlot(column, minute, extend);
        });
    }
    // Qt sends the first press of the pair to mousePressEvent(), so the event or slot has already
    // had its single click when this runs.
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(e);
        const QPoint at = e->position().toPoint();
        const int ev = hitEvent(at);
        int column = -1, minute = 0;
        const bool slot = ev < 0 && hitSlot(at, column, minute);
        TWeak<TScheduler> weak(model());
        m_peer->Safe([=] {
            TScheduler *s = weak.get();
            if (!s) return;
            if (ev >= 0)
                s->DblClickEvent(ev);
            else if (slot)
                s->DblClickSlot(column, minute);
        });
    }

private:
    bool hasResourceColumns() const
    {
        TScheduler *s = model();
        return s && s->Grouping() != sgNone && !s->PageResources().isEmpty();
    }
    // The fullest column sets the band's height for all columns, up to kMaxAllDayRows.
    int allDayRows() const
    {
        TScheduler *s = model();
        if (!s) return 0;
        int rows = 0;
        for (const TSchedulerColumn &c : s->Columns()) rows = std::max(rows, int(s->AllDayEvents(c).size()));
        return std::min(rows, kMaxAllDayRows);
    }
    void relayout()
    {
        // The band's height comes first, as the visible part of the scale, and with it the page
        // step and range, is what the band leaves over.
        m_header = computeHeaderHeight();
        const int visible = std::max(0, viewport()->height() - headerHeight());
        verticalScrollBar()->setPageStep(visible);
        verticalScrollBar()->setRange(0, std::max(0, contentHeight() - visible));
        // Shown the first time, the day stands at the start of the working time, not at midnight.
        TScheduler *s = model();
        // Done once, and not before the view is visible with room for the hours; later layouts
        // leave the user's scroll position alone. The range must be set already, because
        // setValue() clamps to it. Work from 9:00 on a day shown from midnight scrolls to 540 / 15
        // * 18 = 648 pixels.
        if (!m_atWorkStart && s && isVisible() && visible > 0) {
            m_atWorkStart = true;
            const int minute = int(std::lround(s->WorkStart() * 1440)) - s->FirstMinute();
            verticalScrollBar()->setValue(std::max(0, minute) / TScheduler::ScaleMinutes * kSlotHeight);
        }
    }
    void drawEvent(QPainter &p, int event, const QRect &box, const QFontMetrics &fm)
    {
        TScheduler *s = model();
        const TSchedulerEvent &e = s->Events(event);
        const bool selected = s->SelectedEvents().contains(event);
        // A negative label colour means the event has none and takes the light blue default.
        QColor fill = e.LabelColor >= 0 ? qtconv::ToQColor(TColor(e.LabelColor)) : QColor(0xd6, 0xe6, 0xfa);
        p.fillRect(box, fill);
        p.setPen(QPen(selected ? palette().color(QPalette::Highlight) : fill.darker(150), selected ? 2 : 1));
        // With a one-pixel pen drawRect() covers one pixel more than the rectangle's width and
        // height, hence the smaller box.
        p.drawRect(box.adjusted(0, 0, -1, -1));
        const QString text = fm.elidedText(e.Caption, Qt::ElideRight, std::max(0, box.width() - 6));
        // The fill comes from the event and not from the palette, so the caption does not follow
        // the palette either.
        p.setPen(Qt::black);
        p.drawText(box.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignTop, text);
        // An event can be drawn in several columns; its first box is the one kept for hit tests
        // and lookups.
        if (!m_drawnEvents.contains(event)) {
            m_drawnEvents.insert(event);
            m_drawn.append({event, box, text});
        }
    }

    TWeak<TScheduler> m_model;
    TQtPeer *m_peer;
    QList<TDrawnEvent> m_drawn;
    QSet<int> m_drawnEvents;
    int m_header = kDayHeaderHeight;
    bool m_atWorkStart = false;
};

class TSchedulerPeer : public TQtPeer {
public:
    TSchedulerPeer(TScheduler *c, TQtWindow *w) : TQtPeer(c, w) {}

protected:
    QWidget *CreateWidget(QWidget *parent) override
    {
        return new TSchedulerView(parent, static_cast<TScheduler *>(Control()), this);
    }
    void Apply(TPeerChange what) override
    {
        // The base class goes first, so the refresh measures the widget as that call left it.
        TQtPeer::Apply(what);
        if (what == pcLayout || what == pcData || what == pcSelection || what == pcBounds)
            if (auto *v = static_cast<TSchedulerView *>(Widget())) v->refresh();
    }
};

// Null when there is no model, no peer for it, or the peer's widget is not this view.
TSchedulerView *viewOf(TScheduler *s)
{
    TQtPeer *peer = s ? PeerOf(s) : nullptr;
    return peer ? dynamic_cast<TSchedulerView *>(peer->Widget()) : nullptr;
}

// The pointer leads into the view's list, which the next paint clears, so callers copy what they
// need at once.
const TDrawnEvent *drawnOf(TScheduler *s, int event)
{
    TSchedulerView *v = viewOf(s);
    if (!v) return nullptr;
    // repaint() draws before it returns, where update() would just queue a paint and leave the old
    // list to be searched.
    v->viewport()->repaint();
    for (const TDrawnEvent &d : v->drawn())
        if (d.Event == event) return &d;
    return nullptr;
}

}   // namespace

void RegisterSchedulerQtPeer()
{
    // Makes repeated calls harmless: the peer is registered once.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterQtPeer<TScheduler, TSchedulerPeer>();
}

QRect SchedulerEventRect(TScheduler *Scheduler, int Event)
{
    const TDrawnEvent *d = drawnOf(Scheduler, Event);
    return d ? d->Rect : QRect();
}

QString SchedulerEventText(TScheduler *Scheduler, int Event)
{
    const TDrawnEvent *d = drawnOf(Scheduler, Event);
    return d ? d->Text : QString();
}

// Unlike the two lookups above it forces no repaint, and works from the band height and scroll
// position as they stand.
QPoint SchedulerSlotPoint(TScheduler *Scheduler, int Column, int Minute)
{
    TSchedulerView *v = viewOf(Scheduler);
    return v ? v->slotPoint(Column, Minute) : QPoint();
}
