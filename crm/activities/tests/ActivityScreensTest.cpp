// The CRM activity list (2920) and card (2921) against the server program: the card's date rules (the due date
// follows a moved start and keeps the days the user moved it by; the times of day stay), the all-day rule, the save
// of a due equal to the start; the contact card's "Създай Дейност" opens a new activity about the contact, and its
// "Дейности" lists only that contact's activities.
#include "crm/activities/uBrActivities.h"
#include "crm/activities/uEdActivities.h"
#include "crm/contacts/uBrContacts.h"
#include "crm/contacts/uEdContacts.h"

#include "base/connection/DataModule.h"
#include "base/utils/FilterRows.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace ActivityScreensTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ActivityScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("crm-activities"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // The activity's card, opened as its list opens it.
    TfEdActivities *openActivity(const char *id)
    {
        EXPECT_EQ(RequestForm(2921, {so_Normal, so_Card},
                              FilterRows().Where(QStringLiteral("D_CRMActivities.Id"), QStringLiteral("="),
                                                 Variant(QString::fromLatin1(id)))),
                  0);
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdActivities>();
    }
    static QString at(TDataSet *d, const char *field)
    {
        return FormatDateTime(QStringLiteral("dd.mm hh:nn:ss"),
                              d->FieldByName(QString::fromLatin1(field))->AsDateTime());
    }
    static void setDate(TDataSet *d, const char *field, int day)
    {
        if (d->State() != dsEdit) d->Edit();
        d->FieldByName(QString::fromLatin1(field))->SetAsDateTime(EncodeDateTime(2024, 3, day, 0, 0, 0, 0));
    }
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(ActivityScreensTest, TheDueDateFollowsAMovedStartAndKeepsTheDaysTheUserMovedItBy)
{
    login("DEMO", "demo", "1");
    // ACT-1-0002: 12 March 14:00 to 12 March 16:00.
    TfEdActivities *card = openActivity("ACT-1-0002");
    ASSERT_NE(card, nullptr);
    TDataSet *d = card->cdsMaster;
    ASSERT_EQ(at(d, "StartDateTime"), QStringLiteral("12.03 14:00:00"));
    const struct {
        const char *field;
        int day;
        const char *start, *due;
    } steps[] = {
        {"StartDate", 13, "13.03 14:00:00", "13.03 16:00:00"},   // the due follows by one day
        {"EndDate", 15, "13.03 14:00:00", "15.03 16:00:00"},     // only the due moves: three days later than shown
        {"StartDate", 14, "14.03 14:00:00", "17.03 16:00:00"},   // 12 + 3 + 2
        {"StartDate", 11, "11.03 14:00:00", "14.03 16:00:00"},   // earlier: 12 + 3 - 1
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.field) + " " + std::to_string(step.day));
        setDate(d, step.field, step.day);
        EXPECT_EQ(at(d, "StartDateTime"), QString::fromLatin1(step.start));
        EXPECT_EQ(at(d, "EndDateTime"), QString::fromLatin1(step.due));
    }
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(QStringLiteral("SELECT EndDateTime FROM D_CRMActivities WHERE Id = 'ACT-1-0002'")),
              QStringLiteral("14.03.2024 16:00:00"));
}

TEST_F(ActivityScreensTest, AWholeDayRunsFromMidnightToTheDueDaysLastMinuteAndTheTimePickersRest)
{
    login("DEMO", "demo", "1");
    // ACT-1-0004: 26 March 11:00 to 12:30.
    TfEdActivities *card = openActivity("ACT-1-0004");
    ASSERT_NE(card, nullptr);
    TDataSet *d = card->cdsMaster;
    EXPECT_TRUE(card->dtpStartTime->Enabled());
    d->Edit();
    d->FieldByName(QStringLiteral("AllDay"))->SetAsInteger(1);
    EXPECT_EQ(at(d, "StartDateTime"), QStringLiteral("26.03 00:00:00"));
    EXPECT_EQ(at(d, "EndDateTime"), QStringLiteral("26.03 23:59:00"));
    EXPECT_FALSE(card->dtpStartTime->Enabled());
    EXPECT_FALSE(card->dtpEndTime->Enabled());
    // Unchecked, the pickers come back and the times stay.
    d->FieldByName(QStringLiteral("AllDay"))->SetAsInteger(0);
    EXPECT_TRUE(card->dtpStartTime->Enabled());
    EXPECT_EQ(at(d, "EndDateTime"), QStringLiteral("26.03 23:59:00"));
}

TEST_F(ActivityScreensTest, ADueEqualToTheStartIsSavedAMinuteLaterAndADueBeforeItUnchanged)
{
    login("DEMO", "demo", "1");
    const struct {
        const char *due, *stored;
    } cases[] = {{"20240304 10:00:00", "04.03.2024 10:01:00"}, {"20240304 09:00:00", "04.03.2024 09:00:00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.due);
        stored(QStringLiteral("SELECT 1"));
        ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral("UPDATE D_CRMActivities SET EndDateTime = '%1' WHERE Id = "
                                                            "'ACT-1-0001'")
                                                 .arg(QString::fromLatin1(c.due))),
                  0);
        TfEdActivities *card = openActivity("ACT-1-0001");
        ASSERT_NE(card, nullptr);
        card->cdsMaster->Edit();
        card->cdsMaster->FieldByName(QStringLiteral("Solution"))->SetAsString(s("Уговорено"));
        card->acSave->Execute();
        Application()->ProcessMessages();
        EXPECT_EQ(stored(QStringLiteral("SELECT EndDateTime FROM D_CRMActivities WHERE Id = 'ACT-1-0001'")),
                  QString::fromLatin1(c.stored));
        FreeScreens();
    }
}

TEST_F(ActivityScreensTest, TheContactCardCreatesAnActivityAboutTheContactAndListsOnlyItsActivities)
{
    login("DEMO", "demo", "1");
    ASSERT_EQ(RequestForm(2900, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrContacts>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), s("КТ000001")));
    list->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *contact = FindOpenScreen<TfEdContacts>();
    ASSERT_NE(contact, nullptr);

    // "Дейности": the contact's own activities of the company only.
    auto *activities = dynamic_cast<TAction *>(contact->FindComponent(QStringLiteral("miActivities")));
    ASSERT_NE(activities, nullptr);
    activities->Execute();
    Application()->ProcessMessages();
    auto *related = FindOpenScreen<TfBrActivities>();
    ASSERT_NE(related, nullptr);
    EXPECT_EQ(related->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(related->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("ACT-1-0001"));

    // "Създай Дейност": a new activity about the contact, saved with its subject.
    auto *create = dynamic_cast<TAction *>(contact->FindComponent(QStringLiteral("miGenerateActivity")));
    ASSERT_NE(create, nullptr);
    create->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdActivities>();
    ASSERT_NE(card, nullptr);
    TDataSet *d = card->cdsMaster;
    ASSERT_EQ(d->State(), dsInsert);
    EXPECT_EQ(d->FieldByName(QStringLiteral("RelatedToType"))->AsInteger(), 2);
    EXPECT_EQ(d->FieldByName(QStringLiteral("RelatedToType_Id"))->AsString(), s("КТ000001"));
    EXPECT_EQ(d->FieldByName(QStringLiteral("RelatedToType_Name"))->AsString(), s("Николай Петров Стоянов"));
    d->FieldByName(QStringLiteral("Subject"))->SetAsString(s("Покана за изложение"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(s("SELECT Subject FROM D_CRMActivities WHERE Comp_Id = '1' AND RelatedToType = 2 AND "
                       "RelatedToType_Id = 'КТ000001' AND User_Id = 'DEMO'")),
              s("Покана за изложение"));
    EXPECT_FALSE(server->Log().contains(QLatin1String("ERROR"))) << server->Log().toStdString();
}

}   // namespace ActivityScreensTestUnit
