// The message routines on the demo database: the history record of an SMS (9 values) and of a mail (6), the
// reminder list by kind and window, and what each refuses, writing nothing.
#include "appserver/db/tests/RoutineDbTest.h"

#include <QtCore/QDate>
#include <gtest/gtest.h>

namespace SmsRoutinesTestUnit {

namespace {
// Fixture for both tests: call() runs a routine and turns a refusal into text, and value() then
// reads back what the tables hold, so a test checks the answer and the stored rows separately.
class SmsRoutines : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString value(const QString &sql)
    {
        const SqlResult r = db.Execute(sql);
        return r.rows.isEmpty() ? QStringLiteral("<none>") : VarToStr(r.rows[0][0]);
    }
    // Empty text means the routine ran through; otherwise the text of the std::exception comes
    // back, so the refusal tables can search it for a fragment.
    QString call(const char *routine, const QStringList &args)
    {
        QList<Variant> values;
        // The marker "<null>" lets a plain string list carry a NULL; an empty string stays an
        // empty string.
        for (const QString &a : args) values << (a == QLatin1String("<null>") ? Variant::Null() : Variant(a));
        try {
            db.CallProcedure(QString::fromLatin1(routine), values);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    // Dates count from today, so the windows move along with the due dates, which the cases also
    // give as offsets from today.
    static QString day(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyyMMdd")); }
};
}   // namespace

TEST_F(SmsRoutines, TheHistoryTakesAnSmsOrAMailOfTheCompanysCustomer)
{
    // Nine values ending in kind 0 make an SMS record. The blanks around "A&B" must survive into
    // the stored body.
    EXPECT_EQ(call("usp_AddSMSToCntrCRM_Tarvessa",
                   {"1", "4", "359888123456", " A&B ", "DEMO", "1", "https://g/?apikey=&id=7&MessageID=7", "7", "0"}),
              QString());
    // The six-value form ends in kind 1 and has no phone or message id; the line breaks in the
    // body must be stored unchanged.
    EXPECT_EQ(call("usp_AddSMSToCntrCRM_Tarvessa", {"1", "4", "Body\r\n\r\nEnd", "DEMO", "1", "1"}), QString());
    // COALESCE is needed because joining a NULL with || gives NULL, and group_concat skips NULLs:
    // the mail row would vanish from the text.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Kind || ':' || COALESCE(Phone, '-') || ':' || Body || ':' || "
                                   "COALESCE(Message_Id, '-'), '|') FROM C_CntrCRM_Tarvessa")),
              QStringLiteral("0:359888123456: A&B :7|1:-:Body\r\n\r\nEnd:-"));
    // Error is a fragment of the expected message. The empty one, for the missing company, asks
    // only that there is some error.
    const struct {
        QStringList Args;
        const char *Error;
    } refused[] = {
        {{"1", "NO-SUCH", "Body", "DEMO", "1", "1"}, "no customer"},
        {{"1", "4", "Body", "DEMO", "1", "0"}, "kind 0 does not go with 6 values"},
        {{"1", "4", "359", "T", "DEMO", "1", "u", "7", "1"}, "kind 1 does not go with 9 values"},
        {{"1", "4", "Body", "", "1", "1"}, "no user given"},
        {{"", "4", "Body", "DEMO", "1", "1"}, ""},
        {{"1", "4", "Body", "DEMO", "1", "x"}, "no whole number"},
        {{"1", "4", "Body", "DEMO", "1", "1", "7"}, "6 or 9 values expected"},
    };
    for (const auto &c : refused) {
        const QString error = call("usp_AddSMSToCntrCRM_Tarvessa", c.Args);
        // Needed beside the fragment check, since every text contains an empty fragment, even the
        // empty text of a success.
        EXPECT_FALSE(error.isEmpty()) << c.Args.join(u',').toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.Error))) << error.toStdString();
    }
    // A session writes only its own user's rows of its own company.
    Guard(QStringLiteral("1"));
    EXPECT_TRUE(call("usp_AddSMSToCntrCRM_Tarvessa", {"1", "4", "Body", "IVAN", "1", "1"}).contains(u"Refused"));
    EXPECT_FALSE(call("usp_AddSMSToCntrCRM_Tarvessa", {"2", "4", "Body", "DEMO", "1", "1"}).isEmpty());
    // Still the SMS and the mail written at the start, so no refused call, before or after the
    // guard, left a row.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C_CntrCRM_Tarvessa")), QStringLiteral("2"));
}

TEST_F(SmsRoutines, TheReminderListFollowsTheKindAndTheWindowAndReplacesTheUsersList)
{
    // Both ends of the window count: 9..9 still finds the inspection due at +9.
    const struct {
        int From, To;
        const char *Kind;
        const char *Customers;
    } cases[] = {
        {7, 14, "0", "3,4"},   // inspections at +9 (4) and +12 (3)
        {7, 14, "1", "2,3"},   // insurances at +8 (2) and +10 (3)
        {9, 9, "0", "4"},      // one day
        {0, 6, "1", ""},       // nothing in the window: the list is emptied
        {40, 60, "1", "4"},
    };
    // The cases share one database and user, so their order matters: each expected list also shows
    // that the previous one is gone, as when "2,3" gives way to "4" and then to nothing.
    for (const auto &c : cases) {
        EXPECT_EQ(call("usp_GenerateCntrToSendSMS_Tarvessa",
                       {"1", day(c.From), day(c.To), "1", "DEMO", QString::fromLatin1(c.Kind)}),
                  QString());
        // The inner query sorts the ids before they are joined; COALESCE turns the NULL that
        // group_concat gives for no rows into the empty text of the fourth case.
        EXPECT_EQ(value(QStringLiteral("SELECT COALESCE(group_concat(Contragent_id, ','), '') FROM (SELECT "
                                       "Contragent_id FROM C_CntrSMSList_Tarvessa WHERE User_Id = 'DEMO' ORDER BY "
                                       "Contragent_id)")),
                  QString::fromLatin1(c.Customers))
            << c.From << ".." << c.To << " kind " << c.Kind;
    }
    // Fills the list again with customers 3 and 4, since the last case left only 4 for an
    // insurance. The text check and the final count both build on this run.
    call("usp_GenerateCntrToSendSMS_Tarvessa", {"1", day(7), day(14), "1", "DEMO", "0"});
    EXPECT_EQ(value(QStringLiteral("SELECT SMSText || '|' || PhoneCurr || '|' || marked FROM C_CntrSMSList_Tarvessa "
                                   "WHERE Contragent_id = '4'")),
              QStringLiteral("Napomnyane: GTP na avtomobil CA1234AB iztiche na %1.|1|1")
                  .arg(QDate::currentDate().addDays(9).toString(QStringLiteral("dd.MM.yyyy"))));
    // The first date is refused for its form: the routine is otherwise given yyyyMMdd, as day()
    // writes it.
    const struct {
        QStringList Args;
        const char *Error;
    } refused[] = {
        {{"1", "2024-01-01", day(1), "1", "DEMO", "0"}, "no date"},
        {{"1", day(5), day(1), "1", "DEMO", "0"}, "ends before it begins"},
        {{"1", day(1), day(5), "1", "DEMO", "2"}, "neither 0 nor 1"},
        {{"1", day(1), day(5), "1", "", "0"}, "no user given"},
    };
    for (const auto &c : refused) {
        const QString error = call("usp_GenerateCntrToSendSMS_Tarvessa", c.Args);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.Error))) << error.toStdString();
    }
    // The two rows are customers 3 and 4 from the last accepted run: a refused call must neither
    // add rows nor empty the existing list.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM C_CntrSMSList_Tarvessa")), QStringLiteral("2"));
}

}   // namespace SmsRoutinesTestUnit
