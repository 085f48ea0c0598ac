/*
 * Shows a modal choice between two radio buttons and turns the chosen one into a number. The Tag
 * of each button is the answer itself: FormCreate starts with the first button's Tag, a click
 * replaces it in pblRevType, and SelectedType returns it when the dialog ends with mrOk. Keys and
 * buttons alike end the dialog through its modal result.
 */
#include "base/formbases/uDocumentForCheckType.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The declaration below names TRadioButton by text, so the class is registered here first; the
// GetClass test avoids a second registration when another screen has already done it.
struct TCheckTypeControlClasses {
    TCheckTypeControlClasses()
    {
        if (!GetClass(TComponent::ClassNameOf(typeid(TRadioButton)))) RegisterComponentClass<TRadioButton>();
    }
} const checkTypeControlClasses;
}   // namespace

// Tag 0 and Tag 1 are the values callers receive, so changing one changes the meaning of the
// answer. Both buttons share one click handler and are told apart by Tag alone.
CORVAN_DIALOG(TfDocumentForCheckType, "the check-type choice a document screen opens when it sends goods for a check",
              R"~(
set self Caption="Тип на проверката" KeyPreview=true
set tsBaseSheet Caption="Опции"
object rbTypeItem1: TRadioButton in tsBaseSheet Left=16 Top=16 Width=360 Height=22 Tag=0 Caption="Нормална"
object lblInfo2: TLabel in tsBaseSheet Left=36 Top=40 Width=500 Height=18 \
    Caption="Артикулите ще се предават от склада към получателя."
object rbTypeItem2: TRadioButton in tsBaseSheet Left=16 Top=72 Width=360 Height=22 Tag=1 \
    Caption="С предварително събиране"
object lblInfo1: TLabel in tsBaseSheet Left=36 Top=96 Width=500 Height=18 \
    Caption="Артикулите ще бъдат събрани от склада преди да се предадат на получателя."
set btnHelp Visible=false
on rbTypeItem1.OnClick rbTypeItem01Click
on rbTypeItem2.OnClick rbTypeItem01Click
on self.OnCreate FormCreate
on self.OnClose FormClose
on self.OnKeyPress FormKeyPress
)~",
              {SCREEN_HANDLER(TfDocumentForCheckType, rbTypeItem01Click),
               SCREEN_HANDLER(TfDocumentForCheckType, FormCreate), SCREEN_HANDLER(TfDocumentForCheckType, FormClose),
               SCREEN_HANDLER(TfDocumentForCheckType, FormKeyPress)});

void TfDocumentForCheckType::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetWidth(560);
    SetHeight(230);
    pconControls->SetActivePage(tsBaseSheet);
}

void TfDocumentForCheckType::FormCreate(TObject *Sender)
{
    TfBaseDialog::FormCreate(Sender);
    // A modal choice, not a window of the window list.
    pblAddToadvActiveWinTab = false;
    // pblRevType is set explicitly, so confirming without a click gives 0 whether or not
    // SetChecked raises OnClick.
    rbTypeItem1->SetChecked(true);
    pblRevType = int(rbTypeItem1->Tag());
}

int TfDocumentForCheckType::SelectedType()
{
    const int answer = ShowModal();
    return answer == mrOk ? pblRevType : -1;
}

void TfDocumentForCheckType::rbTypeItem01Click(TObject *Sender)
{
    if (auto *button = dynamic_cast<TRadioButton *>(Sender)) pblRevType = int(button->Tag());
}

void TfDocumentForCheckType::FormKeyPress(TObject *, QChar &Key)
{
    // 27 is Escape and 13 is Enter.
    if (Key.unicode() == 27)
        SetModalResult(mrCancel);
    else if (Key.unicode() == 13)
        SetModalResult(mrOk);
}

void TfDocumentForCheckType::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseDialog::FormClose(Sender, Action);
    // Set after the base handler, so this action is the one that stands.
    Action = caFree;
}
