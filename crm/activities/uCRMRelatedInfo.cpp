/*
 * Registers a browse dialog for an activity's related record and provides the call that requests
 * it as form 2922. The id and kind travel as name and value pairs, not as a filter.
 */
#include "crm/activities/uCRMRelatedInfo.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"

CORVAN_DIALOG(TfCRMRelatedInfo,
              "the information on an activity's record the activity card and list open by FormID 2922", R"~(
set self Caption="Информация"
)~");

TfCRMRelatedInfo::~TfCRMRelatedInfo() = default;

void ShowCRMRelatedRecord(TfBase *Screen, const QString &RelatedId, const QString &RelatedType)
{
    // An id of nothing but spaces counts as empty, so no form is requested.
    if (RelatedId.trimmed().isEmpty()) return;
    const Variant params = VarArrayOf({VarArrayOf({Variant(QStringLiteral("Related_Id")), Variant(RelatedId)}),
                                       VarArrayOf({Variant(QStringLiteral("Related_Type")), Variant(RelatedType)})});
    RequestForm(2922, {}, Variant::Null(), Variant::Null(), params, nullptr, {}, Screen, Screen);
}
