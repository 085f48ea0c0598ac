#include "crm/activities/uBrActivities.h"

#include "crm/activities/uEdActivities.h"

#include "base/forms/ScreenRegistration.h"

CORVAN_SCREEN(TfBrActivities, R"~(
set self Caption="Дейности"
set btnCard Caption="Дейност"
)~");

TfBrActivities::~TfBrActivities() = default;

void TfBrActivities::FormCreate(TObject *Sender)
{
    TfBaseBrowseCardCRM::FormCreate(Sender);
    prvAttachDocumentType = kCRMActivityAttachmentType;
}
