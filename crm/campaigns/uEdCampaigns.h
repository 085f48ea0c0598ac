// The CRM campaigns: their list (FormID 2910), whose "Създай Дейност" opens a new activity of the current campaign,
// and their card with lines (2911), numbered from the CRM setup's campaign series when saved without a code; the
// CRM teams' card (2941) and the CRM setup (2950), which add nothing to their bases.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "base/forms/BaseEditMasterDetail.h"
#include "crm/contacts/uBrContacts.h"

class TButton;
class TPopupMenu;

class CLIENTELA_API TfBrCampaigns : public TfBaseBrowseCardCRM {
public:
    using TfBaseBrowseCardCRM::TfBaseBrowseCardCRM;
    ~TfBrCampaigns() override;
};

class CLIENTELA_API TfEdCampaigns : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfEdCampaigns() override;
    CORVAN_DECLARED(TPopupMenu, pmFuncitons);
    CORVAN_DECLARED(TButton, btnFunction);
    void acSaveExecute(TObject *Sender) override;
    virtual void btnFunctionClick(TObject *Sender);
};

class CLIENTELA_API TfEdTeam : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdTeam() override;
};

class CLIENTELA_API TfCRMSetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfCRMSetup() override;
};
