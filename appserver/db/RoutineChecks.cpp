#include "appserver/db/RoutineChecks.h"

#include "appserver/db/Database.h"

QString RoutineText(const QList<Variant> &args, int i)
{
    return VarToStr(args.value(i)).trimmed();
}

qint64 RoutineWholeNumber(const QList<Variant> &args, int i, const QString &routine, const QString &what)
{
    bool ok = false;
    const qint64 n = RoutineText(args, i).toLongLong(&ok);
    if (!ok)
        throw ESqlError(
            QStringLiteral("%1: the %2 \"%3\" is no whole number").arg(routine, what, RoutineText(args, i)));
    return n;
}

bool DatabaseHasTable(Database &db, const QString &table)
{
    return !db.Query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
                     {Variant(table)})
                .rows.isEmpty();
}

void CheckRoutineCompany(Database &db, const QString &routine, const QString &company)
{
    if (company.isEmpty()) throw ESqlError(QStringLiteral("%1: no company given").arg(routine));
    if (db.GuardEnforced() && !db.Guard().allCompanies && company.compare(db.Guard().company, Qt::CaseInsensitive) != 0)
        throw ESqlError(
            QStringLiteral("Refused: %1 for company %2 (a session reads its own company)").arg(routine, company));
}
