/*
 * Takes a new password typed twice and has the server set it for the account the caller named.
 * Opening passes a rights check before the base class's own opening. In the OK handler a mismatch,
 * a server exception and the answer -1 all reach one outer catch, which logs and shows the text;
 * mrOk is set only past those points.
 */
#include "commerce/eshop/uChangeeShopUserPass.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

CORVAN_DIALOG(TfChangeeShopUserPass, "the e-shop password dialog the e-shop users list opens by its FormID 10890",
              R"~(
set self Caption="Смяна на парола"
)~");

TfChangeeShopUserPass::~TfChangeeShopUserPass() = default;

namespace {
// The platform's Exception carries its text as a QString; what() of other exceptions is read as
// UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}
}   // namespace

TModalResult TfChangeeShopUserPass::DoShowForm(int Form_Id, const TShowOption &ShowOption,
                                               const TDialogParams &DialogParams, Variant *ResultValues)
{
    if (!pblFormRights.EditRight) {
        QString text =
            MessageTextOr(QStringLiteral("err_ReadNotAllowed"), QStringLiteral("Нямате право за преглед на екран %s!"));
        throw Exception(text.replace(QLatin1String("%s"), QString::number(Form_Id)) + QStringLiteral("\r\n") +
                        MessageTextOr(QStringLiteral("inf_CallSystemAdministrator"),
                                      QStringLiteral("Моля, обърнете се към системния администратор.")));
    }
    return TfChangePass::DoShowForm(Form_Id, ShowOption, DialogParams, ResultValues);
}

QString TfChangeeShopUserPass::AccountId() const
{
    // With no default values the account is an empty string, and no error is raised here.
    return pblDialogParams.DefValues.isEmpty() ? QString() : VarToStr(pblDialogParams.DefValues.first().Value);
}

void TfChangeeShopUserPass::btnOkClick(TObject *)
{
    try {
        // Both texts are trimmed before comparing, so "abc1 " and " abc1" match and "abc1" is
        // sent. Two blank texts match too; the server refuses them.
        const QString typed = ebxNewPass->Text().trimmed();
        if (typed != ebxConfirmPass->Text().trimmed())
            throw Exception(MessageTextOr(QStringLiteral("err_PassDif"),
                                          QStringLiteral("Паролата и потвърждението на паролата се различават!")));
        // Set before the call, so after a refusal it holds the refused text; mrOk tells whether it
        // was stored.
        pblNewPass = typed;
        const QString refused =
            MessageTextOr(QStringLiteral("err_ChangePass"), QStringLiteral("Грешка при опит за промяна на парола!"));
        int answer = -1;
        try {
            answer = DM->GetServerMethods()->ChangeEShopPassword(AccountId(), LocalData.CompanyID, typed);
        } catch (const std::exception &e) {
            // The server's reason under the refusal.
            throw Exception(refused + QStringLiteral("\r\n") + errorText(e));
        }
        pblServerAnswer = answer;
        if (answer == -1) throw Exception(refused);
        SetModalResult(mrOk);
        // The modal result ends a modal showing; shown otherwise, the dialog must close itself.
        if (!Modal()) Close();
    } catch (const std::exception &e) {
        const QString text = errorText(e);
        TELException(text, QStringLiteral("TfChangeeShopUserPass.btnOkClick"));
        MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
    }
}
