/*
 * Registers the list screen with its caption; TfBrSale supplies the behaviour.
 */
#include "sales/saledoc/uBrSaleDoc.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrSaleDoc, R"~(
set self Caption="Списък на продажбите"
)~");

TfBrSaleDoc::~TfBrSaleDoc() = default;
