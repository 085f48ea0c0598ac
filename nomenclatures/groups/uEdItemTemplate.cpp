/*
 * Registers the item template's card and gives a new record its company. The layout text names the
 * card's fields and ties cdsMaster.AfterInsert to cdsMasterAfterInsert; the handler list after it
 * supplies the method of that name, so a renaming has to be made in both.
 */
#include "nomenclatures/groups/uEdItemTemplate.h"

#include "base/connection/LocalData.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

CORVAN_SCREEN(TfEdItemTemplate, R"~(
on cdsMaster.AfterInsert cdsMasterAfterInsert
dataset cdsMaster
tab pcMaster tsMainData "Данни за шаблон"
section "Данни за шаблон"
field Id "Код" edit
field Description "Описание" edit Width=320
field Measure_id "Осн. ЕдМ" edit
field Fisc_print_name "Наим. за фиск." edit
field ItemDiscGroup_Id "Група отстъпки" edit
field ProductGroup_Id "Продуктова група" edit
field ProductClass_Id "Продуктов клас" edit
field Profit_percent "Надценка %" number
field PriceProfitCalculateType "Връска цена/надценка" combo
field MinimalChargePercent "Минимална надценка %" number
field ItemCategory_Id "Категория" edit
field CostingMethod "Метод на изчисление" combo
field CountryOfOrigin_Id "Произход" edit
field VATBusPostGroup_Id "ДДС Биз. счет. гр. (Цена)" edit
field PriceIncludesVAT "Цената вкл. ДДС" check
field AllowInvoiceDisc "Разр. отст. при прод." check
)~",
              {SCREEN_HANDLER(TfEdItemTemplate, cdsMasterAfterInsert)});

TfEdItemTemplate::~TfEdItemTemplate() = default;

void TfEdItemTemplate::cdsMasterAfterInsert(TDataSet *DataSet)
{
    // Only a Null company is filled in, so a value already set stays, and a dataset without
    // Comp_Id is left alone.
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
}
