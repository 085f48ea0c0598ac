/*
 * Keeps the lines of a sale document in step with its header. A new line takes the header's
 * settings and the next number, a posted line sends the sums back to the header, and a
 * recalculation applies the discount limit to the lines. Advance payments take two steps joined by
 * bAdvanceSelectedRecords: the action opens a selector, and ProcessSelectedRecords later turns the
 * chosen entries into deduction lines. pblInFieldChange is raised while code fills fields and must
 * be put back afterwards. CheckStatus, together with a setting in LocalData, decides whether lines
 * may be changed or deleted.
 */
#include "sales/documents/uEdBaseSaleDocument.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenDecl.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "sales/documents/uSaleCallculations.h"
#include "base/utils/VATTotals.h"
#include "platform/data/DataSet.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"

// The added actions (F9 for the stock by business group; the order and invoice screens change it to F12), the
// advance payments' item of the document menu, and the line events the base handles.
static const TScreenDeclaration EditBaseSaleDocumentDeclaration(typeid(TfEdBaseSaleDocument), R"~(
object acAddAdvancePayment: TAction in AcListBase Caption="Добавяне на авансови плащания" Visible=false
object acItemCard: TAction in AcListBase Caption="Карта на артикул" ShortCut=F11
object acItemHistory: TAction in AcListBase Caption="История на артикул" ShortCut=F10
object acAvalByBG: TAction in AcListBase Caption="Наличност по обекти" ShortCut=F9
object acReusableItems: TAction in AcListBase Caption="Заменими артикули"
object miAddAdvancePayment: TMenuItem in pmDocument Action=acAddAdvancePayment Caption="Добавяне на авансови плащания"
on acAddAdvancePayment.OnExecute acAddAdvancePaymentExecute
on acItemCard.OnExecute acItemCardExecute
on acItemHistory.OnExecute acItemHistoryExecute
on acAvalByBG.OnExecute acAvalByBGExecute
on acReusableItems.OnExecute acReusableItemsExecute
on cdsDetail.AfterPost cdsDetailAfterPost
on cdsDetail.BeforeDelete cdsDetailBeforeDelete
)~",
                                                                {
#define H(m) SCREEN_HANDLER(TfEdBaseSaleDocument, m)
                                                                    H(FormCreate),
                                                                    H(FormShow),
                                                                    H(cdsDetailAfterInsert),
                                                                    H(cdsDetailAfterPost),
                                                                    H(cdsDetailAfterOpen),
                                                                    H(cdsDetailBeforeDelete),
                                                                    H(cdsMasterAfterScroll),
                                                                    H(acRefreshExecute),
                                                                    H(acAddAdvancePaymentExecute),
                                                                    H(acItemCardExecute),
                                                                    H(acItemHistoryExecute),
                                                                    H(acAvalByBGExecute),
                                                                    H(acReusableItemsExecute),
#undef H
                                                                });

namespace {

// An Exception hands over its own Message; for any other type what() is read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// True while a record is being edited or inserted; cdsDetailAfterPost writes the header's totals
// only then.
bool writing(TDataSet *DataSet)
{
    return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}

// Without a data module the fallback is shown, so callers pass a full text and not just a key.
QString message(const char *key, const QString &fallback)
{
    return DM ? DM->GetMessageText(QString::fromLatin1(key), fallback) : fallback;
}

// The advance-payment account of the company's sales setup; false when the setup has no single row.
bool advancePaymentAccount(Variant &Account)
{
    const Variant filter =
        FilterRows().Where(QStringLiteral("C_SalesSetup.Id"), QStringLiteral("="), LocalData.CompanyID);
    return DM->GetServerMethods()->RequestValue(0, QStringLiteral("C_SalesSetup"),
                                                QStringLiteral("AdvancePaymentAccount"), filter, Account, false) == 1;
}

}   // namespace

void TfEdBaseSaleDocument::FormCreate(TObject *Sender)
{
    TfBaseTradeDocumentPanel::FormCreate(Sender);
    // Starts cleared, so that a first ordinary choice of records is not tested as advances.
    bAdvanceSelectedRecords = false;
}

// Status 1 refuses everything. Status 2 keeps the base's answer but can lock the grid, and 0, a
// null or a missing field leaves the decision to the base. The call is not a pure question: it may
// change the grid's state.
bool TfEdBaseSaleDocument::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    TField *status = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("CheckStatus")) : nullptr;
    const int check = status && !status->IsNull() ? status->AsInteger() : 0;
    // The grid has no insert option of its own here: no new line comes from it while the answer is False.
    if (check == 1) return false;
    const bool inherited = TfBaseTradeDocumentPanel::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
    // Done after the base's call, so that this has the last word on the grid. The returned answer
    // is not changed by it.
    if (check == 2 && LocalData.CanChangeCheckedDocument == 0 && dbgDetail) dbgDetail->SetReadOnly(true);
    return inherited;
}

// Returns false after showing the error, so the caller need not report it again.
bool TfEdBaseSaleDocument::DoRecalcDocument()
{
    bool result = true;
    // Taken off so that moving through the lines does not run the scroll handler for each of them.
    // It is put back below on failure as well, since the catch does not throw on.
    const TDataSetNotifyEvent afterScroll = cdsDetail->AfterScroll;
    cdsDetail->AfterScroll = TDataSetNotifyEvent();
    if (Screen()) Screen()->SetCursor(crHourGlass);
    try {
        // VatGroups is dereferenced in the call below, so its absence is turned into an ordinary
        // error first.
        if (!VatGroups) throw Exception(QStringLiteral("the document has no VAT totals"));
        TField *discount = cdsDetail->FindField(QStringLiteral("LineDiscount"));
        // The callback is the same rule that serves a discount changed in a line, so a line above
        // its maximum ends the whole recalculation through Abort().
        RecalcSaleDocument(
            cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, *VatGroups,
            [this, discount] { LineDiscountOnChange(discount); }, false, RecalcsAsOrderBuffer());
    } catch (const std::exception &e) {
        result = false;
        // An EAbort is taken to come from the discount rule, and the user gets a reason in words
        // in place of its own text.
        const QString text =
            dynamic_cast<const EAbort *>(&e) ? QStringLiteral("отстъпката на ред е над максималната") : errorText(e);
        TELException(text, QStringLiteral("TfEdBaseSaleDocument.DoRecalcDocument"));
        MessageDlgEx(Format(message("err_RecalcDocument", QStringLiteral("Грешка при преизчисляване на документа! %s")),
                            {Variant(text)}),
                     mtError, MsgButtons({mbOK}), 0);
    }
    cdsDetail->AfterScroll = afterScroll;
    if (Screen()) Screen()->SetCursor(crDefault);
    return result;
}

// Recalculates the line and then holds its discount to MaxDiscount. An excess is reported, undone
// and ended with Abort(). The limit is not tested while pblInFieldChange is raised, while data is
// copied, or when the setting allows going over.
void TfEdBaseSaleDocument::LineDiscountOnChange(TField *)
{
    // Comes before the tests below, so the line is recalculated even where no limit applies.
    SaleLineDiscOnChange(cdsMaster, cdsDetail, pblInCalcField);
    TField *max = cdsDetail->FindField(QStringLiteral("MaxDiscount"));
    if (pblInFieldChange || !max || pblInCopyData || LocalData.AllowOverMaxDiscount) return;
    const double limit = max->IsNull() ? 0.0 : max->AsFloat();
    // A maximum of 0 or null means no limit, not a ban on discounts.
    if (limit == 0) return;
    TField *discount = cdsDetail->FieldByName(QStringLiteral("LineDiscount"));
    TField *id = cdsDetail->FindField(QStringLiteral("Id"));
    const QString lineId = id ? id->AsString() : QString();
    const bool inserting = cdsDetail->State() == dsInsert;
    // Both sides get the same rounding to four decimals, so a discount equal to the maximum, 10
    // against 10, is accepted.
    if (!(RoundUp(discount->IsNull() ? 0.0 : discount->AsFloat(), 4) > RoundUp(limit, 4))) {
        // The last accepted discount is kept by line Id while the line is new; it is what an
        // excessive one is replaced with.
        if (inserting && !lineId.isEmpty()) m_acceptedDiscount.insert(lineId, discount->Value());
        return;
    }
    MessageDlgEx(
        Format(message("err_OverMaxDiscountNotAllowed",
                       QStringLiteral("Отстъпката на ред %s надвишава максималната допустима (%s%%).")),
               {Variant(cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsString()), Variant(max->AsString())}),
        mtError, MsgButtons({mbOK}), 0);
    // A new line keeps its other values and only gets its discount replaced, because cancelling
    // would drop the whole line.
    if (inserting) {
        // The discount put back runs the line-discount rule again (and is within the maximum).
        TField *looked = cdsDetail->FindField(QStringLiteral("OriginalDiscount"));
        // The last accepted discount comes first, then OriginalDiscount, then 0, and the result is
        // capped at the limit. With a limit of 10 and 5 accepted before, typing 15 brings back 5;
        // with nothing accepted and an OriginalDiscount of 12, it becomes 10.
        Variant back = m_acceptedDiscount.value(lineId, looked ? looked->Value() : Variant());
        if (back.IsNull() || back.IsEmpty()) back = Variant(0);
        if (RoundUp(back.ToDouble(), 4) > RoundUp(limit, 4)) back = Variant(limit);
        discount->SetValue(back);
    } else {
        // On an existing line this takes back all its unposted changes, not the discount alone.
        cdsDetail->Cancel();
    }
    // Thrown after either correction, so that the code which set the discount does not carry on
    // with the refused value.
    Abort();
}

// Serves two kinds of choice: advances become deduction lines here, and any other records go to
// the base. An exception is logged and reported as false.
bool TfEdBaseSaleDocument::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                  const TShowOption &inShowOption, bool inSelectorWithoutClose)
{
    // The handler of Type stays off through both branches and is put back at the end.
    TField *type = cdsDetail->FindField(QStringLiteral("Type"));
    const TFieldNotifyEvent typeChange = type ? type->OnChange : TFieldNotifyEvent();
    if (type) type->OnChange = TFieldNotifyEvent();
    // Kept so that the flag returns to the caller's value, even when an exception comes while it
    // is raised below.
    const bool inFieldChange = pblInFieldChange;
    bool result = false;
    try {
        // The picker stays open while the user marks: its choice comes later than the call that opened it, and
        // is known by its records (the advance's Id first, its open amount third).
        const bool advances = bAdvanceSelectedRecords && !inSelectedRecords.isEmpty() &&
            inSelectedRecords.first().size() > 2 && inSelectedRecords.first()[0].FieldName == QLatin1String("Id") &&
            inSelectedRecords.first()[2].FieldName == QLatin1String("sAmount");
        // Cleared at whatever choice comes first, so that one opening of the selector cannot mark
        // a later, unrelated choice as advances.
        bAdvanceSelectedRecords = false;
        if (advances) {
            const double cf = cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat();
            for (const TRecordLine &record : inSelectedRecords) {
                // The chosen entry's values in the order of the selector's source fields.
                auto at = [&record](int i) { return i < record.size() ? record[i].FieldValue : Variant(); };
                // The insert event fills the new line with the header's settings and its number
                // before the fields below are set.
                cdsDetail->Append();
                cdsDetail->FieldByName(QStringLiteral("Type"))->SetAsInteger(2);
                if (TField *itemType = cdsDetail->FindField(QStringLiteral("ItemType"));
                    itemType && !itemType->ReadOnly())
                    itemType->SetAsInteger(2);
                cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(VarToStr(at(1)));
                // Description and Quantity are written with the change rules held back. The flag
                // is then returned before the price is set, so rules that follow the price find
                // the quantity of -1 already there.
                pblInFieldChange = true;
                cdsDetail->FieldByName(QStringLiteral("Description"))->SetAsString(VarToStr(at(3)));
                // A deduction: one unit below 0 at what is open on the advance, so that its value is below 0.
                cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(-1);
                pblInFieldChange = inFieldChange;
                // Ties the line to the chosen advance by the entry's Id, the first source field.
                cdsDetail->FieldByName(QStringLiteral("AccountDimension_Id"))->SetAsString(VarToStr(at(0)));
                const double amount = SafeFloatDef(at(2), 0);
                // Read only after Code has been set, as the line's VAT percent may follow from it.
                const double percent = cdsDetail->FieldByName(QStringLiteral("VATPercent"))->AsFloat();
                // A factor of 0 gives no price rather than an infinite one.
                double price = 0;
                // For an amount of 100, a VAT of 20 percent and a factor of 2 the price is 100 *
                // 1.2 / 2 = 60 when prices include VAT, and 100 / 2 = 50 when they do not.
                if (cf != 0)
                    price = cdsMaster->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger() != 0
                        ? amount * (1 + percent / 100) / cf
                        : amount / cf;
                // Together with the quantity of -1, a price of 60 makes a line worth -60.
                cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(price);
            }
            result = true;
        } else
            result = TfBaseTradeDocumentPanel::ProcessSelectedRecords(inSelectedRecords, inShowOption,
                                                                      inSelectorWithoutClose);
    } catch (const std::exception &e) {
        result = false;
        TELException(errorText(e), QStringLiteral("TfEdBaseSaleDocument.ProcessSelectedRecords"));
    }
    // Placed after the catch, so both the handler and the flag are restored whether or not the
    // lines could be made.
    if (type) type->OnChange = typeChange;
    pblInFieldChange = inFieldChange;
    return result;
}

// Has the server recalculate the stored document by its Id and company. Only a script result of 0
// counts as success; missing server methods, another result or an exception give false.
bool TfEdBaseSaleDocument::OnSaveBeforeGetData()
{
    if (!DM || !DM->GetServerMethods()) return false;
    // QuotedStr adds the quotes and doubles those inside the value, so the placeholders stand
    // without quotes of their own.
    const QString sql =
        QStringLiteral("exec dbo.usp_RecalcDocument %1, %2, %3")
            .arg(QuotedStr(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()),
                 QuotedStr(cdsMaster->FieldByName(QStringLiteral("Comp_Id"))->AsString()), QStringLiteral("1"));
    try {
        return DM->GetServerMethods()->ExecuteSQLScript(sql) == 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdBaseSaleDocument.OnSaveBeforeGetData"));
        return false;
    }
}

void TfEdBaseSaleDocument::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseTradeDocumentPanel::cdsDetailAfterInsert(DataSet);
    // For any other dataset the base's work is all that is done.
    if (DataSet != cdsDetail) return;
    const bool inFieldChange = pblInFieldChange;
    // Raised so that copying the header's values does not set off the change rules as if the user
    // had typed them.
    pblInFieldChange = true;
    try {
        DataSet->FieldByName(QStringLiteral("PriceIncludingVAT"))
            ->SetAsInteger(cdsMaster->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger());
        // FieldByName raises when a field is missing. The catch below logs that, and the steps
        // after the failing one are not carried out.
        for (const char *name : {"GenBusPostGroup_Id", "VATBusPostGroup_Id", "BusinessGroup_Id", "Currency_Id"})
            DataSet->FieldByName(QString::fromLatin1(name))
                ->SetAsString(cdsMaster->FieldByName(QString::fromLatin1(name))->AsString());
        if (TField *allow = cdsMaster->FindField(QStringLiteral("AllowLineDiscount")))
            DataSet->FieldByName(QStringLiteral("AllowInvoiceDisc"))->SetAsInteger(allow->AsInteger());
        if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet))
            if (TAggregate *agg = cds->Aggregates().Find(QStringLiteral("Agg_Line_No"))) {
                // An aggregate value of 7 gives the new line number 8; with no value yet the line
                // becomes number 1.
                const Variant last = agg->Value();
                DataSet->FieldByName(QStringLiteral("Line_No"))
                    ->SetAsInteger(last.IsNull() || last.IsEmpty() ? 1 : int(SafeFloatDef(last, 0)) + 1);
            }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("fEdBaseSaleDocument.cdsDetailAfterInsert"));
    }
    // Stands after the catch, so a failed fill does not leave the flag raised and the change rules
    // silent.
    pblInFieldChange = inFieldChange;
}

// Carries the sums of the lines to the header, but only while the header is itself being edited or
// inserted; this handler does not open it for editing.
void TfEdBaseSaleDocument::cdsDetailAfterPost(TDataSet *DataSet)
{
    if (!writing(cdsMaster)) return;
    try {
        auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
        if (!cds) return;
        // Each pair names a sum over the lines and the header field it goes to. A sum the dataset
        // does not define is passed over, and its header field keeps its value.
        const std::pair<const char *, const char *> pairs[] = {{"Agg_TotalValue", "TotalValue"},
                                                               {"Agg_TotalVat", "TotalVAT"},
                                                               {"Agg_TotalValue_LCY", "TotalValue_LCY"},
                                                               {"Agg_TotalVat_LCY", "TotalVAT_LCY"}};
        for (const auto &[aggregate, field] : pairs)
            if (TAggregate *agg = cds->Aggregates().Find(QString::fromLatin1(aggregate))) {
                // A sum without a value is written as 0, so the header does not keep the total of
                // lines that are gone.
                const Variant v = agg->Value();
                cdsMaster->FieldByName(QString::fromLatin1(field))
                    ->SetAsFloat(v.IsNull() || v.IsEmpty() ? 0.0 : SafeFloatDef(v, 0));
            }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("fEdBaseSaleDocument.cdsDetailAfterPost"));
    }
}

// Deleting goes ahead when the status is missing, null or 0, or when the setting allows changing
// checked documents. Any other status, 1 as well as 2, is refused.
void TfEdBaseSaleDocument::cdsDetailBeforeDelete(TDataSet *)
{
    TField *status = cdsMaster->FindField(QStringLiteral("CheckStatus"));
    if (!status || status->IsNull() || status->AsInteger() == 0 || LocalData.CanChangeCheckedDocument != 0) return;
    const QString text =
        message("err_CannotDeleteCheckedLine",
                QStringLiteral("Документът е проверен в склада: редовете му не могат да се изтриват."));
    MessageDlgEx(text, mtError, MsgButtons({mbYes}), 0);
    // The event runs before the line is removed, so the exception is what keeps it; the message
    // alone would not stop the deletion.
    throw Exception(text);
}

void TfEdBaseSaleDocument::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfBaseTradeDocumentPanel::cdsMasterAfterScroll(DataSet);
    // Worked out again for each header record, as the right to edit depends on that document's
    // status. The call can also make the line grid read only.
    if (acAddAdvancePayment) acAddAdvancePayment->SetEnabled(CheckDataModification(true, false, false));
}

// Gives the value by which the selector is restricted to one contragent's advances.
QString TfEdBaseSaleDocument::AdvanceContragentId()
{
    return cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString();
}

// Only opens the selector; the lines are made in ProcessSelectedRecords once the user has chosen.
// Without an account in the setup it stops before the flag is raised.
void TfEdBaseSaleDocument::acAddAdvancePaymentExecute(TObject *)
{
    Variant account;
    if (!advancePaymentAccount(account)) {
        MessageDlgEx(message("err_SaleAdvancePaymentAccountNotSelected",
                             QStringLiteral("Не е избрана сметка за авансово плащане по продажба!")),
                     mtError, MsgButtons({mbOK}), 0);
        return;
    }
    // Raised before the selector opens, because the choice may arrive at any time from then on.
    bAdvanceSelectedRecords = true;
    const Variant restrict =
        FilterRows()
            .Where(QStringLiteral("G_LAccountDimension.ReferenceType"), QStringLiteral("="), 0)
            .And(QStringLiteral("G_LAccountDimension.Reference_Id"), QStringLiteral("="), AdvanceContragentId())
            .And(QStringLiteral("G_LAccountDimension.Account_Id"), QStringLiteral("="), account);
    bool running = false;
    TShowOption options;
    options.Include(so_SelectMulty);
    options.Include(so_AllowEdit);
    // The order of the source fields is fixed: ProcessSelectedRecords reads Id, Account_Id,
    // sAmount and Description as values 0 to 3, and recognises advances by the names at 0 and 2.
    // Moving a field here means changing both places there.
    GetSelector(3680, QStringLiteral("Id,Account_Id,sAmount,Description"),
                QStringLiteral("AccountDimension_Id,Code,UnitPrice,Description"), cdsDetail, Variant::Null(), restrict,
                false, running, true, options, TDefaultValues(), this, QStringLiteral("<#NoField#>"));
}
