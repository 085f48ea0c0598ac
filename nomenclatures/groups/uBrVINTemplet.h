// TfBrVINTemplet (unit uBrVINTemplet): the grid of VIN templates (N_VINTemplate). The level of detail follows the
// make, model, year and engine typed (1, plus 4 for a model, 1 for a year, 2 for an engine); the VIN template is
// written as 17 characters, spaces as "_", padded with "_", from the brand key when the VIN is left blank.
#pragma once

#include "base/formbases/BaseEditGrid.h"
#include "nomenclatures/LexicorExport.h"

class LEXICOR_API TfBrVINTemplet : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfBrVINTemplet() override;
    void AttachDynamicEvents(TDataSet *DS) override;
    virtual void InfoLevelCalculation(TField *Sender);
    virtual void VINOnChange(TField *Sender);
};
