// The sale documents not yet posted (FormID 10440): the documents written on the sale document card (10441), with
// the lines of the current one in the panel under them. It is the sale document list (TfBrSale): "Осчетов..." posts
// the marked documents (else the current one) each as the card posts it; its print is the document with its lines
// (the list's print form, 10440).
#pragma once

#include "sales/VendaraExport.h"
#include "sales/documents/uBrSale.h"

class VENDARA_API TfBrSaleDoc : public TfBrSale {
public:
    using TfBrSale::TfBrSale;
    ~TfBrSaleDoc() override;
};
