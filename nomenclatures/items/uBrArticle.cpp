#include "nomenclatures/items/uBrArticle.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrArticle, R"~(
set self Caption="Артикули"
)~");

// Defined here, so the class's type information lives in the package.
TfBrArticle::~TfBrArticle() = default;
