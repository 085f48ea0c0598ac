// Funds transfers between the business groups of a company: the card of an open transfer (FormID 941), its list
// (940), the posted transfers (942, card 943) and the receipt dialog "Избор на парично средство". The card sends
// the transfer's dispatch, receipts and the return of the rest to the server (PostFundsTransfer) as the session's
// business group may: the sender dispatches and returns, the receiver receives into an account of its own.
#pragma once

#include "accounting/LedgeronExport.h"
#include "base/forms/BaseCommon.h"
#include "base/forms/BaseEditMaster.h"
#include "base/forms/ScreenDecl.h"
#include "base/formbases/BaseBrowseDocument.h"
#include "platform/ui/Forms.h"

#include <functional>

class TButton;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TMenuItem;
class TPopupMenu;

// The receipt dialog: the cash and bank accounts of the session's business group, the amount and the date.
class LEDGERON_API TfSelectTransferAccounts : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    ~TfSelectTransferAccounts() override;
    CORVAN_DECLARED(TComboBox, cbxBankAccount);
    CORVAN_DECLARED(TDateTimePicker, dtpDate);
    CORVAN_DECLARED(TEdit, edtAmount);
    // Fills the accounts from the answer rows [id, name]; false when there is none.
    bool FillAccounts(const Variant &Rows, int Count);
    // The chosen account's id, empty when none.
    QString ChosenAccount() const;
    // The amount box takes digits, the point, Backspace, Enter and Escape.
    virtual void edtAmountKeyPress(TObject *Sender, QChar &Key);
    double Proposed = 0;
    double Amount = 0;
};

// Shows the receipt dialog over Form with Amount and Date proposed; true with the chosen account, the amount and
// the date when confirmed; every refusal has shown its message and leaves the arguments as they were.
LEDGERON_API bool SelectTransferAccounts(QString &BankAccount_Id, double &Amount, TDateTime &Date, TForm *Form);

class LEDGERON_API TfEdFundsTransfer : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdFundsTransfer() override;
    CORVAN_DECLARED(TPopupMenu, popPost);
    CORVAN_DECLARED(TMenuItem, miPost);
    CORVAN_DECLARED(TMenuItem, miPostAndPrint);
    CORVAN_DECLARED(TMenuItem, miReturn);
    CORVAN_DECLARED(TAction, acSetCurrencyFactor);

    // The posting under way: -1 none, 0 dispatch, 1 receipt, 2 return.
    int prvTransOption = -1;
    bool pblStopValidate = true;
    // The receipt's choice; replaceable by tests.
    std::function<bool(QString &, double &, TDateTime &)> SelectAccounts;

    void AttachDynamicEvents(TDataSet *DS) override;
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override;
    void GetPrintDocument(Variant &Doc) override;
    void acSaveExecute(TObject *Sender) override;
    virtual void acPostDocumentExecute(TObject *Sender);
    virtual void acPostAndPrintDocumentExecute(TObject *Sender);
    virtual void miReturnClick(TObject *Sender);
    virtual void acSetCurrencyFactorExecute(TObject *Sender);
    virtual void popPostPopup(TObject *Sender);
    virtual void btnPostClick(TObject *Sender);
    void FieldOnValidate(TField *Sender);
    void BusinessGroupOnChange(TField *Sender);
    void ReceiverBGOnChange(TField *Sender);
    void CurrencyOnChange(TField *Sender);
    void TotalValueOnChange(TField *Sender);
    bool CheckForRepeatedBG();

private:
    // Steps 1-9 of posting; true when the server posted.
    bool post();
    void setLocalAmounts(bool FromFactor);
    bool pendingChanges();
};

class LEDGERON_API TfBrFundsTransfer : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override;
};

class LEDGERON_API TfBrPostFundsTransfer : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;
};

class LEDGERON_API TfEdPostFundsTransfer : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    virtual void acSetCurrencyFactorExecute(TObject *Sender);
};
