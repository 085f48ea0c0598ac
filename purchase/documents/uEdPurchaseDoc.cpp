/*
 * Reacts to edits on a purchase invoice card and recalculates the document before it is saved.
 * AttachDynamicEvents ties field changes to the handlers; the group handlers walk the lines
 * themselves, while the VAT handlers and DoRecalcDocument pass cdsMaster and cdsDetail to the
 * shared purchase calculation functions. The flags pblInCalcField and pblInFieldChange tell a
 * typed value from a calculated one. Handler errors are logged and go no further; a failed
 * recalculation is also shown and returned as false.
 */
#include "purchase/documents/uEdPurchaseDoc.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/VATTotals.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "purchase/documents/uPurchCallculations.h"

// GenBusPostGroup_Id and VATBusPostGroup_Id must keep the names used in AttachDynamicEvents, which
// looks the fields up by the same text.
CORVAN_DIALOG(TfEdPurchaseDoc, "the purchase invoice with posting groups its list (10210) opens", R"~(
set self Caption="Фактура за покупка (счетоводни групи)"
dataset cdsMaster
tab pcMaster tsFinanceData "Финансови данни"
section "Счетоводни групи"
field GenBusPostGroup_Id "Обща бизнес група" edit
field VATBusPostGroup_Id "ДДС бизнес група" edit
field CntrPostingGroup_Id "Счетоводна група на контрагента" edit
field BankAccount_Id "Банкова сметка" edit
field VATLedger "ДДС Дневник" combo
field PurchType163a "Доставка по чл. 163а" combo
tab pcMaster tsForeignTrade "Външна търговия"
field ThirdSideOfDeal "Тристранна сделка" check
field DealKind "Вид сделка" edit
field StatProcedure "Статистическа процедура" edit
field TermsOfDelivery "Условия на доставка" edit
field TransportType "Вид транспорт" edit
field TransportCountry "Държава на транспорта" edit
)~");

namespace {

QString errorText(const std::exception &e)
{
    // The platform's Exception carries its text as a QString; other exceptions offer only what(),
    // read here as UTF-8.
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

QString L(const char *s)
{
    return QString::fromLatin1(s);
}

void logged(const std::exception &e, const char *handler)
{
    TELException(errorText(e), QStringLiteral("TfEdPurchaseDoc.") + L(handler));
}

// Insert counts as writing too, so a new line is not sent through Edit.
bool writing(TDataSet *DataSet)
{
    return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}

}   // namespace

void TfEdPurchaseDoc::FormCreate(TObject *Sender)
{
    TfEdPurchase::FormCreate(Sender);
    // Set after the inherited creation, so 1 is the value that stands when creation ends.
    prvAttachDocumentType = 1;
}

void TfEdPurchaseDoc::AttachDynamicEvents(TDataSet *DS)
{
    TfEdPurchase::AttachDynamicEvents(DS);
    if (DS == cdsMaster) {
        BindFieldChange(DS, "GenBusPostGroup_Id",
                        static_cast<TFieldSlot>(&TfEdPurchaseDoc::GenBusPostGroupMasterOnChange));
        BindFieldChange(DS, "VATBusPostGroup_Id",
                        static_cast<TFieldSlot>(&TfEdPurchaseDoc::VATBusPostGroupMasterOnChange));
    } else if (DS == cdsDetail) {
        BindFieldChange(DS, "VATBaseAmount", static_cast<TFieldSlot>(&TfEdPurchaseDoc::VATBaseAmountOnChange));
    }
}

bool TfEdPurchaseDoc::DoRecalcDocument()
{
    bool result = true;
    // The recalculation scrolls through the lines, and each move would fire AfterScroll. The
    // handler is kept aside and put back at the end, on failure too, because the catch below lets
    // the function run on.
    const TDataSetNotifyEvent afterScroll = cdsDetail->AfterScroll;
    cdsDetail->AfterScroll = TDataSetNotifyEvent();
    auto *lines = dynamic_cast<TClientDataSet *>(static_cast<TDataSet *>(cdsDetail));
    const QString indexFields = lines ? lines->IndexFieldNames() : QString();
    try {
        // Thrown inside the try so that missing totals take the same path as other failures: log,
        // message, false.
        if (!VatGroups) throw Exception(QStringLiteral("the document has no VAT totals"));
        // The walk writes and posts fields such as Line_No; with an index on such a field a posted
        // line could move and be skipped or met twice.
        if (lines) lines->SetIndexFieldNames(QString());
        TField *discount = cdsDetail->FindField(L("LineDiscount"));
        // The callback applies the line discount rule to whichever line is current when it is
        // called.
        RecalcPurchDocWithGroups(cdsMaster, cdsDetail, *VatGroups,
                                 [this, discount] { LineDiscountOnChange(discount); });
    } catch (const std::exception &e) {
        result = false;
        logged(e, "DoRecalcDocument");
        const QString text = DM
            ? DM->GetMessageText(L("err_RecalcDocument"), QStringLiteral("Грешка при преизчисляване на документа! %s"))
            : QStringLiteral("Грешка при преизчисляване на документа! %s");
        MessageDlgEx(Format(text, {Variant(errorText(e))}), mtError, MsgButtons({mbOK}), 0);
    }
    if (lines && !indexFields.trimmed().isEmpty()) lines->SetIndexFieldNames(indexFields);
    cdsDetail->AfterScroll = afterScroll;
    return result;
}

void TfEdPurchaseDoc::VATValueOnChange(TField *)
{
    try {
        PurchTypedVATValueOnChange(cdsMaster, cdsDetail, pblInCalcField);
    } catch (const std::exception &e) {
        logged(e, "VATValueOnChange");
    }
}

// This guard is pblInFieldChange, not pblInCalcField: the VAT amount written from the base must
// still reach VATValueOnChange, which completes the line.
void TfEdPurchaseDoc::VATBaseAmountOnChange(TField *)
{
    try {
        PurchTypedVATBaseOnChange(cdsMaster, cdsDetail, pblInFieldChange);
    } catch (const std::exception &e) {
        logged(e, "VATBaseAmountOnChange");
    }
}

void TfEdPurchaseDoc::GenBusPostGroupMasterOnChange(TField *)
{
    headerGroupToLines("GenBusPostGroup_Id", "GenBusPostGroupMasterOnChange");
}

void TfEdPurchaseDoc::VATBusPostGroupMasterOnChange(TField *)
{
    headerGroupToLines("VATBusPostGroup_Id", "VATBusPostGroupMasterOnChange");
}

void TfEdPurchaseDoc::headerGroupToLines(const char *Field, const char *Handler)
{
    TField *group = cdsMaster->FindField(L(Field));
    // A missing field, closed lines or an empty document end the call before controls and cursor
    // are touched.
    if (!group || !cdsDetail->Active() || cdsDetail->IsEmpty() || !cdsDetail->FindField(L(Field))) return;
    cdsDetail->DisableControls();
    if (Screen()) Screen()->SetCursor(crHourGlass);
    try {
        // Read once before the walk, so the lines get one and the same group.
        const Variant value = group->Value();
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            if (!writing(cdsDetail)) cdsDetail->Edit();
            cdsDetail->FieldByName(L(Field))->SetValue(value);
            cdsDetail->Post();
        }
        cdsDetail->Last();
    } catch (const std::exception &e) {
        logged(e, Handler);
    }
    // Reached after success and after a logged error alike, which keeps DisableControls and
    // EnableControls paired.
    if (Screen()) Screen()->SetCursor(crDefault);
    cdsDetail->EnableControls();
}
