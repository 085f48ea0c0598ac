/*
 * Shows a business group's users as scheduler columns and the activities of the shown dates in
 * them, on top of the general calendar form. DoShowForm restores the saved choices and fills the
 * group box before the base form is shown. From then on sFilterBGValue and the check box decide
 * which users GetResourceList asks the server for, and a change of either goes through
 * ReloadResourceList. GenerateFilter limits the activities to the shown dates, AddRecord and
 * OpenCard pass a chosen span or activity on to the card 2921, and SaveFormSetings writes the
 * choices back under the node DoShowForm reads.
 */
#include "crm/calendar/uEdActivitiesCalendar.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/FilterRows.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/StdCtrls.h"

// The object names match the fields declared in the header, and each handler named in an "on" line
// is also in the list below the text. The panel goes into pResources, which this text does not
// create itself.
CORVAN_SCREEN(TfEdActivitiesCalendar, R"~(
set self Caption="Календар на дейностите"
object pUserFilter: TPanel in pResources Align=alTop Height=70
object cbOnlyActiveUsers: TCheckBox in pUserFilter Caption="Само активни" Checked=true Left=6 Top=4 Width=160 Height=20
object lblBusinessGroup: TLabel in pUserFilter Caption="Обект" Left=6 Top=26 Width=60 Height=16
object cbBusinessGroupFilter: TComboBox in pUserFilter Left=6 Top=42 Width=170 Height=22
on cbOnlyActiveUsers.OnClick cbOnlyActiveUsersClick
on cbBusinessGroupFilter.OnChange cbBusinessGroupFilterChange
)~",
              {SCREEN_HANDLER(TfEdActivitiesCalendar, cbOnlyActiveUsersClick),
               SCREEN_HANDLER(TfEdActivitiesCalendar, cbBusinessGroupFilterChange)});

// Defined here because the header only forward-declares TIdStore, and m_groups needs the complete
// type to delete its elements.
TfEdActivitiesCalendar::~TfEdActivitiesCalendar() = default;

namespace {
// One condition of a server filter. The logic text follows the condition in the query, so it can
// also carry brackets or an ORDER BY, as the callers below do.
Variant row(const QString &field, const QString &op, const Variant &value, const QString &logic)
{
    return Variant(TVariantArray{Variant(field), Variant(op), value, Variant(logic)});
}
// These setting names are shared by DoShowForm and SaveFormSetings; renaming one loses the choice
// users have already saved.
const QString kGroup = QStringLiteral("strCalendarStartGroupFilter");
const QString kActive = QStringLiteral("OnlyActiveUsers");
}   // namespace

void TfEdActivitiesCalendar::FormCreate(TObject *Sender)
{
    TfEdCalendar::FormCreate(Sender);
    // Times are fractions of a day: 0.375 is 9:00 and 0.75 is 18:00.
    schMainCalendar->SetWorkTime(0.375, 0.75);
}

TModalResult TfEdActivitiesCalendar::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                                const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                                const TDefaultValues &DefValues, const Variant &Params)
{
    TStringList settings;
    if (QDomDocument *xml = DM ? DM->xmlSettings() : nullptr)
        GetNodeFromXml(xml, QStringLiteral("Form_Id") + QString::number(Form_Id), settings, false);
    // With no saved group, or no settings at all, the calendar starts at the login's business
    // group.
    sFilterBGValue = settings.Values(kGroup).isEmpty() ? LocalData.BGId : settings.Values(kGroup);
    // Only "0" clears the box. A missing or empty setting leaves it checked, as the screen text
    // sets it.
    if (settings.Values(kActive) == QLatin1String("0")) cbOnlyActiveUsers->SetChecked(false);
    LoadCbxFilterGroupItems();
    return TfEdCalendar::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, DefValues, Params);
}

void TfEdActivitiesCalendar::LoadCbxFilterGroupItems()
{
    // The handler is taken off while the list is rebuilt, so that filling the box cannot trigger a
    // reload of the users; it is put back on both the normal and the failing path.
    const TNotifyEvent change = cbBusinessGroupFilter->OnChange;
    cbBusinessGroupFilter->OnChange = TNotifyEvent();
    try {
        // The entries hold bare pointers to the stores in m_groups, so the list is emptied before
        // the stores are freed.
        cbBusinessGroupFilter->Items()->Clear();
        m_groups.clear();
        Variant rows;
        DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_Businessgroup"), QStringLiteral("Id,Name"),
            Variant(TVariantArray{row(QStringLiteral("N_Businessgroup.Comp_Id"), QStringLiteral("="),
                                      Variant(LocalData.CompanyID), QStringLiteral(" ORDER BY Name"))}),
            rows, true);
        int chosen = -1;
        if (VarIsArray(rows))
            for (const Variant &r : rows.Elements()) {
                if (!VarIsArray(r) || r.Elements().size() < 2) continue;
                m_groups.push_back(std::make_unique<TIdStore>(VarToStr(r.Elements()[0])));
                const int at =
                    cbBusinessGroupFilter->Items()->AddObject(VarToStr(r.Elements()[1]), m_groups.back().get());
                if (m_groups.back()->id == sFilterBGValue) chosen = at;
            }
        // A group that is not in the company's list falls back to the first entry; with no groups
        // at all the index stays -1 and nothing is selected.
        if (chosen < 0 && cbBusinessGroupFilter->Items()->Count() > 0) chosen = 0;
        cbBusinessGroupFilter->SetItemIndex(chosen);
    } catch (...) {
        cbBusinessGroupFilter->OnChange = change;
        throw;
    }
    cbBusinessGroupFilter->OnChange = change;
}

void TfEdActivitiesCalendar::GetResourceList(Variant &List)
{
    // The base's list does not survive: List is replaced below by the group's users.
    TfEdCalendar::GetResourceList(List);
    FilterRows filter;
    filter.Where(QStringLiteral("R_BGUsers.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
        .And(QStringLiteral("R_BGUsers.BusinessGroup_Id"), QStringLiteral("="), Variant(sFilterBGValue));
    if (cbOnlyActiveUsers->Checked())
        filter.And(QStringLiteral("R_BGUsers.Is_Active"), QStringLiteral("="), Variant(1));
    Variant rows;
    // The user code is requested twice, so both columns of a row hold the same code.
    DM->GetServerMethods()->RequestValue(0, QStringLiteral("R_BGUsers"), QStringLiteral("User_Id,User_Id"), filter,
                                         rows, true);
    // An answer that is not an array becomes an empty list, so the calendar gets no columns
    // instead of an unusable value.
    List = VarIsArray(rows) ? rows : Variant(TVariantArray{});
}

// Collects the checked users' codes before LoadResource rebuilds the list. The check list and the
// scheduler's resources are matched by index, so the loop stops at the shorter of the two. With
// DEMO and IVAN checked, the text passed on is "DEMO,IVAN,".
void TfEdActivitiesCalendar::ReloadResourceList()
{
    QString checked;
    for (int i = 0; i < lstResource->Items()->Count() && i < schMainCalendar->ResourceCount(); ++i)
        if (lstResource->Checked(i)) checked += schMainCalendar->Resources(i).Id + QLatin1Char(',');
    LoadResource(checked);
}

void TfEdActivitiesCalendar::cbBusinessGroupFilterChange(TObject *)
{
    // The chosen group's users are listed from now on.
    const int i = cbBusinessGroupFilter->ItemIndex();
    // With no entry selected the previous group stays in force, and the users are still read
    // again.
    if (auto *group = i >= 0 ? dynamic_cast<TIdStore *>(cbBusinessGroupFilter->Items()->Objects(i)) : nullptr)
        sFilterBGValue = group->id;
    ReloadResourceList();
}

void TfEdActivitiesCalendar::cbOnlyActiveUsersClick(TObject *)
{
    ReloadResourceList();
}

// Replaces the base's filter. The brackets sit in the field and logic texts, so the rows work only
// together and in this order: ((start >= first AND start <= after) OR (end >= first AND end <=
// after)) AND 1 = 1. The last row gives the trailing AND something to join. For 11 to 17 March
// 2024, first is "20240311" and after is "20240318", the day after the last one shown, so times
// during the 17th are included.
void TfEdActivitiesCalendar::GenerateFilter(Variant &Filter)
{
    TfEdCalendar::GenerateFilter(Filter);
    const Variant first(FormatDateTime(QStringLiteral("yyyymmdd"), pblFirstDate));
    const Variant after(FormatDateTime(QStringLiteral("yyyymmdd"), TDateTime(double(pblLastDate) + 1.0)));
    Filter = Variant(TVariantArray{
        row(QStringLiteral("((dv_CRMActivities.StartDateTime"), QStringLiteral(">="), first, QStringLiteral("AND")),
        row(QStringLiteral("dv_CRMActivities.StartDateTime"), QStringLiteral("<="), after, QStringLiteral(")OR")),
        row(QStringLiteral("(dv_CRMActivities.EndDateTime"), QStringLiteral(">="), first, QStringLiteral("AND")),
        row(QStringLiteral("dv_CRMActivities.EndDateTime"), QStringLiteral("<="), after, QStringLiteral("))AND")),
        row(QStringLiteral("1"), QStringLiteral("="), Variant(1), QString()),
    });
}

void TfEdActivitiesCalendar::AddRecord(TDateTime Start, TDateTime Finish, const TSchedulerResource *Resource)
{
    TfEdCalendar::AddRecord(Start, Finish, Resource);
    TDefaultValues d{{QStringLiteral("StartDateTime"), Variant(Start)},
                     {QStringLiteral("StartDate"), Variant(Start)},
                     {QStringLiteral("EndDateTime"), Variant(Finish)},
                     {QStringLiteral("EndDate"), Variant(Finish)}};
    // The user of the column the span was chosen in is the activity's.
    if (Resource) d.append({QStringLiteral("User_Id"), Variant(Resource->Id)});
    TShowOption options;
    options.Include(so_SelectNew);
    // The condition 1 = '2' matches no record, so the card loads no existing activity and starts
    // from the defaults in d.
    RequestForm(
        2921, options,
        Variant(TVariantArray{row(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("2")), QString())}),
        Variant::Null(), Variant::Null(), nullptr, d, this, this);
}

void TfEdActivitiesCalendar::OpenCard(const QString &ID)
{
    TfEdCalendar::OpenCard(ID);
    // The card's filter names D_CRMActivities, while the calendar's own filter names
    // dv_CRMActivities; the two prefixes are not interchangeable.
    RequestForm(
        2921, {so_Normal},
        Variant(TVariantArray{row(QStringLiteral("D_CRMActivities.Id"), QStringLiteral("="), Variant(ID), QString())}),
        Variant::Null(), Variant::Null(), nullptr, {}, this, this);
}

void TfEdActivitiesCalendar::SaveFormSetings()
{
    TfEdCalendar::SaveFormSetings();
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    // Without a form number there is no node to save under.
    if (!xml || pblForm_Id == 0) return;
    // The second entry is stored as an empty value, which DoShowForm reads as the login's group.
    if (cbBusinessGroupFilter->ItemIndex() == 1) sFilterBGValue.clear();
    TStringList list;
    list.Add(kGroup + QLatin1Char('=') + sFilterBGValue);
    list.Add(kActive + QLatin1Char('=') + (cbOnlyActiveUsers->Checked() ? QString() : QStringLiteral("0")));
    SaveNodeToXml(xml, QStringLiteral("Form_Id") + QString::number(pblForm_Id), list, false);
}
