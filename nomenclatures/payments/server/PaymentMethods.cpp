// The payment methods' server routines, over this folder's tables N_CashBankOperation and
// N_MultyCashBankOperation: the component methods of a combined method and the automatic-print setting of a
// method. Every value is bound; under a session's guard only the session's company.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

SqlResult withColumns(std::initializer_list<const char *> names)
{
    SqlResult out;
    for (const char *n : names) out.columns.append({QString::fromLatin1(n), QString(), QString(), QString()});
    return out;
}

void needTables(Database &db, const QString &routine)
{
    if (!DatabaseHasTable(db, QStringLiteral("N_CashBankOperation")) ||
        !DatabaseHasTable(db, QStringLiteral("N_MultyCashBankOperation")))
        throw ESqlError(QStringLiteral("%1: the database keeps no payment methods").arg(routine));
}

// fn_GetMultyCashBankOperations(company, method, business group): rows [PaymentMethod_Id, DirectPay,
// PayTypeFisCheck] of the component methods of a combined method, in their order; none for a plain method (or one
// the group does not have). A component the group does not keep counts as not settled at once, payment kind 0.
SqlResult multyCashBankOperations(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetMultyCashBankOperations");
    const QString company = RoutineText(args, 0), method = RoutineText(args, 1), group = RoutineText(args, 2);
    CheckRoutineCompany(db, routine, company);
    needTables(db, routine);
    SqlResult out = withColumns({"PaymentMethod_Id", "DirectPay", "PayTypeFisCheck"});
    out.rows =
        db.Query(QStringLiteral("SELECT m.SubPaymentMethod_Id, ifnull(o.DirectPay, 0), ifnull(o.PayTypeFisCheck, 0) "
                                "FROM N_MultyCashBankOperation m "
                                "LEFT JOIN N_CashBankOperation o ON o.Comp_Id = m.Comp_Id "
                                "AND o.BusinessGroup_Id = m.BusinessGroup_Id "
                                "AND o.PaymentMethod_Id = m.SubPaymentMethod_Id "
                                "WHERE m.Comp_Id = ?1 AND m.PaymentMethod_Id = ?2 AND m.BusinessGroup_Id = ?3 "
                                "ORDER BY m.Line_No"),
                 {Variant(company), Variant(method), Variant(group)})
            .rows;
    return out;
}

// fn_GetAutoPrintFisCheck(company, business group, method): one row [AutoPrintFisCheck] of the method; no row
// for a method the group does not have.
SqlResult autoPrintFisCheck(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetAutoPrintFisCheck");
    const QString company = RoutineText(args, 0), group = RoutineText(args, 1), method = RoutineText(args, 2);
    CheckRoutineCompany(db, routine, company);
    needTables(db, routine);
    SqlResult out = withColumns({"AutoPrintFisCheck"});
    out.rows = db.Query(QStringLiteral("SELECT AutoPrintFisCheck FROM N_CashBankOperation "
                                       "WHERE Comp_Id = ?1 AND BusinessGroup_Id = ?2 AND PaymentMethod_Id = ?3"),
                        {Variant(company), Variant(group), Variant(method)})
                   .rows;
    return out;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_GetMultyCashBankOperations"), 3, 3, multyCashBankOperations);
    registry.AddTableFunction(QStringLiteral("fn_GetAutoPrintFisCheck"), 3, 3, autoPrintFisCheck);
}
