// The CRM opportunities: their list (FormID 2890) with the activities of the current opportunity and a new one
// about it, and their card (2891), which keeps the probability between 0 and 100 per cent.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "crm/contacts/uBrContacts.h"
#include "platform/rtl/Events.h"

class TField;

class CLIENTELA_API TfBrOpportunity : public TfBaseBrowseCardCRM {
public:
    using TfBaseBrowseCardCRM::TfBaseBrowseCardCRM;
    ~TfBrOpportunity() override;
};

class CLIENTELA_API TfEdOpportunity : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdOpportunity() override;
    CORVAN_DECLARED(TPopupMenu, pmFuncitons);
    CORVAN_DECLARED(TButton, btnFunction);
    CORVAN_DECLARED(TButton, SpeedButton1);
    void FormCreate(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    // "Информация": the record the opportunity is about (2922, its kind as the activities count it).
    virtual void SpeedButton1Click(TObject *Sender);
    // A probability below 0 or above 100 is refused at once: the field gets its previous value back (0 when it had
    // none).
    virtual void ProbabilityOnChange(TField *Sender);
    virtual void btnFunctionClick(TObject *Sender);

private:
    TFieldNotifyEvent m_probabilityChange;
    bool m_reverting = false;
};
