// The package card (FormID 450): a package of N_ItemPackage (code, description, price without VAT, unit) with its
// item lines (N_ItemPackageLine) in the detail grid; a new line belongs to the package on the card.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMasterDetail.h"

class LEXICOR_API TfEdPackage : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfEdPackage() override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
};
