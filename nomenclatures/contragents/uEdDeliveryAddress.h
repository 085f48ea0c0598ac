// A contragent's delivery address (FormID 2730), opened from the contragent card and list on the contragent's
// addresses. A new address without a code draws one from its numbering series (the company setup's
// DeliveryAddress_Series_Id) when it is saved.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class LEXICOR_API TfEdDeliveryAddress : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    void acSaveExecute(TObject *Sender) override;
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
};
