// TfBrLinesDescription: the description rows of one service-order line, edited in a grid. The value without VAT
// and the value with VAT before the discount follow each other (a fixed VAT rate of 20 percent); the discount
// (percent) gives the costs after it; a row needs a unit of measure to be saved. A new row belongs to the
// service-order line the screen was opened for (its restricting filter's "D_ServiceOrderLinesDescription.master_id").
#pragma once

#include "base/formbases/BaseEditGrid.h"

class STEMWERK_API TfBrLinesDescription : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;

    virtual void TotalCostFieldOnChange(TField *Sender) {}
    virtual void TotalCostVATFieldOnChange(TField *Sender) {}
    virtual void DiscountFieldOnChange(TField *Sender);
    virtual void TotalValueWithoutDiscFieldOnChange(TField *Sender);
    virtual void TotalVATWithoutDiscFieldOnChange(TField *Sender);
    virtual void RecalcFilds();
    void AttachDynamicEvents(TDataSet *DS) override;

    void FormShow(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);

protected:
    // A change of one total may write the other (False while that write runs, so it does not echo back).
    bool pblTotalCostChange = true;
};
