/*
 * Registers the fixed-asset list screen with its caption, "Дълготрайни активи".
 */
#include "fixedasset/assets/uBrFixedAsset.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrFixedAsset, R"~(
set self Caption="Дълготрайни активи"
)~");

TfBrFixedAsset::~TfBrFixedAsset() = default;
