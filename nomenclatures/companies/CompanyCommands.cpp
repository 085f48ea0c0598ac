/*
 * Reads the copyable tables from the server, shows them in a check list and collects the ticked
 * ones, and separately runs a confirmed company deletion. Each list item owns a TIdStore holding
 * its table name, which links FillTables, TickedTables and FreeItemStores. Server access goes
 * through one helper that throws when there is no connection.
 */
#include "nomenclatures/companies/CompanyCommands.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/StdCtrls.h"

namespace companies {

namespace {

TrdmCorvanClient *server()
{
    TrdmCorvanClient *s = DM ? DM->GetServerMethods() : nullptr;
    if (!s) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    return s;
}

}   // namespace

QList<TCopyableTable> CopyableTables()
{
    Variant rows;
    const int n = server()->RequestValue(-1,
                                         QStringLiteral("Select c.Description, q.BaseTable From S_CopyTableSetup c "
                                                        "inner join s_queryList q on c.ID = q.Id "),
                                         QString(), Variant::Null(), rows, true);
    // No rows and a failed count both give an empty list. Rows with fewer than two columns are
    // skipped, and indexes start from each array's own low bound.
    QList<TCopyableTable> out;
    if (n <= 0 || !VarIsArray(rows)) return out;
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        const Variant &row = rows[i];
        if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 1) continue;
        out.append({VarToStr(row[VarArrayLowBound(row)]), VarToStr(row[VarArrayLowBound(row) + 1])});
    }
    return out;
}

void FillTables(TCheckListBox *List, const QList<TCopyableTable> &Tables)
{
    // Must run before Clear, which would drop the only pointers to the old stores.
    FreeItemStores(List);
    List->Items()->Clear();
    for (const TCopyableTable &t : Tables) List->Items()->AddObject(t.Description, TIdStore::CreateNew(t.BaseTable));
    for (int i = 0; i < List->Items()->Count(); ++i) List->SetChecked(i, false);
}

void FreeItemStores(TCheckListBox *List)
{
    if (!List) return;
    for (int i = 0; i < List->Items()->Count(); ++i) {
        delete List->Items()->Objects(i);
        // Nulling the slot makes a second call harmless, since deleting a null pointer does
        // nothing.
        List->Items()->SetObjects(i, nullptr);
    }
}

Variant TickedTables(TCheckListBox *List)
{
    TVariantArray out;
    // A ticked item without a TIdStore is passed over, so the result can be shorter than the
    // number of ticks.
    for (int i = 0; i < List->Items()->Count(); ++i)
        if (List->Checked(i))
            if (auto *store = dynamic_cast<TIdStore *>(List->Items()->Objects(i))) out.append(Variant(store->id));
    return Variant(out);
}

void CheckItems(TCheckListBox *List, TCheckAll How)
{
    for (int i = 0; i < List->Items()->Count(); ++i)
        List->SetChecked(i, How == TCheckAll::All ? true : How == TCheckAll::None ? false : !List->Checked(i));
}

bool ConfirmAndDeleteCompany(const QString &CompanyId)
{
    // Compared without case, as the server routine does, and before the question so that the user
    // is not asked in vain.
    if (CompanyId.compare(LocalData.CompanyID, Qt::CaseInsensitive) == 0) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_DeleteCurrentCompany"),
                                   QStringLiteral("Не може да изтриете компанията, в която сте влезли!")),
                     mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    if (MessageDlgEx(MessageTextOr(QStringLiteral("que_DeleteCompanyConfirm"),
                                   QStringLiteral("Компанията и всички нейни данни ще бъдат изтрити!\n"
                                                  "Желаете ли да продължите?")),
                     mtWarning, MsgButtons({mbOK, mbCancel}), 0) != mrOk)
        return false;
    // The connection is needed only from here on, so a missing one throws after the user has
    // confirmed.
    return server()->DeleteCompany(CompanyId) == 0;
}

}   // namespace companies
