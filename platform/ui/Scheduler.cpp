/*
 * Keeps resources, events, the view period and the selection, and works out from them the columns
 * and event places to paint. Columns combines ShownDays with PageResources; AllDayEvents and
 * TimedEvents then share out a column's events, the timed ones going through LayOutLanes. These
 * results are computed on each call, and event, resource and column numbers are plain list indexes
 * that hold only until the lists change. Setters report through changed, which BeginUpdate holds
 * back, while the owner's events run at once.
 */
#include "platform/ui/Scheduler.h"

#include "platform/rtl/DateUtils.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kDayMinutes = 24 * 60;

TDateTime dayOf(TDateTime t)
{
    return TDateTime(std::floor(double(t)));
}
// Minutes since the day's start, rounded to the nearest minute.
int minutesInto(TDateTime t, TDateTime day)
{
    // A time such as 09:10 has no exact binary fraction, so cutting instead of rounding could give
    // 549 for 550.
    return int(std::lround((double(t) - double(day)) * kDayMinutes));
}
}   // namespace

TScheduler::TScheduler(TComponent *AOwner) : TWinControl(AOwner), m_date(dayOf(Date()))
{
    // 0.375 of a day is 09:00, so the first selection is 09:00 to 09:15 of today.
    m_selStart = m_date + m_workStart;
    m_selFinish = m_selStart + double(ScaleMinutes) / kDayMinutes;
    m_selAnchor = m_selStart;
}

TScheduler::~TScheduler() = default;

void TScheduler::BeginUpdate()
{
    ++m_updating;
}

void TScheduler::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0 && m_pendingLayout) {
        m_pendingLayout = false;
        Changed(pcLayout);
    }
}

// During an update the kind of change is not kept: whatever was reported becomes one pcLayout at
// the end, so pcLayout has to stand for data and selection changes too.
void TScheduler::changed(TPeerChange what)
{
    if (m_updating > 0) {
        m_pendingLayout = true;
        return;
    }
    Changed(what);
}

void TScheduler::fire(const TNotifyEvent &e)
{
    if (e) e(this);
}

// ---- resources ---------------------------------------------------------------------------------------------

int TScheduler::AddResource(const QString &Id, const QString &Name, bool Visible)
{
    m_resources.append({Id, Name, Visible});
    changed(pcLayout);
    return int(m_resources.size()) - 1;
}

void TScheduler::ClearResources()
{
    m_resources.clear();
    m_page = 0;
    // The index would point into the emptied list.
    m_selResource = -1;
    changed(pcLayout);
}

void TScheduler::SetResourceVisible(int i, bool Visible)
{
    if (i < 0 || i >= m_resources.size() || m_resources[i].Visible == Visible) return;
    m_resources[i].Visible = Visible;
    // Hiding one of 5 visible resources at 2 per page leaves 2 pages instead of 3, so page 2 falls
    // back to 1.
    m_page = std::clamp(m_page, 0, std::max(0, PageCount() - 1));
    changed(pcLayout);
}

int TScheduler::IndexOfResource(const QString &Id) const
{
    for (int i = 0; i < m_resources.size(); ++i)
        if (m_resources[i].Id == Id) return i;
    return -1;
}

QList<int> TScheduler::VisibleResources() const
{
    QList<int> out;
    for (int i = 0; i < m_resources.size(); ++i)
        if (m_resources[i].Visible) out << i;
    return out;
}

QList<int> TScheduler::PageResources() const
{
    const QList<int> visible = VisibleResources();
    if (m_resourcesPerPage <= 0) return visible;
    return visible.mid(m_page * m_resourcesPerPage, m_resourcesPerPage);
}

bool TScheduler::resourceShown(const QString &ResourceId) const
{
    const int i = IndexOfResource(ResourceId);
    // An event with an unknown resource id counts as shown, so it still appears in columns without
    // a resource.
    return i < 0 || m_resources[i].Visible;
}

// ---- events ------------------------------------------------------------------------------------------------

void TScheduler::SetEvents(const QList<TSchedulerEvent> &Events)
{
    m_events = Events;
    // The selected events are indexes into the old list. OnSelectionChanged does not run for this.
    m_selectedEvents.clear();
    changed(pcData);
}

// ---- grouping and paging -----------------------------------------------------------------------------------

void TScheduler::SetGrouping(TSchedulerGrouping g)
{
    if (g == m_grouping) return;
    m_grouping = g;
    changed(pcLayout);
}

void TScheduler::SetResourcesPerPage(int n)
{
    n = std::max(0, n);
    if (n == m_resourcesPerPage) return;
    m_resourcesPerPage = n;
    m_page = std::clamp(m_page, 0, std::max(0, PageCount() - 1));
    changed(pcLayout);
}

int TScheduler::PageCount() const
{
    const int visible = int(VisibleResources().size());
    if (m_resourcesPerPage <= 0) return 1;
    // Rounds up: 5 resources at 2 per page make 3 pages. The minimum of 1 keeps the limits in
    // SetResourcePage valid.
    return std::max(1, (visible + m_resourcesPerPage - 1) / m_resourcesPerPage);
}

void TScheduler::SetResourcePage(int p)
{
    p = std::clamp(p, 0, PageCount() - 1);
    if (p == m_page) return;
    m_page = p;
    changed(pcLayout);
}

// ---- work time ---------------------------------------------------------------------------------------------

void TScheduler::SetWorkTime(double Start, double Finish)
{
    Start = std::clamp(Start - std::floor(Start), 0.0, 1.0);
    // 1.0 stands for the day's end; taking off its whole part would turn it into 0, and the hours
    // would be refused below.
    Finish = Finish >= 1.0 ? 1.0 : std::clamp(Finish - std::floor(Finish), 0.0, 1.0);
    if (Finish <= Start) return;   // an empty or reversed working day keeps the hours shown
    m_workStart = Start;
    m_workFinish = Finish;
    changed(pcLayout);
}

void TScheduler::SetShowWorkTimeOnly(bool v)
{
    if (v == m_workTimeOnly) return;
    m_workTimeOnly = v;
    changed(pcLayout);
}

int TScheduler::FirstMinute() const
{
    if (!m_workTimeOnly) return 0;
    // Rounds down to a whole step: 08:20 is minute 500, 33.3 steps, giving 495 or 08:15. The 1e-9
    // keeps a rounding error just under a whole step from losing that step.
    return int(std::floor(m_workStart * kDayMinutes / ScaleMinutes + 1e-9)) * ScaleMinutes;
}

int TScheduler::LastMinute() const
{
    if (!m_workTimeOnly) return kDayMinutes;
    // Rounds up: 17:50 is minute 1070, 71.3 steps, giving 1080 or 18:00.
    return std::min(kDayMinutes, int(std::ceil(m_workFinish * kDayMinutes / ScaleMinutes - 1e-9)) * ScaleMinutes);
}

// ---- period ------------------------------------------------------------------------------------------------

void TScheduler::periodChanged()
{
    changed(pcLayout);
    fire(OnPeriodChanged);
}

void TScheduler::SetViewKind(TSchedulerViewKind v)
{
    if (v == m_view) return;
    const TDateTime first = FirstShownDay(), last = LastShownDay();
    m_view = v;
    if (first != FirstShownDay() || last != LastShownDay()) periodChanged();
}

void TScheduler::SetShownDate(TDateTime d)
{
    d = dayOf(d);
    if (d == m_date) return;
    // Read before m_date changes. In a week view, going from Wednesday to Friday of one week keeps
    // the same days, so OnPeriodChanged does not run.
    const TDateTime first = FirstShownDay(), last = LastShownDay();
    m_date = d;
    if (first != FirstShownDay() || last != LastShownDay())
        periodChanged();
    else
        changed(pcLayout);
}

void TScheduler::GoToToday()
{
    SetShownDate(Date());
}

TDateTime TScheduler::FirstShownDay() const
{
    return m_view == svWeek ? dayOf(StartOfTheWeek(m_date)) : m_date;
}

TDateTime TScheduler::LastShownDay() const
{
    return m_view == svWeek ? TDateTime(FirstShownDay() + 6.0) : m_date;
}

QList<TDateTime> TScheduler::ShownDays() const
{
    QList<TDateTime> days;
    for (TDateTime d = FirstShownDay(); d <= LastShownDay(); d += 1.0) days << d;
    return days;
}

// ---- layout ------------------------------------------------------------------------------------------------

QList<TSchedulerColumn> TScheduler::Columns() const
{
    // The order sets the column numbers ClickSlot takes. With resources A and B and days 1 and 2,
    // grouping by resource gives A1 A2 B1 B2, by date A1 B1 A2 B2.
    const QList<TDateTime> days = ShownDays();
    const QList<int> resources = PageResources();
    QList<TSchedulerColumn> out;
    if (m_grouping == sgNone || resources.isEmpty()) {
        for (TDateTime d : days) out.append({d, -1});
    } else if (m_grouping == sgResource) {
        for (int r : resources)
            for (TDateTime d : days) out.append({d, r});
    } else {
        for (TDateTime d : days)
            for (int r : resources) out.append({d, r});
    }
    return out;
}

bool TScheduler::EventInColumn(int Event, const TSchedulerColumn &Column) const
{
    if (Event < 0 || Event >= m_events.size()) return false;
    const TSchedulerEvent &e = m_events[Event];
    if (Column.Resource >= 0) {
        if (Column.Resource >= m_resources.size() || e.ResourceId != m_resources[Column.Resource].Id) return false;
    } else if (!resourceShown(e.ResourceId)) {
        return false;
    }
    const double day = Column.Day, next = day + 1.0;
    const double start = e.Start, finish = e.Finish;
    if (finish <= start) return start >= day && start < next;   // no length: the day it starts on
    // Half open: an event from 22:00 to midnight does not reach the next day's column.
    return start < next && finish > day;
}

QList<int> TScheduler::AllDayEvents(const TSchedulerColumn &Column) const
{
    QList<int> out;
    for (int i = 0; i < m_events.size(); ++i) {
        const TSchedulerEvent &e = m_events[i];
        // TimedEvents skips events by the same length test, so a column has an event in its band
        // or in its lanes, not both; change the two together.
        if ((e.AllDay || double(e.Finish) - double(e.Start) >= 1.0) && EventInColumn(i, Column)) out << i;
    }
    return out;
}

// Gives each period the first free lane, in start order. Periods 540-600, 550-570 and 570-590 get
// lanes 0, 1 and 1, as lane 1 is free again from 570. All three get LaneCount 2, and a period
// starting at 600 opens a new group.
QList<TSchedulerLaneItem> TScheduler::LayOutLanes(const QList<QPair<int, int>> &Periods)
{
    struct P {
        int index, start, end;
    };
    QList<P> ps;
    for (int i = 0; i < Periods.size(); ++i) {
        const int s = Periods[i].first;
        const int e = Periods[i].second > s ? Periods[i].second : s + ScaleMinutes;
        ps.append({i, s, e});
    }
    // At the same start the longer period comes first and takes the lower lane; equal ones keep
    // their given order.
    std::stable_sort(ps.begin(), ps.end(),
                     [](const P &a, const P &b) { return a.start != b.start ? a.start < b.start : a.end > b.end; });
    QList<TSchedulerLaneItem> out;
    QList<int> laneEnds;   // the end of the last period in each lane of the current group
    int groupStart = 0, groupEnd = 0;
    auto closeGroup = [&] {
        // The lane count is known only once the group is complete, so it is filled in afterwards.
        for (int k = groupStart; k < out.size(); ++k) out[k].LaneCount = int(laneEnds.size());
        laneEnds.clear();
        groupStart = int(out.size());
    };
    for (const P &p : ps) {
        if (!laneEnds.isEmpty() && p.start >= groupEnd) closeGroup();
        groupEnd = laneEnds.isEmpty() ? p.end : std::max(groupEnd, p.end);
        int lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] > p.start) ++lane;
        if (lane == laneEnds.size())
            laneEnds.append(p.end);
        else
            laneEnds[lane] = p.end;
        out.append({p.index, lane, 1, p.start, p.end});
    }
    closeGroup();
    return out;
}

QList<TSchedulerLaneItem> TScheduler::TimedEvents(const TSchedulerColumn &Column) const
{
    const int first = FirstMinute(), last = LastMinute();
    QList<int> events;
    QList<QPair<int, int>> periods;
    for (int i = 0; i < m_events.size(); ++i) {
        const TSchedulerEvent &e = m_events[i];
        if (e.AllDay || double(e.Finish) - double(e.Start) >= 1.0 || !EventInColumn(i, Column)) continue;
        // An event from 23:00 to 01:00 covers 1380 to 1440 on its first day; on the second its
        // start is -60, cut to 0, and it covers 0 to 60.
        int s = std::max(0, minutesInto(e.Start, Column.Day));
        int f = double(e.Finish) <= double(e.Start) ? s : std::min(kDayMinutes, minutesInto(e.Finish, Column.Day));
        // Within the hours shown; an event outside them keeps one step at the nearer edge.
        s = std::clamp(s, first, last - ScaleMinutes);
        // With hours 540 to 1080, an event from 420 to 480 becomes 540 to 540, which LayOutLanes
        // widens to 555; one from 1200 to 1260 becomes 1065 to 1080.
        f = std::clamp(f, first, last);
        events << i;
        periods.append({s, f});
    }
    QList<TSchedulerLaneItem> items = LayOutLanes(periods);
    for (TSchedulerLaneItem &item : items) {
        // LayOutLanes gives the position in periods, which this turns back into an event index.
        item.Event = events[item.Event];
        item.EndMinute = std::min(item.EndMinute, last);
    }
    return items;
}

// ---- selection and input -----------------------------------------------------------------------------------

void TScheduler::SetSelection(TDateTime Start, TDateTime Finish, int Resource)
{
    if (double(Finish) < double(Start)) std::swap(Start, Finish);
    m_selStart = Start;
    m_selFinish = Finish;
    // A later extending click stretches the period from here.
    m_selAnchor = Start;
    m_selResource = Resource >= 0 && Resource < m_resources.size() ? Resource : -1;
    changed(pcSelection);
    fire(OnSelectionChanged);
}

void TScheduler::SelectEvent(int Event, bool Add)
{
    if (Event < 0 || Event >= m_events.size()) return;
    if (!Add) m_selectedEvents.clear();
    if (Add && m_selectedEvents.contains(Event))
        m_selectedEvents.removeAll(Event);
    else
        m_selectedEvents.append(Event);
    changed(pcSelection);
    fire(OnSelectionChanged);
}

void TScheduler::ClearEventSelection()
{
    if (m_selectedEvents.isEmpty()) return;
    m_selectedEvents.clear();
    // Unlike SelectEvent, this does not run OnSelectionChanged.
    changed(pcSelection);
}

void TScheduler::ClickSlot(int Column, int Minute, bool Extend)
{
    const QList<TSchedulerColumn> columns = Columns();
    if (Column < 0 || Column >= columns.size()) return;
    const TSchedulerColumn &c = columns[Column];
    // Cuts to the slot's start: 607 becomes 600, and 1440 or more becomes 1425.
    Minute = std::clamp(Minute, 0, kDayMinutes - 1) / ScaleMinutes * ScaleMinutes;
    const TDateTime slot = c.Day + double(Minute) / kDayMinutes;
    m_selectedEvents.clear();
    const bool sameColumn = dayOf(m_selAnchor) == c.Day && m_selResource == c.Resource;
    if (Extend && sameColumn) {
        const TDateTime anchor = m_selAnchor;
        // The anchor's slot stays included in both directions: anchor 10:00 and a click on 09:00
        // give 09:00 to 10:15. The anchor is not moved, so the next extending click starts from it
        // again.
        m_selStart = std::min(double(anchor), double(slot));
        m_selFinish = std::max(double(anchor), double(slot)) + double(ScaleMinutes) / kDayMinutes;
    } else {
        m_selStart = slot;
        m_selFinish = slot + double(ScaleMinutes) / kDayMinutes;
        m_selAnchor = slot;
    }
    m_selResource = c.Resource;
    changed(pcSelection);
    fire(OnSelectionChanged);
}

void TScheduler::ClickEvent(int Event, bool Add)
{
    SelectEvent(Event, Add);
}

void TScheduler::DblClickEvent(int Event)
{
    if (Event < 0 || Event >= m_events.size()) return;
    SelectEvent(Event, false);
    fire(OnEventDblClick);
}

void TScheduler::DblClickSlot(int Column, int Minute)
{
    ClickSlot(Column, Minute, false);
    RequestInsert();
}

void TScheduler::RequestInsert()
{
    fire(OnInsertRequest);
}

void TScheduler::KeyDown(Word &key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    // Tested after the inherited call, which gets key by reference and may have changed it; 0
    // marks the key as used.
    if (key == VK_INSERT && shift == 0) {
        key = 0;
        RequestInsert();
    }
}
