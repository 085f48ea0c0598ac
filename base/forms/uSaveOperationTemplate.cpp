/*
 * Asks for the name of a template and, where the screen has lines, whether to store just those.
 * The controls are created from the declaration while the form is constructed, the buttons end the
 * modal call with mrOk or mrCancel, and the caller reads the edit and the check box. The dialog
 * itself stores nothing and does not check the name.
 */
#include "base/forms/uSaveOperationTemplate.h"

#include "base/connection/MultiLangCaptions.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Enter is OK and Escape Cancel (the default and cancel buttons); the only-lines row is hidden by the screen when it
// has no lines.
static const TScreenDeclaration SaveOperationTemplateDeclaration(
    typeid(TfSaveOperationTemplate), R"~(
set self Caption="Запазване на шаблон" Width=400 Height=178
object pSaveOperationTemplate: TAdvPanel Align=alClient
object gbxFilter: TGroupBox in pSaveOperationTemplate Left=8 Top=6 Width=376 Height=92
object lbTemplateName: TLabel in gbxFilter Caption="Име на шаблона: " Left=12 Top=24 Width=112 Height=17
object edTemplateName: TEdit in gbxFilter Left=128 Top=20 Width=236 Height=23 MaxLength=100 TabOrder=0
object lbCopyOnlyLines: TLabel in gbxFilter Caption="Само редове" Left=12 Top=58 Width=112 Height=17
object cbxCopyOnlyLines: TCheckBox in gbxFilter Left=128 Top=56 Width=24 Height=21 TabOrder=1
object btnOK: TButton in pSaveOperationTemplate Caption="Ok" Default=true Left=120 Top=108 Width=84 Height=28 \
    TabOrder=1
object btnCancel: TButton in pSaveOperationTemplate Caption="Отказ" Cancel=true Left=210 Top=108 Width=84 Height=28 \
    TabOrder=2
object btnHelp: TButton in pSaveOperationTemplate Caption="Помощ" Left=300 Top=108 Width=84 Height=28 TabOrder=3
on self.OnShow FormShow
on self.OnClose FormClose
on btnOK.OnClick btnOKClick
on btnCancel.OnClick btnCancelClick
)~",
    {SCREEN_HANDLER(TfSaveOperationTemplate, FormShow), SCREEN_HANDLER(TfSaveOperationTemplate, FormClose),
     SCREEN_HANDLER(TfSaveOperationTemplate, btnOKClick), SCREEN_HANDLER(TfSaveOperationTemplate, btnCancelClick)});

TfSaveOperationTemplate::TfSaveOperationTemplate(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);
}

void TfSaveOperationTemplate::AfterConstruction()
{
    // Creates the declared controls, so it must run before anything touches them, such as the
    // SetActiveControl below.
    ApplyScreenDeclarations(this);
    TForm::AfterConstruction();
    SetActiveControl(edTemplateName);
}

// Setting the result is what ends ShowModal. An empty name is accepted here, so the caller has to
// deal with it.
void TfSaveOperationTemplate::btnOKClick(TObject *)
{
    SetModalResult(mrOk);
}

void TfSaveOperationTemplate::btnCancelClick(TObject *)
{
    SetModalResult(mrCancel);
}

void TfSaveOperationTemplate::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
    // The caller hides just the check box before showing the dialog; its label follows here, so
    // the row disappears as a whole.
    lbCopyOnlyLines->SetVisible(cbxCopyOnlyLines->Visible());
}

void TfSaveOperationTemplate::FormClose(TObject *, TCloseAction &Action)
{
    // Closing frees the dialog, so the caller does not delete it.
    Action = caFree;
}
