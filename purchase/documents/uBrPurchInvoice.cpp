/*
 * Registers the TfBrPurchInvoice screen, captioned like the posted invoice list.
 */
#include "purchase/documents/uBrPurchInvoice.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrPurchInvoice, R"~(
set self Caption="Осчетоводени фактури за покупка"
)~");
