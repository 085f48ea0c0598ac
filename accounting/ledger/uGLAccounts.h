// The chart of accounts: the card of one GL account (FormID 801), its list (800, the card opening from it) and the
// list of GL entries (370). The card's and the list's "Сметка" menu open the account's entries and its account
// dimensions (3190) and suggest the transfers of account balances into a new accounting journal (2040); the list
// also recalculates the sums of the chart on the server (sp_SetAccountSums) and draws non-posting accounts in bold.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/forms/BaseEditMaster.h"
#include "base/formbases/BaseBrowseCard.h"

class TPopupMenu;

// The rows of the server's transfer suggestion as journal values: three entries per row (Account_Id,
// Bal_Account_Id, Amount of dataset 0), the first of each three opening a new line. FromCard: the row's account is
// the line's account (the card); else the row's balancing account is (the list).
LEDGERON_API TDefaultValues TransferLines(const Variant &Rows, int Count, bool FromCard);
// Asks the transfer suggestion (account empty: every account) and fills a new accounting journal with it.
LEDGERON_API void SuggestAccountTransfers(TfBase *Screen, const QString &AccountId, bool FromCard);

class LEDGERON_API TfGLAccounts : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfGLAccounts() override;
    // The check boxes of Blocked and RequireAccountDimension show checked for "False" and clear for "True": set once
    // the screen is made and again after the base has given every data check box its "1"/"0" values.
    void AfterConstruction() override;
    int SetSelectorFieldsProp(TComponent *Component) override;
    CORVAN_DECLARED(TPopupMenu, pAccount);
    CORVAN_DECLARED(TAction, acGenerateAccTransfer);
    virtual void btnAccountClick(TObject *Sender);
    virtual void acGenerateAccTransferExecute(TObject *Sender);
};

class LEDGERON_API TfBrGLAccounts : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrGLAccounts() override;
    CORVAN_DECLARED(TAction, acCheckSumsAccountEnd);
    CORVAN_DECLARED(TAction, acGenerateAccTransfer);
    virtual void acCheckSumsAccountEndExecute(TObject *Sender);
    virtual void acGenerateAccTransferExecute(TObject *Sender);
    // Non-posting accounts (AccountType other than 0) in bold, after the base's colours.
    virtual void dbgMasterDrawDataCell(TObject *Sender, TField *Field, TGridDrawState State, bool Highlight,
                                       TFont *AFont, TBrush *ABrush);
};

class LEDGERON_API TfBrGLEntry : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;

protected:
    void DoLoadGridView(TwwDBGrid *Grid) override;
};
