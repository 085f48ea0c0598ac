// The cash dialog "Плащане в брой": the amount to pay in cash (edTotal, read-only), the cash handed over (edCash)
// and the change (edChange, computed by Enter in edCash). OK closes only when the cash covers the amount: at least
// the amount when money is received (amount above 0), at most the amount when money is paid out (0 or below);
// Cancel and Esc always close. The caller sets edTotal and edCash and shows it modally.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TLabel;

// A numeric edit of amounts with two decimals.
class STEMWERK_API TAmountEdit : public TEdit {
public:
    using TEdit::TEdit;
    // The amount typed (blanks dropped); 0 when it is no number.
    double Value() const;
    // Shows the amount with two decimals.
    void SetValue(double v);
};

class STEMWERK_API TfChangeCalculation : public TForm {
public:
    explicit TfChangeCalculation(TComponent *AOwner);

    TLabel *lblTotal = nullptr;
    TLabel *lblCash = nullptr;
    TLabel *lblChange = nullptr;
    TAmountEdit *edTotal = nullptr;
    TAmountEdit *edCash = nullptr;
    TAmountEdit *edChange = nullptr;
    TButton *btnOk = nullptr;
    TButton *btnCancel = nullptr;

    virtual void FormShow(TObject *Sender);
    virtual void edCashKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    // Digits, one decimal separator and a leading minus pass into the cash.
    virtual void edCashKeyPress(TObject *Sender, QChar &Key);
    virtual void btnOkClick(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender);
};
