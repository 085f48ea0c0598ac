#include "nomenclatures/units/uItemDiscountGr.h"

#include "base/forms/ScreenRegistration.h"

// The small window of the base is widened to show the group's columns.
CORVAN_SCREEN(TfItemDiscountGr, R"~(
set self Caption="Отстъпкови групи на артикули" Width=560 Height=320
)~");
