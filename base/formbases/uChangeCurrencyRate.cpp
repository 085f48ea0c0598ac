/*
 * Lays out a small dialog from a text declaration and closes it with OK or Cancel. The declaration
 * names the controls and ties their events to the handlers listed below it; AfterConstruction
 * applies it, so the controls can be used only from then on. The handlers for keys and buttons do
 * no more than set the modal result, and the typed rate stays in eFixing as text.
 */
#include "base/formbases/uChangeCurrencyRate.h"

#include "base/connection/MultiLangCaptions.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Made by its callers directly: not registered.
static const TScreenDeclaration ChangeCurrencyRateDeclaration(typeid(TfChangeCurrencyRate), R"~(
set self Caption="Промяна на валутен курс" KeyPreview=true
object pMain: TPanel Align=alClient
object pcCuurencyRate: TAdvOfficePager in pMain Left=8 Top=8 Width=304 Height=130
tab pcCuurencyRate tsMainData "Валута"
object Label21: TLabel in tsMainData Caption="Валутен курс" Left=12 Top=8 Width=200 Height=18
object mxFlatBevel1: TBevel in tsMainData Left=12 Top=28 Width=276 Height=2
object Label1: TLabel in tsMainData Caption="Валута" Left=12 Top=42 Width=80 Height=20
object eCurrency: TEdit in tsMainData Left=100 Top=38 Width=188 Height=24
object Label6: TLabel in tsMainData Caption="Kурс" Left=12 Top=74 Width=80 Height=20
object eFixing: TEdit in tsMainData Left=100 Top=70 Width=188 Height=24
object btnOK: TButton in pMain Caption="&Ok" Left=124 Top=146 Width=90 Height=26
object btnCancel: TButton in pMain Caption="&Cancel" Left=222 Top=146 Width=90 Height=26
on btnOK.OnClick btnOKClick
on btnCancel.OnClick btnCancelClick
on eFixing.OnKeyDown eFixingKeyDown
on self.OnKeyDown FormKeyDown
on self.OnShow FormShow
)~",
                                                              {SCREEN_HANDLER(TfChangeCurrencyRate, btnOKClick),
                                                               SCREEN_HANDLER(TfChangeCurrencyRate, btnCancelClick),
                                                               SCREEN_HANDLER(TfChangeCurrencyRate, eFixingKeyDown),
                                                               SCREEN_HANDLER(TfChangeCurrencyRate, FormKeyDown),
                                                               SCREEN_HANDLER(TfChangeCurrencyRate, FormShow)});

// Only properties of the form itself are set here, since the declared controls do not exist yet.
TfChangeCurrencyRate::TfChangeCurrencyRate(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poMainFormCenter);
    SetBorderStyle(bsDialog);
}

TfChangeCurrencyRate::~TfChangeCurrencyRate() = default;

void TfChangeCurrencyRate::AfterConstruction()
{
    try {
        // This has to run first: it creates the pager, the sheet and the edit used below. An error
        // in the declaration is logged and thrown on, so a half-built dialog never gets shown.
        ApplyScreenDeclarations(this);
    } catch (const EScreenDeclError &e) {
        TELException(e.Message(), QStringLiteral("TfChangeCurrencyRate.AfterConstruction"));
        throw;
    }
    // The size goes with the declared positions: the pager ends at 8 + 304 = 312 and the buttons
    // at 146 + 26 = 172. Moving controls there means changing these numbers too.
    SetWidth(320);
    SetHeight(182);
    pcCuurencyRate->SetActivePage(tsMainData);
    SetActiveControl(eFixing);
    TForm::AfterConstruction();
}

void TfChangeCurrencyRate::btnOKClick(TObject *)
{
    SetModalResult(mrOk);
}

void TfChangeCurrencyRate::btnCancelClick(TObject *)
{
    SetModalResult(mrCancel);
}

// KeyPreview in the declaration hands the form each key before the focused control, so Enter
// confirms from eCurrency as well.
void TfChangeCurrencyRate::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    if (Key == VK_RETURN) SetModalResult(mrOk);
}

// Escape is handled here because the declaration does not mark btnCancel as the Cancel button.
// Enter sets the same result as FormKeyDown, so handling it in both places changes nothing.
void TfChangeCurrencyRate::eFixingKeyDown(TObject *, Word &Key, TShiftState)
{
    if (Key == VK_RETURN)
        SetModalResult(mrOk);
    else if (Key == VK_ESCAPE)
        SetModalResult(mrCancel);
}

void TfChangeCurrencyRate::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
}

static void Initialization()
{
    RegisterFormClass<TfChangeCurrencyRate>(
        QStringLiteral("the currency-rate dialog a document screen creates by class when the user changes the rate"));
}
static const TUnitSection unit("uChangeCurrencyRate", Initialization);
