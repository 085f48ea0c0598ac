// The weight-barcode templates of the codes inside weight barcodes (FormID 4101, table N_ComplianceItems): a grid
// of the company's codes whose "Функции" menu composes a template in the template dialog (FormID 4100) and stores
// it in the current record's "BarCodeTemplate".
#pragma once

#include "base/formbases/BaseEditGrid.h"

class TButton;
class TMenuItem;
class TPopupMenu;

class STEMWERK_API TfComplianceItems : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfComplianceItems() override;

    CORVAN_DECLARED(TButton, btnFunction);
    CORVAN_DECLARED(TPopupMenu, pmFunction);
    CORVAN_DECLARED(TMenuItem, miAddTemplate);

    // Opens the template dialog; on OK the composed template goes into the current record, which is saved.
    // Cancel touches nothing. Failures are logged.
    virtual void miAddTemplateClick(TObject *Sender);
};
