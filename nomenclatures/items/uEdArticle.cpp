/*
 * Runs the item card: one item in cdsMaster, its replaceable items and pictures in two side
 * datasets, and its e-shop text in an embedded editor. Field handlers attached in
 * AttachDynamicEvents recompute price or profit, guard the base unit, stamp a block and copy
 * posting groups from the category. A change in a side dataset or in the text also puts the item
 * in edit, so that one save or cancel covers the whole card. Pictures and text load as the card is
 * shown, replaceable items when their page is first opened. The flags pblInFieldChange and
 * pblInCalcField stop handlers from setting each other off.
 */
#include "nomenclatures/items/uEdArticle.h"

#include "nomenclatures/items/ItemCommands.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/office/RtfFormatBar.h"
#include "base/office/urtfEditorSelector.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include "platform/report/ReportPictures.h"

#include <QtCore/QFile>

// Each method named in an "on" line also stands in the SCREEN_HANDLER list after the script, so
// the two change together. The page name tsReusableArt is compared as text in pcMasterChange and
// acDeleteRecordExecute, so renaming that page would silently turn off its loading and its own
// delete.
CORVAN_SCREEN(
    TfEdArticle, R"~(
object cdsReusableArt: TIncClientDataSet
object dsReusableArt: TDataSource DataSet=cdsReusableArt
object cdsPictures: TIncClientDataSet
object dsPictures: TDataSource DataSet=cdsPictures
on cdsMaster.AfterInsert cdsMasterAfterInsert
on dsPictures.OnStateChange dsPicturesStateChange
on dsReusableArt.OnStateChange dsReusableArtStateChange
on cdsPictures.AfterScroll cdsPicturesAfterScroll
object pnlItemButtons: TPanel Align=alBottom Height=36
object pSales: TPopupMenu
object pDelivery: TPopupMenu
object pArticle: TPopupMenu
object btnSales: TButton in pnlItemButtons Caption="Продажби" Left=8 Top=6 Width=110 Height=25
object btnDelivery: TButton in pnlItemButtons Caption="Доставки" Left=124 Top=6 Width=110 Height=25
object btnArticle: TButton in pnlItemButtons Caption="Артикул" Left=240 Top=6 Width=110 Height=25
on btnSales.OnClick btnMenuClick
on btnDelivery.OnClick btnMenuClick
on btnArticle.OnClick btnMenuClick
dataset cdsMaster
tab pcMaster tsMainData "Артикул"
section "Артикул"
field Id "Код" edit
field Description "Описание" edit Width=360
field Fisc_print_name "Наим. за фиск." edit
field Measure_Id "Осн. ЕдМ" selector
field ItemCategory_Id "Категория" selector
field ItemDisc_Group "Група отстъпки" selector
field Inventory "Склад" number
field ProductGroup_Id "Продуктова група" edit
field N_ItemProductGroup_Caption "Продуктова група (описание)" edit Width=280
field ItemTemplate_Id "Шаблон" selector
field ProductClass_Id "Продуктов клас" edit
field N_ItemProductClass_Caption "Продуктов клас (описание)" edit Width=280
field SaleOrderedQty "Пор. продажби" number
field PurchOrderedOty "Пор. доставки" number
field Blocked "Блокиран" check
field BlockReason "Причина за блокиране" memo
field BlockUser_Id "Блокирал" edit
field BlockDate "Дата на блокиране" edit
tab pcMaster tsInvoice "Фактуриране"
section "Цени и осчетоводяване"
field UnitCost "Разходи за единица" number
field IndirectCost_percent "Непреки разходи %" number
field LastDirectCost "Доставна цена" number
field LastDirectCurrency_ID "Доставна валута" selector
field GenProdPostGroup_Id "Обща сч. гр. артикул" edit
field VATProdPostGroup_Id "ДДС сч. гр. артикул" edit
field InventoryPostGroup_Id "Сч. гр. на склада" edit
field PriceIncludesVAT "Цената вкл. ДДС" check
field AllowInvoiceDisc "Разр. отст. при прод." check
field VATBusPostGroup_Id "ДДС Биз. счет. гр. (Цена)" selector
field AvrPrice "Средна цена" number
field CostingMethod "Метод на изчисление" combo
field SalesMeasure_Id "ЕдМ(Продажба)" selector
field UnitPrice "Ед. цена" number
field Profit_percent "Надценка %" number
field MinimalChargePercent "Минимална надценка %" number
field PriceProfitCalculateType "Връска цена/надценка" combo Width=280
tab pcMaster tsReplenish "Снабдяване && Планиране"
field VendorNo "Доставчик" selector
field VendorItemNo "Артикул при достав." edit
field Producer_code "Производител" edit
field Pack_count "Бр. в пакет" number
field ReorderPoint "Точка на поръчка" number
field ReorderQuantity "Количество в поръчка" number
field MinOrderQty "Мин. к-во в поръчка" number
field MaxOrderQty "Макс. к-во в поръчка" number
field OrderMultiple "К-во кратно на" number
field MaximumInventory "Максимален запас" number
field PurchMeasure_Id "Мярка доставка" selector
field ShelfNo "Рафт" edit
field ItemTracking "Проследимост" combo
field IntrastatCode "Интрастат код" edit
field N_IntrastatItemGroup_Name "Интрастат (Име)" edit
field FreeFromIntrastat "Освободен от интрастат" check
tab pcMaster tsAddData "Допълнителни данни"
field Catalog_name "Наим. по каталог" edit
field Description2 "Описание 2" edit
field CatalogNo "Номер в каталог" edit
field Comment "Коментар" edit
field No2 "Код 2" edit
field NameForeignLang "Наим. доп. език" edit
field Volume "Обем" number
field Weight "Маса" number
field ABCTurnOver "ABC анализ - обръщаемост" combo
field VisibleEShop "Покажи в EShop" check
field ExpandDescription "Разширено описание" memo
field Importer "Вносител" edit
field DutyTaxPercent "Мито %" number
tab pcMaster tsAddCharacteristics "Допълнителни х-ки"
field ItemSize "Размер" edit
field Color "Цвят" edit
field ProducerBarcode "Баркод на произв." edit
field Sex "Пол" combo
field CountryOfOrigin "Произход" edit
field ItemComposition "Състав" edit
field ItemSeason "Сезон" edit
tab pcMaster tsReusableArt "Заменими артикули"
object pnlReusable: TPanel in tsReusableArt Align=alTop Height=34
object acRefreshReusableArt: TAction in AcListBase Caption="Обновяване"
object acRemoveReusableArt: TAction in AcListBase Caption="Изтрий"
object acReusableCancel: TAction in AcListBase Caption="Отказ"
on acRefreshReusableArt.OnExecute acRefreshReusableArtExecute
on acRemoveReusableArt.OnExecute acRemoveReusableArtExecute
on acReusableCancel.OnExecute acReusableCancelExecute
object btnRefreshReusable: TButton in pnlReusable Action=acRefreshReusableArt Left=8 Top=4 Width=100 Height=25
object btnRemoveReusable: TButton in pnlReusable Action=acRemoveReusableArt Left=114 Top=4 Width=100 Height=25
object btnCancelReusable: TButton in pnlReusable Action=acReusableCancel Left=220 Top=4 Width=100 Height=25
object dbgReusableArt: TwwDBGrid in tsReusableArt Align=alClient DataSource=dsReusableArt MultiSelect=true
on dbgReusableArt.OnDblClick dbgReusableArtDblClick
tab pcMaster tsPictures "Снимки"
object dbiPicture: TImage in tsPictures Left=8 Top=8 Width=320 Height=240
object lbPicture: TLabel in tsPictures Left=8 Top=252 Width=320 Height=15
object chkIsDefault: TDBCheckBox in tsPictures DataSource=dsPictures DataField=IsDefault Caption="По подразбиране" \
    Left=340 Top=8 Width=160 Height=20
object acLoadPictures: TAction in AcListBase Caption="Зареди"
object acClearPicture: TAction in AcListBase Caption="Изчисти"
object acSavePicture: TAction in AcListBase Caption="Запиши"
on acLoadPictures.OnExecute acLoadPicturesExecute
on acClearPicture.OnExecute acClearPictureExecute
on acSavePicture.OnExecute acSavePictureExecute
object btnLoadPicture: TButton in tsPictures Action=acLoadPictures Left=340 Top=36 Width=100 Height=25
object btnClearPicture: TButton in tsPictures Action=acClearPicture Left=340 Top=66 Width=100 Height=25
object btnSavePicture: TButton in tsPictures Action=acSavePicture Left=340 Top=96 Width=100 Height=25
object btnPrevious: TButton in tsPictures Caption="<" Left=340 Top=126 Width=48 Height=25
object btnNext: TButton in tsPictures Caption=">" Left=392 Top=126 Width=48 Height=25
on btnPrevious.OnClick btnPreviousClick
on btnNext.OnClick btnNextClick
tab pcMaster tseShop "eShop описание"
object peShopDescription: TPanel in tseShop Align=alClient
command acSalePrice "Цени" form=440 in=pSales options=so_Normal filter="N_SalesPrice.Item_Id,=,<#Field(Id)#>," \
    defaults="Item_Id=<#Field(Id)#>"
object acSaleDiscount: TAction in AcListBase Caption="Отстъпки по ред"
object miSaleDiscount: TMenuItem in pSales Action=acSaleDiscount
on acSaleDiscount.OnExecute acSaleDiscountExecute
command acPurchPrice "Цени" form=710 in=pDelivery options=so_Normal filter="N_SalesPrice.Item_Id,=,<#Field(Id)#>," \
    defaults="Item_Id=<#Field(Id)#>"
object acPurchDiscount: TAction in AcListBase Caption="Отстъпки по ред"
object miPurchDiscount: TMenuItem in pDelivery Action=acPurchDiscount
on acPurchDiscount.OnExecute acPurchDiscountExecute
object miRecords: TMenuItem in pArticle Caption="Записи"
command miArtRecs "Записи" form=390 in=miRecords options=so_Normal \
    restrict="dv_ItemEntry.Item_Id,=,<#Field(Id)#>," defaults="Item_Id=<#Field(Id)#>"
command miArtRecsVal "Записи стойност" form=690 in=miRecords options=so_Normal \
    restrict="dv_ItemValueEntry.Item_Id,=,<#Field(Id)#>,"
command acItemUnitOfMeasure "Мерни единици" form=680 in=pArticle options=so_Normal filter="Item_Id,=,<#Field(Id)#>," \
    defaults="Item_Id=<#Field(Id)#>"
command miArtNumbers "Съответстващи номера" form=560 in=pArticle options=so_Normal \
    filter="Item_Id,=,<#Field(Id)#>," defaults="Item_Id=<#Field(Id)#>"
command acItemComment "Коментари" form=1190 in=pArticle options=so_Normal \
    restrict="N_CommentLine.TableRow_Id,=,<#Field(Id)#>," defaults="TableRow_Id=<#Field(Id)#>"
command miItemBGroupParams "Параметри на артикул по обекти" form=2080 in=pArticle options=so_Normal \
    filter="R_StockKeepingUnits.Item_Id,=,<#Field(Id)#>," defaults="Item_Id=<#Field(Id)#>"
object acCalcItemCost: TAction in AcListBase Caption="Корекция себестойност"
object miCalcItemCost: TMenuItem in pArticle Action=acCalcItemCost
on acCalcItemCost.OnExecute acCalcItemCostExecute
command miRecipe "Рецепта" form=3240 in=pArticle options=so_Normal restrict="N_Recipe.Item_Id,=,<#Field(Id)#>," \
    defaults="Item_Id=<#Field(Id)#>;N_Item_Description=<#Field(Description)#>;Measure_Id=<#Field(Measure_Id)#>"
object acUnitPriceHistory: TAction in AcListBase Caption="История на прод. цена"
object miUnitPriceHistory: TMenuItem in pArticle Action=acUnitPriceHistory
on acUnitPriceHistory.OnExecute acUnitPriceHistoryExecute
)~",
    {SCREEN_HANDLER(TfEdArticle, cdsMasterAfterInsert), SCREEN_HANDLER(TfEdArticle, dsPicturesStateChange),
     SCREEN_HANDLER(TfEdArticle, dsReusableArtStateChange), SCREEN_HANDLER(TfEdArticle, cdsPicturesAfterScroll),
     SCREEN_HANDLER(TfEdArticle, btnMenuClick), SCREEN_HANDLER(TfEdArticle, acRefreshReusableArtExecute),
     SCREEN_HANDLER(TfEdArticle, acRemoveReusableArtExecute), SCREEN_HANDLER(TfEdArticle, acReusableCancelExecute),
     SCREEN_HANDLER(TfEdArticle, dbgReusableArtDblClick), SCREEN_HANDLER(TfEdArticle, acLoadPicturesExecute),
     SCREEN_HANDLER(TfEdArticle, acClearPictureExecute), SCREEN_HANDLER(TfEdArticle, acSavePictureExecute),
     SCREEN_HANDLER(TfEdArticle, btnPreviousClick), SCREEN_HANDLER(TfEdArticle, btnNextClick),
     SCREEN_HANDLER(TfEdArticle, acSaleDiscountExecute), SCREEN_HANDLER(TfEdArticle, acPurchDiscountExecute),
     SCREEN_HANDLER(TfEdArticle, acCalcItemCostExecute), SCREEN_HANDLER(TfEdArticle, acUnitPriceHistoryExecute)});

TfEdArticle::~TfEdArticle() = default;

namespace {

// A new record counts as being edited too, so callers that test this before Edit() leave an insert
// in progress alone.
bool editing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

// A null field matches no name, and case is ignored.
bool named(TField *f, const char *name)
{
    return f && f->FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A missing column and a null value both read as 0, so callers cannot tell them from a real zero.
// The price formulas therefore test a divisor taken from here before they use it.
double num(TDataSet *d, const char *name)
{
    TField *f = d->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

QString str(TDataSet *d, const char *name)
{
    TField *f = d->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// A column the dataset lacks is skipped without an error.
void setNum(TDataSet *d, const char *name, double v)
{
    if (TField *f = d->FindField(QString::fromLatin1(name))) f->SetAsFloat(v);
}

// The raw bytes of a BLOB field as the dataset keeps them (one character a byte).
QByteArray blobBytes(TField *f)
{
    // A missing field and a null one both give an empty array, which the picture methods take as
    // "no picture".
    if (!f || f->IsNull()) return {};
    const QString s = f->AsString();
    QByteArray out;
    out.reserve(s.size());
    // Only the low byte of each character is kept, which undoes bytesAsBlob: U+00D8 gives back
    // byte 0xD8. No text codec may come between, or the picture's bytes would change.
    for (QChar c : s) out.append(char(c.unicode() & 0xff));
    return out;
}

// The reverse of blobBytes: every byte becomes one character from U+0000 to U+00FF, so the string
// is as long as the data.
QString bytesAsBlob(const QByteArray &b)
{
    QString s;
    s.reserve(b.size());
    for (char c : b) s.append(QChar(uchar(c)));
    return s;
}

}   // namespace

void TfEdArticle::AttachDynamicEvents(TDataSet *DS)
{
    // The base goes first, so for the fields below the handler assigned here is the one that stays
    // in OnChange.
    TfBaseEditMaster::AttachDynamicEvents(DS);
    try {
        // Only the item's own dataset gets these handlers; the side datasets keep what the base
        // gave them.
        if (DS != cdsMaster) return;
        if (TField *f = DS->FindField(QStringLiteral("ItemCategory_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdArticle::FieldItemCategoryOnChange);
        // All six share one handler, which looks at the field it is given to decide whether price
        // or profit is the one to recompute.
        for (const char *name : {"UnitPrice", "LastDirectCurrency_ID", "LastDirectCost", "Profit_percent",
                                 "PriceIncludesVAT", "PriceProfitCalculateType"})
            if (TField *f = DS->FindField(QString::fromLatin1(name)))
                f->OnChange = TFieldNotifyEvent([this](TField *s) { PriceProfitCalculate(s); });
        if (TField *f = DS->FindField(QStringLiteral("Blocked")))
            f->OnChange = TFieldNotifyEvent([this](TField *s) { FieldBlockedOnChange(s); });
        if (TField *f = DS->FindField(QStringLiteral("Measure_Id")))
            f->OnChange = TFieldNotifyEvent([this](TField *s) { MeasureIdOnChange(s); });
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdArticle.AttachDynamicEvents");
    }
}

// Keeps UnitPrice and Profit_percent in step. T is the field that was just changed, and the mode
// in PriceProfitCalculateType chooses the formula: 1 takes profit as a share of the net price, 2
// as a markup on the last direct cost, 3 as a markup on the unit cost. The value the user typed
// stays, and the other one is written.
void TfEdArticle::PriceProfitCalculate(TField *T)
{
    // The result is written to UnitPrice or Profit_percent, and both have this method as their
    // change handler. Without the flag the write would start a second calculation in the opposite
    // direction.
    if (pblInCalcField) return;
    pblInCalcField = true;
    // The destructor lowers the flag on every way out, including the exception thrown in mode 1. A
    // flag left up would stop all later recalculation on this card.
    struct TReset {
        bool &flag;
        ~TReset() { flag = false; }
    } reset{pblInCalcField};
    TDataSet *m = cdsMaster;
    if (!editing(m->State())) m->Edit();
    // The VAT of the item's posting groups when its price includes VAT.
    double vat = 0;
    // The rate is looked up only when the price includes VAT. Otherwise, or when no rate is found,
    // vat stays 0 and the factor below is 1.
    if (num(m, "PriceIncludesVAT") == 1 && DM && DM->GetServerMethods()) {
        Variant v;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("G_VATPostingSetup.Comp_Id"), QStringLiteral("="), Variant(str(m, "Comp_Id")))
                .And(QStringLiteral("G_VATPostingSetup.VATBus_PostingGroup"), QStringLiteral("="),
                     Variant(str(m, "VATBusPostGroup_Id")))
                .And(QStringLiteral("G_VATPostingSetup.VATProd_PostingGroup"), QStringLiteral("="),
                     Variant(str(m, "VATProdPostGroup_Id")));
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("G_VATPostingSetup"), QStringLiteral("VATpercent"),
                                                 filter, v, false) > 0 &&
            !v.IsNull())
            vat = v.ToDouble();
    }
    // F turns a net price into a gross one, and dividing by it goes back. With VAT of 20, F is 1.2
    // and a UnitPrice of 120 is 100 net.
    const double F = 1 + vat / 100;
    // The purchase currency's rate (1 unless the server gives exactly one row).
    double R = 1;
    if (DM && DM->GetServerMethods()) {
        // The lookup has its own try block, so an exception here leaves R at 1 and the calculation
        // still goes on.
        try {
            Variant v;
            const QString fields = QStringLiteral("dbo.fn_GetCurrRate(") + QuotedStr(str(m, "LastDirectCurrency_ID")) +
                QStringLiteral(",0,GETDATE())");
            // A rate of zero or below is not accepted, because C * R is later used as a divisor in
            // mode 2.
            if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Company"), fields,
                                                     FilterRows().Where(QStringLiteral("N_Company.id"),
                                                                        QStringLiteral("="),
                                                                        Variant(LocalData.CompanyID)),
                                                     v, false) == 1 &&
                !v.IsNull() && v.ToDouble() > 0)
                R = v.ToDouble();
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), "TfEdArticle.PriceProfitCalculate");
        }
    }
    // The inputs are read once, before anything is written, so each formula works on the values as
    // they were when the change arrived.
    const double P = num(m, "UnitPrice"), M = num(m, "Profit_percent"), C = num(m, "LastDirectCost"),
                 U = num(m, "UnitCost");
    auto any = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (named(T, n)) return true;
        return false;
    };
    // A null or unknown mode reaches the default branch and leaves price and profit as they are.
    switch (int(num(m, "PriceProfitCalculateType"))) {
    case 1:
        // A known price wins here: it stays and the profit is recomputed. The test for P also
        // guards the division by P / F. With a price of zero, the cost and mode changes fall
        // through to the next branch, which works out a price instead.
        if (any({"UnitPrice", "LastDirectCost", "PriceIncludesVAT", "PriceProfitCalculateType",
                 "LastDirectCurrency_ID"}) &&
            P != 0) {
            // With P = 120, F = 1.2, C = 80 and R = 1 the net price is 100, and (100 - 80) / 100 *
            // 100 gives a profit of 20%.
            setNum(m, "Profit_percent", (P / F - C * R) / (P / F) * 100);
        } else if (any({"Profit_percent", "PriceProfitCalculateType", "LastDirectCost", "LastDirectCurrency_ID"})) {
            // Profit is a share of the price in this mode, so at 100% the divisor 100 - M would be
            // zero, and above that the price would turn negative.
            if (M >= 100)
                throw Exception(MessageTextOr(QStringLiteral("err_InvalideProfitPercent"),
                                              QStringLiteral("Печалба% трябва да е по-малка от 100%.")));
            // The inverse of the formula above: C = 80, M = 20, R = 1 and F = 1.2 give 80 * 100 /
            // 80 * 1.2 = 120.
            setNum(m, "UnitPrice", M != 0 ? C * 100 * R / (100 - M) * F : C * R * F);
        }
        break;
    case 2:
        // Here profit is a markup on cost, so the same goods show another percentage than in mode
        // 1. C = 80, M = 25, R = 1 and F = 1.2 give a price of 80 * 1.25 * 1.2 = 120. In the other
        // direction 120 / 1.2 = 100, and (100 - 80) / 80 * 100 = 25. With a cost of zero a typed
        // price leaves the profit untouched, as there is nothing to divide by.
        if (any({"Profit_percent", "LastDirectCost", "PriceIncludesVAT", "PriceProfitCalculateType",
                 "LastDirectCurrency_ID"}))
            setNum(m, "UnitPrice", C * R * (M / 100 + 1) * F);
        else if (named(T, "UnitPrice") && C != 0)
            setNum(m, "Profit_percent", (P / F - C * R) / (C * R) * 100);
        break;
    case 3:
        // The same markup as in mode 2, but taken from UnitCost and without the currency rate R. U
        // = 50, M = 10 and F = 1.2 give 50 * 1.1 * 1.2 = 66.
        if (any({"Profit_percent", "UnitCost", "PriceIncludesVAT", "PriceProfitCalculateType"}))
            setNum(m, "UnitPrice", U * (M / 100 + 1) * F);
        else if (named(T, "UnitPrice") && U != 0)
            setNum(m, "Profit_percent", (P / F - U) / U * 100);
        break;
    default:
        break;
    }
}

void TfEdArticle::FieldBlockedOnChange(TField *Sender)
{
    try {
        TDataSet *m = cdsMaster;
        // A null value counts as not blocked.
        const bool blocked = Sender && !Sender->IsNull() && Sender->AsInteger() != 0;
        if (blocked) {
            // The block is stamped with the current user and time. The reason is left for the user
            // to write.
            if (TField *f = m->FindField(QStringLiteral("BlockUser_Id"))) f->SetAsString(LocalData.UserId);
            if (TField *f = m->FindField(QStringLiteral("BlockDate"))) f->SetAsDateTime(Now());
        } else {
            // Lifting the block also removes the reason, so a later block starts with an empty
            // one.
            for (const char *name : {"BlockUser_Id", "BlockReason", "BlockDate"})
                if (TField *f = m->FindField(QString::fromLatin1(name))) f->Clear();
        }
        // Called as a plain method here to make the reason editor writable or read-only at once,
        // to match the new value.
        cdsMasterAfterOpen(m);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdArticle.FieldBlockedOnChange");
    }
}

void TfEdArticle::cdsMasterAfterOpen(TDataSet *DataSet)
{
    // The reason can be written only while the item is blocked.
    const TFieldLine *line = FieldLine(QStringLiteral("BlockReason"));
    // When the field has no line on the screen, or its editor is not an edit control, memo is null
    // and nothing is changed.
    if (auto *memo = line ? dynamic_cast<TCustomEdit *>(line->Editor) : nullptr)
        memo->SetReadOnly(num(DataSet, "Blocked") != 1);
}

// The base unit has its chooser: a unit typed is looked up by the chooser, and one rubbed out is only cleared there,
// both under the screen's field-change flag that the stock guard skips; so the guard is run here when the chooser's
// handling did not run it.
void TfEdArticle::FieldOnChange(TField *Sender)
{
    // True only for a change that does not come from inside another field-change handler.
    const bool outer = !pblInFieldChange;
    // m_unitChecks goes up each time MeasureIdOnChange gets past its entry test. An unchanged
    // count after the base call means that the guard has not run for this change.
    const int checks = m_unitChecks;
    TfBaseEditMaster::FieldOnChange(Sender);
    // Each part is needed: a nested call is left to the outer one, a guard that has already run is
    // not repeated so the user does not get the same message twice, and other fields than
    // Measure_Id are let through.
    if (outer && !pblInFieldChange && m_unitChecks == checks && Sender && cdsMaster &&
        Sender == cdsMaster->FindField(QStringLiteral("Measure_Id")))
        MeasureIdOnChange(Sender);
}

// Guards a change of the base unit in two steps. While the item has stock the old unit is put
// back; otherwise the change stands, and the user is only told when other units of the item need
// their ratios corrected.
void TfEdArticle::MeasureIdOnChange(TField *Sender)
{
    // Under the flag the method does nothing and does not count itself. FieldOnChange and
    // ProcessSelectedRecords rely on that to find out that they must run it themselves.
    if (pblInFieldChange || !Sender) return;
    // Counted before the checks, so a run that ends early, for instance without a server
    // connection, still counts as done.
    ++m_unitChecks;
    // Putting the old unit back further down is itself a change of the field. The flag keeps it
    // from starting this check again.
    pblInFieldChange = true;
    struct TReset {
        bool &flag;
        ~TReset() { flag = false; }
    } reset{pblInFieldChange};
    if (!DM || !DM->GetServerMethods()) return;
    const QString item = str(cdsMaster, "Id");
    Variant stock;
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("G_LItemEntry_0.SLevel"), QStringLiteral("="), Variant(2))
            .And(QStringLiteral("G_LItemEntry_0.fComp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
            .And(QStringLiteral("G_LItemEntry_0.fBusinessGroup_Id"), QStringLiteral("="), Variant(QString()))
            .And(QStringLiteral("G_LItemEntry_0.fPostingdate"), QStringLiteral("="),
                 Variant(QStringLiteral("17530101")))
            .And(QStringLiteral("G_LItemEntry_0.fItem_id"), QStringLiteral("="), Variant(item));
    // The change is refused only when exactly one row comes back with a quantity above zero. No
    // row, a null, a zero or a negative quantity lets it pass.
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("G_LItemEntry_0"), QStringLiteral("sQuantity"), filter,
                                             stock, false) == 1 &&
        !stock.IsNull() && stock.ToDouble() > 0) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_CanNotChangeArticleMeasureId"),
                                   QStringLiteral("Не може да променяте мерната единица на артикул за който има "
                                                  "наличност.")),
                     mtError, MsgButtons({mbOK}), HelpContext());
        // OldValue brings back the unit from before the edit, and the return skips the second
        // check, which makes sense only for a unit that was really changed.
        Sender->SetValue(Sender->OldValue());
        return;
    }
    Variant count;
    // The filter leaves out the newly chosen unit. An item with rows for units A and B that is
    // switched to A therefore counts 1.
    const Variant units =
        FilterRows()
            .Where(QStringLiteral("R_ItemUnitOfMeasure.Comp_id"), QStringLiteral("="), Variant(LocalData.CompanyID))
            .And(QStringLiteral("R_ItemUnitOfMeasure.Measure_Id"), QStringLiteral("<>"), Variant(Sender->AsString()))
            .And(QStringLiteral("R_ItemUnitOfMeasure.Item_Id"), QStringLiteral("="), Variant(item));
    // COUNT gives one row even when nothing matches, so the row count alone says nothing and the
    // number itself is tested too. The message only informs; the new unit stays.
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("R_ItemUnitOfMeasure"),
                                             QStringLiteral("COUNT(Id) as ID"), units, count, false) == 1 &&
        count.ToInt() > 0)
        MessageDlgEx(MessageTextOr(QStringLiteral("msg_MastChekArticleUnitOfMeasure"),
                                   QStringLiteral("Артикулът има зададени допълнителни мерки.\r\nКоригирайте "
                                                  "отношенията с основната мярка.")),
                     mtConfirmation, MsgButtons({mbOK}), HelpContext());
}

// Copies the category's three default posting groups to the item. They replace what the item
// already had, including values typed by hand.
void TfEdArticle::FieldItemCategoryOnChange(TField *Sender)
{
    try {
        if (!Sender || !DM || !DM->GetServerMethods()) return;
        Variant v;
        // Three columns are asked for at once, so a usable answer is an array. With no row or a
        // single value the item keeps its groups.
        if (DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("N_ItemCategory"),
                QStringLiteral("Def_Gen_Prod_PostingGroup,Def_Inventory_PostingGroup,Def_VATProd_PostingGroup"),
                FilterRows()
                    .Where(QStringLiteral("N_ItemCategory.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
                    .And(QStringLiteral("N_ItemCategory.Id"), QStringLiteral("="), Variant(Sender->AsString())),
                v, false) < 1 ||
            !VarIsArray(v))
            return;
        const int lo = VarArrayLowBound(v);
        // The order must follow the column list of the request above: general, inventory, VAT.
        // Swapping two names would put a group into the wrong field without any error.
        const char *targets[] = {"GenProdPostGroup_Id", "InventoryPostGroup_Id", "VATProdPostGroup_Id"};
        for (int i = 0; i < 3; ++i)
            if (TField *f = cdsMaster->FindField(QString::fromLatin1(targets[i]))) f->SetValue(v[lo + i]);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdArticle.FieldItemCategoryOnChange");
    }
}

void TfEdArticle::cdsMasterAfterInsert(TDataSet *DataSet)
{
    // The company is filled in before the server test, so a new item gets it even when the
    // template lookup cannot run. A company that is already set is kept.
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
    if (!DM || !DM->GetServerMethods()) return;
    try {
        Variant v;
        // The template is taken only when the company's setup gives exactly one row and the value
        // is not empty. Otherwise the field keeps what it had.
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("C_CompanySetup"), QStringLiteral("ItemTemplate_Id"),
                                                 FilterRows().Where(QStringLiteral("C_CompanySetup.Id"),
                                                                    QStringLiteral("="), Variant(LocalData.CompanyID)),
                                                 v, false) == 1 &&
            !VarToStr(v).isEmpty())
            if (TField *f = DataSet->FindField(QStringLiteral("ItemTemplate_Id"))) f->SetAsString(VarToStr(v));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdArticle.cdsMasterAfterInsert");
    }
}

// Loads one of the card's datasets by its position in pblUsedCDS; this card uses 1 for the
// replaceable items and 2 for the pictures. The result is false when the position is past the end,
// there is no connection or the request fails.
bool TfEdArticle::loadDataSet(int Index, const Variant &Filter)
{
    if (Index >= pblUsedCDS.size() || !DM || !DM->ServerCalls()) return false;
    TCDSOptions &e = pblUsedCDS[Index];
    Variant descr;
    // Zero means success. The open dataset has not been touched up to here, so a failed request
    // leaves the old rows in place.
    if (DM->ServerCalls()->RequestData(401, Index, e.ProviderName, Filter, QString(), Variant::Null(), descr, 1) != 0)
        return false;
    if (e.CDS->Active()) e.CDS->Close();
    // The new description is stored between Close and Open, so it is already in place when the
    // dataset opens.
    e.vFieldsDescr = descr;
    e.CDS->Open();
    return true;
}

void TfEdArticle::loadPictures()
{
    try {
        // GetAllFilter joins the item condition with the screen's other filters. A failed load is
        // thrown as an exception and caught below, so callers such as acSaveExecute carry on and
        // do not learn of it.
        if (!loadDataSet(2,
                         GetAllFilter(ItemCommands::ItemRow(QStringLiteral("N_Item_Pictures.Item_Id"),
                                                            Variant(str(cdsMaster, "Id"))),
                                      Variant::Null())))
            throw Exception(MessageTextOr(QStringLiteral("err_NoSQL_Found"),
                                          QStringLiteral("В базата не е намерена SQL заявка за тази форма!")));
        showPicture();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdArticle.loadPictures");
    }
}

TModalResult TfEdArticle::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                     const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                     const TDefaultValues &DefValues, const Variant &Params)
{
    // The base opens the item, and only then can its text and pictures be looked up, since both
    // depend on the current row of cdsMaster.
    const TModalResult r =
        TfBaseEditMaster::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, DefValues, Params);
    // A card just shown has no unsaved change to its replaceable items, even if the same form
    // object was used for another item before.
    bReusable = false;
    if (cdsMaster && cdsMaster->Active()) {
        cdsMasterAfterOpen(cdsMaster);
        // Does nothing until FormShow has created the editor, which then loads the text itself.
        // The two can thus come in either order.
        loadDescription();
        loadPictures();
    }
    return r;
}

int TfEdArticle::GetOwnerData(Variant &OwnerData)
{
    // The card offers no owner data: the value is Null and the result 0.
    OwnerData = Variant::Null();
    return 0;
}

// ---- e-shop description ------------------------------------------------------------------------------------------

void TfEdArticle::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    // The screen can be shown more than once, but the editor is created only the first time.
    if (prveShopDescr) return;
    try {
        // The editor lives on the e-shop page as part of the card: no border, no buttons of its own.
        prveShopDescr = New<TfRTFEditorSelector>(this);
        prveShopDescr->Embed(peShopDescription);
        loadDescription();
        // Connected after the first load, so that filling the editor does not count as typing and
        // put the item in edit.
        prveShopDescr->OnChange = TNotifyEvent(this, &TfEdArticle::RichEditOnChange);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdArticle.FormShow");
    }
}

void TfEdArticle::loadDescription()
{
    if (!prveShopDescr) return;
    TField *f = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("RTFDescription")) : nullptr;
    // With no item open, no such field or a null value the editor is emptied, so the text of the
    // previous item does not stay on the screen.
    prveShopDescr->Set_RichText(f && !f->IsNull() ? RtfBytesOf(f->AsString()) : QByteArray());
    // Cleared after the text is set, because from here on the editor and the stored text agree.
    // acSaveExecute writes the text back only when this flag is up.
    m_descriptionChanged = false;
}

void TfEdArticle::RichEditOnChange(TObject *Sender)
{
    // The flag is raised before the item is put in edit, so the change is remembered even when
    // that step fails.
    m_descriptionChanged = true;
    SetCdsState(Sender);
}

void TfEdArticle::SetCdsState(TObject *)
{
    try {
        if (cdsMaster && cdsMaster->Active() && !editing(cdsMaster->State())) {
            // An empty dataset has no row to edit, so typing starts a new item instead.
            if (cdsMaster->IsEmpty())
                acInsertRecordExecute(this);
            else
                cdsMaster->Edit();
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdArticle.SetCdsState");
    }
}

// The order of the steps matters: the code is cleaned, the replaceable group is stored, a number
// is drawn if the code is empty, the e-shop text is copied, and then the base saves the item with
// all of that in it. Whatever is reloaded afterwards waits until the item has left the edit state,
// which shows that the save went through.
void TfEdArticle::acSaveExecute(TObject *Sender)
{
    TDataSet *m = cdsMaster;
    // The characters the company forbids in item codes are taken out of the code.
    if (TField *id = m->FindField(QStringLiteral("Id")); id && editing(m->State())) {
        const QString items = MessageTextOr(QStringLiteral("c_ItemProhibitedCharacters"), QString());
        QString code = id->AsString();
        const QString before = code;
        // The list is split at "~" and every remaining character is removed from the code. With
        // the list "#~%" the code "A#1%" becomes "A1". The separator "~" itself can never be
        // forbidden this way.
        for (const QString &part : items.split(QLatin1Char('~'), Qt::SkipEmptyParts))
            for (QChar c : part) code.remove(c);
        // Written back only when something was removed, so a correct code is not marked as
        // changed.
        if (code != before) id->SetAsString(code);
    }
    m_reusableSaved = false;
    if (cdsReusableArt->Active() && cdsReusableArt->RecordCount() > 0 && bReusable) {
        // A failed group save stops the whole save, and the item stays in edit with its changes.
        // The call must come before the base save, since it may give the item a new
        // ReusableGroup_Id that has to be stored with it.
        if (!ReusableSaveExecute(Sender)) return;
        m_reusableSaved = true;
    }
    if (TField *id = m->FindField(QStringLiteral("Id"));
        id && id->AsString().trimmed().isEmpty() && DM && DM->GetServerMethods()) {
        QString no;
        // The number is drawn after the clean-up, so a code made up only of forbidden characters
        // gets one too. Any result but 0 leaves the code empty for the base save to deal with.
        if (DM->GetServerMethods()->GetNextSerieNo(str(m, "Series_Id"), LocalData.BGId, no) == 0) id->SetAsString(no);
    }
    // The e-shop text goes with the item as RTF and as HTML. An untouched text is not rewritten, so a stored text
    // with parts the editor cannot show keeps them.
    if (!pblIsImport && prveShopDescr && m_descriptionChanged && m->Active()) {
        // The fields can be written only while the item is in edit, so that state is made sure of
        // first.
        SetCdsState(Sender);
        if (TField *f = m->FindField(QStringLiteral("eShopDescription"))) f->SetAsString(prveShopDescr->Get_htmltext());
        if (TField *f = m->FindField(QStringLiteral("RTFDescription")))
            f->SetAsString(QString::fromLatin1(prveShopDescr->Get_RichText()));
    }
    TfBaseEditMaster::acSaveExecute(Sender);
    // If the base leaves the item in edit, the flag stays up and the next save writes the text
    // again.
    if (!editing(m->State())) m_descriptionChanged = false;
    // The rows are read again so that the list shows the group as the server now has it.
    if (m_reusableSaved && !editing(m->State())) acRefreshReusableArtExecute(Sender);
    if (cdsPictures->Active() && !editing(m->State())) loadPictures();
}

void TfEdArticle::acCancelExecute(TObject *Sender)
{
    TfBaseEditMaster::acCancelExecute(Sender);
    // If the base has left the item in edit, the typed text is kept. Otherwise the editor goes
    // back to the stored text, which also lowers the changed flag.
    if (!editing(cdsMaster->State())) loadDescription();
    // ChangeCount covers rows that were posted locally or deleted but not yet stored. Their
    // dataset is no longer in an edit state, so the first test alone would miss them.
    if (cdsReusableArt->Active() && (editing(cdsReusableArt->State()) || cdsReusableArt->ChangeCount() > 0))
        cdsReusableArt->CancelUpdates();
    if (cdsPictures->Active() && (editing(cdsPictures->State()) || cdsPictures->ChangeCount() > 0)) {
        cdsPictures->CancelUpdates();
        // Undoing the changes may bring back or remove rows, so the image is drawn again from the
        // current one.
        showPicture();
    }
}

void TfEdArticle::acDeleteRecordExecute(TObject *Sender)
{
    // On the replaceable items page, delete takes rows out of the group. Without this branch the
    // same button would go on to delete the item itself.
    if (pcMaster && pcMaster->ActivePage() && pcMaster->ActivePage()->Name() == QLatin1String("tsReusableArt")) {
        acRemoveReusableArtExecute(Sender);
        return;
    }
    TfBaseEditMaster::acDeleteRecordExecute(Sender);
}

void TfEdArticle::acRefreshExecute(TObject *Sender)
{
    TfBaseEditMaster::acRefreshExecute(Sender);
    // While the item is still in edit the typed text is left alone, as loading would overwrite it.
    if (!editing(cdsMaster->State())) loadDescription();
    if (cdsPictures->Active()) loadPictures();
}

void TfEdArticle::pcMasterChange(TObject *Sender)
{
    TfBaseEditMaster::pcMasterChange(Sender);
    // Loaded on the first visit only. Coming back to the page finds the dataset active and keeps
    // removals that are not yet saved.
    if (pcMaster->ActivePage() && pcMaster->ActivePage()->Name() == QLatin1String("tsReusableArt") &&
        !cdsReusableArt->Active())
        acRefreshReusableArtExecute(Sender);
}

// ---- pictures ----------------------------------------------------------------------------------------------------

void TfEdArticle::showPicture()
{
    // A closed or empty dataset ends up as an empty array, the same as a row without a picture, so
    // one branch below serves all three.
    const QByteArray bytes = cdsPictures->Active() && !cdsPictures->IsEmpty()
        ? blobBytes(cdsPictures->FindField(QStringLiteral("Picture")))
        : QByteArray();
    if (bytes.isEmpty()) {
        m_pictureDecoded = false;
        dbiPicture->Clear();
        lbPicture->SetCaption(QString());
        return;
    }
    // The bytes are tested before they reach the image control, and the result is kept in
    // m_pictureDecoded.
    m_pictureDecoded = PictureDecodes(bytes);
    if (m_pictureDecoded) {
        dbiPicture->SetPictureData(bytes);
        // The caption gives position and total, so the second of five pictures reads "2 от 5".
        lbPicture->SetCaption(QStringLiteral("%1 от %2").arg(cdsPictures->RecNo()).arg(cdsPictures->RecordCount()));
    } else {
        dbiPicture->SetPictureData(PicturePlaceholder(160, 120));
        lbPicture->SetCaption(
            QStringLiteral("Снимката не може да бъде показана (%1 байта са запазени).").arg(bytes.size()));
    }
}

void TfEdArticle::cdsPicturesAfterScroll(TDataSet *)
{
    showPicture();
}

void TfEdArticle::dsPicturesStateChange(TObject *)
{
    // Only a picture row that goes into edit or insert matters, for instance when the default box
    // is ticked, and only while the item is not in edit yet. The item then follows, so the change
    // can be saved or cancelled with the card.
    if (!cdsPictures->Active() || !editing(cdsPictures->State()) || editing(cdsMaster->State())) return;
    try {
        if (cdsMaster->IsEmpty())
            acInsertRecordExecute(this);
        else
            cdsMaster->Edit();
    } catch (const std::exception &e) {
        // When the item cannot be edited, the picture change must not stay behind alone.
        // Cancelling the card also drops the pending picture changes.
        acCancelExecute(this);
        MessageDlgEx(QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), HelpContext());
    }
}

void TfEdArticle::acLoadPicturesExecute(TObject *)
{
    TOpenDialog dlg(this);
    dlg.SetFilter(
        QStringLiteral("ALL(*.jpeg, *.jpg, *.png, *.gif, *.ico, *.bmp, *.wmf, *.emf)|*.jpeg;*.jpg;*.png;*.gif;"
                       "*.ico;*.bmp;*.wmf;*.emf|JPEG(*.jpeg, *.jpg)|*.jpeg;*.jpg|PNG(*.png)|*.png|"
                       "GIF(*.gif)|*.gif|ICO(*.ico)|*.ico|BMP(*.bmp)|*.bmp|WMF(*.wmf)|*.wmf|EMF(*.emf)|*.emf"));
    if (!dlg.Execute()) return;
    QFile file(dlg.FileName());
    if (!file.open(QIODevice::ReadOnly)) {
        MessageDlgEx(QStringLiteral("Файлът „%1“ не може да бъде прочетен.").arg(dlg.FileName()), mtError,
                     MsgButtons({mbOK}), HelpContext());
        return;
    }
    // The file is stored byte for byte, with no check of its format. showPicture finds out later
    // whether it can be drawn.
    const QByteArray bytes = file.readAll();
    if (!cdsPictures->Active()) loadPictures();
    // Append puts the dataset in the insert state, and through dsPicturesStateChange that also
    // puts the item in edit.
    cdsPictures->Append();
    // The row is tied to the item by its current code, the same value by which loadPictures finds
    // the pictures again.
    cdsPictures->FieldByName(QStringLiteral("Item_Id"))->SetAsString(str(cdsMaster, "Id"));
    cdsPictures->FieldByName(QStringLiteral("Picture"))->SetAsString(bytesAsBlob(bytes));
    cdsPictures->Post();
    showPicture();
}

void TfEdArticle::acClearPictureExecute(TObject *)
{
    if (!cdsPictures->Active() || cdsPictures->IsEmpty()) return;
    // A row whose picture is already empty is left where it is.
    if (blobBytes(cdsPictures->FindField(QStringLiteral("Picture"))).isEmpty()) return;
    // Deleting does not take the dataset through an edit state, so dsPicturesStateChange would not
    // react. The item is therefore put in edit here, before the row goes.
    if (!editing(cdsMaster->State())) cdsMaster->Edit();
    cdsPictures->Delete();
    // Another row is now current, or none, so the image has to be drawn again.
    showPicture();
}

void TfEdArticle::acSavePictureExecute(TObject *)
{
    if (!cdsPictures->Active() || cdsPictures->IsEmpty()) return;
    const QByteArray bytes = blobBytes(cdsPictures->FindField(QStringLiteral("Picture")));
    if (bytes.isEmpty()) return;
    TSaveDialog dlg(this);
    dlg.SetFilter(
        QStringLiteral("JPEG(*.jpeg, *.jpg)|*.jpeg;*.jpg|ICO(*.ico)|*.ico|BMP(*.bmp)|*.bmp|WMF(*.wmf)|*.wmf"));
    if (!dlg.Execute()) return;
    // The order follows the filter list of the dialog above and the formats array below. A new
    // file type must be added at the same position in all three.
    static const char *exts[] = {".jpg", ".ico", ".bmp", ".wmf"};
    // FilterIndex counts from 1, so the choice 3 gives k = 2 and ".bmp". A value outside 1 to 4
    // falls back to the first entry, JPEG.
    const int k = dlg.FilterIndex() >= 1 && dlg.FilterIndex() <= 4 ? dlg.FilterIndex() - 1 : 0;
    const QString name = dlg.FileName() + QString::fromLatin1(exts[k]);
    // The stored bytes are written as they are kept; a picture in another format is converted when it decodes.
    bool ok = false;
    // WMF has no format to convert to, so its entry is null and the stored bytes are written
    // unchanged.
    static const char *formats[] = {"JPG", "ICO", "BMP", nullptr};
    // Conversion needs both a picture that decodes and a target format. In all other cases the raw
    // bytes go to the file, whatever their real format is.
    if (PictureDecodes(bytes) && formats[k]) {
        ok = SavePictureAs(bytes, name, formats[k]);
    } else {
        QFile f(name);
        // A partly written file counts as a failure too, since the number of bytes written must
        // equal the picture's size.
        ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    if (!ok)
        MessageDlgEx(
            MessageTextOr(QStringLiteral("c_UnSuccessfulFileSave"), QStringLiteral("Файлът не може да бъде записан.")),
            mtError, MsgButtons({mbOK}), HelpContext());
}

void TfEdArticle::btnNextClick(TObject *)
{
    if (!cdsPictures->Active() || cdsPictures->IsEmpty()) return;
    // RecNo counts from 1, so the last of three pictures has number 3 and the next click wraps
    // round to the first.
    if (cdsPictures->RecNo() >= cdsPictures->RecordCount())
        cdsPictures->First();
    else
        cdsPictures->Next();
    showPicture();
}

void TfEdArticle::btnPreviousClick(TObject *)
{
    if (!cdsPictures->Active() || cdsPictures->IsEmpty()) return;
    // The mirror of btnNextClick: from the first picture the button goes to the last.
    if (cdsPictures->RecNo() <= 1)
        cdsPictures->Last();
    else
        cdsPictures->Prior();
    showPicture();
}

// ---- commands ----------------------------------------------------------------------------------------------------

void TfEdArticle::btnMenuClick(TObject *Sender)
{
    // The last choice has no test of its own, so every sender other than the sales and delivery
    // buttons gets the item menu.
    TPopupMenu *menu = Sender == btnSales ? pSales : Sender == btnDelivery ? pDelivery : pArticle;
    auto *button = dynamic_cast<TControl *>(Sender);
    // The menu opens under the button's lower left corner; a sender that is not a control gives
    // the screen's corner instead.
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    menu->Popup(at.X, at.Y);
}

void TfEdArticle::acSaleDiscountExecute(TObject *)
{
    // The filter comes from the item as it stands on the card now, including changes not yet
    // saved, since it is read from cdsMaster.
    ItemCommands::Open(this, 620, ItemCommands::DiscountLevelFilter(cdsMaster, QStringLiteral("OR")), Variant::Null(),
                       QStringLiteral("Code"), cdsMaster);
}

void TfEdArticle::acPurchDiscountExecute(TObject *)
{
    ItemCommands::Open(this, 720, ItemCommands::DiscountLevelFilter(cdsMaster, QStringLiteral(" OR")), Variant::Null(),
                       QStringLiteral("Code"), cdsMaster);
}

void TfEdArticle::acCalcItemCostExecute(TObject *)
{
    // Neither filter nor restriction is given; form 2660 gets the item through cdsMaster alone.
    ItemCommands::Open(this, 2660, Variant::Null(), Variant::Null(), QString(), cdsMaster, true);
}

void TfEdArticle::acUnitPriceHistoryExecute(TObject *)
{
    // Item and company are passed as the restriction and not as the filter, which stays null in
    // the call below.
    const Variant restrict =
        FilterRows()
            .Where(QStringLiteral("N_ItemUnitPriceHistory.Item_Id"), QStringLiteral("="), Variant(str(cdsMaster, "Id")))
            .And(QStringLiteral("N_ItemUnitPriceHistory.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID));
    ItemCommands::Open(this, 4130, Variant::Null(), restrict, QString(), cdsMaster);
}

// ---- reusable items ----------------------------------------------------------------------------------------------

void TfEdArticle::acRefreshReusableArtExecute(TObject *)
{
    try {
        // AND binds before OR, so the conditions read: (the group is set and equals this item's
        // group) or the code is this item's own. The own item is thus asked for even when it
        // belongs to no group, and the list then has at least that row to start from.
        const Variant filter = Variant(TVariantArray{
            Variant(TVariantArray{Variant(QStringLiteral("N_Item.ReusableGroup_Id")),
                                  Variant(QStringLiteral(" IS NOT NULL ")), Variant(QString()),
                                  Variant(QStringLiteral("AND"))}),
            Variant(TVariantArray{Variant(QStringLiteral("N_Item.ReusableGroup_Id")), Variant(QStringLiteral("=")),
                                  Variant(str(cdsMaster, "ReusableGroup_Id")), Variant(QStringLiteral("OR"))}),
            Variant(TVariantArray{Variant(QStringLiteral("N_Item.Id")), Variant(QStringLiteral("=")),
                                  Variant(str(cdsMaster, "Id")), Variant(QString())})});
        // The result is not looked at: after a failed request the rows that were there before stay
        // on the screen.
        loadDataSet(1, filter);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdArticle.acRefreshReusableArtExecute");
    }
}

void TfEdArticle::acRemoveReusableArtExecute(TObject *)
{
    if (!cdsReusableArt->Active() || cdsReusableArt->IsEmpty()) return;
    const QString own = str(cdsMaster, "Id");
    // Standing on the card's own item removes nothing, whatever rows are marked.
    if (str(cdsReusableArt, "Id").compare(own, Qt::CaseInsensitive) == 0) return;
    // The right is that of detail dataset 1, the replaceable items, and not the right to delete
    // the item. The user SYSADMIN may remove rows without it.
    const TDetailCDSRights rights = GetDetailCDSRight(1);
    if (!(rights & drDelete) && LocalData.UserId.compare(QLatin1String("SYSADMIN"), Qt::CaseInsensitive) != 0)
        throw Exception(MessageTextOr(QStringLiteral("err_DeleteNotAllowed"),
                                      QStringLiteral("Забранено е изтриването на записи за форма с код : %s"))
                            .replace(QStringLiteral("%s"), QString::number(pblForm_Id)) +
                        QStringLiteral("\r\n") +
                        MessageTextOr(QStringLiteral("inf_CallSystemAdministrator"),
                                      QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на "
                                                     "проблема!")));
    // Keeps the field-change handlers quiet while rows move and disappear. The guard below lowers
    // the flag again even if a deletion throws.
    pblInFieldChange = true;
    struct TReset {
        bool &flag;
        ~TReset() { flag = false; }
    } reset{pblInFieldChange};
    const int marked = dbgReusableArt->SelectedCount();
    // With nothing marked the current row goes. The check above has already made sure that it is
    // not the card's own item.
    if (marked == 0) {
        cdsReusableArt->Delete();
    } else {
        // The codes are collected first and the rows deleted afterwards, because deleting during
        // the walk could leave later bookmarks without their rows. The card's own item is skipped
        // even when it is marked.
        QStringList ids;
        for (int i = 0; i < marked; ++i) {
            cdsReusableArt->GotoBookmark(dbgReusableArt->SelectedBookmark(i));
            if (str(cdsReusableArt, "Id").compare(own, Qt::CaseInsensitive) != 0) ids << str(cdsReusableArt, "Id");
        }
        // The marks are dropped before the deletion, so none of them points to a row that is gone.
        dbgReusableArt->UnselectAll();
        // Each row is looked up again by its code, as deleting the one before has moved the
        // current position.
        for (const QString &id : ids)
            if (cdsReusableArt->Locate(QStringLiteral("Id"), Variant(id), {})) cdsReusableArt->Delete();
    }
    // A deletion does not bring the dataset into an edit state, so dsReusableArtStateChange does
    // not raise this flag. Without it acSaveExecute would skip the group.
    bReusable = true;
    if (!editing(cdsMaster->State())) cdsMaster->Edit();
}

void TfEdArticle::acReusableCancelExecute(TObject *)
{
    if (cdsReusableArt->Active()) cdsReusableArt->CancelUpdates();
}

void TfEdArticle::dsReusableArtStateChange(TObject *)
{
    // The event also comes when the dataset opens, closes or returns to browsing; only edit and
    // insert count as a change.
    if (!cdsReusableArt->Active() || !editing(cdsReusableArt->State())) return;
    // Raised before the item's state is tested, so the group is saved even when the item was in
    // edit already.
    bReusable = true;
    if (editing(cdsMaster->State())) return;
    try {
        cdsMaster->Edit();
    } catch (const std::exception &e) {
        // If the item cannot go into edit, the change to the list is taken back with the rest of
        // the card, and only then is the reason shown.
        acCancelExecute(this);
        MessageDlgEx(QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), HelpContext());
    }
}

void TfEdArticle::dbgReusableArtDblClick(TObject *)
{
    // A double click chooses a row only when the card was opened for a selection; otherwise it
    // does nothing.
    if (pblShowOption.Contains(so_SelectSingle) || pblShowOption.Contains(so_SelectMulty)) acSelect->Execute();
}

bool TfEdArticle::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                         bool inSelectWithoutClose)
{
    // A base unit chosen in its list meets the stock guard: the chooser writes the field while the screen's
    // field-change flag is set, which the guard's own handler skips.
    TField *unit = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Measure_Id")) : nullptr;
    // The unit is remembered as text before the base writes the selection, so that a real change
    // can be told from choosing the same unit again.
    const QString before = unit ? unit->AsString() : QString();
    const int checks = m_unitChecks;
    const bool r = TfBaseEditMaster::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectWithoutClose);
    // The guard runs here only if the unit has changed and no check has run during the base call.
    if (unit && m_unitChecks == checks && unit->AsString() != before) {
        const bool kept = pblInFieldChange;
        // MeasureIdOnChange returns at once while the flag is up, so it is lowered for this one
        // call. The method leaves it lowered at its end, so the earlier value is put back
        // afterwards.
        pblInFieldChange = false;
        MeasureIdOnChange(unit);
        pblInFieldChange = kept;
    }
    // Runs after the base has handled the selection, because it works from the current row of
    // cdsReusableArt.
    if (inShowOption.Contains(so_ReusableArticles)) AddReusableArt();
    return r;
}

// Brings in the other members of the chosen item's group. If the chosen item shares a group with
// two more items, those two are added as well, unless they are already listed.
void TfEdArticle::AddReusableArt()
{
    pblInFieldChange = true;
    struct TReset {
        bool &flag;
        ~TReset() { flag = false; }
    } reset{pblInFieldChange};
    try {
        if (!cdsReusableArt->Active() || !DM || !DM->GetServerMethods()) return;
        // A row still being entered is posted first, so that it is part of the list and Locate can
        // find it below.
        if (editing(cdsReusableArt->State())) cdsReusableArt->Post();
        const QString group = str(cdsReusableArt, "ReusableGroup_Id");
        const QString id = str(cdsReusableArt, "Id");
        // Asks for items of this company with the same group, leaving out the chosen item itself.
        const Variant filter = Variant(TVariantArray{
            Variant(TVariantArray{Variant(QStringLiteral("N_Item.REUSABLEGROUP_ID")),
                                  Variant(QStringLiteral(" IS NOT NULL ")), Variant(QString()),
                                  Variant(QStringLiteral("AND"))}),
            Variant(TVariantArray{Variant(QStringLiteral("N_Item.REUSABLEGROUP_ID")), Variant(QStringLiteral("=")),
                                  Variant(group), Variant(QStringLiteral("AND"))}),
            Variant(TVariantArray{Variant(QStringLiteral("N_Item.Comp_Id")), Variant(QStringLiteral("=")),
                                  Variant(LocalData.CompanyID), Variant(QStringLiteral("AND"))}),
            Variant(TVariantArray{Variant(QStringLiteral("N_Item.ID")), Variant(QStringLiteral("<>")), Variant(id),
                                  Variant(QString())})});
        Variant rows;
        // The group is tested first, so an item without one causes no request and brings no others
        // with it.
        if (group.isEmpty() ||
            DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Item"),
                                                 QStringLiteral("ID,DESCRIPTION,REUSABLEGROUP_ID"), filter, rows,
                                                 true) < 1 ||
            !VarIsArray(rows))
            return;
        for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
            const Variant &row = rows[i];
            // Each row is an array of its own, with the columns in the order of the request: code,
            // description, group. Indexes count from its lower bound, which need not be 0.
            const int lo = VarArrayLowBound(row);
            // An item that is already listed is skipped, so choosing two members of one group does
            // not enter anyone twice.
            if (cdsReusableArt->Locate(QStringLiteral("Id"), row[lo], {})) continue;
            cdsReusableArt->Append();
            cdsReusableArt->FieldByName(QStringLiteral("Id"))->SetValue(row[lo]);
            cdsReusableArt->FieldByName(QStringLiteral("Description"))->SetValue(row[lo + 1]);
            cdsReusableArt->FieldByName(QStringLiteral("ReusableGroup_Id"))->SetValue(row[lo + 2]);
            cdsReusableArt->Post();
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdArticle.AddReusableArt");
    }
}

// Sends the list of replaceable items to the server and returns true only when it was accepted. On
// failure it shows the message itself, so acSaveExecute only has to stop.
bool TfEdArticle::ReusableSaveExecute(TObject *)
{
    if (!bReusable || !cdsReusableArt->Active() || cdsReusableArt->IsEmpty()) return false;
    QString failure;
    bool saved = false;
    try {
        if (editing(cdsReusableArt->State())) cdsReusableArt->Post();
        TField *group = cdsMaster->FieldByName(QStringLiteral("ReusableGroup_Id"));
        // Two or more rows need a common group. If the item has none yet, a new unique code is
        // made and written to the item, which carries it into the base save that follows. A list
        // with only one row does not create a group.
        if (cdsReusableArt->RecordCount() > 1 && group->AsString().isEmpty()) {
            if (!editing(cdsMaster->State())) cdsMaster->Edit();
            group->SetAsString(CreateUniqueID());
        }
        const QString own = str(cdsMaster, "Id");
        TVariantArray members;
        for (cdsReusableArt->First(); !cdsReusableArt->Eof(); cdsReusableArt->Next()) {
            // The card's own item is left out because its code goes to the server as a separate
            // argument.
            if (str(cdsReusableArt, "Id").compare(own, Qt::CaseInsensitive) == 0) continue;
            members.append(Variant(
                TVariantArray{Variant(str(cdsReusableArt, "Id")), Variant(str(cdsReusableArt, "ReusableGroup_Id"))}));
        }
        // When every other item has been removed, one filler pair is sent, so the server call
        // never gets an empty array.
        if (members.isEmpty())
            members.append(Variant(TVariantArray{Variant(QStringLiteral("''")), Variant(QString())}));
        const int r = DM->GetServerMethods()->SetReusableGroup_Id(Variant(members), group->AsString(), own);
        if (r == 0) {
            // Done only after the server has accepted the group: the local changes become the base
            // state, so they no longer count as pending and a later cancel does not undo them.
            cdsReusableArt->MergeChangeLog();
            bReusable = false;
            saved = true;
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Covers both an exception and a result other than 0. In the second case there is no further
    // text, and the message ends after its first line.
    if (!saved)
        MessageDlgEx(
            MessageTextOr(QStringLiteral("err_SetReusable"), QStringLiteral("Грешка при промяна на заменимост.")) +
                QStringLiteral("\r\n") + failure,
            mtError, MsgButtons({mbOK}), HelpContext());
    return saved;
}
