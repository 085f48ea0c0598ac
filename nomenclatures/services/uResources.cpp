/*
 * Declares the resource screens, whose behaviour lies almost wholly in their screen texts. The
 * commands open related lists by form number and pass the current row's Id as a filter and as a
 * default for new rows. The only C++ code here opens popup menus: the button handlers of the card
 * and of the group grid choose a menu and pass it to popupUnder, which places it under the clicked
 * button.
 */
#include "nomenclatures/services/uResources.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// For a resource with Id R-7 both commands filter on Resource_Id = R-7 and give new rows the same
// Resource_Id, so an added row belongs to the list it was added in.
CORVAN_SCREEN(TfBrResources, R"~(
set self Caption="Ресурси"
set btnCard Caption="Ресурс"
dataset cdsMaster
object miResourceSeparator: TMenuItem in pmCard Caption="-"
command acResourceRecords "Записи" handler=miRecordsClick form=2120 in=pmCard options=so_Normal \
    filter="Resource_Id,=,<#Field(Id)#>," defaults="Resource_Id=<#Field(Id)#>"
command acResourceUnits "Мерни единици" handler=miUnitsClick form=2160 in=pmCard options=so_Normal \
    filter="Resource_Id,=,<#Field(Id)#>," defaults="Resource_Id=<#Field(Id)#>"
)~");

// Both buttons share btnMenuClick, so one SCREEN_HANDLER entry serves them. A command appears
// under the button whose popup its "in" names: pResource for btnResource, pPrices for btnPrices.
CORVAN_SCREEN(TfEdResource, R"~(
object pnlResourceButtons: TPanel in pMainHolder Align=alLeft Width=250
object pResource: TPopupMenu
object pPrices: TPopupMenu
object btnResource: TButton in pnlResourceButtons Caption="Ресурс" Left=8 Top=4 Width=110 Height=24
object btnPrices: TButton in pnlResourceButtons Caption="Цени" Left=124 Top=4 Width=110 Height=24
on btnResource.OnClick btnMenuClick
on btnPrices.OnClick btnMenuClick
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Ресурс"
field Id "Код" edit
field Description "Описание" edit Width=360
field Type "Тип" combo
field Measure_Id "Мярка" edit
field ResourceGroup_Id "Група" edit
field BusinessGroup_Id "Обект код" edit
field Blocked "Блокиран" check
section "Други"
field JobTitle "Длъжност" edit
field Address "Адрес" edit Width=360
field City_Id "Град" edit
field Barcode "Баркод" edit
tab pcMaster tsInvoicing "Фактуриране"
field Profit_Percent "Комисионна %" edit
field UnitCost "Р-ди за единица" edit
field UnitPrice "Ед. цена" edit
field PriceIncludesVAT "Цената вкл. ДДС" check
field GenProdPostGroup_Id "Осчет. група продукт" edit
field VATProdPostGroup_Id "ДДС група продукт" edit
field VATBusPostGroup_Id "ДДС група бизнес" edit
field AllowInvoiceDisc "Разр. отст. при продажба" check
command acResourceRecords "Записи" handler=miRecordsClick form=2120 in=pResource options=so_Normal \
    filter="Resource_Id,=,<#Field(Id)#>," defaults="Resource_Id=<#Field(Id)#>"
command acResourceUnits "Мерни единици" handler=miUnitsClick form=2160 in=pResource options=so_Normal \
    filter="Resource_Id,=,<#Field(Id)#>," defaults="Resource_Id=<#Field(Id)#>"
command acResourceSkills "Умения" handler=miSkillsClick form=2390 in=pResource options=so_Normal \
    filter="Type_Id,=,<#Field(Id)#>," defaults="Resource_Id=<#Field(Id)#>"
command acResourcePrices "Цени " handler=miPricesClick form=2150 in=pPrices options=so_Normal \
    filter="Resource_Id,=,<#Field(Id)#>," defaults="Resource_Id=<#Field(Id)#>"
command acResourceCosts "Разходи" handler=miCostsClick form=2220 in=pPrices options=so_Normal \
    filter="Resource_Id,=,<#Field(Id)#>," defaults="Resource_Id=<#Field(Id)#>"
)~",
              {SCREEN_HANDLER(TfEdResource, btnMenuClick)});

// These commands open the same forms 2150 and 2220 as the resource card, but add a second
// condition. For a group G1 the rows must have both Resource_Id = G1 and Type = 1, while the card
// filters on Resource_Id alone.
CORVAN_SCREEN(TfEdResourceGroup, R"~(
set self Caption="Групи ресурси"
set tsMaster Caption="Групи ресурси"
object pPrices: TPopupMenu
object btnPrices: TAdvGlowButton in pMainHolder Caption="Цени" Align=alLeft Width=90
on btnPrices.OnClick btnPricesClick
dataset cdsMaster
command acGroupPrices "Цени" handler=miPricesClick form=2150 in=pPrices options=so_Normal \
    filter="Resource_Id,=,<#Field(Id)#>,&Type,=,1," defaults="Resource_Id=<#Field(Id)#>"
command acGroupCosts "Разходи" handler=miCostsClick form=2220 in=pPrices options=so_Normal \
    filter="Resource_Id,=,<#Field(Id)#>,&Type,=,1," defaults="Resource_Id=<#Field(Id)#>"
)~",
              {SCREEN_HANDLER(TfEdResourceGroup, btnPricesClick)});

// Width and Height are the outer size of the window: 366 by 253 leaves the client area of 350 by
// 214 given in the header, with 16 and 39 taken by the frame and the caption.
CORVAN_DIALOG(TfBaseBrowseSmall, "a small browse window the catalogue may name for a list of its own", R"~(
set self Width=366 Height=253
)~");

TfBrResources::~TfBrResources() = default;
TfEdResource::~TfEdResource() = default;
TfEdResourceGroup::~TfEdResourceGroup() = default;
TfBaseBrowseSmall::~TfBaseBrowseSmall() = default;

namespace {
// Takes the button's height at the moment of the click, so the menu also fits under a button whose
// height follows its panel through Align. A sender that is not a control gives the screen point
// (0, 0). Menu is used unchecked and must exist.
void popupUnder(TObject *Sender, TPopupMenu *Menu)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    Menu->Popup(at.X, at.Y);
}
}   // namespace

void TfEdResource::btnMenuClick(TObject *Sender)
{
    // Only btnPrices is tested, so every other sender gets pResource. A third button bound to this
    // handler would need its own case.
    popupUnder(Sender, Sender == btnPrices ? pPrices : pResource);
}

void TfEdResourceGroup::btnPricesClick(TObject *Sender)
{
    popupUnder(Sender, pPrices);
}
