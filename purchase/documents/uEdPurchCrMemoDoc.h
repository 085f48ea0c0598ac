// The purchase credit memo with posting groups on its header (FormID 10081, its list 10080): the credit memo card with
// the header's general and VAT business groups on "Финансови данни"; nothing else of its own.
#pragma once

#include "purchase/EmptoraExport.h"
#include "purchase/documents/uPurchKinds.h"

class EMPTORA_API TfEdPurchCrMemoDoc : public TfEdPurchCrMemo {
public:
    using TfEdPurchCrMemo::TfEdPurchCrMemo;
};
