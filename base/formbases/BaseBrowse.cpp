/*
 * Implements the base list screen: a grid over cdsMaster with footer expressions, printing,
 * deletion, the choosing of rows for an owner, and a record screen opened under the next form id.
 * The declaration lays out the controls and ties their events to the handlers, while pblShowOption
 * decides what may be edited, what OK does and how the record screen opens. The footer expressions
 * live in slAggregates, as field name and formula. They are read from the settings XML, turned
 * into dataset aggregates when cdsMaster opens, shown in the grid's footer, and saved before the
 * list is freed in FormDestroy.
 */
#include "base/formbases/BaseBrowse.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/GridRoutines.h"
#include "base/forms/Packages.h"
#include "base/print/uPrintSetup.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include <QtXml/QDomDocument>

// The caption line, the grid on its one page, the buttons under it, the footer actions in the grid's menu and in
// pmFuncs. The grid marks rows with Shift and Ctrl and keeps its rows read-only until a column of a selector field
// is entered in a list that may be edited.
static const TScreenDeclaration BrowseDeclaration(typeid(TfBaseBrowse), R"~(
set self Width=760 Height=480
object pTopInfo: TPanel Align=alTop Height=25
object lbTopInfo: TLabel in pTopInfo Align=alClient
object pGlobalHolder: TPanel Align=alClient
object pButtons: TPanel in pGlobalHolder Align=alBottom Height=32
object btnHelp: TAdvGlowButton in pButtons Caption="Помощ" Align=alRight Width=90 Action=acHelp
object btnCancel: TAdvGlowButton in pButtons Caption="Отказ" Align=alRight Width=90 Cancel=true
object btnOK: TAdvGlowButton in pButtons Caption="&Ok" Align=alRight Width=90
on btnOK.OnClick btnOKClick
on btnCancel.OnClick btnCancelClick
object pGridHolder: TPageControl in pGlobalHolder Align=alClient
tab pGridHolder tsMaster "tsMaster"
object dbgMaster: TwwDBGrid in tsMaster Align=alClient DataSource=dsMaster MultiSelect=true ReadOnly=true
on dbgMaster.OnColEnter dbgMasterColEnter
on dbgMaster.OnDblClick dbgMasterDblClick
on dbgMaster.OnKeyDown dbgMasterKeyDown
on dbgMaster.OnDataComplete dbgMasterUpdateFooter
on cdsMaster.AfterOpen cdsMasterAfterOpen
on cdsMaster.AfterScroll cdsMasterAfterScroll
object acAggFunction: TAction in AcListBase Caption="Функция..."
object acRemoveFunc: TAction in AcListBase Caption="Махни израза"
object acRemoveAllFunc: TAction in AcListBase Caption="Махни всички изрази"
object acPrintGrid: TAction in AcListBase Caption="Печат"
on acAggFunction.OnExecute acAggFunctionExecute
on acRemoveFunc.OnExecute acRemoveFuncExecute
on acRemoveAllFunc.OnExecute acRemoveAllFuncExecute
on acPrintGrid.OnExecute acPrintGridExecute
object miGridPrint: TMenuItem in pupGrid Action=acPrintGrid Caption="Печат"
object miGridSeparator: TMenuItem in pupGrid Caption="-"
object miGridAggFunction: TMenuItem in pupGrid Action=acAggFunction Caption="Функция..."
object miGridRemoveFunc: TMenuItem in pupGrid Action=acRemoveFunc Caption="Махни израза"
object miGridRemoveAllFunc: TMenuItem in pupGrid Action=acRemoveAllFunc Caption="Махни всички изрази"
object pmFuncs: TPopupMenu
object miAggFunction: TMenuItem in pmFuncs Action=acAggFunction Caption="Функция..."
object miRemoveFunc: TMenuItem in pmFuncs Action=acRemoveFunc Caption="Махни израза"
object miRemoveAllFunc: TMenuItem in pmFuncs Action=acRemoveAllFunc Caption="Махни всички изрази"
)~",
                                                  {
#define H(m) SCREEN_HANDLER(TfBaseBrowse, m)
                                                      H(FormCreate),
                                                      H(FormShow),
                                                      H(FormActivate),
                                                      H(FormClose),
                                                      H(FormDestroy),
                                                      H(btnOKClick),
                                                      H(btnCancelClick),
                                                      H(dbgMasterColEnter),
                                                      H(dbgMasterDblClick),
                                                      H(dbgMasterKeyDown),
                                                      H(dbgMasterUpdateFooter),
                                                      H(cdsMasterAfterOpen),
                                                      H(cdsMasterAfterScroll),
                                                      H(acInsertRecordExecute),
                                                      H(acEditRecordExecute),
                                                      H(acDeleteRecordExecute),
                                                      H(acImportExecute),
                                                      H(acSelectExecute),
                                                      H(acAggFunctionExecute),
                                                      H(acRemoveFuncExecute),
                                                      H(acRemoveAllFuncExecute),
                                                      H(acPrintGridExecute),
#undef H
                                                  });

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

// The name of the expressions within the screen's settings node. GetFormSettings and
// SaveAggregates must agree on it.
const QString kAggregateExprs = QStringLiteral("AggregateExprs");
// Shown when an expression has no aggregate or a null result. A removed expression gets an empty
// footer instead, see ClearFooter.
const QString kNullFooter = QStringLiteral("|-|");
// Entries whose names start with this and "_" are not for the master grid: the open and footer
// handlers pass over them, yet they stay in slAggregates and are saved with the rest.
const QString kLinesGrid = QStringLiteral("dbgDetails");

// Loops until Find returns nothing, so several aggregates of the same name are all removed. A null
// dataset is accepted.
void dropAggregate(TClientDataSet *DataSet, const QString &Name)
{
    if (!DataSet) return;
    while (TAggregate *a = DataSet->Aggregates().Find(Name)) DataSet->Aggregates().Remove(a);
}

// The part of an entry's name before the first "_".
QString firstPart(const QString &Name)
{
    // "dbgDetails_Total" gives "dbgDetails"; a name without "_" comes back whole.
    const int sep = int(Name.indexOf(QLatin1Char('_')));
    return sep < 0 ? Name : Name.left(sep);
}

// The modes in which a double click takes the row. kSelection adds preview and edit, where only
// the OK button runs acSelect.
constexpr std::initializer_list<ShowOption> kChoosing = {so_SelectSingle, so_SelectMulty, so_SelectNew};
constexpr std::initializer_list<ShowOption> kSelection = {so_SelectSingle, so_SelectMulty, so_SelectNew,
                                                          so_SelectPreview, so_SelectEdit};
}

TfBaseBrowse::~TfBaseBrowse()
{
    // FormDestroy sets the pointer to null after freeing the list, so this frees it only when that
    // handler has not done so.
    delete slAggregates;
}

bool TfBaseBrowse::InChoosingMode() const
{
    return pblShowOption.ContainsAny(kChoosing);
}

bool TfBaseBrowse::InAnySelectionMode() const
{
    return pblShowOption.ContainsAny(kSelection);
}

// ---------------------------------------------------------------------------------------------------------------
// Creation, showing, closing

void TfBaseBrowse::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    // The list must exist before GetFormSettings, which loads no expressions without it. The test
    // keeps the entries if the handler runs again.
    if (!slAggregates) slAggregates = new TStringList;
    slAggregates->SetDelimiter(QLatin1Char(';'));
    // Editing stays off until FormShow applies the show options.
    if (dsMaster) dsMaster->SetAutoEdit(false);
    if (dbgMaster) dbgMaster->SetShowFooter(true);
    if (lbTopInfo) lbTopInfo->SetAlignment(taCenter);
    // The grid's page is the only one: no tab is shown for it.
    if (tsMaster) tsMaster->SetTabVisible(false);
}

void TfBaseBrowse::GetFormSettings()
{
    TfBase::GetFormSettings();
    // Without the list or the settings document the screen simply has no stored expressions. A
    // failure while reading is logged and does not stop the screen from opening.
    if (!slAggregates) return;
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml) return;
    try {
        TStringList list;
        GetNodeFromXml(xml, FormSettingsNodeName(), list, false);
        // The node is read as name=value lines, and the one value under AggregateExprs holds all
        // the expressions in text form.
        AggregateExprsFromText(*slAggregates, list.Values(kAggregateExprs));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseBrowse.GetFormSettings");
    }
}

void TfBaseBrowse::FormShow(TObject *Sender)
{
    TfBase::FormShow(Sender);
    // The base handler runs first; if the screen is marked closed after it, the controls are left
    // as they are.
    if (prvClosed) return;
    // The grid edits only where the list may be edited (so_AllowEdit), and then only its selector columns
    // (dbgMasterColEnter); a read-only grid keeps typing for the search.
    if (dsMaster) dsMaster->SetAutoEdit(pblShowOption.Contains(so_AllowEdit));
    if (dbgMaster) dbgMaster->SetReadOnly(!pblShowOption.Contains(so_AllowEdit));
    // In these modes btnOKClick runs acSelect, so the caption says that it selects.
    if (btnOK && InAnySelectionMode()) btnOK->SetCaption(messageText("str_Select", QStringLiteral("Избор")));
    if (lbTopInfo) lbTopInfo->SetCaption(prtFormCaption);
}

void TfBaseBrowse::FormActivate(TObject *Sender)
{
    TfBase::FormActivate(Sender);
    if (dbgMaster && dbgMaster->CanFocus()) dbgMaster->SetFocus();
}

void TfBaseBrowse::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBase::FormClose(Sender, Action);
}

void TfBaseBrowse::SaveAggregates()
{
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    // A screen with form id 0 saves no expressions.
    if (!slAggregates || !xml || pblForm_Id == 0) return;
    TStringList line;
    // The line is built for an empty list too, so the removal of the last expression also reaches
    // the settings.
    line.Add(kAggregateExprs + QLatin1Char('=') + AggregateExprsToText(*slAggregates) + QLatin1Char(' '));
    SaveNodeToXml(xml, FormSettingsNodeName(), line, false);
}

void TfBaseBrowse::FormDestroy(TObject *Sender)
{
    // Saving has to come before the delete. Its failure is only logged, so the list is still freed
    // and the base handler still runs.
    if (slAggregates) {
        try {
            SaveAggregates();
        } catch (const std::exception &e) {
            TELException(errorText(e), "TfBaseBrowse.FormDestroy");
        }
        delete slAggregates;
        // Handlers that test slAggregates, such as cdsMasterAfterOpen and dbgMasterUpdateFooter,
        // return early if they are called after this.
        slAggregates = nullptr;
    }
    TfBase::FormDestroy(Sender);
}

// ---------------------------------------------------------------------------------------------------------------
// Grid

void TfBaseBrowse::dbgMasterColEnter(TObject *Sender)
{
    TfBase::DBG_ColEnter(Sender);
    auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
    if (!grid) return;
    // ftbSelector is tested as a bit, so the Tag may carry other bits as well. AutoEdit stands for
    // so_AllowEdit here, as FormShow set it from that option. With no selected field the grid
    // becomes read-only.
    TField *field = grid->SelectedField();
    // Selector columns are edited in place in a list that may be edited; every other column stays read-only.
    grid->SetReadOnly(!(field && (field->Tag() & ftbSelector) && dsMaster && dsMaster->AutoEdit()));
}

void TfBaseBrowse::DBG_ColEnter(TObject *Sender)
{
    TfBase::DBG_ColEnter(Sender);
}

void TfBaseBrowse::dbgMasterKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (Key == VK_DELETE && (Shift & ssCtrl)) {
        // Clearing the key and returning also keep Ctrl+Delete from the common key handling below.
        Key = 0;   // the grid never deletes a row by itself
        return;
    }
    // The common grid keys: arrows clear the marks, Shift with Up or Down marks.
    DBGridKeyDown(Sender, Key, Shift);
}

void TfBaseBrowse::dbgMasterDblClick(TObject *)
{
    // In the preview and edit selection modes a double click does nothing, although OK still
    // selects there.
    if (InChoosingMode()) acSelect->Execute();
}

void TfBaseBrowse::cdsMasterAfterOpen(TDataSet *)
{
    // Recreates the footer aggregates at each opening. An entry Amount with the formula
    // Sum(Amount) becomes the aggregate aggAmount, and the same "agg" prefix is used wherever an
    // aggregate is looked up or dropped.
    if (!cdsMaster || !slAggregates) return;
    try {
        cdsMaster->SetAggregatesActive(true);
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = slAggregates->Names(i);
            if (firstPart(name) == kLinesGrid) continue;
            // The dataset may still hold the aggregate from an earlier opening, so it is dropped
            // before it is created again.
            dropAggregate(cdsMaster, QStringLiteral("agg") + name);
            CreateDynamicAggregate(cdsMaster, QStringLiteral("agg") + name, slAggregates->ValueFromIndex(i));
        }
    } catch (const std::exception &e) {
        // The first formula that raises ends the loop, so the entries after it get no aggregate in
        // this opening. The grid view and the footer below are handled all the same.
        TELException(errorText(e), "TfBaseBrowse.cdsMasterAfterOpen");
    }
    if (dbgMaster) DoLoadGridView(dbgMaster);
    dbgMasterUpdateFooter(dbgMaster);
}

void TfBaseBrowse::cdsMasterAfterScroll(TDataSet *)
{
    dbgMasterUpdateFooter(dbgMaster);
}

void TfBaseBrowse::dbgMasterUpdateFooter(TObject *)
{
    try {
        // With no aggregates at all the footer is left untouched, which is why the remove actions
        // clear its cells themselves.
        if (!cdsMaster || !dbgMaster || !slAggregates || cdsMaster->Aggregates().Count() == 0) return;
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = slAggregates->Names(i);
            if (firstPart(name) == kLinesGrid) continue;
            // The entry's name serves twice: with the prefix it finds the aggregate, and bare it
            // names the grid column whose footer is set.
            TAggregate *agg = cdsMaster->Aggregates().Find(QStringLiteral("agg") + name);
            const Variant value = agg ? agg->Value() : Variant::Null();
            dbgMaster->SetFooterValue(name, VarIsNull(value) ? kNullFooter : VarToStr(value));
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseBrowse.dbgMasterUpdateFooter");
    }
}

void TfBaseBrowse::RefreshGrid()
{
    TfBase::RefreshGrid();
    if (!dbgMaster) return;
    // The former state is remembered, so a grid that was hidden before the refresh stays hidden
    // after it.
    const bool shown = dbgMaster->Visible();
    dbgMaster->SetVisible(false);
    dbgMaster->NotifyChanged(pcData);
    dbgMaster->SetVisible(shown);
}

void TfBaseBrowse::InitGridColumns()
{
    TfBase::InitGridColumns();
    if (!dbgMaster) return;
    dbgMaster->NotifyChanged(pcData);
    // Keep this after the notification, so the view is applied to the grid as the notification
    // leaves it.
    DoLoadGridView(dbgMaster);
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons

void TfBaseBrowse::btnOKClick(TObject *)
{
    // Selection comes before the modal test, because acSelectExecute hands the rows over and does
    // its own closing. Setting mrOk here instead would end a modal list without handing anything
    // on.
    if (InAnySelectionMode())
        acSelect->Execute();
    else if (pblShowOption.Contains(so_ShowModal))
        SetModalResult(mrOk);
    else
        Close();
}

void TfBaseBrowse::btnCancelClick(TObject *)
{
    if (pblShowOption.Contains(so_ShowModal))
        SetModalResult(mrCancel);
    else
        Close();
}

// ---------------------------------------------------------------------------------------------------------------
// Rights of the list and what a selector hands to it

bool TfBaseBrowse::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // Only the first flag that is set gets an answer, in the order edit, delete, insert: a call
    // with both CheckEdit and CheckDelete reports the edit right alone. With no flag set the
    // answer is false.
    if (CheckEdit) return pblShowOption.Contains(so_AllowEdit);
    if (CheckDelete) return pblShowOption.Contains(so_AllowDelete);
    if (CheckInsert) return pblShowOption.Contains(so_AllowInsert);
    return false;
}

bool TfBaseBrowse::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                          bool inSelectWithoutClose)
{
    // Rows handed over by a selector are refused with false before the base sees them when the
    // list cannot take records.
    if (!CanProcessRecords()) return false;
    return TfBase::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectWithoutClose);
}

// ---------------------------------------------------------------------------------------------------------------
// Choosing

void TfBaseBrowse::acSelectExecute(TObject *Sender)
{
    // Without so_SelectMulty the base does the choosing. The code below builds one record line for
    // each marked row.
    if (!pblShowOption.Contains(so_SelectMulty)) {
        TfBase::acSelectExecute(Sender);
        return;
    }
    try {
        if (!cdsMaster || !dbgMaster || !cdsMaster->Active()) return;
        // With nothing marked, the current row is marked and counts as the choice.
        if (dbgMaster->SelectedCount() == 0 && !cdsMaster->IsEmpty()) dbgMaster->SelectRecord();
        const int marks = dbgMaster->SelectedCount();
        if (marks == 0) return;   // an empty list hands nothing over and stays open
        // The list states which fields the receiver wants. If it is empty, one line without fields
        // is added, so the receiver still gets one line per mark.
        if (pblSelectedRecords.isEmpty()) pblSelectedRecords.append(TRecordLine());
        // Copied by value, because the list changes below. With 3 marks and 1 line, two copies are
        // appended; with 1 mark and 3 lines, the last two are removed. Every line then asks for
        // the fields of the first.
        const TRecordLine pattern = pblSelectedRecords.first();
        while (pblSelectedRecords.size() > marks) pblSelectedRecords.removeLast();
        while (pblSelectedRecords.size() < marks) pblSelectedRecords.append(pattern);
        for (int i = 0; i < marks; ++i) {
            // This moves the list's own cursor, which ends on the last marked row.
            cdsMaster->GotoBookmark(dbgMaster->SelectedBookmark(i));
            for (TFieldSet &fs : pblSelectedRecords[i]) {
                // This name asks for no column: it yields the provider name of the dataset that
                // CDSIndex points to.
                if (fs.FieldName == QLatin1String("#TABLENAME#"))
                    fs.FieldValue = Variant(pblUsedCDS.value(fs.CDSIndex).ProviderName);
                else
                    fs.FieldValue = cdsMaster->FieldByName(fs.FieldName)->Value();   // a missing field raises
            }
        }
        // Only the first interface the owner supports is called, so the order matters for an owner
        // with several. IBaseIntf alone is told whether the list stays open. If none matches, the
        // rows go nowhere, but the closing below still happens.
        TComponent *owner = Owner();
        if (auto *base = Supports<IBaseIntf>(owner))
            base->ProcessSelectedRecords(pblSelectedRecords, pblShowOption, pblSelectWithoutClose);
        else if (auto *table = Supports<ITableFilterIntf>(owner))
            table->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
        else if (auto *field = Supports<IFieldFilterIntf>(owner))
            field->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
        else if (auto *user = Supports<IUsingSelectorIntf>(owner))
            user->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
        else if (auto *process = Supports<IProcessRecordIntf>(owner))
            process->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
        if (!pblSelectWithoutClose) {
            // The modal result is enough to end a modal list; a list shown without a modal loop
            // has to be closed explicitly.
            SetModalResult(mrOk);
            if (!Modal()) Close();
        }
    } catch (const std::exception &e) {
        // A failure before the closing step, such as a wanted field that the list lacks, leaves
        // the screen open with the message shown.
        TELException(errorText(e), "TfBaseBrowse.acSelectExecute");
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The record screen (FormID + 1)

Variant TfBaseBrowse::NoRowsFilter()
{
    // The condition 1 = 2 never holds, so the record screen opens without existing rows.
    return FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(2));
}

// Null means that there is no current row to point to: no dataset, a closed or empty one, or no ID
// field. Editing stops on it, while importing passes it on.
Variant TfBaseBrowse::CurrentIdFilter() const
{
    TField *id = cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() ? cdsMaster->FindField(QStringLiteral("ID"))
                                                                           : nullptr;
    if (!id) return Variant::Null();
    // The origin is preferred because it can name the table as well: with the origin Docs.ID the
    // filter compares Docs.ID and not a bare ID, which a query over several tables could find
    // ambiguous.
    const QString origin = id->Origin().isEmpty() ? id->FieldName() : id->Origin();
    return FilterRows().Where(origin, QStringLiteral("="), Variant(id->AsString()));
}

int TfBaseBrowse::OpenRecordScreen(const TShowOption &Options, const Variant &Filter, TSelectionList &Selection,
                                   TComponent *Owner, TCustomForm *FormCaller)
{
    // The record screen's id is tied to the list's by this + 1: list 500 opens 501. The default
    // values go along on every call, for editing and importing too.
    return RequestForm(pblForm_Id + 1, Options, Filter, Variant::Null(), Variant::Null(), &Selection, pblDefaultValues,
                       Owner, FormCaller);
}

void TfBaseBrowse::acInsertRecordExecute(TObject *Sender)
{
    TfBase::acInsertRecordExecute(Sender);
    try {
        // Without an Id field no record screen is opened. The field is looked up in the dataset
        // and not in a row, so an empty list passes the test.
        const bool hasId = cdsMaster && cdsMaster->FindField(QStringLiteral("Id"));
        if (pblShowOption.Contains(so_SelectNew)) {
            if (hasId) {
                // The record screen takes the list's place here: it gets the list's owner, caller
                // and selected records, so the new record is meant for whoever asked the list. The
                // list then closes, even if no record screen was opened.
                TComponent *owner = pblFormOwner;
                TCustomForm *caller = Caller;
                OpenRecordScreen(TShowOption{so_SelectNew}, NoRowsFilter(), pblSelectedRecords, owner, caller);
            }
            Close();
        } else if (hasId) {
            // For a plain new record the list itself is owner and caller, and there is nothing to
            // hand back.
            TSelectionList none;
            OpenRecordScreen(TShowOption{so_NewRecord}, NoRowsFilter(), none, this, this);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseBrowse.acInsertRecordExecute");
    }
}

void TfBaseBrowse::acEditRecordExecute(TObject *Sender)
{
    TfBase::acEditRecordExecute(Sender);
    try {
        const Variant filter = CurrentIdFilter();
        // Without a current row there is nothing to edit, and the action ends silently.
        if (VarIsNull(filter)) return;
        TSelectionList none;
        // A list opened to select a single row asks for so_SelectEdit; every other list asks for
        // so_EditRecord.
        OpenRecordScreen(pblShowOption.Contains(so_SelectSingle) ? TShowOption{so_SelectEdit}
                                                                 : TShowOption{so_EditRecord},
                         filter, none, this, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseBrowse.acEditRecordExecute");
    }
}

void TfBaseBrowse::acImportExecute(TObject *Sender)
{
    TfBase::acImportExecute(Sender);
    try {
        TSelectionList none;
        // The filter is not tested for Null, so an import can start from an empty list.
        OpenRecordScreen(TShowOption{so_ImportData, so_StartImport}, CurrentIdFilter(), none, this, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseBrowse.acImportExecute");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Delete

void TfBaseBrowse::DeleteMarkedRows(const char *ProcName, const std::function<bool()> &Keep)
{
    // Works on the first used dataset, with the marks of dbgMaster. Despite its name, Keep returns
    // true to let the deletion go ahead. It is asked with the dataset already on the row in
    // question, and an empty Keep lets every row be deleted.
    TClientDataSet *master = pblUsedCDS.value(0).CDS;
    if (!master || !dbgMaster) return;
    // Paired with EnableControls after the catch block, so a std::exception does not leave the
    // controls disabled.
    master->DisableControls();
    try {
        const int marks = dbgMaster->SelectedCount();
        // With no marks the current row is deleted; with marks only the marked rows are, whether
        // or not the current one is among them.
        if (marks == 0 && master->Active() && !master->IsEmpty()) {
            if (!Keep || Keep()) master->Delete();
        } else if (marks > 0) {
            // The bookmarks are collected before the first deletion, because deleting rows can
            // change the grid's marks while they are being read.
            QList<TBookmark> rows;
            for (int i = 0; i < marks; ++i) rows.append(dbgMaster->SelectedBookmark(i));
            for (const TBookmark &b : rows) {
                if (!master->BookmarkValid(b)) continue;
                master->GotoBookmark(b);
                if (!Keep || Keep()) master->Delete();
            }
        }
        // Until now the deletions exist only in the dataset's change log. They go to the server in
        // one call, and if Keep refused every row nothing is sent.
        if (master->ChangeCount() > 0) {
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
            // The packet is an array of pairs of provider name and delta, here with a single pair.
            const Variant packet = VarArrayOf({VarArrayOf({Variant(pblUsedCDS[0].ProviderName), master->Delta()})});
            if (server->UpdateClientData(packet, Variant::Null()) != 0) {
                // The refresh shows the rows again; the user is told why they are still there.
                const QString msg = messageText("err_DeleteRefusedByServer",
                                                QStringLiteral("Сървърът не прие изтриването; записът остава.")) +
                    base_helpers::saveRefusalReason(server);
                TELException(msg, ProcName);
                MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
            }
        }
        // Runs after success and refusal alike. It empties the change log, which locally brings
        // the deleted rows back, so the refresh must follow to show what the server really holds.
        master->CancelUpdates();
        UpdateActionState();
        acRefresh->Execute();
        // The marks may point to rows that are gone, and a later deletion would start from them.
        dbgMaster->UnselectAll();
        RefreshGrid();
    } catch (const std::exception &e) {
        TELException(errorText(e), ProcName);
        // Undoes the pending deletions, so that they are not sent along with a later update.
        if (master->ChangeCount() > 0) master->CancelUpdates();
    }
    master->EnableControls();
    if (CanFocus()) SetFocus();
    if (dbgMaster->CanFocus()) dbgMaster->SetFocus();
}

void TfBaseBrowse::acDeleteRecordExecute(TObject *Sender)
{
    TfBase::acDeleteRecordExecute(Sender);
    // The empty Keep means that no row is asked about; a derived list can call DeleteMarkedRows
    // with a condition of its own.
    DeleteMarkedRows("TfBaseBrowse.acDeleteRecordExecute", {});
}

// ---------------------------------------------------------------------------------------------------------------
// Footer aggregates

void TfBaseBrowse::ClearFooter(TwwDBGrid *Grid, const QString &Field)
{
    if (Grid) Grid->SetFooterValue(Field, QString());
}

void TfBaseBrowse::acAggFunctionExecute(TObject *)
{
    if (!cdsMaster || !dbgMaster || !slAggregates) return;
    TField *selected = dbgMaster->SelectedField();
    // The selected column's stored formula, if there is one, is what the dialog starts with.
    const QString formula = selected ? slAggregates->Values(selected->FieldName()) : QString();
    auto *dialog = New<TfAggregateFormula>(this);
    try {
        dialog->SelectDataSet(cdsMaster);
        if (selected) dialog->cbFields->SetItemIndex(dialog->cbFields->Items()->IndexOfObject(selected));
        // In "Sum(Amount)" the bracket is at 3, so "Sum" is looked up among the functions. Without
        // a name before the bracket the function stays unselected.
        const int open = int(formula.indexOf(QLatin1Char('(')));
        if (open > 0) dialog->cbFx->SetItemIndex(dialog->cbFx->Items()->IndexOf(formula.left(open).trimmed()));
        dialog->edFormula->SetText(formula);
        if (dialog->Execute()) {
            const QString text = dialog->edFormula->Text();
            // Takes the text between the first "(" and the first ")": in "Sum( Amount )" they are
            // at 3 and 12, and the 8 characters between them trim to "Amount". A missing or
            // reversed bracket gives an empty name, which is refused below.
            const int from = int(text.indexOf(QLatin1Char('('))), to = int(text.indexOf(QLatin1Char(')')));
            const QString fieldName = from >= 0 && to > from ? text.mid(from + 1, to - from - 1).trimmed() : QString();
            if (fieldName.isEmpty() || !cdsMaster->FindField(fieldName)) {
                MessageDlgEx(QStringLiteral("Няма такова поле: ") + QuotedStr(fieldName), mtError, MsgButtons({mbOK}),
                             HelpContext());
            } else {
                // The expression is kept under the field in the formula, which need not be the
                // column selected at the start. Each field has one expression, so a new one
                // replaces the old.
                dropAggregate(cdsMaster, QStringLiteral("agg") + fieldName);
                cdsMaster->SetAggregatesActive(true);
                CreateDynamicAggregate(cdsMaster, QStringLiteral("agg") + fieldName, text);
                slAggregates->SetValues(fieldName, text);
                // More rows are requested only for a dataset that has a provider, and not while a
                // row is being edited.
                if (!cdsMaster->ProviderName().isEmpty() && !editing(cdsMaster->State())) cdsMaster->GetNextPacket();
                dbgMasterUpdateFooter(dbgMaster);
            }
        }
    } catch (...) {
        // The dialog is freed on both paths, here before the exception goes on and below after a
        // normal end.
        dialog->Free();
        throw;
    }
    dialog->Free();
}

void TfBaseBrowse::acRemoveFuncExecute(TObject *)
{
    if (!dbgMaster || !slAggregates) return;
    TField *selected = dbgMaster->SelectedField();
    if (!selected) return;
    const QString name = selected->FieldName();
    const int i = slAggregates->IndexOfName(name);
    // A column without an expression is left alone.
    if (i < 0) return;
    // The footer cell must be cleared explicitly, as dbgMasterUpdateFooter visits only the names
    // still in slAggregates and would leave the old result standing.
    ClearFooter(dbgMaster, name);
    dropAggregate(cdsMaster, QStringLiteral("agg") + name);
    slAggregates->Delete(i);
}

void TfBaseBrowse::acRemoveAllFuncExecute(TObject *)
{
    if (!slAggregates) return;
    try {
        // The entries are only read in this loop and cleared together afterwards, so the indexes
        // stay valid. The names of the lines grid are not passed over here, so their expressions
        // leave the list too.
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = slAggregates->Names(i);
            ClearFooter(dbgMaster, name);
            dropAggregate(cdsMaster, QStringLiteral("agg") + name);
        }
    } catch (...) {
        // The list is emptied on failure as well, so no expression remains stored after some of
        // them have already been dropped.
        slAggregates->Clear();
        throw;
    }
    slAggregates->Clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Printing

void TfBaseBrowse::acPrintGridExecute(TObject *)
{
    // Checked before the dialog is created, so an exception raised here leaves nothing to free.
    CheckPrintRight();
    auto *dialog = New<TfPrintSetup>(nullptr);
    try {
        LastRecord();
        // The dialog gets pointers to the live grid and dataset, which must stay in place until
        // ShowModal returns.
        dialog->pblGridPrint = dbgMaster;
        dialog->pblcdsPrint = cdsMaster;
        dialog->pblDisplayFilters = GetAllFilter(pblFilter, pblRestrictFilter);
        dialog->pblFormCallerName = lbTopInfo ? lbTopInfo->Caption() : QString();
        dialog->pblCallerForm_id = pblForm_Id;
        dialog->pblCallerParams = pblParams;
        // The list of used datasets may be empty, and indexing it then would be out of range.
        dialog->pblvFieldsDescr = pblUsedCDS.isEmpty() ? Variant::Null() : pblUsedCDS[0].vFieldsDescr;
        dialog->ShowModal();
    } catch (...) {
        dialog->Free();
        throw;
    }
    dialog->Free();
}

// Chooses a report's filter by markers in the query's own SQL text. Only the query id is used; the
// other two parameters have no names.
Variant TfBaseBrowse::BuildRaveFilter(const QString &QueryId, int, const QString &)
{
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return Variant::Null();
        // The stand-in server's catalogue keeps a query's text in SQLText.
        Variant sql;
        // Reads the text of the one query whose Id matches. A null text is treated as empty, holds
        // no marker and leads to Null.
        server->RequestValue(
            0, QStringLiteral("S_QueryList"), QStringLiteral("SQLText"),
            FilterRows().Where(QStringLiteral("S_QueryList.Id"), QStringLiteral("="), Variant(QueryId)), sql, false);
        const QString text = VarIsNull(sql) ? QString() : VarToStr(sql);
        if (text.contains(QLatin1String("/*NOIDFILTER*/"))) return Variant::Null();
        if (text.contains(QLatin1String("/*USEPBLFILTER*/"))) return GetAllFilter(pblFilter, pblRestrictFilter);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseBrowse.BuildRaveFilter");
    }
    return Variant::Null();
}

static void Initialization()
{
    RegisterFormClass<TfBaseBrowse>(
        QStringLiteral("the base of the list screens: a catalogue row may name it for a plain list, packages derive "
                       "their lists from it"));
}
static const TUnitSection unit("uBaseBrowse", Initialization);
