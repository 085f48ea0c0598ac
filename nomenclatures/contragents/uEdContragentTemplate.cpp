#include "nomenclatures/contragents/uEdContragentTemplate.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfEdContragentTemplate, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Контрагент"
field Id "Код" edit
field Description "Описание" edit Width=320
field InventoryPostGroup_Id "Счет. гр. контрагент" edit
field GenBusPostGroup_Id "Обща бизнес сч. гр." edit
field VATBusPostGroup_Id "ДДС бизнес сч. гр." edit
field Currency_Id "Валута" edit
field Country_Id "Държава" edit
field CustomerPriceGroup_Id "Ценова гр. клиенти" edit
field CustomerDisc_Group "Група отстъпки" edit
field InvoiceDisc_Code "Код отстъпка" edit
field PaymentMethodCode "Метод на плащане" edit
field PaymentTermsCode "Условия на плащане" edit
field AllowLineDiscount "Разрешава отстъпка" check
field PricesIncludingVAT "Цената вкл. ДДС" check
field ContragentType "Tип контр." combo
field CreditLimit "Кредитен лимит" number
)~");

// Defined here, so the class's type information lives in the package.
TfEdContragentTemplate::~TfEdContragentTemplate() = default;
