/*
 * Reads the lines of a sale document for two checks: required dimensions left blank, and lines
 * priced below cost. The first is entered in the ProcedureRegistry as a table function and answers
 * with rows; the second is a plain function and answers with a code. Both look for the tables they
 * read first, because a database without them is a normal case here, and neither writes anything.
 */
#include "appserver/db/SaleCheckRoutines.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// The lines of a sale document (kind 1) whose account asks for an analytic dimension the line does not name.
// Other kinds of document keep no dimensions here: nothing is missing.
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
    // The columns are set before this return, so a caller gets the same two columns whether lines
    // lack a dimension or the check does not apply.
    if (kind != 1 || !DatabaseHasTable(db, QStringLiteral("D_SaleLine"))) return out;
    const SqlResult r =
        db.Query(QStringLiteral("SELECT Line_No, Code FROM D_SaleLine WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                                "AND DimensionRequired = 1 AND ifnull(trim(Dimension_Id), '') = '' "
                                "ORDER BY Line_No"),
                 {Variant(company), Variant(document)});
    out.rows = r.rows;
    return out;
}

}   // namespace

int CheckSaleItemUnitCost(Database &db, const QString &company, const QString &docId, int, QString *why)
{
    // why may be null, so the text is stored only when the caller gave a place for it; on a result
    // of 0 or 1 it is left untouched.
    auto fail = [why](const QString &reason) {
        if (why) *why = reason;
        return -1;
    };
    if (!DatabaseHasTable(db, QStringLiteral("D_SaleHeader")) || !DatabaseHasTable(db, QStringLiteral("D_SaleLine")))
        return fail(QStringLiteral("The database keeps no sale documents"));
    const QString id = docId.trimmed();
    // A missing document is told apart from one without lines: the first gives -1, the second
    // finds no line below cost and gives 0.
    if (db.Query(QStringLiteral("SELECT 1 FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(id)})
            .rows.isEmpty())
        return fail(QStringLiteral("Company %1 has no sale document \"%2\"").arg(company, id));
    // Prices and costs compare at four decimals, as the money columns keep them.
    const SqlResult below =
        db.Query(QStringLiteral("SELECT 1 FROM D_SaleLine WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                                "AND Quantity > 0 AND round(UnitPrice_LCY, 4) < round(UnitCost_LCY, 4) LIMIT 1"),
                 {Variant(company), Variant(id)});
    return below.rows.isEmpty() ? 0 : 1;
}

void RegisterSaleCheckRoutines(ProcedureRegistry &r)
{
    r.AddTableFunction(QStringLiteral("fn_CheckForAccountDimension"), 4, 4, checkForAccountDimension);
}
