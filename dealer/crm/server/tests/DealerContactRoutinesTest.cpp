// The dealer CRM's server side on the demo database: the duplicate check of a contact's save, the change log the
// contacts' saves write (a row per changed field) and the after-sale call that nothing changes once it is finished.
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace DealerContactRoutinesTestUnit {

namespace {

class DealerContactRoutines : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString rows(const QString &sql)
    {
        QStringList out;
        for (const QList<Variant> &r : db.Execute(sql).rows) {
            QStringList cells;
            for (const Variant &v : r) cells << VarToStr(v);
            out << cells.join(u':');
        }
        return out.join(u' ');
    }
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

}   // namespace

TEST_F(DealerContactRoutines, TheDuplicatesOfAContactAreTheCompanysOtherContactsSharingAPhoneAMailOrTheNumber)
{
    const struct {
        const char *id, *mobile, *home, *mail, *other, *number, *expected;
    } cases[] = {
        // The demo contacts of company 2: КТ000001 +359888909090, 131071587; КТ000002 +359899121314, 7501020018.
        {"", "+359888909090", "", "", "", "", "КТ000001:Петър Славов Димов:Мобилен телефон"},
        {"", "", " +359888909090 ", "", "", "", "КТ000001:Петър Славов Димов:Домашен телефон"},
        {"", "", "", "R.GEORGIEVA@abv.bg", "", "", "КТ000002:Ралица Георгиева:E-mail"},
        {"", "", "", "", "r.georgieva@abv.bg", "", "КТ000002:Ралица Георгиева:Друг e-mail"},
        {"", "", "", "", "", "7501020018", "КТ000002:Ралица Георгиева:Булстат/ЕГН"},
        // The contact's own values, empty ones and the placeholder match nothing.
        {"КТ000002", "+359899121314", "", "r.georgieva@abv.bg", "", "7501020018", ""},
        {"", "", "", "N/A", "n/a", "", ""},
        {"", "", "", "", "", "", ""},
        // Several at once: by field, then contact.
        {"", "+359899121314", "", "", "", "131071587",
         "КТ000002:Ралица Георгиева:Мобилен телефон КТ000001:Петър Славов Димов:Булстат/ЕГН"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rows(s("SELECT * FROM fn_CheckDublicateContactFields_Vostrel('2', '%1', '%2', '%3', '%4', '%5', "
                         "'%6', '1')")
                           .arg(s(c.id), s(c.mobile), s(c.home), s(c.mail), s(c.other), s(c.number))),
                  s(c.expected))
            << c.mobile << c.mail << c.number;
    // Company 1's contacts are not company 2's.
    EXPECT_EQ(rows(s("SELECT * FROM fn_CheckDublicateContactFields_Vostrel('1', '', '+359888909090', '', '', '', "
                     "'', '1')")),
              QString());
    // A session reads only its own company.
    Guard(QStringLiteral("1"));
    EXPECT_TRUE(Failure(s("SELECT * FROM fn_CheckDublicateContactFields_Vostrel('2', '', '', '', '', '', '', '1')"))
                    .contains(QStringLiteral("Refused")));
}

TEST_F(DealerContactRoutines, EverySaveOfAContactLogsEachFieldItChanged)
{
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM N_CRMContactsChangesVostrel")), QStringLiteral("0"));
    db.Execute(s("UPDATE N_CRMContacts SET LastName = 'Димова', Phone_Mobile = '+359888000000', BulstatEGN = "
                 "BulstatEGN, C_User_Id = 'DEMO' WHERE Comp_Id = '2' AND Id = 'КТ000001'"));
    EXPECT_EQ(rows(s("SELECT FieldName, OldValue, NewValue, User_Id FROM N_CRMContactsChangesVostrel WHERE "
                     "CRMContact_Id = 'КТ000001' ORDER BY FieldName")),
              s("LastName:Димов:Димова:DEMO Phone_Mobile:+359888909090:+359888000000:DEMO"));
    // A new contact: a row per field it filled.
    db.Execute(s("INSERT INTO N_CRMContacts (Id, Comp_Id, FirstName, BulstatEGN, C_User_Id) VALUES ('K-1', '2', "
                 "'Ива', '7501020018', 'SYSADMIN')"));
    EXPECT_EQ(rows(s("SELECT FieldName, COALESCE(OldValue, '-'), NewValue FROM N_CRMContactsChangesVostrel WHERE "
                     "CRMContact_Id = 'K-1' AND FieldName IN ('FirstName', '_Contragent_BulstatEGN') ORDER BY "
                     "FieldName")),
              s("_Contragent_BulstatEGN:-:7501020018 FirstName:-:Ива"));
}

TEST_F(DealerContactRoutines, AFinishedCallIsNotChangedAnyMore)
{
    db.Execute(QStringLiteral("UPDATE D_SaleClientContactVostrel SET Comment = 'a', Finished = 1 WHERE Id = 1"));
    EXPECT_FALSE(Failure(QStringLiteral("UPDATE D_SaleClientContactVostrel SET Comment = 'b', Finished = 1 WHERE "
                                        "Id = 1"))
                     .isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT Comment, Finished FROM D_SaleClientContactVostrel WHERE Id = 1")),
              QStringLiteral("a:1"));
}

}   // namespace DealerContactRoutinesTestUnit
