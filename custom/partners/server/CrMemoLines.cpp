// The customer firm's server routine for its ERP transfer: which invoice line a credit memo line returns.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// fn_GetCrMemoToInvLineNo_Tarvessa(company, invoice, type, code, kind, credit memo line): rows [Id, Line_no] of the
// lines of the company's posted invoice (kind 0: a sale invoice, D_SaleInvoiceLine; kind 1: a purchase invoice,
// D_PurchInvoiceLine) with the line's type and code, first line number first; the caller takes the first row. A
// database without the invoice lines of that kind answers no row. The credit memo line's id is taken and not used:
// equal lines of an invoice are told apart by their line number alone. Under a session's guard only the session's
// company.
SqlResult crMemoToInvLineNo(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetCrMemoToInvLineNo_Tarvessa");
    const QString company = RoutineText(args, 0), invoice = RoutineText(args, 1), code = RoutineText(args, 3);
    CheckRoutineCompany(db, routine, company);
    const qint64 type = RoutineWholeNumber(args, 2, routine, QStringLiteral("line type"));
    const qint64 kind = RoutineWholeNumber(args, 4, routine, QStringLiteral("document kind"));
    if (kind != 0 && kind != 1)
        throw ESqlError(
            QStringLiteral("%1: the document kind %2 is neither 0 (sale) nor 1 (purchase)").arg(routine).arg(kind));
    SqlResult out;
    out.columns.append({QStringLiteral("Id"), QString(), QString(), QString()});
    out.columns.append({QStringLiteral("Line_no"), QStringLiteral("INTEGER"), QString(), QString()});
    const QString table = kind == 0 ? QStringLiteral("D_SaleInvoiceLine") : QStringLiteral("D_PurchInvoiceLine");
    if (!DatabaseHasTable(db, table)) return out;
    out.rows = db.Query(QStringLiteral("SELECT Id, Line_No FROM %1 WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                                       "AND Type = ?3 AND Code = ?4 ORDER BY Line_No")
                            .arg(table),
                        {Variant(company), Variant(invoice), Variant(type), Variant(code)})
                   .rows;
    return out;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_GetCrMemoToInvLineNo_Tarvessa"), 6, 6, crMemoToInvLineNo);
}
