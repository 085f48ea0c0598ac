// The card of a finished (posted) warehouse check (FormID 665, opened from the list 664): the header of the check
// as the open check's card shows it, read only, its counted lines, and the links to its scan log (11930) and its
// allocation lines (11920).
#pragma once

#include "base/formbases/BaseEditPostedDocument.h"
#include "inventory/StockvaneExport.h"

class STOCKVANE_API TfEdPostDocumentForCheck : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    ~TfEdPostDocumentForCheck() override;

    CORVAN_DECLARED(TAction, acShowLogs);
    CORVAN_DECLARED(TAction, acAlocation);

    virtual void acShowLogsExecute(TObject *Sender);
    virtual void miAlocationClick(TObject *Sender);
};
