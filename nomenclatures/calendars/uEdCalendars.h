// The calendars of the logged-in user (FormID 472), of the company's business groups (473) and of its resources
// (474): the scheduler screen base with the resources, the events of the shown period and the event card of each
// (3021, 3031, 3041). A new event opens the card prefilled with the selected period and resource.
#pragma once

#include "base/office/uEdCalendar.h"
#include "nomenclatures/LexicorExport.h"

class LEXICOR_API TfEdCalendarUser : public TfEdCalendar {
public:
    using TfEdCalendar::TfEdCalendar;
    ~TfEdCalendarUser() override;
    void FormCreate(TObject *Sender) override;
    void GenerateFilter(Variant &Filter) override;
    void AddRecord(TDateTime Start, TDateTime Finish, const TSchedulerResource *Resource) override;
    void GetResourceList(Variant &List) override;
    void OpenCard(const QString &ID) override;
};

class LEXICOR_API TfEdCalendarBusinessGroup : public TfEdCalendar {
public:
    using TfEdCalendar::TfEdCalendar;
    ~TfEdCalendarBusinessGroup() override;
    void FormCreate(TObject *Sender) override;
    void GenerateFilter(Variant &Filter) override;
    void AddRecord(TDateTime Start, TDateTime Finish, const TSchedulerResource *Resource) override;
    void GetResourceList(Variant &List) override;
    void OpenCard(const QString &ID) override;
};

class LEXICOR_API TfEdCalendarResource : public TfEdCalendar {
public:
    using TfEdCalendar::TfEdCalendar;
    ~TfEdCalendarResource() override;
    void FormCreate(TObject *Sender) override;
    void GenerateFilter(Variant &Filter) override;
    void AddRecord(TDateTime Start, TDateTime Finish, const TSchedulerResource *Resource) override;
    void GetResourceList(Variant &List) override;
    void OpenCard(const QString &ID) override;
};

namespace Calendars {
// The five rows of the events that start or end within First .. Last + 1 day, on the view or table named.
LEXICOR_API Variant PeriodFilter(const QString &Table, TDateTime First, TDateTime Last);
// The default values of a new event (five, seven with a resource given and WithResource).
LEXICOR_API TDefaultValues NewEventDefaults(TDateTime Start, TDateTime Finish, int ObjectType,
                                            const TSchedulerResource *Resource, bool WithResource);
}   // namespace Calendars
