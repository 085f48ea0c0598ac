// The probe samples' server routine: what the card shows of a sample's readings (G_ProbeReading), both tables of
// this folder. The package is a test package whose routines every server has, also over a database without its
// tables: the routine says so then.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// fn_ProbeSampleSummary(company, sample): one row [ReadingCount, ValueTotal, LastReadingDate] of the sample's
// readings (0, 0 and Null for a sample without any). An unknown sample of the company is an error; under a
// session's guard only the session's company.
SqlResult probeSampleSummary(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_ProbeSampleSummary");
    const QString company = RoutineText(args, 0), sample = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, company);
    for (const char *table : {"N_ProbeSample", "G_ProbeReading"})
        if (!DatabaseHasTable(db, QLatin1String(table)))
            throw ESqlError(QStringLiteral("%1: the database keeps no %2").arg(routine, QLatin1String(table)));
    const SqlResult s = db.Query(QStringLiteral("SELECT 1 FROM N_ProbeSample WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(company), Variant(sample)});
    if (s.rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: company %2 has no probe sample \"%3\"").arg(routine, company, sample));
    return db.Query(QStringLiteral("SELECT COUNT(*) AS ReadingCount, ifnull(SUM(Value), 0) AS ValueTotal, "
                                   "MAX(ReadingDate) AS LastReadingDate "
                                   "FROM G_ProbeReading WHERE Comp_Id = ?1 AND Sample_Id = ?2"),
                    {Variant(company), Variant(sample)});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_ProbeSampleSummary"), 2, 2, probeSampleSummary);
}
