// The sale document list (FormID 10110): the company's sale documents, a document list whose card is the sale
// document card (FormID 10111). The lines of the current document show in the collapsible panel under the headers,
// read only while the panel is open. The button "Осчетов..." drops down the two posting commands of the base; the
// base checks the rights, unsaved changes and asks, and the posting of sale documents itself is still to come.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class VENDARA_API TfBrSale : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;

    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);

    // The posted documents of this list are printed with the posted sale screen's forms (10120).
    void FormShow(TObject *Sender) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    virtual void btnPostClick(TObject *Sender);
};
