// A quantity from 1 up to a ceiling, typed or stepped in tenths.
#pragma once

#include "base/forms/ChoiceDialog.h"
#include "platform/ui/StdCtrls.h"

// A spin edit of floating-point values: an edit whose text is the value, with a minimum it enforces (a value read
// below it is the minimum), a maximum (0: none; the dialog applies it) and its step.
class STEMWERK_API TAdvSpinEdit : public TEdit {
public:
    explicit TAdvSpinEdit(TComponent *AOwner);
    double Value() const;
    void SetValue(double v);
    double MinValue() const { return FMinValue; }
    void SetMinValue(double v) { FMinValue = v; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double v) { FMaxValue = v; }
    double Increment() const { return FIncrement; }
    void SetIncrement(double v) { FIncrement = v; }
    double PageIncrement() const { return FPageIncrement; }
    // User actions: the up and down buttons.
    void StepUp() { SetValue(Value() + FIncrement); }
    void StepDown() { SetValue(Value() - FIncrement); }

private:
    double FMinValue = 1, FMaxValue = 0, FIncrement = 0.1, FPageIncrement = 1;
};

class TLabel;

class STEMWERK_API TfEdSetQuantity : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TTabSheet, tsMainData);
    CORVAN_DECLARED(TLabel, lbQuantity);
    CORVAN_DECLARED(TAdvSpinEdit, sedtQuantuty);
    bool pblQtyChange = false;

    void FormShow(TObject *Sender) override;
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void sedtQuantutyKeyPress(TObject *Sender, QChar &Key);
    // A value above a positive maximum becomes the maximum.
    virtual void sedtQuantutyChange(TObject *Sender);
};
