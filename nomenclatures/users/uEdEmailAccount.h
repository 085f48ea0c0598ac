// The e-mail account card (FormID 427): the host, address, password and description of one of the user's mail
// accounts. The password is stored UU-encoded (StrEncode 21845): a text typed into it is encoded once as it is
// written to the record, and the edit masks it with "*".
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class LEXICOR_API TfEdEmailAccount : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdEmailAccount() override;
    void FormCreate(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    virtual void PasswordOnChange(TField *Sender);

private:
    bool prvInPasswordChange = false;
};
