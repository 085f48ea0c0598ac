// The list of purchase order buffers (FormID 10500), a document list whose card is the buffer (10501). A buffer in
// the warehouse check (CheckStatus not 0) is neither edited nor deleted from it. Posting is the buffer card's (it
// needs the operation): the list's post commands run the list base's first step only, after the analytic dimensions
// of the marked rows.
#pragma once

#include "purchase/EmptoraExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class EMPTORA_API TfBrPurchOrderBufer : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrPurchOrderBufer() override;

    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
};
