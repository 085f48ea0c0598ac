// The rule of the writing routines (CheckRoutineCaller) on a guarded connection over the demo database: a routine
// writes only after it has checked its caller; the check holds the session's company, its own user and the right of
// the screen; a routine called by one that has checked runs on that check.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace RoutineCallerTestUnit {

namespace {

QString sqlDir()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql");
}

SqlResult renameCity(Database &db, const QString &company, const QString &city)
{
    db.Query(QStringLiteral("UPDATE N_BusinessGroup SET City = ?2 WHERE Comp_Id = ?1 AND Id = '1'"),
             {Variant(company), Variant(city)});
    return SqlResult{};
}

// usp_T_Unchecked(company): writes without the rule; usp_T_Checked(company, user): the rule with the edit right of
// the business groups (110), then the write; usp_T_Outer(company, user): the rule, then usp_T_Inner, whose own rule
// asks a right nobody holds.
std::shared_ptr<ProcedureRegistry> testRoutines()
{
    auto r = std::make_shared<ProcedureRegistry>();
    RegisterStandardRoutines(*r);
    r->AddProcedure(QStringLiteral("usp_T_Unchecked"), 1, 1, [](Database &db, const QList<Variant> &args) {
        return renameCity(db, RoutineText(args, 0), QStringLiteral("Unchecked"));
    });
    r->AddProcedure(QStringLiteral("usp_T_Checked"), 2, 2, [](Database &db, const QList<Variant> &args) {
        const RoutineCaller c = CheckRoutineCaller(db, QStringLiteral("usp_T_Checked"), RoutineText(args, 0),
                                                   RoutineText(args, 1), RoutineRight::Edit, {110});
        return renameCity(db, c.company, QStringLiteral("Checked by ") + c.user);
    });
    r->AddProcedure(QStringLiteral("usp_T_Inner"), 1, 1, [](Database &db, const QList<Variant> &args) {
        const RoutineCaller c = CheckRoutineCaller(db, QStringLiteral("usp_T_Inner"), RoutineText(args, 0), QString(),
                                                   RoutineRight::Finish, {99999});
        return renameCity(db, c.company, QStringLiteral("Inner"));
    });
    r->AddProcedure(QStringLiteral("usp_T_Outer"), 2, 2, [](Database &db, const QList<Variant> &args) {
        CheckRoutineCaller(db, QStringLiteral("usp_T_Outer"), RoutineText(args, 0), RoutineText(args, 1),
                           RoutineRight::Edit, {110});
        return db.CallProcedure(QStringLiteral("usp_T_Inner"), {args.value(0)});
    });
    return r;
}

class RoutineCaller : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.SetProcedures(testRoutines());
        db.OpenMemory(sqlDir());
    }
    void Guard(const QString &user, const QString &company, bool admin = false)
    {
        SqlGuardPolicy g;
        g.active = true;
        g.user = user;
        g.company = company;
        g.allCompanies = admin;
        db.SetGuard(g);
    }
    // The failure of the call, or "" when it ran.
    QString Failure(const QString &routine, const QList<Variant> &args)
    {
        try {
            db.CallProcedure(routine, args);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    QString City(const char *company = "1")
    {
        return VarToStr(db.Query(QStringLiteral("SELECT City FROM N_BusinessGroup WHERE Comp_Id = ?1 AND Id = '1'"),
                                 {Variant(QString::fromLatin1(company))})
                            .rows.value(0)
                            .value(0));
    }
    Database db;
};

Variant t(const char *s)
{
    return Variant(QString::fromLatin1(s));
}

}   // namespace

TEST_F(RoutineCaller, ARoutineWritesOnlyAfterItHasCheckedItsCallerAndOnlyForTheSessionsOwnUserAndCompany)
{
    const QString city = City(), other = City("2");
    Guard(QStringLiteral("DEMO"), QStringLiteral("1"));
    const struct {
        const char *routine;
        QList<Variant> args;
        const char *why;   // part of the refusal
    } refused[] = {
        {"usp_T_Unchecked", {t("1")}, "Refused: writing N_BusinessGroup in usp_T_Unchecked, which has not checked"},
        {"usp_T_Checked", {t("1"), t("SYSADMIN")}, "Refused: usp_T_Checked for user SYSADMIN"},
        {"usp_T_Checked", {t("2"), t("DEMO")}, "Refused: usp_T_Checked for company 2"},
        {"usp_T_Checked", {t(""), t("DEMO")}, "usp_T_Checked: no company given"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(Failure(QString::fromLatin1(c.routine), c.args).contains(QString::fromLatin1(c.why)));
        EXPECT_EQ(City(), city);
        EXPECT_EQ(City("2"), other);
    }
    // The session's own user, named or not, with the right: written, as the session's user.
    EXPECT_EQ(Failure(QStringLiteral("usp_T_Checked"), {t("1"), t("demo")}), QString());
    EXPECT_EQ(City(), QStringLiteral("Checked by DEMO"));
    EXPECT_EQ(Failure(QStringLiteral("usp_T_Checked"), {t("1"), t("")}), QString());
    // A user without the right: the message table's text naming the screen.
    Guard(QStringLiteral("MARIA"), QStringLiteral("1"));
    EXPECT_TRUE(Failure(QStringLiteral("usp_T_Checked"), {t("1"), t("MARIA")})
                    .contains(QStringLiteral("Нямате право за редакция на екран 110")));
    EXPECT_EQ(City(), QStringLiteral("Checked by DEMO"));
}

TEST_F(RoutineCaller, ARoutineCalledByACheckedRoutineRunsOnThatCheck)
{
    Guard(QStringLiteral("DEMO"), QStringLiteral("1"));
    EXPECT_NE(Failure(QStringLiteral("usp_T_Inner"), {t("1")}), QString());
    EXPECT_EQ(Failure(QStringLiteral("usp_T_Outer"), {t("1"), t("DEMO")}), QString());
    EXPECT_EQ(City(), QStringLiteral("Inner"));
    // The administrator holds every right, in every company.
    Guard(QStringLiteral("SYSADMIN"), QStringLiteral("1"), true);
    EXPECT_EQ(Failure(QStringLiteral("usp_T_Inner"), {t("2")}), QString());
    EXPECT_EQ(City("2"), QStringLiteral("Inner"));
}

TEST_F(RoutineCaller, WithoutAGuardTheRightOfTheUserGivenIsChecked)
{
    EXPECT_TRUE(Failure(QStringLiteral("usp_T_Checked"), {t("1"), t("MARIA")}).contains(QStringLiteral("110")));
    EXPECT_EQ(Failure(QStringLiteral("usp_T_Checked"), {t("1"), t("IVAN")}), QString());
    EXPECT_EQ(City(), QStringLiteral("Checked by IVAN"));
    EXPECT_EQ(Failure(QStringLiteral("usp_T_Unchecked"), {t("1")}), QString());
    EXPECT_EQ(City(), QStringLiteral("Unchecked"));
}

}   // namespace RoutineCallerTestUnit
