/*
 * Two datasets run side by side here: the grid edits cdsTempData, while cdsMaster is the one to be
 * saved. DoShowForm requests the working list, runs the inherited DoShowForm and lets GetAllFields
 * complete the list; acSaveExecute repeats the request and the completion after a successful save.
 * In between, dsTempDataDataChange copies an edited working row into the master row with the same
 * FieldName. GetAllFields holds m_syncing true during its own edits, otherwise they would be
 * written to the master as well.
 */
#include "nomenclatures/rights/uEdColumnRights.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/DBGrids.h"

CORVAN_DIALOG(TfEdColumnRights, "the column rights the rights of a group open from their functions menu", R"~(
set self Caption="Права по колони" Width=820 Height=480
object cdsTempData: TIncClientDataSet
object dsTempData: TDataSource DataSet=cdsTempData
set dbgMaster DataSource=dsTempData
on dsTempData.OnDataChange dsTempDataDataChange
on cdsTempData.AfterPost cdsTempDataAfterPost
)~",
              {SCREEN_HANDLER(TfEdColumnRights, dsTempDataDataChange),
               SCREEN_HANDLER(TfEdColumnRights, cdsTempDataAfterPost)});

TfEdColumnRights::~TfEdColumnRights() = default;

namespace {
// The columns dsTempDataDataChange copies to the master. It tells the text columns Caption and
// DisplayFormat from the flags by name, so a new text column must be added to that test too, or
// its null would be stored as 0.
const char *const kMarks[] = {"Caption", "ReadOnly", "NotVisible", "DisplayFormat", "Required"};

// Builds one condition as field, operator, value and connector: ("S_QueryList.Form_Id", 101,
// "AND") gives the array S_QueryList.Form_Id, =, 101, AND.
Variant filterRow(const char *field, const Variant &value, const char *logic)
{
    return VarArrayOf({Variant(QString::fromLatin1(field)), Variant(QStringLiteral("=")), value,
                       Variant(QString::fromLatin1(logic))});
}

bool isEditing(TDataSet *ds)
{
    return ds->State() == dsEdit || ds->State() == dsInsert;
}
}   // namespace

// The first entry whose name matches wins, ignoring case; without a match the result is Null, not
// an exception.
Variant TfEdColumnRights::defaultValue(const char *Name) const
{
    for (const TDefaultValue &d : pblDefaultValues)
        if (d.FieldName.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0) return d.Value;
    return Variant::Null();
}

// The working list is the second entry of pblUsedCDS, so fewer than two entries means there is
// nothing to read. The dataset is closed only after the server has answered 0; on a refusal it
// keeps the rows it had.
bool TfEdColumnRights::requestWorkingList()
{
    if (pblUsedCDS.size() < 2) return false;
    TCDSOptions &entry = pblUsedCDS[1];
    Variant descr = Variant::Null();
    if (DM->GetServerMethods()->RequestData(pblForm_Id, 0, entry.ProviderName,
                                            GetAllFilter(pblFilter, pblRestrictFilter), pblSortOrder, pblParams, descr,
                                            1) != 0)
        return false;
    entry.vFieldsDescr = descr;
    entry.TagsFetched = false;
    cdsTempData->Close();
    cdsTempData->ResetIncrementalFetch();
    cdsTempData->Open();
    return true;
}

TModalResult TfEdColumnRights::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                          const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                          const TDefaultValues &DefValues, const Variant &Params)
{
    // These three are stored before the inherited call because requestWorkingList reads them right
    // away.
    pblForm_Id = Form_Id;
    pblFilter = Filter;
    pblRestrictFilter = RestrictFilter;
    try {
        requestWorkingList();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fEdColumnRights.DoShowForm"));
    }
    const TModalResult result =
        TfBaseEditGridMed::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, DefValues, Params);
    try {
        GetAllFields();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdColumnRights.GetAllFields"));
    }
    return result;
}

void TfEdColumnRights::GetAllFields()
{
    // The previous value is put back by a destructor, so the flag is also restored when one of the
    // throws below leaves the method.
    const bool kept = m_syncing;
    m_syncing = true;
    struct TBack {
        bool &Flag;
        bool Value;
        ~TBack() { Flag = Value; }
    } back{m_syncing, kept};
    TrdmCorvanClient *server = DM->GetServerMethods();
    // The answer may come wrapped in arrays; the loop after the check takes the first element
    // until a plain value is left, so an Id inside two arrays needs two passes.
    Variant query;
    if (server->RequestValue(0, QStringLiteral("S_QueryList"), QStringLiteral("Id"),
                             VarArrayOf({filterRow("S_QueryList.Form_Id", defaultValue("Form_Id"), "AND"),
                                         filterRow("S_QueryList.DS_Index", defaultValue("DS_Index"), "")}),
                             query, false) < 1)
        throw Exception(DM->GetMessageText(QStringLiteral("err_GetFieldFieldDiscription")));
    while (VarIsArray(query)) query = query[VarArrayLowBound(query)];
    Variant fields;
    if (server->RequestValue(0, QStringLiteral("S_FieldList"), QStringLiteral("FieldName, Caption"),
                             VarArrayOf({filterRow("S_FieldList.Sql_Id", query, "")}), fields, true) < 1 ||
        !VarIsArray(fields))
        throw Exception(DM->GetMessageText(QStringLiteral("err_GetFieldFieldDiscription")));
    if (!cdsTempData->Active()) cdsTempData->Open();
    cdsTempData->DisableControls();
    // Declared after back and therefore destroyed before it: the controls are enabled again while
    // m_syncing is still true, and a data change raised by that is ignored.
    struct TEnable {
        TDataSet *ds;
        ~TEnable() { ds->EnableControls(); }
    } enable{cdsTempData};
    for (int i = VarArrayLowBound(fields); i <= VarArrayHighBound(fields); ++i) {
        const Variant row = fields[i];
        const int lo = VarArrayLowBound(row);
        // A field that already has a working row keeps its marks and only gets a new caption.
        // Defaults and zero flags go to appended rows alone, and there only into columns that are
        // still null.
        if (cdsTempData->Locate(QStringLiteral("FieldName"), row[lo])) {
            cdsTempData->Edit();
        } else {
            cdsTempData->Append();
            cdsTempData->FieldByName(QStringLiteral("FieldName"))->SetValue(row[lo]);
            // A field without a right yet: the group, screen and dataset of the editor, no mark.
            for (const TDefaultValue &d : pblDefaultValues)
                if (TField *f = cdsTempData->FindField(d.FieldName); f && f->IsNull()) f->SetValue(d.Value);
            for (const char *flag : {"ReadOnly", "NotVisible", "Required"})
                if (TField *f = cdsTempData->FindField(QString::fromLatin1(flag)); f && f->IsNull()) f->SetAsInteger(0);
        }
        cdsTempData->FieldByName(QStringLiteral("Caption"))->SetValue(row[lo + 1]);
        cdsTempData->Post();
    }
    cdsTempData->MergeChangeLog();
    cdsTempData->First();
}

void TfEdColumnRights::cdsTempDataAfterPost(TDataSet *)
{
    // The working list is never sent: what it holds reached the master when it was typed.
    cdsTempData->MergeChangeLog();
}

void TfEdColumnRights::dsTempDataDataChange(TObject *, TField *Field)
{
    // Only a change of a single field in a row being edited is passed on; a null Field is ignored.
    // m_syncing also stops the handler from entering itself.
    if (m_syncing || !Field || !cdsTempData->Active() || !isEditing(cdsTempData) || !cdsMaster->Active()) return;
    m_syncing = true;
    // The master is the working list's shadow: moving it asks nothing about the working list's edit.
    const TDataSetNotifyEvent keptBeforeScroll = cdsMaster->BeforeScroll;
    cdsMaster->BeforeScroll = TDataSetNotifyEvent();
    try {
        const Variant name = cdsTempData->FieldByName(QStringLiteral("FieldName"))->Value();
        if (cdsMaster->Locate(QStringLiteral("FieldName"), name))
            cdsMaster->Edit();
        else {
            cdsMaster->Append();
            cdsMaster->FieldByName(QStringLiteral("FieldName"))->SetValue(name);
        }
        for (const char *mark : kMarks) {
            const QString f = QString::fromLatin1(mark);
            const Variant v = cdsTempData->FieldByName(f)->Value();
            // A null flag is stored as 0, while a null Caption or DisplayFormat stays null.
            const bool flag = f != QLatin1String("Caption") && f != QLatin1String("DisplayFormat");
            cdsMaster->FieldByName(f)->SetValue(flag && VarIsNull(v) ? Variant(0) : v);
        }
        cdsMaster->Post();
    } catch (const std::exception &e) {
        // A half-written master row is cancelled; the lines after the catch then restore the
        // scroll handler and the flag on both paths.
        if (isEditing(cdsMaster)) cdsMaster->Cancel();
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fEdColumnRights.dsTempDataDataChange"));
    }
    cdsMaster->BeforeScroll = keptBeforeScroll;
    m_syncing = false;
}

void TfEdColumnRights::acSaveExecute(TObject *Sender)
{
    try {
        if (isEditing(cdsTempData)) cdsTempData->Post();
        if (cdsMaster->Active()) {
            if (isEditing(cdsMaster)) cdsMaster->Post();
            cdsMaster->First();
            while (!cdsMaster->Eof()) {
                // A row counts as plain when its three flags are 0 and its format is blank after
                // trimming; Caption has no say. Flags 0, 0, 0 with a format of two spaces is
                // deleted, flags 0, 1, 0 is kept. Delete already leaves the cursor on the
                // following row, so Next is called only for kept rows.
                const bool plain = cdsMaster->FieldByName(QStringLiteral("NotVisible"))->AsInteger() == 0 &&
                    cdsMaster->FieldByName(QStringLiteral("ReadOnly"))->AsInteger() == 0 &&
                    cdsMaster->FieldByName(QStringLiteral("Required"))->AsInteger() == 0 &&
                    cdsMaster->FieldByName(QStringLiteral("DisplayFormat"))->AsString().trimmed().isEmpty();
                if (plain)
                    cdsMaster->Delete();
                else
                    cdsMaster->Next();
            }
        }
        m_syncing = true;
        if (cdsTempData->Active()) cdsTempData->CancelUpdates();
        m_syncing = false;
        TfBaseEditGridMed::acSaveExecute(Sender);
        // After a failed save neither list is rebuilt, so the user's rows stay on screen.
        if (!pblSuccessSave) return;
        requestWorkingList();
        GetAllFields();
    } catch (const std::exception &e) {
        // The exception may have come from CancelUpdates with the flag still set, which would
        // silence dsTempDataDataChange from then on.
        m_syncing = false;
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdColumnRights.acSaveExecute"));
    }
}
