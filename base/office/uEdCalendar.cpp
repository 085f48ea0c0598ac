/*
 * Serves as the common base of the calendar screens: it shows the rows of cdsMaster as events in a
 * scheduler, with resources that a check list turns on and off. DoShowForm applies the saved view
 * choices, loads the resources and hands the base form a filter. After that, a change of the shown
 * days goes through schPeriodChanged to SetCDSFilter, which asks the server for the new period and
 * reopens cdsMaster. Opening and refreshing the dataset both end in LoadEvents. The check list and
 * the scheduler must hold the same resource at the same index, since check marks are carried over
 * by position.
 */
#include "base/office/uEdCalendar.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/StdCtrls.h"

#include <cmath>

namespace {
// The controls the calendar's declaration makes.
struct TCalendarClasses {
    // Runs during static initialisation; the GetClass tests leave alone a class that is already
    // registered.
    TCalendarClasses()
    {
        if (!GetClass(TComponent::ClassNameOf(typeid(TScheduler)))) RegisterComponentClass<TScheduler>();
        if (!GetClass(TComponent::ClassNameOf(typeid(TCheckListBox)))) RegisterComponentClass<TCheckListBox>();
        if (!GetClass(TComponent::ClassNameOf(typeid(TDateTimePicker)))) RegisterComponentClass<TDateTimePicker>();
    }
} const calendarClasses;

// Gives an empty string when the dataset, the name, the field or the value is missing, so
// LoadEvents needs no special case for a blank name in FieldMap.
QString fieldText(TDataSet *d, const QString &name)
{
    TField *f = d && !name.isEmpty() ? d->FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}
// Follows the same rule for whole numbers; def lets the caller tell a missing value from a stored
// 0.
int fieldInt(TDataSet *d, const QString &name, int def)
{
    TField *f = d && !name.isEmpty() ? d->FindField(name) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : def;
}
}   // namespace

// Tags carry the meaning of a click. In the three numbered menu groups the Tag is the value given
// to the setter and must equal the digit that ends the item's name, because checkMenu finds the
// item by that digit. On the navigator -1 and 1 are directions, while 10 and 11 choose the day and
// the week view.
CORVAN_DIALOG(TfEdCalendar, "the base of the calendars, opened through its descendants", R"~(
set self Caption="Календар" Width=1000 Height=640
object pmScheduler: TPopupMenu
object pmResources: TPopupMenu
object pResources: TPanel Align=alLeft Width=200
object lstResource: TCheckListBox in pResources Align=alClient PopupMenu=pmResources
object pNavigator: TPanel Align=alTop Height=34
object dtpDate: TDateTimePicker in pNavigator Left=8 Top=5 Width=130 Height=24
object btnPrev: TButton in pNavigator Caption="<" Tag=-1 Left=144 Top=5 Width=30 Height=24
object btnNext: TButton in pNavigator Caption=">" Tag=1 Left=178 Top=5 Width=30 Height=24
object btnDay: TButton in pNavigator Caption="Ден" Tag=10 Left=216 Top=5 Width=80 Height=24
object btnWeek: TButton in pNavigator Caption="Седмица" Tag=11 Left=300 Top=5 Width=80 Height=24
object btnResPrev: TButton in pNavigator Caption="< Ресурси" Tag=-1 Left=400 Top=5 Width=90 Height=24 Visible=false
object btnResNext: TButton in pNavigator Caption="Ресурси >" Tag=1 Left=494 Top=5 Width=90 Height=24 Visible=false
object schMainCalendar: TScheduler Align=alClient PopupMenu=pmScheduler
object miPerPage: TMenuItem in pmScheduler Caption="Бр. на страница"
object miPerPage0: TMenuItem in miPerPage Caption="Всички" Tag=0
object miPerPage1: TMenuItem in miPerPage Caption="1" Tag=1
object miPerPage2: TMenuItem in miPerPage Caption="2" Tag=2
object miPerPage3: TMenuItem in miPerPage Caption="3" Tag=3
object miPerPage4: TMenuItem in miPerPage Caption="4" Tag=4
object miGrouping: TMenuItem in pmScheduler Caption="Групиране"
object miGrouping0: TMenuItem in miGrouping Caption="Без групиране" Tag=0
object miGrouping1: TMenuItem in miGrouping Caption="Ресурс" Tag=1
object miGrouping2: TMenuItem in miGrouping Caption="Дата" Tag=2
object miSchedule: TMenuItem in pmScheduler Caption="График"
object miSchedule0: TMenuItem in miSchedule Caption="Цял ден" Tag=0
object miSchedule1: TMenuItem in miSchedule Caption="Само рабоно време" Tag=1
object miToday: TMenuItem in pmScheduler Caption="Текущ ден"
object miInsertEvent: TMenuItem in pmScheduler Action=acInsertRecord
object miCheckAll: TMenuItem in pmResources Caption="Маркирай всички"
object miInvert: TMenuItem in pmResources Caption="Маркирай инверсно"
object miUncheckAll: TMenuItem in pmResources Caption="Отмаркирай всички"
on miPerPage0.OnClick miPerPageClick
on miPerPage1.OnClick miPerPageClick
on miPerPage2.OnClick miPerPageClick
on miPerPage3.OnClick miPerPageClick
on miPerPage4.OnClick miPerPageClick
on miGrouping0.OnClick miGroupingClick
on miGrouping1.OnClick miGroupingClick
on miGrouping2.OnClick miGroupingClick
on miSchedule0.OnClick miScheduleClick
on miSchedule1.OnClick miScheduleClick
on miToday.OnClick miTodayClick
on miCheckAll.OnClick miCheckAllClick
on miInvert.OnClick miInvertClick
on miUncheckAll.OnClick miUncheckAllClick
on btnPrev.OnClick btnPeriodClick
on btnNext.OnClick btnPeriodClick
on btnDay.OnClick btnPeriodClick
on btnWeek.OnClick btnPeriodClick
on btnResPrev.OnClick btnResourcePageClick
on btnResNext.OnClick btnResourcePageClick
on cdsMaster.AfterOpen cdsMasterAfterOpen
)~",
              {SCREEN_HANDLER(TfEdCalendar, FormCreate), SCREEN_HANDLER(TfEdCalendar, acInsertRecordExecute),
               SCREEN_HANDLER(TfEdCalendar, cdsMasterAfterOpen), SCREEN_HANDLER(TfEdCalendar, miPerPageClick),
               SCREEN_HANDLER(TfEdCalendar, miGroupingClick), SCREEN_HANDLER(TfEdCalendar, miScheduleClick),
               SCREEN_HANDLER(TfEdCalendar, miTodayClick), SCREEN_HANDLER(TfEdCalendar, miCheckAllClick),
               SCREEN_HANDLER(TfEdCalendar, miInvertClick), SCREEN_HANDLER(TfEdCalendar, miUncheckAllClick),
               SCREEN_HANDLER(TfEdCalendar, btnPeriodClick), SCREEN_HANDLER(TfEdCalendar, btnResourcePageClick)});

TfEdCalendar::~TfEdCalendar() = default;

void TfEdCalendar::AfterConstruction()
{
    TfBaseEdit::AfterConstruction();
    schMainCalendar->OnPeriodChanged = TNotifyEvent(this, &TfEdCalendar::schPeriodChanged);
    schMainCalendar->OnEventDblClick = TNotifyEvent(this, &TfEdCalendar::schEventDblClick);
    schMainCalendar->OnInsertRequest = TNotifyEvent(this, &TfEdCalendar::schInsertRequest);
    lstResource->OnClickCheck = TNotifyEvent(this, &TfEdCalendar::lstResourceClickCheck);
    dtpDate->SetKind(dtkDate);
    dtpDate->OnChange = TNotifyEvent(this, &TfEdCalendar::dtpDateChange);
}

void TfEdCalendar::FormCreate(TObject *Sender)
{
    TfBaseEdit::FormCreate(Sender);
    // Grouping by resource holds until DoShowForm applies the saved kind, or 0 when none is saved.
    SetGroupingKind(1);
    dtpDate->SetDate(schMainCalendar->ShownDate());
}

// ---- settings, showing ---------------------------------------------------------------------------------------

TModalResult TfEdCalendar::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                      const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                      const TDefaultValues &DefValues, const Variant &Params)
{
    TStringList settings;
    if (QDomDocument *xml = DM ? DM->xmlSettings() : nullptr)
        GetNodeFromXml(xml, QStringLiteral("Form_Id") + QString::number(Form_Id), settings, false);
    schMainCalendar->BeginUpdate();
    // A setting that is not found reads as empty text and becomes 0: all resources on a page, no
    // grouping, the whole day.
    SetResourcesPerPage(StrToIntDef(settings.Values(QStringLiteral("ResourcesPerPage")), 0));
    SetGroupingKind(StrToIntDef(settings.Values(QStringLiteral("ResourceGroupingKind")), 0));
    SetWorkTimeOnly(StrToIntDef(settings.Values(QStringLiteral("ShowWorkTimeOnly")), 0));
    // Recorded before the data is first requested, so that a period notification for these same
    // days finds nothing changed in SetCDSFilter and sends no request of its own.
    pblFirstDate = schMainCalendar->FirstShownDay();
    pblLastDate = schMainCalendar->LastShownDay();
    pblForm_Id = Form_Id;
    loadWorkHours();
    LoadResource(settings.Values(QStringLiteral("SelectedResourceList")));
    schMainCalendar->EndUpdate();
    // GenerateFilter changes its argument, so it works on a copy of the caller's constant filter.
    Variant filter = Filter;
    GenerateFilter(filter);
    return TfBaseEdit::DoShowForm(Form_Id, ShowOption, filter, RestrictFilter, SelectedRecords, DefValues, Params);
}

void TfEdCalendar::SaveFormSetings()
{
    TfBaseEdit::SaveFormSetings();
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    // The form id comes from DoShowForm; while it is 0 there is nothing to save under.
    if (!xml || pblForm_Id == 0) return;
    try {
        QString selected;
        // Every id is followed by a comma, the form LoadResource searches: 3 and 7 are kept as
        // 3,7, with the last comma included. Both counts bound the loop because the N/A resource,
        // added when no list is obtained, has no row in the check list.
        for (int i = 0; i < lstResource->Items()->Count() && i < schMainCalendar->ResourceCount(); ++i)
            if (lstResource->Checked(i)) selected += schMainCalendar->Resources(i).Id + QLatin1Char(',');
        TStringList list;
        list.Add(QStringLiteral("ResourceGroupingKind=") + QString::number(iGroupingKind));
        list.Add(QStringLiteral("SelectedResourceList=") + selected);
        list.Add(QStringLiteral("ResourcesPerPage=") + QString::number(schMainCalendar->ResourcesPerPage()));
        list.Add(QStringLiteral("ShowWorkTimeOnly=") + QString::number(schMainCalendar->ShowWorkTimeOnly() ? 1 : 0));
        // The period's filter is made anew at every opening: none is kept.
        list.Add(QStringLiteral("Filter="));
        SaveNodeToXml(xml, FormSettingsNodeName(), list, false);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdCalendar.SaveFormSetings");
    }
}

// Fetches the working hours of one business group for the scheduler. With no connection, no
// matching row or an exception, the scheduler keeps the hours it has.
void TfEdCalendar::loadWorkHours()
{
    try {
        // A group named in sWorkTimeBGId takes precedence over the one in LocalData.
        const QString bg = sWorkTimeBGId.isEmpty() ? LocalData.BGId : sWorkTimeBGId;
        Variant v;
        if (!DM || !DM->GetServerMethods()) return;
        const int found = DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_BusinessGroup WITH(NOLOCK)"), QStringLiteral("StartWorkTime,EndWorkTime"),
            FilterRows()
                .Where(QStringLiteral("N_BusinessGroup.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
                .And(QStringLiteral("N_BusinessGroup.Id"), QStringLiteral("="), Variant(bg)),
            v, false);
        if (found < 1 || !v.IsArray()) return;
        const Variant start = v[0], finish = v[1];
        // A null on one side keeps the scheduler's own hour there, while the other side is still
        // applied.
        const double s = start.IsNull() ? schMainCalendar->WorkStart() : double(VarToDateTime(start));
        const double f = finish.IsNull() ? schMainCalendar->WorkFinish() : double(VarToDateTime(finish));
        // Only the time of day is passed on: 45000.375 becomes 0.375, which is 09:00, whatever
        // date came with it.
        schMainCalendar->SetWorkTime(s - std::floor(s), f - std::floor(f));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdCalendar.DoShowForm");
    }
}

// ---- resources -----------------------------------------------------------------------------------------------

void TfEdCalendar::LoadResource(const QString &SelectedList)
{
    schMainCalendar->BeginUpdate();
    try {
        // Both sides are emptied and refilled together, which is what keeps their indexes equal.
        schMainCalendar->ClearResources();
        lstResource->Items()->Clear();
        // With a comma put in front, each saved id stands between two commas, so a search for ,1,
        // does not hit the 12 in ,12,7, by mistake. An empty list checks every resource.
        const QString selected = SelectedList.isEmpty() ? QString() : QLatin1Char(',') + SelectedList;
        Variant list;
        GetResourceList(list);
        if (list.IsArray()) {
            for (int i = list.LowBound(); i <= list.HighBound(); ++i) {
                const Variant row = list[i];
                // A row holds the id at 0 and the name at 1; a row that is too short, or a null or
                // empty cell, gives N/A.
                auto part = [&row](int k) {
                    if (!row.IsArray() || k > row.HighBound() || row[k].IsNull() || row[k].IsEmpty())
                        return QStringLiteral("N/A");
                    return VarToStr(row[k]);
                };
                const QString id = part(0), name = part(1);
                const bool checked = selected.isEmpty() || selected.contains(QLatin1Char(',') + id + QLatin1Char(','));
                const int index = lstResource->Items()->Add(name);
                lstResource->SetChecked(index, checked);
                schMainCalendar->AddResource(id, name, checked);
            }
        } else {
            // Without a list the scheduler still gets one resource, unchecked, and the check list
            // stays empty.
            schMainCalendar->AddResource(QStringLiteral("N/A"), QStringLiteral("N/A"), false);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdCalendar.LoadResource");
    }
    // The catch above lets a failed load reach this line too, so the BeginUpdate is matched.
    schMainCalendar->EndUpdate();
}

// Carries all check marks to the scheduler within one update. The navigator comes last because its
// buttons depend on the page count that results.
void TfEdCalendar::syncResourceVisibility()
{
    schMainCalendar->BeginUpdate();
    for (int i = 0; i < lstResource->Items()->Count() && i < schMainCalendar->ResourceCount(); ++i)
        schMainCalendar->SetResourceVisible(i, lstResource->Checked(i));
    schMainCalendar->EndUpdate();
    updateResourceNavigator();
}

void TfEdCalendar::lstResourceClickCheck(TObject *)
{
    syncResourceVisibility();
}

void TfEdCalendar::miCheckAllClick(TObject *)
{
    // The marks are all set first and passed on once, instead of one scheduler update for each
    // row.
    for (int i = 0; i < lstResource->Items()->Count(); ++i) lstResource->SetChecked(i, true);
    syncResourceVisibility();
}

void TfEdCalendar::miInvertClick(TObject *)
{
    for (int i = 0; i < lstResource->Items()->Count(); ++i) lstResource->SetChecked(i, !lstResource->Checked(i));
    syncResourceVisibility();
}

void TfEdCalendar::miUncheckAllClick(TObject *)
{
    for (int i = 0; i < lstResource->Items()->Count(); ++i) lstResource->SetChecked(i, false);
    syncResourceVisibility();
}

// ---- view choices --------------------------------------------------------------------------------------------

void TfEdCalendar::checkMenu(TPopupMenu *, const char *Group, int Tag)
{
    // The numbers 0 to 4 fit the largest group, miPerPage; in the shorter groups the higher names
    // find no item and are passed over. Clearing the others makes each group behave as a single
    // choice.
    for (int i = 0; i < 5; ++i)
        if (auto *item = dynamic_cast<TMenuItem *>(FindComponent(QString::fromLatin1(Group) + QString::number(i))))
            item->SetChecked(i == Tag);
}

// Kind is cast straight to the scheduler's enumeration, so the menu tags must follow its order: 0
// none, 1 resource, 2 date. Any other value leaves the scheduler and the menu as they were.
void TfEdCalendar::SetGroupingKind(int Kind)
{
    iGroupingKind = Kind;
    if (Kind < 0 || Kind > 2) return;
    schMainCalendar->SetGrouping(TSchedulerGrouping(Kind));
    checkMenu(pmScheduler, "miGrouping", Kind);
}

// 0 puts all resources on one page and 1 to 4 that many; other numbers, such as a damaged saved
// setting, are ignored.
void TfEdCalendar::SetResourcesPerPage(int Count)
{
    if (Count < 0 || Count > 4) return;
    schMainCalendar->SetResourcesPerPage(Count);
    checkMenu(pmScheduler, "miPerPage", Count);
    updateResourceNavigator();
}

// With a number of resources a page, "< Ресурси" and "Ресурси >" step through the pages of resources.
void TfEdCalendar::btnResourcePageClick(TObject *Sender)
{
    auto *c = dynamic_cast<TComponent *>(Sender);
    if (!c) return;
    // Pages count from 0. With three pages, a step from 2 to 3 or from 0 to -1 is not taken.
    const int page = schMainCalendar->ResourcePage() + c->Tag();
    if (page >= 0 && page < schMainCalendar->PageCount()) schMainCalendar->SetResourcePage(page);
    updateResourceNavigator();
}

// Hides both buttons unless there is more than one page. With three pages, page 0 enables only the
// next button, page 1 both, and page 2 only the previous one, since 2 + 1 is not below 3.
void TfEdCalendar::updateResourceNavigator()
{
    const bool paged = schMainCalendar->ResourcesPerPage() > 0 && schMainCalendar->PageCount() > 1;
    btnResPrev->SetVisible(paged);
    btnResNext->SetVisible(paged);
    btnResPrev->SetEnabled(paged && schMainCalendar->ResourcePage() > 0);
    btnResNext->SetEnabled(paged && schMainCalendar->ResourcePage() + 1 < schMainCalendar->PageCount());
}

// Only 1 narrows the view to working hours; any other number counts as 0, the whole day.
void TfEdCalendar::SetWorkTimeOnly(int WorkTime)
{
    schMainCalendar->SetShowWorkTimeOnly(WorkTime == 1);
    checkMenu(pmScheduler, "miSchedule", WorkTime == 1 ? 1 : 0);
}

void TfEdCalendar::miPerPageClick(TObject *Sender)
{
    if (auto *c = dynamic_cast<TComponent *>(Sender)) SetResourcesPerPage(c->Tag());
}

void TfEdCalendar::miGroupingClick(TObject *Sender)
{
    if (auto *c = dynamic_cast<TComponent *>(Sender)) SetGroupingKind(c->Tag());
}

void TfEdCalendar::miScheduleClick(TObject *Sender)
{
    if (auto *c = dynamic_cast<TComponent *>(Sender)) SetWorkTimeOnly(c->Tag());
}

void TfEdCalendar::miTodayClick(TObject *)
{
    schMainCalendar->GoToToday();
}

void TfEdCalendar::btnPeriodClick(TObject *Sender)
{
    auto *c = dynamic_cast<TComponent *>(Sender);
    if (!c) return;
    // The Tag of a step button is the sign of this step: -1 in the week view moves the date by -7
    // days, 1 in the day view by one day.
    const double step = schMainCalendar->ViewKind() == svWeek ? 7.0 : 1.0;
    switch (c->Tag()) {
    case -1:
    case 1:
        schMainCalendar->SetShownDate(schMainCalendar->ShownDate() + c->Tag() * step);
        break;
    case 10:
        schMainCalendar->SetViewKind(svDay);
        break;
    case 11:
        schMainCalendar->SetViewKind(svWeek);
        break;
    default:
        break;
    }
}

void TfEdCalendar::dtpDateChange(TObject *)
{
    // Only the scheduler is moved here; loading the new period is left to schPeriodChanged.
    schMainCalendar->SetShownDate(dtpDate->Date());
}

// ---- events --------------------------------------------------------------------------------------------------

void TfEdCalendar::schPeriodChanged(TObject *)
{
    // The comparison breaks the circle between picker and scheduler: once both show the same date,
    // the picker is not set again.
    if (dtpDate->Date() != schMainCalendar->ShownDate()) dtpDate->SetDate(schMainCalendar->ShownDate());
    SetCDSFilter();
}

void TfEdCalendar::SetCDSFilter()
{
    const TDateTime first = schMainCalendar->FirstShownDay(), last = schMainCalendar->LastShownDay();
    // A change that leaves the first and last shown day as they were needs no new rows. DoShowForm
    // sets the same two fields for the opening period.
    if (first == pblFirstDate && last == pblLastDate) return;
    pblFirstDate = first;
    pblLastDate = last;
    // The period's filter is built from an empty value and replaces pblFilter, so nothing of the
    // previous period is left in it; pblRestrictFilter, pblSortOrder and pblParams go along
    // unchanged.
    Variant filter;
    GenerateFilter(filter);
    pblFilter = filter;
    TCDSOptions &entry = pblUsedCDS[0];
    Variant descr;
    // A missing connection and a non-zero result both end in the exception, before cdsMaster is
    // closed, so the rows already loaded stay.
    if (!DM || !DM->ServerCalls() ||
        DM->ServerCalls()->RequestData(pblForm_Id, 0, entry.ProviderName, GetAllFilter(filter, pblRestrictFilter),
                                       pblSortOrder, pblParams, descr, 1) != 0)
        throw Exception(MessageTextOr(QStringLiteral("err_NoSQL_Found"),
                                      QStringLiteral("В базата не е намерена SQL заявка за тази форма!")));
    entry.vFieldsDescr = descr;
    // Open does nothing on a dataset that is already active, so it has to be closed first for the
    // new request to take effect.
    if (cdsMaster->Active()) cdsMaster->Close();
    cdsMaster->Open();
    acRefreshExecute(this);
}

void TfEdCalendar::cdsMasterAfterOpen(TDataSet *)
{
    // Covers openings that do not come from a refresh. SetCDSFilter causes both, and the second
    // call simply replaces the list made by the first.
    LoadEvents();
}

void TfEdCalendar::acRefreshExecute(TObject *Sender)
{
    // The base refreshes first, so that the events are read from the new rows.
    TfBaseEdit::acRefreshExecute(Sender);
    LoadEvents();
}

// Builds the complete event list from the rows, using the field names in FieldMap, and hands it
// over in one call. A missing or closed dataset gives an empty list, which clears the scheduler.
void TfEdCalendar::LoadEvents()
{
    QList<TSchedulerEvent> events;
    TDataSet *d = cdsMaster;
    if (d && d->Active()) {
        // Keeps bound controls from following the cursor through every row; the walk ends with the
        // cursor back on the first one.
        d->DisableControls();
        for (d->First(); !d->Eof(); d->Next()) {
            TSchedulerEvent e;
            e.Id = fieldText(d, FieldMap.Id);
            e.Caption = fieldText(d, FieldMap.Caption);
            TField *start = d->FindField(FieldMap.Start), *finish = d->FindField(FieldMap.Finish);
            // An event without a start has no place in the calendar and is left out; continue
            // still runs the loop's Next.
            if (!start || start->IsNull()) continue;
            e.Start = start->AsDateTime();
            // Without a finish the event ends where it starts, with zero length.
            e.Finish = finish && !finish->IsNull() ? finish->AsDateTime() : e.Start;
            e.ResourceId = fieldText(d, FieldMap.Resource);
            e.AllDay = fieldInt(d, FieldMap.AllDay, 0) == 1;
            // -1 stands for no colour given, because 0 may be a stored colour.
            e.LabelColor = fieldInt(d, FieldMap.LabelColor, -1);
            e.Location = fieldText(d, FieldMap.Location);
            e.Message = fieldText(d, FieldMap.Message);
            e.EventType = fieldInt(d, FieldMap.EventType, 0);
            e.Options = fieldInt(d, FieldMap.Options, 0);
            e.State = fieldInt(d, FieldMap.State, 0);
            events << e;
        }
        d->First();
        d->EnableControls();
    }
    schMainCalendar->SetEvents(events);
}

void TfEdCalendar::schEventDblClick(TObject *)
{
    const QList<int> &selected = schMainCalendar->SelectedEvents();
    // The selection holds indexes into the scheduler's events; when several are selected, only the
    // first one's card opens.
    if (selected.isEmpty()) return;
    OpenCard(schMainCalendar->Events(selected.first()).Id);
}

void TfEdCalendar::schInsertRequest(TObject *)
{
    acInsertRecordExecute(this);
}

void TfEdCalendar::acInsertRecordExecute(TObject *)
{
    // A negative index means that no resource is selected, so AddRecord must accept nullptr along
    // with the selected time span.
    const int r = schMainCalendar->SelResource();
    AddRecord(schMainCalendar->SelStart(), schMainCalendar->SelFinish(),
              r >= 0 ? &schMainCalendar->Resources(r) : nullptr);
}

void TfEdCalendar::CustomUpdateActionState()
{
    TfBaseEdit::CustomUpdateActionState();
    // Set after the base has decided, so these two states win at each update: deleting is off and
    // inserting is on, whatever the base chose.
    if (acDeleteRecord) acDeleteRecord->SetEnabled(false);
    if (acInsertRecord) acInsertRecord->SetEnabled(true);
}
