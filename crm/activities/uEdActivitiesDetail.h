// The record an activity is about (FormID 2922): a read-only card, group "Обща информация", with the record's code,
// name, contragent, address, city, phones, fax, e-mail and web site; only OK and Help are shown. Its opener names the
// record by the parameters Related_Type (1 contragent, 2 contact, 3 opportunity, 4 job, 6 sale offer) and Related_Id,
// which the screen turns into the restriction of its query (the company's records of every kind); opened without
// them it shows nothing. The activity card's "Информация", the activity list's "Детайли" and the opportunity card's
// "Информация" open it.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "crm/ClientelaExport.h"

class CLIENTELA_API TfEdActivitiesDetail : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdActivitiesDetail() override;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
};

class TfBase;

// Opens 2922 for the record of the kind and code, owned and called by Screen; nothing when the code is empty.
CLIENTELA_API void ShowCRMRelatedRecord(TfBase *Screen, const QString &RelatedId, const QString &RelatedType);
