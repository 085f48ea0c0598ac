#include "purchase/documents/uPurchasesSetup.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/DBCtrls.h"

CORVAN_SCREEN(TfPurchasesSetup, R"~(
set self Caption="Настройки покупки"
dataset cdsMaster
tab pcMaster tsMainData "Общи"
section "Общи настройки"
field Update_ItemDirectCost "Без обновяване на последната доставна цена" check
field UpdateAVGUnitCost "Без обновяване на средната себестойност" check
field AdvancePaymentAccount "Счет. сметка авансови плащания" edit
field ProtocolTransitAccount "Транзитна сметка на протоколи" edit
tab pcMaster TabSheet1 "Номериране"
section "Числени серии"
field PostedReturnShpt_Series_Id "Осчет. връщане" edit
field Offer_Series_Id "Оферта" edit
field Order_Series_Id "Поръчка" edit
field Invoice_Series_Id "Фактура" edit
field PostedInvoice_Series_Id "Осчет. фактура" edit
field CreditMemo_Series_Id "Кредитно известие" edit
field PostedCrMemo_Series_Id "Осчет. кредитно известие" edit
field PostedReceipt_Series_Id "Осчет. получаване" edit
field PurchOrdImpSeries_id "Импорт на поръчки" edit
field PostRejectOrderSeries_Id "Осчет. отказ от поръчка" edit
field PostOrderSeries_Id "Осчет. поръчка" edit
field PurchProtocol_Series_Id "Протокол" edit
field PostPurchProtocol_Series_Id "Осчет. протокол" edit
field PurchCrMemoProtocol_Series_Id "Протокол към кредитно известие" edit
field PostPurchCrMemoProt_Series_Id "Осчет. протокол към кредитно известие" edit
field PurchOrdSegg_Series_Id "Предложение за поръчка" edit
tab pcMaster tsOthers "Други"
section "Други настройки"
field C_User_Id "Потребител" edit
field C_Datetime "Последна промяна" edit
)~");

TfPurchasesSetup::~TfPurchasesSetup() = default;

void TfPurchasesSetup::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    for (int i = 0; i < ComponentCount(); ++i) {
        auto *check = dynamic_cast<TDBCheckBox *>(Components(i));
        if (!check ||
            (check->DataField() != QLatin1String("Update_ItemDirectCost") &&
             check->DataField() != QLatin1String("UpdateAVGUnitCost")))
            continue;
        check->SetValueChecked(QStringLiteral("False"));
        check->SetValueUnchecked(QStringLiteral("True"));
    }
}
