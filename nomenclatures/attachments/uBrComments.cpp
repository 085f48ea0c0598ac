#include "nomenclatures/attachments/uBrComments.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/ui/AdvGlowButton.h"

CORVAN_SCREEN(TfBrComments, R"~(
set self Caption="Коментари"
set btnCard Caption="Коментар"
)~");

// Defined here, so the class's type information lives in the package.
TfBrComments::~TfBrComments() = default;
