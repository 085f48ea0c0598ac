// The dealer edition's activities calendar (FormID 860170): the CRM activities calendar under the edition's own
// class and screen id (its settings kept apart from the CRM calendar's), whose double click opens the edition's
// activity card (860181) filtered to the activity. A span chosen still opens the CRM activity card 2921 for a new
// activity of the span and the user.
#pragma once

#include "crm/calendar/uEdActivitiesCalendar.h"
#include "dealer/DealrixExport.h"

class DEALRIX_API TfEdActivitiesCalendarVostrel : public TfEdActivitiesCalendar {
public:
    using TfEdActivitiesCalendar::TfEdActivitiesCalendar;
    ~TfEdActivitiesCalendarVostrel() override;
    void OpenCard(const QString &ID) override;
};
