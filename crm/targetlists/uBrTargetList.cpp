#include "crm/targetlists/uBrTargetList.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrTargetList, R"~(
set self Caption="Целеви списъци"
set btnCard Caption="Списък"
)~");

CORVAN_SCREEN(TfEdTargetList, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Целеви списък"
field Caption "Наименование" edit Width=320
field Description "Описание" memo Width=420 Height=80
)~");

TfBrTargetList::~TfBrTargetList() = default;
TfEdTargetList::~TfEdTargetList() = default;
