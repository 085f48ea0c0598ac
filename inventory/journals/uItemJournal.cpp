/*
 * Keeps the amounts and quantities of a journal line consistent while it is edited, narrows the
 * journal to the chosen batch and posts it. FormCreate prepares the batch and type filter entries,
 * BuildTabFilter turns the batch into a restriction, and a new line receives the same batch. Field
 * changes run rules that write further fields; they share pblInCalcField so that one rule does not
 * set off another without end. Both posting commands go through postBatch and refresh on success,
 * and the printing one also keeps the result in prtPostedDocuments for BuildRaveFilter.
 */
#include "inventory/journals/uItemJournal.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

// The handler names after "on" stand in plain text that the compiler does not check, so renaming
// such a method means changing both the text and the handler list.
CORVAN_SCREEN(TfItemJournal, R"~(
set self Caption="Журнал артикули" Width=980 Height=560
object miPostAndPrint: TMenuItem in pupPost Action=acPostAndPrintDocument
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
on acShowCard.OnExecute acShowCardExecute
on acItemRecords.OnExecute acItemRecordsExecute
)~",
              {SCREEN_HANDLER(TfItemJournal, FormCreate), SCREEN_HANDLER(TfItemJournal, FormShow),
               SCREEN_HANDLER(TfItemJournal, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfItemJournal, acPostDocumentExecute),
               SCREEN_HANDLER(TfItemJournal, acPostAndPrintDocumentExecute),
               SCREEN_HANDLER(TfItemJournal, dbcbBatchNameDropDown), SCREEN_HANDLER(TfItemJournal, acShowCardExecute),
               SCREEN_HANDLER(TfItemJournal, acItemRecordsExecute)});

namespace {
// Prefers the platform exception's own message; any other standard exception has its what() text
// read as UTF-8.
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// True for the states in which field values may be written; a browsing or closed dataset gives
// false.
bool writing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert || s == dsSetKey || s == dsCalcFields || s == dsFilter || s == dsNewValue ||
        s == dsInternalCalc;
}

// The wait cursor while a posting runs, the normal one after it in every case.
struct TWaitCursor {
    TWaitCursor() { Screen()->SetCursor(crHourGlass); }
    ~TWaitCursor() { Screen()->SetCursor(crDefault); }
};
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// Line rules

void TfItemJournal::AttachDynamicEvents(TDataSet *DS)
{
    // The base call stands outside the try, so its exceptions reach the caller, while a failure in
    // binding the rules is only reported.
    TfBaseEditGridJournal::AttachDynamicEvents(DS);
    try {
        if (DS != cdsMaster) return;
        // A field the dataset does not have is passed over, so the same bindings serve datasets
        // with fewer columns.
        auto bind = [DS](const char *Name, TFieldNotifyEvent Handler) {
            if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->OnChange = Handler;
        };
        bind("Quantity", TFieldNotifyEvent(this, &TfItemJournal::DependantFieldAmountOnChange));
        bind("UnitAmount", TFieldNotifyEvent(this, &TfItemJournal::DependantFieldAmountOnChange));
        bind("Amount", TFieldNotifyEvent(this, &TfItemJournal::FieldAmountOnChange));
        bind("QtyPerUnit", TFieldNotifyEvent(this, &TfItemJournal::FielQtyPerUnitOnChange));
        bind("Item_Id", TFieldNotifyEvent(this, &TfItemJournal::ItemOnChange));
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".AttachDynamicEvents"));
    }
}

namespace {
// A missing field reads as 0, so the rules need no check of their own before calculating.
double numberOf(TDataSet *DS, const char *Name)
{
    TField *f = DS->FindField(QString::fromLatin1(Name));
    return f ? f->AsFloat() : 0;
}

void setNumber(TDataSet *DS, const char *Name, double Value)
{
    if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->SetAsFloat(Value);
}
}   // namespace

// Runs when Quantity or UnitAmount changes. With quantity 3, 12 per unit and unit amount 5 it
// writes Amount 15 and both InvoicedQuantity and Quantity_Base 36.
void TfItemJournal::DependantFieldAmountOnChange(TField *)
{
    // Entered while another rule writes: it only lowers the flag.
    if (pblInCalcField) {
        pblInCalcField = false;
        return;
    }
    pblInCalcField = true;
    try {
        const double quantity = numberOf(cdsMaster, "Quantity"), perUnit = numberOf(cdsMaster, "QtyPerUnit");
        const double unitAmount = numberOf(cdsMaster, "UnitAmount");
        setNumber(cdsMaster, "InvoicedQuantity", perUnit * quantity);
        // This write triggers FieldAmountOnChange, which returns at once and leaves the flag up,
        // so the unit amount is not derived back from the amount.
        setNumber(cdsMaster, "Amount", unitAmount * quantity);
        const int entryType = int(numberOf(cdsMaster, "EntryType"));
        // Only entry types 0 and 2 carry the indirect cost into the unit cost: unit amount 5 with
        // IndirectCost 10 gives 5.50. Other types keep the unit cost they have.
        if (entryType == 0 || entryType == 2)
            setNumber(cdsMaster, "UnitCost", (numberOf(cdsMaster, "IndirectCost") / 100 + 1) * unitAmount);
        setNumber(cdsMaster, "Quantity_Base", perUnit * quantity);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".DependantFieldAmountOnChange"));
    }
    // Reached after a caught exception too; a flag left up would make the next change of a field
    // skip its rule.
    pblInCalcField = false;
}

// Derives the unit amount from a typed amount: 100 over a quantity of 4 gives 25. The write enters
// DependantFieldAmountOnChange, which sees the flag, lowers it and returns, so the typed amount is
// not calculated again from the quotient.
void TfItemJournal::FieldAmountOnChange(TField *)
{
    if (pblInCalcField) return;
    pblInCalcField = true;
    try {
        const double quantity = numberOf(cdsMaster, "Quantity"), amount = numberOf(cdsMaster, "Amount");
        // With a zero quantity the whole amount becomes the unit amount, which avoids the
        // division.
        setNumber(cdsMaster, "UnitAmount", quantity != 0 ? amount / quantity : amount);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".FieldAmountOnChange"));
    }
    pblInCalcField = false;
}

// Converts the unit amount to the new unit. With quantity 2, Quantity_Base 2, unit amount 5 and a
// new ratio of 12, the old ratio is 1 and the unit amount becomes 60; its own rule then writes
// Amount 120 and Quantity_Base 24.
void TfItemJournal::FielQtyPerUnitOnChange(TField *)
{
    // Not guarded by the flag: the unit amount it writes runs the unit amount's rule, unless a rule that is running
    // holds the flag (a new item), which then only lowers it.
    try {
        const double perUnit = numberOf(cdsMaster, "QtyPerUnit"), quantity = numberOf(cdsMaster, "Quantity");
        if (perUnit == 0 || quantity == 0) return;
        // This works only while Quantity_Base still holds the value from before the change, so
        // nothing may update it ahead of this line.
        const double ratio = numberOf(cdsMaster, "Quantity_Base") / quantity;   // the units' ratio before the change
        if (ratio == 0) return;
        setNumber(cdsMaster, "UnitAmount", numberOf(cdsMaster, "UnitAmount") / ratio * perUnit);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".FielQtyPerUnitOnChange"));
    }
}

// Puts a changed item back to a ratio of 1. A line with quantity 2, Quantity_Base 24 and unit
// amount 60 ends with unit amount 5 and Quantity_Base 2.
void TfItemJournal::ItemOnChange(TField *)
{
    if (pblInCalcField) {
        pblInCalcField = false;
        return;
    }
    pblInCalcField = true;
    try {
        if (cdsMaster->FindField(QStringLiteral("QtyPerUnit"))) {
            // Must come before Quantity_Base is written: the rule this sets off reads the old
            // ratio from that field.
            setNumber(cdsMaster, "QtyPerUnit", 1);
            // The base quantity follows the new ratio (the amount stays), so that the item set again, as a selector
            // writes it, converts nothing twice.
            const double quantity = numberOf(cdsMaster, "Quantity");
            setNumber(cdsMaster, "Quantity_Base", quantity);
            setNumber(cdsMaster, "InvoicedQuantity", quantity);
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".ItemOnChange"));
    }
    pblInCalcField = false;
}

void TfItemJournal::FormCreate(TObject *Sender)
{
    TfBaseEditGridJournal::FormCreate(Sender);
    pblStrBatchCopyFields = QStringLiteral("Series_Id,Post_Series_Id");
    pblStrBatchCopyDefValsFldNames = QStringLiteral("Series_Id,Post_Series_Id");
    FilterControlInfo &batch = prFilterControls[kBatchEntry];
    batch.fField = QStringLiteral("Batch_Id");
    batch.fDisplayField = QStringLiteral("Batchname");
    batch.fDisplayFieldSourceFormId = 810;
    FilterControlInfo &type = prFilterControls[kJournalTypeEntry];
    type.fField = QStringLiteral("JournalType");
    // The type is copied here, so prtJournalType must have its final value before this handler
    // runs; postBatch reads the member itself.
    type.fValue = Variant(prtJournalType);
}

void TfItemJournal::FormShow(TObject *Sender)
{
    TfBaseEditGridJournal::FormShow(Sender);
    // Set after the base handler, so this value stands whatever the base does with the field.
    pblPostForm_id = prtPostFormId;
}

// The result is always Null; the effect lies in pblRestrictFilter.
Variant TfItemJournal::BuildTabFilter(Variant &)
{
    // Starts again from the original filter on each call, so that switching from one batch to
    // another replaces the batch condition instead of adding a second one that no line could meet.
    pblRestrictFilter = GetAllFilter(pblOriginalRestrictFilter, pblFormRights.SecurityFilter);
    const Variant batch = BatchId();
    // Without a batch only the original and the security filter remain, and the lines are not
    // narrowed further.
    if (VarIsNull(batch) || VarToStr(batch).trimmed().isEmpty()) return Variant::Null();
    pblRestrictFilter = GetAllFilter(pblRestrictFilter,
                                     FilterRows().Where(QStringLiteral("G_ItemJournalLine.Batch_Id"),
                                                        QStringLiteral("="), Variant(VarToStr(batch))));
    return Variant::Null();
}

void TfItemJournal::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfBaseEditGridJournal::cdsMasterAfterInsert(DataSet);
    try {
        if (!dsMaster || !writing(dsMaster->State()) || !cdsMaster) return;
        // A line without this value would not match the batch condition of BuildTabFilter and
        // would be missing after a refresh.
        if (TField *f = cdsMaster->FindField(QStringLiteral("Batch_Id"))) f->SetValue(Variant(VarToStr(BatchId())));
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfItemJournal.cdsMasterAfterInsert");
    }
}

void TfItemJournal::dbcbBatchNameDropDown(TObject *)
{
    try {
        const int type = JournalType();
        // Type 0 is a real journal type, so only a negative one leaves the batch list
        // unrestricted.
        const Variant restrict = type > -1
            ? Variant(FilterRows().Where(QStringLiteral("JournalType"), QStringLiteral("="), Variant(type)))
            : Variant::Null();
        DoExecuteControlSelector(prFilterControls[kBatchEntry].fDisplayFieldSourceFormId, QStringLiteral("Id"),
                                 static_cast<TwwDBComboBox *>(dbcbBatchName), Variant::Null(), restrict,
                                 TDefaultValues(), pblStrBatchCopyFields);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfItemJournal.dbcbBatchNameDropDown");
    }
}

// Decides by the table behind the id field, not by the kind of change asked for: an origin of
// "G_ItemJrnlLine_Archive.id" refuses them all, since those lines are posted. Without an id field
// the change is allowed.
bool TfItemJournal::CheckDataModification(bool, bool, bool)
{
    TField *id = cdsMaster ? cdsMaster->FindField(QStringLiteral("id")) : nullptr;
    if (!id) return true;
    const QString origin = id->Origin();
    const int dot = origin.indexOf(QLatin1Char('.'));
    // An origin without a dot is compared whole.
    const QString table = dot < 0 ? origin : origin.left(dot);
    return table.compare(QLatin1String("G_ItemJrnlLine_Archive"), Qt::CaseInsensitive) != 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Posting

QString TfItemJournal::PostedDocumentsText(const Variant &Created, const QString &Heading)
{
    QString text;
    if (!Created.IsArray()) return text;
    // The last row of the result is not a document.
    for (int i = Created.LowBound(); i < Created.HighBound(); ++i) {
        const Variant row = Created[i];
        if (!row.IsArray() || row.Count() < 2) continue;
        const QString number = VarToStr(row[row.LowBound() + 1]);
        if (number.isEmpty() || text.contains(number)) continue;
        if (text.isEmpty()) text = Heading;
        text += QStringLiteral("\r\n") + number;
    }
    return text;
}

// Posts through the provider of the first dataset and hands the server's rows back in Created.
// False means the server returned zero or less; a missing connection or dataset throws, and both
// callers catch it.
bool TfItemJournal::postBatch(Variant &Created)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server || pblUsedCDS.isEmpty()) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    Created = Variant::Null();
    if (server->PostItemJournal(pblUsedCDS[0].ProviderName, qint8(prtJournalType), Created) <= 0) return false;
    const QString text = PostedDocumentsText(
        Created, MessageTextOr(QStringLiteral("c_PostedJNLDocs"), QStringLiteral("Осчетоводени документи:")));
    // A posting without document numbers shows no message but still counts as done.
    if (!text.isEmpty()) SimulateMessageFromServer(text, 1, true);
    return true;
}

void TfItemJournal::acPostDocumentExecute(TObject *Sender)
{
    TfBaseEditGridJournal::acPostDocumentExecute(Sender);
    try {
        // Declared inside the try, so the normal cursor is back before the handler below reports a
        // failure.
        TWaitCursor wait;
        Variant created;
        // Posted lines leave the journal, so the grid is read again, but only when the posting
        // succeeded.
        if (postBatch(created)) acRefresh->Execute();
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfItemJournal.acPostDocumentExecute"));
    }
}

void TfItemJournal::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfBaseEditGridJournal::acPostAndPrintDocumentExecute(Sender);
    try {
        TWaitCursor wait;
        Variant created;
        if (postBatch(created)) {
            // Must be set before printing starts, because BuildRaveFilter takes the rows from this
            // member and not from a parameter.
            prtPostedDocuments = created;
            // Stays Null when the server gives no form, and is then passed on as text.
            Variant printForm = Variant::Null();
            if (TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr)
                server->RequestValue(0,
                                     QStringLiteral("fn_CheckPostFormIdForPrint(") +
                                         QuotedStr(QString::number(pblForm_Id)) + QLatin1Char(')'),
                                     QStringLiteral("PostForm_Id"), Variant::Null(), printForm, false);
            PrintPostedDocument(created, VarToStr(printForm));
            acRefresh->Execute();
        }
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfItemJournal.acPostAndPrintDocumentExecute"));
    }
    // Placed after the try so that a reported failure clears it too; otherwise a later print would
    // still be limited to these documents.
    prtPostedDocuments = Variant::Null();
}

// Limits the print to the lines just posted: ids A1 and A2 plus the closing row give ('A1','A2').
// Outside a post-and-print run it returns Null and adds no condition.
Variant TfItemJournal::BuildRaveFilter(const QString &, int, const QString &)
{
    if (!prtPostedDocuments.IsArray()) return Variant::Null();
    QString list;
    // Stops before the last row, as PostedDocumentsText does, because that row is not a document.
    for (int i = prtPostedDocuments.LowBound(); i < prtPostedDocuments.HighBound(); ++i) {
        const Variant row = prtPostedDocuments[i];
        const Variant id = row.IsArray() && row.Count() > 0 ? row[row.LowBound()] : Variant::Null();
        list += QLatin1Char('\'') + (VarIsNull(id) ? QStringLiteral("Null") : VarToStr(id)) + QStringLiteral("',");
    }
    // An empty list must not reach the filter, as IN () is not valid in standard SQL.
    if (list.isEmpty()) return Variant::Null();
    list.chop(1);
    return FilterRows().Where(QStringLiteral("G_ItemJrnlLine_Archive.id"), QStringLiteral("IN"),
                              Variant(QLatin1Char('(') + list + QLatin1Char(')')));
}

// ---------------------------------------------------------------------------------------------------------------
// The item's card and entries

void TfItemJournal::acShowCardExecute(TObject *)
{
    try {
        TField *item = cdsMaster ? cdsMaster->FindField(QStringLiteral("Item_Id")) : nullptr;
        // Only a missing field stops the command; the value itself is not checked.
        if (!item) return;
        RequestForm(401, TShowOption{so_Normal},
                    FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), item->Value()),
                    Variant::Null(), Variant::Null(), nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfItemJournal.acShowCardExecute");
    }
}

void TfItemJournal::acItemRecordsExecute(TObject *)
{
    try {
        TField *item = cdsMaster ? cdsMaster->FindField(QStringLiteral("Item_Id")) : nullptr;
        if (!item) return;
        // The item goes along twice: as the filter of the opened form and as a default value for
        // Item_Id in its first dataset.
        TDefaultValue dv;
        dv.FieldName = QStringLiteral("Item_Id");
        dv.Value = item->Value();
        dv.CdsIndex = 0;
        RequestForm(390, TShowOption{so_Normal},
                    FilterRows().Where(QStringLiteral("Item_Id"), QStringLiteral("="), item->Value()), Variant::Null(),
                    Variant::Null(), nullptr, TDefaultValues{dv}, this, this);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfItemJournal.acItemRecordsExecute");
    }
}
