// The workshop's server functions. fn_CheckVehicleSerialNo(company, item, modification, VIN): one row
// [RecordCount], how many other service items of the company carry the VIN (compared trimmed, without regard to
// letter case); the service item card refuses a VIN counted above 0. An empty VIN counts 0. Every value is bound;
// under a session's guard only the session's company.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

SqlResult vehicleSerialNoCount(Database &db, const QList<Variant> &args)
{
    const QString company = RoutineText(args, 0), item = RoutineText(args, 1), vin = RoutineText(args, 3).trimmed();
    CheckRoutineCompany(db, QStringLiteral("fn_CheckVehicleSerialNo"), company);
    SqlResult out;
    out.columns.append({QStringLiteral("RecordCount"), QString(), QString(), QString()});
    if (vin.isEmpty() || !DatabaseHasTable(db, QStringLiteral("N_SrvItem"))) {
        out.rows.append({Variant(0)});
        return out;
    }
    out.rows = db.Query(QStringLiteral("SELECT count(*) FROM N_SrvItem WHERE Comp_Id = ?1 AND Id <> ?2 AND "
                                       "upper(trim(SerialNo)) = upper(?3)"),
                        {Variant(company), Variant(item), Variant(vin)})
                   .rows;
    return out;
}

}   // namespace

// Called by the folder's one registration (ServiceOrderPosting.cpp).
void RegisterVehicleRoutines(ProcedureRegistry &registry)
{
    registry.AddTableFunction(QStringLiteral("fn_CheckVehicleSerialNo"), 4, 4, vehicleSerialNoCount);
}
