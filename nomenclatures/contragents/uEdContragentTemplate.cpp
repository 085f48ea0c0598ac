#include "nomenclatures/contragents/uEdContragentTemplate.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"

// The card has no grid to take Ins: the key starts a new record through the insert command, as in a list.
CORVAN_SCREEN(TfEdContragentTemplate, R"~(
set acInsertRecord ShortCut=Ins
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Контрагент"
field Id "Код" edit
field Description "Описание" edit Width=320
field InventoryPostGroup_Id "Счет. гр. контрагент" selector
field GenBusPostGroup_Id "Обща бизнес сч. гр." selector
field VATBusPostGroup_Id "ДДС бизнес сч. гр." selector
field Currency_Id "Валута" selector
field Country_Id "Държава" selector
field CustomerPriceGroup_Id "Ценова гр. клиенти" selector
field CustomerDisc_Group "Група отстъпки" selector
field InvoiceDisc_Code "Код отстъпка" edit
field PaymentMethodCode "Метод на плащане" selector
field PaymentTermsCode "Условия на плащане" selector
field AllowLineDiscount "Разрешава отстъпка" check
field PricesIncludingVAT "Цената вкл. ДДС" check
field ContragentType "Tип контр." combo
field CreditLimit "Кредитен лимит" number
)~");

// Defined here, so the class's type information lives in the package.
TfEdContragentTemplate::~TfEdContragentTemplate() = default;

void TfEdContragentTemplate::FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE && Shift == 0 && cdsMaster &&
        (cdsMaster->State() == dsInsert || cdsMaster->State() == dsEdit)) {
        Key = 0;
        btnCancelClick(this);
        return;
    }
    TfBaseEditMaster::FormKeyDown(Sender, Key, Shift);
}
