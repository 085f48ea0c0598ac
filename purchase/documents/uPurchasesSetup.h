// The company's purchases setup (FormID 709): its one record of C_PurchasesSetup on three pages, the general
// settings (whether a posting updates the items' last direct cost and average unit cost, the accounts of vendor
// advance payments and of the purchase protocols' transit), the numbering series of each kind of purchase document
// and its posted form, and the other settings; saved by the edit base like any record.
#pragma once

#include "purchase/EmptoraExport.h"
#include "base/forms/BaseEditMaster.h"

class EMPTORA_API TfPurchasesSetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfPurchasesSetup() override;

    // The base's show; then the two update switches store their setting the other way round: ticked "False" (the
    // posting leaves the item's cost as it is), unticked "True".
    void FormShow(TObject *Sender) override;
};
