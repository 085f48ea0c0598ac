// The password of an e-shop account (FormID 10890, opened by the e-shop users' list, 10900): the new password typed
// twice is sent to the server (ChangeEShopPassword, the account's Id the list hands as the first default value),
// which keeps only its salted digest. It needs the edit right of 10890. A failure (the two texts differ, the server
// refuses) is logged and shown and the dialog stays open for another try; what the old-password box holds is not
// sent.
#pragma once

#include "base/formbases/uChangePass.h"
#include "commerce/MercatelExport.h"

class MERCATEL_API TfChangeeShopUserPass : public TfChangePass {
public:
    using TfChangePass::TfChangePass;
    ~TfChangeeShopUserPass() override;

    // The base's opening, refused without the edit right of the FormID.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                            Variant *ResultValues) override;
    void btnOkClick(TObject *Sender) override;

    // The account whose password is set (the first default value).
    QString AccountId() const;
};
