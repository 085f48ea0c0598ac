/*
 * Answers a request for one section of configuration options with a single row: a result code and
 * a Config value. The section is compared first, then the caller's right, then the table's
 * presence, and the options are read last, so each early answer leaves before the stored values
 * are touched. The routine can be called once the registration function at the end has added it to
 * the registry.
 */
#include "RemoteSupportOptions.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

SqlResult answer(const Variant &result, const Variant &config)
{
    SqlResult out;
    // Config has no type name because it carries Null in some answers and an array in the other.
    out.columns = {SqlColumn{QStringLiteral("Result"), QStringLiteral("INTEGER"), {}, {}},
                   SqlColumn{QStringLiteral("Config"), QString(), {}, {}}};
    out.rows.append({result, config});
    return out;
}

// The fallback serves both a missing key and an empty caption.
QString constantText(Database &db, const QString &key, const QString &fallback)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = ?1"), {Variant(key)});
    return !r.rows.isEmpty() && !VarToStr(r.rows[0][0]).isEmpty() ? VarToStr(r.rows[0][0]) : fallback;
}

// srv_GetConfigOptions(company, business group, user, session, section)
SqlResult getConfigOptions(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_GetConfigOptions");
    // Letter case is ignored, so "remotesupport" passes; another section still has its company
    // checked before the -1.
    if (RoutineText(args, 4).compare(QLatin1String("RemoteSupport"), Qt::CaseInsensitive) != 0) {
        CheckRoutineCompany(db, routine, RoutineText(args, 0));
        return answer(Variant(-1), Variant::Null());
    }
    // The window's secrets go to the session's own user with its read right only.
    CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Read, {2971}, [&] {
        return constantText(db, QStringLiteral("err_RemoteSupportNoRight"),
                            QStringLiteral("Нямате право да използвате отдалечения достъп."));
    });
    if (!DatabaseHasTable(db, QStringLiteral("S_DBOptions"))) return answer(Variant(0), Variant::Null());
    // The options are the server's own record: the session's guard opens no screen's right on the table.
    SqlGuardRelax relax(db);
    // Two rows are enough to tell one from several: with three stored, two come back and the
    // answer is 0. The column order here is the order of Config's elements.
    const SqlResult r = db.Query(QStringLiteral("SELECT ifnull(FTPAddress, ''), ifnull(FTPUser, ''), "
                                                "ifnull(FTPPass, ''), ifnull(RemoteSupportSHA256, '') "
                                                "FROM S_DBOptions LIMIT 2"));
    if (r.rows.size() != 1) return answer(Variant(0), Variant::Null());
    TVariantArray config;
    for (const Variant &v : r.rows[0]) config.append(Variant(VarToStr(v)));
    return answer(Variant(1), Variant(config));
}

}   // namespace

void RegisterRemoteSupportRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("srv_GetConfigOptions"), 5, 5, getConfigOptions);
}
