// The list of purchase order buffers (FormID 10500), a document list whose card is the buffer (10501). A buffer in
// the warehouse check (CheckStatus not 0) is neither edited nor deleted from it. Posting is the buffer card's (it
// needs the operation): the list's post commands run the list base's first step only, after the analytic dimensions
// of the marked rows. The marked rows are sent to the warehouse check from the card menu (purchase kind 3).
#pragma once

#include "purchase/EmptoraExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class EMPTORA_API TfBrPurchOrderBufer : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrPurchOrderBufer() override;

    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    // The marked rows' analytic dimensions (CheckForAccountDimension, kind 0, 2), the first failing one stopping,
    // then the list base's first step.
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    virtual void acSendDocumentsForCheckExecute(TObject *Sender);
    virtual void btnPostClick(TObject *Sender);

private:
    bool markedRowsHaveTheirDimensions();
};
