// The changes log's server routine: the changes of S_ChangesLog (this folder's table) as one RTF text.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// fn_ChangesLog(newOnly): one row [Text], the RTF text of the changes in the order of their ids, "1" only those
// marked new, "0" all; a database without the table answers an error.
SqlResult changesLog(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_ChangesLog");
    const QString newOnly = RoutineText(args, 0).trimmed();
    if (newOnly != QLatin1String("0") && newOnly != QLatin1String("1"))
        throw ESqlError(QStringLiteral("%1: the argument is \"0\" (all changes) or \"1\" (the new ones)").arg(routine));
    if (!DatabaseHasTable(db, QStringLiteral("S_ChangesLog")))
        throw ESqlError(QStringLiteral("%1: the database keeps no S_ChangesLog").arg(routine));
    const SqlResult rows =
        db.Query(QStringLiteral("SELECT Text FROM S_ChangesLog WHERE IsNew = 1 OR ?1 = 0 ORDER BY Id"),
                 {Variant(newOnly.toInt())});
    QString text = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Segoe UI;}}"
                                  "{\\colortbl;\\red31\\green58\\blue107;}\\f0\\fs20 ");
    for (const auto &row : rows.rows) text += VarToStr(row[0]);
    text += QLatin1Char('}');
    return db.Query(QStringLiteral("SELECT ?1 AS Text"), {Variant(text)});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_ChangesLog"), 1, 1, changesLog);
}
