// The budgets' server routine:
//   usp_CopyBudgetToNew(company, budget, new name, year): copies the company's budget with its lines under the new
//     name and year; answers one row [Code, Msg]: "1" and the new budget's id ("БЮ-" + year + "-" + a number), or
//     "0" and the reason (an unknown budget, an empty name, a year that is no four digits, a budget of that name and
//     year already there). Under a session's guard only the session's company.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QRegularExpression>

namespace {

SqlResult answer(const QString &Code, const QString &Msg)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Code"), QString(), QString(), QString()});
    out.columns.append({QStringLiteral("Msg"), QString(), QString(), QString()});
    out.rows.append({Variant(Code), Variant(Msg)});
    return out;
}

SqlResult copyBudgetToNew(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_CopyBudgetToNew");
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Insert, {11960, 11961}).company;
    for (const char *table : {"N_Budget", "N_BudgetDetails"})
        if (!DatabaseHasTable(db, QString::fromLatin1(table)))
            throw ESqlError(QStringLiteral("%1: the database keeps no table %2").arg(routine, QLatin1String(table)));
    const QString source = RoutineText(args, 1), name = RoutineText(args, 2), year = RoutineText(args, 3);
    if (db.Query(QStringLiteral("SELECT 1 FROM N_Budget WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(source)})
            .rows.isEmpty())
        return answer(QStringLiteral("0"), QStringLiteral("Бюджетът „%1“ не съществува.").arg(source));
    if (name.isEmpty()) return answer(QStringLiteral("0"), QStringLiteral("Няма въведено име на новия бюджет."));
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    if (!fourDigits.match(year).hasMatch())
        return answer(QStringLiteral("0"), QStringLiteral("Годината „%1“ не е от четири цифри.").arg(year));
    if (!db.Query(QStringLiteral("SELECT 1 FROM N_Budget WHERE Comp_Id = ?1 AND Name = ?2 AND Year = ?3"),
                  {Variant(company), Variant(name), Variant(year)})
             .rows.isEmpty())
        return answer(QStringLiteral("0"), QStringLiteral("Бюджет „%1“ за %2 г. вече има.").arg(name, year));
    QString id;
    for (int n = 1;; ++n) {
        id = QStringLiteral("БЮ-%1-%2").arg(year).arg(n);
        if (db.Query(QStringLiteral("SELECT 1 FROM N_Budget WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(id)})
                .rows.isEmpty())
            break;
    }
    db.Query(QStringLiteral("INSERT INTO N_Budget (Id, Comp_Id, Name, Year, C_User_Id, C_DateTime) SELECT ?3, "
                            "Comp_Id, ?4, ?5, C_User_Id, strftime('%Y%m%d %H:%M:%S', 'now', 'localtime') FROM "
                            "N_Budget WHERE Comp_Id = ?1 AND Id = ?2"),
             {Variant(company), Variant(source), Variant(id), Variant(name), Variant(year)});
    db.Query(QStringLiteral("INSERT INTO N_BudgetDetails (Comp_Id, Master_Id, Account_Id, Month, Amount, "
                            "Description, C_User_Id, C_DateTime) SELECT Comp_Id, ?3, Account_Id, Month, Amount, "
                            "Description, C_User_Id, C_DateTime FROM N_BudgetDetails WHERE Comp_Id = ?1 AND "
                            "Master_Id = ?2 ORDER BY Id"),
             {Variant(company), Variant(source), Variant(id)});
    return answer(QStringLiteral("1"), id);
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_CopyBudgetToNew"), 4, 4, copyBudgetToNew);
}
