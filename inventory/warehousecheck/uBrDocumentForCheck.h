// The warehouse checks (FormID 11780): the checks of documents sent to the warehouse, opened in their card (11781).
// Nothing is created here (a check comes from sending its document); "Комбинирай маркираните" combines the marked
// open checks of one kind whose store (the sender's for goods going out, the receiver's for goods coming in) is the
// current business group into one new check on the server (the procedure named by proc_wms_CombineChecks). The
// tests run here first, in the order the rows were marked, and the first failing one names its message; the server
// repeats them, so a check combined meanwhile by another user is refused there.
#pragma once

#include "base/formbases/BaseBrowseDocument.h"
#include "inventory/StockvaneExport.h"

class STOCKVANE_API TfBrDocumentForCheck : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrDocumentForCheck() override;

    CORVAN_DECLARED(TAction, acCombineSelected);

    virtual void acCombineSelectedExecute(TObject *Sender);
    // Enabled exactly while two or more rows are marked (asked again as the card menu opens).
    virtual void acCombineSelectedUpdate(TObject *Sender);
    // Inserting alone is refused (checks come from their documents); editing and deleting as the list's rule.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;

    // The message key of the first test the marked rows fail, or empty; the ids joined with ";" in *Ids.
    QString CombineRefusal(QString *Ids);
};
