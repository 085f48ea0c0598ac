// The check of a journal batch before it is posted, asked through the sale documents' fn_CheckForAccountDimension
// (kind 2): the lines whose GL account asks for an account dimension that the line does not name.
#include "appserver/db/Database.h"
#include "appserver/db/RoutineChecks.h"

// Rows [Line_No, Code] of the company's batch: a line whose account side is a GL account (AccountType 2) with
// RequireAccountDimension 'True' and no AccountDimension_Id (a blank one is none), and, the same, its balancing
// side (Bal_AccountType 2, BalAccountDimension_Id); Code is the account. By line, account side first. A database
// without the journal lines or the chart of accounts has nothing to check.
SqlResult JournalBatchDimensionGaps(Database &db, const QString &company, const QString &batch)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Line_No"), QString(), QString(), QString()});
    out.columns.append({QStringLiteral("Code"), QString(), QString(), QString()});
    if (!DatabaseHasTable(db, QStringLiteral("G_LJournalLine")) || !DatabaseHasTable(db, QStringLiteral("G_LAccount")))
        return out;
    const SqlResult r = db.Query(
        QStringLiteral("SELECT Line_No, Code FROM ("
                       "SELECT l.Line_No AS Line_No, a.Id AS Code, 0 AS Side FROM G_LJournalLine l "
                       "JOIN G_LAccount a ON a.Comp_Id = l.Comp_Id AND a.Id = l.Account_Id "
                       "WHERE l.Comp_Id = ?1 AND l.JournalBatch_Id = ?2 AND l.AccountType = 2 "
                       "AND a.RequireAccountDimension = 'True' AND ifnull(trim(l.AccountDimension_Id), '') = '' "
                       "UNION ALL "
                       "SELECT l.Line_No, a.Id, 1 FROM G_LJournalLine l "
                       "JOIN G_LAccount a ON a.Comp_Id = l.Comp_Id AND a.Id = l.Bal_Account_Id "
                       "WHERE l.Comp_Id = ?1 AND l.JournalBatch_Id = ?2 AND l.Bal_AccountType = 2 "
                       "AND a.RequireAccountDimension = 'True' AND ifnull(trim(l.BalAccountDimension_Id), '') = ''"
                       ") ORDER BY Line_No, Side"),
        {Variant(company), Variant(batch)});
    out.rows = r.rows;
    return out;
}
