// The criteria list (FormID 860900): the criteria of one vehicle-data answer, four fields each (object code,
// criterion code, label, value), handed to it as default values (GetCriteriaInfo). It reads no stored rows and
// saves nothing.
#pragma once

#include "dealer/DealrixExport.h"
#include "base/formbases/BaseBrowse.h"

class DEALRIX_API TfBrQXTCriteria : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;
    ~TfBrQXTCriteria() override;
    void FormShow(TObject *Sender) override;
};
