// "eShop Потребители" (FormID 10900): the e-shop's accounts of the company's contragents in an editable grid (the
// contragent list's "eShop Потребители" opens it for one contragent). "Парола" sets the chosen account's password
// through the dialog 10890 (TfChangeeShopUserPass); the list never shows a password nor its digest.
#pragma once

#include "base/formbases/BaseEditGrid.h"
#include "commerce/MercatelExport.h"

class MERCATEL_API TfBreShopUsers : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
    ~TfBreShopUsers() override;

    // The password dialog for the current account: refused for the account "SYSADMIN" (any letter case) unless the
    // session's user is SYSADMIN, and for an empty list.
    virtual void acChangePassExecute(TObject *Sender);
};
