/*
 * Styles the hint strip once after construction and fills it anew from the dialog parameters on
 * each DoShowForm, before the base dialog takes over.
 */
#include "base/formbases/uBaseHintDialog.h"

#include "base/forms/ScreenDecl.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Not registered: only its descendants are opened.
static const TScreenDeclaration HintDialogDeclaration(typeid(TfBaseHintDialog), R"~(
object sDialogHint: TPanel in tsBaseSheet Align=alTop Height=65
object lHintCaption: TLabel in sDialogHint Left=12 Top=6 Width=460 Height=18
object lHintText: TLabel in sDialogHint Left=12 Top=26 Width=460 Height=36
)~");

void TfBaseHintDialog::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    SetPosition(poScreenCenter);
    sDialogHint->SetBevelOuter(bvNone);
    sDialogHint->SetColor(clWindow);
    lHintCaption->Font()->SetStyle(fsBold);
    lHintText->SetWordWrap(true);
}

TModalResult TfBaseHintDialog::DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                                          Variant *ResultValues)
{
    // These four assignments must come before the base call: that call shows the dialog modally
    // and returns after it has closed, so hint, custom parameter and defaults set later would miss
    // the whole showing.
    lHintCaption->SetCaption(DialogParams.HintCaption);
    lHintText->SetCaption(DialogParams.HintText);
    FCustomParam = DialogParams.CustomParam;
    pblDefValue = DialogParams.DefValues;
    return TfBaseDialog::DoShowForm(Form_Id, ShowOption, DialogParams, ResultValues);
}
