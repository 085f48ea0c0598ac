// The scheduler: a read-only view of timed events over days, in columns per day and per resource.
//
// The model keeps the resources (each visible or hidden), the events (each with the id of its resource), the
// grouping (none, by resource, by date), the resources shown per page and the page, the work hours, the view (one
// day or the week of the shown date), the 15-minute time scale, the selected period with its resource and the
// selected events. It lays out what a renderer paints: the columns, and in each column the all-day band and the
// timed events in lanes (events that overlap in time stand side by side, each in one lane). Events are never
// created, moved or changed in it: a double click on an event and the insert request are handed to the owner.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiExport.h"

#include <QtCore/QList>
#include <QtCore/QString>

struct CORVAN_UI_API TSchedulerResource {
    QString Id;
    QString Name;
    bool Visible = true;
};

struct CORVAN_UI_API TSchedulerEvent {
    QString Id;
    QString Caption;
    TDateTime Start;
    TDateTime Finish;
    QString ResourceId;
    bool AllDay = false;
    int LabelColor = -1;   // a colour as 0x00BBGGRR; -1: the default
    QString Location;
    QString Message;
    int EventType = 0;
    int Options = 0;
    int State = 0;
};

enum TSchedulerGrouping { sgNone = 0, sgResource = 1, sgDate = 2 };
enum TSchedulerViewKind { svDay, svWeek };

// One column of the view: a day, and the resource it shows (-1: every visible resource).
struct CORVAN_UI_API TSchedulerColumn {
    TDateTime Day;
    int Resource = -1;
};

// A timed event placed in a column: its lane among LaneCount lanes of its group of overlapping events, and the
// minutes of its day it covers (at least one step of the time scale, within the day).
struct CORVAN_UI_API TSchedulerLaneItem {
    int Event = -1;
    int Lane = 0;
    int LaneCount = 1;
    int StartMinute = 0;
    int EndMinute = 0;
};

class CORVAN_UI_API TScheduler : public TWinControl {
public:
    explicit TScheduler(TComponent *AOwner);
    ~TScheduler() override;

    // Changes inside BeginUpdate/EndUpdate reach the renderer once, at the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // Resources.
    int ResourceCount() const { return int(m_resources.size()); }
    const TSchedulerResource &Resources(int i) const { return m_resources.at(i); }
    int AddResource(const QString &Id, const QString &Name, bool Visible = true);
    void ClearResources();
    void SetResourceVisible(int i, bool Visible);
    int IndexOfResource(const QString &Id) const;
    // The visible resources in order, and those on the current page.
    QList<int> VisibleResources() const;
    QList<int> PageResources() const;

    // Events.
    int EventCount() const { return int(m_events.size()); }
    const TSchedulerEvent &Events(int i) const { return m_events.at(i); }
    void SetEvents(const QList<TSchedulerEvent> &Events);
    void ClearEvents() { SetEvents({}); }

    // Grouping, paging.
    TSchedulerGrouping Grouping() const { return m_grouping; }
    void SetGrouping(TSchedulerGrouping g);
    // 0: all visible resources on one page.
    int ResourcesPerPage() const { return m_resourcesPerPage; }
    void SetResourcesPerPage(int n);
    int ResourcePage() const { return m_page; }
    void SetResourcePage(int p);
    int PageCount() const;
    // The resource navigator (page buttons) is shown only while resources are paged.
    bool ResourceNavigatorVisible() const { return m_resourcesPerPage > 0; }

    // Work hours as fractions of a day; only-work-time shows just those hours in the day columns.
    double WorkStart() const { return m_workStart; }
    double WorkFinish() const { return m_workFinish; }
    void SetWorkTime(double Start, double Finish);
    bool ShowWorkTimeOnly() const { return m_workTimeOnly; }
    void SetShowWorkTimeOnly(bool v);
    static constexpr int ScaleMinutes = 15;
    // The minutes of a day the view shows: [FirstMinute, LastMinute), whole scale steps.
    int FirstMinute() const;
    int LastMinute() const;

    // The period: the shown date and the view kind; a day view shows the date, a week view its Monday to Sunday.
    TSchedulerViewKind ViewKind() const { return m_view; }
    void SetViewKind(TSchedulerViewKind v);
    TDateTime ShownDate() const { return m_date; }
    void SetShownDate(TDateTime d);
    void GoToToday();
    TDateTime FirstShownDay() const;
    TDateTime LastShownDay() const;
    QList<TDateTime> ShownDays() const;

    // Layout.
    QList<TSchedulerColumn> Columns() const;
    // Whether the event belongs to the column (its day, and its resource when the column has one).
    bool EventInColumn(int Event, const TSchedulerColumn &Column) const;
    // The events of the column's all-day band (all-day events, and those that last a whole day or more), in order.
    QList<int> AllDayEvents(const TSchedulerColumn &Column) const;
    // The timed events of the column in lanes, by start.
    QList<TSchedulerLaneItem> TimedEvents(const TSchedulerColumn &Column) const;
    // The lane layout of a list of periods [start minute, end minute) (an end not after its start counts one scale
    // step): each period once, the lanes of each group of overlapping periods.
    static QList<TSchedulerLaneItem> LayOutLanes(const QList<QPair<int, int>> &Periods);

    // Selection: a period in one column with its resource (-1 none), and the selected events.
    TDateTime SelStart() const { return m_selStart; }
    TDateTime SelFinish() const { return m_selFinish; }
    int SelResource() const { return m_selResource; }
    void SetSelection(TDateTime Start, TDateTime Finish, int Resource);
    const QList<int> &SelectedEvents() const { return m_selectedEvents; }
    void SelectEvent(int Event, bool Add = false);
    void ClearEventSelection();

    // The user's input, from the renderer: a press on a slot (column, minute of the day; Shift extends the period),
    // a press on an event, a double click on an event or on an empty slot, the Insert key.
    void ClickSlot(int Column, int Minute, bool Extend = false);
    void ClickEvent(int Event, bool Add = false);
    void DblClickEvent(int Event);
    void DblClickSlot(int Column, int Minute);
    void RequestInsert();

    // The period shown changed (date, view); the selection changed; an event was double-clicked (it is the first
    // selected event); an insert was asked for (the selected period and resource).
    TNotifyEvent OnPeriodChanged;
    TNotifyEvent OnSelectionChanged;
    TNotifyEvent OnEventDblClick;
    TNotifyEvent OnInsertRequest;

    // Insert asks for an insert.
    void KeyDown(Word &key, TShiftState shift) override;

private:
    void changed(TPeerChange what);
    void fire(const TNotifyEvent &e);
    void periodChanged();
    bool resourceShown(const QString &ResourceId) const;

    QList<TSchedulerResource> m_resources;
    QList<TSchedulerEvent> m_events;
    TSchedulerGrouping m_grouping = sgResource;
    int m_resourcesPerPage = 0;
    int m_page = 0;
    double m_workStart = 0.375;
    double m_workFinish = 0.75;
    bool m_workTimeOnly = false;
    TSchedulerViewKind m_view = svDay;
    TDateTime m_date;
    TDateTime m_selStart;
    TDateTime m_selFinish;
    int m_selResource = -1;
    TDateTime m_selAnchor;
    QList<int> m_selectedEvents;
    int m_updating = 0;
    bool m_pendingLayout = false;
};
