/*
 * Declares the grid and the tree editor of the service groups; the one method opens the price menu
 * under its button, and the rest is left to the base classes.
 */
#include "nomenclatures/services/uServiceGroups.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"

// ItemType=1 stands in both the filter and the defaults, so a price added for group G1 gets
// Item_Id=G1 and ItemType=1 and still matches the list's filter.
CORVAN_SCREEN(TfEdServiceGroup, R"~(
set self Caption="Групи услуги"
set tsMaster Caption="Групи услуги"
object pPrices: TPopupMenu
object btnPrices: TAdvGlowButton in pMainHolder Caption="Цени" Align=alLeft Width=90
on btnPrices.OnClick btnPricesClick
dataset cdsMaster
command acGroupPrices "Цени" handler=miPricesClick form=2250 in=pPrices options=so_Normal \
    filter="Item_Id,=,<#Field(Id)#>,&ItemType,=,1," defaults="Item_Id=<#Field(Id)#>;ItemType=1"
)~",
              {SCREEN_HANDLER(TfEdServiceGroup, btnPricesClick)});

CORVAN_SCREEN(TfEdServiceGroupsTreeView, R"~(
set self Caption="Дърво на групите услуги"
set dbedDescr DataField=Description
)~");

TfEdServiceGroup::~TfEdServiceGroup() = default;
TfEdServiceGroupsTreeView::~TfEdServiceGroupsTreeView() = default;

void TfEdServiceGroup::btnPricesClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pPrices->Popup(at.X, at.Y);
}
