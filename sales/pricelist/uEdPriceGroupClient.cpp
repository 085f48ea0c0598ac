/*
 * Registers the price group grid as a text script plus a table of handlers. The script makes the
 * button and its menu, and the menu's two commands open other forms filtered by the Id of the
 * current group. The handler's name has to agree in the script, in the table and in the class.
 */
#include "sales/pricelist/uEdPriceGroupClient.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"

// The prices of a price group are the rows of the kind "price group" (SalesType 1) whose code is the group's.
CORVAN_SCREEN(TfEdPriceGroupClient, R"~(
set self Caption="Ценови групи"
object pmPriceGroup: TPopupMenu
object btnPriceGroup: TAdvGlowButton in pMainHolder Caption="Ценова група" Align=alLeft Width=120
on btnPriceGroup.OnClick btnPriceGroupClick
command acSalesPrices "Цени продажби" form=440 in=pmPriceGroup options=so_Normal \
    filter="N_SalesPrice.SalesType,=,1,&N_SalesPrice.SalesCode,=,<#Field(Id)#>,"
command acDeliverPrices "Цени доставки" form=710 in=pmPriceGroup options=so_Normal \
    filter="N_SalesPrice.SalesType,=,1,&N_SalesPrice.SalesCode,=,<#Field(Id)#>,"
)~",
              {SCREEN_HANDLER(TfEdPriceGroupClient, btnPriceGroupClick)});

TfEdPriceGroupClient::~TfEdPriceGroupClient() = default;

void TfEdPriceGroupClient::btnPriceGroupClick(TObject *)
{
    // Popup takes screen coordinates, so the button's lower left corner, (0, Height) in its own,
    // is converted first.
    const TPoint at = btnPriceGroup->ClientToScreen(TPoint{0, btnPriceGroup->Height()});
    pmPriceGroup->Popup(at.X, at.Y);
}
