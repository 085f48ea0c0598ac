#include "nomenclatures/contragents/uBrContragentList.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrContragentList, R"~(
set self Caption="Контрагенти"
)~");
