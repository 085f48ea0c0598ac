// The users' server routine: usp_NewUserBusinessGroups gives a user just saved on the user card (425, or copied from
// the user list 424) the business groups he may log in to, as the session's own user in its company with the insert
// right of the users' screens. A user copied from another takes that user's groups; one made from nothing the
// business group the session works in, which must be one of the session user's own (an administrator's: any of the
// company's). Only a user who has no business group yet gets them, never SYSADMIN nor the session's own user, so the
// routine hands no one groups he did not start with.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// The users' list and card: their insert right makes users.
const QList<int> kUserScreens{424, 425};

SqlResult answer(int value)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QString(), QString(), QString()});
    out.rows = {{Variant(value)}};
    return out;
}

bool userExists(Database &db, const QString &company, const QString &user)
{
    return !db.Query(QStringLiteral("SELECT 1 FROM N_Users WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(user)})
                .rows.isEmpty();
}

// usp_NewUserBusinessGroups(company, user, new user, source user, business group): one row [Result] with the number
// of business groups given. The source user empty: the business group given, else the source's groups.
SqlResult newUserBusinessGroups(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_NewUserBusinessGroups");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 1), RoutineRight::Insert, kUserScreens);
    const QString user = RoutineText(args, 2), source = RoutineText(args, 3), group = RoutineText(args, 4);
    if (user.isEmpty()) throw ESqlError(QStringLiteral("%1: no user is given").arg(routine));
    if (user.compare(QLatin1String("SYSADMIN"), Qt::CaseInsensitive) == 0 ||
        user.compare(caller.user, Qt::CaseInsensitive) == 0)
        throw ESqlError(
            QStringLiteral("Refused: %1 gives user %2 no business groups (a new user only)").arg(routine, user));
    if (!userExists(db, caller.company, user))
        throw ESqlError(QStringLiteral("%1: company %2 has no user %3").arg(routine, caller.company, user));
    if (!db.Query(QStringLiteral("SELECT 1 FROM R_UserBusinessGroups WHERE Comp_Id = ?1 AND User_Id = ?2"),
                  {Variant(caller.company), Variant(user)})
             .rows.isEmpty())
        throw ESqlError(
            QStringLiteral("Refused: %1: user %2 has business groups already (a new user only)").arg(routine, user));
    if (!source.isEmpty()) {
        if (!userExists(db, caller.company, source))
            throw ESqlError(QStringLiteral("%1: company %2 has no user %3").arg(routine, caller.company, source));
    } else {
        if (group.isEmpty()) throw ESqlError(QStringLiteral("%1: no business group is given").arg(routine));
        // The session's business group: one the session's user works in (an administrator: any of the company's).
        const SqlResult own = caller.administrator
            ? db.Query(QStringLiteral("SELECT 1 FROM N_BusinessGroup WHERE Comp_Id = ?1 AND Id = ?2"),
                       {Variant(caller.company), Variant(group)})
            : db.Query(QStringLiteral("SELECT 1 FROM R_UserBusinessGroups WHERE Comp_Id = ?1 AND "
                                      "BusinessGroup_Id = ?2 AND User_Id = ?3"),
                       {Variant(caller.company), Variant(group), Variant(caller.user)});
        if (own.rows.isEmpty())
            throw ESqlError(
                QStringLiteral("Refused: %1: business group %2 is none of user %3's").arg(routine, group, caller.user));
    }
    {
        // R_UserBusinessGroups is written by the server only (a protected table no screen edits): the checks above
        // are what allow this write.
        SqlGuardRelax relax(db);
        if (!source.isEmpty())
            db.Query(QStringLiteral("INSERT INTO R_UserBusinessGroups (Comp_Id, User_Id, BusinessGroup_Id) "
                                    "SELECT Comp_Id, ?3, BusinessGroup_Id FROM R_UserBusinessGroups "
                                    "WHERE Comp_Id = ?1 AND User_Id = ?2"),
                     {Variant(caller.company), Variant(source), Variant(user)});
        else
            db.Query(QStringLiteral("INSERT INTO R_UserBusinessGroups (Comp_Id, User_Id, BusinessGroup_Id) "
                                    "VALUES (?1, ?2, ?3)"),
                     {Variant(caller.company), Variant(user), Variant(group)});
    }
    return answer(db.Query(QStringLiteral("SELECT count(*) FROM R_UserBusinessGroups WHERE Comp_Id = ?1 AND "
                                          "User_Id = ?2"),
                           {Variant(caller.company), Variant(user)})
                      .rows.value(0)
                      .value(0)
                      .ToInt());
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_NewUserBusinessGroups"), 5, 5, newUserBusinessGroups);
}
