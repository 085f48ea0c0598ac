/*
 * Lets the user pick a group, shows that group's rights rows and copies its column rights on the
 * server when the selection is confirmed. DoShowForm fills the drop-down and m_groupIds in step,
 * so a position in one is valid in the other, and ChosenGroup turns that position into an id. The
 * id feeds both the Master_Id filter of the grid and the source of the copy script.
 * acSelectExecute runs the script first and then leaves the marked rows to the inherited
 * selection.
 */
#include "nomenclatures/rights/uEdCopyUserRights.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

CORVAN_DIALOG(TfEdCopyUserRights, "the copy of rights the rights of a group open from their functions menu", R"~(
set self Caption="Копиране на права" Width=900 Height=520
object lbGroup: TLabel in TabSheet1 Caption="Група права" Left=8 Top=12 Width=90 Height=15
object cbGroup: TComboBox in TabSheet1 Left=104 Top=8 Width=260 Height=23 TabOrder=0
on cbGroup.OnChange cbGroupChange
set dbgMaster ReadOnly=true MultiSelect=true
)~",
              {SCREEN_HANDLER(TfEdCopyUserRights, cbGroupChange)});

TfEdCopyUserRights::~TfEdCopyUserRights() = default;

namespace {
// A filter is a list of conditions, hence the outer array around a single one.
Variant groupFilter(const QString &group)
{
    return VarArrayOf({VarArrayOf(
        {Variant(QStringLiteral("Master_Id")), Variant(QStringLiteral("=")), Variant(group), Variant(QString())})});
}
}   // namespace

QString TfEdCopyUserRights::ChosenGroup() const
{
    // The index is checked against m_groupIds because it is -1 when nothing is chosen; with two
    // groups only 0 and 1 give an id.
    const int i = cbGroup ? cbGroup->ItemIndex() : -1;
    return i >= 0 && i < m_groupIds.size() ? m_groupIds[i] : QString();
}

// The values go into the text through QuotedStr, which doubles quotes inside them. Each new row
// gets its own ID, a NEWID without its dashes (36 characters become 32), and the server's current
// time. With From A and To B, the company's rows whose Role_Id is A are inserted again with
// Role_Id B.
QString TfEdCopyUserRights::CopyColumnRightsSql(const QString &To, const QString &Company, const QString &From)
{
    return QStringLiteral("INSERT INTO S_ColumnRights(ID, Comp_Id, Role_Id, SQL_Id, FieldName, ReadOnly, NotVisible, "
                          "DisplayFormat, Form_Id, DS_Index, C_Businessgroup_Id, C_User_Id, C_Datetime)  SELECT "
                          "REPLACE(NEWID(), '-', ''), Comp_Id,") +
        QuotedStr(To) +
        QStringLiteral(", SQL_Id, FieldName, ReadOnly, NotVisible, DisplayFormat, Form_Id, DS_Index, "
                       "C_Businessgroup_Id, C_User_Id, GETDATE() ") +
        QStringLiteral(" FROM S_ColumnRights WHERE Comp_Id = ") + QuotedStr(Company) +
        QStringLiteral(" AND Role_Id = ") + QuotedStr(From);
}

TModalResult TfEdCopyUserRights::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                            const TDefaultValues &DefValues, const Variant &Params)
{
    // A copy, since the caller's filter is replaced below by the first group's. When no group is
    // found, or reading them fails before that point, the caller's filter goes on to the inherited
    // call.
    Variant filter = Filter;
    try {
        cbGroup->Items()->Clear();
        m_groupIds.clear();
        Variant rows;
        const Variant company =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("N_UserRights.Comp_Id")), Variant(QStringLiteral("=")),
                                    Variant(LocalData.CompanyID), Variant(QString())})});
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_UserRights"), QStringLiteral("Id, Name"), company,
                                                 rows, true) > 0 &&
            VarIsArray(rows))
            for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
                const Variant row = rows[i];
                const int lo = VarArrayLowBound(row);
                // The name and the id must be added together; skipping one of them would shift
                // every later group to a wrong id.
                cbGroup->Items()->Add(VarToStr(row[lo + 1]));
                m_groupIds << VarToStr(row[lo]);
            }
        if (!m_groupIds.isEmpty()) {
            cbGroup->SetItemIndex(0);
            filter = groupFilter(m_groupIds.first());
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdCopyUserRights.DoShowForm"));
    }
    return TfBaseEditGridFilter::DoShowForm(Form_Id, ShowOption, filter, RestrictFilter, SelectedRecords, DefValues,
                                            Params);
}

void TfEdCopyUserRights::cbGroupChange(TObject *)
{
    const QString group = ChosenGroup();
    if (group.isEmpty()) return;
    try {
        // Set before the request, because GetAllFilter builds the server's filter from it.
        pblFilter = groupFilter(group);
        auto *master = pblUsedCDS.isEmpty() ? nullptr : dynamic_cast<TIncClientDataSet *>(pblUsedCDS[0].CDS);
        if (!master) return;
        Variant descr = Variant::Null();
        if (DM->GetServerMethods()->RequestData(pblForm_Id, 0, pblUsedCDS[0].ProviderName,
                                                GetAllFilter(pblFilter, pblRestrictFilter), pblSortOrder, pblParams,
                                                descr, 1) != 0)
            return;
        pblUsedCDS[0].vFieldsDescr = descr;
        // The old rows are dropped only once the server has answered 0. The fetch state is reset
        // between Close and Open so that reading starts from the beginning for the new group.
        master->Close();
        pblUsedCDS[0].TagsFetched = false;
        master->ResetIncrementalFetch();
        master->Open();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdCopyUserRights.cbGroupChange"));
    }
}

void TfEdCopyUserRights::acSelectExecute(TObject *Sender)
{
    try {
        // The target group is taken by position, not by name: the opener has to pass it as the
        // first default value.
        const QString to = pblDefaultValues.isEmpty() ? QString() : VarToStr(pblDefaultValues.first().Value);
        DM->GetServerMethods()->ExecuteSQLScript(CopyColumnRightsSql(to, LocalData.CompanyID, ChosenGroup()));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdCopyUserRights.acSelectExecute"));
    }
    // Reached after an exception in the copy too; that one is logged and the marked rows are still
    // handed over.
    TfBaseEditGridFilter::acSelectExecute(Sender);
}
