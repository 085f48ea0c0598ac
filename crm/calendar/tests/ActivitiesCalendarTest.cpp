// The CRM activities calendar (2925) against the server program: the users of the business group chosen in the box
// "Обект" are its columns ("Само активни" leaves the inactive out), the activities of the shown week are placed, a
// span chosen in a user's column opens a new activity of that user, and the choices are kept in the settings.
#include "crm/activities/uEdActivities.h"
#include "crm/calendar/uEdActivitiesCalendar.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"

#include <gtest/gtest.h>

namespace ActivitiesCalendarTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ActivitiesCalendarTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("crm-calendar"), ProgramBeside(), QString()); }
    void loginTo(const char *company, const char *group)
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", company, "-b", group, "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    TfEdActivitiesCalendar *open()
    {
        EXPECT_EQ(RequestForm(2925, {so_Normal}), 0);
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdActivitiesCalendar>();
    }
    static QStringList users(TfEdActivitiesCalendar *c)
    {
        QStringList out;
        for (int i = 0; i < c->schMainCalendar->ResourceCount(); ++i) out << c->schMainCalendar->Resources(i).Id;
        out.sort();
        return out;
    }
    static QStringList events(TfEdActivitiesCalendar *c)
    {
        QStringList out;
        for (int i = 0; i < c->schMainCalendar->EventCount(); ++i) out << c->schMainCalendar->Events(i).Id;
        out.sort();
        return out;
    }
    static void choose(TfEdActivitiesCalendar *c, const char *group)
    {
        const int i = c->cbBusinessGroupFilter->Items()->IndexOf(s(group));
        ASSERT_GE(i, 0) << group;
        c->cbBusinessGroupFilter->SetItemIndex(i);
        c->cbBusinessGroupFilterChange(c->cbBusinessGroupFilter);
    }
};
}   // namespace

TEST_F(ActivitiesCalendarTest, TheChosenGroupsUsersAreTheColumnsAndOnlyActiveLeavesTheInactiveOut)
{
    loginTo("1", "1");
    TfEdActivitiesCalendar *c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cbBusinessGroupFilter->Text(), s("Централен офис София"));
    EXPECT_EQ(users(c), (QStringList{"DEMO", "IVAN", "SYSADMIN"}));
    choose(c, "Склад Пловдив");
    EXPECT_EQ(users(c), (QStringList{"DEMO", "MARIA", "SYSADMIN"}));
    FreeScreens();
    dm.reset();
    LocalData = TLocalData();

    // Company 2's service group: NIKOLAY is not active.
    loginTo("2", "2");
    c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(users(c), (QStringList{"DEMO", "SYSADMIN"}));
    c->cbOnlyActiveUsers->SetChecked(false);
    c->cbOnlyActiveUsersClick(c->cbOnlyActiveUsers);
    EXPECT_EQ(users(c), (QStringList{"DEMO", "NIKOLAY", "SYSADMIN"}));
    // Closed and opened again: the box stays cleared and the group chosen.
    c->Close();
    Application()->ProcessMessages();
    c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->cbOnlyActiveUsers->Checked());
    EXPECT_EQ(users(c), (QStringList{"DEMO", "NIKOLAY", "SYSADMIN"}));
}

TEST_F(ActivitiesCalendarTest, TheWeeksActivitiesArePlacedAndASpanOfAUsersColumnOpensANewActivityOfTheUser)
{
    loginTo("1", "1");
    TfEdActivitiesCalendar *c = open();
    ASSERT_NE(c, nullptr);
    c->schMainCalendar->SetViewKind(svWeek);
    c->schMainCalendar->SetShownDate(EncodeDate(2024, 3, 12));
    EXPECT_EQ(events(c), QStringList{QStringLiteral("ACT-1-0002")});
    c->schMainCalendar->SetShownDate(EncodeDate(2024, 3, 19));   // the all-day one from the 18th to the 19th
    EXPECT_EQ(events(c), QStringList{QStringLiteral("ACT-1-0003")});

    // A day grouped by user shows a column a user: IVAN's column, 10:00 to 11:15.
    c->schMainCalendar->SetViewKind(svDay);
    c->SetGroupingKind(1);
    const int ivan = int(c->schMainCalendar->PageResources().indexOf(c->schMainCalendar->IndexOfResource("IVAN")));
    ASSERT_GE(ivan, 0);
    c->schMainCalendar->ClickSlot(ivan, 10 * 60);
    c->schMainCalendar->ClickSlot(ivan, 11 * 60 + 15, true);
    c->acInsertRecordExecute(c);
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdActivities>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("User_Id"))->AsString(), QStringLiteral("IVAN"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"),
                             card->cdsMaster->FieldByName(QStringLiteral("StartDateTime"))->AsDateTime()),
              QStringLiteral("10:00"));
}

}   // namespace ActivitiesCalendarTestUnit
