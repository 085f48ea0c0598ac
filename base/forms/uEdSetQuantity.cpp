/*
 * Asks for one quantity in an edit that keeps its value as text. TAdvSpinEdit parses the text on
 * each read and raises it to the minimum, while the dialog's change handler applies the maximum.
 * Enter ends the dialog with result 1, from the form's key-down or the edit's key-press.
 */
#include "base/forms/uEdSetQuantity.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"

CORVAN_DIALOG(TfEdSetQuantity, "the quantity dialog a document screen opens by class while a line is entered", R"~(
set self Caption="Избор на к-во" KeyPreview=true
tab pconControls tsMainData "Избор на к-во"
object pnlGeneral: TAdvPanel in tsMainData Align=alClient Caption="Общи данни"
object lbQuantity: TLabel in pnlGeneral Caption="Количество" Left=16 Top=40 Width=80 Height=17
object sedtQuantuty: TAdvSpinEdit in pnlGeneral Left=104 Top=36 Width=120 Height=23
set btnOk Caption="&Ok"
set btnCancel Caption="&Cancel"
on sedtQuantuty.OnKeyPress sedtQuantutyKeyPress
on sedtQuantuty.OnChange sedtQuantutyChange
on self.OnShow FormShow
on self.OnKeyDown FormKeyDown
)~",
              {SCREEN_HANDLER(TfEdSetQuantity, FormShow), SCREEN_HANDLER(TfEdSetQuantity, FormKeyDown),
               SCREEN_HANDLER(TfEdSetQuantity, sedtQuantutyKeyPress),
               SCREEN_HANDLER(TfEdSetQuantity, sedtQuantutyChange)});

TAdvSpinEdit::TAdvSpinEdit(TComponent *AOwner) : TEdit(AOwner)
{
    TEdit::SetText(QStringLiteral("1"));
}

double TAdvSpinEdit::Value() const
{
    double v = 0;
    // Text that is no number reads as the minimum: with minimum 1, an empty edit and "0" both give
    // 1, and "7" gives 7. The text itself is not changed.
    if (!TryStrToFloat(Text().trimmed(), v)) v = FMinValue;
    return v < FMinValue ? FMinValue : v;
}

void TAdvSpinEdit::SetValue(double v)
{
    // StepDown relies on this limit: from 1 with step 0.1 it asks for 0.9 and gets 1.
    SetText(FloatToStr(v < FMinValue ? FMinValue : v));
}

void TfEdSetQuantity::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    pconControls->SetActivePage(tsMainData);
    SetPosition(poScreenCenter);
    SetWidth(300);
    SetHeight(180);
}

void TfEdSetQuantity::FormShow(TObject *Sender)
{
    pblQtyChange = false;
    TfChoiceDialog::FormShow(Sender);
}

void TfEdSetQuantity::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    if (Key == VK_RETURN) SetModalResult(1);
}

void TfEdSetQuantity::sedtQuantutyKeyPress(TObject *, QChar &Key)
{
    if (Key.unicode() == VK_RETURN) SetModalResult(1);
}

void TfEdSetQuantity::sedtQuantutyChange(TObject *)
{
    if (pblQtyChange) return;
    pblQtyChange = true;
    struct TClear {
        // The destructor lowers the flag on leaving the handler, even through an exception; a flag
        // left raised would switch the ceiling off.
        bool &F;
        ~TClear() { F = false; }
    } clear{pblQtyChange};
    // With maximum 5, typing 12 turns the text into 5. That changes the text again, and the raised
    // flag makes a nested call return.
    if (sedtQuantuty->MaxValue() > 0 && sedtQuantuty->Value() > sedtQuantuty->MaxValue())
        sedtQuantuty->SetValue(sedtQuantuty->MaxValue());
}
