// The scheduler's model: lane layout of overlapping events, resource paging and grouping into columns, the shown
// period and its notifications, work hours, the all-day band, selection and the owner's double-click and insert.
#include "platform/ui/Scheduler.h"

#include "platform/rtl/DateUtils.h"
#include "testkit/Clock.h"
#include "testkit/Print.h"

#include <gtest/gtest.h>

#include <set>

namespace SchedulerTestUnit {

namespace {
// Feeds events and resources into a TScheduler and reads back its columns, lanes, shown days and
// selection, all without a window. at() and event() build the input. Most tests set the view,
// grouping and events first and then ask Columns(), passing a column on to TimedEvents or
// AllDayEvents. Columns depend on those settings, so they are fetched again after each change.
// Times go in as day fractions and come out as minutes of the day, laid on steps of 15 minutes.
// Lane items refer to events by their index in the scheduler's list.
constexpr double kMinute = 1.0 / 1440;

// A moment in May 2024. A TDateTime counts days, so the time is added as a fraction: at(14, 9) is
// 14 May plus 540/1440, or 0.375.
TDateTime at(int day, int hour, int minute = 0)
{
    return EncodeDate(2024, 5, day) + (hour * 60 + minute) * kMinute;
}
// The id doubles as the caption, and an empty resource means the event belongs to none.
TSchedulerEvent event(const QString &id, TDateTime start, TDateTime finish, const QString &resource = QString(),
                      bool allDay = false)
{
    TSchedulerEvent e;
    e.Id = id;
    e.Caption = id;
    e.Start = start;
    e.Finish = finish;
    e.ResourceId = resource;
    e.AllDay = allDay;
    return e;
}
// "lane/lanes" of each period in the order given.
QStringList lanes(const QList<TSchedulerLaneItem> &items, int count)
{
    // Filled by event index, so the order in which the items come back does not matter. An event
    // left out keeps an empty string and fails the comparison.
    QStringList out(count);
    for (const TSchedulerLaneItem &i : items) out[i.Event] = QStringLiteral("%1/%2").arg(i.Lane).arg(i.LaneCount);
    return out;
}
}   // namespace

// LayOutLanes takes periods in minutes of the day. Events that overlap, directly or through
// others, form a group and share its lane count; within it each takes the first lane that is free
// at its start.
TEST(SchedulerTest, OverlappingPeriodsStandInLanesEachOnce)
{
    // In the third case the first period ends at 600 just as the third begins, so lane 0 is free
    // again. In the chain the first and last never meet, yet the middle one joins them into one
    // group of two lanes. A period without length counts as 540 to 555, so it overlaps the one
    // starting at 545.
    const struct {
        const char *name;
        QList<QPair<int, int>> periods;
        QStringList expected;
    } cases[] = {
        {"apart", {{540, 600}, {600, 660}}, {"0/1", "0/1"}},
        {"two overlapping", {{540, 600}, {570, 630}}, {"0/2", "1/2"}},
        {"a third reuses the first lane", {{540, 600}, {570, 660}, {600, 630}}, {"0/2", "1/2", "0/2"}},
        {"three at once", {{540, 600}, {540, 600}, {540, 600}}, {"0/3", "1/3", "2/3"}},
        {"longer first at the same start", {{540, 570}, {540, 660}}, {"1/2", "0/2"}},
        {"a chain is one group", {{540, 600}, {590, 650}, {640, 700}}, {"0/2", "1/2", "0/2"}},
        {"no length counts one step", {{540, 540}, {545, 550}}, {"0/2", "1/2"}},
        {"an end before the start counts one step", {{600, 500}, {700, 710}}, {"0/1", "0/1"}},
        {"a later group starts again", {{540, 600}, {550, 600}, {720, 780}}, {"0/2", "1/2", "0/1"}},
    };
    for (const auto &c : cases) {
        const QList<TSchedulerLaneItem> items = TScheduler::LayOutLanes(c.periods);
        // lanes() would hide an event returned twice, since the later entry overwrites the
        // earlier, so the number of items is checked separately.
        EXPECT_EQ(items.size(), c.periods.size()) << c.name;
        EXPECT_EQ(lanes(items, int(c.periods.size())), c.expected) << c.name;
    }
}

TEST(SchedulerTest, FiftyEventsInOneSlotTakeFiftyLanesEachOnce)
{
    TScheduler s(nullptr);
    s.SetShownDate(at(10, 0));
    QList<TSchedulerEvent> events;
    // All fifty start at 10:00 and end at 10:15, 10:16 or 10:17, so each overlaps all the others.
    for (int i = 0; i < 50; ++i) events << event(QString::number(i), at(10, 10), at(10, 10, 15 + i % 3));
    events << event(QStringLiteral("later"), at(10, 11), at(10, 12));
    s.SetEvents(events);
    const QList<TSchedulerColumn> columns = s.Columns();
    ASSERT_EQ(columns.size(), 1);
    const QList<TSchedulerLaneItem> items = s.TimedEvents(columns[0]);
    ASSERT_EQ(items.size(), 51);
    std::set<int> seen, lanesUsed;
    for (const TSchedulerLaneItem &i : items) {
        EXPECT_TRUE(seen.insert(i.Event).second) << "event " << i.Event << " twice";
        if (i.Event < 50) {
            EXPECT_EQ(i.LaneCount, 50);
            lanesUsed.insert(i.Lane);
            EXPECT_EQ(i.StartMinute, 600);
        } else {
            EXPECT_EQ(i.LaneCount, 1);
            EXPECT_EQ(i.Lane, 0);
        }
    }
    // With fifty events, fifty distinct lanes mean that no two events share one.
    EXPECT_EQ(lanesUsed.size(), 50u);
}

TEST(SchedulerTest, EventsWithoutLengthOrEndingBeforeTheyStartShowOnceOnTheirStartDay)
{
    TScheduler s(nullptr);
    s.SetViewKind(svWeek);
    s.SetShownDate(at(15, 0));   // Wednesday: Monday 13 to Sunday 19
    s.SetGrouping(sgNone);
    // "reversed" ends a day before it starts and is shown for one step from its start, 11:00 to
    // 11:15. "two days" crosses midnight and is cut into a piece per day: 1320 to 1440 on the 17th
    // and 0 to 120 on the 18th.
    s.SetEvents({event("zero", at(14, 9), at(14, 9)), event("reversed", at(16, 11), at(15, 8)),
                 event("two days", at(17, 22), at(18, 2))});
    const QList<TSchedulerColumn> columns = s.Columns();
    ASSERT_EQ(columns.size(), 7);
    QStringList placed;
    for (const TSchedulerColumn &c : columns)
        for (const TSchedulerLaneItem &i : s.TimedEvents(c))
            placed << QStringLiteral("%1@%2:%3-%4")
                          .arg(s.Events(i.Event).Id)
                          .arg(int(double(c.Day) - double(columns[0].Day)))
                          .arg(i.StartMinute)
                          .arg(i.EndMinute);
    EXPECT_EQ(placed,
              (QStringList{"zero@1:540-555", "reversed@3:660-675", "two days@4:1320-1440", "two days@5:0-120"}));
}

TEST(SchedulerTest, ResourcesArePagedAndGroupedIntoColumns)
{
    TScheduler s(nullptr);
    s.SetShownDate(at(13, 0));
    // The third resource, with id "3", is added hidden, which leaves 1, 2, 4 and 5 to be shown.
    for (int i = 0; i < 5; ++i) s.AddResource(QString::number(i + 1), QStringLiteral("R%1").arg(i + 1), i != 2);
    // Writes the columns as "day offset:resource id", with "-" for a column that belongs to no
    // resource.
    auto shape = [&] {
        QStringList out;
        for (const TSchedulerColumn &c : s.Columns())
            out << QStringLiteral("%1:%2")
                       .arg(int(double(c.Day) - double(s.FirstShownDay())))
                       .arg(c.Resource < 0 ? QStringLiteral("-") : s.Resources(c.Resource).Id);
        return out.join(u' ');
    };
    // 0 per page puts all resources on one page, and pages are numbered from 0. Four visible
    // resources at three a page make two pages, the second holding just resource 5.
    const struct {
        TSchedulerViewKind view;
        TSchedulerGrouping grouping;
        int perPage, page;
        const char *columns;
        int pages;
    } cases[] = {
        {svDay, sgResource, 0, 0, "0:1 0:2 0:4 0:5", 1},
        {svDay, sgNone, 0, 0, "0:-", 1},
        {svDay, sgResource, 3, 0, "0:1 0:2 0:4", 2},
        {svDay, sgResource, 3, 1, "0:5", 2},
        {svDay, sgResource, 2, 5, "0:4 0:5", 2},   // a page past the last is the last
        {svWeek, sgNone, 0, 0, "0:- 1:- 2:- 3:- 4:- 5:- 6:-", 1},
    };
    for (const auto &c : cases) {
        s.SetViewKind(c.view);
        s.SetGrouping(c.grouping);
        s.SetResourcesPerPage(c.perPage);
        // Set last, because the view, grouping and page size before it decide how many pages there
        // are.
        s.SetResourcePage(c.page);
        EXPECT_EQ(shape(), QString::fromLatin1(c.columns)) << c.columns;
        EXPECT_EQ(s.PageCount(), c.pages) << c.columns;
        EXPECT_EQ(s.ResourceNavigatorVisible(), c.perPage > 0);
    }
    // A week by resource, one resource a page; by date the days come first.
    s.SetViewKind(svWeek);
    s.SetGrouping(sgResource);
    s.SetResourcesPerPage(1);
    // Page 1 is the second one, so with one resource a page it shows resource 2 on all seven days.
    s.SetResourcePage(1);
    EXPECT_EQ(shape(), QStringLiteral("0:2 1:2 2:2 3:2 4:2 5:2 6:2"));
    s.SetResourcesPerPage(2);
    s.SetResourcePage(0);
    s.SetGrouping(sgDate);
    EXPECT_TRUE(shape().startsWith(QStringLiteral("0:1 0:2 1:1 1:2 2:1")));
    // Hiding a resource moves the later ones up a page.
    s.SetResourceVisible(0, false);
    EXPECT_TRUE(shape().startsWith(QStringLiteral("0:2 0:4 1:2")));
    EXPECT_EQ(s.PageCount(), 2);
}

TEST(SchedulerTest, EventsFollowTheirResourcesColumnAndVisibility)
{
    TScheduler s(nullptr);
    s.SetShownDate(at(13, 0));
    s.AddResource(QStringLiteral("4"), QStringLiteral("Георги"));
    s.AddResource(QStringLiteral("7"), QStringLiteral("Димитър"));
    // "c" names a resource that was not added. "d" has no all-day flag but runs from midnight to
    // midnight.
    s.SetEvents({event("a", at(13, 9), at(13, 10), "4"), event("b", at(13, 9), at(13, 10), "7"),
                 event("c", at(13, 11), at(13, 12), "99"), event("d", at(13, 0), at(14, 0), "7")});
    // Lists the timed events of a column first, then those of the all-day band marked with "*".
    auto ids = [&](const TSchedulerColumn &c) {
        QStringList out;
        for (const TSchedulerLaneItem &i : s.TimedEvents(c)) out << s.Events(i.Event).Id;
        for (int e : s.AllDayEvents(c)) out << s.Events(e).Id + QStringLiteral("*");
        return out.join(u',');
    };
    QList<TSchedulerColumn> columns = s.Columns();
    ASSERT_EQ(columns.size(), 2);
    // "c" appears in neither column, as none belongs to its resource; without grouping, below, it
    // is shown.
    EXPECT_EQ(ids(columns[0]), QStringLiteral("a"));
    EXPECT_EQ(ids(columns[1]), QStringLiteral("b,d*"));   // a whole day goes to the band
    s.SetGrouping(sgNone);
    EXPECT_EQ(ids(s.Columns()[0]), QStringLiteral("a,b,c,d*"));
    // Hiding resource 7 takes "b" and "d" away even though the columns are not grouped. "c" stays,
    // since its resource is not a hidden one.
    s.SetResourceVisible(1, false);
    EXPECT_EQ(ids(s.Columns()[0]), QStringLiteral("a,c"));
}

TEST(SchedulerTest, TheShownPeriodChangesOnlyWhenItsFirstOrLastDayDoes)
{
    // Comes before the scheduler, which shows the clock's day from the start: the first check
    // expects the 15th without any date having been set.
    TFixedClock clock(at(15, 14));
    TScheduler s(nullptr);
    int changes = 0;
    struct Counter {
        int *n;
        void hit(TObject *) { ++*n; }
    } counter{&changes};
    s.OnPeriodChanged = TNotifyEvent(&counter, &Counter::hit);
    EXPECT_EQ(s.FirstShownDay(), EncodeDate(2024, 5, 15));
    s.SetViewKind(svWeek);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(s.FirstShownDay(), EncodeDate(2024, 5, 13));
    EXPECT_EQ(s.LastShownDay(), EncodeDate(2024, 5, 19));
    s.SetShownDate(at(17, 8));   // the same week
    EXPECT_EQ(changes, 1);
    // The 20th is the Monday after the shown week, so both ends of the period move.
    s.SetShownDate(at(20, 8));
    EXPECT_EQ(changes, 2);
    s.GoToToday();
    EXPECT_EQ(changes, 3);
    // The clock stands at 14:00, but the shown date is the day without a time.
    EXPECT_EQ(s.ShownDate(), EncodeDate(2024, 5, 15));
    s.SetViewKind(svDay);
    // The shown date stays the 15th, but the period shrinks from 13 to 19 May to that single day,
    // which counts as a change.
    EXPECT_EQ(changes, 4);
}

TEST(SchedulerTest, WorkHoursLimitTheDayShownInWholeSteps)
{
    TScheduler s(nullptr);
    EXPECT_EQ(s.FirstMinute(), 0);
    EXPECT_EQ(s.LastMinute(), 1440);
    s.SetShowWorkTimeOnly(true);
    // The start is rounded down and the end up to a step of 15: 8:20 is minute 500 and gives 495,
    // 16:50 is 1010 and gives 1020. The reversed row expects the hours of the row before it, so
    // the order of the rows matters.
    const struct {
        double start, finish;
        int first, last;
    } cases[] = {
        {0.375, 0.75, 540, 1080},
        {(8 * 60 + 20) / 1440.0, (16 * 60 + 50) / 1440.0, 495, 1020},
        {0.8, 0.2, 495, 1020},   // reversed: the hours stay
        {0.0, 1.0, 0, 1440},
    };
    for (const auto &c : cases) {
        s.SetWorkTime(c.start, c.finish);
        EXPECT_EQ(s.FirstMinute(), c.first) << c.start;
        EXPECT_EQ(s.LastMinute(), c.last) << c.start;
    }
    s.SetWorkTime(0.375, 0.75);
    s.SetShownDate(at(13, 0));
    s.SetGrouping(sgNone);
    // Both events lie outside the hours from 9:00 to 18:00. They are not dropped but shown as one
    // step at the nearer edge: 540 onwards for the early one, 1065 to 1080 for the late one.
    s.SetEvents({event("early", at(13, 6), at(13, 7)), event("late", at(13, 19), at(13, 20))});
    const QList<TSchedulerLaneItem> items = s.TimedEvents(s.Columns()[0]);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].StartMinute, 540);
    EXPECT_EQ(items[1].StartMinute, 1065);
    EXPECT_EQ(items[1].EndMinute, 1080);
}

TEST(SchedulerTest, SelectionDoubleClickAndInsertReachTheOwner)
{
    TScheduler s(nullptr);
    s.SetShownDate(at(13, 0));
    s.AddResource(QStringLiteral("4"), QStringLiteral("Георги"));
    s.AddResource(QStringLiteral("7"), QStringLiteral("Димитър"));
    s.SetEvents({event("a", at(13, 9), at(13, 10), "4"), event("b", at(13, 9), at(13, 10), "7")});
    QStringList said;
    // Both handlers read the selection from the scheduler when they are called, so the text shows
    // what was selected at that moment.
    struct Listener {
        QStringList *said;
        TScheduler *s;
        void dbl(TObject *) { *said << QStringLiteral("open ") + s->Events(s->SelectedEvents().first()).Id; }
        void insert(TObject *)
        {
            *said << QStringLiteral("insert %1-%2 %3")
                         .arg(FormatDateTime(QStringLiteral("hh:nn"), s->SelStart()))
                         .arg(FormatDateTime(QStringLiteral("hh:nn"), s->SelFinish()))
                         .arg(s->SelResource() < 0 ? QStringLiteral("-") : s->Resources(s->SelResource()).Id);
        }
    } listener{&said, &s};
    s.OnEventDblClick = TNotifyEvent(&listener, &Listener::dbl);
    s.OnInsertRequest = TNotifyEvent(&listener, &Listener::insert);

    // A click takes the whole step it falls in: minute 847 selects 14:00 to 14:15. The Shift click
    // at minute 940 then extends the end to 15:45.
    s.ClickSlot(1, 14 * 60 + 7);
    s.ClickSlot(1, 15 * 60 + 40, true);   // Shift: the period grows to the slot
    s.RequestInsert();
    s.ClickSlot(0, 14 * 60);
    s.ClickSlot(1, 16 * 60, true);   // another column: a new period
    // Minute 539 lies in the step from 8:45 to 9:00. The double click selects it in the first
    // column and raises the insert request itself.
    s.DblClickSlot(0, 8 * 60 + 59);
    // The event has to be selected before the handler runs, because the handler looks it up as the
    // first selected one.
    s.DblClickEvent(1);
    s.ClickEvent(0);
    // With true the click toggles: here it adds event 1 to the selection, and two lines on it
    // takes event 0 out again.
    s.ClickEvent(1, true);
    EXPECT_EQ(s.SelectedEvents(), (QList<int>{0, 1}));
    s.ClickEvent(0, true);
    EXPECT_EQ(s.SelectedEvents(), (QList<int>{1}));
    EXPECT_EQ(said, (QStringList{"insert 14:00-15:45 7", "insert 08:45-09:00 4", "open b"}));
    // Clicking events leaves the slot selection alone, so this is still the first column's
    // resource from the double click.
    EXPECT_EQ(s.SelResource(), 0);
    s.SetGrouping(sgNone);
    s.ClickSlot(0, 600);
    EXPECT_EQ(s.SelResource(), -1);
}

}   // namespace SchedulerTestUnit
