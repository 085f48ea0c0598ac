// TfEdItemTemplate (unit uEdItemTemplate): the card of an item template (N_ItemTemplate), the defaults a company's
// setup names for its new items; the card base does all the work.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "nomenclatures/LexicorExport.h"

class LEXICOR_API TfEdItemTemplate : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdItemTemplate() override;
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
};
