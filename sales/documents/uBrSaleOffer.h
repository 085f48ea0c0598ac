// The sale offer list (FormID 10160): the company's offers (the sale documents of kind 0), a document list whose card
// is the offer card (FormID 10161). The lines of the current offer show in the collapsible panel under the headers,
// read only while the panel is open. An offer is not posted: the list's post commands do nothing.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class VENDARA_API TfBrSaleOffer : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrSaleOffer() override;

    void acPostDocumentExecute(TObject *Sender) override {}
    void acPostAndPrintDocumentExecute(TObject *Sender) override {}
};
