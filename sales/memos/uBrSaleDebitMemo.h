// The sale debit memos not yet posted (FormID 10630): the sale document list over memos of kind 4, posted as sale
// documents are; the posted sale card's print right (10121) governs posting with printing.
#pragma once

#include "sales/VendaraExport.h"
#include "sales/documents/uBrSale.h"

class VENDARA_API TfBrSaleDebitMemo : public TfBrSale {
public:
    using TfBrSale::TfBrSale;
    void FormShow(TObject *Sender) override;
};
