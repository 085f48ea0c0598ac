// The record an activity is about (FormID 2922): a read-only list of one row, its kind, code, name, address, phone,
// e-mail and description, read by the query 2922 from the parameters Related_Type (1 contragent, 2 contact,
// 3 opportunity, 4 job, 6 sale offer) and Related_Id. The activity card's "Информация" and the activity list's
// "Детайли" open it.
#pragma once

#include "base/formbases/BaseBrowse.h"
#include "crm/ClientelaExport.h"

class CLIENTELA_API TfCRMRelatedInfo : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;
    ~TfCRMRelatedInfo() override;
};

class TfBase;

// Opens 2922 for the record of the kind and code, owned and called by Screen; nothing when the code is empty.
CLIENTELA_API void ShowCRMRelatedRecord(TfBase *Screen, const QString &RelatedId, const QString &RelatedType);
