// The sale documents' server routines: the checks a client runs before it posts a sale document, over this
// folder's tables D_SaleHeader and D_SaleLine. (The contragent's credit and dues, fn_CheckContragentDue, are the
// nomenclatures package's: nomenclatures/contragents/server.)
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

// The lines of a journal batch whose GL account asks for an account dimension they do not name
// (accounting/server/JournalChecks.cpp).
SqlResult JournalBatchDimensionGaps(Database &db, const QString &company, const QString &batch);

namespace {

// fn_CheckForAccountDimension(company, document, kind, sub-kind): rows [Line_No, Code] of the lines of the sale
// document (kind 1) whose account asks for an analytic dimension the line does not name (a blank one is none);
// for kind 2 the document is a journal batch and the rows are its lines whose GL account, on either side, asks
// for an account dimension the line does not name. Other kinds of document keep no dimensions here, nor does a
// database without the sale documents (a server opened without this package's folder): nothing is missing. Under
// a session's guard only the session's company.
SqlResult checkForAccountDimension(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CheckForAccountDimension");
    const QString company = RoutineText(args, 0), document = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, company);
    bool ok = false;
    const int kind = RoutineText(args, 2).toInt(&ok);
    if (!ok)
        throw ESqlError(QStringLiteral("%1: the document kind \"%2\" is no number").arg(routine, RoutineText(args, 2)));
    SqlResult out;
    out.columns.append({QStringLiteral("Line_No"), QString(), QString(), QString()});
    out.columns.append({QStringLiteral("Code"), QString(), QString(), QString()});
    if (kind == 2) {
        SqlResult gaps = JournalBatchDimensionGaps(db, company, document);
        gaps.columns = out.columns;
        return gaps;
    }
    if (kind != 1 || !DatabaseHasTable(db, QStringLiteral("D_SaleLine"))) return out;
    const SqlResult r =
        db.Query(QStringLiteral("SELECT Line_No, Code FROM D_SaleLine WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                                "AND DimensionRequired = 1 AND ifnull(trim(Dimension_Id), '') = '' "
                                "ORDER BY Line_No"),
                 {Variant(company), Variant(document)});
    out.rows = r.rows;
    return out;
}

// usp_CheckItemUnitCost(company, document, option): one row [Result]: 1 when an item line (Type 1) of the company's
// sale document with a quantity above 0 sells below the item's unit cost, else 0. What the line sells at is its net
// unit value after all discounts in the local currency (UnitCost_LCY); the item's cost (N_Item.UnitCost) is of one
// base unit, so it is taken QtyPerUnitOfMeasure times for the line's unit; both compared at four decimals, as the
// money columns keep them. A line whose item the company does not keep has no cost to fall below. A document the
// company does not have, or a database without the sale documents or the items, is an error; the option changes
// nothing; under a session's guard only the session's company.
SqlResult checkItemUnitCost(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_CheckItemUnitCost");
    const QString company = RoutineText(args, 0), document = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, company);
    if (!DatabaseHasTable(db, QStringLiteral("D_SaleHeader")) || !DatabaseHasTable(db, QStringLiteral("D_SaleLine")))
        throw ESqlError(QStringLiteral("%1: the database keeps no sale documents").arg(routine));
    if (!DatabaseHasTable(db, QStringLiteral("N_Item")))
        throw ESqlError(QStringLiteral("%1: the database keeps no items").arg(routine));
    // A workshop's service order is checked on its own lines (the sale check of its posting).
    QString lines = QStringLiteral("D_SaleLine");
    if (db.Query(QStringLiteral("SELECT 1 FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(document)})
            .rows.isEmpty()) {
        if (!DatabaseHasTable(db, QStringLiteral("D_ServiceOrderHeader")) ||
            db.Query(QStringLiteral("SELECT 1 FROM D_ServiceOrderHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(document)})
                .rows.isEmpty())
            throw ESqlError(
                QStringLiteral("%1: company %2 has no sale document \"%3\"").arg(routine, company, document));
        lines = QStringLiteral("D_ServiceOrderLine");
    }
    const SqlResult below = db.Query(
        QStringLiteral("SELECT 1 FROM %1 l JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code ").arg(lines) +
            QStringLiteral("WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 AND l.Type = 1 AND l.Quantity > 0 "
                           "AND round(l.UnitCost_LCY, 4) < round(i.UnitCost * CASE WHEN "
                           "ifnull(l.QtyPerUnitOfMeasure, 0) = 0 THEN 1 ELSE l.QtyPerUnitOfMeasure END, 4) "
                           "LIMIT 1"),
        {Variant(company), Variant(document)});
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
    out.rows.append({Variant(below.rows.isEmpty() ? 0 : 1)});
    return out;
}

}   // namespace

void RegisterSaleRecalcRoutines(ProcedureRegistry &registry);   // SaleRecalc.cpp
void RegisterSaleOrderRoutines(ProcedureRegistry &registry);    // SaleOrderRoutines.cpp

CORVAN_SERVER_ROUTINES(registry)
{
    RegisterSaleRecalcRoutines(registry);
    RegisterSaleOrderRoutines(registry);
    registry.AddTableFunction(QStringLiteral("fn_CheckForAccountDimension"), 4, 4, checkForAccountDimension);
    registry.AddProcedure(QStringLiteral("usp_CheckItemUnitCost"), 3, 3, checkItemUnitCost);
}
