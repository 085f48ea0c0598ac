/*
 * Shows the dialog for a single SMS, checks the input and passes the outcome back to whoever
 * opened it. A send goes through btnSendClick, which checks text, number and customer, calls
 * SendClientSMSBySMSPay and hands the result to finish, the common exit for modal and modeless
 * use. The shared state is pbllcContragent_Id: the caller sets it before DoShowForm, or
 * ProcessSelectedRecords fills it from the customer list, and btnSendClick stops while it is
 * blank.
 */
#include "custom/sms/uSendSMSCustom.h"

#include "base/connection/DataModule.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Selectors.h"
#include "base/forms/uSelectOptions.h"
#include "base/forms/Packages.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "custom/sms/uSmsGateway.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The contragents' list the customer is chosen from.
constexpr int kContragentList = 410;
}   // namespace

// Each "on" line names a handler that is also in the SCREEN_HANDLER list below, so renaming a
// handler means changing both. KeyPreview lets FormKeyDown see Escape while an edit box has the
// focus. btnContragent starts hidden; DoShowForm decides whether it appears.
static const TScreenDeclaration SendSMSCustomDeclaration(
    typeid(TfSendSMSCustom), R"~(
set self Caption="Изпращане на СМС" KeyPreview=true
object pMain: TPanel Align=alClient
object pcSMS: TAdvOfficePager in pMain Left=8 Top=8 Width=464 Height=250
tab pcSMS tsSMS "Изпращане на СМС"
object lblHeading: TLabel in tsSMS Caption="Общи данни" Left=12 Top=8 Width=200 Height=18
object bvHeading: TBevel in tsSMS Left=12 Top=28 Width=436 Height=2
object lblContragent: TLabel in tsSMS Caption="Клиент" Left=12 Top=42 Width=80 Height=20
object eSrvContr: TEdit in tsSMS Left=100 Top=38 Width=316 Height=24 ReadOnly=true TabStop=false
object btnContragent: TButton in tsSMS Caption="..." Hint="Избор на клиент" Left=422 Top=38 Width=26 Height=24 \
    Visible=false TabStop=false
object lblPhone: TLabel in tsSMS Caption="Телефон" Left=12 Top=74 Width=80 Height=20
object ePhone: TEdit in tsSMS Left=100 Top=70 Width=130 Height=24 TabOrder=0
object lblPhoneHint: TLabel in tsSMS Caption="Формата на тел.:3598xxxxxxxx" Left=238 Top=74 Width=210 Height=20
object lblText: TLabel in tsSMS Caption="Съобщение" Left=12 Top=106 Width=80 Height=20
object eSMSText: TMemo in tsSMS Left=100 Top=102 Width=348 Height=92 TabOrder=1
object lblTextHint: TLabel in tsSMS Caption="Съобщението трябва да е на латиница" Left=100 Top=198 Width=348 Height=20
object btnSend: TButton in pMain Caption="&Изпрати" Left=284 Top=266 Width=90 Height=26 TabOrder=2
object btnCancel: TButton in pMain Caption="&Cancel" Left=382 Top=266 Width=90 Height=26 TabOrder=3
on btnSend.OnClick btnSendClick
on btnContragent.OnClick btnContragentClick
on btnCancel.OnClick btnCancelClick
on ePhone.OnChange ePhoneChange
on eSMSText.OnKeyPress eSMSTextKeyPress
on self.OnKeyDown FormKeyDown
)~",
    {SCREEN_HANDLER(TfSendSMSCustom, btnSendClick), SCREEN_HANDLER(TfSendSMSCustom, btnContragentClick),
     SCREEN_HANDLER(TfSendSMSCustom, btnCancelClick), SCREEN_HANDLER(TfSendSMSCustom, ePhoneChange),
     SCREEN_HANDLER(TfSendSMSCustom, eSMSTextKeyPress), SCREEN_HANDLER(TfSendSMSCustom, FormKeyDown)});

TfSendSMSCustom::TfSendSMSCustom(TComponent *AOwner) : TfBaseCommon(AOwner)
{
    SetPosition(poMainFormCenter);
    SetBorderStyle(bsDialog);
}

TfSendSMSCustom::~TfSendSMSCustom() = default;

void TfSendSMSCustom::AfterConstruction()
{
    TfBaseCommon::AfterConstruction();
    SetWidth(486);
    SetHeight(304);
    // The page is activated before the focus is set: ePhone lies on tsSMS, and a control on a
    // hidden page cannot take the focus.
    pcSMS->SetActivePage(tsSMS);
    SetActiveControl(ePhone);
}

// The form style and the "..." button are settled before the base class shows the form, so
// pbllcContragent_Id has to be filled before this call. Setting it later does not hide the button
// again.
TModalResult TfSendSMSCustom::DoShowForm(int Form_Id, const TShowOption &ShowOption)
{
    TCustomForm *main = Application()->MainForm();
    if (main && main != this && main->FormStyle() == fsMDIForm) SetFormStyle(fsMDIChild);
    // Without a customer the dialog chooses one.
    btnContragent->SetVisible(pbllcContragent_Id.trimmed().isEmpty());
    return TfBaseCommon::DoShowForm(Form_Id, ShowOption);
}

// Modal use returns Result to the caller through the modal result. In modeless use mrOk shows its
// confirmation before the window closes, mrCancel and mrAbort close it without one, and mrNone
// leaves it open.
void TfSendSMSCustom::finish(TModalResult Result)
{
    if (Modal()) {
        SetModalResult(Result);
    } else if (Result != mrNone) {
        // Opened from the menu the dialog has no caller to confirm the sending: it says so itself.
        if (Result == mrOk)
            MessageDlgEx(
                MessageTextOr(QStringLiteral("msg_SMSSendSuccess"), QStringLiteral("SMS-ът беше изпратен успешно!")),
                mtInformation, MsgButtons({mbOK}), 0);
        Close();
    }
}

// Also called by eSMSTextKeyPress for Enter. The checks run in a fixed order and the first that
// fails shows its message and returns without finish, so the dialog stays open with the user's
// input.
void TfSendSMSCustom::btnSendClick(TObject *)
{
    try {
        const QString text = eSMSText->Text();
        // HasCyrillic is false for an empty text, so with both boxes empty the user hears about
        // the number first and about the missing text only after correcting it.
        if (tarvessa_sms::HasCyrillic(text)) {
            MessageDlgEx(QStringLiteral("Грешка при изпращане на SMS !\r\nНе са разрешени знаци на кирилица в текста "
                                        "на SMS-а!"),
                         mtError, MsgButtons({mbOK}), 0);
            return;
        }
        const QString phone = ePhone->Text();
        if (!tarvessa_sms::IsMobileNumber(phone)) {
            MessageDlgEx(QStringLiteral("Номерът на мобилния тел. който сте въвели е грешен или непълен!"), mtError,
                         MsgButtons({mbOK}), 0);
            return;
        }
        if (text.isEmpty()) {
            MessageDlgEx(QStringLiteral("Не е въведено съобщение!"), mtError, MsgButtons({mbOK}), 0);
            return;
        }
        // A message goes to a customer's history: without a customer (the dialog opened from the menu) nothing is
        // sent, as the history could not hold it.
        if (pbllcContragent_Id.trimmed().isEmpty()) {
            MessageDlgEx(QStringLiteral("Не е избран клиент: SMS-ът не е изпратен.\r\nИзпратете го от клиента "
                                        "или от екраните за SMS напомняния."),
                         mtError, MsgButtons({mbOK}), 0);
            return;
        }
        bool failed = true;
        QString msg;
        SendClientSMSBySMSPay(phone, text, pbllcContragent_Id, failed, msg);
        // Msg "-1" means the gateway routine has already shown its own message: nothing more is
        // shown and the dialog stays open. Another failure, such as "SendError", is shown here and
        // closes the dialog with mrCancel.
        if (!failed) {
            finish(mrOk);
        } else if (msg != QLatin1String("-1")) {
            MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
            finish(mrCancel);
        }
    } catch (const std::exception &e) {
        // SendClientSMSBySMSPay turns its own exceptions into "SendError", so this branch is for
        // errors raised elsewhere in the handler.
        TELException(ErrorMessageOf(e), QStringLiteral("TfSendSMSCustom.btnSendClick"));
        finish(mrAbort);
    }
}

void TfSendSMSCustom::btnContragentClick(TObject *)
{
    try {
        bool inSelector = false;
        TSelectionList selected;
        TShowOption options;
        options.Include(so_SelectSingle);
        options.Include(so_ShowModal);
        // The column order is an agreement with ProcessSelectedRecords, which reads id, name and
        // phone as fields 0, 1 and 2. Changing the list here means changing the indexes there.
        GetControlSelector(kContragentList, QStringLiteral("Id,Name,PhoneNo"), Variant::Null(), Variant::Null(), false,
                           {nullptr, eSrvContr.get(), nullptr}, inSelector, selected, true, options, {}, this);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfSendSMSCustom.btnContragentClick"));
    }
}

// Uses the first selected record. An empty selection, a record with fewer than three fields or a
// blank id answers false before anything in the dialog is touched.
bool TfSendSMSCustom::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &)
{
    if (inSelectedRecords.isEmpty() || inSelectedRecords.first().size() < 3) return false;
    const TRecordLine &chosen = inSelectedRecords.first();
    const QString id = VarToStr(chosen[0].FieldValue).trimmed();
    if (id.isEmpty()) return false;
    pbllcContragent_Id = id;
    eSrvContr->SetText(VarToStr(chosen[1].FieldValue));
    // The customer's number as its card keeps it: the box keeps its digits, the send checks it is a mobile one.
    const QString phone = VarToStr(chosen[2].FieldValue).trimmed();
    // The new text runs through ePhoneChange. For example "+359 88 1234567" becomes
    // "359881234567", which the send accepts, while "088 1234567" becomes ten digits and is
    // refused there.
    if (!phone.isEmpty()) ePhone->SetText(phone);
    return true;
}

void TfSendSMSCustom::btnCancelClick(TObject *)
{
    finish(mrCancel);
}

// Rebuilds the text from the characters 0 to 9. SetText can raise this event again; the second
// pass finds digits equal to typed and stops, so the comparison is what ends the recursion. The
// caret is put at the end because replacing the text loses its position.
void TfSendSMSCustom::ePhoneChange(TObject *)
{
    const QString typed = ePhone->Text();
    QString digits;
    for (const QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    if (digits != typed) {
        ePhone->SetText(digits);
        ePhone->SetSelStart(int(digits.size()));
    }
}

void TfSendSMSCustom::eSMSTextKeyPress(TObject *Sender, QChar &Key)
{
    // Key is cleared before the call so that the memo does not also insert a line break; Enter
    // therefore sends instead of starting a new line.
    if (Key == QChar(13)) {
        Key = QChar();
        btnSendClick(Sender);
    } else if (Key == QChar(27)) {
        Key = QChar();
        finish(mrCancel);
    }
}

void TfSendSMSCustom::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    // Setting Key to 0 marks the key as handled, so the focused control does not act on it as
    // well.
    if (Key == VK_ESCAPE) {
        Key = 0;
        finish(mrCancel);
    }
}

static void Initialization()
{
    // Makes the class available to GetRegisterFormClass under its name, which BespokanLoadTest
    // checks.
    RegisterFormClass<TfSendSMSCustom>();
}
static const TUnitSection unit("uSendSMSCustom", Initialization);
