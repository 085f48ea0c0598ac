// TfBase: the screen's filter, sort order and find. The master is always loaded through RequestData with the
// user's filter joined to the restricting filter; the sort order travels with every load. A load the server
// refuses, or one that does not open, leaves the screen on its previous rows and filter and says so.
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/uFieldFilter.h"
#include "base/forms/uSearch.h"
#include "base/forms/uSort.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"

namespace {
using base_helpers::errorText;
using base_helpers::mainForm;
using base_helpers::messageText;
using base_helpers::THourGlass;

// The field of a data-aware control, or nullptr.
TField *controlField(TControl *c)
{
    // A null control is allowed: each cast then gives nullptr and the function falls through to
    // the end. The callers rely on this when nothing has the focus.
    if (auto *e = dynamic_cast<TDBEdit *>(c)) return e->Field();
    if (auto *b = dynamic_cast<TDBComboBox *>(c)) return b->Field();
    if (auto *m = dynamic_cast<TDBMemo *>(c)) return m->Field();
    if (auto *k = dynamic_cast<TDBCheckBox *>(c)) return k->Field();
    return nullptr;
}

QString rowField(const Variant &row)
{
    return VarIsArray(row) ? VarToStr(row[VarArrayLowBound(row)]).trimmed() : QString();
}

// The merge of a new filter into the current one: the current rows on other fields stay (joined by AND when
// they had no joiner), each once; the rows on a field of the new filter give way to the new rows.
Variant mergeFilters(const Variant &Current, const Variant &New)
{
    // When merging, a new filter that is no array changes nothing, so a Null cannot clear the
    // current filter this way; SetPblFilter without the merge can.
    if (!VarIsArray(New)) return Current;
    QSet<QString> fields;
    // Names are compared in upper case but otherwise as written: T.F and F count as two different
    // fields, and rows on both would stay side by side.
    for (int i = VarArrayLowBound(New); i <= VarArrayHighBound(New); ++i) fields.insert(rowField(New[i]).toUpper());
    TVariantArray rows;
    if (VarIsArray(Current))
        for (int i = VarArrayLowBound(Current); i <= VarArrayHighBound(Current); ++i) {
            const Variant &row = Current[i];
            if (!VarIsArray(row) || fields.contains(rowField(row).toUpper())) continue;
            TVariantArray r = row.Elements();
            // A row holds the field at 0, the value at 2 and the joiner at 3. A three-cell row
            // gets its joiner appended, since a new row will follow it. Example: current rows (A,
            // =, 1) and (B, =, 2) with the new row (B, =, 5) give (A, =, 1, AND) and (B, =, 5).
            if (r.size() > 3 && VarToStr(r[3]).trimmed().isEmpty()) r[3] = Variant(QStringLiteral("AND"));
            if (r.size() == 3) r.append(Variant(QStringLiteral("AND")));
            rows.append(Variant(r));
        }
    for (int i = VarArrayLowBound(New); i <= VarArrayHighBound(New); ++i) rows.append(New[i]);
    // Null rather than an empty array, because the screen tells by VarIsArray whether a filter is
    // set.
    return rows.isEmpty() ? Variant::Null() : Variant(rows);
}

}   // namespace

// The field the filter commands work on: the active grid's selected field, the field of the grid an in-cell
// editor belongs to, or the field of a data-aware editor.
static TField *activeFilterField(TfBase *Screen)
{
    TWinControl *active = Screen->ActiveControl();
    TField *field = nullptr;
    // The later tests override the earlier ones: a grid that is the parent of the focused control
    // replaces the focused grid's field, and a data-aware control with a field of its own wins
    // over both.
    if (auto *g = dynamic_cast<TwwDBGrid *>(active)) field = g->SelectedField();
    if (active && active->Parent())
        if (auto *g = dynamic_cast<TwwDBGrid *>(active->Parent())) field = g->SelectedField();
    if (TField *f = controlField(active)) field = f;
    // Only when no control at all has the focus does the first grid on the master stand in. With
    // the focus on some other control the result stays nullptr, and the caller asks the user to
    // select a field.
    if (!field && !active && Screen->cdsMaster && Screen->cdsMaster->Active())
        for (int i = 0; i < Screen->ComponentCount(); ++i)
            if (auto *g = dynamic_cast<TwwDBGrid *>(Screen->Components(i)); g && g->DataSet() == Screen->cdsMaster) {
                field = g->SelectedField();
                break;
            }
    return field;
}

void TfBase::acFieldFilterExecute(TObject *)
{
    try {
        // Applying a filter reloads the master, so unsaved changes are settled before the dialog
        // is built.
        if (!QueryToSaveBeforeToDo()) return;
        TField *field = activeFilterField(this);
        if (!field) {
            MessageDlgEx(messageText("err_selectField", QStringLiteral("Моля, изберете поле.")), mtInformation,
                         MsgButtons({mbOK}), HelpContext());
            return;
        }
        if (!(field->Tag() & ftbFilterable)) {
            MessageDlgEx(messageText("err_NotFilterableField", QStringLiteral("По това поле не може да се филтрира.")),
                         mtInformation, MsgButtons({mbOK}), HelpContext());
            return;
        }
        auto *dlg = New<TfFilterFields>(this);
        dlg->Fld = field;
        // value(0) gives a default entry when the screen has no datasets, so descr is then no
        // array and the lookup below is skipped.
        const Variant descr = pblUsedCDS.value(0).vFieldsDescr;
        const int row = EncodeFieldIndexFromTag(field->Tag());
        // The index from the tag counts from 0 and is shifted by the array's lower bound. With
        // bounds 0 to 4 an index of 4 is taken, while 5 or a negative one leaves FldDescr unset.
        if (VarIsArray(descr) && row >= 0 && VarArrayLowBound(descr) + row <= VarArrayHighBound(descr))
            dlg->FldDescr = descr[VarArrayLowBound(descr) + row];
        dlg->FldValue = field->DisplayText();
        dlg->SetCaption(field->DisplayLabel());
        dlg->cbxFilterFields->SetText(field->DisplayLabel());
        // An empty master has no current value to propose, so the value of the first filter row on
        // this field is offered instead, letting the user correct a condition that found nothing.
        // Rows are matched by the field's origin, or by its name when it has none.
        if (cdsMaster && cdsMaster->IsEmpty() && VarIsArray(pblFilter))
            for (int i = VarArrayLowBound(pblFilter); i <= VarArrayHighBound(pblFilter); ++i)
                if (rowField(pblFilter[i])
                        .compare(field->Origin().isEmpty() ? field->FieldName() : field->Origin(),
                                 Qt::CaseInsensitive) == 0) {
                    const Variant &r = pblFilter[i];
                    dlg->FldValue = VarToStr(r[VarArrayLowBound(r) + 2]);
                    break;
                }
        dlg->acLocalTableAction = acTableFilter;
        dlg->cdsLocal = cdsMaster;
        dlg->OleFieldDescr = descr;
        dlg->DoShowFieldFilter();
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        TELException(errorText(e), "TfBase.acFieldFilterExecute");
    }
}

void TfBase::SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter)
{
    THourGlass wait;
    try {
        // With doGetAllFilter the new rows are merged into the current filter; otherwise they
        // replace it whole. The result stays in newFilter until its rows are open, so pblFilter
        // can still serve as the way back.
        const Variant newFilter = doGetAllFilter ? mergeFilters(pblFilter, Filter) : Filter;
        pblParams = GetAllParams(pblParams, varParams);
        TIncClientDataSet *master =
            pblUsedCDS.isEmpty() ? nullptr : dynamic_cast<TIncClientDataSet *>(pblUsedCDS[0].CDS);
        if (!master || !DM || !DM->ServerCalls()) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        // Fails in two ways: a refusal returns false before the dataset is touched, so the old
        // rows are still there, while a failed Open throws after Close and leaves the master
        // closed. The fetch state is reset between Close and Open so that reading begins anew, and
        // clearing TagsFetched marks the field tags as not yet fetched. The restricting filter is
        // joined for the request only and never gets into pblFilter.
        auto load = [&](const Variant &filter) {
            Variant descr;
            if (DM->ServerCalls()->RequestData(pblForm_Id, 0, pblUsedCDS[0].ProviderName,
                                               GetAllFilter(filter, pblRestrictFilter), pblSortOrder, pblParams, descr,
                                               1) != 0)
                return false;
            pblUsedCDS[0].vFieldsDescr = descr;
            master->Close();
            pblUsedCDS[0].TagsFetched = false;
            master->ResetIncrementalFetch();
            master->Open();
            return true;
        };
        bool applied = false;
        QString failure;
        try {
            applied = load(newFilter);
        } catch (const std::exception &e) {
            failure = errorText(e);
        }
        if (!applied) {
            // The server refused the filter or its rows did not open: back to the rows of the filter before.
            if (!failure.isEmpty()) {
                TELException(failure, "fBase.SetPblFilter");
                if (!master->Active()) load(pblFilter);
            }
            MessageDlgEx(messageText("err_FilterNotApplied",
                                     QStringLiteral("Филтърът не може да бъде приложен: сървърът не прие "
                                                    "условието. Данните и филтърът остават както бяха.")),
                         mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        pblFiltered = true;
        pblFilter = newFilter;
        // Cleared before the call, so the form properties are set once, after the first filter
        // that was applied successfully.
        if (prvHasRuntimeParameter) {
            prvHasRuntimeParameter = false;
            SetFormProperties();
        }
        // With no master record to move to, the detail step is called directly, so that the
        // details are brought in line with the empty result.
        if (master->IsEmpty()) acGetDetailsExecute(this);
        UpdateActionState();
        if (IMainFormIntf *main = mainForm()) main->SetFilterIndicator(VarIsArray(pblFilter));
    } catch (const std::exception &e) {
        TELException(errorText(e), "fBase.SetPblFilter");
        // Errors caught here, such as a missing connection, reach the caller as well; a refused
        // filter only shows its message and returns normally.
        throw;
    }
}

void TfBase::acRemoveFilterExecute(TObject *)
{
    THourGlass wait;
    try {
        pblFilter = Variant::Null();
        pblFiltered = false;
        pblSorted = false;
        if (!QueryToSaveBeforeToDo()) throw EAbort(QStringLiteral("Operation aborted"));
        TIncClientDataSet *master =
            pblUsedCDS.isEmpty() ? nullptr : dynamic_cast<TIncClientDataSet *>(pblUsedCDS[0].CDS);
        if (!master || !DM || !DM->ServerCalls()) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        Variant descr;
        // Only the restricting filter is sent, so the user's conditions drop out while the
        // screen's own restriction and the sort order stay in force.
        if (DM->ServerCalls()->RequestData(pblForm_Id, 0, pblUsedCDS[0].ProviderName, pblRestrictFilter, pblSortOrder,
                                           pblParams, descr, 0) == 0) {
            master->Close();
            pblUsedCDS[0].TagsFetched = false;
            master->ResetIncrementalFetch();
            master->Open();
        }
        UpdateActionState();
        if (IMainFormIntf *main = mainForm()) main->SetFilterIndicator(false);
    } catch (const std::exception &e) {
        acRefresh->Execute();
        TELException(errorText(e), "fBase.acRemoveFilterExecute");
        // An abort, such as the one raised above when the pending changes are not settled, goes on
        // to the caller; other errors end here once logged.
        if (dynamic_cast<const EAbort *>(&e)) throw;
    }
}

void TfBase::acSortExecute(TObject *)
{
    auto *dlg = New<TfSort>(this);
    try {
        if (QueryToSaveBeforeToDo()) {
            QString order = pblSortOrder;
            if (dlg->ShowSortForm(cdsMaster, order) == mrOk) {
                // A local index, as set by a click on a grid title, would hide the order the
                // server delivers, so it is taken off first.
                if (cdsMaster) cdsMaster->SetIndexFieldNames(QString());
                pblSortOrder = order;
                THourGlass wait;
                TIncClientDataSet *master =
                    pblUsedCDS.isEmpty() ? nullptr : dynamic_cast<TIncClientDataSet *>(pblUsedCDS[0].CDS);
                if (master && DM && DM->ServerCalls()) {
                    // The controls are disabled for the request alone. The catch enables them
                    // again before passing the error on, as disabling is counted and a missed
                    // EnableControls would leave the grid frozen.
                    master->DisableControls();
                    Variant descr;
                    int result = -1;
                    try {
                        result = DM->ServerCalls()->RequestData(pblForm_Id, 0, pblUsedCDS[0].ProviderName,
                                                                GetAllFilter(pblFilter, pblRestrictFilter),
                                                                pblSortOrder, pblParams, descr, 0);
                    } catch (...) {
                        master->EnableControls();
                        throw;
                    }
                    master->EnableControls();
                    // Result 0 means the server took the order; the rows themselves are reloaded
                    // by the refresh action, not here.
                    if (result == 0) {
                        acRefresh->Execute();
                        Application()->ProcessMessages();
                    } else {
                        MessageDlgEx(messageText("err_SortNotApplied",
                                                 QStringLiteral("Сървърът не прие подредбата; редовете "
                                                                "остават в досегашния ред.")),
                                     mtError, MsgButtons({mbOK}), HelpContext());
                    }
                }
                pblSorted = true;
            } else {
                pblSortOrder = order;
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.acSortExecute");
    }
    // Placed after the catch, so the dialog is freed after a cancel and after a logged error too.
    FreeComponentNow(dlg);
}

void TfBase::FindDialogExecute(const QString &Text)
{
    // The search target is the focused grid, else the field of the focused data-aware control,
    // else the grid named dbgMaster. A screen offering none of these does nothing.
    TWinControl *active = ActiveControl();
    TwwDBGrid *grid = dynamic_cast<TwwDBGrid *>(active);
    TField *field = grid ? nullptr : controlField(active);
    if (!grid && !field) grid = dynamic_cast<TwwDBGrid *>(FindComponent(QStringLiteral("dbgMaster")));
    if (!grid && !field) return;
    auto *dlg = New<TfSearch>(this);
    try {
        // The dialog works on a local copy, so the caller's text is not changed.
        QString value = Text;
        if (grid)
            dlg->ShowSearchForm(grid, value);
        else
            dlg->ShowSearchFormNoGrid(field->DataSet(), field, value);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.FindDialogExecute");
    }
    FreeComponentNow(dlg);
}

void TfBase::GridTitleButtonClick(TObject *Sender, const QString &AFieldName)
{
    auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
    auto *ds = grid ? dynamic_cast<TClientDataSet *>(grid->DataSet()) : nullptr;
    // Sorting by title works on the client: the server is not asked and pblSortOrder keeps its
    // value. A grid without an open client dataset is left alone.
    if (!ds || !ds->Active()) return;
    THourGlass wait;
    ds->DisableControls();
    const int packets = ds->PacketRecords();
    try {
        TField *field = ds->FindField(AFieldName);
        // Calculated and lookup fields cannot carry a client index. For them the order stays as it
        // was, but the cursor still goes to the first row and the clicked column is selected.
        if (field && (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc)) {
            // The aggregates are taken off while the index changes and put back with their footers.
            QList<QPair<QString, QString>> aggregates;
            // Names and expressions are copied out because Clear destroys the aggregate objects.
            for (int i = 0; i < ds->Aggregates().Count(); ++i)
                aggregates.append({ds->Aggregates()[i]->AggregateName(), ds->Aggregates()[i]->Expression()});
            ds->Aggregates().Clear();
            ds->SetPacketRecords(0);   // only the records already fetched
            ds->SetIndexFieldNames(AFieldName);
            for (const auto &a : aggregates) {
                TAggregate *agg = ds->Aggregates().Add();
                agg->SetAggregateName(a.first);
                agg->SetExpression(a.second);
                agg->SetActive(true);
            }
            // Must come before the footers are read, since inactive aggregates have no value. With
            // none to restore, the earlier setting is kept.
            ds->SetAggregatesActive(!aggregates.isEmpty() || ds->AggregatesActive());
            for (const auto &a : aggregates) {
                const Variant v = ds->Aggregates().Find(a.first)->Value();
                grid->SetFooterValue(a.first.mid(3), VarIsNull(v) ? QStringLiteral("|-|") : VarToStr(v));
            }
        }
        ds->SetPacketRecords(packets);
        ds->First();
        if (field) grid->SetSelectedIndex(grid->ColumnIndex(field->FieldName()));
    } catch (const std::exception &e) {
        // The packet size may still be 0 when an error strikes, which would keep further rows from
        // being fetched, so it is restored on this path too.
        ds->SetPacketRecords(packets);
        TELException(errorText(e), "TfBase.GridTitleButtonClick");
    }
    ds->EnableControls();
}
