/*
 * Implements a grid-based edit screen: row selection for a caller, deletion, check-box toggling,
 * printing and user-defined column totals. The totals run through most of the code:
 * GetFormSettings reads the stored expressions into slAggregates, cdsMasterAfterOpen turns them
 * into dataset aggregates, dbgMasterUpdateFooter copies their values to the grid, and FormDestroy
 * writes the list back. The list and the dataset's aggregates therefore have to change together,
 * and the settings must be read before the master opens. Footers are redrawn after open, scroll,
 * post and delete. The tab variant builds on the same handlers and adds a client-side filter
 * chosen by tab.
 */
#include "base/formbases/BaseEditGrid.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/GridRoutines.h"
#include "base/forms/Packages.h"
#include "base/print/uPrintSetup.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvStyles.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include <QtXml/QDomDocument>

// The grid fills the window between the caption line and the buttons; the grid menu gets the record, print and
// footer items after the root screen's column settings.
static const TScreenDeclaration EditGridDeclaration(typeid(TfBaseEditGrid), R"~(
object pGridHolder: TAdvOfficePager Align=alClient
tab pGridHolder tsMaster "AdvOfficePager11"
object dbgMaster: TwwDBGrid in tsMaster Align=alClient DataSource=dsMaster MultiSelect=true
object acAggFunction: TAction in AcListBase Caption="Функция..."
object acRemoveFunc: TAction in AcListBase Caption="Махни израза"
object acRemoveAllFunc: TAction in AcListBase Caption="Махни всички изрази"
object acPrintGrid: TAction in AcListBase Caption="acPrintGrid"
object miInsertRecord: TMenuItem in pupGrid Action=acInsertRecord
object miSeparator2: TMenuItem in pupGrid Caption="-"
object miGridPrint: TMenuItem in pupGrid Action=acPrintGrid Caption="Печат"
object miSpliter1: TMenuItem in pupGrid Caption="-"
object miGridAggFunction: TMenuItem in pupGrid Action=acAggFunction
object miGridRemoveFunc: TMenuItem in pupGrid Action=acRemoveFunc
object miGridRemoveAllFunc: TMenuItem in pupGrid Action=acRemoveAllFunc
on dbgMaster.OnColEnter dbgMasterColEnter
on dbgMaster.OnColExit dbgMasterColExit
on dbgMaster.OnDblClick dbgMasterDblClick
on dbgMaster.OnMouseDown dbgMasterMouseDown
on cdsMaster.AfterOpen cdsMasterAfterOpen
on cdsMaster.AfterScroll cdsMasterAfterScroll
on acAggFunction.OnExecute acAggFunctionExecute
on acRemoveFunc.OnExecute acRemoveFuncExecute
on acRemoveAllFunc.OnExecute acRemoveAllFuncExecute
on acPrintGrid.OnExecute acPrintGridExecute
)~",
                                                    {
#define H(m) SCREEN_HANDLER(TfBaseEditGrid, m)
                                                        H(FormCreate),
                                                        H(FormShow),
                                                        H(FormClose),
                                                        H(FormActivate),
                                                        H(FormDestroy),
                                                        H(btnHelpClick),
                                                        H(acSelectExecute),
                                                        H(acDeleteRecordExecute),
                                                        H(cdsMasterAfterOpen),
                                                        H(cdsMasterAfterScroll),
                                                        H(dbgMasterUpdateFooter),
                                                        H(dbgMasterDblClick),
                                                        H(dbgMasterMouseDown),
                                                        H(dbgMasterColEnter),
                                                        H(dbgMasterColExit),
                                                        H(acAggFunctionExecute),
                                                        H(acRemoveFuncExecute),
                                                        H(acRemoveAllFuncExecute),
                                                        H(acPrintGridExecute),
#undef H
                                                    });

// This declaration and the medium one pass no handler table, because their classes add no
// handlers; they differ from the plain grid screen only in the sizes set here.
static const TScreenDeclaration EditGridSmallDeclaration(typeid(TfBaseEditGridSmall), R"~(
set self Width=351 Height=229 Caption=""
set dbgMaster Width=340 Height=169
)~");

static const TScreenDeclaration EditGridMedDeclaration(typeid(TfBaseEditGridMed), R"~(
set self Width=465 Height=287
set dbgMaster Width=453 Height=227
)~");

// The tab set is not declared here: FormCreate makes it and connects its change event in code.
// Only the insert event of the master needs a binding by name.
static const TScreenDeclaration EditTabGridDeclaration(typeid(TfBaseEditTabGrid), R"~(
on cdsMaster.AfterInsert cdsMasterAfterInsert
)~",
                                                       {
#define H(m) SCREEN_HANDLER(TfBaseEditTabGrid, m)
                                                           H(FormCreate),
                                                           H(FormShow),
                                                           H(officeTabsetFilterChange),
                                                           H(cdsMasterAfterInsert),
#undef H
                                                       });

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

// Saving and loading both use this key; changing it would leave the expressions users have already
// stored unread.
const QString kAggregateExprs = QStringLiteral("AggregateExprs");
// Shown when an aggregate exists but has no value. A removed aggregate gets an empty string
// instead, so the two states look different in the footer.
const QString kNullFooter = QStringLiteral("|-|");
// The height of the grid's title row: a press above it is on the titles.
constexpr int kTitleRowHeight = 24;

// Removes by name until Find returns nothing, so several aggregates under one name all go. A null
// dataset is accepted, which lets the remove actions pass cdsMaster without testing it first.
void dropAggregate(TClientDataSet *DataSet, const QString &Name)
{
    if (!DataSet) return;
    while (TAggregate *a = DataSet->Aggregates().Find(Name)) DataSet->Aggregates().Remove(a);
}

// Gives the aggregate name for a column: "Qty" becomes "aggQty". Creating, finding and dropping
// all go through this function, so the prefix can be changed in one place.
QString aggName(const QString &Field)
{
    return QStringLiteral("agg") + Field;
}
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// TfBaseEditGrid

TfBaseEditGrid::~TfBaseEditGrid()
{
    // Frees the list when FormDestroy has not run. After FormDestroy the pointer is null and the
    // delete does nothing.
    delete slAggregates;
}

void TfBaseEditGrid::FormCreate(TObject *Sender)
{
    TfBaseEdit::FormCreate(Sender);
    // Set during creation, so a descendant that wants its deletions to wait for the next save has
    // to clear this after its inherited FormCreate call.
    pblSaveAfterDeleteRow = true;
    // An already existing list is kept, so a descendant may make and fill it before calling this
    // step.
    if (!slAggregates) slAggregates = new TStringList;
    slAggregates->SetDelimiter(QLatin1Char(';'));
    pblAppendMasterFromSelector = true;
    if (!AdvOfficePagerOfficeStyler1) {
        AdvOfficePagerOfficeStyler1 = new TAdvOfficePagerOfficeStyler(this);
        AdvOfficePagerOfficeStyler1->SetName(QStringLiteral("AdvOfficePagerOfficeStyler1"));
    }
    // The handlers already on the dataset are remembered and called from the new ones. This block
    // must run once per screen: a second pass would store masterAfterPost as its own predecessor,
    // and the first post would then recurse without end. A handler assigned later replaces this
    // one, so it has to chain in the same way to keep the footers current.
    if (cdsMaster) {
        // The footers follow every posted and deleted row, not only a move to another one.
        m_oldAfterPost = cdsMaster->AfterPost;
        cdsMaster->AfterPost = TDataSetNotifyEvent(this, &TfBaseEditGrid::masterAfterPost);
        m_oldAfterDelete = cdsMaster->AfterDelete;
        cdsMaster->AfterDelete = TDataSetNotifyEvent(this, &TfBaseEditGrid::masterAfterDelete);
    }
}

void TfBaseEditGrid::masterAfterPost(TDataSet *DataSet)
{
    // The earlier handler goes first, so the footer is read after whatever that handler changed in
    // the data.
    if (m_oldAfterPost) m_oldAfterPost(DataSet);
    dbgMasterUpdateFooter(dbgMaster);
}

void TfBaseEditGrid::masterAfterDelete(TDataSet *DataSet)
{
    // Same order as after a post: the remembered handler first, then the totals.
    if (m_oldAfterDelete) m_oldAfterDelete(DataSet);
    dbgMasterUpdateFooter(dbgMaster);
}

void TfBaseEditGrid::FormShow(TObject *Sender)
{
    TfBaseEdit::FormShow(Sender);
    // A screen that names no page of its own shows its caption on the grid's page, never the pager's design name.
    if (tsMaster && tsMaster->Caption() == QLatin1String("AdvOfficePager11")) tsMaster->SetCaption(Caption());
    if (!dbgMaster) return;
    dbgMaster->SetReadOnly(false);
    // The grid takes the focus only when its own page is the active one and it can accept it, so a
    // screen that opens on another page keeps its focus there.
    if (pGridHolder && pGridHolder->ActivePage() == tsMaster.get() && dbgMaster->CanFocus()) dbgMaster->SetFocus();
}

void TfBaseEditGrid::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseEdit::FormClose(Sender, Action);
}

void TfBaseEditGrid::FormActivate(TObject *Sender)
{
    TfBaseEdit::FormActivate(Sender);
}

// The order matters: the list is saved while it still exists, then deleted and set to null so that
// the destructor does not delete it again, and only then does the base step run.
void TfBaseEditGrid::FormDestroy(TObject *Sender)
{
    if (slAggregates) {
        saveAggregates();
        delete slAggregates;
        slAggregates = nullptr;
    }
    TfBaseEdit::FormDestroy(Sender);
}

void TfBaseEditGrid::saveAggregates()
{
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    // A screen with form id 0 stores nothing, and neither does one without the settings document
    // or the list.
    if (!xml || pblForm_Id == 0 || !slAggregates) return;
    // Failures are logged and not passed on, so FormDestroy still frees the list and reaches its
    // base step.
    try {
        // The trailing blank keeps the entry non-empty, so an emptied list replaces a stored one.
        TStringList line;
        line.Add(kAggregateExprs + QLatin1Char('=') + AggregateExprsToText(*slAggregates) + QLatin1Char(' '));
        SaveNodeToXml(xml, FormSettingsNodeName(), line, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGrid.FormDestroy");
    }
}

void TfBaseEditGrid::btnHelpClick(TObject *Sender)
{
    TfBaseEdit::btnHelpClick(Sender);
    if (dbgMaster) {
        dbgMaster->NotifyChanged(pcData);
    }
}

// Reads the same node and key that saveAggregates writes. It only fills the list; the dataset's
// aggregates are made when the master opens, so this has to run before that for the stored totals
// to appear.
void TfBaseEditGrid::GetFormSettings()
{
    TfBaseEdit::GetFormSettings();
    if (!slAggregates) return;
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml) return;
    try {
        TStringList list;
        GetNodeFromXml(xml, FormSettingsNodeName(), list, false);
        AggregateExprsFromText(*slAggregates, list.Values(kAggregateExprs));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGrid.GetFormSettings");
    }
}

void TfBaseEditGrid::InitGridColumns()
{
    TfBaseEdit::InitGridColumns();
    if (!dbgMaster) return;
    dbgMaster->NotifyChanged(pcData);
    // Runs after the base step and the data notification, so it works on the columns as those two
    // left them.
    DoLoadGridView(dbgMaster);
}

void TfBaseEditGrid::RefreshGrid()
{
    TfBaseEdit::RefreshGrid();
    if (!dbgMaster) return;
    // The previous visibility is remembered, so a grid that was hidden before the refresh stays
    // hidden. Hiding it meanwhile keeps the intermediate state off the screen.
    const bool shown = dbgMaster->Visible();
    dbgMaster->SetVisible(false);
    dbgMaster->NotifyChanged(pcData);
    dbgMaster->SetVisible(shown);
}

// ---------------------------------------------------------------------------------------------------------------
// Footer aggregates

void TfBaseEditGrid::cdsMasterAfterOpen(TDataSet *)
{
    // Runs after the master is opened, also when it is reopened after a refresh or a new filter,
    // so the steps below must be repeatable on the same dataset.
    if (!cdsMaster) return;
    cdsMaster->SetAggregatesActive(true);
    if (slAggregates)
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = slAggregates->Names(i);
            if (name.isEmpty()) continue;
            // The old aggregate is dropped before a new one is made. Without this, reopening a
            // dataset with the line "Qty=SUM(Qty)" would add a second "aggQty" beside the first.
            dropAggregate(cdsMaster, aggName(name));
            // The try block stands inside the loop, so one expression that fails does not keep the
            // following ones from being created.
            try {
                CreateDynamicAggregate(cdsMaster, aggName(name), slAggregates->ValueFromIndex(i));
            } catch (const std::exception &e) {
                // A stored expression the data no longer allows (a field gone) leaves that footer empty.
                TELException(errorText(e), "TfBaseEditGrid.cdsMasterAfterOpen");
            }
        }
    if (dbgMaster) DoLoadGridView(dbgMaster);
    dbgMasterUpdateFooter(dbgMaster);
}

// Fires when the dataset moves to another record. Code that walks over many rows should detach
// AfterScroll first, as acDeleteRecordExecute does, or the totals are rewritten at each step.
void TfBaseEditGrid::cdsMasterAfterScroll(TDataSet *)
{
    dbgMasterUpdateFooter(dbgMaster);
}

// Copies the aggregate values into the footer, walking slAggregates and not the dataset's own
// aggregates, so aggregates created for other purposes are never shown here.
void TfBaseEditGrid::dbgMasterUpdateFooter(TObject *)
{
    try {
        if (!cdsMaster || !dbgMaster || !slAggregates || cdsMaster->Aggregates().Count() == 0) return;
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = slAggregates->Names(i);
            TAggregate *agg = cdsMaster->Aggregates().Find(aggName(name));
            // A list line without its aggregate ends the loop through the catch below, and the
            // columns after it keep their previous footer text. This is why the list and the
            // aggregates are changed together.
            if (!agg) throw Exception(QStringLiteral("Aggregate not found: ") + aggName(name));
            const Variant value = agg->Value();
            dbgMaster->SetFooterValue(name, VarIsNull(value) ? kNullFooter : VarToStr(value));
            // The footer row is switched on only once there is a value to show, so a grid without
            // totals never gets an empty row from here.
            dbgMaster->SetShowFooter(true);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGrid.dbgMasterUpdateFooter");
    }
}

// Lets the user edit the total of a column. The dialog is prepared from the stored expression, its
// result is checked for a known field, and the aggregate and the list line are then replaced
// together.
void TfBaseEditGrid::acAggFunctionExecute(TObject *)
{
    if (!cdsMaster || !dbgMaster || !slAggregates) return;
    TField *selected = dbgMaster->SelectedField();
    // A column without a stored expression gives an empty text, so the dialog starts blank for a
    // new total.
    const QString formula = selected ? slAggregates->Values(selected->FieldName()) : QString();
    auto *dialog = New<TfAggregateFormula>(this);
    try {
        dialog->SelectDataSet(cdsMaster);
        dialog->edFormula->SetText(formula);
        if (selected) dialog->cbFields->SetItemIndex(dialog->cbFields->Items()->IndexOfObject(selected));
        // For "SUM(Qty)" the bracket is at 3 and the text before it, "SUM", is looked up in the
        // function list. A bracket at 0 or none at all leaves the function unselected, as does a
        // name the list does not have.
        const int open = int(formula.indexOf(QLatin1Char('(')));
        if (open > 0) {
            const int fx = dialog->cbFx->Items()->IndexOf(formula.left(open).trimmed());
            if (fx >= 0) dialog->cbFx->SetItemIndex(fx);
        }
        // Put back after the field and function were selected, so the dialog opens with the stored
        // text whatever those selections did to the edit.
        dialog->edFormula->SetText(formula);
        if (dialog->Execute()) {
            const QString text = dialog->edFormula->Text();
            // Takes the text between the first opening bracket and the first closing one after it.
            // "SUM(Qty)" gives from 3 and to 7, so three characters from position 4: "Qty".
            // "SUM(ABS(Qty))" gives "ABS(Qty", which is no field and is refused below.
            const int from = int(text.indexOf(QLatin1Char('(')));
            const int to = from >= 0 ? int(text.indexOf(QLatin1Char(')'), from)) : -1;
            const QString fieldName = from >= 0 && to > from ? text.mid(from + 1, to - from - 1).trimmed() : QString();
            // The field named in the expression decides where the total goes, not the column
            // selected in the grid: typing "SUM(Qty)" while another column is selected sets the
            // total of Qty.
            if (fieldName.isEmpty() || !cdsMaster->FindField(fieldName)) {
                MessageDlgEx(QStringLiteral("Няма такова поле: ") + QuotedStr(fieldName), mtError, MsgButtons({mbOK}),
                             HelpContext());
            } else {
                dropAggregate(cdsMaster, aggName(fieldName));
                cdsMaster->SetAggregatesActive(true);
                // Created before the list is changed, so an expression that raises an exception
                // here is never stored.
                CreateDynamicAggregate(cdsMaster, aggName(fieldName), text);
                slAggregates->SetValues(fieldName, text);
                // Asks for more data only when the dataset has a provider to ask, and not while a
                // row is being edited or inserted.
                if (!cdsMaster->ProviderName().isEmpty() && !editing(cdsMaster->State())) cdsMaster->GetNextPacket();
                dbgMasterUpdateFooter(dbgMaster);
            }
        }
    } catch (...) {
        // The dialog is freed on this path and on the normal one below; the exception still
        // reaches the caller.
        dialog->Free();
        throw;
    }
    dialog->Free();
}

void TfBaseEditGrid::acRemoveFuncExecute(TObject *)
{
    TField *selected = dbgMaster ? dbgMaster->SelectedField() : nullptr;
    if (!selected || !slAggregates) return;
    const QString name = selected->FieldName();
    const int i = slAggregates->IndexOfName(name);
    if (i < 0) return;
    // The footer text has to be emptied here: once the list line is gone, dbgMasterUpdateFooter no
    // longer visits this column and the old total would stay.
    dbgMaster->SetFooterValue(name, QString());
    dropAggregate(cdsMaster, aggName(name));
    slAggregates->Delete(i);
}

void TfBaseEditGrid::acRemoveAllFuncExecute(TObject *)
{
    if (!slAggregates) return;
    try {
        // The list is only read in this loop and cleared afterwards, so the indexes stay valid
        // while the footers and aggregates are removed.
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = slAggregates->Names(i);
            if (dbgMaster) dbgMaster->SetFooterValue(name, QString());
            dropAggregate(cdsMaster, aggName(name));
        }
    } catch (...) {
        // Cleared even after a failure, so that FormDestroy does not save expressions the user has
        // asked to remove.
        slAggregates->Clear();
        throw;
    }
    slAggregates->Clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Selection, delete, check boxes, locked columns, print

void TfBaseEditGrid::dbgMasterDblClick(TObject *)
{
    // A double click counts as a choice only when the screen was opened for selecting; otherwise
    // it does nothing here.
    if (!pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty, so_SelectNew}) || !dbgMaster || !acSelect) return;
    TField *field = dbgMaster->SelectedField();
    // In a check-box column the clicks already toggle the value, so a double click there must not
    // also choose the row and close the screen.
    if (field && (field->Tag() & ftbCheckBox)) return;
    acSelect->Execute();
}

void TfBaseEditGrid::acSelectExecute(TObject *Sender)
{
    // Only a multiple selection is handled here; the single one is left to the base. For several
    // rows, one record line per marked row is built, filled with that row's values and handed to
    // the owner.
    if (!pblShowOption.Contains(so_SelectMulty) || !dbgMaster) {
        TfBaseEdit::acSelectExecute(Sender);
        return;
    }
    try {
        TClientDataSet *master = pblUsedCDS.value(0).CDS;
        if (!master || !master->Active()) return;
        // With nothing marked, the current record is marked and counts as the selection. An empty
        // dataset leaves the count at 0, and the method ends without closing the screen.
        if (dbgMaster->SelectedCount() == 0 && !master->IsEmpty()) dbgMaster->SelectRecord();
        const int marked = dbgMaster->SelectedCount();
        if (marked == 0) return;
        if (pblSelectedRecords.isEmpty()) pblSelectedRecords.append(TRecordLine());
        // The first line serves as the pattern that says which fields the caller wants. It is
        // copied because the list is resized and overwritten below.
        const TRecordLine templ = pblSelectedRecords.first();
        while (pblSelectedRecords.size() > marked) pblSelectedRecords.removeLast();
        for (int i = 1; i < marked; ++i) {
            if (i < pblSelectedRecords.size())
                pblSelectedRecords[i] = templ;
            else
                pblSelectedRecords.append(templ);
        }
        // The marks are read first: moving the dataset does not change them.
        QList<TBookmark> marks;
        for (int i = 0; i < marked; ++i) marks << dbgMaster->SelectedBookmark(i);
        for (int i = 0; i < marked; ++i) {
            if (master->BookmarkValid(marks[i])) master->GotoBookmark(marks[i]);
            for (TFieldSet &fs : pblSelectedRecords[i]) {
                // This name is no field: the caller gets the provider name of the dataset the
                // entry refers to.
                if (fs.FieldName == QLatin1String("#TABLENAME#")) {
                    fs.FieldValue = Variant(pblUsedCDS.value(fs.CDSIndex).ProviderName);
                } else {
                    TField *f = master->FindField(fs.FieldName.trimmed());
                    // A field the master does not have yields Null, so the line keeps its full set
                    // of entries.
                    fs.FieldValue = f ? f->Value() : Variant::Null();
                }
            }
        }
        // The first interface the owner supports receives the records; the others are not tried,
        // so an owner that supports several is called once.
        TComponent *owner = Owner();
        if (auto *base = Supports<IBaseIntf>(owner))
            base->ProcessSelectedRecords(pblSelectedRecords, pblShowOption, pblSelectWithoutClose);
        else if (auto *table = Supports<ITableFilterIntf>(owner))
            table->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
        else if (auto *field = Supports<IFieldFilterIntf>(owner))
            field->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
        // When the screen stays open for further choices, neither the close nor the modal result
        // is touched. Otherwise a non-modal screen is closed explicitly, and a modal one ends
        // through its result.
        if (!pblSelectWithoutClose) {
            if (!Modal()) Close();
            SetModalResult(mrOk);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditGrid.acSelectExecute");
    }
}

// Deletes the marked rows, or the current one when none is marked, with the scroll handlers and
// the bound controls switched off meanwhile. The result is then sent to the server or left
// pending.
void TfBaseEditGrid::acDeleteRecordExecute(TObject *)
{
    if (!pblFormRights.DeleteRight)
        throw Exception(RightMessage("err_DeleteNotAllowed",
                                     QStringLiteral("Забранено е изтриването на записи за форма с код : %s")));
    if (!cdsMaster || !dbgMaster) return;
    // Taken before anything is deleted. The delta carries the whole change log, so sending it with
    // 2 earlier edits pending would save those edits too; in that case the deletion waits for the
    // next save.
    const bool hadChanges = cdsMaster->Active() && cdsMaster->ChangeCount() > 0;
    QList<TDataSetNotifyEvent> scrolls;
    // One entry is stored per used dataset, an empty one where the dataset is missing, so that the
    // positions still match when the handlers are put back.
    for (const TCDSOptions &e : pblUsedCDS) {
        scrolls << (e.CDS ? e.CDS->AfterScroll : TDataSetNotifyEvent());
        if (e.CDS) e.CDS->AfterScroll = TDataSetNotifyEvent();
    }
    cdsMaster->DisableControls();
    bool sent = false;
    try {
        if (dbgMaster->SelectedCount() > 0 || cdsMaster->Active()) {
            if (dbgMaster->SelectedCount() == 0) {
                // An empty dataset has nothing to delete, except when the user is on a new
                // unposted row: Delete then cancels that insert.
                if (!cdsMaster->IsEmpty() || cdsMaster->State() == dsInsert) cdsMaster->Delete();
            } else {
                // The marks are copied before the first delete, because deleting rows can change
                // the grid's selection while it is being walked.
                QList<TBookmark> marks;
                for (int i = 0; i < dbgMaster->SelectedCount(); ++i) marks << dbgMaster->SelectedBookmark(i);
                for (const TBookmark &b : marks)
                    if (cdsMaster->BookmarkValid(b)) {
                        cdsMaster->GotoBookmark(b);
                        cdsMaster->Delete();
                    }
                dbgMaster->UnselectAll();
            }
        }
        if (pblSaveAfterDeleteRow && !hadChanges && cdsMaster->ChangeCount() > 0) {
            TClientDataSet *first = pblUsedCDS.value(0).CDS;
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            if (first && server) {
                TVariantArray packet;
                // The packet has a single entry, the provider name and delta of the first used
                // dataset; changes in other datasets are not sent from here.
                packet.append(VarArrayOf({Variant(pblUsedCDS[0].ProviderName), first->Delta()}));
                if (server->UpdateClientData(Variant(packet), Variant::Null()) == 0) {
                    // The server has accepted the rows, so the change log is folded into the data.
                    // Left as it was, the same deletions would be sent again with the next save.
                    first->MergeChangeLog();
                    sent = true;
                } else {
                    // The deletions stay pending and go with the next save; the user is told they are not saved.
                    const QString msg = messageText("err_DeleteRefusedByServer",
                                                    QStringLiteral("Сървърът не прие изтриването; записът остава.")) +
                        base_helpers::saveRefusalReason(server);
                    TELException(msg, "TfBaseEditGrid.acDeleteRecordExecute");
                    MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
                }
            }
        }
    } catch (...) {
        // The failure path puts back the same two things as the normal path below: the controls
        // and the scroll handlers. A new early exit in the try block would have to do so as well.
        cdsMaster->EnableControls();
        for (int i = 0; i < pblUsedCDS.size() && i < scrolls.size(); ++i)
            if (pblUsedCDS[i].CDS) pblUsedCDS[i].CDS->AfterScroll = scrolls[i];
        throw;
    }
    cdsMaster->EnableControls();
    for (int i = 0; i < pblUsedCDS.size() && i < scrolls.size(); ++i)
        if (pblUsedCDS[i].CDS) pblUsedCDS[i].CDS->AfterScroll = scrolls[i];
    // The data is fetched again only after a successful send. A refused or postponed deletion
    // skips this, so the pending changes are not disturbed.
    if (sent) {
        if (acRefresh) acRefresh->Execute();
        dbgMaster->UnselectAll();
        dbgMaster->NotifyChanged(pcData);
    }
    // The scroll handlers were off during the deletion, so the totals and the action states are
    // brought up to date here, once for all rows.
    dbgMasterUpdateFooter(dbgMaster);
    UpdateActionState();
}

void TfBaseEditGrid::dbgMasterMouseDown(TObject *Sender, TMouseButton Button, TShiftState, int, int Y)
{
    auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
    if (!grid) grid = dbgMaster;
    // A press on the titles or on the empty area under the rows marks nothing.
    if (!grid || Button != mbLeft || Y < kTitleRowHeight || !grid->PressOnRow()) return;
    TField *field = grid->SelectedField();
    if (!field || !field->DataSet()) return;
    // Asked before the column type is looked at, so it also runs for a press on an ordinary
    // column.
    if (!CheckDataModification(true, false, false)) return;
    if (!(field->Tag() & ftbCheckBox) || (field->Tag() & ftbReadOnly)) return;
    TDataSet *ds = field->DataSet();
    if (!editing(ds->State())) ds->Edit();
    // Only the text "1" counts as checked, so an empty or null field becomes "1" on the first
    // click and "0" on the second.
    field->SetAsString(field->AsString() == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
    // Posted at once, so the change does not wait for the user to leave the row, and
    // masterAfterPost refreshes the totals.
    if (editing(ds->State())) ds->Post();
}

void TfBaseEditGrid::dbgMasterColEnter(TObject *)
{
    TField *field = dbgMaster ? dbgMaster->SelectedField() : nullptr;
    if (field && (field->Tag() & ftbReadOnly)) dbgMaster->SetColumnReadOnly(field->FieldName(), true);
}

void TfBaseEditGrid::dbgMasterColExit(TObject *)
{
    if (dbgMaster) dbgMaster->SetReadOnly(false);
}

void TfBaseEditGrid::acPrintGridExecute(TObject *)
{
    // The result is not used, so this check can stop the printing only by raising an exception. It
    // stands before the dialog is made, so nothing has to be freed then.
    CheckPrintRight();
    if (!dbgMaster || !cdsMaster) return;
    auto *dialog = New<TfPrintSetup>(this);
    try {
        LastRecord();
        // The dialog gets the live grid and dataset, not copies, so both must stay in place until
        // ShowModal returns.
        dialog->pblGridPrint = dbgMaster;
        dialog->pblcdsPrint = cdsMaster;
        dialog->pblDisplayFilters = GetAllFilter(pblFilter, pblRestrictFilter);
        dialog->pblFormCallerName = lbTopInfo ? lbTopInfo->Caption() : QString();
        dialog->pblCallerForm_id = pblForm_Id;
        dialog->pblCallerParams = pblParams;
        dialog->pblvFieldsDescr = pblUsedCDS.isEmpty() ? Variant::Null() : pblUsedCDS[0].vFieldsDescr;
        dialog->ShowModal();
    } catch (...) {
        dialog->Free();
        throw;
    }
    dialog->Free();
}

// ---------------------------------------------------------------------------------------------------------------
// TfBaseEditTabGrid

void TfBaseEditTabGrid::FormCreate(TObject *Sender)
{
    TfBaseEditGrid::FormCreate(Sender);
    // Without the grid's page there is nowhere to put the tabs, and an existing tab set is kept.
    // The other tab methods therefore test the pointer before using it.
    if (officeTabsetFilter || !tsMaster) return;
    officeTabsetFilter = new TAdvOfficeTabSet(this);
    officeTabsetFilter->SetName(QStringLiteral("officeTabsetFilter"));
    officeTabsetFilter->SetParent(tsMaster);
    officeTabsetFilter->SetAlign(alTop);
    // A row of tabs made in code has no height of its own: 0 px would hide the tabs.
    officeTabsetFilter->SetHeight(officeTabsetFilter->TabHeight());
    officeTabsetFilter->OnChange = TNotifyEvent(this, &TfBaseEditTabGrid::officeTabsetFilterChange);
}

void TfBaseEditTabGrid::FormShow(TObject *Sender)
{
    try {
        TfBaseEditGrid::FormShow(Sender);
        // The tabs are filled after the inherited show step; if that step fails, the exception
        // skips InitTabs and is logged.
        InitTabs();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTabGrid.FormShow");
    }
}

void TfBaseEditTabGrid::officeTabsetFilterChange(TObject *)
{
    try {
        if (!cdsMaster || !officeTabsetFilter) return;
        // The filter is switched off first, so a tab index without a value, or no active tab,
        // leaves all rows visible.
        cdsMaster->SetFiltered(false);
        const int tab = officeTabsetFilter->TabIndex();
        const TVariantArray values = pblTabValues.IsArray() ? pblTabValues.Elements() : TVariantArray();
        if (tab < 0 || tab >= values.size()) return;
        // For the field "Status" and a tab value of 2 the filter reads "Status=2". The value goes
        // in without quotes, which suits numeric tab values.
        cdsMaster->SetFilter(pblTabFieldName + QLatin1Char('=') + VarToStr(values[tab]));
        cdsMaster->SetFiltered(true);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTabGrid.officeTabsetFilterChange");
    }
}

void TfBaseEditTabGrid::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        if (!cdsMaster) return;
        // A new row takes the value of the active tab because the filter would otherwise hide it
        // from the tab on which it was added.
        if (TField *f = cdsMaster->FindField(pblTabFieldName); f && officeTabsetFilter) {
            const int tab = officeTabsetFilter->TabIndex();
            const TVariantArray values = pblTabValues.IsArray() ? pblTabValues.Elements() : TVariantArray();
            if (tab >= 0 && tab < values.size()) f->SetValue(values[tab]);
        }
        auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
        // The numbering applies only to a dataset that has an aggregate with exactly this name;
        // other datasets keep their line numbers as they are.
        if (TAggregate *agg = cds ? cds->Aggregates().Find(QStringLiteral("Agg_Line_No")) : nullptr) {
            const Variant v = agg->Value();
            // An aggregate without a value, as for a set with no lines yet, starts at 1; a value
            // of 7 gives 8.
            if (TField *no = DataSet->FindField(QStringLiteral("Line_No")))
                no->SetAsInteger(VarIsNull(v) ? 1 : VarToStr(v).toInt() + 1);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditTabGrid.cdsMasterAfterInsert");
    }
}

// Registers the plain, small and medium screens. The tab variant is not among them: its InitTabs
// is empty, so it needs a descendant to supply the tabs.
static void Initialization()
{
    const QString reason = QStringLiteral("a base of the grid edit screens: a catalogue row may name it for a plain "
                                          "grid, packages derive their screens from it");
    RegisterFormClass<TfBaseEditGrid>(reason);
    RegisterFormClass<TfBaseEditGridSmall>(reason);
    RegisterFormClass<TfBaseEditGridMed>(reason);
}
// Constructing this static object hands Initialization to the unit mechanism; nothing else in the
// code refers to it.
static const TUnitSection unit("uBaseEditGrid", Initialization);
