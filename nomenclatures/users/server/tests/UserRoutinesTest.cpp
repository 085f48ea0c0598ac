// usp_NewUserBusinessGroups on the demo database of every package: a user just made gets the business groups of the
// user he was copied from, or the caller's business group; the refusals (no right, a user who has groups already,
// SYSADMIN, the caller himself, an unknown user, a business group that is not the caller's) each leave the table as
// it was.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace UserRoutinesTestUnit {

namespace {

class UserRoutines : public RoutineDbTest {
protected:
    // The demo database with the fresh users NEWU and NEWV of company 1 (no business group, no rights group); DEMO
    // works in business groups 1 and 2 only. The guard is set by each case.
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        db.Query(QStringLiteral("INSERT INTO N_Users (Id, Comp_Id) VALUES ('NEWU', '1'), ('NEWV', '1')"));
        db.Query(QStringLiteral(
            "DELETE FROM R_UserBusinessGroups WHERE Comp_Id = '1' AND User_Id = 'DEMO' AND BusinessGroup_Id = '3'"));
    }
    // DEMO's SALES group gets the users' card's insert right.
    void grantDemo()
    {
        db.Query(QStringLiteral("INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, "
                                "InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, "
                                "AnnulRight) VALUES ('1', 'SALES', 425, 1, 1, 1, 0, 0, 0, 0, 0, 0)"));
    }
    // The routine's answer, or -1000 when it raised (the text in *error).
    int call(const QString &caller, const QString &user, const QString &source, const QString &group,
             QString *error = nullptr)
    {
        try {
            const SqlResult r = db.CallProcedure(
                QStringLiteral("usp_NewUserBusinessGroups"),
                {Variant(QStringLiteral("1")), Variant(caller), Variant(user), Variant(source), Variant(group)});
            return r.rows.value(0).value(0).ToInt();
        } catch (const std::exception &e) {
            if (error) *error = QString::fromUtf8(e.what());
            return -1000;
        }
    }
    QString groupsOf(const QString &user)
    {
        return VarToStr(db.Query(QStringLiteral("SELECT group_concat(BusinessGroup_Id, ',') FROM (SELECT "
                                                "BusinessGroup_Id FROM R_UserBusinessGroups WHERE Comp_Id = '1' AND "
                                                "User_Id = ?1 ORDER BY 1)"),
                                 {Variant(user)})
                            .rows.value(0)
                            .value(0));
    }
    QString allGroups()
    {
        return VarToStr(db.Query(QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT Comp_Id || User_Id || "
                                                "BusinessGroup_Id AS r FROM R_UserBusinessGroups ORDER BY 1)"))
                            .rows.value(0)
                            .value(0));
    }
};

}   // namespace

TEST_F(UserRoutines, ACopyTakesItsSourcesBusinessGroupsAndANewUserTheCallersOwn)
{
    Guard(QStringLiteral("1"), true);
    EXPECT_EQ(call(QStringLiteral("SYSADMIN"), QStringLiteral("NEWU"), QStringLiteral("IVAN"), QStringLiteral("1")), 2);
    EXPECT_EQ(groupsOf(QStringLiteral("NEWU")), groupsOf(QStringLiteral("IVAN")));
    EXPECT_EQ(groupsOf(QStringLiteral("NEWU")), QStringLiteral("1,3"));
    // The caller named by the session's guard, whatever the call names: an administrator gives any group of his
    // company.
    EXPECT_EQ(call(QString(), QStringLiteral("NEWV"), QString(), QStringLiteral("3")), 1);
    EXPECT_EQ(groupsOf(QStringLiteral("NEWV")), QStringLiteral("3"));
}

TEST_F(UserRoutines, AUserWithTheInsertRightGivesOnlyHisOwnBusinessGroupToANewUser)
{
    grantDemo();
    Guard(QStringLiteral("1"));
    QString error;
    EXPECT_EQ(call(QStringLiteral("DEMO"), QStringLiteral("NEWU"), QString(), QStringLiteral("2"), &error), 1)
        << error.toStdString();
    EXPECT_EQ(groupsOf(QStringLiteral("NEWU")), QStringLiteral("2"));
}

TEST_F(UserRoutines, RefusalsChangeNothing)
{
    struct TCase {
        const char *what;
        bool grant;
        const char *caller, *user, *source, *group, *says;
    };
    const TCase cases[] = {
        {"without the insert right", false, "DEMO", "NEWU", "IVAN", "1", ""},
        {"a user who has groups already", true, "DEMO", "IVAN", "DEMO", "1", "has business groups already"},
        {"SYSADMIN", true, "DEMO", "SYSADMIN", "DEMO", "1", "a new user only"},
        {"the caller himself", true, "DEMO", "DEMO", "IVAN", "1", "a new user only"},
        {"an unknown user", true, "DEMO", "NOBODY", "IVAN", "1", "has no user NOBODY"},
        {"an unknown source", true, "DEMO", "NEWU", "NOBODY", "1", "has no user NOBODY"},
        {"no business group", true, "DEMO", "NEWU", "", "", "no business group"},
        {"a business group not the caller's", true, "DEMO", "NEWU", "", "3", "none of user DEMO's"},
        {"an unknown business group", true, "DEMO", "NEWU", "", "9", "none of user DEMO's"},
        {"another user named", true, "SYSADMIN", "NEWU", "IVAN", "1", "a session acts as its own user"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        db.SetGuard(SqlGuardPolicy());
        db.Close();
        SetUp();
        if (c.grant) grantDemo();
        Guard(QStringLiteral("1"));
        const QString before = allGroups();
        QString error;
        EXPECT_EQ(call(QString::fromLatin1(c.caller), QString::fromLatin1(c.user), QString::fromLatin1(c.source),
                       QString::fromLatin1(c.group), &error),
                  -1000);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_EQ(allGroups(), before);
    }
}

}   // namespace UserRoutinesTestUnit
