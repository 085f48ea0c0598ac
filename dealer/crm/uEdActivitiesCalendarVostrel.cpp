/*
 * Registers the dealer calendar's screen and turns a chosen activity's Id into a request for form
 * 860181 filtered to that Id.
 */
#include "dealer/crm/uEdActivitiesCalendarVostrel.h"

#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/FilterRows.h"

CORVAN_SCREEN(TfEdActivitiesCalendarVostrel, R"~(
set self Caption="Календар на дейностите (дилър)"
)~");

TfEdActivitiesCalendarVostrel::~TfEdActivitiesCalendarVostrel() = default;

void TfEdActivitiesCalendarVostrel::OpenCard(const QString &ID)
{
    // Calls TfEdCalendar's version by name, passing over any override in TfEdActivitiesCalendar.
    TfEdCalendar::OpenCard(ID);
    RequestForm(860181, {so_Normal},
                FilterRows().Where(QStringLiteral("D_CRMActivities.Id"), QStringLiteral("="), Variant(ID)),
                Variant::Null(), Variant::Null(), nullptr, {}, this, this);
}
