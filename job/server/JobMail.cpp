// fn_GetUserEMailByResource(company, resource, kind): the mail accounts of the users of a resource (N_Users.
// Resource_Id), one row [User_Id, Account_id, Account_Name, Description] an account, Account_Name the address; kind
// is taken for the callers and chooses nothing. Under a session's guard only the session's company.
#include "JobRoutines.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

SqlResult userEMailByResource(Database &db, const QList<Variant> &args)
{
    const QString company = RoutineText(args, 0), resource = RoutineText(args, 1);
    CheckRoutineCompany(db, QStringLiteral("fn_GetUserEMailByResource"), company);
    return db.Query(QStringLiteral("SELECT a.User_Id AS User_Id, a.Id AS Account_id, a.Account_Id AS Account_Name, "
                                   "a.Description AS Description FROM N_EMailAccount a JOIN N_Users u ON u.Comp_Id = "
                                   "a.Comp_Id AND u.Id = a.User_Id WHERE a.Comp_Id = ?1 AND u.Resource_Id = ?2 "
                                   "ORDER BY a.User_Id, a.Id"),
                    {Variant(company), Variant(resource)});
}

}   // namespace

void AddJobMailRoutines(ProcedureRegistry &registry)
{
    registry.AddTableFunction(QStringLiteral("fn_GetUserEMailByResource"), 3, 3, userEMailByResource);
}
