/*
 * Shows a sales person and opens a menu of related screens under a button; the commissions grid is
 * declared beside it with little more than a caption and a size. The screen text carries most of
 * the behaviour: it fills pmSales and ties btnSales to btnSalesClick, which places the menu. The
 * sales person's Id goes to the commissions screen both as filter and as default.
 */
#include "nomenclatures/users/uEdSalesPerson.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"

CORVAN_SCREEN(TfEdSalesPerson, R"~(
set self Width=600 Height=500
dataset cdsMaster
tab pcMaster tsMainData "Основни"
field Id "Код" edit
field Name "Име" edit Width=320
field Job "Длъжност" edit Width=320
field Phone "Телефон" edit
field City_Name "Град" edit
field Commission "Комисионна %" number
field Address "Адрес" edit Width=320
field Email "e-mail" edit Width=320
field Team_Caption "Екип" edit
field ServiceBG_Id "Обсл. обект" edit Hint="Обслужващ обект код" ShowHint=true
field Blocked "Блокиран" check
object btnSales: TAdvGlowButton in pMainHolder Caption="Продажби" Align=alLeft Width=110
object pmSales: TPopupMenu
on btnSales.OnClick btnSalesClick
command acCommissions "Комисионни" form=3280 options=so_Normal in=pmSales needs=record \
    filter="N_SalesPersonCommission.SalesPerson_Id,=,<#Field(Id)#>," defaults="SalesPerson_Id=<#Field(Id)#>"
)~",
              {SCREEN_HANDLER(TfEdSalesPerson, btnSalesClick)});

CORVAN_SCREEN(TfSalesPersonCommission, R"~(
set self Caption="Комисионни на търговци" Width=620 Height=360
)~");

// Defined here, so the classes' type information lives in the package.
TfEdSalesPerson::~TfEdSalesPerson() = default;
TfSalesPersonCommission::~TfSalesPersonCommission() = default;

void TfEdSalesPerson::btnSalesClick(TObject *)
{
    // The button's lower left corner in screen coordinates, so the menu hangs below it: for a
    // button 24 high the point is (0, 24) before conversion.
    const TPoint p = btnSales->ClientToScreen(TPoint{0, btnSales->Height()});
    pmSales->Popup(p.X, p.Y);
}
