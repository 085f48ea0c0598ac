// The service order list (FormID 10480): the company's open workshop orders with their vehicles and customers, a
// document list whose card is the service order card (10481). The lines of the current order show in the collapsible
// panel under the headers. An order is finished from its card.
#pragma once

#include "base/formbases/BaseBrowseDocument.h"
#include "service/AtelixExport.h"

class ATELIX_API TfBrServiceOrder : public TfBaseBrowseCardDocument {
public:
    using TfBaseBrowseCardDocument::TfBaseBrowseCardDocument;
    ~TfBrServiceOrder() override;

    // [2, 0]: the workshop's side, an order.
    void GetDocumentInfo(Variant &Info) override;
    void acPostDocumentExecute(TObject *Sender) override {}
    void acPostAndPrintDocumentExecute(TObject *Sender) override {}
};
