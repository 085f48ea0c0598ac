// The revaluation journal (FormID 640): the item journal over the batches of journal type 3, whose lines change the
// stock value of an item rather than its quantity. Besides the item journal's line rules it keeps the unit cost and
// the stock value before (UnitCost_Calculated, InventoryValue_Calculated) and after (UnitCost_Revalued,
// InventoryValue_Revalued) the revaluation; the unit amount is the change of the unit cost. It posts as the item
// journal does (the journal base's prologue: finish right of 640, pending changes saved, the question) with journal
// type 3; its posted documents print under 2800.
#pragma once

#include "inventory/journals/uItemJournal.h"

class STOCKVANE_API TfRevaluationJournal : public TfItemJournal {
public:
    using TfItemJournal::TfItemJournal;

    void FormCreate(TObject *Sender) override;

    // The revaluation rules, bound where the lines have the field; they share the screen's pblInCalcField.
    void AttachDynamicEvents(TDataSet *DS) override;
    // UnitCost_Revalued: the unit amount becomes the change of the unit cost, the revalued value the revalued cost x
    // Quantity, then the Quantity rule runs.
    virtual void UnitCostRevalOnChange(TField *Sender);
    // InventoryValue_Calculated: the revalued value and cost start as the calculated ones.
    virtual void ValueOnChange(TField *Sender);
    // UnitCost: the revalued cost is the calculated one plus the unit cost typed.
    virtual void UnitCostOnChange(TField *Sender);
};
