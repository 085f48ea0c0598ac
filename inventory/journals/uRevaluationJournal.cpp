/*
 * Extends the item journal with rules that keep unit cost, unit amount and stock value in step on
 * a revaluation line. AttachDynamicEvents binds three field handlers on the master lines; a
 * handler reads the current line, writes the dependent fields and, where the cost changed, runs
 * the inherited Quantity rule. Writing one field can fire the handler of another, so they share
 * pblInCalcField to limit the recursion.
 */
#include "inventory/journals/uRevaluationJournal.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"

CORVAN_SCREEN(TfRevaluationJournal, R"~(
set self Caption="Журнал преоценка"
)~");

namespace {
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// A field the lines lack reads as 0, which several rules below take as no value given.
double numberOf(TDataSet *DS, const char *Name)
{
    TField *f = DS->FindField(QString::fromLatin1(Name));
    return f ? f->AsFloat() : 0;
}

// Skips a field the lines lack, so the rules work on datasets with fewer columns.
void setNumber(TDataSet *DS, const char *Name, double Value)
{
    if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->SetAsFloat(Value);
}
}   // namespace

void TfRevaluationJournal::FormCreate(TObject *Sender)
{
    TfItemJournal::FormCreate(Sender);
    prtJournalType = 3;
    prtPostFormId = 2800;
    FilterControlInfo &batch = prFilterControls[kBatchEntry];
    batch.fField = QStringLiteral("Batch_Id");
    batch.fDisplayField = QStringLiteral("Batchname");
    batch.fDisplayFieldSourceFormId = 810;
    FilterControlInfo &type = prFilterControls[kJournalTypeEntry];
    type.fField = QStringLiteral("JournalType");
    // Reads prtJournalType, so it must come after the assignment of 3 above.
    type.fValue = Variant(prtJournalType);
}

void TfRevaluationJournal::AttachDynamicEvents(TDataSet *DS)
{
    TfItemJournal::AttachDynamicEvents(DS);
    try {
        if (DS != cdsMaster) return;
        // OnChange holds one handler, so binding here replaces a handler already set on the same
        // field.
        auto bind = [DS](const char *Name, TFieldNotifyEvent Handler) {
            if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->OnChange = Handler;
        };
        bind("UnitCost_Revalued", TFieldNotifyEvent(this, &TfRevaluationJournal::UnitCostRevalOnChange));
        bind("InventoryValue_Calculated", TFieldNotifyEvent(this, &TfRevaluationJournal::ValueOnChange));
        bind("UnitCost", TFieldNotifyEvent(this, &TfRevaluationJournal::UnitCostOnChange));
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".AttachDynamicEvents"));
    }
}

void TfRevaluationJournal::UnitCostRevalOnChange(TField *)
{
    // Raises the flag whatever it found: the unit amount it writes then only lowers it, and the Quantity rule called
    // after that runs in full (or, when no unit amount was written, finds the flag and only lowers it).
    pblInCalcField = true;
    try {
        const double revalued = numberOf(cdsMaster, "UnitCost_Revalued");
        const double calculated = numberOf(cdsMaster, "UnitCost_Calculated");
        // Equal costs mean no revaluation and nothing is written. With calculated 10, revalued 12
        // and Quantity 5 the unit amount becomes 2 and the revalued value 60.
        if (revalued != calculated) {
            if (revalued != 0) setNumber(cdsMaster, "UnitAmount", revalued - calculated);
            setNumber(cdsMaster, "InventoryValue_Revalued", revalued * numberOf(cdsMaster, "Quantity"));
            DependantFieldAmountOnChange(cdsMaster->FindField(QStringLiteral("Quantity")));
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".UnitCostRevalOnChange"));
    }
    pblInCalcField = false;
}

void TfRevaluationJournal::ValueOnChange(TField *)
{
    if (pblInCalcField) return;
    pblInCalcField = true;
    try {
        const double value = numberOf(cdsMaster, "InventoryValue_Calculated");
        if (value != 0) setNumber(cdsMaster, "InventoryValue_Revalued", value);
        const double cost = numberOf(cdsMaster, "UnitCost_Calculated");
        // This write fires UnitCostRevalOnChange, which does not test the flag; it finds both
        // costs equal, writes nothing and lowers the flag.
        if (cost != 0) setNumber(cdsMaster, "UnitCost_Revalued", cost);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".ValueOnChange"));
    }
    pblInCalcField = false;
}

void TfRevaluationJournal::UnitCostOnChange(TField *)
{
    if (pblInCalcField) return;
    pblInCalcField = true;
    try {
        const double calculated = numberOf(cdsMaster, "UnitCost_Calculated");
        // With calculated 10 and a typed cost of 2 this stores 12. The write fires
        // UnitCostRevalOnChange, which sets the unit amount to 2 and lowers the flag before
        // control returns here.
        setNumber(cdsMaster, "UnitCost_Revalued", calculated + numberOf(cdsMaster, "UnitCost"));
        // Read back from the line rather than reused: without a UnitCost_Revalued field it is 0,
        // and the stock value below is left alone.
        const double revalued = numberOf(cdsMaster, "UnitCost_Revalued");
        if (revalued != calculated) {
            if (revalued != 0)
                setNumber(cdsMaster, "InventoryValue_Revalued", revalued * numberOf(cdsMaster, "Quantity"));
            DependantFieldAmountOnChange(cdsMaster->FindField(QStringLiteral("Quantity")));
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), ClassName() + QStringLiteral(".UnitCostOnChange"));
    }
    pblInCalcField = false;
}
