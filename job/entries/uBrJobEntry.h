// The job entry list (FormID 2590): the entries charged to jobs, posted and waiting, with the entry card (2591) as
// its card. "Осчетовод..." posts the marked entries (else the current one) one by one on the server; the first
// refusal stops the rest and is shown with the server's reason, the entries posted before it stay posted.
#pragma once

#include "base/formbases/BaseBrowseDocument.h"
#include "job/OperataExport.h"

class OPERATA_API TfBrJobEntry : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrJobEntry() override;

    void acPostDocumentExecute(TObject *Sender) override;
};
