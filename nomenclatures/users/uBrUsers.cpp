/*
 * Adds the password action to the user list: the screen text puts acChangePass into the card
 * button's menu and binds it to acChangePassExecute, which passes the form and the list's master
 * data set to users::ChangePassword.
 */
#include "nomenclatures/users/uBrUsers.h"

#include "nomenclatures/users/UserPassword.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

CORVAN_SCREEN(TfBrUsers, R"~(
set self Caption="Потребители"
set btnCard Caption="Потребител"
object acChangePass: TAction in AcListBase Caption="Парола"
object miChangePass: TMenuItem in pmCard Action=acChangePass
on acChangePass.OnExecute acChangePassExecute
)~",
              {SCREEN_HANDLER(TfBrUsers, acChangePassExecute)});

// Defined here, so the class's type information lives in the package.
TfBrUsers::~TfBrUsers() = default;

void TfBrUsers::acChangePassExecute(TObject *)
{
    users::ChangePassword(this, cdsMaster.get());
}
