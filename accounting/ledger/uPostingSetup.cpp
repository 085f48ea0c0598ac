/*
 * Declares the screens for posting groups, posting and VAT setup, ledger settings and dimensions
 * as text bound to form classes, with code only where the text is not enough. The two business
 * group screens lead on to setup forms, passing the Id of their record along. The two dimension
 * editors share one save path: NumberNewDimension fills a blank Id from a number series on the
 * server, then the base class saves. The number has to be in the dataset before that base save
 * runs.
 */
#include "accounting/ledger/uPostingSetup.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ExtCtrls.h"

// Filter and default carry the same Id: for a group with Id EU, form 570 gets Gen_Bus_PostingGroup
// = EU both as the condition on its rows and as the preset value, so both must name the same
// column. A C++ raw string keeps the backslash and the line break, so joining the two lines is
// left to the reader of the screen text.
CORVAN_SCREEN(TfEdBusinessPostGr, R"~(
set self Caption="Общи бизнес счетоводни групи"
dataset cdsMaster
command acSetup "Настройка" handler=btnSetupClick form=570 options=so_Normal needs=record \
    filter="G_LPostingSetup.Gen_Bus_PostingGroup,=,<#Field(Id)#>," defaults="Gen_Bus_PostingGroup=<#Field(Id)#>"
object btnSetup: TAdvGlowButton in pMainHolder Caption="Настройка" Align=alLeft Width=100 Action=acSetup
)~");

// Works like the general business groups, but with form 580 and the VATBus_PostingGroup column.
CORVAN_SCREEN(TfEdVATBusinessPGr, R"~(
set self Caption="ДДС бизнес счетоводни групи"
dataset cdsMaster
command acSetup "Настройка" handler=btnSetupClick form=580 options=so_Normal needs=record \
    filter="G_VATPostingSetup.VATBus_PostingGroup,=,<#Field(Id)#>," defaults="VATBus_PostingGroup=<#Field(Id)#>"
object btnSetup: TAdvGlowButton in pMainHolder Caption="Настройка" Align=alLeft Width=100 Action=acSetup
)~");

CORVAN_SCREEN(TfEdGLPostSetup, R"~(
set self Caption="Обща настройка за осчетоводяване"
dataset cdsMaster
tab pcMaster tsMainData "Счет. групи"
section "Счет. групи"
field Gen_Bus_PostingGroup "Обща бизнес сч.г" edit
field Gen_Prod_PostingGroup "Обща счет. гр на склада" edit
tab pcMaster tsSales "Продажби"
section "Счет. сметки"
field SalesAccount "Продажби" edit
field SalesCreditMemoAccount "КИ за продажба" edit
field SalesLineDisc_Account "Отст. за ред прод." edit
field SalesInv_Disc_Account "Отст. за ф-ра" edit
field SalesPmt_Disc_CreditAcc "Отст. предср. плащане" edit
field SalesPmt_Disc_DebitAcc "Отст. предплащане" edit
tab pcMaster tsPurchase "Доставки"
section "Счет. сметки"
field Purch_Account "Доставка" edit
field Purch_CreditMemoAccount "КИ за доставка" edit
field Purch_LineDisc_Account "Отст. за ред д-ка." edit
field Purch_Inv_Disc_Account "Отст. за ф-ра" edit
field Purch_Pmt_Tol_CreditAcc "Отст. предср. плащане" edit
field Purch_Pmt_Tol_DebitAcc "Отст. предплащане" edit
tab pcMaster tsInventory "Запаси"
section "Счет. сметки"
field COGS_Account "Обща себест-т на прод" edit
field InventoryAdjmt_Account "Корекция в склада" edit
field DirectCostAppliedAccount "Прил. с-ка преки р-ди" edit
field OverheadAppliedAccount "Прил. с-ка режийни р-ди" edit
field PurchaseVarianceAccount "Разлики доставка" edit
tab pcMaster tsJobs "Проекти"
section "Счет. сметки"
field JobSalesAdjmt_Account "Корекция продажби по проекти" edit
field JobCostAdjmt_Account "Корекция разходи по проекти" edit
)~");

// The text knows FormClick only by name; the SCREEN_HANDLER entry after it ties that name to the
// method, so the two must be renamed together.
CORVAN_SCREEN(TfedG_VATedPostingSetup, R"~(
set self Caption="ДДС настройка за осчетоводяване"
on self.OnClick FormClick
dataset cdsMaster
tab pcMaster tsMainData "Група ДДС"
section "Група ДДС"
field VATBus_PostingGroup "VATBus_PostingGroup" edit
field VATProd_PostingGroup "VATProd_PostingGroup" edit
field VATCalculationType "ДДС начин на изчисл." combo
field VATPercent "VATpercent" number
field Unrealized_VAT_Type "Unrealized_VAT_Type" combo
field Reverse_Chrg_VAT_Acc "Reverse_Chrg_VAT_Acc" edit
field Reverse_Chrg_VATUnreal_Acc "Reverse_Chrg_VATUnreal_Acc" edit
field Adjust_for_PaymentDiscount "Корекция за отстъпка при плащане" check
field VATIdentifier "VATIdentifier" edit
tab pcMaster tsSales "Продажби"
section "ДДС продажби"
field SalesVATAccount "SalesVATAccount" edit
field SalesVATUnreal_Account "SalesVATUnreal_Account" edit
field GoodsVATType "Тип ДДС стоки" combo
field ServicesVATType "Тип ДДС услуги" combo
tab pcMaster tsPurchase "Доставки"
section "ДДС доставки"
field PurchaseVATAccount "PurchaseVATAccount" edit
field Purch_VATUnreal_Account "Purch_VATUnreal_Account" edit
field PurchaseVATLedger "ДДС дневник доставки" combo
)~",
              {SCREEN_HANDLER(TfedG_VATedPostingSetup, FormClick)});

CORVAN_SCREEN(TfGLSetup, R"~(
set self Caption="Счетоводни настройки"
dataset cdsMaster
tab pcMaster tsMainData "Общи настройки"
section "Общи настройки"
field AllowPostingFrom "Осчет. разрешено от" date ReadOnly=true
field AllowPostingTo "Осчет. разрешено до" date ReadOnly=true
field VATBus_PostingGroup "VATBus_PostingGroup" edit
field VATProd_PostingGroup "VATProd_PostingGroup" edit
field FundsTransferAccount_Id "FundsTransferAccount_Id" edit
field CurrencyInAcc_Id "Сметка положителни валутни разлики" edit
field CurrencyOutAcc_Id "Сметка отрицателни валутни разлики" edit
field CostAdjForCurrentDate "Корекция на себестойност към текуща дата" check
field IntrastatDeclarationNo "IntrastatDeclarationNo" number Hint="Номер на интрастат декларация (последен)" \
    ShowHint=true
tab pcMaster tsSeries "Номериране"
section "Числени серии"
field BankAccount_Series_Id "Серия парични средства" edit ReadOnly=true
field ProtSerie_Id "ProtSerie_Id" edit
field PostProtSerie_Id "Серия осчетоводени протоколи" edit
field AccountDimensionSerie_Id "Серия нива на аналитичност" edit
field FundsTransferSerie_Id "FundsTransferSerie_Id" edit
field GlobalDimensionSerie_Id "Серия глобални измерения" edit
)~");

// Id stays editable, so a code typed here is kept on saving and only a blank one is numbered.
// Series_Id, which the save looks up, is not shown on the screen and can come only from the
// dataset.
CORVAN_SCREEN(TfEdAccountDimension, R"~(
set self Caption="Ниво на аналитичност"
dataset cdsMaster
tab pcMaster tsMainData "Ниво на аналитичност"
section "Ниво на аналитичност"
field Account_Id "Счет. сметка код" edit ReadOnly=true
field G_LAccount_Name "Счет. сметка име" edit ReadOnly=true Width=320
field Id "Аналитичност код" edit
field Description "Аналитичност име" edit Width=320
field ReferenceType "Тип връзка" combo
field Reference_Name "Връзка име" edit Width=320
field DocumentNo "Документ No" edit ReadOnly=true
field DocumentDate "Документ дата" date ReadOnly=true
field sAmount "Салдо" number ReadOnly=true
field sAmount_ACY "Салдо(ACY)" number ReadOnly=true
field Currency_Id "Валута" edit ReadOnly=true
)~");

CORVAN_SCREEN(TfEdGlobalDimension, R"~(
set self Caption="Глобално измерение"
dataset cdsMaster
tab pcMaster tsMainData "Глобално измерение"
section "Глобално измерение"
field Id "Код" edit
field Description "Описание" edit Width=320
field sAmount "sAmount" number ReadOnly=true
field GlobalPartition_Id "GlobalPartition_Id" edit
field GlobalPartition_Description "GlobalPartition_Description" edit ReadOnly=true Width=320
section "Коментар"
field Comment "Коментар" memo Width=320
)~");

CORVAN_SCREEN(TfBrGlobalDimension, R"~(
set self Caption="Глобални измерения"
set btnCard Caption="Измерение"
)~");

// Runs the form's cancel action, so a click on the form's own surface takes the same path as
// cancelling.
void TfedG_VATedPostingSetup::FormClick(TObject *)
{
    acCancelExecute(this);
}

// Gives the current record a number when its Id is blank, and otherwise changes nothing.
// SeriesField names the field of the same dataset that holds the series code. Nothing is reported
// back, so the callers go on to save whether or not a number was set.
void NumberNewDimension(TDataSet *DataSet, const QString &SeriesField)
{
    TField *id = DataSet ? DataSet->FindField(QStringLiteral("Id")) : nullptr;
    // A missing series field does not stop the numbering: the server is then asked with an empty
    // series code.
    TField *series = DataSet ? DataSet->FindField(SeriesField) : nullptr;
    // Also covers a null dataset, which leaves id null. An Id of D-15 is kept, while one of spaces
    // only counts as blank. Once filled, a repeated save of the record draws no second number.
    if (!id || !id->AsString().trimmed().isEmpty()) return;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    QString number;
    // Zero means success; on any other result Id stays blank and the dataset is not put into edit.
    if (server->GetNextSerieNo(series ? series->AsString() : QString(), LocalData.BGId, number) != 0) return;
    // A field can be written only in an edit or insert state; a record already being edited or
    // inserted is left in its state.
    if (DataSet->State() == dsBrowse) DataSet->Edit();
    id->SetAsString(number);
}

void TfEdAccountDimension::acSaveExecute(TObject *Sender)
{
    NumberNewDimension(cdsMaster, QStringLiteral("Series_Id"));
    TfBaseEditMaster::acSaveExecute(Sender);
}

// Differs from the account dimension's save only in the series field, which is read from this
// screen's own dataset and not from the ledger settings screen that edits a field of the same
// name.
void TfEdGlobalDimension::acSaveExecute(TObject *Sender)
{
    NumberNewDimension(cdsMaster, QStringLiteral("GlobalDimensionSerie_Id"));
    TfBaseEditMaster::acSaveExecute(Sender);
}
