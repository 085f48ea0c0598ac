// The company's sales setup (FormID 10101): its one record on three pages, the general settings (receipt text of
// payment documents, advance payments' account, the change dialog), the numbering series of the sale documents and
// the penalty documents' settings; saved by the edit base like any record.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "sales/VendaraExport.h"

class VENDARA_API TfSalesSetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfSalesSetup() override;
};
