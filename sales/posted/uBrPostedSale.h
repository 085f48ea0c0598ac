// The posted sale invoices (FormID 10120): the company's invoices the server posted from sale documents, a list of
// posted documents whose card is the posted sale card (10121). Nothing is inserted, edited or deleted here; the
// chain of the current invoice's related documents and entries opens from "Навигация" (screen 2050).
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class VENDARA_API TfBrPostedSale : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;

    // [0, 0]: sale side, invoice.
    void GetDocumentInfo(Variant &Info) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override;
};
