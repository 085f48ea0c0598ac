// The CRM activity list (FormID 2920): the company's activities by their start, whose card is the activity card
// 2921; the contacts', contragents' and opportunities' "Дейности" open it restricted to their record.
#pragma once

#include "crm/contacts/uBrContacts.h"

class CLIENTELA_API TfBrActivities : public TfBaseBrowseCardCRM {
public:
    using TfBaseBrowseCardCRM::TfBaseBrowseCardCRM;
    ~TfBrActivities() override;
    void FormCreate(TObject *Sender) override;
    // "Детайли": the record the current activity is about (2922); nothing for an activity about none.
    virtual void acDetailsExecute(TObject *Sender);
};
