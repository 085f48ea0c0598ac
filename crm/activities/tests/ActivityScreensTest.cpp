// The CRM activity list (2920) and card (2921) against the server program: the card's date rules (the due date
// follows a moved start and keeps the days the user moved it by; the times of day stay), the all-day rule, the save
// of a due equal to the start; the contact card's "Създай Дейност" opens a new activity about the contact, and its
// "Дейности" lists only that contact's activities.
#include "crm/activities/uBrActivities.h"
#include "crm/activities/uEdActivitiesDetail.h"
#include "crm/activities/uEdActivities.h"
#include "crm/activities/uEdCreatNewActivities.h"
#include "crm/contacts/uBrContacts.h"
#include "crm/contacts/uEdContacts.h"
#include "crm/opportunities/uBrOpportunity.h"
#include "job/journal/uJobJournal.h"

#include "base/connection/DataModule.h"
#include "base/utils/FilterRows.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/net/NetErrors.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace ActivityScreensTestUnit {

namespace {
// The Cyrillic literals of this source are UTF-8, which QStringLiteral-free helpers such as
// QString::fromLatin1 would split into one wrong character a byte. Texts and ids with Cyrillic
// letters, such as КТ000001, therefore go through here, while plain ASCII ones may use fromLatin1.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Drives the client's screens in this process against a started server program, and reads the
// database back over a second connection, peek. What a test finds through peek has really been
// saved and is not just held in a screen's dataset.
class ActivityScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("crm-activities"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        // The second connection goes to the server's port, so it is dropped before the base class
        // tears down. Left to the destructor, it would outlive TearDown.
        peek.reset();
        ServerProgramTest::TearDown();
    }
    // Runs the select as SYSADMIN and returns its single value as text. The connection is made at
    // the first call and kept for the test. A date column selected alone is expected as 14.03.2024
    // 16:00:00, but joined with || it gives the text as stored, 20240318 08:30:00, so the two ways
    // of asking need different expected strings.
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
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns a pointer. A request that failed may thus go on to a null card, which is
        // why callers assert the result before using it.
        EXPECT_EQ(RequestForm(2921, {so_Normal, so_Card},
                              FilterRows().Where(QStringLiteral("D_CRMActivities.Id"), QStringLiteral("="),
                                                 Variant(QString::fromLatin1(id)))),
                  0);
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdActivities>();
    }
    // Shows day, month and time but no year, in the pattern where nn stands for minutes and mm for
    // the month.
    static QString at(TDataSet *d, const char *field)
    {
        return FormatDateTime(QStringLiteral("dd.mm hh:nn:ss"),
                              d->FieldByName(QString::fromLatin1(field))->AsDateTime());
    }
    // Writes midnight of a day of March 2024, as a date without a time. A time of day found
    // afterwards in StartDateTime or EndDateTime must come from the card's own rules, not from
    // here.
    static void setDate(TDataSet *d, const char *field, int day)
    {
        // The steps of a test share one edit, so Edit is called only when the dataset is not in
        // that state yet.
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
    // The steps build on one another in one open card. The due is expected at its opening day,
    // plus the days the user moved it by, plus the days the start lies from its opening day.
    // Setting the due to 15 counts as 15 - 12 = 3 days, although it had already followed to 13;
    // with the start at 14 it is then 12 + 3 + 2 = 17, and with the start at 11 it is 12 + 3 - 1 =
    // 14.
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
    // Until here the dates have changed only in the card's dataset. The save and the select over
    // the other connection show that the due of the last step reaches the table.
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
    // The starting state is checked first, so that the disabled pickers below can be put down to
    // the AllDay change.
    EXPECT_TRUE(card->dtpStartTime->Enabled());
    d->Edit();
    // The rule works as soon as the field changes, without a save. The due keeps its own day, the
    // 26th, and takes 23:59:00 as its time.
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
    // The activity starts on 4 March at 10:00. A due at that same moment is saved as 10:01, while
    // 09:00, an hour before the start, stays as it is: the card refuses no earlier due, unlike the
    // server's routine for reminders.
    const struct {
        const char *due, *stored;
    } cases[] = {{"20240304 10:00:00", "04.03.2024 10:01:00"}, {"20240304 09:00:00", "04.03.2024 09:00:00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.due);
        // Asked only for its side effect: stored makes and logs in peek, which the next statement
        // uses directly and which is still null in the first pass.
        stored(QStringLiteral("SELECT 1"));
        // The due is put into the table before the card opens, so the card loads it as given and
        // no date field is edited, which would bring the card's date rules into play.
        ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral("UPDATE D_CRMActivities SET EndDateTime = '%1' WHERE Id = "
                                                            "'ACT-1-0001'")
                                                 .arg(QString::fromLatin1(c.due))),
                  0);
        TfEdActivities *card = openActivity("ACT-1-0001");
        ASSERT_NE(card, nullptr);
        card->cdsMaster->Edit();
        // A field that has nothing to do with the dates is changed, so the added minute can come
        // only from the save.
        card->cdsMaster->FieldByName(QStringLiteral("Solution"))->SetAsString(s("Уговорено"));
        card->acSave->Execute();
        Application()->ProcessMessages();
        EXPECT_EQ(stored(QStringLiteral("SELECT EndDateTime FROM D_CRMActivities WHERE Id = 'ACT-1-0001'")),
                  QString::fromLatin1(c.stored));
        // The next pass must load a new card with the due just written, not find the one of this
        // pass.
        FreeScreens();
    }
}

TEST_F(ActivityScreensTest, TheContactCardCreatesAnActivityAboutTheContactAndListsOnlyItsActivities)
{
    login("DEMO", "demo", "1");
    ASSERT_EQ(RequestForm(2900, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrContacts>();
    ASSERT_NE(list, nullptr);
    // The action opens the card of the current row, so the list has to stand on the contact first.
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
    // The count and the id are needed together: the count shows that no other record's activities
    // are listed, the id that the one left is the right one.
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
    // The card is open on a row not yet saved, and the fields checked next were filled from the
    // contact without any typing. Of the kinds used in these tests, RelatedToType 1 is a
    // contragent, 2 a contact and 4 a job.
    ASSERT_EQ(d->State(), dsInsert);
    EXPECT_EQ(d->FieldByName(QStringLiteral("RelatedToType"))->AsInteger(), 2);
    EXPECT_EQ(d->FieldByName(QStringLiteral("RelatedToType_Id"))->AsString(), s("КТ000001"));
    EXPECT_EQ(d->FieldByName(QStringLiteral("RelatedToType_Name"))->AsString(), s("Николай Петров Стоянов"));
    d->FieldByName(QStringLiteral("Subject"))->SetAsString(s("Покана за изложение"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    // The contact already has ACT-1-0001, but that activity belongs to the user IVAN. The
    // condition on User_Id leaves just the new row and shows as well that it was given to the
    // logged-in user.
    EXPECT_EQ(stored(s("SELECT Subject FROM D_CRMActivities WHERE Comp_Id = '1' AND RelatedToType = 2 AND "
                       "RelatedToType_Id = 'КТ000001' AND User_Id = 'DEMO'")),
              s("Покана за изложение"));
    EXPECT_FALSE(server->Log().contains(QLatin1String("ERROR"))) << server->Log().toStdString();
}

TEST_F(ActivityScreensTest, TheServerMakesAReminderFromAnActivityAndRefusesBadOnesWritingNothing)
{
    // This test opens no screen: it calls the server's routines straight from a session of DEMO,
    // so the refusals are the server's own and not a dialog's.
    TTestClient demo(server->Port());
    ASSERT_EQ(demo.LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
    // The reminder's lead times as the card's field describes them, in their order.
    EXPECT_EQ(VarToStr(demo.Value(QStringLiteral("SELECT group_concat(OptionCaption, '|') FROM "
                                                 "fn_GetFieldOptCaption(2921, 0, 'RemindTime', 'BUL')"))),
              s("5 минути|15 минути|30 минути|1 час|1 ден"));
    // A field without options gives no rows rather than an error, so the count is 0.
    EXPECT_EQ(VarToStr(demo.Value(QStringLiteral("SELECT count(*) FROM fn_GetFieldOptCaption(2921, 0, 'Subject', "
                                                 "'BUL')"))),
              QStringLiteral("0"));
    // Passes the seven arguments in the order the routine reads them and turns a refusal, thrown
    // as EServerError, into -1, so made and refused calls can be compared as numbers. The text
    // holds quotes to show that they reach the description unchanged.
    auto call = [&demo](const char *company, const char *activity, const char *start, const char *end, int remind,
                        int type) {
        try {
            return demo.S().ExecuteStoredProcedure(
                QStringLiteral("usp_CreateNewActivities"),
                VarArrayOf({Variant(QString::fromLatin1(company)), Variant(QString::fromLatin1(activity)),
                            Variant(QString::fromLatin1(start)), Variant(QString::fromLatin1(end)),
                            Variant(s("Текст 'с' кавички")), Variant(remind), Variant(type)}));
        } catch (const EServerError &) {
            return -1;
        }
    };
    const QString count = QStringLiteral("SELECT count(*) FROM D_CRMActivities");
    // Counted over all companies, so a row written under the wrong company would be noticed too.
    const QString before = stored(count);
    // The texts fail at different places: "9 ч." does not fit the pattern of the time, while
    // 20240231 fits it but is no date. The lead times are five options with indexes 0 to 4, so 5
    // is the first one past the end, and -1 lies just below the first type.
    const struct {
        const char *name, *company, *activity, *start, *end;
        int remind, type;
    } refused[] = {
        {"another company's activity", "1", "ACT-2-0001", "20240305 09:00:00", "20240305 10:00:00", 0, 0},
        {"another company named", "2", "ACT-2-0001", "20240305 09:00:00", "20240305 10:00:00", 0, 0},
        {"no activity", "1", "ACT-1-9999", "20240305 09:00:00", "20240305 10:00:00", 0, 0},
        {"a start that is no time", "1", "ACT-1-0001", "20240305 9 ч.", "20240305 10:00:00", 0, 0},
        {"a day that does not exist", "1", "ACT-1-0001", "20240231 09:00:00", "20240231 10:00:00", 0, 0},
        {"an end before the start", "1", "ACT-1-0001", "20240305 10:00:00", "20240305 09:59:00", 0, 0},
        {"a lead time of no option", "1", "ACT-1-0001", "20240305 09:00:00", "20240305 10:00:00", 5, 0},
        {"a type of no option", "1", "ACT-1-0001", "20240305 09:00:00", "20240305 10:00:00", 0, -1},
    };
    for (const auto &r : refused) {
        EXPECT_NE(call(r.company, r.activity, r.start, r.end, r.remind, r.type), 0) << r.name;
        EXPECT_EQ(stored(count), before) << r.name;
    }
    // No CRM screen unlocks a secret column: whoever reads activities or contacts reads no password.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM S_SecretColumns WHERE Form_Id BETWEEN 2890 AND 2969")),
              QStringLiteral("0"));
    // Made: the activity's subject, user and related record, the span, the text, the reminder on.
    ASSERT_EQ(call("1", "ACT-1-0001", "20240305 9:05", "20240305 09:05:00", 4, 2), 0);
    // The activities of the test data have ids beginning with ACT-, while the routine gives a new
    // row a generated UUID, so NOT LIKE 'ACT-%' finds just the row made. Its User_Id, IVAN, is
    // copied from the source activity, and its C_User_Id, DEMO, is the caller.
    EXPECT_EQ(stored(s("SELECT Subject || '|' || User_Id || '|' || RelatedToType || '|' || RelatedToType_Id || '|' "
                       "|| StartDate || '|' || StartDateTime || '|' || EndDateTime || '|' || Remind || '|' || "
                       "RemindTime || '|' || ActivityType || '|' || Description || '|' || C_User_Id FROM "
                       "D_CRMActivities WHERE Comp_Id = '1' AND Id NOT LIKE 'ACT-%'")),
              s("Обаждане за нова оферта|IVAN|2|КТ000001|20240305|20240305 09:05:00|20240305 09:06:00|1|4|2|"
                "Текст 'с' кавички|DEMO"));
}

TEST_F(ActivityScreensTest, TheReminderDialogIsFilledFromTheCardAndSendsItsEndOnTheStartDay)
{
    login("DEMO", "demo", "1");
    // ACT-1-0003: a whole day, 18 March 00:00 to 19 March 23:59, no lead time chosen, a task (2).
    TfEdActivities *card = openActivity("ACT-1-0003");
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->btnCreatAc.get(), nullptr);
    EXPECT_EQ(card->btnCreatAc->Caption(), s("Създай напомняне"));
    // The handler is set before the click because a modal dialog runs inside Click, which returns
    // only after the dialog has closed. The same holds for the message expected below.
    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *d = dynamic_cast<TfEdCreatNewActivities *>(form);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->Caption(), s("Създаване на нова дейност"));
            EXPECT_EQ(d->cbxRemind->Items()->Count(), 5);
            EXPECT_EQ(d->cbxRemind->ItemIndex(), 0);   // none on the card: the first
            // The text of the items ends with a line break, and skipping empty parts keeps that
            // from adding an empty option at the end.
            EXPECT_EQ(d->cbActivityType->Items()->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).join('|'),
                      s("Обаждане|Среща|Задача|Имейл|Друго"));
            EXPECT_EQ(d->cbActivityType->ItemIndex(), 2);
            EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy"), d->eEndDate->Date()), QStringLiteral("19.03.2024"));
            EXPECT_TRUE(d->MemoText->Text().isEmpty());
            // Only the start time is changed; the end time stays as the card filled it, which the
            // stored row below relies on.
            d->dbeSTime->SetTime(EncodeTime(8, 30, 0, 0));
            d->cbxRemind->SetItemIndex(1);
            d->MemoText->SetText(s("Да се обадя"));
            // Enter confirms.
            Word key = VK_RETURN;
            // The form's key handler is called directly, without a window event. It takes the key
            // by reference, hence the variable.
            d->FormKeyDown(d, key, TShiftState());
            EXPECT_EQ(d->ModalResult(), mrOk);
        },
        QStringLiteral("TfEdCreatNewActivities"));
    ui.ExpectMessage(mrOk, s("създадена"));
    card->btnCreatAc->Click();
    Application()->ProcessMessages();
    // The dialog showed 19 March as its end date, yet the reminder ends on the 18th: the end sent
    // is the day of the start with the end time, 18 March and 23:59. The lead time is the index 1
    // chosen in the dialog, and the type 2 comes from the card.
    EXPECT_EQ(stored(s("SELECT StartDateTime || '|' || EndDateTime || '|' || RemindTime || '|' || ActivityType || '|' "
                       "|| Description FROM D_CRMActivities WHERE Comp_Id = '1' AND Id NOT LIKE 'ACT-%'")),
              s("20240318 08:30:00|20240318 23:59:00|1|2|Да се обадя"));

    // Cancelled: nothing made.
    ui.ExpectModal([](TCustomForm *form) { form->SetModalResult(mrCancel); }, QStringLiteral("TfEdCreatNewActivities"));
    card->btnCreatAc->Click();
    Application()->ProcessMessages();
    // The one row is the reminder confirmed before, so the cancelled dialog has added none.
    EXPECT_EQ(stored(s("SELECT count(*) FROM D_CRMActivities WHERE Comp_Id = '1' AND Id NOT LIKE 'ACT-%'")),
              QStringLiteral("1"));
    EXPECT_FALSE(server->Log().contains(QLatin1String("ERROR"))) << server->Log().toStdString();
}

TEST_F(ActivityScreensTest, TheRecordAnActivityOrOpportunityIsAboutIsShownByItsKind)
{
    login("DEMO", "demo", "1");
    // Puts the open information screen into one string: kind, name and city when it has exactly
    // one record, otherwise the number of rows, with -1 for a dataset that is not open, and an
    // empty string when there is no screen. It then frees the screens, so a card or list opened
    // before the call must not be used after it.
    auto shown = [] {
        Application()->ProcessMessages();
        auto *info = FindOpenScreen<TfEdActivitiesDetail>();
        QString row;
        if (info && info->cdsMaster->Active() && info->cdsMaster->RecordCount() == 1)
            row = info->cdsMaster->FieldByName(QStringLiteral("RelatedType"))->AsString() + u'|' +
                info->cdsMaster->FieldByName(QStringLiteral("Name"))->AsString() + u'|' +
                info->cdsMaster->FieldByName(QStringLiteral("City_Name"))->AsString();
        else if (info)
            row = QStringLiteral("%1 rows").arg(info->cdsMaster->Active() ? info->cdsMaster->RecordCount() : -1);
        FreeScreens();
        return row;
    };
    const QString contactCity =
        stored(s("SELECT City_Name FROM dv_CRMContacts WHERE Comp_Id = '1' AND Id = 'КТ000001'"));
    // The card's "Информация": ACT-1-0004 is about the contragent 2.
    TfEdActivities *card = openActivity("ACT-1-0004");
    ASSERT_NE(card, nullptr);
    card->SpeedButton1->Click();
    EXPECT_EQ(shown(), s("1|Стройинвест Варна АД|Варна"));
    // The list's "Детайли": ACT-1-0001 is about the contact КТ000001.
    ASSERT_EQ(RequestForm(2920, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrActivities>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), QStringLiteral("ACT-1-0001")));
    // The handler is called directly and works on the list's current row, hence the Locate before
    // it.
    list->acDetailsExecute(list);
    EXPECT_EQ(shown(), s("2|Николай Петров Стоянов|%1").arg(contactCity));
    // The opportunity's kinds are the activities' less one: OPP-1-0001 is about the contact КТ000001.
    ASSERT_EQ(RequestForm(2891, {so_Normal, so_Card},
                          FilterRows().Where(QStringLiteral("N_CRMOpportunity.Id"), QStringLiteral("="),
                                             Variant(QStringLiteral("OPP-1-0001")))),
              0);
    Application()->ProcessMessages();
    auto *opportunity = FindOpenScreen<TfEdOpportunity>();
    ASSERT_NE(opportunity, nullptr);
    opportunity->SpeedButton1->Click();
    // The expected text is the one the activity list gave for this contact, kind number included,
    // so both screens must lead to the same record.
    EXPECT_EQ(shown(), s("2|Николай Петров Стоянов|%1").arg(contactCity));
    // A kind of another company's record, or of none: nothing.
    ShowCRMRelatedRecord(nullptr, QStringLiteral("ACT-2-0001"), QStringLiteral("3"));
    const QString none = shown();
    // Either no screen or an open dataset without rows will do. "-1 rows" would fail, as it means
    // the screen is there but its dataset is not open.
    EXPECT_TRUE(none.isEmpty() || none == QStringLiteral("0 rows")) << none.toStdString();
    EXPECT_FALSE(server->Log().contains(QLatin1String("ERROR"))) << server->Log().toStdString();
}

TEST_F(ActivityScreensTest, AnActivityAboutAJobBecomesALineOfTheJobJournal)
{
    login("DEMO", "demo", "1");
    stored(QStringLiteral("SELECT 1"));
    // The activity is turned into one about a job directly in the table before its card opens. It
    // gets a description as well, so that the comparison with the journal's text has something to
    // compare.
    ASSERT_EQ(peek->S().ExecuteSQLScript(
                  s("UPDATE D_CRMActivities SET RelatedToType = 4, RelatedToType_Id = 'ПР000001', Description = "
                    "'Монтаж' WHERE Id = 'ACT-1-0002'")),
              0);
    const struct {
        const char *activity, *job;
    } cases[] = {{"ACT-1-0002", "ПР000001"}, {"ACT-1-0001", ""}};   // about a job; about a contact: no job
    for (const auto &c : cases) {
        SCOPED_TRACE(c.activity);
        TfEdActivities *card = openActivity(c.activity);
        ASSERT_NE(card, nullptr);
        auto *action = dynamic_cast<TAction *>(card->FindComponent(QStringLiteral("acGenerateProjectJournal")));
        ASSERT_NE(action, nullptr);
        action->Execute();
        Application()->ProcessMessages();
        auto *journal = FindOpenScreen<TfJobJournal>();
        ASSERT_NE(journal, nullptr) << "the job journal is not open";
        TDataSet *line = journal->cdsMaster;
        ASSERT_NE(line, nullptr) << "the job journal is not open";
        // The journal's line is only prepared, not saved. Even the activity about a contact must
        // open one, with an empty Job_Id and the other fields filled.
        EXPECT_EQ(line->State(), dsInsert);
        EXPECT_EQ(line->FieldByName(QStringLiteral("Job_Id"))->AsString(), s(c.job));
        EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"),
                                 line->FieldByName(QStringLiteral("StartTime"))->AsDateTime()),
                  FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"),
                                 card->cdsMaster->FieldByName(QStringLiteral("StartDateTime"))->AsDateTime()));
        EXPECT_EQ(line->FieldByName(QStringLiteral("DetailDescription"))->AsString(),
                  card->cdsMaster->FieldByName(QStringLiteral("Description"))->AsString());
        // The posting date follows the activity's end, not its start, and is compared by day
        // alone.
        EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy"),
                                 line->FieldByName(QStringLiteral("PostingDate"))->AsDateTime()),
                  FormatDateTime(QStringLiteral("dd.mm.yyyy"),
                                 card->cdsMaster->FieldByName(QStringLiteral("EndDate"))->AsDateTime()));
        // The unsaved line is dropped first, so that no insert is pending when the screens are
        // freed.
        line->Cancel();
        FreeScreens();
    }
}

}   // namespace ActivityScreensTestUnit
