/*
 * Asks for a new password twice, and for the old one where needed, and has the server store it for
 * one user. SetFormRights has to run before DoShowForm, which refuses to open without the read
 * right. The longer DoShowForm takes over the stored digest and the user id; from the digest
 * FormShow decides whether the old password field is enabled. That enabled state then steers both
 * the check in btnOkClick and the digest ChangeUserPassword sends, and pblServerAnswer selects the
 * message after a refusal.
 */
#include "base/formbases/uChangePass.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// btnCancel closes through its own ModalResult, 2 being mrCancel, and needs no handler. btnOk has
// none declared, because its handler may set the result only after the server has stored the
// password.
CORVAN_DIALOG(TfChangePass, "the password dialog the users list opens by its FormID 10860 for the chosen user",
              R"~(
set self Caption="Смяна на парола"
object pChangePass: TPanel Align=alClient
object Panel1: TPanel in pChangePass Align=alBottom Height=40
object lbOldPass: TLabel in pChangePass Caption="Стара порола:" Left=16 Top=20 Width=170 Height=20
object ebxOldPass: TEdit in pChangePass Left=190 Top=16 Width=190 Height=24
object Label2: TLabel in pChangePass Caption="Нова парола:" Left=16 Top=56 Width=170 Height=20
object ebxNewPass: TEdit in pChangePass Left=190 Top=52 Width=190 Height=24
object Label3: TLabel in pChangePass Caption="Нова парола (проверка):" Left=16 Top=92 Width=170 Height=20
object ebxConfirmPass: TEdit in pChangePass Left=190 Top=88 Width=190 Height=24
object btnOk: TButton in Panel1 Caption="Запази" Default=true Left=190 Top=8 Width=92 Height=26
object btnCancel: TButton in Panel1 Caption="Отказ" Cancel=true ModalResult=2 Left=288 Top=8 Width=92 Height=26
on btnOk.OnClick btnOkClick
on self.OnShow FormShow
on self.OnClose FormClose
)~",
              {SCREEN_HANDLER(TfChangePass, btnOkClick), SCREEN_HANDLER(TfChangePass, FormShow),
               SCREEN_HANDLER(TfChangePass, FormClose)});

namespace {
// The comparison is case-sensitive, unlike the one in SetFormRights: a login written "sysadmin"
// gets full rights there but is still asked for the old password.
bool isSysAdminLogin()
{
    return LocalData.UserId == QLatin1String("SYSADMIN");
}

QString adminHint()
{
    return MessageTextOr(QStringLiteral("inf_CallSystemAdministrator"),
                         QStringLiteral("Моля, обърнете се към системния администратор."));
}
}   // namespace

TfChangePass::TfChangePass(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poMainFormCenter);
    SetBorderStyle(bsDialog);
}

TfChangePass::~TfChangePass() = default;

void TfChangePass::AfterConstruction()
{
    try {
        ApplyScreenDeclarations(this);
    } catch (const EScreenDeclError &e) {
        TELException(e.Message(), QStringLiteral("TfChangePass.AfterConstruction"));
        throw;
    }
    SetWidth(400);
    SetHeight(176);
    const QChar bullet(0x2022);
    // The edits exist only once the declarations are applied, so masking them has to follow that
    // step.
    for (TEdit *edit : {ebxOldPass.get(), ebxNewPass.get(), ebxConfirmPass.get()}) edit->SetPasswordChar(bullet);
    TForm::AfterConstruction();
}

TModalResult TfChangePass::DoShowForm(int Form_Id, const TShowOption &)
{
    if (!pblFormRights.ReadRight) {
        QString text =
            MessageTextOr(QStringLiteral("err_ReadNotAllowed"), QStringLiteral("Нямате право за преглед на екран %s!"));
        // The form number takes the place of %s, for example 10860, and the hint follows on a
        // second line.
        throw Exception(text.replace(QLatin1String("%s"), QString::number(Form_Id)) + QStringLiteral("\r\n") +
                        adminHint());
    }
    pblFormId = Form_Id;
    // Show returns at once, so the 0 says nothing about the outcome; the dialog lives on until
    // FormClose frees it.
    Show();
    return 0;
}

TModalResult TfChangePass::DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                                      Variant *ResultValues)
{
    // The short overload is called only for its exception: without the read right it throws before
    // it shows anything.
    if (!pblFormRights.ReadRight) return DoShowForm(Form_Id, ShowOption);   // raises the refusal
    pblDialogParams = DialogParams;
    SetBorderStyle(DialogParams.BorderStyle);
    pblFormId = Form_Id;
    TFormData *entry = GetFromDataObject(QString::number(Form_Id), 0);
    // The catalogue's lookup said it already: the opening ends before anything shows.
    if (!entry) throw EAbort(QStringLiteral("Екран %1 не е в каталога.").arg(Form_Id));
    pblFormCaption = entry->Caption;
    SetCaption(pblFormCaption);
    // Only the first default value is read, whatever its name. An empty list leaves the digest
    // empty, which AsksOldPassword takes as unknown and not as a user without a password.
    pblOldPass = DialogParams.DefValues.isEmpty() ? QString() : VarToStr(DialogParams.DefValues.first().Value);
    if (ResultValues && !ResultValues->IsNull()) prvUserId = VarToStr(*ResultValues);
    return ShowModal();
}

// Full rights for the administrator come first, then the rights found for the form, and
// SetFullIfNotDefined decides only when neither applies. An exception is logged and not passed on
// to the caller.
void TfChangePass::SetFormRights(int inForm_ID, bool SetFullIfNotDefined)
{
    try {
        TRecFormRights &r = pblFormRights;
        r.Form_ID = inForm_ID;
        auto setAll = [&r](bool v) {
            r.ReadRight = r.EditRight = r.InsertRight = r.DeleteRight = r.FinishRight = r.PrintRight = r.ExportRight =
                r.EditPropsRight = v;
        };
        r.SecurityFilter = Variant::Null();
        if (LocalData.UserId.toUpper() == QLatin1String("SYSADMIN")) return setAll(true);
        if (ReadFormRightsFromTree(inForm_ID, r)) return;
        setAll(SetFullIfNotDefined);
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), QStringLiteral("TfChangePass.SetFormRights"));
    }
}

bool TfChangePass::AsksOldPassword() const
{
    // An empty stored digest is what every caller has (the server hands none out): the old password is asked
    // and the server compares it.
    return pblOldPass != TDM::GetMD5String(QString()) && !isSysAdminLogin();
}

void TfChangePass::FormShow(TObject *)
{
    // The enabled state has to be set before the active control is chosen, since a disabled edit
    // cannot take the focus; the cursor then starts in the new password.
    const bool asks = AsksOldPassword();
    ebxOldPass->SetEnabled(asks);
    lbOldPass->SetEnabled(asks);
    TForm *self = this;
    GetMultiLangCaptions(self);
    if (asks)
        SetActiveControl(ebxOldPass);
    else
        SetActiveControl(ebxNewPass);
}

void TfChangePass::FormClose(TObject *, TCloseAction &Action)
{
    // The default action would only hide the form. The modeless DoShowForm relies on this, as
    // nothing else here frees the dialog.
    Action = caFree;
}

void TfChangePass::btnOkClick(TObject *)
{
    try {
        // It always throws, so no statement after a call to it runs. The catch below logs and
        // shows the text, and as no modal result is set the user can try again.
        auto refuse = [](const char *key, const QString &text) {
            throw Exception(MessageTextOr(QString::fromLatin1(key), text));
        };
        const QString badPass = QStringLiteral("Невалидна парола");
        // The old password is compared here only when the caller supplied a digest. With an empty
        // one the check is left to the server, which answers -2 for a wrong password.
        if (ebxOldPass->Enabled() && !pblOldPass.trimmed().isEmpty() &&
            TDM::GetMD5String(ebxOldPass->Text()) != pblOldPass)
            refuse("err_BadPass", badPass);
        if (ebxNewPass->Text().trimmed() != ebxConfirmPass->Text().trimmed())
            refuse("err_PassDif", QStringLiteral("Паролата не съвпада с полето \"Нова парола (проверка)\"!"));
        if (!ChangeUserPassword(ebxNewPass->Text())) {
            if (pblServerAnswer == -2) refuse("err_BadPass", badPass);
            refuse("err_ChangePass", QStringLiteral("Грешка при опит за промяна на парола!"));
        }
        pblNewPass = ebxNewPass->Text().trimmed();
        SetModalResult(mrOk);
        // A modal dialog ends by its modal result alone; a modeless one has no such loop and must
        // be closed explicitly.
        if (!Modal()) Close();
    } catch (const std::exception &e) {
        const QString text = base_helpers::errorText(e);
        TELException(text, QStringLiteral("TfChangePass.btnOkClick"));
        MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
    }
}

bool TfChangePass::ChangeUserPassword(const QString &Text)
{
    // Reset before each attempt, so that a failure before the server answers does not leave an
    // earlier -2 behind and show the wrong message.
    pblServerAnswer = -1;
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        // This is caught below: the reason goes to the log only, the method returns false, and
        // btnOkClick shows its general message because the answer is still -1.
        if (!server) throw Exception(QStringLiteral("Няма връзка със сървъра"));
        const QString oldPass = ebxOldPass->Enabled() ? ebxOldPass->Text() : QString();
        pblServerAnswer = server->ChangePassword(TDM::GetMD5String(Text), prvUserId, TDM::GetMD5String(oldPass));
        return pblServerAnswer == 0;
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), QStringLiteral("TfChangePass.ChangeUserPassword"));
    }
    return false;
}
