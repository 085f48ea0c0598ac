/*
 * Describes the purchases setup card as screen text and, when the form is shown, adapts its two
 * cost-update check boxes to captions worded in the negative.
 */
#include "purchase/documents/uPurchasesSetup.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/DBCtrls.h"

// The first two captions say "Без обновяване" (without updating) while their fields hold whether
// to update, so they read correctly only with the value swap in FormShow. That swap finds them by
// field name: rename one here and it must be renamed there too.
CORVAN_SCREEN(TfPurchasesSetup, R"~(
set self Caption="Настройки покупки"
dataset cdsMaster
tab pcMaster tsMainData "Общи"
section "Общи настройки"
field Update_ItemDirectCost "Без обновяване на последната доставна цена" check
field UpdateAVGUnitCost "Без обновяване на средната себестойност" check
field AdvancePaymentAccount "Счет. сметка авансови плащания" selector
field ProtocolTransitAccount "Транзитна сметка на протоколи" selector
field ProtocolTransitAccount "Транзитна сметка на протоколи" selector
tab pcMaster TabSheet1 "Номериране"
section "Числени серии"
field PostedReturnShpt_Series_Id "Осчет. връщане" selector
field Offer_Series_Id "Оферта" selector
field Order_Series_Id "Поръчка" selector
field Invoice_Series_Id "Фактура" selector
field PostedInvoice_Series_Id "Осчет. фактура" selector
field CreditMemo_Series_Id "Кредитно известие" selector
field PostedCrMemo_Series_Id "Осчет. кредитно известие" selector
field PostedReceipt_Series_Id "Осчет. получаване" selector
field PurchOrdImpSeries_id "Импорт на поръчки" selector
field PostRejectOrderSeries_Id "Осчет. отказ от поръчка" selector
field PostOrderSeries_Id "Осчет. поръчка" selector
field PurchProtocol_Series_Id "Протокол" selector
field PostPurchProtocol_Series_Id "Осчет. протокол" selector
field PurchCrMemoProtocol_Series_Id "Протокол към кредитно известие" selector
field PostPurchCrMemoProt_Series_Id "Осчет. протокол към кредитно известие" selector
field PurchOrdSegg_Series_Id "Предложение за поръчка" selector
tab pcMaster tsOthers ""
section "Други настройки"
)~");

TfPurchasesSetup::~TfPurchasesSetup() = default;

void TfPurchasesSetup::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    for (int i = 0; i < ComponentCount(); ++i) {
        // The cast gives null for a component of another type, and the null test comes first so
        // that DataField is read only on a real check box.
        auto *check = dynamic_cast<TDBCheckBox *>(Components(i));
        if (!check ||
            (check->DataField() != QLatin1String("Update_ItemDirectCost") &&
             check->DataField() != QLatin1String("UpdateAVGUnitCost")))
            continue;
        // For example, a stored "True" (update the cost) shows unticked, and ticking the box
        // stores "False". Both values are needed, as together they define the reversed pair.
        check->SetValueChecked(QStringLiteral("False"));
        check->SetValueUnchecked(QStringLiteral("True"));
    }
}
