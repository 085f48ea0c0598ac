/*
 * Registers the layout of the bank-account card and its field bindings as one text and adds the
 * handler that opens a menu from a button. Both commands sit in pmMoney: a click on btnMoney runs
 * btnMoneyClick, which pops the menu up, and the chosen command opens its form. The handler list
 * after the text ties the method to the name used there.
 */
#include "nomenclatures/companies/uEdBankAccount.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"

// acEntries passes the current Id twice: for Id 7 the filter compares BankAccount_Id with 7 and a
// new row starts with BankAccount_Id=7, so it falls inside that filter. acRevaluation passes
// nothing on.
CORVAN_SCREEN(TfEdBankAccount, R"~(
set self Caption="Парична сметка"
object pnlButtons: TPanel Align=alTop Height=34
object pmMoney: TPopupMenu
object btnMoney: TAdvGlowButton in pnlButtons Caption="Парични с-ва" Left=8 Top=5 Width=110 Height=24 \
    PopupMenu=pmMoney
on btnMoney.OnClick btnMoneyClick
dataset cdsMaster
command acEntries "Записи" form=300 in=pmMoney options=so_Normal needs=record \
    filter="BankAccount_Id,=,<#Field(Id)#>," defaults="BankAccount_Id=<#Field(Id)#>"
command acRevaluation "Валутна преоценка" form=4110 in=pmMoney options=so_Normal
tab pcMaster tsMainData "Парична сметка"
section "Парична сметка"
field Id "Код" edit
field Name "Име" edit Width=320
field Name2 "Име 2" edit Width=320
field Currency_Id "Валута" edit
field Min_Balance "Мин. салдо" number
field G_LBankAccountNo "Счетоводна сметка" edit
field Balance "Салдо обект" number
field BalanceCompany "Салдо компания" number
field BalanceCompany_LCY "Салдо компания (лв.)" number
field AutoPrintFisCheck "Фискален бон" combo
field BalanceCheckLevel "Проверка на салдо" combo
field IBAN "IBAN сметка" edit Width=240
field BankBranchNo "BIC" edit
field Blocked "Блокирана" check
tab pcMaster tsContacts "Данни за връзка"
field PhoneNo "Телефон" edit
field FaxNo "Факс No" edit
field E_Mail "e-mail" edit Width=240
field HomePage "web адрес" edit Width=240
field Contact "Лице за контакт" edit Width=320
field Address "Адрес" edit Width=320
field Address2 "Адрес 2" edit Width=320
field City_Id "Град" edit
field Country_Id "Държава" edit
)~",
              {SCREEN_HANDLER(TfEdBankAccount, btnMoneyClick)});

TfEdBankAccount::~TfEdBankAccount() = default;

void TfEdBankAccount::btnMoneyClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    // Popup gets screen coordinates, so the button's lower left corner is converted first: at
    // height 24 that is the client point (0, 24). A Sender that is null or no TControl gives (0,
    // 0).
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmMoney->Popup(at.X, at.Y);
}
