/*
 * Looks up the importer's API account for a business group and hands it on only when it is
 * unambiguous. ReadImporterAccounts asks the server and turns the variant answer into a list;
 * GetImporterAccount accepts that list only with exactly one entry.
 */
#include "dealer/importer/ImporterAccount.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/FilterRows.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/UIService.h"

namespace VostrelDMSAPI {

int ReadImporterAccounts(const QString &BusinessGroupId, QList<TImporterAccount> &Accounts)
{
    Accounts.clear();
    if (!DM) return -1;
    Variant rows;
    const int found = DM->GetServerMethods()->RequestValue(
        0, kImporterAccountTables, kImporterAccountColumns,
        FilterRows()
            .Where(QStringLiteral("N_PartnerConnectionList.Comp_id"), QStringLiteral("="), Variant(LocalData.CompanyID))
            .And(QStringLiteral("N_PartnerConnectionList.BusinessGroup_Id"), QStringLiteral("="),
                 Variant(BusinessGroupId)),
        rows, true);
    if (found < 0) return -1;
    if (found == 0 || !VarIsArray(rows)) return 0;
    // All rows: an array of rows, or one row on its own.
    QList<Variant> list;
    // The first element tells the two shapes apart: if it is itself an array, the answer is a list
    // of rows, otherwise the answer is the single row.
    const int low = VarArrayLowBound(rows);
    if (VarArrayHighBound(rows) >= low && VarIsArray(rows[low])) {
        for (int i = low; i <= VarArrayHighBound(rows); ++i) list.append(rows[i]);
    } else {
        list.append(rows);
    }
    for (const Variant &row : list) {
        // Three columns are needed, so bounds 0 to 2 pass and 0 to 1 are skipped. The result
        // counts the accounts kept, which can be fewer than the server found.
        if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 2) continue;
        const int l = VarArrayLowBound(row);
        // The columns come as user name, password, address, while the struct starts with the
        // address, hence the order 2, 0, 1.
        Accounts.append({VarToStr(row[l + 2]), VarToStr(row[l]), VarToStr(row[l + 1])});
    }
    return int(Accounts.size());
}

bool GetImporterAccount(const QString &BusinessGroupId, TImporterAccount &Account)
{
    QList<TImporterAccount> accounts;
    // No account, several accounts and a failed request (-1) all end in the same message, with
    // Account left untouched.
    if (ReadImporterAccounts(BusinessGroupId, accounts) == 1) {
        Account = accounts.first();
        return true;
    }
    MessageDlg(
        MessageTextOr(QStringLiteral("err_GetPartnerConnList"), QStringLiteral("Не е намерена връзката с вносителя.")),
        mtError, {mbOK}, 0);
    return false;
}

}   // namespace VostrelDMSAPI
