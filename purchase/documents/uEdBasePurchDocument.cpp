/*
 * Gives the purchase document cards their line arithmetic, currency change, advance payments,
 * recalculation and posting checks. A field change reaches a thin handler that passes the header,
 * the lines and the flag pblInCalcField, sometimes with pblInFieldChange, to the Purch functions;
 * the card's own calculations raise the first flag through TKeep. Posting a line copies the line
 * aggregates into the header while the header is being edited. A choice of advance payments comes
 * back through ProcessSelectedRecords, told apart by bAdvanceSelectedRecords and the fields of its
 * records. Many methods log an exception instead of passing it on.
 */
#include "purchase/documents/uEdBasePurchDocument.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/forms/ScreenDecl.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/VATTotals.h"
#include "base/utils/uCorvanUtilsCashier.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "purchase/documents/uPurchCallculations.h"

#include <cmath>
#include <memory>

// The added actions, the advance payments' item of the document menu, the article map's item of the line menu and
// the events the base handles.
static const TScreenDeclaration EditBasePurchDocumentDeclaration(typeid(TfEdBasePurchDocument), R"~(
object acSetCurrencyFactor: TAction in AcListBase Caption="$"
object acShowArticleMap: TAction in AcListBase Caption="Карта на артикул"
object acAddAdvancePayment: TAction in AcListBase Caption="Добавяне на авансови плащания" Visible=false
object acItemCard: TAction in AcListBase Caption="Карта на артикул (F11)" ShortCut=F11
object acItemHistory: TAction in AcListBase Caption="История на артикул (F10)" ShortCut=F10
object acAvalByBG: TAction in AcListBase Caption="Наличност по обекти (F12)" ShortCut=F12
object miAddAdvancePayment: TMenuItem in pmDocument Action=acAddAdvancePayment Caption="Добавяне на авансови плащания"
object acShowBarcodeForm1: TMenuItem in pmLine Action=acShowArticleMap Caption="Карта на артикул"
on acSetCurrencyFactor.OnExecute acSetCurrencyFactorExecute
on acShowArticleMap.OnExecute acShowArticleMapExecute
on acAddAdvancePayment.OnExecute acAddAdvancePaymentExecute
on acItemCard.OnExecute acItemCardExecute
on acItemHistory.OnExecute acItemHistoryExecute
on acAvalByBG.OnExecute acAvalByBGExecute
on cdsDetail.AfterPost cdsDetailAfterPost
on cdsDetail.BeforeDelete cdsDetailBeforeDelete
)~",
                                                                 {
#define H(m) SCREEN_HANDLER(TfEdBasePurchDocument, m)
                                                                     H(FormCreate),
                                                                     H(cdsDetailAfterInsert),
                                                                     H(cdsDetailAfterPost),
                                                                     H(cdsDetailAfterOpen),
                                                                     H(cdsDetailBeforeDelete),
                                                                     H(acRefreshExecute),
                                                                     H(acInsertRecordExecute),
                                                                     H(acPostDocumentExecute),
                                                                     H(acPostAndPrintDocumentExecute),
                                                                     H(acSetCurrencyFactorExecute),
                                                                     H(acShowArticleMapExecute),
                                                                     H(acAddAdvancePaymentExecute),
                                                                     H(acItemCardExecute),
                                                                     H(acItemHistoryExecute),
                                                                     H(acAvalByBGExecute),
#undef H
                                                                 });

namespace {

// Meant for ASCII names of fields, tables and messages. Cyrillic text goes through QStringLiteral,
// because Latin-1 cannot hold it.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// An Exception gives its own message as text; any other standard exception gives bytes, read here
// as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

void logged(const std::exception &e, const char *handler)
{
    TELException(errorText(e), QStringLiteral("TfEdBasePurchDocument.") + L(handler));
}

// Fields can be written in these two states. Callers test this before calling Edit, so a line
// still being inserted goes on as an insert.
bool writing(TDataSet *DataSet)
{
    return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}

// The fallback is used directly while there is no data module, and otherwise handed to
// GetMessageText along with the key.
QString message(const char *key, const QString &fallback)
{
    return DM ? DM->GetMessageText(L(key), fallback) : fallback;
}

// The named field has to exist, since it is used at once; a Null counts as 0. Fields that may be
// absent are looked up with FindField elsewhere.
double num(TDataSet *ds, const char *name)
{
    TField *f = ds->FieldByName(L(name));
    return f->IsNull() ? 0.0 : f->AsFloat();
}

// Remember-set-restore of a screen flag.
struct TKeep {
    // A reference to the caller's flag, so the flag must outlive the guard. Here the guards are
    // locals and the flag belongs to the form.
    bool &Flag;
    bool Saved;
    // Saving the former value, instead of clearing the flag at the end, lets guards nest:
    // CalcTotalAmounts holds one while UpdateVATAmounts makes another, and the inner one puts back
    // true, not false.
    explicit TKeep(bool &f) : Flag(f), Saved(f) { Flag = true; }
    ~TKeep() { Flag = Saved; }
};

}   // namespace

void TfEdBasePurchDocument::FormCreate(TObject *Sender)
{
    TfBaseTradeDocumentPanel::FormCreate(Sender);
    bAdvanceSelectedRecords = false;
    // Assigned after the base's FormCreate, so this handler is the one that stands. Keys it does
    // not take go on to DBGridKeyDown.
    if (dbgDetail) dbgDetail->OnKeyDown = TKeyEvent(this, &TfEdBasePurchDocument::dbgDetailKeyDown);
}

// The lines' keys: Down on the last line (or in an empty list) adds a line as the line menu's "Добавяне на запис"
// (Ins) does; every other key goes to the keys of every grid.
void TfEdBasePurchDocument::dbgDetailKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    // With 5 lines, RecNo 5 qualifies and RecNo 4 does not. A line still being typed or a
    // read-only grid does not qualify either, so Down is then passed on as an ordinary key.
    const bool atEnd = Key == VK_DOWN && Shift == 0 && cdsDetail && cdsDetail->Active() && !writing(cdsDetail) &&
        dbgDetail && !dbgDetail->ReadOnly() && (cdsDetail->IsEmpty() || cdsDetail->RecNo() >= cdsDetail->RecordCount());
    if (atEnd && acAppendDetail && acAppendDetail->Enabled()) {
        // A zero key counts as handled, so the grid does not also act on the Down that appended
        // the line.
        Key = 0;
        acAppendDetail->Execute();
        return;
    }
    DBGridKeyDown(Sender, Key, Shift);
}

// ---- Field change handlers ------------------------------------------------------------------------------------------

void TfEdBasePurchDocument::ContragentFieldOnChange(TField *)
{
    // With no lines there are no prices to lose, so the question is skipped and rePrice stays
    // true. Otherwise Yes gives true, and any other answer gives false.
    bool rePrice = true;
    if (cdsDetail->Active() && !cdsDetail->IsEmpty()) {
        const QString question =
            message("queChangeContragent",
                    QStringLiteral("При промяна на контрагент ще загубите данните въведени за цени и "
                                   "отстъпки!\n\rЖалаете да смените цени и отстъпки?"));
        rePrice = MessageDlgEx(question, mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
    }
    // Answering No does not undo the change of contragent: this step and the next still run, with
    // rePrice passed on as false.
    GetPanelDetailsMaster();
    PurchContragentFieldOnChange(cdsMaster, cdsDetail, pblInCalcField, rePrice);
}

void TfEdBasePurchDocument::SubDocTypeFieldOnChange(TField *)
{
    PurchSubDocTypeFieldOnChange(cdsMaster, cdsDetail, pblInCalcField, true);
}

void TfEdBasePurchDocument::QuantityOnChange(TField *)
{
    // Quantity, code and measure changes also hand over pblInFieldChange, the flag that
    // cdsDetailAfterInsert and ProcessSelectedRecords raise while they fill fields themselves.
    PurchQuantityOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, true);
}

void TfEdBasePurchDocument::UnitCost_LCYOnChange(TField *)
{
    // UpdateUnitCost writes UnitCost_LCY itself with pblInCalcField raised; passing the flag lets
    // the called function tell such a write from typed input.
    PurchUnitCost_LCYOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::LineDiscountOnChange(TField *)
{
    PurchLineDiscountOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::LineDiscountAmountOnChange(TField *)
{
    PurchLineDiscountOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::CurrencyOnChange(TField *)
{
    PurchCurrencyOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::PayTermOnChange(TField *)
{
    PurchPayTermOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::CodeOnChange(TField *)
{
    PurchCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, true);
}

void TfEdBasePurchDocument::MeasureOnChange(TField *)
{
    PurchMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, true);
}

void TfEdBasePurchDocument::IndirectCostPercentOnChange(TField *)
{
    PurchIndirectCostPercentOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::TotalPriceOnChange(TField *)
{
    PurchTotalPriceOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::AllowInvoiceDiscOnChange(TField *)
{
    PurchAllowInvoiceDiscOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::InvDiscAmountOnChange(TField *)
{
    PurchInvDiscAmountOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::VATProdPostingGroupOnChange(TField *)
{
    PurchVATProdPostingGroupOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::GenProdPostingGroupOnChange(TField *)
{
    PurchGenProdPostingGroupOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::VATBusPostingGroupOnChange(TField *)
{
    PurchVATBusPostingGroupOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::UnitCost_ACYOnChange(TField *)
{
    PurchUnitCost_ACYOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::PriceIncudingVATOnChange(TField *)
{
    // The header made for the first line typed on a card without a document: that line takes the header's price
    // basis as it is begun (cdsDetailAfterInsert); posting it now, before it has its keys, would lose it.
    if (prtMasterFromDetail) return;
    PurchPriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::QtyPerUnitOfMeasureOnChange(TField *)
{
    PurchQtyPerUnitOfMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdBasePurchDocument::BusinessGroupOnChange(TField *)
{
    PurchBusinessGroupOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

// A change of VATValue starts no calculation here. The field is still bound in
// AttachDynamicEvents, and boundFieldChange runs the handler it had before.
void TfEdBasePurchDocument::VATValueOnChange(TField *) {}

// ---- The screen's own line calculations ------------------------------------------------------------------------------

void TfEdBasePurchDocument::CalcTotalAmounts()
{
    // Holds the flag up for the whole calculation, since writing a field can fire its change
    // handler. The destructor puts it back after an exception as well.
    TKeep keep(pblInCalcField);
    try {
        if (!writing(cdsDetail)) cdsDetail->Edit();
        // Quantity times price less the line discount: 3 at 10.00 with a discount of 1.50 gives
        // 28.50. The sum is done in long double and rounded once, to PrecisionAmount.
        cdsDetail->FieldByName(L("TotalPrice"))
            ->SetAsFloat(RoundUp((long double)num(cdsDetail, "Quantity") * num(cdsDetail, "DirectUnitCost_ACY") -
                                     num(cdsDetail, "LineDiscountAmount"),
                                 LocalData.PrecisionAmount));
        // Has to follow the write of TotalPrice, which UpdateVATAmounts reads back from the line.
        UpdateVATAmounts();
    } catch (const std::exception &e) {
        logged(e, "CalcTotalAmounts");
    }
}

void TfEdBasePurchDocument::UpdateUnitCost()
{
    TKeep keep(pblInCalcField);
    try {
        if (!writing(cdsDetail)) cdsDetail->Edit();
        const int PP = LocalData.PrecisionPrice;
        const double qty = num(cdsDetail, "Quantity");
        // The line's and the invoice's discount spread over the quantity: 10 and 5 on a quantity
        // of 3 give 5 per unit, kept to 5 decimals. A quantity of 0 gives 0 instead of a division
        // by zero.
        const double d = qty == 0
            ? 0.0
            : RoundUp(((long double)num(cdsDetail, "LineDiscountAmount") + num(cdsDetail, "InvDiscAmount")) / qty, 5);
        const long double vat = 1.0L + (long double)num(cdsDetail, "VATPercent") / 100.0L;
        // The discounted price is raised by the indirect cost percent: 125 less 5, with 10 percent
        // on top, gives 132.
        const long double cost = ((long double)num(cdsDetail, "DirectUnitCost_ACY") - d) *
            (1.0L + (long double)num(cdsDetail, "IndirectCostPercent") / 100.0L);
        // When the header's prices include VAT, it is taken out of the cost: 132 at 20 percent
        // becomes 110. Otherwise the 132 is just rounded to PrecisionPrice.
        double unit = num(cdsMaster, "PriceIncludingVAT") != 0 ? RoundUp(cost / vat, PP) : RoundUp(cost, PP);
        // For VATLedger 3 the cost is multiplied by the VAT factor after rounding, so 110 at 20
        // percent ends as 132. The product is not rounded again.
        if (cdsDetail->FieldByName(L("VATLedger"))->AsInteger() == 3) unit = double(unit * vat);
        cdsDetail->FieldByName(L("UnitCost_ACY"))->SetAsFloat(unit);
        const double cf = num(cdsMaster, "CurrencyFactor");
        // Conversion needs both a currency and a factor other than 0: a unit cost of 110 at 1.5
        // gives 165. Otherwise the local cost equals the document's, so a missing factor does not
        // turn it into 0.
        cdsDetail->FieldByName(L("UnitCost_LCY"))
            ->SetAsFloat(!cdsMaster->FieldByName(L("Currency_Id"))->AsString().isEmpty() && cf != 0
                             ? RoundUp((long double)cf * unit, PP)
                             : unit);
    } catch (const std::exception &e) {
        logged(e, "UpdateUnitCost");
    }
}

void TfEdBasePurchDocument::UpdateVATAmounts()
{
    TKeep keep(pblInCalcField);
    try {
        if (!writing(cdsDetail)) cdsDetail->Edit();
        const int PA = LocalData.PrecisionAmount;
        const double total = num(cdsDetail, "TotalPrice"), inv = num(cdsDetail, "InvDiscAmount");
        auto set = [this](const char *name, double v) { cdsDetail->FieldByName(L(name))->SetAsFloat(v); };
        // Compared after rounding, so a difference too small for PrecisionAmount does not count as
        // a remainder. It also catches a line where the total and the discount are both 0.
        if (RoundUp(total, PA) == RoundUp(inv, PA)) {
            for (const char *name : {"TotalValue", "VATBaseAmount", "VATValue", "TotalVAT"}) set(name, 0);
            return;
        }
        const double percent = num(cdsDetail, "VATPercent");
        // VAT is taken out when both the header and the line are flagged as including it and the
        // percent is not 0: 120 at 20 percent gives 100. If either flag is not 1, the 120 stays as
        // the value before VAT.
        const double value =
            num(cdsMaster, "PriceIncludingVAT") == 1 && percent != 0 && num(cdsDetail, "PriceIncludingVAT") == 1
            ? RoundUp(((long double)total - inv) / (1.0L + (long double)percent / 100.0L), PA)
            : RoundUp((long double)total - inv, PA);
        const double cf = num(cdsMaster, "CurrencyFactor");
        set("TotalValue", value);
        const double valueLcy = RoundUp((long double)cf * value, PA);
        set("TotalValue_LCY", valueLcy);
        const double vatLcy = double((long double)cf * num(cdsDetail, "VATValue"));
        set("VATValue_LCY", vatLcy);
        set("TotalVAT_LCY", valueLcy + vatLcy);
        // Worked out from the rounded value, so the stored figures add up: 100 at 20 percent gives
        // a VAT of 20 and a TotalVAT of 120.
        const double vat = RoundUp((long double)percent * value / 100.0L, PA);
        set("VATValue", vat);
        set("TotalVAT", value + vat);
    } catch (const std::exception &e) {
        logged(e, "UpdateVATAmounts");
    }
}

// ---- Overrides ------------------------------------------------------------------------------------------------------

void TfEdBasePurchDocument::AttachDynamicEvents(TDataSet *DS)
{
    // The base attaches first, so BindFieldChange finds any handler it set on the field and keeps
    // it in the chain.
    TfBaseTradeDocumentPanel::AttachDynamicEvents(DS);
    try {
        if (DS == cdsMaster)
            BindFieldChange(DS, "Contragent_Id", &TfEdBasePurchDocument::ContragentFieldOnChange);
        else if (DS == cdsDetail)
            BindFieldChange(DS, "VATValue", &TfEdBasePurchDocument::VATValueOnChange);
    } catch (const std::exception &e) {
        logged(e, "AttachDynamicEvents");
    }
}

void TfEdBasePurchDocument::BindFieldChange(TDataSet *DS, const char *Field, TFieldSlot Slot)
{
    // A data set without the field is left unbound, with no error.
    TField *f = DS ? DS->FindField(L(Field)) : nullptr;
    if (!f) return;
    const TFieldNotifyEvent self(this, &TfEdBasePurchDocument::boundFieldChange);
    auto it = m_bound.find(f);
    // A field bound before gets the new slot and keeps its saved handler. Its OnChange may already
    // be boundFieldChange, and saving that as the earlier handler would make boundFieldChange call
    // itself without end.
    if (it != m_bound.end())
        it->second = Slot;
    else
        m_bound.insert(f, {f->OnChange, Slot});
    f->OnChange = self;
}

void TfEdBasePurchDocument::boundFieldChange(TField *Sender)
{
    const auto it = m_bound.constFind(Sender);
    if (it == m_bound.constEnd()) return;
    // Copied out of the map by value, so a handler that binds further fields cannot pull the pair
    // away while it is in use.
    const auto [before, slot] = *it;
    // The handler the field had before binding runs first, so the slot works on whatever that
    // handler has changed.
    if (before) before(Sender);
    (this->*slot)(Sender);
}

bool TfEdBasePurchDocument::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // The status counts when the header is open and has the field. Otherwise the base alone
    // decides and this method leaves the grid's read-only state as it is.
    TField *status = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(L("CheckStatus")) : nullptr;
    if (!status) return TfBaseTradeDocumentPanel::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
    const int check = status->IsNull() ? 0 : status->AsInteger();
    // Status 1 refuses the change whatever was asked, and locks the lines without consulting the
    // base.
    if (check == 1) {
        if (dbgDetail) dbgDetail->SetReadOnly(true);
        return false;
    }
    const bool inherited = TfBaseTradeDocumentPanel::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
    // Status 2 locks the lines unless CanChangeCheckedDocument is nonzero, while the answer
    // returned is still the base's. With status 0 the same call unlocks them, which lifts a lock
    // left from a checked document.
    if (dbgDetail) dbgDetail->SetReadOnly(check == 2 && LocalData.CanChangeCheckedDocument == 0);
    return inherited;
}

void TfEdBasePurchDocument::GetPrintDocument(Variant &Result)
{
    // The base's Result stands unless the query below finds at least one row for the document's
    // subtype and company; an absent server or a logged error leaves it as it was.
    TfBaseTradeDocumentPanel::GetPrintDocument(Result);
    try {
        if (!DM || !DM->GetServerMethods()) return;
        Variant rows;
        const Variant filter =
            FilterRows()
                .Where(L("S_PrintDocuments.SaleOrPurchase"), L("="), 1)
                .And(L("S_PrintDocuments.SubDoc_Id"), L("="), cdsMaster->FieldByName(L("DocSubType_Id"))->AsString())
                .And(L("S_PrintDocuments.Comp_Id"), L("="), LocalData.CompanyID);
        if (DM->GetServerMethods()->RequestValue(
                0, L("S_PrintDocuments"), L("PF_Id, Form_id, Copies, PF_Type, Doc_Type"), filter, rows, true) > 0)
            Result = rows;
    } catch (const std::exception &e) {
        logged(e, "GetPrintDocument");
    }
}

bool TfEdBasePurchDocument::DoRecalcDocument()
{
    bool result = true;
    // Taken off because moving through the lines would fire it at each step. It is put back after
    // the catch, so a failed recalculation restores it too.
    const TDataSetNotifyEvent afterScroll = cdsDetail->AfterScroll;
    cdsDetail->AfterScroll = TDataSetNotifyEvent();
    auto *lines = dynamic_cast<TClientDataSet *>(static_cast<TDataSet *>(cdsDetail));
    const QString indexFields = lines ? lines->IndexFieldNames() : QString();
    try {
        // Goes to the catch below, so a card without VAT totals ends with a log entry, a message
        // to the user and a false result.
        if (!VatGroups) throw Exception(QStringLiteral("the document has no VAT totals"));
        // With a sort on a field that the recalculation writes, a changed line could move during
        // the walk and others be skipped or met twice, so the index order is dropped first.
        if (lines) lines->SetIndexFieldNames(QString());
        TField *discount = cdsDetail->FindField(L("LineDiscount"));
        // The callback applies the line discount rule to the current line. The field may be null
        // here, since LineDiscountOnChange does not use its argument.
        RecalcPurchDocument(cdsMaster, cdsDetail, *VatGroups, [this, discount] { LineDiscountOnChange(discount); });
    } catch (const std::exception &e) {
        result = false;
        logged(e, "DoRecalcDocument");
        MessageDlgEx(Format(message("err_RecalcDocument", QStringLiteral("Грешка при преизчисляване на документа! %s")),
                            {Variant(errorText(e))}),
                     mtError, MsgButtons({mbOK}), 0);
    }
    // The user's sort order comes back after success and after a caught error alike; a blank one
    // needs no restoring.
    if (lines && !indexFields.trimmed().isEmpty()) lines->SetIndexFieldNames(indexFields);
    cdsDetail->AfterScroll = afterScroll;
    return result;
}

bool TfEdBasePurchDocument::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                   const TShowOption &inShowOption, bool inSelectorWithoutClose)
{
    TField *type = cdsDetail->FindField(L("Type"));
    // The Type handler is silenced for the whole call, the base's path included, and put back
    // after the catch.
    const TFieldNotifyEvent typeChange = type ? type->OnChange : TFieldNotifyEvent();
    if (type) type->OnChange = TFieldNotifyEvent();
    const bool inFieldChange = pblInFieldChange;
    bool result = false;
    try {
        // The picker stays open while the user marks: its choice comes later than the call that opened it, and
        // is known by its records (the advance's Id first, its open amount third).
        const bool advances = bAdvanceSelectedRecords && !inSelectedRecords.isEmpty() &&
            inSelectedRecords.first().size() > 2 && inSelectedRecords.first()[0].FieldName == QLatin1String("Id") &&
            inSelectedRecords.first()[2].FieldName == QLatin1String("sAmount");
        // Cleared before any line is made, so the mark serves one selection and is not left over
        // for the next.
        bAdvanceSelectedRecords = false;
        if (advances) {
            const double cf = num(cdsMaster, "CurrencyFactor");
            for (const TRecordLine &record : inSelectedRecords) {
                // The chosen entry's values in the order of the selector's source fields.
                auto at = [&record](int i) { return i < record.size() ? record[i].FieldValue : Variant(); };
                cdsDetail->Append();
                // Type is written before Code, so the handlers that run on the Code change find
                // the kind of line already set.
                cdsDetail->FieldByName(L("Type"))->SetAsInteger(2);
                if (TField *itemType = cdsDetail->FindField(L("ItemType")); itemType && !itemType->ReadOnly())
                    itemType->SetAsInteger(2);
                cdsDetail->FieldByName(L("Code"))->SetAsString(VarToStr(at(1)));
                // Handlers of the Code change may have taken the line out of its editing state,
                // which the next writes need.
                if (!writing(cdsDetail)) cdsDetail->Edit();
                // Raised for the Description alone, so code that tests the flag can tell this
                // write from typing. The value found on entry comes back before the next field is
                // set.
                pblInFieldChange = true;
                cdsDetail->FieldByName(L("Description"))->SetAsString(VarToStr(at(3)));
                pblInFieldChange = inFieldChange;
                cdsDetail->FieldByName(L("AccountDimension_Id"))->SetAsString(VarToStr(at(0)));
                // An amount that is not a number counts as 0. The VAT percent on the next line is
                // read after Code was set, so a percent filled in by the Code handlers is the one
                // used.
                const double amount = SafeFloatDef(at(2), 0);
                const double percent = num(cdsDetail, "VATPercent");
                // A factor of 0 gives no price rather than an infinite one.
                double price = 0;
                // The advance is deducted, hence the minus sign. An amount of 100 gives -100 at
                // factor 1, -120 when prices include 20 percent VAT, and -60 when the factor is
                // also 2.
                if (cf != 0)
                    price =
                        num(cdsMaster, "PriceIncludingVAT") != 0 ? -amount * (1 + percent / 100) / cf : -amount / cf;
                cdsDetail->FieldByName(L("DirectUnitCost_ACY"))->SetAsFloat(price);
            }
            result = true;
        } else
            result = TfBaseTradeDocumentPanel::ProcessSelectedRecords(inSelectedRecords, inShowOption,
                                                                      inSelectorWithoutClose);
    } catch (const std::exception &e) {
        result = false;
        logged(e, "ProcessSelectedRecords");
    }
    // Reached after a caught error as well, so the Type handler, the flag and the mark are all
    // reset before the actions are updated.
    if (type) type->OnChange = typeChange;
    pblInFieldChange = inFieldChange;
    bAdvanceSelectedRecords = false;
    UpdateActionState();
    return result;
}

bool TfEdBasePurchDocument::OnSaveBeforeGetData()
{
    // Without a server the answer is false. Otherwise it is true when the script returns 0;
    // another code or a logged exception gives false.
    if (!DM || !DM->GetServerMethods()) return false;
    // The two keys are pasted into the statement text, so QuotedStr turns them into SQL string
    // literals and doubles any quote inside them.
    const QString sql = QStringLiteral("exec dbo.usp_RecalcDocument %1, %2, %3")
                            .arg(QuotedStr(cdsMaster->FieldByName(L("Id"))->AsString()),
                                 QuotedStr(cdsMaster->FieldByName(L("Comp_Id"))->AsString()), QStringLiteral("0"));
    try {
        return DM->GetServerMethods()->ExecuteSQLScript(sql) == 0;
    } catch (const std::exception &e) {
        logged(e, "OnSaveBeforeGetData");
        return false;
    }
}

// ---- Handlers -------------------------------------------------------------------------------------------------------

void TfEdBasePurchDocument::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseTradeDocumentPanel::cdsDetailAfterInsert(DataSet);
    if (DataSet != cdsDetail) return;
    const bool inFieldChange = pblInFieldChange;
    // Raised while the header's values are copied, so code that tests it can tell these writes
    // from typing. The former value comes back after the catch.
    pblInFieldChange = true;
    try {
        // The line takes over the header's price basis. UpdateVATAmounts wants both flags at 1
        // before it takes VAT out, so a line without the flag would be valued as if its price
        // excluded VAT.
        DataSet->FieldByName(L("PriceIncludingVAT"))
            ->SetAsInteger(cdsMaster->FieldByName(L("PriceIncludingVAT"))->AsInteger());
        for (const char *name : {"GenBusPostGroup_Id", "VATBusPostGroup_Id", "BusinessGroup_Id", "Currency_Id"})
            DataSet->FieldByName(L(name))->SetValue(cdsMaster->FieldByName(L(name))->Value());
        if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet))
            if (TAggregate *agg = cds->Aggregates().Find(L("Agg_Line_No"))) {
                const Variant last = agg->Value();
                DataSet->FieldByName(L("Line_No"))
                    ->SetAsInteger(last.IsNull() || last.IsEmpty() ? 1 : int(SafeFloatDef(last, 0)) + 1);
            }
    } catch (const std::exception &e) {
        logged(e, "cdsDetailAfterInsert");
    }
    pblInFieldChange = inFieldChange;
}

void TfEdBasePurchDocument::cdsDetailAfterPost(TDataSet *DataSet)
{
    // The header is not opened for editing just to hold new totals; when it is not being edited,
    // its totals stay as they are.
    if (!writing(cdsMaster)) return;
    try {
        auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
        if (!cds) return;
        const std::pair<const char *, const char *> pairs[] = {{"Agg_TotalValue", "TotalValue"},
                                                               {"Agg_TotalVat", "TotalVAT"},
                                                               {"Agg_TotalValue_LCY", "TotalValue_LCY"},
                                                               {"Agg_TotalVat_LCY", "TotalVAT_LCY"}};
        for (const auto &[aggregate, field] : pairs)
            if (TAggregate *agg = cds->Aggregates().Find(L(aggregate))) {
                // A Null or empty aggregate is written as 0; an aggregate the data set does not
                // have is passed over, and its header field is left alone.
                const Variant v = agg->Value();
                cdsMaster->FieldByName(L(field))->SetAsFloat(v.IsNull() || v.IsEmpty() ? 0.0 : SafeFloatDef(v, 0));
            }
    } catch (const std::exception &e) {
        logged(e, "cdsDetailAfterPost");
    }
}

void TfEdBasePurchDocument::cdsDetailBeforeDelete(TDataSet *)
{
    TField *status = cdsMaster->FindField(L("CheckStatus"));
    // Deleting goes ahead for a status that is absent, Null or 0, and for any status when
    // CanChangeCheckedDocument is nonzero.
    if (!status || status->IsNull() || status->AsInteger() == 0 || LocalData.CanChangeCheckedDocument != 0) return;
    const QString text =
        message("err_CannotDeleteCheckedLine",
                QStringLiteral("Документът е проверен в склада: редовете му не могат да се изтриват."));
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
    // The exception leaving BeforeDelete is what stops the deletion; the message alone would let
    // it go on.
    throw Exception(text);
}

void TfEdBasePurchDocument::acSetCurrencyFactorExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    try {
        double rate = num(cdsMaster, "CURRENCYFACTOR");
        const QString currency = cdsMaster->FieldByName(L("Currency_Id"))->AsString();
        // A document without a factor is offered the rate of its currency on the document date.
        // Without a data module the dialog starts from 0.
        if (rate == 0 && DM)
            rate = DM->GetCurrencyRate(currency, cdsMaster->FieldByName(L("DocumentDate"))->AsDateTime(), 1);
        // Made through New<> so that its controls are built (AfterConstruction); freed in every case.
        auto *dialog = New<TfChangeCurrencyRate>(this);
        const std::unique_ptr<TfChangeCurrencyRate, void (*)(TfChangeCurrencyRate *)> owned(
            dialog, [](TfChangeCurrencyRate *d) { d->Free(); });
        dialog->eCurrency->SetText(currency);
        dialog->eFixing->SetText(FloatToStr(rate));
        if (dialog->ShowModal() != mrOk) return;
        const QString entered = dialog->eFixing->Text();
        bool ok = false;
        const double typed = QString(entered).trimmed().replace(u',', u'.').toDouble(&ok);
        if (!ok || !(typed > 0) || !std::isfinite(typed)) {
            // Bad input is told and changes nothing on the document.
            MessageDlgEx(
                message("err_WrongCurrencyRate", QStringLiteral("Курсът \"%s\" не е число, по-голямо от нула."))
                    .replace(QStringLiteral("%s"), entered.trimmed()),
                mtError, MsgButtons({mbOK}), 0);
            return;
        }
        // The header must hold the new factor before the lines are walked, since both line
        // calculations read it from there. Being in edit, it also lets cdsDetailAfterPost write
        // the totals.
        if (!writing(cdsMaster)) cdsMaster->Edit();
        cdsMaster->FieldByName(L("CURRENCYFACTOR"))->SetAsFloat(typed);
        if (!cdsDetail->Active() || cdsDetail->IsEmpty()) return;
        // The walk leaves the cursor on the last line, so the user's line is remembered by its ID
        // and found again afterwards.
        const Variant current = cdsDetail->FieldByName(L("ID"))->Value();
        // Next posts the line changed in this pass before it moves on, and that post brings the
        // header's totals up to date through cdsDetailAfterPost.
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            if (!writing(cdsDetail)) cdsDetail->Edit();
            UpdateUnitCost();
            CalcTotalAmounts();
        }
        cdsDetail->Locate(L("ID"), current);
    } catch (const std::exception &e) {
        logged(e, "acSetCurrencyFactorExecute");
    }
}

bool TfEdBasePurchDocument::postCheck()
{
    // A card without the PayMethod_Id field passes. Otherwise the cashier check decides on the
    // payment method.
    TField *pay = cdsMaster->FindField(L("PayMethod_Id"));
    return !pay || CheckPurchaseDocument(pay->AsString());
}

void TfEdBasePurchDocument::CustomUpdateActionState()
{
    // Both posting actions end up disabled at this level, whatever the base decided. A card that
    // can post has to enable them after calling this method.
    TfBaseTradeDocumentPanel::CustomUpdateActionState();
    if (acPostDocument) acPostDocument->SetEnabled(false);
    if (acPostAndPrintDocument) acPostAndPrintDocument->SetEnabled(false);
}

void TfEdBasePurchDocument::acPostDocumentExecute(TObject *Sender)
{
    // The base's steps come first. If the cashier check then fails, Abort leaves by exception, so
    // a derived card's code after its call to this method does not run.
    TfBaseTradeDocumentPanel::acPostDocumentExecute(Sender);
    if (!postCheck()) Abort();
}

void TfEdBasePurchDocument::acPostAndPrintDocumentExecute(TObject *Sender)
{
    // Same order as for plain posting: a failed check aborts before anything a derived card does
    // after this call.
    TfBaseTradeDocumentPanel::acPostAndPrintDocumentExecute(Sender);
    if (!postCheck()) Abort();
}

void TfEdBasePurchDocument::acAddAdvancePaymentExecute(TObject *)
{
    // Set before the selector opens, because the choice arrives in ProcessSelectedRecords and may
    // come after this method has returned.
    bAdvanceSelectedRecords = true;
    Variant account;
    const Variant setup = FilterRows().Where(L("C_PurchasesSetup.Id"), L("="), LocalData.CompanyID);
    // Any result other than 1 is treated as no account being set up, and so is a missing data
    // module.
    if (!DM ||
        DM->GetServerMethods()->RequestValue(0, L("C_PurchasesSetup"), L("AdvancePaymentAccount"), setup, account,
                                             false) != 1) {
        // Without an account no selector opens: the mark goes, so that no later selection is taken for advances.
        bAdvanceSelectedRecords = false;
        MessageDlgEx(message("err_PurchAdvancePaymentAccountNotSelected",
                             QStringLiteral("Не е избрана сметка за авансово плащане по покупка!")),
                     mtError, MsgButtons({mbOK}), 0);
        return;
    }
    // Narrows the selector to entries of this document's contragent on the advance payment account
    // just read.
    const Variant restrict =
        FilterRows()
            .Where(L("G_LAccountDimension.ReferenceType"), L("="), 0)
            .And(L("G_LAccountDimension.Reference_Id"), L("="), cdsMaster->FieldByName(L("Contragent_Id"))->AsString())
            .And(L("G_LAccountDimension.Account_Id"), L("="), account);
    bool running = false;
    TShowOption options;
    options.Include(so_SelectMulty);
    options.Include(so_AllowEdit);
    // The order of the source fields is a contract with ProcessSelectedRecords, which reads them
    // by position (0 Id, 1 account, 2 amount, 3 description) and recognises advances by positions
    // 0 and 2. Change both places together.
    GetSelector(3680, L("Id,Account_Id,sAmount,Description"), L("AccountDimension_Id,Code,UnitPrice,DocumentNo"),
                cdsDetail, Variant::Null(), restrict, false, running, true, options, TDefaultValues(), this,
                L("<#NoField#>"));
}

void TfEdBasePurchDocument::acInsertRecordExecute(TObject *Sender)
{
    // While the new header is inserted no line shows. A line being typed, or lines changed and not saved, stay as
    // they are: the question before the header moves decides about them, and the first line typed on a card
    // without a document inserts the header while the line itself is being inserted. Switching a filter would post
    // or cancel that line.
    auto *lines = dynamic_cast<TClientDataSet *>(static_cast<TDataSet *>(cdsDetail));
    const bool hide = lines && lines->Active() && !lines->IsEmpty() && !writing(lines) && lines->ChangeCount() == 0 &&
        !prtMasterFromDetail;
    if (!hide) {
        TfBaseTradeDocumentPanel::acInsertRecordExecute(Sender);
        return;
    }
    // Both the text and the switch are kept, since the lines may already be filtered when the
    // insert starts.
    const QString filter = lines->Filter();
    const bool filtered = lines->Filtered();
    // The condition is false for every row, so the grid shows nothing while the lines themselves
    // stay unchanged.
    lines->SetFilter(L("1=2"));
    lines->SetFiltered(true);
    // The hiding filter goes once the header is inserted (the base takes it off as the new header arrives); a line
    // a handler of the new header began meanwhile is left as it is.
    auto restore = [&] {
        if (writing(lines)) return;
        // Each property is set back when it differs, so a filter the base has already taken off is
        // not switched again.
        if (lines->Filtered() != filtered) lines->SetFiltered(filtered);
        if (lines->Filter() != filter) lines->SetFilter(filter);
    };
    try {
        TfBaseTradeDocumentPanel::acInsertRecordExecute(Sender);
    } catch (...) {
        // An insert that fails or is aborted must not leave the old document's lines hidden; the
        // exception then goes on to the caller.
        restore();
        throw;
    }
    restore();
}

void TfEdBasePurchDocument::FillLedgerSubjectTypes(TComboBox *Box)
{
    if (!Box || !DM || !DM->GetServerMethods()) return;
    // The initializer below assigns true and binds the reference in one expression, and the
    // destructor lowers the flag on each way out, exceptions included. While it is up,
    // LedgerSubjectTypeChosen ignores changes caused by refilling the box.
    struct TFilling {
        bool &Flag;
        ~TFilling() { Flag = false; }
    } filling{FFillingLedgerSubjects = true};
    Box->Items()->Clear();
    Variant rows;
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_LedgerSubjectTypes"), QStringLiteral("Id"),
                                             Variant::Null(), rows, true) > 0 &&
        VarIsArray(rows))
        for (int r = VarArrayLowBound(rows, 1); r <= VarArrayHighBound(rows, 1); ++r) {
            // A row may come as an array of columns or as a bare value; for an array the first
            // column is the Id asked for.
            const Variant &row = rows[r];
            Box->Items()->Add(VarToStr(VarIsArray(row) ? row[VarArrayLowBound(row, 1)] : row).trimmed());
        }
    // The header's own value shown and selected (none when the list lacks it).
    TField *f = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("LedgerSubjectType")) : nullptr;
    const QString current = f ? f->AsString().trimmed() : QString();
    // IndexOf gives -1 for a value the list lacks, which selects nothing. The text is set
    // afterwards, since changing the index can change the text.
    Box->SetItemIndex(Box->Items()->IndexOf(current));
    Box->SetText(current);
}

void TfEdBasePurchDocument::LedgerSubjectTypeChosen(TComboBox *Box)
{
    if (FFillingLedgerSubjects || !Box || !cdsMaster || !cdsMaster->Active()) return;
    TField *f = cdsMaster->FindField(QStringLiteral("LedgerSubjectType"));
    if (!f) return;
    const QString chosen = Box->Text().trimmed();
    // An unchanged choice returns before Edit, so picking the same value again does not mark the
    // header as changed.
    if (chosen == f->AsString().trimmed()) return;
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
    // An empty choice is stored as Null, not as an empty string.
    if (chosen.isEmpty())
        f->Clear();
    else
        f->SetAsString(chosen);
}

void TfEdBasePurchDocument::PlaceLastOnPage(TControl *Label, TControl *Editor, int Width)
{
    // Positions are relative to the parent, so both controls must share one; otherwise nothing is
    // moved.
    if (!Label || !Editor || Label->Parent() != Editor->Parent() || !Editor->Parent()) return;
    TWinControl *page = Editor->Parent();
    int bottom = 0, editorLeft = 0;
    for (int i = 0; i < page->ControlCount(); ++i)
        if (TControl *c = page->Controls(i); c && c != Label && c != Editor && c->Visible()) {
            bottom = qMax(bottom, c->Top() + c->Height());
            // Finds the leftmost control that is not a label, so the new editor lines up with the
            // others. A 0 in editorLeft stands for none found yet.
            if (!dynamic_cast<TLabel *>(c)) editorLeft = editorLeft ? qMin(editorLeft, c->Left()) : c->Left();
        }
    // If the lowest visible control ends at 100, the editor starts at 105 and the label at 108;
    // the 3 extra pixels bring the label's text closer to the middle of the editor, which is 21
    // high.
    Editor->SetBounds(editorLeft, bottom + 5, Width, 21);
    Label->SetBounds(8, bottom + 8, Label->Width(), Label->Height());
}
