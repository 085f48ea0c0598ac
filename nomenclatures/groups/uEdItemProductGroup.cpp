/*
 * Registers the product groups' tree screen, with its description edit bound to Description.
 */
#include "nomenclatures/groups/uEdItemProductGroup.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfEdItemProductGroup, R"~(
set self Caption="Прдуктови групи"
set dbedDescr DataField=Description
)~");

TfEdItemProductGroup::~TfEdItemProductGroup() = default;
