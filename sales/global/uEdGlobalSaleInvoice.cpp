/*
 * Edits one global sale document: its header, the lines taken from posted documents, the totals
 * and the posting on the server. AttachDynamicEvents binds the field handlers; a changed line is
 * worked out at once and the header's totals follow, while a changed currency, price basis or
 * contragent sends the whole document through DoRecalcDocument. m_quiet holds these handlers back
 * while code writes many fields itself. Hooks such as Kind, IsInvoice and GlobalLineRules choose
 * tables, checks and line rules, so the same flow serves invoices and credit memos. Posting goes
 * through the save and a row of checks before PostGlobalDoc is called.
 */
#include "sales/global/uEdGlobalSaleInvoice.h"

#include "base/connection/DataModule.h"
#include "base/utils/VATTotals.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/utils/uCorvanUtilsQuantities.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "sales/documents/SaleScreenCommands.h"
#include "sales/documents/uSaleCallculations.h"
#include "sales/global/uSaleGlobalDocCalc.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uBrPostDocumentSelect.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "base/formbases/uChangeCurrencyRate.h"

#include <QtCore/QSet>
#include "platform/ui/StdCtrls.h"

#include <cmath>

// Currency_Id and the total fields stand on two pages, so a search by field name alone finds more
// than one editor. The small buttons at Left=2000 wait there until FormCreate moves each beside
// its editor. btnPost carries no action of its own: it opens pmPost, whose two items hold the
// posting actions, and so it has to be enabled and disabled by hand.
CORVAN_SCREEN(TfEdGlobalSaleInvoice, R"~(
set pDetailHolder Height=230
set acAppendDetail ShortCut=Ins
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alRight Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
object acSetCurrencyFactor: TAction in AcListBase Caption="$" Hint="Валутен курс на документа"
on acSetCurrencyFactor.OnExecute acSetCurrencyFactorExecute
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Документ"
field DocumentNo "Номер" edit
field DocSubType_Id "Подвид" edit
field N_SubDocument_Name "Име на подвид" edit Beside=1 Width=220
field N_Contragent_Code "Код на контрагент" selector
field N_Contragent_Name "Име на контрагент" edit Width=320
field N_Contragent_BulStat "ЕИК на контрагент" edit
field N_Contragent_VATRegistrationNo "ДДС номер на контрагент" edit
field PriceIncludingVAT "Цени с ДДС" check
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
section "Плащане"
field PayMethod_Id "Начин на плащане" edit
field TotalValue "Стойност без ДДС" number
field TotalVat "Стойност с ДДС" number
field Currency_Id "Валута" edit
object btnCurrRate: TButton in tsMainData Action=acSetCurrencyFactor Left=2000 Top=0 Width=24 Height=22 \
    Hint="Валутен курс на документа" ShowHint=true
field Receiver "Получател" edit Width=320
field GlobalInvoiceNo "Номер на фактура" edit
tab pcMaster tsFinancialdata "Финансови данни"
field TotalValue "Стойност без ДДС" number
field VatValue "ДДС" number
field TotalVat "Стойност с ДДС" number
field Currency_Id "Валута" edit
object btnCurrRate2: TButton in tsFinancialdata Action=acSetCurrencyFactor Left=2000 Top=0 Width=24 Height=22 \
    Hint="Валутен курс на документа" ShowHint=true
field DoNotIncInVATLedger "Извън дневника по ДДС" check
field PayTerm_Id "Условие за плащане" edit
field DueDate "Падеж" date
field TotalValue_LCY "Стойност без ДДС" number
field VATValue_LCY "ДДС" number
field TotalVat_LCY "Стойност с ДДС" number
field GenBusPostGroup_Id "Счет. група на контрагента" edit
field VATBusPostGroup_Id "ДДС група на контрагента" edit
field CntrPostingGroup_Id "Счетоводна група на контрагента" edit
field BankAccount_Id "Банкова сметка" edit
field PurchType163a "Доставка по чл. 163а" check
tab pcMaster tsOtherData "Други данни"
field Absolute_No "Пореден номер" edit
field SalesPerson_Id "Търговец" edit
field BusinessGroup_Id "Бизнес група" edit
field User_Id "Код потербител" edit
field Comment "Коментар" memo
field ReasonNotCalcVAT "Осн. неначисляване ДДС" edit Width=320
object btnReasonNotCalcVAT: TButton in tsOtherData Action=acChooseReasonsNotCalcVAT Caption="..." Left=2000 Top=0 \
    Width=24 Height=22 Hint="Осн. неначисляване ДДС" ShowHint=true
field LedgerSubjectType "Описание ДДС дневник" combo Hint="Описание ДДС дневник" ShowHint=true
field ToContragentOrdeDate "Дата на поръчка на клиента" date
field ToContragentOrdeNo "Поръчка на клиента №" edit
field InputStockNumber "Входящ номер" edit
field DateOfInputStockNumber "Дата на входящ номер" date
field DeliveryAddress_Id "Адрес за доставка" edit Width=320
field Series_Id "Серия" edit
field TransactionNo "Номер на транзакция" edit
field GlobDocIsPosted "Осчетоводен" check
tab pcMaster tsForeignTrade "Външна търговия"
field ThirdSideOfDeal "Трета страна по сделката" check
field DealKind "Вид на сделката" edit
field StatProcedure "Статистическа процедура" edit
field TermsOfDelivery "Условия на доставка" edit
field TransportType "Вид транспорт" edit
field TransportCountry "Държава на транспорта" edit
)~",
              {SCREEN_HANDLER(TfEdGlobalSaleInvoice, btnPostClick),
               SCREEN_HANDLER(TfEdGlobalSaleInvoice, acSetCurrencyFactorExecute)});

namespace {
// The columns of the sale invoice lines the picker reads (query 521), the last one the source line's Id.
const char *const kSourceColumns[] = {"Type",
                                      "Description",
                                      "Measure_Id",
                                      "PriceIncludingVat",
                                      "Quantity",
                                      "UnitPrice",
                                      "UnitCost_ACY",
                                      "UnitCost_LCY",
                                      "LineDiscount",
                                      "Code",
                                      "VATPercent",
                                      "Description2",
                                      "ReturnedQty",
                                      "QtyPerUnit",
                                      "Quantity_Base",
                                      "VATProdPostGroup_Id",
                                      "InventoryPostGroup_Id",
                                      "GenProdPostGroup_Id",
                                      "vServiceItem_Id",
                                      "PartNo",
                                      "SerialNo",
                                      "Currency_Id",
                                      "DeprBook_Id",
                                      "ItemType",
                                      "AccountDimension_Id",
                                      "VAT0Type",
                                      "ApplToLeasingPlan_Id",
                                      "LeasingType",
                                      "ApplToItemEntry_Id",
                                      "VATCalculationType",
                                      "VATLedger",
                                      "MaxDiscount",
                                      "ExpiryDate",
                                      "SrcLine_Id"};

// A missing column and a null both read as 0, so one screen can work with datasets that lack a
// field. A caller that must tell null from zero has to look at the field itself.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// A missing column, a null and a value of blanks all come back as the same empty string, which
// lets callers test for "not filled in" with isEmpty alone.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Edit and insert both count as writing. Callers use it to avoid calling Edit on a row already
// being written, and to find a line whose typed values are still pending.
bool writing(TDataSet *ds)
{
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

// The platform's Exception keeps its text in Message; any other standard exception gives what(),
// read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

QString messageText(const char *key, const QString &fallback)
{
    // Without the data module there is no message table to ask, so the built-in text is shown.
    return DM ? DM->GetMessageText(QString::fromLatin1(key), fallback) : fallback;
}

// Sets the flag for its lifetime, whatever happens in between.
struct TQuiet {
    bool &Flag;
    // The earlier value is kept rather than assumed false, because these guards nest:
    // acChooseDocumentsExecute holds m_quiet while DoRecalcDocument takes it again, and when the
    // inner guard ends the flag must still be true for the outer one.
    bool Saved;
    explicit TQuiet(bool &f) : Flag(f), Saved(f) { Flag = true; }
    ~TQuiet() { Flag = Saved; }
};

// "('a','b')": the quoted list of an IN condition (ids never hold an apostrophe; one that did is doubled).
QString quotedList(const QStringList &Ids)
{
    // The loop takes each id by value, since replace changes it in place. An empty list would give
    // "()", which is no valid IN list, so both callers return before they get here with nothing to
    // list.
    QStringList quoted;
    for (QString id : Ids)
        quoted << QLatin1Char('\'') + id.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}
}   // namespace

// The base binds its own handlers first, so the ones found on the fields here include the base's,
// and runBefore can pass each change on to them.
void TfEdGlobalSaleInvoice::AttachDynamicEvents(TDataSet *DS)
{
    TfEdBaseGlobalDocument::AttachDynamicEvents(DS);
    // Each field the dataset has is bound; the handler it had before runs first.
    auto bind = [&](const char *name, void (TfEdGlobalSaleInvoice::*handler)(TField *)) {
        TField *f = DS->FindField(QString::fromLatin1(name));
        if (!f) return;
        // The earlier handler is stored under the field object. Binding the same field again
        // without its OnChange being reset would store this form's own handler as the earlier one,
        // and runBefore would then call itself without end.
        m_before.insert(f, f->OnChange);
        f->OnChange = TFieldNotifyEvent(this, handler);
    };
    if (DS == cdsMaster) {
        bind("Currency_Id", &TfEdGlobalSaleInvoice::CurrencyOnChange);
        bind("PriceIncludingVAT", &TfEdGlobalSaleInvoice::PriceIncudingVATOnChange);
        return;
    }
    if (DS != cdsDetail) return;
    // The highest line number, from which a new line is numbered.
    if (!cdsDetail->Aggregates().Find(QStringLiteral("Agg_Line_No"))) {
        // Made only when the dataset has no aggregate of that name yet, so a repeated attach does
        // not add a second one. Aggregates are switched on after it exists.
        CreateDynamicAggregate(cdsDetail, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
        cdsDetail->SetAggregatesActive(true);
    }
    // These four fields share one handler because none of them needs a step of its own before the
    // line is worked out from its discount percent. The fields bound below have a rule of their
    // own that runs first.
    for (const char *name : {"UnitPrice", "Quantity", "LineDiscount", "VATPercent"})
        bind(name, &TfEdGlobalSaleInvoice::LineDiscountOnChange);
    bind("LineDiscountAmount", &TfEdGlobalSaleInvoice::LineDiscountAmountOnChange);
    bind("TotalPrice", &TfEdGlobalSaleInvoice::TotalPriceOnChange);
    bind("UnitCost_ACY", &TfEdGlobalSaleInvoice::UnitCost_ACYOnChange);
    bind("VATProdPostGroup_Id", &TfEdGlobalSaleInvoice::VatProdGroupOnChange);
    bind("Code", &TfEdGlobalSaleInvoice::CodeOnChange);
}

void TfEdGlobalSaleInvoice::runBefore(TField *Field)
{
    // A field with nothing stored gives an empty event, which tests false. The handlers call this
    // before their own guards, so the earlier handler still runs while m_quiet or a copy holds
    // back the calculation.
    if (const TFieldNotifyEvent before = m_before.value(Field)) before(Field);
}

bool TfEdGlobalSaleInvoice::lineChangeAllowed(TField *Field) const
{
    // A line is worked out only when the user's change starts it: the row must be in edit or
    // insert and the header open. The flags shut out changes made by the calculations, by a copy,
    // by another field's handler or by a bulk step under m_quiet; without them one typed value
    // would set off a chain of recalculations.
    TDataSet *line = Field ? Field->DataSet() : nullptr;
    return line && writing(line) && cdsMaster && cdsMaster->Active() && !pblInFieldChange && !pblInCopyData &&
        !pblInCalcField && !m_quiet;
}

// Answers true when the line was refused, and by then the line has been cancelled, so the caller
// must stop and write nothing more to it.
bool TfEdGlobalSaleInvoice::overMaxDiscount()
{
    TField *max = cdsDetail->FindField(QStringLiteral("MaxDiscount"));
    if (!max || pblInCopyData || LocalData.AllowOverMaxDiscount) return false;
    // A null or zero maximum means no limit. Both sides are rounded to 4 places before the strict
    // comparison: with a limit of 10, a discount of 10 passes and 10.5 is refused, while with a
    // limit of 0 even 50 passes.
    const double limit = max->IsNull() ? 0.0 : max->AsFloat();
    if (limit == 0 || !(RoundUp(number(cdsDetail, "LineDiscount"), 4) > RoundUp(limit, 4))) return false;
    // The message is put together and shown before Cancel, because the line number and the maximum
    // are read from the row that Cancel gives up.
    MessageDlgEx(
        Format(messageText("err_OverMaxDiscountNotAllowed",
                           QStringLiteral("Отстъпката на ред %s надвишава максималната допустима (%s%%).")),
               {Variant(cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsString()), Variant(max->AsString())}),
        mtError, MsgButtons({mbOK}), HelpContext());
    cdsDetail->Cancel();
    return true;
}

// The line follows its discount percent (the rule the recalculation before a save runs), the maximum discount is
// checked, and the header's totals follow the line.
void TfEdGlobalSaleInvoice::ruleLineDisc()
{
    // GlobalLineRules picks one of two sets of functions with the same names: those of
    // uSaleGlobalDocCalc or the ones used by ordinary sale documents. Both work on the line under
    // the cursor, so the caller must stand on the right row. Every handler that branches on it has
    // to stay within one set, or a line would be worked out by mixed rules.
    if (GlobalLineRules())
        uSaleGlobalDocCalc::SaleLineDiscOnChange(cdsMaster, cdsDetail, pblInCalcField);
    else
        SaleLineDiscOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdGlobalSaleInvoice::rulePriceBasis(bool InFieldChange)
{
    // InFieldChange reaches the ordinary sale rule alone; the global rule takes no such argument.
    // DoRecalcDocument passes false because no field is being typed there.
    if (GlobalLineRules())
        uSaleGlobalDocCalc::SalePriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField);
    else
        SalePriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField, InFieldChange);
}

QStringList TfEdGlobalSaleInvoice::SourceColumns() const
{
    // The order of kSourceColumns is kept, and SourceLineTemplate lays out its entries in the same
    // order.
    QStringList out;
    for (const char *name : kSourceColumns) out << QString::fromLatin1(name);
    return out;
}

// The common end of the line handlers: whatever a field's own rule did first, the line is worked
// out again from LineDiscount, so the percent has the last word over an amount or a total that was
// typed.
void TfEdGlobalSaleInvoice::followPercent()
{
    ruleLineDisc();
    const bool refused = overMaxDiscount();
    // Totals come after the check and before the Abort. A refused line has been cancelled by then,
    // so the header counts it as it stands without the refused change; aborting first would leave
    // the totals behind.
    ShowDocumentTotals();
    // Abort raises the silent exception, which stops the assignment that started the change
    // without a second message.
    if (refused) Abort();
}

void TfEdGlobalSaleInvoice::LineDiscountOnChange(TField *Field)
{
    runBefore(Field);
    if (!lineChangeAllowed(Field)) return;
    followPercent();
}

void TfEdGlobalSaleInvoice::LineDiscountAmountOnChange(TField *Field)
{
    runBefore(Field);
    if (!lineChangeAllowed(Field)) return;
    // The typed amount is handed to its own rule before followPercent. In the other order the line
    // would be worked out from the old percent and the amount just typed would be lost.
    if (GlobalLineRules())
        uSaleGlobalDocCalc::SaleLineDiscAmntOnChange(cdsMaster, cdsDetail, pblInCalcField);
    else
        SaleLineDiscAmntOnChange(cdsMaster, cdsDetail, pblInCalcField);
    followPercent();
}

void TfEdGlobalSaleInvoice::TotalPriceOnChange(TField *Field)
{
    runBefore(Field);
    if (!lineChangeAllowed(Field)) return;
    try {
        if (GlobalLineRules())
            uSaleGlobalDocCalc::SaleTotalPriceOnChange(cdsMaster, cdsDetail, pblInCalcField);
        else
            SaleTotalPriceOnChange(cdsMaster, cdsDetail, pblInCalcField);
    } catch (const std::exception &e) {
        // A failure in the total price rule is logged and not passed on; followPercent still runs,
        // so the line is brought back in step with its discount percent instead of staying half
        // worked out.
        TELException(errorText(e), QStringLiteral("TfEdGlobalSaleInvoice.TotalPriceOnChange"));
    }
    followPercent();
}

void TfEdGlobalSaleInvoice::UnitCost_ACYOnChange(TField *Field)
{
    runBefore(Field);
    if (!lineChangeAllowed(Field)) return;
    // The cost rule goes before followPercent for the same reason as in the other handlers: the
    // percent rule and the totals should see its result.
    if (GlobalLineRules())
        uSaleGlobalDocCalc::SaleUnitCost_ACYOnChange(cdsMaster, cdsDetail, pblInCalcField);
    else
        SaleUnitCost_ACYOnChange(cdsMaster, cdsDetail, pblInCalcField);
    followPercent();
}

void TfEdGlobalSaleInvoice::VatProdGroupOnChange(TField *Field)
{
    runBefore(Field);
    if (!lineChangeAllowed(Field)) return;
    // There is no branch on GlobalLineRules here: one function serves both rule sets for a change
    // of VAT product group. followPercent returns to the chosen set.
    SaleVATProdPostingGroupOnChange(cdsMaster, cdsDetail, pblInCalcField);
    followPercent();
}

void TfEdGlobalSaleInvoice::CodeOnChange(TField *Field)
{
    runBefore(Field);
    if (!lineChangeAllowed(Field)) return;
    // A line taken from a source keeps the source's price.
    if (GlobalLineRules()) {
        // The code rule is skipped for a line with a source, otherwise picking up the item's data
        // could replace the price the source document was posted at. The totals are shown in
        // either case.
        if (text(cdsDetail, "SrcLine_Id").isEmpty())
            uSaleGlobalDocCalc::SaleFieldCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, true);
        ShowDocumentTotals();
        return;
    }
    if (text(cdsDetail, "SrcLine_Id").isEmpty())
        SaleDetailCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, true,
                               QStringLiteral("Contragent_Id"));
    // Cost and amounts are brought up to date for lines with a source too, since only the code
    // rule is skipped for them. This handler does not go through followPercent, so the maximum
    // discount is checked at the next full recalculation and not here.
    UpdateSaleUnitCost(cdsMaster, cdsDetail, pblInCalcField);
    CalcSaleTotalAmounts(cdsMaster, cdsDetail, pblInCalcField);
    ShowDocumentTotals();
}

void TfEdGlobalSaleInvoice::CurrencyOnChange(TField *Field)
{
    runBefore(Field);
    // The header handlers test their flags themselves: lineChangeAllowed also asks for a line in
    // edit state, which a change in the header does not need.
    if (pblInCopyData || pblInFieldChange || m_quiet || !cdsMaster->Active()) return;
    {
        // The guard has a block of its own, so it ends before the recalculation. While it holds,
        // lines written by the currency rule do not start their own handlers, and DoRecalcDocument
        // then works out each line once.
        TQuiet quiet(m_quiet);
        if (GlobalLineRules())
            uSaleGlobalDocCalc::SaleCurrencyOnChange(cdsMaster, cdsDetail, pblInCalcField);
        else
            SaleCurrencyOnChange(cdsMaster, cdsDetail, pblInCalcField);
    }
    DoRecalcDocument();
}

void TfEdGlobalSaleInvoice::PriceIncudingVATOnChange(TField *Field)
{
    runBefore(Field);
    if (pblInCopyData || pblInFieldChange || m_quiet || !cdsMaster->Active()) return;
    {
        // As with the currency, the lines are put in the new price basis quietly. DoRecalcDocument
        // applies the price basis rule again before it goes through the lines, so that rule has to
        // bear being run twice in a row.
        TQuiet quiet(m_quiet);
        rulePriceBasis(pblInFieldChange);
    }
    DoRecalcDocument();
}

void TfEdGlobalSaleInvoice::ContragentFieldOnChange(TField *Field)
{
    {
        // Header fields the base fills from the contragent may include ones with handlers here.
        // Under the guard those handlers return early, and one recalculation follows instead of
        // one for each field.
        TQuiet quiet(m_quiet);
        TfEdBaseGlobalDocument::ContragentFieldOnChange(Field);
    }
    // The guard has already put back the earlier value, so this test asks whether the contragent
    // was changed inside a larger quiet step. If it was, that step is left to do the recalculation
    // itself.
    if (!pblInCopyData && !m_quiet) DoRecalcDocument();
}

void TfEdGlobalSaleInvoice::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdBaseGlobalDocument::cdsDetailAfterInsert(DataSet);
    // The flag is saved and put back, not simply cleared, because an insert can happen while
    // another field change is under way. While it is true, lineChangeAllowed refuses, so the
    // starting values below do not work out an empty line. The catch swallows failures, so the
    // last statement is reached after them as well.
    const bool was = pblInFieldChange;
    pblInFieldChange = true;
    try {
        // An item line unless said otherwise.
        if (TField *type = DataSet->FindField(QStringLiteral("Type")); type && type->IsNull()) type->SetAsInteger(1);
        // The line takes the header's price basis; a header without a value counts as 0, prices
        // without VAT.
        if (TField *own = DataSet->FindField(QStringLiteral("PriceIncludingVAT")))
            own->SetAsInteger(int(number(cdsMaster, "PriceIncludingVAT")));
        if (TField *currency = DataSet->FindField(QStringLiteral("Currency_Id")))
            if (TField *header = cdsMaster->FindField(QStringLiteral("Currency_Id")))
                currency->SetValue(header->Value());
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdGlobalSaleInvoice.cdsDetailAfterInsert"));
    }
    pblInFieldChange = was;
}

void TfEdGlobalSaleInvoice::ShowDocumentTotals()
{
    // A read-only header is left alone: a posted document keeps the totals it was stored with, and
    // putTotals would otherwise try to edit it.
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->ReadOnly() || !cdsDetail || !cdsDetail->Active()) return;
    try {
        TField *percent = cdsDetail->FieldByName(QStringLiteral("VATPercent"));
        TField *value = cdsDetail->FieldByName(QStringLiteral("TotalValue"));
        TField *valueLcy = cdsDetail->FieldByName(QStringLiteral("TotalValue_LCY"));
        TVATTotals groups(LocalData.PrecisionAmount);
        // Column positions are looked up once before the loop, since DisplayValue addresses a cell
        // by row and column number. FieldByName above raises when a column is missing, and the
        // failure is logged below with the totals left as they were.
        const int percentAt = int(cdsDetail->Fields().indexOf(percent)),
                  valueAt = int(cdsDetail->Fields().indexOf(value)), lcyAt = int(cdsDetail->Fields().indexOf(valueLcy));
        // The rows as shown, the line being typed with its pending values; the cursor does not move.
        for (int row = 0; row < cdsDetail->DisplayRecordCount(); ++row) {
            // The percent goes in twice, as the text that names the group and as the rate. A null
            // percent has the rate 0 but keeps its empty text as the name of its group.
            const Variant p = cdsDetail->DisplayValue(row, percentAt);
            const double rate = p.IsNull() ? 0.0 : SafeFloatDef(p, 0);
            groups.AddVATGroups(VarToStr(p), rate, SafeFloatDef(cdsDetail->DisplayValue(row, valueAt), 0),
                                SafeFloatDef(cdsDetail->DisplayValue(row, lcyAt), 0));
        }
        putTotals(groups);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdGlobalSaleInvoice.ShowDocumentTotals"));
    }
}

void TfEdGlobalSaleInvoice::putTotals(const TVATTotals &Groups)
{
    const int PA = LocalData.PrecisionAmount;
    const double cf = number(cdsMaster, "CurrencyFactor");
    // The local amounts come from the document totals times the factor, not from adding up the
    // lines. Value and VAT are rounded separately and TotalVat_LCY is the sum of the two rounded
    // figures, so the three always agree: factor 1.5 with value 100 and VAT 20 gives 150, 30 and
    // 180. A null factor reads as 0 and makes the local totals 0.
    const double valueLcy = RoundUp((long double)cf * Groups.TotalValue, PA);
    const double vatLcy = RoundUp((long double)cf * Groups.VATValue, PA);
    const std::pair<const char *, double> totals[] = {
        {"TotalValue", Groups.TotalValue}, {"VatValue", Groups.VATValue}, {"TotalVat", Groups.TotalVAT},
        {"TotalValue_LCY", valueLcy},      {"VATValue_LCY", vatLcy},      {"TotalVat_LCY", valueLcy + vatLcy}};
    // The header is compared first so that merely showing the totals does not put an unchanged
    // document into edit. A null counts as different even from 0, so a new header gets its zeros
    // written once. Columns the dataset lacks are passed over here and in the write below.
    bool same = true;
    for (const auto &[name, v] : totals)
        if (TField *f = cdsMaster->FindField(QString::fromLatin1(name)); f && (f->IsNull() || f->AsFloat() != v))
            same = false;
    if (same) return;
    if (!writing(cdsMaster)) cdsMaster->Edit();
    for (const auto &[name, v] : totals)
        if (TField *f = cdsMaster->FindField(QString::fromLatin1(name))) f->SetAsFloat(v);
}

TRecordLine TfEdGlobalSaleInvoice::SourceLineTemplate() const
{
    TRecordLine line;
    // An entry is made for each source column even when the detail has no such field; its cdsField
    // is then null. This keeps the template in step with the column list whether or not the detail
    // is open.
    for (const QString &name : SourceColumns()) {
        TFieldSet set;
        set.CDSIndex = 1;
        set.FieldName = name;
        set.cdsField = cdsDetail && cdsDetail->Active() ? cdsDetail->FindField(set.FieldName) : nullptr;
        line << set;
    }
    return line;
}

// Works in two steps, because a line knows its source line but not the document that line belongs
// to: the source line ids are collected from the detail, then the server is asked for their
// Master_Id. Lines typed by hand have no source and are left out.
QStringList TfEdGlobalSaleInvoice::SourceDocumentIds() const
{
    QStringList lines;
    if (!cdsDetail || !cdsDetail->Active()) return {};
    TField *src = cdsDetail->FindField(QStringLiteral("SrcLine_Id"));
    if (!src) return {};
    // The scan moves the cursor, so the place is remembered and the screen held still until it is
    // back. The bookmark is checked before use, as an empty detail has no row to return to.
    const TBookmark keep = cdsDetail->GetBookmark();
    cdsDetail->DisableControls();
    for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next())
        if (!src->IsNull() && !src->AsString().trimmed().isEmpty()) lines << src->AsString().trimmed();
    if (cdsDetail->BookmarkValid(keep)) cdsDetail->GotoBookmark(keep);
    cdsDetail->EnableControls();
    if (lines.isEmpty() || !DM || !DM->GetServerMethods()) return {};
    // The filter is an array of conditions, and each condition is itself an array starting with
    // column, operator and value; a single condition therefore still needs the outer array.
    const Variant filter =
        VarArrayOf({VarArrayOf({Variant(SourceLineTable() + QStringLiteral(".Id")), Variant(QStringLiteral("IN")),
                                Variant(quotedList(lines)), Variant(QString())})});
    Variant rows;
    if (DM->GetServerMethods()->RequestValue(0, SourceLineTable(), QStringLiteral("Master_Id"), filter, rows, true) <=
        0)
        return {};
    QStringList docs;
    // A result that is no array is taken as one document id.
    if (!VarIsArray(rows)) return {VarToStr(rows)};
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        const Variant row = rows[i];
        // A row may be an array of cells or the bare value. Several lines often come from one
        // document, so repeats are dropped: lines from documents B, A and B give B and A, and the
        // sort makes that A and B whatever order the server answered in.
        const QString id = VarToStr(VarIsArray(row) ? row[VarArrayLowBound(row)] : row);
        if (!docs.contains(id)) docs << id;
    }
    docs.sort();
    return docs;
}

void TfEdGlobalSaleInvoice::acChooseDocumentsExecute(TObject *Sender)
{
    TfEdBaseGlobalDocument::acChooseDocumentsExecute(Sender);
    try {
        if (!cdsMaster || !cdsMaster->Active() || !cdsDetail || !cdsDetail->Active()) return;
        TSelectionList selection;
        selection << SourceLineTemplate();
        TDefaultValues defaults;
        defaults.append({SourceDefaultName(), Variant(Kind())});
        // The picker offers only what the document may take, and the user cannot lift it: the documents outside the
        // VAT ledger (the picker's query keeps to those too), of the header's contragent when one is set.
        FilterRows restrict;
        restrict.Where(SourceHeaderTable() + QStringLiteral(".DoNotIncInVATLedger"), QStringLiteral("="), Variant(1));
        const QString contragent = text(cdsMaster, "Contragent_Id");
        if (!contragent.isEmpty())
            restrict.And(SourceHeaderTable() + QStringLiteral(".Contragent_Id"), QStringLiteral("="), contragent);
        // The chosen lines are written with the line handlers off: the recalculation below works them out.
        TQuiet quiet(m_quiet);
        // The ids present before the picker opens are what tells the new lines from the old
        // afterwards. With a and b in the document and c chosen, only c is converted below.
        QSet<QString> before;
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) before.insert(text(cdsDetail, "Id"));
        RequestForm(PickerForm(), {so_ShowModal, so_SelectMulty, so_InsertInNewLine}, Variant::Null(), restrict,
                    Variant::Null(), &selection, defaults, this);
        // A chosen line comes at its source's price in local currency (whatever the source's currency): it is put
        // in the document's currency by the document's factor, and starts there.
        TField *price = cdsDetail->FindField(QStringLiteral("UnitPrice"));
        TField *original = cdsDetail->FindField(QStringLiteral("OriginalPrice"));
        TField *lineCurrency = cdsDetail->FindField(QStringLiteral("Currency_Id"));
        // The factor is units of local currency for one unit of the document's currency, which is
        // why the local price is divided by it here and the totals are multiplied by it in
        // putTotals.
        const double factor = number(cdsMaster, "CurrencyFactor");
        const TBookmark keep = cdsDetail->GetBookmark();
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            // Lines that were here before already have their price in the document's currency.
            // Dividing them again at a factor of 1.5 would turn 150 into 100 on the first choice
            // of documents and cut it further on the next.
            if (before.contains(text(cdsDetail, "Id")) || text(cdsDetail, "SrcLine_Id").isEmpty()) continue;
            cdsDetail->Edit();
            // A local price of 150 at a factor of 1.5 becomes 100. With a null or zero factor the
            // price stays as it came, which avoids dividing by zero.
            if (price && !price->IsNull() && factor > 0)
                price->SetAsFloat(RoundUp((long double)price->AsFloat() / factor, sale_calc::PrecisionPrice()));
            if (lineCurrency)
                if (TField *header = cdsMaster->FindField(QStringLiteral("Currency_Id")))
                    lineCurrency->SetValue(header->Value());
            // Set after the conversion, so the original price is in the document's currency like
            // UnitPrice; a value the line brought with it is kept.
            if (original && original->IsNull() && price && !price->IsNull()) original->SetValue(price->Value());
            cdsDetail->Post();
        }
        if (cdsDetail->BookmarkValid(keep)) cdsDetail->GotoBookmark(keep);
        // Runs whether or not anything was chosen, and inside the quiet guard taken above.
        // DoRecalcDocument calls the line rules directly, so the silenced handlers are not missed.
        DoRecalcDocument();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdGlobalSaleInvoice.acChooseDocumentsExecute"));
    }
}

void TfEdGlobalSaleInvoice::acDeleteLinesFromDocsExecute(TObject *Sender)
{
    try {
        if (!cdsMaster || !cdsMaster->Active()) return;
        const QStringList sources = SourceDocumentIds();
        // With no line from a source there is nothing to pick, and the IN list below would be
        // empty.
        if (sources.isEmpty()) return;
        TSelectionList none;
        TDefaultValues defaults;
        defaults.append({QStringLiteral("DocumentType"), Variant(Kind())});
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(SourceHeaderTable() + QStringLiteral(".Id")), Variant(QStringLiteral("IN")),
                                    Variant(quotedList(sources)), Variant(QString())})});
        // Closing the picker with any result other than 1 leaves the document untouched. The
        // filter limits it to documents that already have lines here.
        if (RequestForm(PickerForm(), {so_ShowModal, so_SelectMulty}, filter, Variant::Null(), Variant::Null(), &none,
                        defaults, this) != 1)
            return;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdGlobalSaleInvoice.acDeleteLinesFromDocsExecute"));
        return;
    }
    // Reached only after a confirmed choice. It stands outside the try, so an error in the base's
    // deletion goes on to the caller and is not logged under this method.
    TfEdBaseGlobalDocument::acDeleteLinesFromDocsExecute(Sender);
}

// Works out the document from the top: price basis, then line by line the number, discount,
// amounts and base quantity, and last the header's totals. A closed or read-only document answers
// true, as there is nothing to do. False means an error was already shown, and the lines posted
// before it keep their new values.
bool TfEdGlobalSaleInvoice::DoRecalcDocument()
{
    if (!cdsMaster || !cdsMaster->Active() || !cdsDetail || !cdsDetail->Active() || cdsMaster->ReadOnly()) return true;
    bool result = true;
    // The pass moves through every line, and the scroll handler would otherwise run at each step.
    // It is put back after the catch, so both success and failure restore it.
    const TDataSetNotifyEvent afterScroll = cdsDetail->AfterScroll;
    cdsDetail->AfterScroll = TDataSetNotifyEvent();
    if (Screen()) Screen()->SetCursor(crHourGlass);
    TQuiet quiet(m_quiet);
    try {
        if (!VatGroups) throw Exception(QStringLiteral("the document has no VAT totals"));
        // The groups add up what they are given, so they are emptied first; otherwise the last
        // run's lines would be counted again.
        VatGroups->ClearVATGroups();
        // Every line in the header's price basis first (a line taken from a source comes in its invoice's).
        rulePriceBasis(false);
        if (!cdsDetail->IsEmpty()) {
            // The current line is remembered by Id, because the posts in the loop can change the
            // rows while the Id stays the same.
            const Variant current = cdsDetail->FieldByName(QStringLiteral("Id"))->Value();
            cdsDetail->DisableControls();
            try {
                int position = 0;
                for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                    ++position;
                    sale_calc::PutInEdit(cdsDetail);
                    TField *no = cdsDetail->FieldByName(QStringLiteral("Line_No"));
                    // Lines are numbered 1, 2, 3 in the order they stand, closing gaps: 1, 2, 4
                    // becomes 1, 2, 3. The number is written only when it differs.
                    if (no->IsNull() || no->AsInteger() != position) no->SetAsInteger(position);
                    ruleLineDisc();
                    // The refused line has already been cancelled and told to the user. The Abort
                    // ends the pass before putTotals, so the header keeps its former totals.
                    if (overMaxDiscount()) Abort();
                    TField *percent = cdsDetail->FieldByName(QStringLiteral("VATPercent"));
                    // Added after the line rule, so the groups take the fresh TotalValue and not
                    // the one from before the recalculation.
                    VatGroups->AddVATGroups(percent->AsString(), number(cdsDetail, "VATPercent"),
                                            number(cdsDetail, "TotalValue"), number(cdsDetail, "TotalValue_LCY"));
                    // A copy of the flag is handed over, so whatever the quantity calculation does
                    // with it, the form's own flag is unchanged for the next line.
                    bool busy = pblInCalcField;
                    CalcBaseQuantity(cdsDetail->FieldByName(QStringLiteral("Quantity")), busy);
                    cdsDetail->Post();
                }
            } catch (...) {
                // Controls are enabled before the error goes on; the outer catch does not do it,
                // and the grid would stay frozen.
                cdsDetail->EnableControls();
                throw;
            }
            cdsDetail->Locate(QStringLiteral("Id"), current);
            cdsDetail->EnableControls();
        }
        putTotals(*VatGroups);
    } catch (const std::exception &e) {
        // An abort carries no useful text, so it is reported as a discount above the maximum;
        // other errors give their own message.
        result = false;
        const QString reason =
            dynamic_cast<const EAbort *>(&e) ? QStringLiteral("отстъпката на ред е над максималната") : errorText(e);
        TELException(reason, QStringLiteral("TfEdGlobalSaleInvoice.DoRecalcDocument"));
        MessageDlgEx(
            Format(messageText("err_RecalcDocument", QStringLiteral("Грешка при преизчисляване на документа! %s")),
                   {Variant(reason)}),
            mtError, MsgButtons({mbOK}), HelpContext());
    }
    cdsDetail->AfterScroll = afterScroll;
    if (Screen()) Screen()->SetCursor(crDefault);
    return result;
}

void TfEdGlobalSaleInvoice::acSaveExecute(TObject *Sender)
{
    // The line being typed is posted first. A line that cannot be posted (a required value missing) has been named
    // by the dataset's post error: nothing is sent, everything stays.
    if (cdsDetail && cdsDetail->Active() && writing(cdsDetail)) {
        try {
            cdsDetail->Post();
        } catch (const std::exception &e) {
            // The flag tells callers such as postGlobal that the save did not happen. An abort
            // stays silent here because the reason has been shown already.
            pblSuccessSave = false;
            if (!dynamic_cast<const EAbort *>(&e)) {
                TELException(errorText(e), QStringLiteral("TfEdGlobalSaleInvoice.acSaveExecute"));
                MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
            }
            return;
        }
    }
    TfEdBaseGlobalDocument::acSaveExecute(Sender);
}

// Adds to the base's data the requests for serial numbers that the server is to fill in during the
// save. 0 lets the save go on, also when there is nothing to ask for; -1 stops it, with the reason
// in pblSaveError.
int TfEdGlobalSaleInvoice::GetOwnerData(Variant &OwnerData)
{
    if (TfEdBaseGlobalDocument::GetOwnerData(OwnerData) != 0) return -1;
    try {
        // Only a header that goes to the server in this save and has no transaction number yet.
        if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty() || cdsMaster->ChangeCount() == 0) return 0;
        TField *transaction = cdsMaster->FindField(QStringLiteral("TransactionNo"));
        if (!transaction || !transaction->AsString().trimmed().isEmpty()) return 0;
        TField *absolute = cdsMaster->FindField(QStringLiteral("Absolute_No"));
        Variant rows;
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("C_CompanySetup.Id")), Variant(QStringLiteral("=")),
                                    Variant(LocalData.CompanyID), Variant(QString())})});
        const int found = DM && DM->GetServerMethods()
            ? DM->GetServerMethods()->RequestValue(0, QStringLiteral("C_CompanySetup"),
                                                   QStringLiteral("Transaction_Series_Id, AbsoluteSeries_Id"), filter,
                                                   rows, true)
            : 0;
        QString transactionSeries, absoluteSeries;
        // Exactly one setup row is expected. The cells are read by position, so they must stay in
        // the order of the column list asked for above: the transaction series, then the absolute
        // one.
        if (found == 1 && VarIsArray(rows)) {
            Variant row = rows[VarArrayLowBound(rows)];
            if (VarIsArray(row)) {
                transactionSeries = VarToStr(row[VarArrayLowBound(row)]).trimmed();
                absoluteSeries = VarToStr(row[VarArrayLowBound(row) + 1]).trimmed();
            }
        }
        // The base may already have put requests in OwnerData; they are copied first and the new
        // ones go after them, so none is lost when the variant is replaced.
        TVariantArray requests;
        if (VarIsArray(OwnerData))
            for (int i = VarArrayLowBound(OwnerData); i <= VarArrayHighBound(OwnerData); ++i)
                requests.append(OwnerData[i]);
        // A request names the series, the field to fill and the row it belongs to, by Id, table
        // and company, with the business group last. The positions are what the server reads, so
        // their order is fixed.
        auto request = [&](const QString &series, const QString &field) {
            requests.append(
                VarArrayOf({Variant(series), Variant(field), cdsMaster->FieldByName(QStringLiteral("Id"))->Value(),
                            Variant(HeaderTable()), cdsMaster->FieldByName(QStringLiteral("Comp_Id"))->Value(),
                            Variant(GetBusinessGroupForSN(cdsMaster))}));
        };
        // Without a setup row the transaction number stays empty; a setup row without its series stops the save.
        if (found == 1) {
            if (transactionSeries.isEmpty())
                throw Exception(QStringLiteral("Ne moje da generira seria za TransactionNo"));
            request(transactionSeries, QStringLiteral("TransactionNo"));
        }
        // This does not depend on whether a setup row was found. Without one the series is empty,
        // so a header whose Absolute_No is still blank stops the save here, while a header that
        // has a number passes.
        if (absolute && absolute->AsString().trimmed().isEmpty()) {
            if (absoluteSeries.isEmpty()) throw Exception(QStringLiteral("Ne moje da generira seria za AbsoluteNo"));
            request(absoluteSeries, QStringLiteral("Absolute_No"));
        }
        OwnerData = requests.isEmpty() ? Variant::Null() : Variant(requests);
        return 0;
    } catch (const std::exception &e) {
        pblSaveError = errorText(e);
        TELException(pblSaveError, QStringLiteral("%1.GetOwnerData").arg(ClassName()));
        // An import runs without a user at the screen, so the reason is left in pblSaveError and
        // the log, with no dialog to hold it up.
        if (!pblIsImport) MessageDlgEx(pblSaveError, mtError, MsgButtons({mbOK}), HelpContext());
        OwnerData = Variant::Null();
        return -1;
    }
}

void TfEdGlobalSaleInvoice::FormShow(TObject *Sender)
{
    TfEdBaseGlobalDocument::FormShow(Sender);
    // The script declares this combo without choices, so they are filled here once the base has
    // shown the form.
    if (const TFieldLine *subject = FieldLine(QStringLiteral("LedgerSubjectType")))
        SaleScreenCommands::FillLedgerSubjectTypes(dynamic_cast<TCustomComboBox *>(subject->Editor), cdsMaster);
}

void TfEdGlobalSaleInvoice::FormCreate(TObject *Sender)
{
    TfEdBaseGlobalDocument::FormCreate(Sender);
    // "$" beside the currency of its page (the main page and the financial data show it), "..." beside the reason
    // without VAT, which it chooses.
    for (const auto &[button, beside] :
         {std::pair{"btnCurrRate", "Currency_Id"}, std::pair{"btnCurrRate2", "Currency_Id"},
          std::pair{"btnReasonNotCalcVAT", "ReasonNotCalcVAT"}})
        if (auto *dollar = dynamic_cast<TControl *>(FindComponent(QString::fromLatin1(button)))) {
            // The page comes from the script, where the button was declared. It is read before the
            // button is moved, since SetParent below changes it.
            TControl *page = dollar->Parent();
            // Walks up from the editor until it meets the page or runs out of parents. It is
            // needed because Currency_Id has an editor on both pages, and each "$" button belongs
            // beside the one on its own page.
            const auto onPage = [page](TControl *c) {
                while (c && c != page) c = c->Parent();
                return c != nullptr;
            };
            for (const TFieldLine &line : FieldLines()) {
                auto *editor = dynamic_cast<TControl *>(line.Editor);
                if (line.Field != QLatin1String(beside) || !editor || !onPage(editor)) continue;
                // The parent is changed before the bounds, because Left and Top count from the
                // parent. An editor at Left 120 and 80 wide puts the button at 204, 24 wide and as
                // high as the editor.
                dollar->SetParent(editor->Parent());
                dollar->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
                break;
            }
        }
}

void TfEdGlobalSaleInvoice::acSetCurrencyFactorExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // A posted document keeps the rate it was posted with, so the dialog does not open for it.
    if (TField *posted = cdsMaster->FindField(QStringLiteral("GlobDocIsPosted")); posted && posted->AsInteger() == 1)
        return;
    TfChangeCurrencyRate *dialog = nullptr;
    try {
        const QString currency = text(cdsMaster, "Currency_Id");
        double rate = number(cdsMaster, "CurrencyFactor");
        // The document's own factor is offered when it has one. A null or zero factor falls back
        // to the rate of the currency on the document date.
        if (rate == 0 && DM)
            rate =
                DM->GetCurrencyRate(currency, cdsMaster->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime(), 1);
        dialog = New<TfChangeCurrencyRate>(this);
        dialog->eCurrency->SetText(currency);
        dialog->eFixing->SetText(FloatToStr(rate));
        const bool ok = dialog->ShowModal() == mrOk;
        const QString entered = dialog->eFixing->Text().trimmed();
        dialog->Free();
        // Cleared right after Free so that the catch below, which frees a dialog still open, does
        // not free it a second time. The entered text was copied out before that.
        dialog = nullptr;
        if (!ok) return;
        bool parsed = false;
        const double factor = QString(entered).replace(u',', u'.').toDouble(&parsed);
        // Writing the test as not greater than zero also turns away a NaN, which fails every
        // comparison. Infinity would pass it, so it is tested apart.
        if (!parsed || !(factor > 0) || !std::isfinite(factor)) {
            MessageDlgEx(
                messageText("err_WrongCurrencyRate", QStringLiteral("Курсът \"%s\" не е число, по-голямо от нула."))
                    .replace(QStringLiteral("%s"), entered),
                mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        {
            TQuiet quiet(m_quiet);
            if (!writing(cdsMaster)) cdsMaster->Edit();
            cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(factor);
            if (cdsDetail && cdsDetail->Active() && !cdsDetail->IsEmpty()) {
                // The line being typed is posted before the cursor moves, so its values take part
                // in the pass.
                if (writing(cdsDetail)) cdsDetail->Post();
                const QString current = text(cdsDetail, "Id");
                cdsDetail->DisableControls();
                for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                    if (!writing(cdsDetail)) cdsDetail->Edit();
                    if (GlobalLineRules()) {
                        // Unit cost is brought up to date before the amounts, the same order
                        // CodeOnChange keeps.
                        uSaleGlobalDocCalc::UpdateSaleUnitCost(cdsMaster, cdsDetail, pblInCalcField);
                        uSaleGlobalDocCalc::CalcSaleTotalAmounts(cdsMaster, cdsDetail, pblInCalcField);
                    } else {
                        UpdateSaleUnitCost(cdsMaster, cdsDetail, pblInCalcField);
                        CalcSaleTotalAmounts(cdsMaster, cdsDetail, pblInCalcField);
                    }
                    cdsDetail->Post();
                }
                cdsDetail->Locate(QStringLiteral("Id"), Variant(current), {});
                cdsDetail->EnableControls();
            }
        }
        // Called after the quiet block because every line must be done first; putTotals then works
        // out the local totals with the new factor.
        ShowDocumentTotals();
    } catch (const std::exception &e) {
        if (dialog) dialog->Free();
        // The error may have come from inside the loop with the controls still disabled, or from
        // before it, so their state is asked first.
        if (cdsDetail && cdsDetail->ControlsDisabled()) cdsDetail->EnableControls();
        TELException(errorText(e), QStringLiteral("%1.acSetCurrencyFactorExecute").arg(ClassName()));
    }
}

bool TfEdGlobalSaleInvoice::OnSaveBeforeGetData()
{
    if (!DM || !DM->GetServerMethods() || !cdsMaster || !cdsMaster->Active()) return false;
    // The recalculation is repeated on the server by a stored procedure, with RecalcKind telling
    // it the kind of document. The three values go in with one arg call, so a percent sign and
    // digit inside an id is not taken for a place to fill. Only a return of 0 counts as success.
    const QString sql = QStringLiteral("exec dbo.usp_RecalcDocument %1, %2, %3")
                            .arg(QuotedStr(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()),
                                 QuotedStr(cdsMaster->FieldByName(QStringLiteral("Comp_Id"))->AsString()),
                                 QString::number(RecalcKind()));
    try {
        return DM->GetServerMethods()->ExecuteSQLScript(sql) == 0;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdGlobalSaleInvoice.OnSaveBeforeGetData"));
        return false;
    }
}

void TfEdGlobalSaleInvoice::GetDocumentInfo(Variant &Info)
{
    // The answer is two zeros whatever the document holds.
    Info = VarArrayOf({Variant(0), Variant(0)});
}

// Function holds the server function together with its arguments already written in. Each row
// comes back as one string, its trimmed cells joined with Join: 15 and North with " - " give "15 -
// North". No connection, no rows and a failed request all look the same, an empty list.
QStringList TfEdGlobalSaleInvoice::functionRows(const QString &Function, const QString &Columns,
                                                const QString &Join) const
{
    QStringList out;
    Variant rows;
    if (!DM || !DM->GetServerMethods() ||
        DM->GetServerMethods()->RequestValue(0, Function, Columns, Variant::Null(), rows, true) < 1 ||
        !VarIsArray(rows))
        return out;
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        const Variant row = rows[i];
        QStringList cells;
        if (VarIsArray(row))
            for (int j = VarArrayLowBound(row); j <= VarArrayHighBound(row); ++j) cells << VarToStr(row[j]).trimmed();
        else
            cells << VarToStr(row).trimmed();
        out << cells.join(Join);
    }
    return out;
}

void TfEdGlobalSaleInvoice::CustomUpdateActionState()
{
    TfEdBaseGlobalDocument::CustomUpdateActionState();
    // Compared as text, so a null or missing flag counts as not posted and leaves the buttons on.
    const bool posted = cdsMaster && cdsMaster->Active() && text(cdsMaster, "GlobDocIsPosted") == QLatin1String("1");
    for (TAction *a : {acPostDocument.get(), acPostAndPrintDocument.get()})
        if (a) a->SetEnabled(!posted);
    if (auto *button = dynamic_cast<TControl *>(FindComponent(QStringLiteral("btnPost")))) button->SetEnabled(!posted);
}

void TfEdGlobalSaleInvoice::btnPostClick(TObject *Sender)
{
    // The click opens the button's menu; nothing is posted until an item is chosen there.
    PopUpButtonClick(Sender);
}

void TfEdGlobalSaleInvoice::acPostDocumentExecute(TObject *Sender)
{
    postGlobal(false, Sender);
}

void TfEdGlobalSaleInvoice::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postGlobal(true, Sender);
}

// Runs the checks in order and returns at the first one that fails or is declined, leaving the
// form as it is. Once the posting has been tried, or an error was caught, the refresh at the end
// runs as well, so the screen shows what the server holds. Both posting actions come here and
// differ in the base action called, the printing and some texts.
void TfEdGlobalSaleInvoice::postGlobal(bool AndPrint, TObject *Sender)
{
    const QString proc = AndPrint ? QStringLiteral("TfEdGlobalSaleInvoice.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfEdGlobalSaleInvoice.acPostDocumentExecute");
    if (!DM || !DM->GetServerMethods() || !cdsMaster || !cdsMaster->Active()) return;
    try {
        const QString company = QuotedStr(LocalData.CompanyID);
        // Receipts of the source invoices printed in another business group: asked, one a line.
        const QStringList receipts = !IsInvoice()
            ? QStringList()
            : functionRows(
                  QStringLiteral("fn_CheckInvoiceDiffBGID(%1, %2)").arg(company, QuotedStr(text(cdsMaster, "Id"))),
                  QStringLiteral("ReceiptNo,BG_Name"), QStringLiteral(" - "));
        if (!receipts.isEmpty() &&
            MessageDlgEx(Format(messageText("strReceiptsWithDiffBG",
                                            QStringLiteral("Следните касови бележки са издадени в друга бизнес "
                                                           "група:\r\n%s")),
                                {Variant(receipts.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))}),
                         mtInformation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return;
        // A document dated on another day than today: today's date offered (the user's date check).
        if (TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate")); LocalData.CheckDocumentDate && date &&
            !date->IsNull() && int(date->AsDateTime()) != int(Date()) &&
            MessageDlgEx(messageText("que_SetCurrentDate",
                                     QStringLiteral("Датата на документа е различна от "
                                                    "текущата.")),
                         mtInformation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes) {
            if (!writing(cdsMaster)) cdsMaster->Edit();
            // The date's handler is taken off because the due date and the posting date are set
            // explicitly just below. It is put back on both ways out, or later edits of the date
            // would go unnoticed.
            const TFieldNotifyEvent dateChange = date->OnChange;
            date->OnChange = TFieldNotifyEvent();
            try {
                date->SetAsDateTime(Date());
                if (cdsMaster->FindField(QStringLiteral("DueDate"))) SalePayTermOnChange(cdsMaster);
                if (TField *posting = cdsMaster->FindField(QStringLiteral("PostingDate")))
                    posting->SetAsDateTime(Date());
            } catch (...) {
                date->OnChange = dateChange;
                throw;
            }
            date->OnChange = dateChange;
            // Saved at once, because the duplicate check and the posting below are given the
            // document's Id and not its fields. Answering No keeps the old date and the posting
            // goes on.
            acSaveExecute(Sender);
        }
        // Lines another global document holds, or taken twice: named, and nothing is posted.
        const QStringList duplicates = functionRows(QStringLiteral("fn_CheckGlobalDuplicateLine(%1,%2,%3)")
                                                        .arg(company, QuotedStr(text(cdsMaster, "Id")))
                                                        .arg(DuplicateKind()),
                                                    QStringLiteral("Line_No,DocNo"), QStringLiteral("\t"));
        if (!duplicates.isEmpty()) {
            QString msg = messageText("err_DuplicateLine", QStringLiteral("Документът има повтарящи се редове:"));
            for (const QString &row : duplicates) {
                const QStringList cells = row.split(QLatin1Char('\t'));
                msg += (AndPrint ? QStringLiteral("\r\nРед:%1 - Док.:%2") : QStringLiteral("\r\nLine:%1 - Doc.:%2"))
                           .arg(cells.value(0), cells.value(1));
            }
            MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        if (AndPrint)
            TfEdBaseGlobalDocument::acPostAndPrintDocumentExecute(Sender);
        else
            TfEdBaseGlobalDocument::acPostDocumentExecute(Sender);
        // A save that failed while there is still something to save stops the posting. With the
        // save action disabled, a false flag alone does not.
        if (!pblSuccessSave && acSave && acSave->Enabled()) return;
        // A positive total without VAT wants the reason for charging none.
        if (IsInvoice() && number(cdsMaster, "TotalValue") > 0 && number(cdsMaster, "VatValue") == 0 &&
            cdsMaster->FindField(QStringLiteral("ReasonNotCalcVAT")) &&
            text(cdsMaster, "ReasonNotCalcVAT").trimmed().isEmpty() &&
            MessageDlgEx(messageText("msg_MissingVATNotCalcReason",
                                     QStringLiteral("Не е посочено основание за неначисляване на ДДС. Желаете ли да "
                                                    "продължите?")),
                         mtWarning, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return;
        if (!CheckCanPostDoc()) return;
        ::Screen()->SetCursor(crHourGlass);
        // The id, the payment and the print flag are read from the header before the posting call,
        // so the printing afterwards uses the values the document was posted with.
        const QString id = text(cdsMaster, "Id");
        // An array holding one payment: method, total with VAT in local currency, and the two
        // payment flags as whole numbers.
        const Variant payments = VarArrayOf({VarArrayOf(
            {Variant(text(cdsMaster, "PayMethod_Id")), Variant(number(cdsMaster, "TotalVat_LCY")),
             Variant(int(number(cdsMaster, "DirectPay"))), Variant(int(number(cdsMaster, "PayTypeFisCheck")))})});
        const int printCheck = int(number(cdsMaster, "N_Print_Check"));
        Variant created;
        // Both conditions are needed: a result of 0 or more, and an array to read the new document
        // from. Its first element is the posted document's id; the second, its number, may be
        // absent and is then left empty.
        if (DM->GetServerMethods()->PostGlobalDoc(id, qint8(Kind()), created) >= 0 && VarIsArray(created)) {
            const int low = VarArrayLowBound(created);
            const QString postedId = VarToStr(created[low]);
            const QString postedNo = low + 1 <= VarArrayHighBound(created) ? VarToStr(created[low + 1]) : QString();
            // The invoice's form reads the global document; the credit memo's the posted memo it wrote.
            if (AndPrint)
                PrintPostedDocument(VarArrayOf({Variant(IsInvoice() ? id : postedId), Variant::Null()}),
                                    PostedPrintForm());
            // The cash receipt belongs to the posted invoice and not to the global one, so it goes
            // by postedId. Credit memos have none printed here.
            if (IsInvoice()) DoCashPrint(postedId, QString(), postedNo, payments, printCheck, true);
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
    }
    ::Screen()->SetCursor(crDefault);
    try {
        // In a try of its own, so a failed refresh is logged without hiding how the posting went.
        acRefresh->Execute();
        // Posted, it is read-only from now on, as it opens.
        if (cdsMaster->Active() && text(cdsMaster, "GlobDocIsPosted") == QLatin1String("1")) {
            // Decided by the flag just read back from the server, not by the result of the call,
            // so a refused posting leaves the document open for changes.
            cdsMaster->SetReadOnly(true);
            if (cdsDetail) cdsDetail->SetReadOnly(true);
            UpdateActionState();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
    }
    // The form that opened this one, when there is one and it supports the interface, reads its
    // rows again to show the new state.
    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
}
