// The modification services (FormID 10483): an editable grid of the services a workshop applies to vehicle
// modifications, the session's company's items of the item template its vehicle setup names for modifications
// (C_VehicleSetup.ModificationTemplate_Id). A new row takes that template; choosing an item category fills the
// row's general product, inventory and VAT product posting groups from the defaults of the company's category of
// that code (a category that is not found leaves them as they were).
#pragma once

#include "base/formbases/BaseEditGrid.h"
#include "service/AtelixExport.h"

class ATELIX_API TfEdModificationService : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdModificationService() override;

    void AttachDynamicEvents(TDataSet *DS) override;
    // The company's modification template for a new row, when its vehicle setup names one.
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    // The category's default posting groups, the three at once.
    void FieldItemCategoryOnChange(TField *Sender);
};
