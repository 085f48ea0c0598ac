/*
 * Registers the TfBrPostedPurchInvoice screen with the caption for posted purchase invoices.
 */
#include "purchase/documents/uBrPostedPurchInvoice.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrPostedPurchInvoice, R"~(
set self Caption="Осчетоводени фактури за покупка"
)~");
