// The posted purchase invoices (FormID 10020): the company's purchase invoices and debit memos the server posted, a
// list of posted documents whose card is the posted purchase invoice card (10021). Nothing is inserted, edited or
// deleted here; the chain of the current invoice's related documents opens from "Навигация" (screen 2050).
#pragma once

#include "purchase/EmptoraExport.h"
#include "base/formbases/BaseBrowseDocument.h"

class EMPTORA_API TfBrPostedPurchInvoice : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;

    QString GetPrintDocumentType(const QString &AForm_Id) override { return QStringLiteral("2"); }
};
