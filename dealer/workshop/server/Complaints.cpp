// The dealer workshop's customer complaints: the customer informed of the outcome, once, by the server's clock.
#include "dealer/workshop/server/WorkshopRoutines.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

SqlResult answer(int result, const QString &message)
{
    SqlResult r;
    r.columns = {SqlColumn{QStringLiteral("Result"), QStringLiteral("INTEGER"), {}, {}},
                 SqlColumn{QStringLiteral("ErrMsg"), QStringLiteral("NVARCHAR"), {}, {}}};
    r.rows.append({Variant(result), Variant(message)});
    return r;
}

// usp_InformCntrReclamationVostrel(company, complaint): DateCntrWasInformed of the session's company's complaint set
// to the server's date and time, only while it is empty: Result 1 set; -1 the customer was informed already (the
// first date stays, so of two users at once one date stays and the second is told); -2 no such complaint. Refused
// by an error: a user without the edit right of the complaint screens.
SqlResult informCustomer(Database &db, const QList<Variant> &args)
{
    const RoutineCaller caller =
        CheckRoutineCaller(db, QStringLiteral("usp_InformCntrReclamationVostrel"), RoutineText(args, 0), QString(),
                           RoutineRight::Edit, {860370, 860371});
    const Variant company(caller.company), id(RoutineText(args, 1));
    const SqlResult set = db.Query(QStringLiteral("UPDATE D_ReclamationsVostrel SET DateCntrWasInformed = getdate() "
                                                  "WHERE Comp_Id = ?1 AND Id = ?2 AND DateCntrWasInformed IS NULL"),
                                   {company, id});
    if (set.rowsAffected > 0) return answer(1, QString());
    const SqlResult held =
        db.Query(QStringLiteral("SELECT 1 FROM D_ReclamationsVostrel WHERE Comp_Id = ?1 AND Id = ?2"), {company, id});
    if (held.rows.isEmpty())
        return answer(-2, QStringLiteral("Рекламацията \"%1\" не е намерена.").arg(RoutineText(args, 1)));
    return answer(-1, QString());
}

}   // namespace

void AddComplaintRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_InformCntrReclamationVostrel"), 2, 2, informCustomer);
}
