// The order buffers not yet posted (FormID 10550), a document list whose card is the buffer (10551). A buffer in the
// warehouse check (CheckStatus other than 0) is neither changed nor deleted from the list.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class VENDARA_API TfBrSaleOrderBufer : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrSaleOrderBufer() override;

    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
};
