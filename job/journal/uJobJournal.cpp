/*
 * Runs the job journal as a grid over one batch at a time. The batch chosen in the filter control
 * limits the rows shown, is written into each new line and is the one sent to the server for
 * posting. Changes to a line's cost, quantity, price, VAT, job or code fields go through handlers
 * bound in AttachDynamicEvents, which pass the dataset to JobLineRules. They share one guard flag,
 * so the fields a rule writes do not start further rules.
 */
#include "job/journal/uJobJournal.h"

#include "job/lines/JobLineRules.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"

CORVAN_SCREEN(TfJobJournal, R"~(
set self Caption="Дневник проекти" Width=980 Height=560
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
)~",
              {SCREEN_HANDLER(TfJobJournal, FormCreate), SCREEN_HANDLER(TfJobJournal, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfJobJournal, acPostDocumentExecute),
               SCREEN_HANDLER(TfJobJournal, dbcbBatchNameDropDown)});

TfJobJournal::~TfJobJournal() = default;

namespace {
// The two states in which the fields of a record may be written.
bool writing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}
}   // namespace

// Fills in the base journal's filter controls after the base has created the form. The drop-down
// handler and BatchId() depend on these entries.
void TfJobJournal::FormCreate(TObject *Sender)
{
    TfBaseEditGridJournal::FormCreate(Sender);
    pblStrBatchCopyFields = QStringLiteral("Series_Id");
    pblStrBatchCopyDefValsFldNames = QStringLiteral("Series_Id");
    FilterControlInfo &batch = prFilterControls[kBatchEntry];
    // The line stores Batch_Id, while the control shows Batchname, chosen from form 2600.
    batch.fField = QStringLiteral("Batch_Id");
    batch.fDisplayField = QStringLiteral("Batchname");
    batch.fDisplayFieldSourceFormId = 2600;
    FilterControlInfo &type = prFilterControls[kJournalTypeEntry];
    type.fField = QStringLiteral("JournalType");
    type.fValue = Variant(0);
    if (btnArticle) btnArticle->SetVisible(false);
}

// Leaves its result in pblRestrictFilter and returns null. The filter is built afresh from the
// original restriction and the security filter, so changing the batch replaces the earlier batch
// condition instead of adding to it.
Variant TfJobJournal::BuildTabFilter(Variant &)
{
    pblRestrictFilter = GetAllFilter(pblOriginalRestrictFilter, pblFormRights.SecurityFilter);
    const Variant batch = BatchId();
    // While no batch is chosen, no batch condition is added.
    if (VarIsNull(batch) || VarToStr(batch).trimmed().isEmpty()) return Variant::Null();
    pblRestrictFilter = GetAllFilter(pblRestrictFilter,
                                     FilterRows().Where(QStringLiteral("G_LJobJournalLine.Batch_Id"),
                                                        QStringLiteral("="), Variant(VarToStr(batch))));
    return Variant::Null();
}

void TfJobJournal::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfBaseEditGridJournal::cdsMasterAfterInsert(DataSet);
    try {
        if (!dsMaster || !writing(dsMaster->State()) || !cdsMaster) return;
        // The new line takes the batch the journal stands on, so it stays within the filter that
        // BuildTabFilter sets.
        if (TField *f = cdsMaster->FindField(QStringLiteral("Batch_Id"))) f->SetValue(Variant(VarToStr(BatchId())));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfJobJournal.cdsMasterAfterInsert");
    }
}

// Second chance for the batch: a line that still has none when it is posted takes the current one,
// and a line that has one keeps it. This is done before the base call, so the base step already
// sees the batch.
void TfJobJournal::CDS_BeforePost(TDataSet *DataSet)
{
    if (DataSet == cdsMaster)
        if (TField *f = cdsMaster->FindField(QStringLiteral("Batch_Id")); f && f->AsString().trimmed().isEmpty()) {
            const QString batch = VarToStr(BatchId()).trimmed();
            if (!batch.isEmpty()) f->SetValue(Variant(batch));
        }
    TfBaseEditGridJournal::CDS_BeforePost(DataSet);
}

void TfJobJournal::dbcbBatchNameDropDown(TObject *)
{
    try {
        const int type = JournalType();
        // Journal type 0 is a real type and restricts the list like any other; only a negative
        // value lists the batches of all types.
        const Variant restrict = type > -1
            ? Variant(FilterRows().Where(QStringLiteral("G_LJobJournalBatch.JournalType"), QStringLiteral("="),
                                         Variant(type)))
            : Variant::Null();
        // Opens the form named in the batch entry by FormCreate and selects by Id. The copy fields
        // carry the batch's Series_Id along.
        DoExecuteControlSelector(prFilterControls[kBatchEntry].fDisplayFieldSourceFormId, QStringLiteral("Id"),
                                 static_cast<TwwDBComboBox *>(dbcbBatchName), Variant::Null(), restrict,
                                 TDefaultValues(), pblStrBatchCopyFields);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfJobJournal.dbcbBatchNameDropDown");
    }
}

// Posts the whole current batch, not just the current line. The base step runs before the cursor
// changes and outside the try, so an exception from it ends the command with nothing sent from
// here.
void TfJobJournal::acPostDocumentExecute(TObject *Sender)
{
    TfBaseEditGridJournal::acPostDocumentExecute(Sender);
    Screen()->SetCursor(crHourGlass);
    try {
        const QString batch = VarToStr(BatchId()).trimmed();
        // The exception is caught just below, so a missing batch is reported in the same way as a
        // failure on the server.
        if (batch.isEmpty()) throw Exception(QStringLiteral("Изберете папка на дневника: нищо не е осчетоводено."));
        // The journal is refreshed only after a positive result, since the posted lines have then
        // left the batch.
        if (DM->GetServerMethods()->PostJobJournal(batch) > 0) acRefresh->Execute();
    } catch (const std::exception &e) {
        // The normal cursor is restored before the failure is reported, so the message does not
        // appear under the hourglass.
        Screen()->SetCursor(crDefault);
        ReportCommandFailure(e, QStringLiteral("TfJobJournal.acPostDocumentExecute"));
    }
    Screen()->SetCursor(crDefault);
}

// Common wrapper of the field handlers. Typing a quantity of 4 at a price of 9.9 makes the rule
// write 39.6 as the value; handlers set off by such writes find the flag set and return at once.
template <class F> void TfJobJournal::rule(const char *proc, F f)
{
    // Also does nothing while the base marks a field change of its own as running.
    if (pblInFieldChange || pblInCalcField) return;
    pblInCalcField = true;
    try {
        f();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfJobJournal.") + QString::fromLatin1(proc));
    }
    // Reached after a failed rule too, because the exception is reported and not passed on. A flag
    // left set would silence every later rule.
    pblInCalcField = false;
}

// Binds the handlers to the line dataset only. A field missing from the dataset is skipped, so the
// journal still opens without it.
void TfJobJournal::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGridJournal::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    auto bind = [&](const char *name, void (TfJobJournal::*handler)(TField *)) {
        if (TField *f = DS->FindField(QString::fromLatin1(name))) f->OnChange = TFieldNotifyEvent(this, handler);
    };
    // Cost and quantity share one handler; the price has its own, because a different rule applies
    // to it.
    bind("UnitCost", &TfJobJournal::ValueFieldsOnChange);
    bind("Quantity", &TfJobJournal::ValueFieldsOnChange);
    bind("UnitPrice", &TfJobJournal::PriceOnChange);
    bind("QtyPerUnit", &TfJobJournal::QtyPerUnitOnChange);
    bind("PriceIncludingVAT", &TfJobJournal::PriceIncludingVATOnChange);
    bind("VATProdPostGroup_Id", &TfJobJournal::VATProdGroupOnChange);
    bind("Job_Id", &TfJobJournal::JobOnChange);
    bind("Code", &TfJobJournal::CodeOnChange);
}

void TfJobJournal::ValueFieldsOnChange(TField *)
{
    rule("ValueFieldsOnChange", [&] { JobLineRules::ValueFieldsChanged(cdsMaster, LocalData.PrecisionAmount); });
}

void TfJobJournal::PriceOnChange(TField *)
{
    rule("PriceOnChange", [&] { JobLineRules::PriceChanged(cdsMaster, LocalData.PrecisionAmount); });
}

void TfJobJournal::QtyPerUnitOnChange(TField *)
{
    rule("QtyPerUnitOnChange", [&] { JobLineRules::UnitFactorChanged(cdsMaster, LocalData.PrecisionAmount); });
}

// This rule needs two precisions, as it is given one for amounts and one for prices.
void TfJobJournal::PriceIncludingVATOnChange(TField *)
{
    rule("PriceIncludingVATOnChange",
         [&] { JobLineRules::PriceBasisChanged(cdsMaster, LocalData.PrecisionAmount, LocalData.PrecisionPrice); });
}

// Passes the price precision only, unlike the quantity, price and code rules, which pass the
// amount precision.
void TfJobJournal::VATProdGroupOnChange(TField *)
{
    rule("VATProdGroupOnChange", [&] { JobLineRules::VATGroupChanged(cdsMaster, LocalData.PrecisionPrice); });
}

// The rule may write price and discount for the new code. Under the guard the price handler does
// not run for that, so the rule itself has to bring the amounts up to date.
void TfJobJournal::CodeOnChange(TField *)
{
    rule("CodeOnChange", [&] { JobLineRules::CodeChanged(cdsMaster, LocalData.PrecisionAmount); });
}

// Changing the job runs under the same guard, so values the rule sets on the line do not start the
// other handlers.
void TfJobJournal::JobOnChange(TField *)
{
    rule("JobOnChange", [&] { JobLineRules::JobChanged(cdsMaster, LocalData.PrecisionAmount); });
}
