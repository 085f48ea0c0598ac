// The vehicle models (FormID 10484): an editable grid of the company's models with their makes and VIN patterns.
// Its "Функции" button drops down the model's options (FormID 3100, its entry hidden until that screen comes).
#pragma once

#include "base/formbases/BaseEditGrid.h"
#include "service/AtelixExport.h"

class TButton;
class TMenuItem;
class TPopupMenu;

class ATELIX_API TfBrVehicleModel : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfBrVehicleModel() override;

    CORVAN_DECLARED(TButton, btnFunctions);
    CORVAN_DECLARED(TPopupMenu, pmFunction);
    CORVAN_DECLARED(TMenuItem, miShipInvoice);

    virtual void btnFunctionsClick(TObject *Sender);
    virtual void miShipInvoiceClick(TObject *Sender);
};
