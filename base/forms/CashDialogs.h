// The two payment dialogs the root screen opens while a document is paid (the payment split and the cash dialog)
// live with the screen bases, which the root screen's folder does not include; their unit hands them over here when
// the base package loads (uDistributePaymentMethod, uChangeCalculation). Without them the operations that need
// them fail with a reason.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Variant.h"

class TComponent;

struct TCashDialogs {
    // The payment split: Rows [method id, "0", DirectPay, PayTypeFisCheck] and the amount due; True with the
    // payment rows in Payments when the user confirmed.
    bool (*Distribute)(TComponent *Owner, const Variant &Rows, double Total, Variant &Payments) = nullptr;
    // The cash dialog with the amount due and the cash received both set to Amount, shown modally.
    void (*ShowChange)(TComponent *Owner, double Amount) = nullptr;
};

STEMWERK_API TCashDialogs &CashDialogs();
