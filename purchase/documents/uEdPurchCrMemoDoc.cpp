/*
 * Lays out a posting group section on the finance page as text for the registration macro; no
 * handler is listed here, so behaviour comes from the credit memo card.
 */
#include "purchase/documents/uEdPurchCrMemoDoc.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_DIALOG(TfEdPurchCrMemoDoc, "the purchase credit memo with posting groups its list (10080) opens", R"~(
set self Caption="Кредитно известие за покупка (счетоводни групи)"
dataset cdsMaster
tab pcMaster tsFinanceData "Финансови данни"
section "Счетоводни групи"
field GenBusPostGroup_Id "Обща бизнес група" edit
field VATBusPostGroup_Id "ДДС бизнес група" edit
field CntrPostingGroup_Id "Счетоводна група на контрагента" edit
field VATLedger "ДДС Дневник" combo
field PurchType163a "Доставка по чл. 163а" combo
)~");
