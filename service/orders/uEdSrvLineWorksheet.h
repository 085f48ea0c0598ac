// The worksheet of a service order line (FormID 2340): the items, reserved quantities and costs a line of an open
// order uses (D_ServiceOrderLineSubDetail, Master_Id the order, MasterLine_Id the line), kept in an editable grid
// that the order card's line menu opens restricted to the line, with the line's order, its general and VAT business
// posting groups for new rows. A quantity gives the base quantity (by the unit's factor) and the cost (by the unit
// cost), a reserved quantity its base quantity; a new row takes the next line number; the edit "Общо сума" shows the
// cost total. An item row (Type 0) whose quantity leaves no free stock shows the item information window.
#pragma once

#include "base/formbases/BaseEditGrid.h"
#include "service/AtelixExport.h"

class TEdit;
class TLabel;
class TField;

class ATELIX_API TfEdSrvLineWorksheet : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdSrvLineWorksheet() override;

    CORVAN_DECLARED(TEdit, edtTotalValue);
    CORVAN_DECLARED(TLabel, lblTotalValue);

    void AttachDynamicEvents(TDataSet *DS) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    // A new row: the greatest line number + 1 (1 in an empty worksheet).
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    virtual void cdsMasterAfterPost(TDataSet *DataSet);

    void QuantityOnChange(TField *Sender);
    void ReservedQuantityOnChange(TField *Sender);
    void CodeOnChange(TField *Sender);
    void UnitCostOnChange(TField *Sender);
    void CostAmountOnChange(TField *Sender);

    // The stock of the current item row (Type 0): false, with the item information window shown, when its base
    // quantity leaves no free stock (free at 0 or below); true otherwise and for rows of other kinds.
    bool CheckItemQty();
    // "Общо сума": the cost total of the rows, "0.00" with none.
    void UpdateAggControls();
};
