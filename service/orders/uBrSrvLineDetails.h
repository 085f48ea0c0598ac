// The details of a posted service order line (FormID 2370): the line's sub-lines (D_ServiceOrderLineSubDetail,
// MasterLine_Id the line), which the posted order card's line menu opens restricted to the line. The rows are split
// into tabs by their Type, one tab per caption of the Type field's description (the last caption first), and the grid's
// footer shows the totals of the quantities and prices. The rows' quantities and costs follow as on the worksheet; an
// item row (Type 0) asking for more than the free stock shows the item information window.
#pragma once

#include "base/formbases/BaseEditGrid.h"
#include "service/AtelixExport.h"

class TField;

class ATELIX_API TfBrSrvLineDetails : public TfBaseEditTabGrid {
public:
    using TfBaseEditTabGrid::TfBaseEditTabGrid;
    ~TfBrSrvLineDetails() override;

    void AttachDynamicEvents(TDataSet *DS) override;
    void InitTabs() override;
    // The base's step, then an aggregate "agg<field>" (its sum) for each of the fields Quantity and RowPrice.
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    // The base's footer, then each aggregate's value under the column its name (without "agg") names.
    void dbgMasterUpdateFooter(TObject *Sender) override;
    void officeTabsetFilterChange(TObject *Sender) override;
    virtual void cdsMasterAfterPost(TDataSet *DataSet);
    virtual void cdsMasterAfterDelete(TDataSet *DataSet);

    void QuantityOnChange(TField *Sender);
    void ReservedQuantityOnChange(TField *Sender);
    void CodeOnChange(TField *Sender);
    void UnitCostOnChange(TField *Sender);
    void CostAmountOnChange(TField *Sender);

    // As the worksheet's, but only a row asking for more than the free stock (free below 0) shows the window.
    bool CheckItemQty();
};
