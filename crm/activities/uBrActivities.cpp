/*
 * Shows the activity list and opens the record behind the current row. The details action reads
 * that row's related id and kind and hands both to ShowCRMRelatedRecord; a closed or empty list,
 * or a row with no related id, does nothing.
 */
#include "crm/activities/uBrActivities.h"

#include "crm/activities/uEdActivitiesDetail.h"
#include "crm/activities/uEdActivities.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

CORVAN_SCREEN(TfBrActivities, R"~(
set self Caption="Дейности"
set btnCard Caption="Дейност"
object acDetails: TAction in AcListBase Caption="Детайли" Hint="Информация за записа, за който е дейността"
object miDetails: TMenuItem in pmFuncitons Action=acDetails
on acDetails.OnExecute acDetailsExecute
)~",
              {SCREEN_HANDLER(TfBrActivities, acDetailsExecute)});

TfBrActivities::~TfBrActivities() = default;

void TfBrActivities::FormCreate(TObject *Sender)
{
    TfBaseBrowseCardCRM::FormCreate(Sender);
    // Set after the base FormCreate, with the same constant the activity card uses, so list and
    // card name one document kind.
    prvAttachDocumentType = kCRMActivityAttachmentType;
}

void TfBrActivities::acDetailsExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    TField *id = cdsMaster->FindField(QStringLiteral("RelatedToType_Id"));
    // The kind is optional: without this field an empty text is passed.
    TField *type = cdsMaster->FindField(QStringLiteral("RelatedToType"));
    if (!id || id->IsNull()) return;
    ShowCRMRelatedRecord(this, id->AsString(), type ? type->AsString() : QString());
}
