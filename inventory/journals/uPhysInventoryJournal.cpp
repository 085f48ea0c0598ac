/*
 * Keeps a stock count in a journal grid: the lines hold a book quantity, a counted quantity and
 * their difference, and the difference is what gets valued and posted. A change to one field runs
 * a chain of OnChange rules that recalculates quantity, amount, entry type and posting group, and
 * ends by refreshing the total under the grid. The rules write fields that have rules of their
 * own, so they share pblInCalcField: it is raised while a rule writes and must be down again
 * before the next rule is called by hand. Posting runs the journal base's step first, then sends
 * the batch to the server, and printing filters on the documents the server returned.
 */
#include "inventory/journals/uPhysInventoryJournal.h"

#include "inventory/journals/uItemJournal.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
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
#include "platform/ui/StdCtrls.h"

// The "on" lines bind events by handler name, and the names they use are also in the
// SCREEN_HANDLER list that follows, so a renamed method has to be changed in both places. The
// added menu item has no handler of its own: it goes through the acPostAndPrintDocument action.
CORVAN_SCREEN(TfPhysInventoryJournal, R"~(
set self Caption="Журнал физическа инвентаризация" Width=1000 Height=580
object gbTotal: TGroupBox Align=alBottom Height=52 Caption="Общо сума (LCY)"
object edtTotalValue: TEdit in gbTotal Left=12 Top=20 Width=160 Height=24 ReadOnly=true Text="0.00"
object miPostAndPrintPhysInv: TMenuItem in pupPost Action=acPostAndPrintDocument
on cdsMaster.AfterPost cdsMasterAfterPost
on cdsMaster.AfterCancel cdsMasterAfterCancel
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
on acShowCard.OnExecute acShowCardExecute
on acItemRecords.OnExecute acItemRecordsExecute
)~",
              {SCREEN_HANDLER(TfPhysInventoryJournal, FormCreate), SCREEN_HANDLER(TfPhysInventoryJournal, FormShow),
               SCREEN_HANDLER(TfPhysInventoryJournal, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfPhysInventoryJournal, cdsMasterAfterOpen),
               SCREEN_HANDLER(TfPhysInventoryJournal, cdsMasterAfterPost),
               SCREEN_HANDLER(TfPhysInventoryJournal, cdsMasterAfterCancel),
               SCREEN_HANDLER(TfPhysInventoryJournal, acPostDocumentExecute),
               SCREEN_HANDLER(TfPhysInventoryJournal, acPostAndPrintDocumentExecute),
               SCREEN_HANDLER(TfPhysInventoryJournal, acCancelExecute),
               SCREEN_HANDLER(TfPhysInventoryJournal, acDeleteRecordExecute),
               SCREEN_HANDLER(TfPhysInventoryJournal, dbcbBatchNameDropDown),
               SCREEN_HANDLER(TfPhysInventoryJournal, acShowCardExecute),
               SCREEN_HANDLER(TfPhysInventoryJournal, acItemRecordsExecute)});

namespace {
// The platform's Exception carries its text as a QString and is tried first; other standard
// exceptions give theirs through what(), read as UTF-8.
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// The dataset states taken as open for writing field values; a dataset that is merely being
// browsed gives false.
bool writing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert || s == dsSetKey || s == dsCalcFields || s == dsFilter || s == dsNewValue ||
        s == dsInternalCalc;
}

// A missing dataset, a missing field and a null value all count as 0, so the rules can calculate
// on a half-filled line: a price of 5 with no quantity yet gives an amount of 0.
double numberOf(TDataSet *DS, const char *Name)
{
    TField *f = DS ? DS->FindField(QString::fromLatin1(Name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

// A field the dataset does not have is skipped without an error, but DS itself must not be null.
// The write fires the field's OnChange rule, which is why callers raise pblInCalcField first.
void setNumber(TDataSet *DS, const char *Name, double Value)
{
    if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->SetAsFloat(Value);
}

// Declared inside the try blocks of the posting commands, so the hourglass is gone before the
// catch block reports a failure.
struct TWaitCursor {
    TWaitCursor() { Screen()->SetCursor(crHourGlass); }
    ~TWaitCursor() { Screen()->SetCursor(crDefault); }
};

// Raises a flag for a scope and puts back what it held.
struct TFlagScope {
    // Keeps a reference to the flag, which must therefore outlive the scope. The old value is
    // remembered instead of assuming false, so nested scopes on one flag unwind correctly.
    TFlagScope(bool &Flag, bool Value) : F(Flag), Old(Flag) { F = Value; }
    ~TFlagScope() { F = Old; }
    // A copy would write the old value back a second time when it is destroyed, so copying is
    // ruled out.
    TFlagScope(const TFlagScope &) = delete;
    TFlagScope &operator=(const TFlagScope &) = delete;
    bool &F;
    bool Old;
};

bool scanning = false;   // true while a scanned code is put into the lines (one screen scans at a time)
}   // namespace

void TfPhysInventoryJournal::FormCreate(TObject *Sender)
{
    TfBaseEditGridJournal::FormCreate(Sender);
    // This list and the next have four names each in matching order: Neg_GenBusPostGroup stands
    // opposite _NEGCORRFIELD and Pos_GenBusPostGroup opposite _POSCORRFIELD. EntryTypeOnChange
    // looks up the last two by exactly those names, so keep the order and the spelling in step.
    pblStrBatchCopyFields = QStringLiteral("Series_Id,Post_Series_Id,Neg_GenBusPostGroup,Pos_GenBusPostGroup");
    pblStrBatchCopyDefValsFldNames = QStringLiteral("Series_Id,Post_Series_Id,_NEGCORRFIELD,_POSCORRFIELD");
    FilterControlInfo &batch = prFilterControls[kBatchEntry];
    batch.fField = QStringLiteral("Batch_Id");
    batch.fDisplayField = QStringLiteral("Batchname");
    batch.fDisplayFieldSourceFormId = 810;
    FilterControlInfo &type = prFilterControls[kJournalTypeEntry];
    type.fField = QStringLiteral("JournalType");
    // The journal type is a fixed value here; the batch drop-down and the posting call use the
    // same constant, so the three stay in agreement.
    type.fValue = Variant(kJournalType);
    SetDefValuesFieldNames();
    // A count is read whole: the total and the summing scan work on every line.
    if (cdsMaster) cdsMaster->SetPacketRecords(-1);
}

void TfPhysInventoryJournal::FormShow(TObject *Sender)
{
    TfBaseEditGridJournal::FormShow(Sender);
    // Set after the base's FormShow, so this value stands whatever the base put there.
    pblPostForm_id = 2530;
}

// The restriction is left in pblRestrictFilter, and the returned value is Null on both paths.
Variant TfPhysInventoryJournal::BuildTabFilter(Variant &)
{
    // Rebuilt from the original restriction on each call. Adding to the current filter instead
    // would keep the previous batch's condition when the user switches batch, and no line matches
    // two batches.
    pblRestrictFilter = GetAllFilter(pblOriginalRestrictFilter, pblFormRights.SecurityFilter);
    const Variant batch = BatchId();
    if (VarIsNull(batch) || VarToStr(batch).trimmed().isEmpty()) return Variant::Null();
    pblRestrictFilter = GetAllFilter(pblRestrictFilter,
                                     FilterRows().Where(QStringLiteral("G_ItemJournalLine.Batch_Id"),
                                                        QStringLiteral("="), Variant(VarToStr(batch))));
    return Variant::Null();
}

void TfPhysInventoryJournal::dbcbBatchNameDropDown(TObject *)
{
    try {
        // Offers just the batches of this journal type, so that a batch of another journal cannot
        // be picked from this list.
        const Variant restrict =
            FilterRows().Where(QStringLiteral("JournalType"), QStringLiteral("="), Variant(kJournalType));
        // The copy fields go along so that the chosen batch brings its series and posting groups
        // with it; EntryTypeOnChange later reads the groups from the batch defaults.
        DoExecuteControlSelector(prFilterControls[kBatchEntry].fDisplayFieldSourceFormId, QStringLiteral("Id"),
                                 static_cast<TwwDBComboBox *>(dbcbBatchName), Variant::Null(), restrict,
                                 TDefaultValues(), pblStrBatchCopyFields);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfPhysInventoryJournal.dbcbBatchNameDropDown");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Lines and the total

void TfPhysInventoryJournal::AttachDynamicEvents(TDataSet *DS)
{
    // The base binds first, so where both bind a rule to the same field, the one set below
    // replaces the base's.
    TfBaseEditGridJournal::AttachDynamicEvents(DS);
    try {
        if (DS != cdsMaster) return;
        // Binds only where the dataset has the field, so a line set without one of these columns
        // still opens.
        auto bind = [DS](const char *Name, TFieldNotifyEvent Handler) {
            if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->OnChange = Handler;
        };
        bind("Item_Id", TFieldNotifyEvent(this, &TfPhysInventoryJournal::ItemOnChange));
        bind("Qty_Calculated", TFieldNotifyEvent(this, &TfPhysInventoryJournal::QtyCalculatedOnChange));
        bind("Qty_Phys_Inventory", TFieldNotifyEvent(this, &TfPhysInventoryJournal::QtyPhysInvertoryOnChange));
        bind("Quantity", TFieldNotifyEvent(this, &TfPhysInventoryJournal::FieldQuantityOnChange));
        // UnitAmount shares the rule of Quantity, since both change the amount; the rule looks at
        // Sender's name where the two must be told apart.
        bind("UnitAmount", TFieldNotifyEvent(this, &TfPhysInventoryJournal::FieldQuantityOnChange));
        bind("QtyPerUnit", TFieldNotifyEvent(this, &TfPhysInventoryJournal::FieldQtyPerUnitOnChange));
        bind("EntryType", TFieldNotifyEvent(this, &TfPhysInventoryJournal::EntryTypeOnChange));
        // The lookup keeps a second call on the same dataset from adding the aggregate twice.
        // UpdateAggControls finds it by this name.
        if (cdsMaster->FindField(QStringLiteral("Amount")) &&
            !cdsMaster->Aggregates().Find(QStringLiteral("Agg_TotalAmount")))
            CreateDynamicAggregate(cdsMaster, QStringLiteral("Agg_TotalAmount"), QStringLiteral("SUM(Amount)"));
        // The highest line number in use, from which cdsMasterAfterInsert derives the number of a
        // new line.
        if (cdsMaster->FindField(QStringLiteral("Line_No")) &&
            !cdsMaster->Aggregates().Find(QStringLiteral("Agg_Line_No")))
            CreateDynamicAggregate(cdsMaster, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".AttachDynamicEvents"));
    }
}

// Asks the server for the item's summed quantity within the current company and business group. No
// connection, a blank item, no result and a null value all give 0, so the caller cannot tell an
// item without stock from a failed lookup.
double TfPhysInventoryJournal::BookQuantity(const QString &Item)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server || Item.trimmed().isEmpty()) return 0;
    const Variant filter = FilterRows()
                               .Where(QStringLiteral("SLevel"), QStringLiteral("="), Variant(3))
                               .And(QStringLiteral("fComp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
                               .And(QStringLiteral("fBusinessGroup_Id"), QStringLiteral("="), Variant(LocalData.BGId))
                               .And(QStringLiteral("fItem_Id"), QStringLiteral("="), Variant(Item));
    Variant value = Variant::Null();
    if (server->RequestValue(0, QStringLiteral("G_LItemEntry_0"), QStringLiteral("sQuantity"), filter, value, false) <=
        0)
        return 0;
    // The value may come back wrapped in an array; its first element is then the quantity.
    if (value.IsArray() && value.Count() > 0) value = value[value.LowBound()];
    return VarIsNull(value) ? 0 : SafeFloatDef(value, 0);
}

// A new item restarts the line: the unit factor goes back to 1 and the book quantity is read
// again. With book 10, count 8 and price 5, the chain then gives Quantity -2, EntryType 3 and
// Amount -10.
void TfPhysInventoryJournal::ItemOnChange(TField *)
{
    if (pblInCalcField) return;
    pblInCalcField = true;
    try {
        setNumber(cdsMaster, "QtyPerUnit", 1);
        TField *item = cdsMaster->FindField(QStringLiteral("Item_Id"));
        setNumber(cdsMaster, "Qty_Calculated", BookQuantity(item ? item->AsString() : QString()));
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".ItemOnChange"));
    }
    // Lowered after the catch, so a failed lookup does not leave the rules switched off. It must
    // come before the next call, which returns at once while the flag is up.
    pblInCalcField = false;
    QtyCalculatedOnChange(cdsMaster->FindField(QStringLiteral("Qty_Calculated")));
}

// The difference is count minus book. Quantity is written under the flag, so its own rule does not
// fire here and is called explicitly at the end.
void TfPhysInventoryJournal::QtyCalculatedOnChange(TField *)
{
    if (pblInCalcField) return;
    pblInCalcField = true;
    try {
        const double quantity = numberOf(cdsMaster, "Qty_Phys_Inventory") - numberOf(cdsMaster, "Qty_Calculated");
        setNumber(cdsMaster, "Quantity", quantity);
        // A surplus is type 2, anything else type 3: count 12 against book 10 gives 2, while count
        // 10 gives a difference of 0 and type 3.
        if (TField *f = cdsMaster->FindField(QStringLiteral("EntryType"))) f->SetAsInteger(quantity > 0 ? 2 : 3);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".QtyCalculatedOnChange"));
    }
    pblInCalcField = false;
    FieldQuantityOnChange(cdsMaster->FindField(QStringLiteral("Quantity")));
}

// Turns an entered count into the difference. EntryType is not set here, because
// FieldQuantityOnChange, called last, derives it from the new Quantity.
void TfPhysInventoryJournal::QtyPhysInvertoryOnChange(TField *Sender)
{
    TField *counted = cdsMaster->FindField(QStringLiteral("Qty_Phys_Inventory"));
    // Checked before the guard. Clearing the count therefore means that nothing was found: with
    // book 10 the Quantity becomes -10.
    if (counted && counted->IsNull()) {
        // The zero written runs this rule again, which does the work.
        counted->SetAsFloat(0);
        return;
    }
    if (pblInCalcField) return;
    pblInCalcField = true;
    try {
        // The writes below need a dataset in a writing state, so a line that is only browsed is
        // put into edit first.
        if (!writing(cdsMaster->State())) cdsMaster->Edit();
        setNumber(cdsMaster, "Quantity",
                  numberOf(cdsMaster, "Qty_Phys_Inventory") - numberOf(cdsMaster, "Qty_Calculated"));
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".QtyPhysInvertoryOnChange"));
    }
    pblInCalcField = false;
    (void)Sender;
    FieldQuantityOnChange(cdsMaster->FindField(QStringLiteral("Quantity")));
}

// The rule where the others meet: it takes Quantity as given and derives the invoiced quantity,
// amount, base quantity, count and entry type from it. The scan conversion applies only to a line
// being inserted and only when Quantity itself fired the rule; otherwise a call from another rule
// would subtract the book quantity twice.
void TfPhysInventoryJournal::FieldQuantityOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    pblInCalcField = true;
    try {
        // A scan that makes a new line writes what it counted: the count, not the difference.
        if (scanning && cdsMaster->State() == dsInsert && Sender && Sender->FieldName() == QLatin1String("Quantity"))
            setNumber(cdsMaster, "Quantity", numberOf(cdsMaster, "Quantity") - numberOf(cdsMaster, "Qty_Calculated"));
        // Read after the scan conversion: with book 10 and a scanned 3, Quantity is now -7, and
        // the count written below comes out as 10 - 7 = 3.
        const double quantity = numberOf(cdsMaster, "Quantity");
        setNumber(cdsMaster, "InvoicedQuantity", quantity);
        // The product is formed in long double and then rounded to the company's amount precision,
        // so the rounding works on the most exact value at hand.
        setNumber(cdsMaster, "Amount",
                  RoundUp((long double)numberOf(cdsMaster, "UnitAmount") * quantity, LocalData.PrecisionAmount));
        setNumber(cdsMaster, "Quantity_Base", numberOf(cdsMaster, "QtyPerUnit") * quantity);
        // Keeps count = book + difference when the difference is typed directly: book 10 and
        // Quantity 4 give a count of 14.
        setNumber(cdsMaster, "Qty_Phys_Inventory", numberOf(cdsMaster, "Qty_Calculated") + quantity);
        if (TField *f = cdsMaster->FindField(QStringLiteral("EntryType"))) f->SetAsInteger(quantity > 0 ? 2 : 3);
        UpdateAggControls();
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".FieldQuantityOnChange"));
    }
    // The posting group rule also returns while the flag is up, so the flag has to be down before
    // it is called.
    pblInCalcField = false;
    EntryTypeOnChange(cdsMaster->FindField(QStringLiteral("EntryType")));
}

// Converts price, amount and base quantity to the new unit while Quantity stays as it is. With
// Quantity 4, base 4, price 5 and amount 20, a factor of 12 gives price 60, amount 240 and base
// 48.
void TfPhysInventoryJournal::FieldQtyPerUnitOnChange(TField *)
{
    if (pblInCalcField) return;
    pblInCalcField = true;
    try {
        const double perUnit = numberOf(cdsMaster, "QtyPerUnit"), quantity = numberOf(cdsMaster, "Quantity");
        if (perUnit != 0 && quantity != 0) {
            // The field already holds the new factor at this point, so the old one is recovered
            // from Quantity_Base, which has not been touched yet. That is also why Quantity_Base
            // is written last.
            const double ratio = numberOf(cdsMaster, "Quantity_Base") / quantity;   // the units' ratio before
            // Without an old ratio there is nothing to scale from, and the check avoids dividing
            // by zero.
            if (ratio != 0) {
                setNumber(cdsMaster, "UnitAmount", numberOf(cdsMaster, "UnitAmount") / ratio * perUnit);
                setNumber(cdsMaster, "Amount", numberOf(cdsMaster, "Amount") / ratio * perUnit);
                setNumber(cdsMaster, "Quantity_Base", perUnit * quantity);
            }
        } else {
            setNumber(cdsMaster, "UnitAmount", 0);
            setNumber(cdsMaster, "Amount", 0);
            setNumber(cdsMaster, "Quantity_Base", 0);
        }
        UpdateAggControls();
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".FieldQtyPerUnitOnChange"));
    }
    pblInCalcField = false;
}

// Picks the posting group that matches the direction of the difference, first from the defaults
// read with the batch and, if that value is null, from the batch's record on the server. Errors
// are logged and leave the group as it was.
void TfPhysInventoryJournal::EntryTypeOnChange(TField *)
{
    if (pblInCalcField) return;
    // The scope restores pblInFieldChange on each of the early returns below.
    const TFlagScope changing(pblInFieldChange, true);
    try {
        TField *group = cdsMaster->FindField(QStringLiteral("Gen_Bus_PostingGroup"));
        if (!group) return;
        // Only type 3 takes the negative group; other types, an empty one included, take the
        // positive.
        const bool negative = int(numberOf(cdsMaster, "EntryType")) == 3;
        const QString key = negative ? QStringLiteral("_NEGCORRFIELD") : QStringLiteral("_POSCORRFIELD");
        const TDefaultValue *entry = nullptr;
        for (const TDefaultValue &dv : BatchDefaultValues())
            if (dv.FieldName == key) {
                entry = &dv;
                break;
            }
        // No entry at all leaves the group unchanged; only an entry with a null value leads on to
        // the server.
        if (!entry) return;
        if (!VarIsNull(entry->Value)) {
            group->SetValue(entry->Value);
            return;
        }
        // Not read with the batch: the batch's record gives it.
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        TField *batch = cdsMaster->FindField(QStringLiteral("Batch_Id"));
        if (!server || !batch) return;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("G_ItemJournalBatch.Id"), QStringLiteral("="), Variant(batch->AsString()))
                .And(QStringLiteral("G_ItemJournalBatch.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID));
        Variant values = Variant::Null();
        if (server->RequestValue(0, QStringLiteral("G_ItemJournalBatch"),
                                 QStringLiteral("Neg_GenBusPostGroup,Pos_GenBusPostGroup"), filter, values, false) <= 0)
            return;
        // One record may arrive as an array holding one row, [[neg, pos]]; this unwraps it to
        // [neg, pos].
        if (values.IsArray() && values.Count() == 1 && values[values.LowBound()].IsArray())
            values = values[values.LowBound()];
        if (!values.IsArray() || values.Count() < 2) return;
        // The offsets follow the order of the field names in the request above, negative first, so
        // the two must be changed together.
        group->SetValue(values[values.LowBound() + (negative ? 0 : 1)]);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".EntryTypeOnChange"));
    }
}

// Shows the sum of Amount including the line still being edited, so the total moves as the user
// types. It is called from many events, some of which can come before the control, dataset or
// aggregate is ready, hence the early returns.
void TfPhysInventoryJournal::UpdateAggControls()
{
    try {
        if (!edtTotalValue || !cdsMaster) return;
        TAggregate *agg = cdsMaster->Aggregates().Find(QStringLiteral("Agg_TotalAmount"));
        if (!agg) return;
        const Variant v = agg->Value();
        // An empty or closed dataset, or a null aggregate, counts as 0 before the current line is
        // added.
        double total = cdsMaster->Active() && !cdsMaster->IsEmpty() && !VarIsNull(v) && cdsMaster->RecordCount() > 0
            ? v.ToDouble()
            : 0.0;
        // The stored lines' sum, with the line in hand at what it holds now.
        if (TField *amount = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Amount")) : nullptr) {
            if (cdsMaster->State() == dsInsert) {
                // A new line is not in the sum yet, so its whole amount is added: 100 stored and
                // 15 entered show 115.
                total += amount->IsNull() ? 0.0 : amount->AsFloat();
            } else if (cdsMaster->State() == dsEdit) {
                // An edited line is in the sum with its old amount, so only the change is added:
                // with 100 stored, a line going from 20 to 35 shows 115.
                const Variant old = amount->OldValue();
                total += (amount->IsNull() ? 0.0 : amount->AsFloat()) - (VarIsNull(old) ? 0.0 : SafeFloatDef(old, 0));
            }
        }
        edtTotalValue->SetText(FormatFloat(QStringLiteral("0.00"), total));
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".UpdateAggControls"));
    }
}

void TfPhysInventoryJournal::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfBaseEditGridJournal::cdsMasterAfterInsert(DataSet);
    try {
        if (dsMaster && writing(dsMaster->State()) && cdsMaster) {
            if (TField *f = cdsMaster->FindField(QStringLiteral("Batch_Id"))) f->SetValue(Variant(VarToStr(BatchId())));
            // The next line number of the batch.
            TField *line = cdsMaster->FindField(QStringLiteral("Line_No"));
            // The aggregate covers the lines loaded in the client, which is why FormCreate asks
            // for them without a packet limit; with a partial load the maximum could be too low
            // and a number be given twice.
            TAggregate *highest = cdsMaster->Aggregates().Find(QStringLiteral("Agg_Line_No"));
            if (line && highest) {
                const Variant v = highest->Value();
                line->SetValue(Variant(VarIsNull(v) ? 1 : v.ToInt() + 1));
            }
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfPhysInventoryJournal.cdsMasterAfterInsert");
    }
    // Outside the try, so the total is refreshed even when filling in the new line failed.
    UpdateAggControls();
}

void TfPhysInventoryJournal::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditGridJournal::cdsMasterAfterOpen(DataSet);
    // Needs the base's part done first, since the total is read from the opened lines and their
    // aggregate.
    UpdateAggControls();
}

void TfPhysInventoryJournal::cdsMasterAfterPost(TDataSet *)
{
    // The saved line now counts through the aggregate and no longer through the correction for a
    // line in hand, so the total is worked out again.
    UpdateAggControls();
}

void TfPhysInventoryJournal::cdsMasterAfterCancel(TDataSet *)
{
    // The cancelled line's amount was part of the shown total and has to come out again.
    UpdateAggControls();
}

void TfPhysInventoryJournal::acCancelExecute(TObject *Sender)
{
    TfBaseEditGridJournal::acCancelExecute(Sender);
    UpdateAggControls();
}

void TfPhysInventoryJournal::acDeleteRecordExecute(TObject *Sender)
{
    TfBaseEditGridJournal::acDeleteRecordExecute(Sender);
    // The total is read after the base has handled the deletion, so a removed line no longer
    // counts.
    UpdateAggControls();
}

// ---------------------------------------------------------------------------------------------------------------
// Scanning

void TfPhysInventoryJournal::BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType)
{
    // Raised around the base's handling, which puts the code into the lines, so that
    // FieldQuantityOnChange reads the Quantity of a new line as a count. The scope lowers it even
    // if the base throws.
    const TFlagScope scan(scanning, true);
    TfBaseEditGridJournal::BarcodeCallBack(Barcode, Quantity, CodeType);
    UpdateAggControls();
}

// ---------------------------------------------------------------------------------------------------------------
// Posting and printing

bool TfPhysInventoryJournal::postBatch(Variant &Created)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    // Thrown instead of returning false, so that the callers' catch blocks report it; false is
    // kept for a posting the server did not carry out.
    if (!server || pblUsedCDS.isEmpty()) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    Created = Variant::Null();
    // A result of 0 or less means that nothing was posted; the callers then show no documents and
    // print nothing.
    if (server->PostItemJournal(pblUsedCDS[0].ProviderName, qint8(kJournalType), Created) <= 0) return false;
    const QString text = TfItemJournal::PostedDocumentsText(
        Created, MessageTextOr(QStringLiteral("c_PostedJNLDocs"), QStringLiteral("Осчетоводени документи:")));
    // No text means no listed documents, and then no message appears.
    if (!text.isEmpty()) SimulateMessageFromServer(text, 1, true);
    return true;
}

void TfPhysInventoryJournal::acPostDocumentExecute(TObject *Sender)
{
    // Runs outside the try, so an exception thrown in the base's step leaves the method before
    // anything is sent to the server.
    TfBaseEditGridJournal::acPostDocumentExecute(Sender);
    try {
        TWaitCursor wait;
        Variant created;
        // The lines are read again only after a successful posting; otherwise the grid keeps what
        // it shows.
        if (postBatch(created)) acRefresh->Execute();
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfPhysInventoryJournal.acPostDocumentExecute"));
    }
    UpdateAggControls();
}

void TfPhysInventoryJournal::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfBaseEditGridJournal::acPostAndPrintDocumentExecute(Sender);
    try {
        TWaitCursor wait;
        Variant created;
        if (postBatch(created)) {
            // Must be set before PrintPostedDocument, because BuildRaveFilter takes the documents
            // from this member and not from a parameter.
            prtPostedDocuments = created;
            Variant printForm = Variant::Null();
            // Asks the server which form to print with for this screen; without a connection
            // printForm stays Null.
            if (TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr)
                server->RequestValue(0,
                                     QStringLiteral("fn_CheckPostFormIdForPrint(") +
                                         QuotedStr(QString::number(pblForm_Id)) + QLatin1Char(')'),
                                     QStringLiteral("PostForm_Id"), Variant::Null(), printForm, false);
            PrintPostedDocument(created, VarToStr(printForm));
        }
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfPhysInventoryJournal.acPostAndPrintDocumentExecute"));
    }
    // Placed after the catch, so the grid is read again whether posting or printing worked or not.
    acRefresh->Execute();
    UpdateAggControls();
    // Cleared once printing is over, so that a later print does not pick up the documents of this
    // posting.
    prtPostedDocuments = Variant::Null();
}

// Limits the print to the documents just posted. It ignores its arguments and gives Null, meaning
// no filter, unless a post-and-print is under way.
Variant TfPhysInventoryJournal::BuildRaveFilter(const QString &, int, const QString &)
{
    if (!prtPostedDocuments.IsArray()) return Variant::Null();
    QString list;
    // The bound is exclusive on purpose: the last row of the result is not a document. Rows with
    // ids A and B plus that last row give ('A','B').
    for (int i = prtPostedDocuments.LowBound(); i < prtPostedDocuments.HighBound(); ++i) {
        const Variant row = prtPostedDocuments[i];
        const Variant id = row.IsArray() && row.Count() > 0 ? row[row.LowBound()] : Variant::Null();
        list += QLatin1Char('\'') + (VarIsNull(id) ? QStringLiteral("Null") : VarToStr(id)) + QStringLiteral("',");
    }
    // A result holding only its last row leaves the list empty, and an IN condition with nothing
    // in it would not be valid SQL.
    if (list.isEmpty()) return Variant::Null();
    // Drops the comma left after the last id.
    list.chop(1);
    return FilterRows().Where(QStringLiteral("G_ItemJrnlLine_Archive.id"), QStringLiteral("IN"),
                              Variant(QLatin1Char('(') + list + QLatin1Char(')')));
}

// ---------------------------------------------------------------------------------------------------------------
// The item's card and entries

void TfPhysInventoryJournal::acShowCardExecute(TObject *)
{
    try {
        TField *item = cdsMaster ? cdsMaster->FindField(QStringLiteral("Item_Id")) : nullptr;
        // Without the column there is no item to look up, so the command does nothing.
        if (!item) return;
        RequestForm(401, TShowOption{so_Normal},
                    FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), item->Value()),
                    Variant::Null(), Variant::Null(), nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfPhysInventoryJournal.acShowCardExecute");
    }
}

void TfPhysInventoryJournal::acItemRecordsExecute(TObject *)
{
    try {
        TField *item = cdsMaster ? cdsMaster->FindField(QStringLiteral("Item_Id")) : nullptr;
        if (!item) return;
        // The item is passed twice: as a filter, which limits the rows shown, and as a default
        // value for Item_Id in the opened form's first dataset.
        TDefaultValue dv;
        dv.FieldName = QStringLiteral("Item_Id");
        dv.Value = item->Value();
        dv.CdsIndex = 0;
        RequestForm(390, TShowOption{so_Normal},
                    FilterRows().Where(QStringLiteral("Item_Id"), QStringLiteral("="), item->Value()), Variant::Null(),
                    Variant::Null(), nullptr, TDefaultValues{dv}, this, this);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfPhysInventoryJournal.acItemRecordsExecute");
    }
}
