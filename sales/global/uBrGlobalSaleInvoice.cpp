/*
 * Registers the list screen of global sale invoices under its caption.
 */
#include "sales/global/uBrGlobalSaleInvoice.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrGlobalSaleInvoice, R"~(
set self Caption="Глобални фактури за продажба"
)~");
