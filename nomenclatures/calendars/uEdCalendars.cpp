/*
 * Three scheduler screens list resources, filter events by period and open event cards, and they
 * share the Calendars helpers for all of it. Each override calls the TfEdCalendar version first,
 * then overwrites its result or acts after it. Conditions travel as variant arrays of four-value
 * rows. A card gets either a condition for one event, or an always-false one together with default
 * values. The period is read from pblFirstDate and pblLastDate, which must hold the shown range
 * before GenerateFilter runs.
 */
#include "nomenclatures/calendars/uEdCalendars.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ExtCtrls.h"

CORVAN_SCREEN(TfEdCalendarUser, R"~(
set self Caption="Моят календар"
)~");
CORVAN_SCREEN(TfEdCalendarBusinessGroup, R"~(
set self Caption="Календар на обектите"
)~");
CORVAN_SCREEN(TfEdCalendarResource, R"~(
set self Caption="Календар на ресурсите"
)~");

TfEdCalendarUser::~TfEdCalendarUser() = default;
TfEdCalendarBusinessGroup::~TfEdCalendarBusinessGroup() = default;
TfEdCalendarResource::~TfEdCalendarResource() = default;

namespace Calendars {

namespace {
// Builds one condition as field, operator, value and the text that follows it. That last slot
// carries more than AND or OR: callers also put closing brackets or an ORDER BY in it, while
// opening brackets go in front of the field name.
Variant row(const QString &field, const QString &op, const Variant &value, const QString &logic)
{
    return Variant(TVariantArray{Variant(field), Variant(op), value, Variant(logic)});
}
// Drops the time of day, so 10 March 2024 15:30 becomes 20240310; PeriodFilter depends on this for
// its whole-day bounds.
QString dateText(TDateTime d)
{
    return FormatDateTime(QStringLiteral("yyyymmdd"), d);
}
// The one always-false row that opens a card on no existing row.
Variant noRow()
{
    return Variant(
        TVariantArray{row(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("2")), QString())});
}
}   // namespace

// With First on 4 March 2024 and Last on 10 March, the bounds are 20240304 and 20240311. A bound
// has no time, so the added day is what lets in events during 10 March; one starting at exactly
// 00:00 on 11 March matches too.
Variant PeriodFilter(const QString &Table, TDateTime First, TDateTime Last)
{
    const Variant first(dateText(First)), after(dateText(TDateTime(double(Last) + 1.0)));
    // The brackets balance only across the rows: the first opens two, the second closes one, the
    // third opens one and the fourth closes two. The fourth also ends in AND, so the 1 = 1 row
    // must follow to complete the condition.
    return Variant(TVariantArray{
        row(QStringLiteral("((") + Table + QStringLiteral(".StartDateTime"), QStringLiteral(">="), first,
            QStringLiteral("AND")),
        row(Table + QStringLiteral(".StartDateTime"), QStringLiteral("<="), after, QStringLiteral(")OR")),
        row(QStringLiteral("(") + Table + QStringLiteral(".EndDateTime"), QStringLiteral(">="), first,
            QStringLiteral("AND")),
        row(Table + QStringLiteral(".EndDateTime"), QStringLiteral("<="), after, QStringLiteral("))AND")),
        row(QStringLiteral("1"), QStringLiteral("="), Variant(1), QString()),
    });
}

TDefaultValues NewEventDefaults(TDateTime Start, TDateTime Finish, int ObjectType, const TSchedulerResource *Resource,
                                bool WithResource)
{
    TDefaultValues d{{QStringLiteral("StartDateTime"), Variant(Start)},
                     {QStringLiteral("StartDate"), Variant(Start)},
                     {QStringLiteral("EndDateTime"), Variant(Finish)},
                     {QStringLiteral("EndDate"), Variant(Finish)},
                     {QStringLiteral("Object_Type"), Variant(ObjectType)}};
    // A null Resource leaves the object fields out even when WithResource is true.
    if (WithResource && Resource) {
        d.append({QStringLiteral("Object_ID"), Variant(Resource->Id)});
        d.append({QStringLiteral("Object_Name"), Variant(Resource->Name)});
    }
    return d;
}

void OpenNew(TfBase *Screen, int CardFormId, const TDefaultValues &Defaults)
{
    TShowOption options;
    options.Include(so_SelectNew);
    RequestForm(CardFormId, options, noRow(), Variant::Null(), Variant::Null(), nullptr, Defaults, Screen, Screen);
}

// The condition names D_CalendarEvents for the resource calendar too, although that one filters
// its period on dv_ResourceCalendar, so ID must be a D_CalendarEvents key.
void OpenExisting(TfBase *Screen, int CardFormId, const QString &ID)
{
    TShowOption options;
    options.Include(so_Normal);
    RequestForm(
        CardFormId, options,
        Variant(TVariantArray{row(QStringLiteral("D_CalendarEvents.Id"), QStringLiteral("="), Variant(ID), QString())}),
        Variant::Null(), Variant::Null(), nullptr, {}, Screen, Screen);
}

Variant Rows(const QString &Table, const QString &Fields, const QString &Order)
{
    Variant rows;
    // Without a data module or a server connection the result stays an unassigned Variant; no
    // error is raised.
    if (!DM || !DM->GetServerMethods()) return rows;
    // The ORDER BY rides in the last slot of the only condition, so a further condition would have
    // to go before this row.
    DM->GetServerMethods()->RequestValue(
        0, Table, Fields,
        Variant(TVariantArray{row(Table + QStringLiteral(".Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID),
                                  QStringLiteral(" ORDER BY ") + Order)}),
        rows, true);
    return rows;
}

}   // namespace Calendars

// ---- the user's calendar --------------------------------------------------------------------------------------

void TfEdCalendarUser::FormCreate(TObject *Sender)
{
    TfEdCalendar::FormCreate(Sender);
    FieldMap.Caption = QStringLiteral("Caption");
    // Times are fractions of a day: 0.375 * 24 is 9:00 and 0.75 * 24 is 18:00.
    schMainCalendar->SetWorkTime(0.375, 0.75);
    pResources->SetVisible(false);   // one resource: the list is not shown
}

void TfEdCalendarUser::GenerateFilter(Variant &Filter)
{
    TfEdCalendar::GenerateFilter(Filter);
    // Replaces whatever the base call put into Filter, so it has to come after that call.
    Filter = Calendars::PeriodFilter(QStringLiteral("D_CalendarEvents"), pblFirstDate, pblLastDate);
}

void TfEdCalendarUser::AddRecord(TDateTime Start, TDateTime Finish, const TSchedulerResource *Resource)
{
    TfEdCalendar::AddRecord(Start, Finish, Resource);
    // WithResource is false, so the card gets no Object_ID or Object_Name even when a resource is
    // passed in.
    Calendars::OpenNew(this, 3021, Calendars::NewEventDefaults(Start, Finish, 1, Resource, false));
}

void TfEdCalendarUser::GetResourceList(Variant &List)
{
    TfEdCalendar::GetResourceList(List);
    // A single row, id before name, in the same order as the columns the other two calendars
    // request through Rows.
    List = Variant(TVariantArray{Variant(TVariantArray{Variant(LocalData.UserId), Variant(LocalData.UserName)})});
}

void TfEdCalendarUser::OpenCard(const QString &ID)
{
    TfEdCalendar::OpenCard(ID);
    Calendars::OpenExisting(this, 3021, ID);
}

// ---- the business groups' calendar ----------------------------------------------------------------------------

void TfEdCalendarBusinessGroup::FormCreate(TObject *Sender)
{
    TfEdCalendar::FormCreate(Sender);
    FieldMap.Caption = QStringLiteral("Caption");
    schMainCalendar->SetWorkTime(0.375, 0.75);
}

void TfEdCalendarBusinessGroup::GenerateFilter(Variant &Filter)
{
    TfEdCalendar::GenerateFilter(Filter);
    Filter = Calendars::PeriodFilter(QStringLiteral("D_CalendarEvents"), pblFirstDate, pblLastDate);
}

void TfEdCalendarBusinessGroup::AddRecord(TDateTime Start, TDateTime Finish, const TSchedulerResource *Resource)
{
    TfEdCalendar::AddRecord(Start, Finish, Resource);
    Calendars::OpenNew(this, 3031, Calendars::NewEventDefaults(Start, Finish, 0, Resource, true));
}

void TfEdCalendarBusinessGroup::GetResourceList(Variant &List)
{
    TfEdCalendar::GetResourceList(List);
    List = Calendars::Rows(QStringLiteral("N_Businessgroup"), QStringLiteral("ID,Name"), QStringLiteral("Name"));
}

void TfEdCalendarBusinessGroup::OpenCard(const QString &ID)
{
    TfEdCalendar::OpenCard(ID);
    Calendars::OpenExisting(this, 3031, ID);
}

// ---- the resources' calendar ----------------------------------------------------------------------------------

void TfEdCalendarResource::FormCreate(TObject *Sender)
{
    TfEdCalendar::FormCreate(Sender);
    FieldMap.Caption = QStringLiteral("Caption");
    // NewEventDefaults fills this same field with the resource's Id, so the two names must stay in
    // step.
    FieldMap.Resource = QStringLiteral("Object_ID");
    schMainCalendar->SetWorkTime(0.375, 0.75);
}

void TfEdCalendarResource::GenerateFilter(Variant &Filter)
{
    TfEdCalendar::GenerateFilter(Filter);
    // PeriodFilter appends the column names itself, so dv_ResourceCalendar has to offer
    // StartDateTime and EndDateTime.
    Filter = Calendars::PeriodFilter(QStringLiteral("dv_ResourceCalendar"), pblFirstDate, pblLastDate);
}

void TfEdCalendarResource::AddRecord(TDateTime Start, TDateTime Finish, const TSchedulerResource *Resource)
{
    TfEdCalendar::AddRecord(Start, Finish, Resource);
    Calendars::OpenNew(this, 3041, Calendars::NewEventDefaults(Start, Finish, 3, Resource, true));
}

void TfEdCalendarResource::GetResourceList(Variant &List)
{
    TfEdCalendar::GetResourceList(List);
    List =
        Calendars::Rows(QStringLiteral("N_Resource"), QStringLiteral("ID,Description"), QStringLiteral("Description"));
}

void TfEdCalendarResource::OpenCard(const QString &ID)
{
    TfEdCalendar::OpenCard(ID);
    Calendars::OpenExisting(this, 3041, ID);
}
