/*
 * Registers the sales setup screen entirely as text: no handlers are passed and the class adds no
 * behaviour to the edit base. The order of the lines is the layout, as a field line belongs to the
 * section and page named above it, so moving a line moves its editor. The name after "field" is
 * the data field and the quoted text its caption, so only the caption can be reworded freely.
 */
#include "sales/pricelist/uSalesSetup.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfSalesSetup, R"~(
set self Caption="Настройки продажби"
dataset cdsMaster
tab pcMaster tsMainData "Общи"
section "Общи настройки"
field FiscalNoteText "Текст касов бон при платежни док." edit Width=320
field AdvancePaymentAccount "Счет. сметка авансови плащания" edit
field ChangeCalculation "Покажи формата за ресто" check
tab pcMaster tsSeries "Номериране"
section "Числени серии"
field Offer_Series_Id "Оферта" edit
field Order_Series_Id "Поръчка" edit
field Invoice_Series_Id "Фактура" edit
field PostInvoiceSeries_Id "Осчет. ф-ра" edit
field CreditMemoS_Id "Кредитно известие" edit
field PostCreditMemoS_Id "Осчет. кредитно известие" edit
field PosShipmentS_Id "Осчет. експ. бележка" edit
field PostReturnShipS_Id "Осчет. връщане" edit
field PostRejectOrderS_Id "Осчет. отказ от поръчка" edit
field PostOrderS_Id "Осчет. поръчка" edit
field Warranty_Series_Id "Гаранция" edit
tab pcMaster tsOther "Други данни"
section "Неустойка"
field AccPenaltyCode "Неустойка код" edit
field AccPenaltyDescrBG "Описание БГ" edit Width=320
field AccPenaltyDescrENG "Описание EN" edit Width=320
field PenaltyReasonNotCalcVAT "Осн. за неначис. на ДДС" edit Width=320
field PenaltyPayMethod_Id "Метод на плащане" edit
field PenaltySubDocCode "Подвид док" edit
)~");

TfSalesSetup::~TfSalesSetup() = default;
