// The global sale invoices (FormID 10710): the company's summary invoices, each made of lines of posted sale
// invoices of one contragent; posted from here one by one on the server, deleted only as the server agrees. Its card
// is the global sale invoice card (10711).
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/uBrGlobalDocument.h"

class VENDARA_API TfBrGlobalSaleInvoice : public TfBrGlobalDocument {
public:
    using TfBrGlobalDocument::TfBrGlobalDocument;
};
