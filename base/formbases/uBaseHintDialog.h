// The base of the small modal question dialogs: a hint strip along the top (a bold caption over a wrapped text)
// above the dialog's page, and the custom parameter and default values the caller handed over in the dialog
// parameters. Descendants write their answer into the caller's result variable in SetResultValues.
#pragma once

#include "base/forms/BaseCommon.h"

class TLabel;

class STEMWERK_API TfBaseHintDialog : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, sDialogHint);
    CORVAN_DECLARED(TLabel, lHintCaption);
    CORVAN_DECLARED(TLabel, lHintText);

    int CustomParam() const { return FCustomParam; }
    void SetCustomParam(int Value) { FCustomParam = Value; }

    using TfBaseDialog::DoShowForm;
    // The hint's caption and text, the custom parameter and the default values taken from DialogParams, then the
    // dialog root's step (rights, page caption, border, catalogue caption, modal show); its modal result.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                            Variant *ResultValues) override;
    void SetResultValues() override {}

protected:
    TDefaultValues pblDefValue;

private:
    int FCustomParam = 0;
};
