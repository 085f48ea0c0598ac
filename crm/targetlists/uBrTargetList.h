// The CRM target lists: their list (FormID 2930), which the mail composer opens as its chooser of lists, and their
// card (2931) with the members below it: contacts (kind 0) and contragents (kind 1) by their codes.
#pragma once

#include "base/forms/BaseEditMasterDetail.h"
#include "crm/contacts/uBrContacts.h"

class CLIENTELA_API TfBrTargetList : public TfBaseBrowseCardCRM {
public:
    using TfBaseBrowseCardCRM::TfBaseBrowseCardCRM;
    ~TfBrTargetList() override;
};

class CLIENTELA_API TfEdTargetList : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfEdTargetList() override;
};
