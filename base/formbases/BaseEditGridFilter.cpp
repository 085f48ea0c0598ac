/*
 * Keeps a set of filter controls above the grid in step with the screen's filters, in both
 * directions. CheckPblFilter clears the controls and loads them from pblFilter and
 * pblRestrictFilter; OnChange goes the other way, building a filter from the controls, asking the
 * server for it and reopening the master. The flag inCheckPblFilter separates the two, so that
 * loading a control does not start a query. Lookup choices arrive through ProcessSelectedRecords
 * and end in the same OnChange. Two remembered filters let a new choice replace the previous one
 * instead of being added to it.
 */
#include "base/formbases/BaseEditGridFilter.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/Selectors.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

// The filter area above the grid: descendants put their filter controls on TabSheet1.
static const TScreenDeclaration EditGridFilterDeclaration(typeid(TfBaseEditGridFilter), R"~(
object pTabHolder: TAdvPanel Align=alTop Height=76 Caption=""
object pcFilterOptions: TAdvOfficePager in pTabHolder Align=alClient
tab pcFilterOptions TabSheet1 "Общи данни"
)~",
                                                          {
#define H(m) SCREEN_HANDLER(TfBaseEditGridFilter, m)
                                                              H(FormCreate),
                                                              H(FormShow),
                                                              H(cdsMasterAfterOpen),
                                                              H(cdsMasterAfterGetRecords),
                                                              H(acRemoveFilterExecute),
                                                              H(acTableFilterExecute),
                                                              H(acFieldFilterExecute),
                                                              H(OnEnter),
                                                              H(OnExit),
                                                              H(SelBtnClick),
#undef H
                                                          });

namespace {
using base_helpers::errorText;

// A filter row's element, or Null when the row is shorter.
Variant element(const Variant &Row, int Index)
{
    // Index counts from 0 whatever the array's lower bound is. In the filter rows read here, 0 is
    // the field, 1 the operator and 2 the value.
    return Row.IsArray() && Index < Row.Count() ? Row[Row.LowBound() + Index] : Variant::Null();
}

// An array without elements counts as no filter, the same as Null.
bool nonNullArray(const Variant &V)
{
    return V.IsArray() && V.Count() > 0;
}

// The origin of a field ("TABLE.FIELD"), or its name when it has none.
QString originOf(const TField *Field)
{
    return Field->Origin().isEmpty() ? Field->FieldName() : Field->Origin();
}
}   // namespace

void TfBaseEditGridFilter::FormCreate(TObject *Sender)
{
    TfBaseEditGrid::FormCreate(Sender);
    // Cleared so that the first opening of the master fills the combo boxes.
    pblExecutedFisrtsAfterOpen = false;
    // Only the entries present at this moment are reset; one added after this call keeps the
    // values it was given.
    for (FilterControlInfo &info : prFilterControls) {
        info.fValue = Variant::Null();
        info.fOldValue = Variant::Null();
        info.fOldDiplayValue = Variant::Null();
    }
}

void TfBaseEditGridFilter::FormShow(TObject *Sender)
{
    TfBaseEditGrid::FormShow(Sender);
    inCheckPblFilter = false;
    // Runs after the inherited show step, so the controls show the filter the screen was opened
    // with.
    CheckPblFilter();
}

void TfBaseEditGridFilter::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditGrid::cdsMasterAfterOpen(DataSet);
    // The item lists are loaded once per screen. The flag is set before the work starts, so a
    // failed attempt is logged and not repeated at the next opening.
    if (pblExecutedFisrtsAfterOpen) return;
    pblExecutedFisrtsAfterOpen = true;
    try {
        const Variant descr = pblUsedCDS.isEmpty() ? Variant::Null() : pblUsedCDS[0].vFieldsDescr;
        for (const FilterControlInfo &info : prFilterControls) {
            TField *field = cdsMaster ? cdsMaster->FindField(info.fField) : nullptr;
            auto *combo = dynamic_cast<TComboBox *>(info.fControl);
            if (!field || !combo || !nonNullArray(descr)) continue;
            // The field's tag holds the position of its row in the description array. The checks
            // that follow skip a field whose row is missing or too short.
            const int row = EncodeFieldIndexFromTag(field->Tag());
            const Variant desc = row >= 0 && row < descr.Count() ? descr[descr.LowBound() + row] : Variant::Null();
            // The item list is element 15, counted from 0, so the description must have at least
            // 16 elements.
            if (!nonNullArray(desc) || desc.Count() <= 15) continue;
            const QString list = VarToStr(desc[desc.LowBound() + 15]);
            if (list.isEmpty()) continue;
            // Clearing the items loses the selection, so the index is read first and set again
            // afterwards. With the list "Open,Closed" and index 1, "Closed" is selected once the
            // items are in.
            const int index = combo->ItemIndex();
            const TStringList items = GetItemsFromString(list, QStringLiteral(","));
            combo->Items()->Clear();
            for (int i = 0; i < items.Count(); ++i) combo->Items()->Add(items.Strings(i));
            combo->SetItemIndex(index);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridFilter.cdsMasterAfterOpen");
    }
}

// This method and the next two only pass the call on; they exist so that the handler table of this
// class can name them and descendants have an inherited step to call.
void TfBaseEditGridFilter::cdsMasterAfterGetRecords(TObject *Sender, Variant &OwnerData)
{
    TfBaseEditGrid::cdsMasterAfterGetRecords(Sender, OwnerData);
}

void TfBaseEditGridFilter::acTableFilterExecute(TObject *Sender)
{
    TfBaseEditGrid::acTableFilterExecute(Sender);
}

void TfBaseEditGridFilter::acFieldFilterExecute(TObject *Sender)
{
    TfBaseEditGrid::acFieldFilterExecute(Sender);
}

// ---------------------------------------------------------------------------------------------------------------
// Control values

Variant TfBaseEditGridFilter::GetValueFromControl(TWinControl *Control)
{
    // The first matching type decides what is read: the text of a TwwDBComboBox, the item index of
    // a TComboBox, the text of an edit. Any other control, or a null one, gives Null.
    if (auto *ww = dynamic_cast<TwwDBComboBox *>(Control)) return Variant(ww->Text());
    if (auto *combo = dynamic_cast<TComboBox *>(Control)) return Variant(combo->ItemIndex());
    if (auto *edit = dynamic_cast<TEdit *>(Control)) return Variant(edit->Text());
    return Variant::Null();
}

// The counterpart of GetValueFromControl, with the same order of types. It returns false when the
// control is of none of them, and logs and rethrows an exception.
bool TfBaseEditGridFilter::SetValueToControl(TWinControl *Control, const Variant &Value)
{
    try {
        if (auto *ww = dynamic_cast<TwwDBComboBox *>(Control)) {
            ww->SetText(VarToStr(Value));
            return true;
        }
        if (auto *combo = dynamic_cast<TComboBox *>(Control)) {
            bool ok = false;
            // A combo box takes an index: "2" selects the third item, while Null or a text that is
            // no number clears the selection.
            const int index = VarIsNull(Value) ? -1 : VarToStr(Value).trimmed().toInt(&ok);
            combo->SetItemIndex(ok ? index : -1);
            return true;
        }
        if (auto *edit = dynamic_cast<TEdit *>(Control)) {
            edit->SetText(VarToStr(Value));
            return true;
        }
        return false;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridFilter.SetValueToControl");
        throw;
    }
}

// Changes Filter in place by joining Value to it, which suits a BuildTabFilter override that
// collects its rows control by control.
void TfBaseEditGridFilter::AddToFilter(Variant &Filter, const Variant &Value)
{
    Filter = GetAllFilter(Filter, Value);
}

// OnChange reads the filter from the reference parameter and ignores the returned value, so an
// override has to write its rows into the parameter. Left as it is here, the parameter stays Null
// and the catalogue's own filter may be used instead.
Variant TfBaseEditGridFilter::BuildTabFilter(Variant &)
{
    return Variant::Null();
}

// Builds the filter stored with this form in the catalogue, or gives Null when the form has no
// entry or its filter text is blank.
Variant TfBaseEditGridFilter::defaultCatalogueFilter()
{
    TFormData *entry = GetFromDataObject(QString::number(pblForm_Id), 0);
    if (!entry || entry->Filter.trimmed().isEmpty()) return Variant::Null();
    return BuildFilterFromStr(entry->Filter, ConvertSimleParamFilterValues);
}

// ---------------------------------------------------------------------------------------------------------------
// Re-query on a change

namespace {
// Whether two filters (values, or arrays of rows) hold the same values in the same places.
bool sameFilter(const Variant &a, const Variant &b)
{
    if (VarIsArray(a) != VarIsArray(b)) return false;
    // Null and empty are compared separately because both can turn into the same text as an empty
    // string. The type is not compared: the number 1 and the text "1" count as the same.
    if (!VarIsArray(a)) return a.IsNull() == b.IsNull() && a.IsEmpty() == b.IsEmpty() && VarToStr(a) == VarToStr(b);
    const TVariantArray &x = a.Elements(), &y = b.Elements();
    if (x.size() != y.size()) return false;
    // The comparison goes into nested arrays and depends on position, so the same rows in another
    // order count as a different filter.
    for (int i = 0; i < x.size(); ++i)
        if (!sameFilter(x[i], y[i])) return false;
    return true;
}
}   // namespace

void TfBaseEditGridFilter::OnChange(TObject *Sender)
{
    try {
        // A control with a display field shows a name and not the key, so its text must not be
        // taken as the value; ProcessSelectedRecords sets the key for it.
        if (auto *control = dynamic_cast<TWinControl *>(Sender))
            for (FilterControlInfo &info : prFilterControls)
                if (info.fControl == control && info.fDisplayField.isEmpty())
                    info.fValue = GetValueFromControl(control);
        // The value is stored before this test, so a change that starts no query is still
        // remembered for the next one.
        if (inCheckPblFilter || pblShowOption.Contains(so_ImportData)) return;

        // Kept so that a refused request can put back all three values and leave the screen
        // describing the rows it still shows.
        const Variant keptFilter = pblFilter, keptRestrict = pblRestrictFilter;
        const bool keptFiltered = pblFiltered;
        // The rows of the controls' last choice come off first: the new choice stands in their place.
        if (prControlsFiltered && sameFilter(pblFilter, prFilterOfControls)) pblFilter = prFilterBeforeControls;
        // The base for this choice, remembered below. With a screen filter A and a first choice X
        // the filter becomes A and X; a second choice Y returns to A and gives A and Y. If
        // something else has changed the filter in between, the comparison above fails and Y is
        // joined to that filter.
        const Variant before = pblFilter;
        Variant tab = Variant::Null();
        BuildTabFilter(tab);
        // Rows from the controls are joined to the current filter. The catalogue's filter is used
        // only when the controls give no rows and the screen has no filter either.
        if (nonNullArray(tab))
            pblFilter = GetAllFilter(pblFilter, tab);
        else if (VarIsNull(pblFilter))
            pblFilter = defaultCatalogueFilter();
        pblFiltered = true;
        pblFilter = GetAllFilter(addPblFilter, pblFilter);
        pblRestrictFilter = GetAllFilter(addRestrictFilter, pblRestrictFilter);

        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        auto *master = pblUsedCDS.isEmpty() ? nullptr : dynamic_cast<TIncClientDataSet *>(pblUsedCDS[0].CDS);
        if (!server || !master) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        Variant descr = Variant::Null();
        // The master stays open with its old rows until the server answers 0, so a refusal leaves
        // the grid as it was.
        if (server->RequestData(pblForm_Id, 0, pblUsedCDS[0].ProviderName, GetAllFilter(pblFilter, pblRestrictFilter),
                                pblSortOrder, pblParams, descr, 1) == 0) {
            pblUsedCDS[0].vFieldsDescr = descr;
            master->Close();
            pblUsedCDS[0].TagsFetched = false;
            // Done between closing and opening, so the new rows are fetched from the beginning and
            // not from where the old fetch had stopped.
            master->ResetIncrementalFetch();
            prFilterBeforeControls = before;
            // The whole joined filter is remembered, not only the rows of the controls, because
            // the next change compares it with pblFilter as a whole. It is stored before the open,
            // so handlers that run during the open find it in place.
            prFilterOfControls = pblFilter;
            prControlsFiltered = true;
            master->Open();
            // Waiting events are handled here, and one of them may be another change that enters
            // this method again. Code added after this line must not count on the filter being
            // unchanged.
            Application()->ProcessMessages();
        } else {
            // The rows shown are still those of the filter before: the screen keeps that filter, so what it says
            // it shows and what it shows stay the same.
            pblFilter = keptFilter;
            pblRestrictFilter = keptRestrict;
            pblFiltered = keptFiltered;
            TELException(QStringLiteral("The server refused the filter of the filter controls"),
                         "TfBaseEditGridFilter.OnChange");
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridFilter.OnChange");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Loading the controls from the screen's filters

void TfBaseEditGridFilter::CheckPblFilter()
{
    // Setting the controls below can raise their change events; the flag makes OnChange return
    // before it queries the server.
    inCheckPblFilter = true;
    pblFiltered = false;
    try {
        // All controls are emptied first, so one whose field is in neither filter shows nothing
        // instead of an earlier value.
        for (const FilterControlInfo &info : prFilterControls) {
            if (auto *ww = dynamic_cast<TwwDBComboBox *>(info.fControl))
                ww->SetText(QString());
            else if (auto *combo = dynamic_cast<TComboBox *>(info.fControl))
                combo->SetItemIndex(-1);
            else if (auto *edit = dynamic_cast<TEdit *>(info.fControl))
                edit->SetText(QString());
        }
        if (nonNullArray(pblFilter)) {
            pblFiltered = true;
            const Variant rows = pblFilter;
            for (int i = 0; i < rows.Count(); ++i) matchFilterRow(rows[rows.LowBound() + i]);
        }
        // Loaded second, so where both filters name the same field the restricting value is the
        // one that stays in the control. These rows do not mark the screen as filtered.
        if (nonNullArray(pblRestrictFilter)) {
            const Variant rows = pblRestrictFilter;
            for (int i = 0; i < rows.Count(); ++i) matchFilterRow(rows[rows.LowBound() + i]);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridFilter.CheckPblFilter");
    }
    // Reached after an exception too, since the catch does not rethrow; a flag left on would keep
    // the controls from ever querying again.
    inCheckPblFilter = false;
}

// Finds the first control whose field matches the row and shows the row's value in it. A row that
// matches no control, or that is no array, is passed over.
void TfBaseEditGridFilter::matchFilterRow(const Variant &Row)
{
    try {
        if (VarIsNull(Row) || !Row.IsArray()) return;
        const QString field = VarToStr(element(Row, 0)).toUpper();
        for (FilterControlInfo &info : prFilterControls) {
            TField *f = cdsMaster ? cdsMaster->FindField(info.fField) : nullptr;
            // The row's field is compared with the field's origin, without regard to case. The
            // field must exist in cdsMaster, so a control can be matched only once the master has
            // its fields.
            if (!f || originOf(f).toUpper() != field) continue;
            QString v = VarToStr(element(Row, 2));
            // The pattern signs belong to the operator and not to what the user typed: "%abc%"
            // becomes "abc". One sign is taken from each end, so others inside the text remain.
            if (VarToStr(element(Row, 1)) == QLatin1String("LIKE")) {
                v = v.trimmed();
                if (v.startsWith(QLatin1Char('%'))) v.remove(0, 1);
                if (v.endsWith(QLatin1Char('%'))) v.chop(1);
            }
            // Quotes come off after the pattern signs, so '5' is shown and stored as 5.
            v = AnsiDequotedStr(v, QLatin1Char('\''));
            info.fValue = Variant(v);
            if (auto *ww = dynamic_cast<TwwDBComboBox *>(info.fControl)) {
                // The filter holds the key, but the control shows a name. The name is asked from
                // the server with a filter on Id, while fValue keeps the key for later queries.
                if (!info.fDisplayField.isEmpty()) {
                    QString shown;
                    TFormData *entry = GetFromDataObject(QString::number(info.fDisplayFieldSourceFormId), 0);
                    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
                    // Without a catalogue entry, a server or a found value the control stays
                    // empty, although fValue already holds the key.
                    if (entry && server) {
                        Variant result = Variant::Null();
                        const Variant filter =
                            VarArrayOf({VarArrayOf({Variant(QStringLiteral("Id")), Variant(QStringLiteral("=")),
                                                    Variant(QuotedStr(v)), Variant(QString())})});
                        if (server->RequestValue(entry->SQL_ID, QString(), info.fDisplayField, filter, result, false) >
                            0)
                            shown = VarToStr(result);
                    }
                    ww->SetText(shown);
                } else {
                    ww->SetText(v);
                }
            } else if (auto *combo = dynamic_cast<TComboBox *>(info.fControl)) {
                bool ok = false;
                const int index = v.trimmed().toInt(&ok);
                combo->SetItemIndex(ok ? index : -1);
            } else if (auto *edit = dynamic_cast<TEdit *>(info.fControl)) {
                edit->SetText(v);
            }
            // One row fills one control; later entries for the same field are left alone.
            return;
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridFilter.CheckPblFilter");
    }
}

void TfBaseEditGridFilter::SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter)
{
    TfBaseEditGrid::SetPblFilter(Filter, varParams, doGetAllFilter);
    // The controls are loaded after the base has stored the new filter. OnChange assigns pblFilter
    // directly and so does not come through here.
    CheckPblFilter();
}

// ---------------------------------------------------------------------------------------------------------------
// Lookups

bool TfBaseEditGridFilter::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                  const TShowOption &inShowOption, bool inSelectorWithoutClose)
{
    bool result = false;
    try {
        const bool hasRow = !inSelectedRecords.isEmpty() && !inSelectedRecords.first().isEmpty();
        const TRecordLine first = hasRow ? inSelectedRecords.first() : TRecordLine();
        // The control the lookup was opened for is taken from the first cell of the first row.
        // Without a row or a control no filter entry is touched and only the base step runs.
        TComponent *control = hasRow ? first.first().cdsControl : nullptr;
        // The shown text has to be read before the base step, which may write the new choice into
        // the control.
        if (hasRow)
            for (FilterControlInfo &info : prFilterControls)
                if (control && info.fControl == control) info.fOldDiplayValue = GetValueFromControl(info.fControl);
        result = TfBaseEditGrid::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectorWithoutClose);
        if (hasRow)
            for (FilterControlInfo &info : prFilterControls) {
                if (!control || info.fControl != control) continue;
                // The lookup asks for the display field first and the key second, so with the
                // fields "Name,Id" the key is cell 1. A control without a display field has its
                // value in cell 0.
                info.fValue =
                    first.size() > 1 && !info.fDisplayField.isEmpty() ? first[1].FieldValue : first[0].FieldValue;
                info.fOldValue = info.fValue;
                // The sender is the screen and not the control, so OnChange matches no entry and
                // does not overwrite the key just stored with the control's text.
                OnChange(this);
                break;
            }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridFilter.ProcessSelectedRecords");
    }
    return result;
}

void TfBaseEditGridFilter::DoExecuteControlSelector(int FormId, const QString &srcField, TObject *Sender,
                                                    const Variant &Filter, const Variant &RestrictFilter,
                                                    const TDefaultValues &DefVals, const QString &addFields)
{
    try {
        // A choice leads to the master being closed and opened again, so pending changes are dealt
        // with before the lookup appears. The flag lets a caller skip the question.
        if (!prIsQueryToSaveBeforeToDoTrue && !QueryToSaveBeforeToDo()) return;
        auto *control = dynamic_cast<TWinControl *>(Sender);
        if (!control) return;
        for (const FilterControlInfo &info : prFilterControls) {
            if (info.fControl != control) continue;
            // The order is fixed: the display field, the key, then the additional fields.
            // ProcessSelectedRecords relies on it when it picks the key by position.
            QString fields = info.fDisplayField.isEmpty() ? srcField : info.fDisplayField + QLatin1Char(',') + srcField;
            if (!addFields.isEmpty()) fields += QLatin1Char(',') + addFields;
            bool inSelector = false;
            TSelectionList selected;
            // The local results are not read afterwards; the choice takes effect when the records
            // reach ProcessSelectedRecords of this screen.
            GetControlSelector(FormId, fields, Filter, RestrictFilter, false, {control}, inSelector, selected, true,
                               TShowOption{so_Normal, so_SelectMulty}, DefVals, this);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridFilter.DoExecuteControlSelector");
        throw;
    }
}

// Remembers the value and the shown text as they are when the control gets the focus, as the state
// before any editing. An entry without a control is never matched, not even by a null sender.
void TfBaseEditGridFilter::OnEnter(TObject *Sender)
{
    try {
        for (FilterControlInfo &info : prFilterControls)
            if (info.fControl && info.fControl == Sender) {
                info.fOldValue = info.fValue;
                info.fOldDiplayValue = GetValueFromControl(info.fControl);
                break;
            }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGridFilter.OnEnter");
        throw;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Removing the filter

void TfBaseEditGridFilter::acRemoveFilterExecute(TObject *Sender)
{
    // Copied before the base step removes the filter, since the loop below needs its rows to know
    // which controls to empty.
    const Variant kept = pblFilter;
    TfBaseEditGrid::acRemoveFilterExecute(Sender);
    addPblFilter = Variant::Null();
    if (!nonNullArray(kept)) return;
    for (int i = 0; i < kept.Count(); ++i) {
        // The table prefix is cut off because fField holds the bare field name. The comparison
        // below is case-sensitive, unlike the one in matchFilterRow.
        const QString field = GetItemAtPos(VarToStr(element(kept[kept.LowBound() + i], 0)), QStringLiteral("."), 1);
        if (field.isEmpty()) continue;
        for (FilterControlInfo &info : prFilterControls)
            if (info.fField == field) {
                // The stored value and the control are emptied together; otherwise the next change
                // of another control could bring the removed condition back through
                // BuildTabFilter.
                info.fValue = Variant::Null();
                SetValueToControl(info.fControl, Variant::Null());
            }
    }
}

static void Initialization()
{
    RegisterFormClass<TfBaseEditGridFilter>(
        QStringLiteral("a base of the grid edit screens with filter controls: packages derive their screens from "
                       "it, it is no screen itself"));
}
// As in the plain grid unit, constructing this object hands over Initialization.
static const TUnitSection unit("uBaseEditGridFilter", Initialization);
