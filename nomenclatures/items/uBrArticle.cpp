/*
 * Describes two list screens in script text, one for items and one for item entries, and supplies
 * the handlers those scripts bind by name. Script command lines carry their own form number and
 * filter, while the discount, cost correction and value entry actions go through C++ methods that
 * work from the current row of cdsMaster. These methods hand over to ItemCommands::Open or
 * RequestForm, which take the target form's number, and they keep no state of their own between
 * calls.
 */
#include "nomenclatures/items/uBrArticle.h"

#include "nomenclatures/items/ItemCommands.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"

// Each method named in an "on" line of the script also stands in the SCREEN_HANDLER list after it,
// so renaming a handler means changing both places. The odd spellings acSalePirce and
// acPuchDiscount are identifiers used as they stand, not captions.
CORVAN_SCREEN(TfBrArticle, R"~(
set self Caption="Артикули"
set btnCard Caption="Артикул"
object pupSales: TPopupMenu
object pupDelivery: TPopupMenu
object btnSales: TAdvGlowButton in pButtons Caption="Продажби" Align=alLeft Width=100
object btnDelivery: TAdvGlowButton in pButtons Caption="Доставки" Align=alLeft Width=100
on btnSales.OnClick btnMenuClick
on btnDelivery.OnClick btnMenuClick
dataset cdsMaster
command acSalePirce "Цени" handler=acSalePirceExecute form=440 in=pupSales options=so_Normal \
    filter="N_SalesPrice.Item_Id,=,<#Field(Id)#>," defaults="Item_Id=<#Field(Id)#>"
object acSaleDiscount: TAction in AcListBase Caption="Отстъпки по ред"
object miSaleDiscount: TMenuItem in pupSales Action=acSaleDiscount
on acSaleDiscount.OnExecute acSaleDiscountExecute
command acPurchPrice "Цени" form=710 in=pupDelivery options=so_Normal \
    filter="N_SalesPrice.Item_Id,=,<#Field(Id)#>," defaults="Item_Id=<#Field(Id)#>"
object acPuchDiscount: TAction in AcListBase Caption="Отстъпки по ред"
object miPuchDiscount: TMenuItem in pupDelivery Action=acPuchDiscount
on acPuchDiscount.OnExecute acPuchDiscountExecute
object miRecs: TMenuItem in pmCard Caption="Записи"
command acRecs "Записи" handler=miRecsClick form=390 in=miRecs options=so_Normal \
    restrict="dv_ItemEntry.Item_Id,=,<#Field(Id)#>," defaults="Item_Id=<#Field(Id)#>"
command acValRecs "Записи стойност" handler=miValRecsClick form=690 in=miRecs options=so_Normal \
    restrict="dv_ItemValueEntry.Item_Id,=,<#Field(Id)#>,"
command acNumbers "Съответстващи номера" handler=miNumbersClick form=560 in=pmCard options=so_Normal \
    filter="N_ItemCrossRef.Item_Id,=,<#Field(Id)#>," defaults="Item_Id=<#Field(Id)#>"
command acMeasures "Мерни единици" handler=miMeasuresClick form=680 in=pmCard options=so_Normal \
    filter="Item_Id,=,<#Field(Id)#>," defaults="Item_Id=<#Field(Id)#>"
object acCalcItemCost: TAction in AcListBase Caption="acCalcItemCost"
object miCalcItemCost: TMenuItem in pmCard Action=acCalcItemCost Caption="Корекция себестойност"
on acCalcItemCost.OnExecute acCalcItemCostExecute
command acItemBGroupParams "Параметри на артикули по обекти" handler=miItemBGroupParamsClick form=2080 in=pmCard \
    options=so_Normal filter="R_StockKeepingUnits.Item_Id,=,<#Field(Id)#>," defaults="Item_Id=<#Field(Id)#>"
command acItemComment "Коментари" form=1190 in=pmCard options=so_Normal \
    restrict="N_CommentLine.TableRow_Id,=,<#Field(Id)#>," defaults="TableRow_Id=<#Field(Id)#>"
command acRecipe "Рецепта" handler=miRecipeClick form=3240 in=pmCard options=so_Normal \
    restrict="N_Recipe.Item_Id,=,<#Field(Id)#>," \
    defaults="Item_Id=<#Field(Id)#>;N_Item_Description=<#Field(Description)#>;Measure_Id=<#Field(Measure_Id)#>"
)~",
              {SCREEN_HANDLER(TfBrArticle, acSaleDiscountExecute), SCREEN_HANDLER(TfBrArticle, acPuchDiscountExecute),
               SCREEN_HANDLER(TfBrArticle, acCalcItemCostExecute), SCREEN_HANDLER(TfBrArticle, btnMenuClick)});

// The buttons open their menus through the PopupMenu property, so unlike the item list this screen
// needs no click handler to place a menu.
CORVAN_SCREEN(TfBrArticleEntry, R"~(
set self Caption="Записи на артикули"
object pArtEntry: TPopupMenu
object acEntryValue: TAction in AcListBase Caption="Записи стойност"
object miEntryValue: TMenuItem in pArtEntry Action=acEntryValue
on acEntryValue.OnExecute miEntryValueClick
object btnEntry: TAdvGlowButton in pButtons Caption="Запис" Align=alLeft Width=100 PopupMenu=pArtEntry
object pLink: TPopupMenu
object miLinkedEntries: TMenuItem in pLink Caption="Свързани записи"
object btnLink: TAdvGlowButton in pButtons Caption="Връзка" Align=alLeft Width=100 PopupMenu=pLink
)~",
              {SCREEN_HANDLER(TfBrArticleEntry, miEntryValueClick)});

// Defined here, so the classes' type information lives in the package.
TfBrArticle::~TfBrArticle() = default;
TfBrArticleEntry::~TfBrArticleEntry() = default;

void TfBrArticle::acSaleDiscountExecute(TObject *)
{
    // The filter is built from the current row of cdsMaster at the moment of the click. The
    // restriction, the next argument, stays null.
    ItemCommands::Open(this, 620, ItemCommands::DiscountLevelFilter(cdsMaster, QStringLiteral(" OR")), Variant::Null(),
                       QStringLiteral("Code"), cdsMaster);
}

void TfBrArticle::acPuchDiscountExecute(TObject *)
{
    ItemCommands::Open(this, 720, ItemCommands::DiscountLevelFilter(cdsMaster, QStringLiteral(" OR")), Variant::Null(),
                       QStringLiteral("Code"), cdsMaster);
}

void TfBrArticle::acCalcItemCostExecute(TObject *)
{
    // No filter and no restriction are passed, so the current item reaches form 2660 only by way
    // of cdsMaster.
    ItemCommands::Open(this, 2660, Variant::Null(), Variant::Null(), QString(), cdsMaster, true);
}

void TfBrArticle::btnMenuClick(TObject *Sender)
{
    // Both buttons share this handler, and a sender other than btnSales gets the delivery menu.
    TPopupMenu *menu = Sender == btnSales ? pupSales : pupDelivery;
    auto *button = dynamic_cast<TControl *>(Sender);
    // The point (0, Height) is the button's lower left corner, turned into screen coordinates for
    // Popup. With a height of 25 the menu starts 25 pixels below the button's top. A sender that
    // is not a control falls back to the screen point 0, 0.
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    menu->Popup(at.X, at.Y);
}

void TfBrArticleEntry::miEntryValueClick(TObject *)
{
    TField *id = cdsMaster ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
    // A closed-off case is handled here: with no dataset or no Id field the value is Null, and the
    // form is still requested with that Null.
    const Variant value = id ? id->Value() : Variant::Null();
    // The same Id serves twice, as the default for ItemEntryNo and as the filter in the request
    // below, so the two must stay equal.
    TDefaultValues defaults{{QStringLiteral("ItemEntryNo"), value}};
    TShowOption options;
    options.Include(so_Normal);
    RequestForm(690, options, ItemCommands::ItemRow(QStringLiteral("dv_ItemValueEntry.ItemEntryNo"), value),
                Variant::Null(), Variant::Null(), nullptr, defaults, this, this);
}
