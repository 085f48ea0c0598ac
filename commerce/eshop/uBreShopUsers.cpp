/*
 * Adds a password action to the account grid. The layout text ties the button to the action and
 * the action to its handler, which checks the current row and then opens the dialog modally. Only
 * the row's Id is handed over; the dialog itself talks to the server, and its result is not used
 * here.
 */
#include "commerce/eshop/uBreShopUsers.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"

CORVAN_SCREEN(TfBreShopUsers, R"~(
set self Caption="eShop Потребители"
object acChangePass: TAction in AcListBase Caption="Парола" Hint="Смяна на паролата на избрания потребител"
object btnChangePass: TAdvGlowButton in pMainHolder Action=acChangePass Align=alLeft Width=100
on acChangePass.OnExecute acChangePassExecute
)~",
              {SCREEN_HANDLER(TfBreShopUsers, acChangePassExecute)});

TfBreShopUsers::~TfBreShopUsers() = default;

void TfBreShopUsers::acChangePassExecute(TObject *)
{
    static const QString sysAdmin = QStringLiteral("SYSADMIN");
    TField *id = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
    // This test runs before the empty-list one, so it needs its own guards. Both sides are
    // upper-cased: the Id "SysAdmin" is refused to DEMO.
    if (id && !cdsMaster->IsEmpty() && id->AsString().toUpper() == sysAdmin && LocalData.UserId.toUpper() != sysAdmin)
        throw Exception(MessageTextOr(QStringLiteral("err_EditSysAdmin"),
                                      QStringLiteral("Не може да редактирате системния администратор!")));
    // id is null when the data set is closed; past this check it can be dereferenced.
    if (!id || cdsMaster->IsEmpty())
        throw Exception(
            MessageTextOr(QStringLiteral("err_NoUserSetPass"), QStringLiteral("Потребителят няма зададена парола!")));
    TDialogParams params;
    params.BorderStyle = bsDialog;
    // The dialog takes its account from the first default value, so this one must stay first.
    TDefaultValue account;
    account.Value = Variant(id->AsString());
    params.DefValues.append(account);
    Variant result = Variant::Null();
    RequestForm(10890, {so_ShowModal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, this, this,
                &params, &result);
}
