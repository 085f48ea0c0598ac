// The item cost correction (FormID 2660, "Корекция себестойност"): a small window with the posting date from which
// the server corrects the costs of outgoing stock (ItemCostCorrection). OK sends the date and closes; Cancel
// closes. Without the read right it says so and closes.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseCommon.h"

class TEdit;
class TLabel;

class LEXICOR_API TfItemCostCorrection : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    ~TfItemCostCorrection() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TLabel, lbPostDate);
    CORVAN_DECLARED(TEdit, ePostDate);

    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption) override;
    using TfBaseDialog::DoShowForm;
    virtual void acOkExecute(TObject *Sender);
    virtual void acCancelExecute(TObject *Sender);
    // The server's answer to the last OK (-1 before any).
    int pblLastResult = -1;
};
