/*
 * Declares the offer list's screen, hiding the two post actions inherited from the base.
 */
#include "sales/documents/uBrSaleOffer.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/ActnList.h"

CORVAN_SCREEN(TfBrSaleOffer, R"~(
set self Caption="Оферти за продажба"
set acPostDocument Visible=false
set acPostAndPrintDocument Visible=false
)~");

TfBrSaleOffer::~TfBrSaleOffer() = default;
