// The contragents' server routine: the credit and dues a client checks before it posts a sale document, from the
// contragent (N_Contragent) and its ledger (dv_ContragentEntry: Comp_Id, Contragent_Id, Gen_PostingType 1 = sale,
// PostingDate, DueDate, Remaining, Opened).
#include "ContragentRoutines.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>

namespace {

double number(const Variant &v)
{
    return v.IsNull() || v.IsEmpty() ? 0.0 : v.ToDouble();
}

// fn_CheckContragentDue(company, contragent, check option, date 'yyyymmdd', business group): one row
// [AvailableCreditLimit, SaleOverDueAmount, SaleDueAmount, SaleOrderDue]. The contragent's open sale entries are
// what it owes up to the date, those past their due date the overdue part; the credit still available is the limit
// less what it owes (no open sale orders are kept). The option and the business group change nothing.
SqlResult checkContragentDue(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CheckContragentDue");
    const QString company = RoutineText(args, 0), contragent = RoutineText(args, 1), date = RoutineText(args, 3);
    CheckRoutineCompany(db, routine, company);
    if (!QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid())
        throw ESqlError(QStringLiteral("%1: \"%2\" is no date of the form yyyymmdd").arg(routine, date));
    const SqlResult c =
        db.Query(QStringLiteral("SELECT CreditLimit_LCY FROM N_Contragent WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(contragent)});
    if (c.rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: company %2 has no contragent \"%3\"").arg(routine, company, contragent));
    const double limit = number(c.rows.first().first());
    const SqlResult e = db.Query(
        QStringLiteral(
            "SELECT ifnull(SUM(Remaining), 0), ifnull(SUM(CASE WHEN substr(DueDate, 1, 8) < ?3 THEN Remaining END), 0) "
            "FROM dv_ContragentEntry WHERE Comp_Id = ?1 AND Contragent_Id = ?2 AND Gen_PostingType = 1 "
            "AND Opened = 1 AND substr(PostingDate, 1, 8) <= ?3"),
        {Variant(company), Variant(contragent), Variant(date)});
    const double due = number(e.rows.first()[0]);
    const double overdue = qMax(0.0, number(e.rows.first()[1]));
    const double orders = 0;
    SqlResult out;
    for (const char *name : {"AvailableCreditLimit", "SaleOverDueAmount", "SaleDueAmount", "SaleOrderDue"})
        out.columns.append({QString::fromLatin1(name), QString(), QString(), QString()});
    out.rows.append({Variant(limit - due - orders), Variant(overdue), Variant(due), Variant(orders)});
    return out;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_CheckContragentDue"), 5, 5, checkContragentDue);
    AddContragentRoutines(registry);
}
