/*
 * Registers the stock list's captions and size; TfBaseBrowse supplies the behaviour.
 */
#include "inventory/stock/uBrStockByStore.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrStockByStore, R"~(
set self Caption="Наличност по обекти" Width=640 Height=400
set tsMaster Caption="Наличност"
)~");
