// The user list (FormID 424): the company's users, a card list whose card is the user card (425). The card
// button's menu holds "Парола", which changes the current user's password in the password dialog (10860);
// SYSADMIN's password is changed by SYSADMIN only.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseBrowseCard.h"

class LEXICOR_API TfBrUsers : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrUsers() override;
    CORVAN_DECLARED(TAction, acChangePass);
    virtual void acChangePassExecute(TObject *Sender);
};
