#include "nomenclatures/contragents/uBrContragentList.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrContragentList, R"~(
set self Caption="Контрагенти"
)~");

// Defined here, so the class's type information lives in the package.
TfBrContragentList::~TfBrContragentList() = default;
