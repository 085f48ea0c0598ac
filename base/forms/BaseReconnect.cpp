// A screen around a reconnection: its datasets let go of the providers of the lost connection, are bound to new
// ones once the client is registered again, and load their data again with their pending changes kept.
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"

#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/uReconnect.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/Forms.h"
#include "base/utils/ErrLogUtils.h"

namespace {
using base_helpers::editing;
using base_helpers::errorText;
}

bool TfBase::BringReconnectDialogToFront()
{
    if (!DM || !DM->pblReconnectFrm) return false;
    DM->pblReconnectFrm->BringToFront();
    return true;
}

bool TfBase::DeleteDynamicProviders()
{
    try {
        // The old connection is gone, and its providers with it: nothing is sent.
        for (TCDSOptions &e : pblUsedCDS) {
            e.ProviderName.clear();
            if (e.CDS) e.CDS->SetProviderName(QString());
        }
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.DeleteDynamicProviders");
        return false;
    }
}

bool TfBase::RecreateDynamicProviders()
{
    bool ok = true;
    pblShowOption.Include(so_ReconnectForm);
    // The copies of the datasets that hold pending changes, by entry; owned like the datasets, so a failure half
    // way leaves them with the screen.
    QList<TIncClientDataSet *> copies;
    try {
        for (TCDSOptions &e : pblUsedCDS) {
            copies.append(nullptr);
            TClientDataSet *ds = e.CDS;
            if (!ds) continue;
            if (editing(ds->State())) ds->Next();   // moving on posts the edit
            if (ds->Active() && ds->ChangeCount() > 0) {
                auto *copy = new TIncClientDataSet(ds->Owner());
                copy->SetName(ds->Name() + QStringLiteral("_tmp"));
                copy->SetData(ds->Data());
                copies.last() = copy;
                e.TagsFetched = true;
            } else {
                e.TagsFetched = false;
            }
            ds->Close();
            if (!DM || !DM->ServerCalls()) throw Exception(QStringLiteral("ParentConnection is not assigned"));
            DM->ServerCalls()->CreateDynamicProvider(e.ProviderName, true);
            ds->SetProviderName(e.ProviderName);
        }
        TSelectionList selection = pblSelectedRecords;
        DoShowForm(pblForm_Id, pblShowOption, pblFilter, pblRestrictFilter, selection, pblDefaultValues, pblParams);
        for (int i = 0; i < copies.size() && i < pblUsedCDS.size(); ++i) {
            TIncClientDataSet *copy = copies[i];
            if (!copy) continue;
            pblUsedCDS[i].TagsFetched = false;
            if (pblUsedCDS[i].CDS) pblUsedCDS[i].CDS->SetData(copy->Data());
            copies[i] = nullptr;
            FreeComponentNow(copy);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.RecreateDynamicProviders");
        ok = false;
    }
    UpdateActionState();
    if (ok) pblShowOption.Exclude(so_ReconnectForm);
    return ok;
}
