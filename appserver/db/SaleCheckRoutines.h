// The server's side of the checks a client runs before it posts a sale document: the contragent's credit and
// dues, the analytic dimensions of the document's lines and the unit costs of its lines.
//
// Sale documents belong to the package that keeps them: its tables D_SaleHeader (Id, Comp_Id, ...) and
// D_SaleLine (Comp_Id, Master_Id, Line_No, Code, Quantity, UnitPrice_LCY, UnitCost_LCY, DimensionRequired,
// Dimension_Id) are read when the database has them. The contragent ledger G_ContragentEntry (Comp_Id,
// Contragent_Id, Gen_PostingType 1 = sale, PostingDate, DueDate, Amount, Opened) and N_Contragent come with the
// nomenclatures package.
#pragma once

#include <QtCore/QString>

class Database;
class ProcedureRegistry;

// fn_CheckContragentDue(company, contragent, check option, date 'yyyymmdd', business group): one row
// [AvailableCreditLimit, SaleOverDueAmount, SaleDueAmount, SaleOrderDue]; fn_CheckForAccountDimension(company,
// document, kind, sub-kind): rows [Line_No, Code] of the lines that lack the dimension their account requires.
void RegisterSaleCheckRoutines(ProcedureRegistry &registry);

// The unit-cost check of the sale document of the company: 1 when a line sells below its unit cost, 0 when none
// does, -1 when the check cannot be made (no such document, no sale-document tables); the reason in *why.
int CheckSaleItemUnitCost(Database &db, const QString &company, const QString &docId, int checkOption,
                          QString *why = nullptr);
