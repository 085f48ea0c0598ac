// The bank-account card (FormID 438, list 437): a bank account or cash desk of the company ("Парична сметка"), with
// its contact data on "Данни за връзка"; the pop-up button "Парични с-ва" opens the account's entries (300) and the
// currency revaluation (4110), screens this system does not have yet. The balances show 0: no bank entries are kept.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class TPopupMenu;

class LEXICOR_API TfEdBankAccount : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdBankAccount() override;
    CORVAN_DECLARED(TAction, acEntries);
    CORVAN_DECLARED(TAction, acRevaluation);
    CORVAN_DECLARED(TPopupMenu, pmMoney);
    virtual void btnMoneyClick(TObject *Sender);
};
