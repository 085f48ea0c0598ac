/*
 * Registers the report with just its caption; all its behaviour comes from TfBrReport.
 */
#include "sales/reports/uBrSaleDocumentsReport.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrSaleDocumentsReport, R"~(
set self Caption="Справка продажби по документи"
)~");

TfBrSaleDocumentsReport::~TfBrSaleDocumentsReport() = default;
