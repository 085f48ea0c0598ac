/*
 * Registers the characteristics grid, setting just two captions; its behaviour comes from
 * TfBaseEditGridMed.
 */
#include "crm/contacts/uEdCRMCharacteristic.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfEdCRMCharacteristic, R"~(
set self Caption="Характеристики на контакти"
set tsMaster Caption="Характеристики"
)~");

TfEdCRMCharacteristic::~TfEdCRMCharacteristic() = default;
