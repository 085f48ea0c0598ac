/*
 * Adds to the base document card the rules for documents whose lines may come from other source
 * documents. A filled SrcLine_Id marks such a line: its main fields are locked on scroll and it
 * cannot be deleted from the grid. Changes of the document subtype or the contragent in the header
 * are caught by field events, which look up defaults on the server and, for the contragent, carry
 * groups, VAT and prices down to the lines. Posting is preceded by a check of the contragent's
 * identification number. Event handlers mostly log their exceptions through TELException instead
 * of letting them reach the user's edit.
 */
#include "base/formbases/uEdBaseGlobalDocument.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/CommonUtilsIdentifiers.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

// The on lines name their handlers as text, so renaming one of those methods means changing both
// the script and the H list.
static const TScreenDeclaration Declaration(typeid(TfEdBaseGlobalDocument), R"~(
object acChooseDocuments: TAction in AcListBase Caption="Избор на документи"
object acDeleteLinesFromDocs: TAction in AcListBase Caption="Премахни редове от документ"
object miChooseDocs: TMenuItem in pmDocument Action=acChooseDocuments Caption="Избор на документи"
object miDelDocLines: TMenuItem in pmDocument Action=acDeleteLinesFromDocs Caption="Премахни редове от документ"
on acChooseDocuments.OnExecute acChooseDocumentsExecute
on acDeleteLinesFromDocs.OnExecute acDeleteLinesFromDocsExecute
on cdsDetail.AfterScroll cdsDetailAfterScroll
)~",
                                            {
#define H(m) SCREEN_HANDLER(TfEdBaseGlobalDocument, m)
                                                H(FormCreate),
                                                H(FormShow),
                                                H(btnOkClick),
                                                H(cdsDetailAfterInsert),
                                                H(cdsDetailAfterScroll),
                                                H(acDeleteRecordExecute),
                                                H(acChooseDocumentsExecute),
                                                H(acDeleteLinesFromDocsExecute),
#undef H
                                            });

namespace {
using base_helpers::errorText;
using base_helpers::messageText;

// A null dataset, a missing field and a NULL value all give an empty string, so callers can test
// for emptiness without checking which case it was.
QString fieldText(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// A row being inserted is left in that state; calling Edit is needed only when the dataset is in
// neither writing state.
void putInEdit(TDataSet *ds)
{
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
}

// Does nothing when either dataset lacks the field, so documents with fewer columns can use the
// same lists of names. A NULL in the source is passed on and clears the target.
void copyField(TDataSet *from, TDataSet *to, const char *name)
{
    TField *source = from->FindField(QString::fromLatin1(name));
    TField *target = to->FindField(QString::fromLatin1(name));
    if (source && target) target->SetValue(source->Value());
}

// The first row of a RequestValue answer as texts (a single column arrives as the value itself).
QStringList firstRow(const Variant &Rows)
{
    QStringList out;
    if (!VarIsArray(Rows)) {
        out << VarToStr(Rows);
        return out;
    }
    Variant row = Rows[VarArrayLowBound(Rows)];
    // The answer may be a list of rows or a single flat row. For ["A", "B"] the first element is
    // "A", not an array, so the whole answer is taken as the row.
    if (!VarIsArray(row)) row = Rows;
    // A NULL cell becomes an empty text instead of being dropped, so positions keep matching the
    // requested columns.
    for (int i = VarArrayLowBound(row); i <= VarArrayHighBound(row); ++i)
        out << (row[i].IsNull() ? QString() : VarToStr(row[i]));
    return out;
}

// Reads the columns of a table's first row under the filter; raises Refusal unless exactly one row is found.
QStringList readOne(const QString &Table, const QString &Columns, const Variant &Filter, const QString &Refusal)
{
    Variant rows;
    // Without a data module or server methods the count is -1, which is refused below just like no
    // row or several rows. Callers therefore never work with an ambiguous setup.
    const int found = DM && DM->GetServerMethods()
        ? DM->GetServerMethods()->RequestValue(0, Table, Columns, Filter, rows, false)
        : -1;
    if (found != 1) throw Exception(Refusal);
    return firstRow(rows);
}

// The first %s takes the label and a new search finds the next one for the field name: "Идент. No"
// and "N_Contragent_Bulstat" give "Не е намерено полето Идент. No (N_Contragent_Bulstat)!". A
// translated text with a single %s shows the label alone.
void fieldMissing(const QString &Label, const QString &Field)
{
    QString text = messageText("err_FieldNotDefined", QStringLiteral("Не е намерено полето %s (%s)!"));
    text.replace(text.indexOf(QLatin1String("%s")), 2, Label);
    const int second = text.indexOf(QLatin1String("%s"));
    if (second >= 0) text.replace(second, 2, Field);
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}
}   // namespace

// A free function over TfBase, so it depends on the screen only through GetCheckSaleField;
// ProcName is the name under which an exception is logged. Both fields must exist, even if the
// flag would make the number irrelevant. An exception counts as a refusal to post.
bool CheckGlobalDocCanPost(TfBase *Screen, const QString &ProcName)
{
    try {
        TField *bulstat = Screen->GetCheckSaleField(chfnBulStat);
        if (!bulstat) {
            fieldMissing(QStringLiteral("Идент. No"), QStringLiteral("N_Contragent_Bulstat"));
            return false;
        }
        TField *outOfLedger = Screen->GetCheckSaleField(chfnDoNotIncInVatLedger);
        if (!outOfLedger) {
            fieldMissing(QStringLiteral("Не вкл. ДДС"), QStringLiteral("DoNotIncInVatLedger"));
            return false;
        }
        // A NULL flag counts as 0, meaning the document goes into the VAT ledger and its number is
        // checked.
        const int notInLedger = outOfLedger->IsNull() ? 0 : outOfLedger->AsInteger();
        const QString id = bulstat->AsString().trimmed();
        // Either kind of number is enough. A flag of 1 skips the check; otherwise an invalid or
        // empty number asks the user, and only Yes lets the posting go on.
        if (notInLedger != 1 && !isCorrectBulstat(id) && !isCorrectEGN(id)) {
            const QString question = messageText(
                "que_InvalidClientID",
                QStringLiteral("Документът е със сгрешен идентиф.№ на контрагент!\r\nЖелаете ли да продължите?"));
            return MessageDlgEx(question, mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
        }
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), ProcName);
        return false;
    }
}

void TfEdBaseGlobalDocument::FormCreate(TObject *Sender)
{
    TfBaseEditDocument::FormCreate(Sender);
    // The choice and the removal of source documents head the document's menu.
    int at = 0;
    // The index grows only for an item that has a menu, so the items land at 0 and 1, or a lone
    // one at 0, without a gap. Each is removed before it is inserted again, since it already
    // belongs to that menu.
    for (TMenuItem *item : {miChooseDocs.get(), miDelDocLines.get()}) {
        TMenuItem *menu = item ? item->Parent() : nullptr;
        if (!menu) continue;
        menu->Remove(item);
        menu->Insert(at++, item);
    }
}

void TfEdBaseGlobalDocument::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    // A posted document is opened for reading only, header and lines alike. A missing or NULL flag
    // reads as empty and leaves it editable. The action state is updated last, when the datasets
    // already have their final read-only state.
    if (cdsMaster && cdsMaster->Active() && fieldText(cdsMaster, "GlobDocIsPosted") == QLatin1String("1")) {
        cdsMaster->SetReadOnly(true);
        if (cdsDetail) cdsDetail->SetReadOnly(true);
    }
    UpdateActionState();
}

void TfEdBaseGlobalDocument::btnOkClick(TObject *Sender)
{
    // An empty DocumentNo marks a document not yet numbered. It is recalculated before the save,
    // so the stored amounts are the recalculated ones; a numbered document goes straight to Close.
    if (cdsMaster && cdsMaster->Active() && fieldText(cdsMaster, "DocumentNo").isEmpty()) {
        acReCalcDocumentExecute(Sender);
        acSave->Execute();
    }
    Close();
}

void TfEdBaseGlobalDocument::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditDocument::AttachDynamicEvents(DS);
    // Only the header gets these handlers. They are assigned after the base call, so they are the
    // ones that remain on the two fields, and a document without one of the fields simply goes
    // without its handler.
    if (!DS || DS != cdsMaster) return;
    if (TField *f = DS->FindField(QStringLiteral("DocSubType_Id")))
        f->OnChange = TFieldNotifyEvent([this](TField *x) { SubDocTypeFieldOnChange(x); });
    if (TField *f = DS->FindField(QStringLiteral("Contragent_Id")))
        f->OnChange = TFieldNotifyEvent([this](TField *x) { ContragentFieldOnChange(x); });
}

void TfEdBaseGlobalDocument::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsDetailAfterInsert(DataSet);
    // The flag is put back to its earlier value, not to false, because the insert may happen
    // inside another field change. While it is raised, cdsDetailAfterScroll leaves the line's
    // fields editable. The catch below swallows the exception, so the restoring line is reached
    // after a failure too.
    const bool was = pblInFieldChange;
    pblInFieldChange = true;
    try {
        for (const char *name : {"GenBusPostGroup_Id", "VATBusPostGroup_Id", "BusinessGroup_Id"})
            copyField(cdsMaster, DataSet, name);
        if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet)) {
            if (TAggregate *agg = cds->Aggregates().Find(QStringLiteral("Agg_Line_No"))) {
                const Variant top = agg->Value();
                // The next number is the aggregate's value plus one: 7 gives 8, and with no lines
                // yet the value is NULL and numbering starts at 1.
                if (TField *no = DataSet->FindField(QStringLiteral("Line_No")))
                    no->SetAsInteger(top.IsNull() || top.IsEmpty() ? 1 : int(VarToStr(top).toDouble()) + 1);
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdBaseGlobalDocument.cdsDetailAfterInsert");
    }
    pblInFieldChange = was;
}

void TfEdBaseGlobalDocument::cdsDetailAfterScroll(TDataSet *DataSet)
{
    TfBaseEditMasterDetail::cdsDetailAfterScroll(DataSet);
    if (!DataSet) return;
    // Runs again for each row, because read-only belongs to the field and not to the row: a lock
    // set on a source line must be lifted on the next hand-entered one. Code that fills or copies
    // lines raises one of the two flags to write these fields on source lines.
    const bool editable = fieldText(DataSet, "SrcLine_Id").isEmpty() || pblInFieldChange || pblInCopyData;
    for (const char *name : {"Code", "Description", "Quantity"})
        if (TField *f = DataSet->FindField(QString::fromLatin1(name))) f->SetReadOnly(!editable);
}

// Refuses only when the focus is in the line grid and the current line has a SrcLine_Id; with the
// focus elsewhere the answer is true. A failure counts as a refusal.
bool TfEdBaseGlobalDocument::CheckCanDeleteRecord()
{
    try {
        TWinControl *active = ActiveControl();
        bool inLines = false;
        // Climbs from the focused control through its parents, since the focus may be in an editor
        // inside the grid and not on the grid itself. Without a grid the loop does not run.
        for (TWinControl *c = active; c && dbgDetail; c = c->Parent())
            if (c->Name() == dbgDetail->Name()) inLines = true;
        return !(inLines && !fieldText(cdsDetail, "SrcLine_Id").isEmpty());
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdBaseGlobalDocument.CheckCanDeleteRecord");
        return false;
    }
}

void TfEdBaseGlobalDocument::acDeleteRecordExecute(TObject *Sender)
{
    if (!CheckCanDeleteRecord()) {
        const QString text = messageText("err_DeleteGlobalDetailRows",
                                         QStringLiteral("Не е позволено изтриване на редове от избран документ!"));
        MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
        // The exception follows the message so that a caller of the action stops as well, instead
        // of carrying on as if the row were gone.
        throw Exception(text);
    }
    TfBaseEditMasterDetail::acDeleteRecordExecute(Sender);
}

bool TfEdBaseGlobalDocument::CheckCanPostDoc()
{
    return CheckGlobalDocCanPost(this, QStringLiteral("TfEdBaseGlobalDocument.CheckCanPostDoc"));
}

void TfEdBaseGlobalDocument::acDeleteLinesFromDocsExecute(TObject *Sender)
{
    acRefreshExecute(Sender);
    DoRecalcDocument();
    acSaveExecute(Sender);
}

// Takes the series and payment method from the chosen subtype. An empty value in the setup leaves
// the header's own value alone. If there is not exactly one matching row, readOne raises before
// anything is written and the catch logs it. A payment method set here is later kept by
// ContragentFieldOnChange, which fills only an empty one.
void TfEdBaseGlobalDocument::SubDocTypeFieldOnChange(TField *)
{
    try {
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("N_SubDocument.Id"), QStringLiteral("="), fieldText(cdsMaster, "DocSubType_Id"))
                .And(QStringLiteral("N_SubDocument.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
        const QStringList row = readOne(QStringLiteral("N_SubDocument"), QStringLiteral("Series_Id, PaymentMethod"),
                                        filter, QStringLiteral("Error Getting Posting Series!"));
        const QString series = row.value(0).trimmed();
        const QString method = row.value(1).trimmed();
        if (!series.isEmpty()) cdsMaster->FieldByName(QStringLiteral("Series_Id"))->SetAsString(series);
        if (!method.isEmpty()) cdsMaster->FieldByName(QStringLiteral("PayMethod_Id"))->SetAsString(method);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdBaseGlobalDocument.SubDocTypeFieldOnChange");
    }
}

// Works in two stages: first the header's payment method, then a pass over all lines. Within a
// line the order matters: posting groups, then the VAT setup found by them, then the price
// converted with the new percentage. An exception ends the pass, and the lines already visited
// keep their new values.
void TfEdBaseGlobalDocument::ContragentFieldOnChange(TField *)
{
    try {
        TField *payMethod = cdsMaster->FindField(QStringLiteral("PayMethod_Id"));
        // A payment method already chosen, by the user or through the subtype, wins over the
        // contragent's default.
        if (payMethod && payMethod->AsString().trimmed().isEmpty()) {
            const Variant filter =
                FilterRows()
                    .Where(QStringLiteral("N_Contragent.Id"), QStringLiteral("="),
                           fieldText(cdsMaster, "Contragent_Id"))
                    .And(QStringLiteral("N_Contragent.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
            const QStringList row = readOne(QStringLiteral("N_Contragent"), QStringLiteral("PaymentMethodCode"), filter,
                                            QStringLiteral("Errog getting PayMethodCode from contragent!"));
            if (!row.value(0).trimmed().isEmpty()) payMethod->SetAsString(row.value(0).trimmed());
        }
        if (!cdsDetail || !cdsDetail->Active()) return;
        TField *headerFlag = cdsMaster->FindField(QStringLiteral("PriceIncludingVAT"));
        const int header = headerFlag && !headerFlag->IsNull() ? headerFlag->AsInteger() : 0;
        cdsDetail->First();
        while (!cdsDetail->Eof()) {
            // Moving to another row ends the editing of the current one, so each line has to be
            // put in edit again. The scroll handler's lock does not get in the way, as this loop
            // writes none of Code, Description and Quantity.
            putInEdit(cdsDetail);
            for (const char *name : {"GenBusPostGroup_Id", "VATBusPostGroup_Id", "Currency_Id"})
                copyField(cdsMaster, cdsDetail, name);
            // Read after the copy above, so the business group is already that of the new
            // contragent. If either group is empty, the line keeps its present VAT values.
            const QString prod = fieldText(cdsDetail, "VATProdPostGroup_Id");
            const QString bus = fieldText(cdsDetail, "VATBusPostGroup_Id");
            if (!prod.isEmpty() && !bus.isEmpty()) {
                const Variant filter =
                    FilterRows()
                        .Where(QStringLiteral("G_VATPostingSetup.VATBus_PostingGroup"), QStringLiteral("="), bus)
                        .And(QStringLiteral("G_VATPostingSetup.VATProd_PostingGroup"), QStringLiteral("="), prod)
                        .And(QStringLiteral("G_VATPostingSetup.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
                const QStringList row =
                    readOne(QStringLiteral("G_VATPostingSetup"),
                            QStringLiteral("VATPercent, VATCalculationType, SalesVATLedger"), filter,
                            messageText("err_VATConfiguration", QStringLiteral("Некоректни настройки на ДДС!")));
                // Matched by position with the columns requested above, so both lists must keep
                // the same order; SalesVATLedger lands in VATLedger.
                const char *targets[] = {"VATPercent", "VATCalculationType", "VATLedger"};
                for (int i = 0; i < 3; ++i)
                    if (TField *f = cdsDetail->FindField(QString::fromLatin1(targets[i]))) f->SetAsString(row.value(i));
            }
            TField *lineFlag = cdsDetail->FindField(QStringLiteral("PriceIncludingVAT"));
            TField *price = cdsDetail->FindField(QStringLiteral("UnitPrice"));
            if (lineFlag && price && (lineFlag->IsNull() || lineFlag->AsInteger() != header)) {
                TField *original = cdsDetail->FindField(QStringLiteral("OriginalPrice"));
                // Taken before the price changes: if the original price equalled the unit price,
                // it follows the conversion, while a differing one stays as it was. The line's old
                // VAT flag is likewise read before the header's replaces it.
                const bool same = original && original->AsFloat() == price->AsFloat();
                const bool lineWithVat = !lineFlag->IsNull() && lineFlag->AsInteger() == 1;
                lineFlag->SetAsInteger(header);
                TField *percent = cdsDetail->FindField(QStringLiteral("VATPercent"));
                const double factor = 1.0 + (percent ? percent->AsFloat() : 0) / 100.0;
                // At 20 percent the factor is 1.2. A line flagged 1 under a header of 0 goes from
                // 120 to 120 / 1.2 = 100; a line flagged 0 under a header of 1 goes from 100 to
                // 120.
                const long double value = lineWithVat && header == 0 ? (long double)price->AsFloat() / factor
                                                                     : (long double)price->AsFloat() * factor;
                price->SetAsFloat(RoundUp(value, LocalData.PrecisionPrice));
                // Copied from the field after rounding, so the two prices stay exactly equal and
                // the comparison above holds on the next change too.
                if (same) original->SetAsFloat(price->AsFloat());
            }
            cdsDetail->Next();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdBaseGlobalDocument.ContragentFieldOnChange");
    }
}

// Descendants of the sale and purchase packages are registered with their own FormIDs.
static void Initialization()
{
    RegisterFormClass<TfEdBaseGlobalDocument>(
        QStringLiteral("the base of the global document cards, opened through its descendants"));
}
// Hands Initialization to the unit section, so the class is registered without any screen calling
// it.
static const TUnitSection unit("uEdBaseGlobalDocument", Initialization);
