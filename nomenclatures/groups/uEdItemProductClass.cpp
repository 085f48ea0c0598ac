/*
 * Registers the product classes' tree screen; the editing itself comes from the base class.
 */
#include "nomenclatures/groups/uEdItemProductClass.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfEdItemProductClass, R"~(
set self Caption="Продуктови класове"
set dbedDescr DataField=Description
)~");

TfEdItemProductClass::~TfEdItemProductClass() = default;
