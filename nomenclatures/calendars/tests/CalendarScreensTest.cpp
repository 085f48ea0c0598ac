// The calendars of a user, of the business groups and of the resources over the demo events of the workshop
// (company 2, the week of 13 to 19 May 2024), against the real application server; the calendar base's settings,
// resources and reload; the event card's date rules.
#include "nomenclatures/calendars/uEdCalendars.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Clock.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Variants.h"

#include <gtest/gtest.h>

namespace CalendarScreensTestUnit {

namespace {
// Turns the UTF-8 literals of this test, Cyrillic ones among them, into QString.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
// A moment in May 2024, the month of the demo events: at(10, 23, 59) is 10 May, 23:59:00.
TDateTime at(int day, int hour, int minute = 0)
{
    return EncodeDateTime(2024, 5, day, hour, minute, 0, 0);
}

// Starts the screen server for each test and offers helpers that open a calendar and flatten the
// scheduler's content into strings, so that a whole state can be compared in one expectation.
class CalendarScreensTest : public ScreenServerTest {
protected:
    // Login is left to the tests, because not all of them work with the workshop's company.
    void SetUp() override { SetUpScreens(QStringLiteral("calendar-screens")); }
    // Connects first, then hands over the command line that the automatic login reads, and loads
    // the login data last. The data module stays in dm, where tests later look up the saved
    // settings.
    void loginWorkshop()
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    // Pending messages are processed before the lookup, so that work queued by the opening is
    // done. The result may be null, which callers assert against before using it.
    template <class T> T *open(int formId)
    {
        EXPECT_EQ(RequestForm(formId, {so_Normal}), 0);
        Application()->ProcessMessages();
        return FindOpenScreen<T>();
    }
    // The ids of the events the scheduler holds, sorted.
    static QStringList events(TfEdCalendar *c)
    {
        QStringList out;
        for (int i = 0; i < c->schMainCalendar->EventCount(); ++i) out << c->schMainCalendar->Events(i).Id;
        out.sort();
        return out;
    }
    // Keeps the scheduler's own order, unlike events(), because the order of the resources is
    // itself under test. A hidden resource stays in the list with a suffix, as in 74(скрит).
    static QStringList resources(TfEdCalendar *c)
    {
        QStringList out;
        for (int i = 0; i < c->schMainCalendar->ResourceCount(); ++i) {
            const TSchedulerResource &r = c->schMainCalendar->Resources(i);
            out << r.Id + (r.Visible ? QString() : QStringLiteral("(скрит)"));
        }
        return out;
    }
    // Finds an event's position by its id, as the scheduler's calls take positions; -1 when it
    // holds no such event.
    static int eventIndex(TfEdCalendar *c, const char *id)
    {
        for (int i = 0; i < c->schMainCalendar->EventCount(); ++i)
            if (c->schMainCalendar->Events(i).Id == QString::fromLatin1(id)) return i;
        return -1;
    }
    // Joins the names in the order they were handed to the card, so a comparison checks the order
    // as well as the set.
    static QString defaultNames(TfBase *card)
    {
        QStringList names;
        for (const auto &d : card->pblDefaultValues) names << d.FieldName;
        return names.join(u',');
    }
    // Fixes today at Wednesday, 15 May 2024, 08:00; the calendars open on this day, and the
    // expected filters and periods are derived from it.
    TFixedClock clock{EncodeDateTime(2024, 5, 15, 8, 0, 0, 0)};
};
}   // namespace

TEST_F(CalendarScreensTest, TheUsersCalendarShowsHisEventsOfTheShownPeriodAndReadsAgainWhenItChanges)
{
    loginWorkshop();
    auto *c = open<TfEdCalendarUser>(472);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->pResources->Visible());
    EXPECT_EQ(resources(c), QStringList{QStringLiteral("DEMO")});
    // First opening without settings: all resources on a page, no grouping, the whole day.
    EXPECT_EQ(c->schMainCalendar->ResourcesPerPage(), 0);
    EXPECT_EQ(c->iGroupingKind, 0);
    EXPECT_FALSE(c->schMainCalendar->ShowWorkTimeOnly());
    EXPECT_EQ(events(c), QStringList{QStringLiteral("CE-0001")});
    // The filter takes an event whose start or whose end lies between the shown day, 15 May, and
    // the day after. An event from 10 to 20 May has neither there and would not be read, although
    // it covers the day.
    EXPECT_EQ(VariantText(c->pblFilter),
              s("0[0[String:((D_CalendarEvents.StartDateTime,String:>=,String:20240515,String:AND],"
                "0[String:D_CalendarEvents.StartDateTime,String:<=,String:20240516,String:)OR],"
                "0[String:(D_CalendarEvents.EndDateTime,String:>=,String:20240515,String:AND],"
                "0[String:D_CalendarEvents.EndDateTime,String:<=,String:20240516,String:))AND],"
                "0[String:1,String:=,Integer:1,String:]]"));
    // The week: the all-day training too; the same week again reads nothing.
    c->schMainCalendar->SetViewKind(svWeek);
    EXPECT_EQ(events(c), (QStringList{QStringLiteral("CE-0001"), QStringLiteral("CE-0002")}));
    // The week around 15 May runs from Monday the 13th to Sunday the 19th.
    EXPECT_EQ(c->pblFirstDate, EncodeDate(2024, 5, 13));
    EXPECT_EQ(c->pblLastDate, EncodeDate(2024, 5, 19));
    // Marks the request count, so that only requests sent after this point are counted below.
    const int mark = markRequests();
    // 17 May lies inside the loaded week of 13 to 19 May, so the shown period does not change.
    c->schMainCalendar->SetShownDate(EncodeDate(2024, 5, 17));
    EXPECT_EQ(requestsSince(mark), 0);
    // 20 May is the Monday after, so the period changes and the events are read anew.
    c->schMainCalendar->SetShownDate(EncodeDate(2024, 5, 20));
    EXPECT_EQ(events(c), QStringList{QStringLiteral("CE-0003")});
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

TEST_F(CalendarScreensTest, InsertingOpensTheEventCardPrefilledWithThePeriodAndTheResource)
{
    loginWorkshop();
    auto *user = open<TfEdCalendarUser>(472);
    ASSERT_NE(user, nullptr);
    // Slots are given in minutes from midnight: 14 * 60 = 840 is 14:00. The second click, with
    // true, extends the selection to the slot holding 15:45, whose end gives the 16:00 expected
    // below.
    user->schMainCalendar->ClickSlot(0, 14 * 60);
    user->schMainCalendar->ClickSlot(0, 15 * 60 + 45, true);
    user->acInsertRecordExecute(user);
    auto *card = FindOpenScreen<TfEdAddCalendarEvents>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->pblForm_Id, 3021);
    EXPECT_EQ(defaultNames(card), QStringLiteral("StartDateTime,StartDate,EndDateTime,EndDate,Object_Type"));
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Object_Type"))->AsInteger(), 1);
    // The user's calendar hands over the kind of object but no id, so the field stays null.
    EXPECT_TRUE(card->cdsMaster->FieldByName(QStringLiteral("Object_ID"))->IsNull());
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("StartDateTime"))->AsDateTime(), at(15, 14));
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("EndDateTime"))->AsDateTime(), at(15, 16));
    card->cdsMaster->FieldByName(QStringLiteral("Caption"))->SetAsString(s("Среща с клиент"));
    card->acSaveExecute(card);
    EXPECT_TRUE(card->pblSuccessSave);
    // The card must be gone before the next one opens, because FindOpenScreen looks it up by type
    // alone and the resources' calendar uses the same class.
    card->Close();
    Application()->ProcessMessages();

    // The resources' calendar: with a resource selected seven default values, without one five.
    auto *res = open<TfEdCalendarResource>(474);
    ASSERT_NE(res, nullptr);
    // Grouping by resource gives each resource its own column, so column 1 in the click below
    // stands for a particular resource.
    res->SetGroupingKind(1);
    res->schMainCalendar->ClickSlot(1, 9 * 60);   // the second resource by name
    res->acInsertRecordExecute(res);
    card = FindOpenScreen<TfEdAddCalendarEvents>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->pblForm_Id, 3041);
    EXPECT_EQ(defaultNames(card),
              QStringLiteral("StartDateTime,StartDate,EndDateTime,EndDate,Object_Type,Object_ID,Object_Name"));
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Object_Type"))->AsInteger(), 3);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Object_ID"))->AsString(),
              res->schMainCalendar->Resources(1).Id);
    card->acCancelExecute(card);
    card->Close();
    Application()->ProcessMessages();
    // Without grouping a column belongs to no resource, so Object_ID and Object_Name drop out: 7 -
    // 2 = 5 default values.
    res->SetGroupingKind(0);
    res->schMainCalendar->ClickSlot(0, 9 * 60);
    res->acInsertRecordExecute(res);
    card = FindOpenScreen<TfEdAddCalendarEvents>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->pblDefaultValues.size(), 5);
}

TEST_F(CalendarScreensTest, TheBusinessGroupsCalendarShowsTheGroupsByNameAndTheirEvents)
{
    loginWorkshop();
    auto *c = open<TfEdCalendarBusinessGroup>(473);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->pResources->Visible());
    // The check list beside the calendar has one line for each resource of the scheduler.
    EXPECT_EQ(c->lstResource->Items()->Count(), c->schMainCalendar->ResourceCount());
    ASSERT_GE(c->schMainCalendar->ResourceCount(), 2);
    // Compares neighbours in the locale's order; equal names are allowed.
    for (int i = 1; i < c->schMainCalendar->ResourceCount(); ++i)
        EXPECT_LE(c->schMainCalendar->Resources(i - 1).Name.localeAwareCompare(c->schMainCalendar->Resources(i).Name),
                  0);
    c->schMainCalendar->SetViewKind(svWeek);
    EXPECT_EQ(events(c), (QStringList{QStringLiteral("CE-0004"), QStringLiteral("CE-0005")}));
    // By resource: each event in its group's column.
    c->SetGroupingKind(1);
    // The position is looked up by id, since it depends on how the group names sort.
    const int group2 = c->schMainCalendar->IndexOfResource(QStringLiteral("2"));
    ASSERT_GE(group2, 0);
    // Counts the events met, because the comparison inside the loops would also hold if no column
    // showed anything.
    int shown = 0;
    for (const TSchedulerColumn &col : c->schMainCalendar->Columns())
        for (const TSchedulerLaneItem &item : c->schMainCalendar->TimedEvents(col)) {
            // Checks both directions at once: CE-0005 stands only in the column of group 2, and
            // the other event only outside it.
            EXPECT_EQ(col.Resource == group2, c->schMainCalendar->Events(item.Event).Id == QStringLiteral("CE-0005"));
            ++shown;
        }
    EXPECT_EQ(shown, 2);
}

TEST_F(CalendarScreensTest, TheResourcesCalendarKeepsItsSettingsAndChecksOnlyTheSavedResources)
{
    loginWorkshop();
    auto *c = open<TfEdCalendarResource>(474);
    ASSERT_NE(c, nullptr);
    // By description: Георги Стоянов (4), Димитър Колев (7), Подемник 2 (74), Стенд за реглаж (90), Стефан Ангелов (47).
    EXPECT_EQ(resources(c), (QStringList{"4", "7", "74", "90", "47"}));
    c->schMainCalendar->SetViewKind(svWeek);
    // The week's events of the resources; the trip that starts before the week and ends after it is not read.
    EXPECT_EQ(events(c), (QStringList{"CE-0006", "CE-0007", "CE-0008", "CE-0009", "CE-0010", "CE-0011"}));
    // Three overlapping events of resource 4 stand in three lanes; the ones without length show once.
    c->SetGroupingKind(1);
    const int r4 = c->schMainCalendar->IndexOfResource(QStringLiteral("4"));
    // Maps each event's id to the number of lanes its column is split into at that place; it also
    // shows whether an event was already met.
    QMap<QString, int> lanes;
    for (const TSchedulerColumn &col : c->schMainCalendar->Columns())
        for (const TSchedulerLaneItem &item : c->schMainCalendar->TimedEvents(col)) {
            const QString id = c->schMainCalendar->Events(item.Event).Id;
            // An id met a second time would mean that the event is drawn twice.
            EXPECT_FALSE(lanes.contains(id)) << id.toStdString();
            lanes[id] = item.LaneCount;
            if (col.Resource == r4) EXPECT_EQ(item.LaneCount, 3) << id.toStdString();
        }
    // All six events of the week were met, so none was lost in the grouping.
    EXPECT_EQ(lanes.size(), 6);
    // An event that overlaps no other keeps the full width of its column, one lane.
    EXPECT_EQ(lanes.value(QStringLiteral("CE-0010")), 1);
    EXPECT_EQ(lanes.value(QStringLiteral("CE-0011")), 1);

    // The user's choices: two of the resources, two a page, by date, working hours only.
    for (int i = 0; i < c->lstResource->Items()->Count(); ++i)
        c->lstResource->SetChecked(i,
                                   c->schMainCalendar->Resources(i).Id == QStringLiteral("4") ||
                                       c->schMainCalendar->Resources(i).Id == QStringLiteral("7"));
    // The checks were set from code, so the list's click handler is called by hand to carry them
    // into the scheduler.
    c->lstResourceClickCheck(c->lstResource);
    c->SetResourcesPerPage(2);
    c->SetGroupingKind(2);
    c->SetWorkTimeOnly(1);
    // Closing the screen writes its settings, which are read back below from the node named after
    // the form's id.
    c->Close();
    Application()->ProcessMessages();
    TStringList saved;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("Form_Id474"), saved, false);
    // Each id is followed by a comma, the last one too.
    EXPECT_EQ(saved.Values(QStringLiteral("SelectedResourceList")), QStringLiteral("4,7,"));
    EXPECT_EQ(saved.Values(QStringLiteral("ResourcesPerPage")), QStringLiteral("2"));
    EXPECT_EQ(saved.Values(QStringLiteral("ResourceGroupingKind")), QStringLiteral("2"));
    EXPECT_EQ(saved.Values(QStringLiteral("ShowWorkTimeOnly")), QStringLiteral("1"));

    // The second opening starts from the saved settings: resources outside the saved list are
    // still loaded, but hidden.
    c = open<TfEdCalendarResource>(474);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(resources(c), (QStringList{"4", "7", "74(скрит)", "90(скрит)", "47(скрит)"}));
    // Grouping kind 2, saved above as a number, comes back as grouping by date.
    EXPECT_EQ(c->schMainCalendar->Grouping(), sgDate);
    EXPECT_EQ(c->schMainCalendar->ResourcesPerPage(), 2);
    EXPECT_TRUE(c->schMainCalendar->ShowWorkTimeOnly());
    // The resource list's menu: invert, check all.
    c->miInvertClick(c);
    // Inverting swaps the two groups exactly: the two shown resources are hidden and the three
    // hidden ones appear.
    EXPECT_EQ(resources(c), (QStringList{"4(скрит)", "7(скрит)", "74", "90", "47"}));
    c->miCheckAllClick(c);
    EXPECT_EQ(c->schMainCalendar->VisibleResources().size(), 5);
    c->miUncheckAllClick(c);
    EXPECT_TRUE(c->schMainCalendar->VisibleResources().isEmpty());
}

TEST_F(CalendarScreensTest, ADoubleClickOnAnEventOpensItsCardFilteredOnItsId)
{
    loginWorkshop();
    auto *c = open<TfEdCalendarResource>(474);
    ASSERT_NE(c, nullptr);
    const int e = eventIndex(c, "CE-0009");
    ASSERT_GE(e, 0);
    c->schMainCalendar->DblClickEvent(e);
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdAddCalendarEvents>();
    ASSERT_NE(card, nullptr);
    // The same form id that inserting from this calendar opens; here the card arrives with an
    // existing record.
    EXPECT_EQ(card->pblForm_Id, 3041);
    // The card is filtered on the id of the clicked event, so it holds that one record.
    EXPECT_EQ(card->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("CE-0009"));
    EXPECT_EQ(card->Caption(), s("Събитие на ресурс - Смяна на масло - CA 5566 PP"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

// Follows one event through successive date changes; each step starts from the dates the step
// before left behind, so their order matters.
TEST_F(CalendarScreensTest, TheEventCardKeepsTheEndFollowingTheStart)
{
    loginWorkshop();
    auto *user = open<TfEdCalendarUser>(472);
    ASSERT_NE(user, nullptr);
    // Selects 10 May 09:00 to 12 May 10:00; the -1 stands for no resource.
    user->schMainCalendar->SetSelection(at(10, 9), at(12, 10), -1);
    user->acInsertRecordExecute(user);
    auto *card = FindOpenScreen<TfEdAddCalendarEvents>();
    ASSERT_NE(card, nullptr);
    TDataSet *m = card->cdsMaster;
    EXPECT_FALSE(card->DateInChange);
    m->FieldByName(QStringLiteral("EndDate"))->SetAsDateTime(EncodeDate(2024, 5, 13));
    // The 1 is the end's move from 12 to 13 May, not the length of the event, which is now three
    // days.
    EXPECT_EQ(card->EndDayDisplace, 1);
    EXPECT_EQ(m->FieldByName(QStringLiteral("EndDateTime"))->AsDateTime(), at(13, 10));
    // The start goes from 10 to 8 May, two days back, and the end follows from 13 to 11 May. Both
    // keep their time of day, 09:00 and 10:00.
    m->FieldByName(QStringLiteral("StartDate"))->SetAsDateTime(EncodeDate(2024, 5, 8));
    EXPECT_EQ(m->FieldByName(QStringLiteral("EndDate"))->AsDateTime(), EncodeDate(2024, 5, 11));
    EXPECT_EQ(m->FieldByName(QStringLiteral("EndDateTime"))->AsDateTime(), at(11, 10));
    EXPECT_EQ(m->FieldByName(QStringLiteral("StartDateTime"))->AsDateTime(), at(8, 9));
    // Moving the start later moves the end as far.
    m->FieldByName(QStringLiteral("StartDate"))->SetAsDateTime(EncodeDate(2024, 5, 11));
    // From 8 to 11 May is three days, so the end goes from 11 to 14 May.
    EXPECT_EQ(m->FieldByName(QStringLiteral("EndDate"))->AsDateTime(), EncodeDate(2024, 5, 14));
    // The flag must be down again after the changes, as it was before the first of them.
    EXPECT_FALSE(card->DateInChange);

    // All day: 10.05 09:00 to 10.05 10:00 becomes 00:00:00 to 23:59:00, and the time editors go off.
    m->FieldByName(QStringLiteral("StartDateTime"))->SetAsDateTime(at(10, 9));
    m->FieldByName(QStringLiteral("EndDateTime"))->SetAsDateTime(at(10, 10));
    m->FieldByName(QStringLiteral("AllDay"))->SetAsInteger(1);
    // Setting the field does not click the check box, so its handler is called directly.
    card->dbcbAllDayClick(card);
    EXPECT_EQ(m->FieldByName(QStringLiteral("StartDateTime"))->AsDateTime(), at(10, 0));
    EXPECT_EQ(m->FieldByName(QStringLiteral("EndDateTime"))->AsDateTime(), at(10, 23, 59));
    EXPECT_FALSE(card->TimesEditable());
    // Clearing the flag makes the times editable again; the test does not expect the old hours
    // back.
    m->FieldByName(QStringLiteral("AllDay"))->SetAsInteger(0);
    card->dbcbAllDayClick(card);
    EXPECT_TRUE(card->TimesEditable());
    // The reminder time is editable with the reminder on.
    EXPECT_FALSE(card->RemindTimeEditable());
    m->FieldByName(QStringLiteral("Remindme"))->SetAsInteger(1);
    EXPECT_TRUE(card->RemindTimeEditable());
}

TEST_F(CalendarScreensTest, ACalendarWithoutResourcesHasOneHiddenNotAvailableResource)
{
    // Company 1 without resources of its own.
    {
        // The rows are deleted straight in the server's database, and this connection ends with
        // the block, before the login and the first reading of the calendar.
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("DELETE FROM N_Resource WHERE Comp_Id = '1'"));
    }
    // Uses the fixture's default login, as the resources removed above are those of company 1, not
    // of the workshop.
    login();
    auto *c = open<TfEdCalendarResource>(474);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(resources(c), QStringList{QStringLiteral("N/A(скрит)")});
    EXPECT_EQ(c->schMainCalendar->Resources(0).Name, QStringLiteral("N/A"));
    EXPECT_EQ(c->lstResource->Items()->Count(), 0);
    EXPECT_TRUE(c->schMainCalendar->VisibleResources().isEmpty());
    // Grouped by resource and by date there is no column of a resource to show.
    for (int kind : {1, 2}) {
        c->SetGroupingKind(kind);
        // A negative Resource marks a column that belongs to no resource; the hidden N/A must not
        // get a column in either grouping.
        for (const TSchedulerColumn &col : c->schMainCalendar->Columns()) EXPECT_LT(col.Resource, 0) << kind;
    }
    // Closing keeps no resource in the settings.
    c->Close();
    Application()->ProcessMessages();
    TStringList saved;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("Form_Id474"), saved, false);
    // N/A is not written as a selected resource, so the list is saved empty.
    EXPECT_EQ(saved.Values(QStringLiteral("SelectedResourceList")), QString());
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

}   // namespace CalendarScreensTestUnit
