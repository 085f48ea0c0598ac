/*
 * Shows a small window for a running report with a single button that serves first as Cancel and
 * later as OK. The button's ModalResult is the state the handlers test: while it is mrCancel,
 * clicking or closing aborts the report. SwitchToOk ends that phase, and FormClosed records that
 * the window has been dismissed.
 */
#include "base/print/uPrintStatus.h"

#include "base/connection/MultiLangCaptions.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/StdCtrls.h"

static const TScreenDeclaration PrintStatusDeclaration(typeid(TfPrintStatus), R"~(
set self Caption="Състояние на печата" Width=360 Height=130
object StatusLabel: TLabel Left=12 Top=16 Width=336 Height=40
object CancelButton: TButton Caption="Отказ" Cancel=true ModalResult=2 Left=140 Top=64 Width=80 Height=26
on self.OnShow FormShow
on self.OnClose FormClose
on CancelButton.OnClick CancelButtonClick
)~",
                                                       {SCREEN_HANDLER(TfPrintStatus, FormShow),
                                                        SCREEN_HANDLER(TfPrintStatus, FormClose),
                                                        SCREEN_HANDLER(TfPrintStatus, CancelButtonClick)});

TfPrintStatus::TfPrintStatus(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);
}

void TfPrintStatus::AfterConstruction()
{
    ApplyScreenDeclarations(this);
    TForm::AfterConstruction();
}

void TfPrintStatus::SwitchToOk(const QString &Caption)
{
    CancelButton->SetCaption(Caption);
    // From here on neither the button nor closing the window aborts the report.
    CancelButton->SetModalResult(mrOk);
    FormClosed = false;
}

void TfPrintStatus::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
}

// The Aborted test avoids a second Abort when Cancel has already stopped the report.
void TfPrintStatus::FormClose(TObject *, TCloseAction &Action)
{
    // The status hook frees the window; closing it by its frame or Esc stops a running report as Cancel does.
    if (CancelButton->ModalResult() == mrCancel && ReportSystem && !ReportSystem->Aborted()) ReportSystem->Abort();
    FormClosed = true;
    Action = caHide;
}

void TfPrintStatus::CancelButtonClick(TObject *)
{
    if (CancelButton->ModalResult() == mrCancel) {
        if (ReportSystem) ReportSystem->Abort();
        // Cancelling leaves FormClosed untouched here; FormClose sets it.
        return;
    }
    FormClosed = true;
    Hide();
}
