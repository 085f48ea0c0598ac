// The server's side of the checks a client runs before it posts a sale document over the sale documents' tables:
// the analytic dimensions of the document's lines and the unit costs of its lines. (The contragent's credit and
// dues, fn_CheckContragentDue, come with the nomenclatures package: nomenclatures/contragents/server.)
//
// Sale documents belong to a package still to come; until it brings these routines in its server folder they stay
// here, and its tables D_SaleHeader (Id, Comp_Id, ...) and D_SaleLine (Comp_Id, Master_Id, Line_No, Code,
// Quantity, UnitPrice_LCY, UnitCost_LCY, DimensionRequired, Dimension_Id) are read when the database has them.
#pragma once

#include <QtCore/QString>

class Database;
class ProcedureRegistry;

// fn_CheckForAccountDimension(company, document, kind, sub-kind): rows [Line_No, Code] of the lines that lack the
// dimension their account requires.
void RegisterSaleCheckRoutines(ProcedureRegistry &registry);

// The unit-cost check of the sale document of the company: 1 when a line sells below its unit cost, 0 when none
// does, -1 when the check cannot be made (no such document, no sale-document tables); the reason in *why.
int CheckSaleItemUnitCost(Database &db, const QString &company, const QString &docId, int checkOption,
                          QString *why = nullptr);
