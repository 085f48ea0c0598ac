/*
 * Runs a card with a master record and its lines: it ties the edit state of the lines to that of
 * the master, checks rights on the lines, and keeps user-defined footer totals. When a line enters
 * edit or insert, dsDetailStateChange leads to checkDetailState, which first brings the master
 * into edit and then accepts the line or cancels it and throws. Footer formulas live in
 * slAggregates as "grid_field=formula"; GetFormSettings reads them, cdsDetailAfterOpen turns them
 * into dataset aggregates, UpdateFooter shows their values and FormDestroy saves them. A detail
 * dataset's Tag must equal its position in pblUsedCDS, where position 0 belongs to the master.
 */
#include "base/forms/BaseEditMasterDetail.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/GridRoutines.h"
#include "base/forms/Packages.h"
#include "base/forms/Selectors.h"
#include "base/print/uPrintSetup.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include <QtXml/QDomDocument>

// The lines' pager under the master's, the lines' grid and dataset, the actions and the grid menu's items.
// Bottom-aligned panels are stacked by their lower edges, the lowest at the bottom: the far-apart design places
// keep the buttons' panel under the lines whichever of the two the renderer lays out first (at whatever size).
static const TScreenDeclaration EditMasterDetailDeclaration(typeid(TfBaseEditMasterDetail), R"~(
set pMainHolder Top=10000
object pDetailHolder: TAdvOfficePager Align=alBottom Top=-10000 Height=220
tab pDetailHolder pDetailPanel "Детайли"
object cdsDetail: TIncClientDataSet
object dsDetail: TDataSource DataSet=cdsDetail
object dbgDetail: TwwDBGrid in pDetailPanel Align=alClient DataSource=dsDetail MultiSelect=true
on dbgDetail.OnDblClick dbgDetailDblClick
on dsDetail.OnStateChange dsDetailStateChange
on cdsDetail.AfterOpen cdsDetailAfterOpen
on cdsDetail.AfterInsert cdsDetailAfterInsert
on cdsDetail.AfterEdit cdsDetailAfterEdit
on cdsDetail.AfterDelete cdsDetailAfterDelete
on cdsDetail.AfterScroll cdsDetailAfterScroll
on cdsMaster.BeforeInsert cdsMasterBeforeInsert
on cdsMaster.AfterInsert cdsMasterAfterInsert
on cdsMaster.AfterScroll cdsMasterAfterScroll
object acToggleMasterDetail: TAction in AcListBase Caption="Сменя заглавие/редове"
object acChooseReasonsNotCalcVAT: TAction in AcListBase Caption="Осн. неначисляване ДДС"
object acAggFunction: TAction in AcListBase Caption="Функция..."
object acRemoveFunc: TAction in AcListBase Caption="Махни израза"
object acRemoveAllFunc: TAction in AcListBase Caption="Махни всички изрази "
object acPrintGrid: TAction in AcListBase Caption="Печат"
object acAppendDetail: TAction in AcListBase Caption="Добавяне на запис"
object miAppendDetail: TMenuItem in pupGrid Action=acAppendDetail
object miSeparator2: TMenuItem in pupGrid Caption="-"
object miPrintGrid: TMenuItem in pupGrid Action=acPrintGrid Caption="Печат"
object mispliter: TMenuItem in pupGrid Caption="-"
object miAggFunction: TMenuItem in pupGrid Action=acAggFunction Caption="Функция..."
object miRemoveFunc: TMenuItem in pupGrid Action=acRemoveFunc Caption="Махни израза"
object miRemoveAllFunc: TMenuItem in pupGrid Action=acRemoveAllFunc Caption="Махни всички изрази "
on acToggleMasterDetail.OnExecute acToggleMasterDetailExecute
on acChooseReasonsNotCalcVAT.OnExecute acChooseReasonsNotCalcVATExecute
on acAggFunction.OnExecute acAggFunctionExecute
on acRemoveFunc.OnExecute acRemoveFuncExecute
on acRemoveAllFunc.OnExecute acRemoveAllFuncExecute
on acPrintGrid.OnExecute acPrintGridExecute
on acAppendDetail.OnExecute acAppendDetailExecute
)~",
                                                            {
#define H(m) SCREEN_HANDLER(TfBaseEditMasterDetail, m)
                                                                H(FormCreate),
                                                                H(FormDestroy),
                                                                H(FormActivate),
                                                                H(acInsertRecordExecute),
                                                                H(acDeleteRecordExecute),
                                                                H(dsDetailStateChange),
                                                                H(cdsDetailAfterOpen),
                                                                H(cdsDetailAfterInsert),
                                                                H(cdsDetailAfterEdit),
                                                                H(cdsDetailAfterDelete),
                                                                H(cdsDetailAfterScroll),
                                                                H(cdsMasterBeforeInsert),
                                                                H(cdsMasterAfterInsert),
                                                                H(cdsMasterAfterScroll),
                                                                H(dbgDetailDblClick),
                                                                H(dbgDetailMouseDown),
                                                                H(acToggleMasterDetailExecute),
                                                                H(acChooseReasonsNotCalcVATExecute),
                                                                H(acAggFunctionExecute),
                                                                H(acRemoveFuncExecute),
                                                                H(acRemoveAllFuncExecute),
                                                                H(acPrintGridExecute),
                                                                H(acAppendDetailExecute),
#undef H
                                                            });

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

// The key of the formulas in the form's settings node; FormDestroy writes under it and
// GetFormSettings reads under it, so a changed text loses the formulas users have stored.
const QString kAggregateExprs = QStringLiteral("AggregateExprs");
// Shown in a footer cell when the aggregate has no value or was not found, so the cell differs
// from a real total of 0.
const QString kNullFooter = QStringLiteral("|-|");
// The height of a grid's title row: a press above it is on the titles.
constexpr int kTitleRowHeight = 24;

// Sets a flag for the length of a block and puts the former value back at its end, also when an
// exception leaves the block. It restores the old value instead of plain false, so nested uses do
// not clear an outer one. It keeps a reference, so the flag must outlive it.
struct TFlag {
    explicit TFlag(bool &Flag, bool Value) : F(Flag), Old(Flag) { F = Value; }
    ~TFlag() { F = Old; }
    bool &F;
    bool Old;
};

// The entry name's grid and field parts ("dbgDetail_Qty": "dbgDetail", "Qty").
QString gridPart(const QString &Name)
{
    // The cut is at the first underscore: "dbgDetail_Unit_Id" gives "dbgDetail" here and "Unit_Id"
    // in fieldPart. Field names may therefore hold underscores, but a grid name may not, or its
    // entries would no longer match the grid. A name without an underscore comes back whole.
    const int sep = int(Name.indexOf(QLatin1Char('_')));
    return sep < 0 ? Name : Name.left(sep);
}
QString fieldPart(const QString &Name)
{
    const int sep = int(Name.indexOf(QLatin1Char('_')));
    return sep < 0 ? QString() : Name.mid(sep + 1);
}

// Null both for a missing grid and for a dataset of another kind, so callers need a single test
// before they touch aggregates.
TClientDataSet *gridDataSet(TwwDBGrid *Grid)
{
    return Grid ? dynamic_cast<TClientDataSet *>(Grid->DataSet()) : nullptr;
}

// Repeats until Find comes back empty, so several aggregates under one name all go. Callers run it
// before creating an aggregate, which keeps one aggregate for one name.
void dropAggregate(TClientDataSet *DataSet, const QString &Name)
{
    if (!DataSet) return;
    while (TAggregate *a = DataSet->Aggregates().Find(Name)) DataSet->Aggregates().Remove(a);
}
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// The steps both master-detail bases share (members of TfBaseEditMaster)

bool TfBaseEditMaster::isSysAdmin()
{
    return LocalData.UserId.compare(QLatin1String("SYSADMIN"), Qt::CaseInsensitive) == 0;
}

// Tells whether a dataset is in edit or insert while its data source still shows another state,
// which means the state change has not come through the source. The AfterInsert, AfterEdit and
// AfterDelete handlers then start the check themselves. When the source already agrees the answer
// is false, so the check is not run twice. A Tag outside pblUsedCDS, or a position without a
// source, also gives false.
bool TfBaseEditMaster::detailStateUnreported(TDataSet *DataSet) const
{
    if (!DataSet || !editing(DataSet->State())) return false;
    const int index = int(DataSet->Tag());
    TDataSource *source = index >= 0 && index < pblUsedCDS.size() ? pblUsedCDS[index].DataSource : nullptr;
    return source && source->State() != DataSet->State();
}

// Accepts a data source or a dataset as Sender, because it is reached from OnStateChange as well
// as from the dataset events. A refused line is cancelled before the exception is thrown, so it
// does not stay in edit. Calls for the master itself are ignored.
void TfBaseEditMaster::checkDetailState(TObject *Sender, bool RefuseEditInFieldChange)
{
    TDataSet *ds = nullptr;
    if (auto *source = dynamic_cast<TDataSource *>(Sender))
        ds = source->DataSet();
    else
        ds = dynamic_cast<TDataSet *>(Sender);
    if (!ds || !cdsMaster || ds == static_cast<TDataSet *>(cdsMaster.get())) return;
    const int index = int(ds->Tag());
    // Position 0 is the master's, so a dataset with Tag 0 gets an empty set of rights and its
    // lines can be changed by SYSADMIN alone.
    const TDetailCDSRights rights = index > 0 ? GetDetailCDSRight(index) : TDetailCDSRights(0);
    const bool admin = isSysAdmin();

    // A line may be edited only under a master that is itself in edit or insert. An empty master
    // has no record to edit, so a new one is inserted; otherwise the current one is put into edit.
    if (!editing(cdsMaster->State()) && editing(ds->State())) {
        if (cdsMaster->IsEmpty()) {
            // The line typed is the first of a new master: the lines are not asked about or reloaded for it.
            const TFlag fromDetail(prtMasterFromDetail, true);
            // The flag above makes cdsMasterBeforeInsert leave the lines unfiltered and
            // cdsMasterAfterScroll skip its reload, either of which would disturb the line being
            // typed. Both flags must still be set while the insert action runs, hence the
            // enclosing block.
            const TFlag noQuestion(prtDoSaveCds, false);
            acInsertRecord->Execute();
        } else {
            try {
                acEditRecord->Execute();
            } catch (const std::exception &e) {
                const QString msg = errorText(e);
                // The qualified call runs the TfBaseEdit cancel and passes by overrides in derived
                // forms. The error ends here with a message, and the code goes on to the tests
                // below, which read the line's state afresh because the cancel may have changed
                // it.
                TfBaseEdit::acCancelExecute(this);
                MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
            }
        }
    }
    if (ds->State() == dsEdit) {
        // With RefuseEditInFieldChange false, a missing update right is overlooked while
        // pblInFieldChange is set, so code that fills in other fields during a field change can
        // still write to a line. With true the line is refused then as well. CheckDataModification
        // is asked in both cases.
        if ((RefuseEditInFieldChange || !pblInFieldChange) && !(rights & drUpdate) && !admin) {
            ds->Cancel();
            throw Exception(
                RightMessage("err_EditNotAllowed", QStringLiteral("Нямате право да редактирате в екран %s.")));
        }
        if (!CheckDataModification(true, false, false)) {
            ds->Cancel();
            throw Exception(
                RightMessage("err_EditNotAllowed", QStringLiteral("Нямате право да редактирате в екран %s.")));
        }
    } else if (ds->State() == dsInsert) {
        // Inserts have no exception for a running field change: without drInsert the new line is
        // dropped whatever pblInFieldChange says, unless the user is SYSADMIN.
        if (!(rights & drInsert) && !admin) {
            ds->Cancel();
            throw Exception(
                RightMessage("err_InsertNotAllowed", QStringLiteral("Нямате право да добавяте в екран %s.")));
        }
        if (!CheckDataModification(false, false, true)) {
            ds->Cancel();
            throw Exception(
                RightMessage("err_InsertNotAllowed", QStringLiteral("Нямате право да добавяте в екран %s.")));
        }
    }
}

// The focus chooses what is deleted: the lines of the focused grid, or the master record when no
// grid with a dataset has the focus. Errors are written to the log under ProcName and do not reach
// the caller.
void TfBaseEditMaster::deleteInFocus(const char *ProcName)
{
    try {
        TWinControl *focused = ActiveControl();
        auto *grid = dynamic_cast<TwwDBGrid *>(focused);
        // The focus can sit in a control inside the grid instead of the grid itself, so the parent
        // is tried too.
        if (!grid && focused) grid = dynamic_cast<TwwDBGrid *>(focused->Parent());
        TDataSet *ds = grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
        if (!ds) {
            // A grid without a dataset is forgotten here, so its marks play no part once the
            // master has become the target.
            grid = nullptr;
            ds = cdsMaster;
        }
        const QString refusal =
            RightMessage("err_DeleteNotAllowed", QStringLiteral("Нямате право да изтривате в екран %s."));
        const bool isMaster = ds == static_cast<TDataSet *>(cdsMaster.get());
        if (!isMaster) {
            const int index = int(ds->Tag());
            const TDetailCDSRights rights = index > 0 ? GetDetailCDSRight(index) : TDetailCDSRights(0);
            if (!(rights & drDelete) && !isSysAdmin()) {
                MessageDlgEx(refusal, mtError, MsgButtons({mbOK}), HelpContext());
                TELException(refusal, ProcName);
                return;
            }
        }
        if (isMaster) {
            if (MessageDlgEx(messageText("que_ConfirmDocumentDelete", QStringLiteral("Желаете ли да изтриете записа?")),
                             mtWarning, MsgButtons({mbYes, mbNo}), 0) != mrYes)
                return;
            if (!pblFormRights.DeleteRight) {
                MessageDlgEx(refusal, mtError, MsgButtons({mbOK}), HelpContext());
                TELException(refusal, ProcName);
                return;
            }
            // The TfBaseEdit delete is called by its qualified name: acDeleteRecordExecute of the
            // detail form leads back into this method, so a virtual call would go round in a
            // circle.
            if (CheckDataModification(false, true, false)) TfBaseEdit::acDeleteRecordExecute(this);
            return;
        }
        // Removing a line changes the document, so the master goes into edit first. If that
        // throws, the catch below logs it and no line has been deleted yet.
        if (!editing(cdsMaster->State())) acEditRecord->Execute();
        if (grid && grid->SelectedCount() > 0) {
            // The marks are read first: each delete changes the list.
            QList<TBookmark> marks;
            for (int i = 0; i < grid->SelectedCount(); ++i) marks << grid->SelectedBookmark(i);
            for (const TBookmark &b : marks)
                if (ds->BookmarkValid(b)) {
                    // A mark can lose its row through an earlier delete in this loop, so each one
                    // is tested before the move; without the move, Delete would hit whatever row
                    // is current.
                    ds->GotoBookmark(b);
                    ds->Delete();
                }
            grid->UnselectAll();
        } else if (!ds->IsEmpty() || ds->State() == dsInsert) {
            // Without marks the current line goes. The test for dsInsert also lets through a first
            // line still being typed, when the dataset may count as empty.
            ds->Delete();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), ProcName);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// TfBaseEditMasterDetail

TfBaseEditMasterDetail::~TfBaseEditMasterDetail()
{
    // FormDestroy sets slAggregates to null after freeing it, so this delete does nothing then; it
    // frees the list when FormDestroy did not run.
    delete slAggregates;
    delete s;
}

// The base step comes first, and the loop below covers the datasets found in pblUsedCDS after it;
// one added later does not refresh its footer on posting. A missing dataset still adds an empty
// handler, which keeps the positions in step: the handler of pblUsedCDS[2] is m_oldAfterPost[1].
void TfBaseEditMasterDetail::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    if (!slAggregates) slAggregates = new TStringList;
    slAggregates->SetDelimiter(QLatin1Char(';'));
    if (!s) s = new TStringList;
    // Every detail dataset's footers follow its posted lines.
    m_oldAfterPost.clear();
    for (int i = 1; i < pblUsedCDS.size(); ++i) {
        TClientDataSet *ds = pblUsedCDS[i].CDS;
        m_oldAfterPost.append(ds ? ds->AfterPost : TDataSetNotifyEvent());
        if (ds) ds->AfterPost = TDataSetNotifyEvent(this, &TfBaseEditMasterDetail::detailAfterPost);
    }
}

void TfBaseEditMasterDetail::detailAfterPost(TDataSet *DataSet)
{
    const int index = int(DataSet->Tag());
    // The handler that was set before FormCreate took over the event runs first, so the footer
    // counts what that handler changes. The index is shifted by one because the master has no
    // entry in the list.
    if (index >= 1 && index - 1 < m_oldAfterPost.size() && m_oldAfterPost[index - 1])
        m_oldAfterPost[index - 1](DataSet);
    UpdateFooter(gridOf(DataSet));
}

// Formulas are saved before the base step, and only for a form with a nonzero pblForm_Id and
// loaded settings. Setting slAggregates to null matters: dataset events raised while the base step
// closes things then stop at the null tests in UpdateFooter and cdsDetailAfterOpen.
void TfBaseEditMasterDetail::FormDestroy(TObject *Sender)
{
    if (slAggregates) {
        QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
        if (xml && pblForm_Id != 0) {
            try {
                TStringList line;
                line.Add(kAggregateExprs + QLatin1Char('=') + AggregateExprsToText(*slAggregates) + QLatin1Char(' '));
                SaveNodeToXml(xml, FormSettingsNodeName(), line, false);
            } catch (const std::exception &e) {
                TELException(errorText(e), "TfBaseEditMasterDetail.FormDestroy");
            }
        }
        delete slAggregates;
        slAggregates = nullptr;
    }
    TfBaseEditMaster::FormDestroy(Sender);
}

void TfBaseEditMasterDetail::GetFormSettings()
{
    TfBaseEditMaster::GetFormSettings();
    // The list is created in FormCreate, so a call before that point loads no formulas. A failure
    // while reading is logged and the form opens without them.
    if (!slAggregates) return;
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml) return;
    try {
        TStringList list;
        GetNodeFromXml(xml, FormSettingsNodeName(), list, false);
        AggregateExprsFromText(*slAggregates, list.Values(kAggregateExprs));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditMasterDetail.GetFormSettings");
    }
}

void TfBaseEditMasterDetail::FormActivate(TObject *Sender)
{
    TfBaseEditMaster::FormActivate(Sender);
    TwwDBGrid *grid = nullptr;
    GetActiveGrid(grid);
    UpdateFooter(grid);
}

// Returns the first grid in component order that shows the dataset, or null. Callers may hand the
// null straight to UpdateFooter, which accepts it.
TwwDBGrid *TfBaseEditMasterDetail::gridOf(TDataSet *DataSet) const
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *g = dynamic_cast<TwwDBGrid *>(Components(i)); g && DataSet && g->DataSet() == DataSet) return g;
    return nullptr;
}

void TfBaseEditMasterDetail::acInsertRecordExecute(TObject *Sender)
{
    TfBaseEditMaster::acInsertRecordExecute(Sender);
}

void TfBaseEditMasterDetail::acDeleteRecordExecute(TObject *)
{
    deleteInFocus("TfBaseEditMasterDetail.acDeleteRecordExecute");
}

void TfBaseEditMasterDetail::dsDetailStateChange(TObject *Sender)
{
    checkDetailState(Sender, false);
}

// Rebuilds the aggregates on each opening from the stored formulas. The entry
// "dbgDetail_Qty=SUM(Qty)" becomes the aggregate "aggdbgDetail_Qty" with the formula SUM(Qty). The
// old aggregate is dropped first, so reopening does not pile up duplicates, and entries of other
// grids are passed over by the prefix test.
void TfBaseEditMasterDetail::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TwwDBGrid *grid = gridOf(DataSet);
    if (grid) DoLoadGridView(grid);
    auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
    if (!cds || !grid || !slAggregates) return;
    cds->SetAggregatesActive(true);
    const QString prefix = grid->Name() + QLatin1Char('_');
    for (int i = 0; i < slAggregates->Count(); ++i) {
        const QString name = slAggregates->Names(i);
        if (!name.startsWith(prefix)) continue;
        dropAggregate(cds, QStringLiteral("agg") + name);
        CreateDynamicAggregate(cds, QStringLiteral("agg") + name, slAggregates->ValueFromIndex(i));
    }
    UpdateFooter(grid);
}

void TfBaseEditMasterDetail::cdsDetailAfterInsert(TDataSet *DataSet)
{
    // The dataset itself is passed as Sender, which checkDetailState accepts in place of a data
    // source.
    if (detailStateUnreported(DataSet)) dsDetailStateChange(DataSet);
}

void TfBaseEditMasterDetail::cdsDetailAfterEdit(TDataSet *DataSet)
{
    if (detailStateUnreported(DataSet)) dsDetailStateChange(DataSet);
}

void TfBaseEditMasterDetail::cdsDetailAfterDelete(TDataSet *DataSet)
{
    if (detailStateUnreported(DataSet)) dsDetailStateChange(DataSet);
    UpdateFooter(gridOf(DataSet));
}

void TfBaseEditMasterDetail::cdsDetailAfterScroll(TDataSet *)
{
    TwwDBGrid *grid = nullptr;
    GetActiveGrid(grid);
    UpdateFooter(grid);
}

void TfBaseEditMasterDetail::cdsMasterBeforeInsert(TDataSet *)
{
    // A line being typed or changes not yet saved stay in view: the question before the master moves decides
    // about them, and the lines of the new master are loaded after it.
    if (prtMasterFromDetail || !cdsDetail || !cdsDetail->Active() || cdsDetail->IsEmpty() ||
        editing(cdsDetail->State()) || cdsDetail->ChangeCount() > 0)
        return;
    // A condition that is never true hides the lines of the old master while the new one is being
    // inserted. cdsMasterAfterInsert lifts it again.
    cdsDetail->SetFilter(QStringLiteral("1=2"));
    cdsDetail->SetFiltered(true);
}

void TfBaseEditMasterDetail::cdsMasterAfterInsert(TDataSet *)
{
    // An unfiltered dataset is left alone, which is the case when cdsMasterBeforeInsert returned
    // early.
    if (!cdsDetail || !cdsDetail->Filtered()) return;
    cdsDetail->SetFiltered(false);
    cdsDetail->SetFilter(QString());
}

// Loads the lines of the master now current. While pDetailHolder is hidden nothing is loaded, so
// the lines shown later need a load of their own.
void TfBaseEditMasterDetail::cdsMasterAfterScroll(TDataSet *)
{
    if (prtMasterFromDetail) return;
    if (pDetailHolder && pDetailHolder->Visible()) acGetDetailsExecute(this);
}

void TfBaseEditMasterDetail::acGetDetailsExecute(TObject *Sender)
{
    TfBaseEditMaster::acGetDetailsExecute(Sender);
    // The footers show the totals of the lines now loaded.
    for (int i = 1; i < pblUsedCDS.size(); ++i)
        if (TClientDataSet *ds = pblUsedCDS[i].CDS; ds && ds->Active()) UpdateFooter(gridOf(ds));
}

// From anywhere outside dbgDetail the focus goes to that grid; from the grid it goes to the first
// control of the master's active page. CanFocus is asked before each move because a hidden or
// disabled control cannot take the focus.
void TfBaseEditMasterDetail::acToggleMasterDetailExecute(TObject *)
{
    if (!dbgDetail) return;
    if (ActiveControl() != static_cast<TWinControl *>(dbgDetail.get())) {
        if (dbgDetail->CanFocus()) dbgDetail->SetFocus();
        return;
    }
    if (!pcMaster || !pcMaster->CanFocus()) return;
    pcMaster->SetFocus();
    if (TTabSheet *page = pcMaster->ActivePage(); page && page->CanFocus()) page->SelectFirst();
}

void TfBaseEditMasterDetail::acAppendDetailExecute(TObject *)
{
    // The line is added only while dbgDetail has the focus, so the action does nothing when
    // started from a master field.
    if (dbgDetail && cdsDetail && ActiveControl() == static_cast<TWinControl *>(dbgDetail.get()) && cdsDetail->Active())
        cdsDetail->Append();
}

// Opens the selector narrowed to descriptions that contain the present reason: "export" searches
// for "%export%". An empty reason gives "%%", which matches any description that is not null.
void TfBaseEditMasterDetail::acChooseReasonsNotCalcVATExecute(TObject *)
{
    TField *reason = cdsMaster->FieldByName(QStringLiteral("ReasonNotCalcVAT"));
    bool inSelector = false;
    GetSelector(3160, QStringLiteral("Description"), QStringLiteral("ReasonNotCalcVAT"), cdsMaster,
                FilterRows().Where(QStringLiteral("N_ReasonsNotCalcVAT.Description"), QStringLiteral("LIKE"),
                                   Variant(QLatin1Char('%') + reason->AsString() + QLatin1Char('%'))),
                Variant::Null(), false, inSelector, false, TShowOption{so_SelectSingle, so_AllowEdit}, TDefaultValues(),
                this, QStringLiteral("<#NoField#>"));
}

// The single place that decides which grid the footer commands work on. The result may be null,
// and callers must allow for that.
void TfBaseEditMasterDetail::GetActiveGrid(TwwDBGrid *&dbgAggregate)
{
    dbgAggregate = dbgDetail;
}

// Copies aggregate values into the footer cells of one grid; entries of other grids are skipped. A
// dataset without aggregates returns at once and leaves the footer as it was. Errors are only
// logged, because this runs inside dataset events, where an exception would break off a post or a
// scroll.
void TfBaseEditMasterDetail::UpdateFooter(TwwDBGrid *dbgAggregate)
{
    try {
        TClientDataSet *ds = gridDataSet(dbgAggregate);
        if (!ds || !slAggregates || ds->Aggregates().Count() == 0) return;
        const QString gridName = dbgAggregate->Name();
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = slAggregates->Names(i);
            if (gridPart(name) != gridName) continue;
            TAggregate *agg = ds->Aggregates().Find(QStringLiteral("agg") + name);
            const Variant value = agg ? agg->Value() : Variant::Null();
            dbgAggregate->SetFooterValue(fieldPart(name), VarIsNull(value) ? kNullFooter : VarToStr(value));
            dbgAggregate->SetShowFooter(true);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEditMasterDetail.UpdateFooter");
    }
}

// The selected column only proposes a formula; the field named in the confirmed text decides where
// the total goes. With Qty selected and SUM(Price) entered, the entry becomes "dbgDetail_Price"
// and an existing one for Qty stays.
void TfBaseEditMasterDetail::acAggFunctionExecute(TObject *)
{
    TwwDBGrid *grid = nullptr;
    GetActiveGrid(grid);
    TClientDataSet *ds = gridDataSet(grid);
    if (!ds || !slAggregates) return;
    TField *selected = grid->SelectedField();
    const QString entry = grid->Name() + QLatin1Char('_') + (selected ? selected->FieldName() : QString());
    const QString formula = slAggregates->Values(entry);
    auto *dialog = New<TfAggregateFormula>(this);
    try {
        dialog->SelectDataSet(ds);
        dialog->edFormula->SetText(formula);
        if (selected) dialog->cbFields->SetItemIndex(dialog->cbFields->Items()->IndexOfObject(selected));
        const int open = int(formula.indexOf(QLatin1Char('(')));
        if (open > 0) dialog->cbFx->SetItemIndex(dialog->cbFx->Items()->IndexOf(formula.left(open)));
        // Set a second time so that the stored formula stands even if choosing a field or function
        // above altered the text.
        dialog->edFormula->SetText(formula);
        if (dialog->Execute()) {
            const QString text = dialog->edFormula->Text();
            // Takes what lies between the first "(" and the last ")". For "SUM( Qty )" these are
            // at 3 and 9, so five characters from position 4 are cut and trimmed to "Qty". The
            // result must be the name of one field, so an expression such as SUM(Qty*Price) is
            // refused.
            const int from = int(text.indexOf(QLatin1Char('('))), to = int(text.lastIndexOf(QLatin1Char(')')));
            const QString fieldName = from >= 0 && to > from ? text.mid(from + 1, to - from - 1).trimmed() : QString();
            if (!ds->FindField(fieldName)) {
                MessageDlgEx(QStringLiteral("Няма такова поле: ") + QuotedStr(fieldName), mtError, MsgButtons({mbOK}),
                             HelpContext());
            } else {
                const QString name = grid->Name() + QLatin1Char('_') + fieldName;
                dropAggregate(ds, QStringLiteral("agg") + name);
                ds->SetAggregatesActive(true);
                CreateDynamicAggregate(ds, QStringLiteral("agg") + name, text);
                slAggregates->SetValues(name, text);
                if (auto *inc = dynamic_cast<TIncClientDataSet *>(ds);
                    inc && !inc->ProviderName().isEmpty() && !editing(inc->State()))
                    inc->GetNextPacket();
                UpdateFooter(grid);
            }
        }
    } catch (...) {
        // The dialog has to be freed on both ways out: here before the exception goes on, and
        // below after a normal end.
        dialog->Free();
        throw;
    }
    dialog->Free();
}

void TfBaseEditMasterDetail::acRemoveFuncExecute(TObject *)
{
    TwwDBGrid *grid = nullptr;
    GetActiveGrid(grid);
    TField *selected = grid ? grid->SelectedField() : nullptr;
    if (!grid || !selected || !slAggregates) return;
    const QString name = grid->Name() + QLatin1Char('_') + selected->FieldName();
    const int i = slAggregates->IndexOfName(name);
    // A column without a stored formula is left untouched. Otherwise the footer cell, the
    // aggregate and the entry go together; an entry left behind would bring the total back at the
    // next opening.
    if (i < 0 || gridPart(name) != grid->Name()) return;
    grid->SetFooterValue(fieldPart(name), QString());
    dropAggregate(gridDataSet(grid), QStringLiteral("agg") + name);
    slAggregates->Delete(i);
}

void TfBaseEditMasterDetail::acRemoveAllFuncExecute(TObject *)
{
    TwwDBGrid *grid = nullptr;
    GetActiveGrid(grid);
    if (!grid || !slAggregates) return;
    // Runs from the end because Delete moves later entries down: removing entry 0 of three first
    // would put the old entry 1 at 0, and a rising index would skip it.
    for (int i = slAggregates->Count() - 1; i >= 0; --i) {
        const QString name = slAggregates->Names(i);
        if (gridPart(name) != grid->Name()) continue;
        grid->SetFooterValue(fieldPart(name), QString());
        dropAggregate(gridDataSet(grid), QStringLiteral("agg") + name);
        slAggregates->Delete(i);
    }
}

void TfBaseEditMasterDetail::acPrintGridExecute(TObject *)
{
    // No result is read here, so a missing print right can stop the printing only through an
    // exception.
    CheckPrintRight();
    Variant display = pblFilter;
    // A master with a DocumentNo field shows its own number as the printed filter, in place of the
    // filter the form was opened with.
    if (TField *no = cdsMaster->FindField(QStringLiteral("DocumentNo")))
        display = FilterRows().Where(QStringLiteral(".DocumentNo"), QStringLiteral("="), no->Value());
    // Prints whichever grid has the focus, not necessarily dbgDetail; without a focused grid no
    // dialog opens.
    auto *grid = dynamic_cast<TwwDBGrid *>(ActiveControl());
    if (!grid) return;
    auto *dialog = New<TfPrintSetup>(this);
    try {
        dialog->pblGridPrint = grid;
        dialog->pblcdsPrint = dynamic_cast<TIncClientDataSet *>(grid->DataSet());
        dialog->pblDisplayFilters = GetAllFilter(display, pblRestrictFilter);
        dialog->pblFormCallerName = lbTopInfo ? lbTopInfo->Caption() : QString();
        dialog->pblCallerForm_id = pblForm_Id;
        dialog->pblCallerParams = pblParams;
        const int index = UsedCDSIndexOf(grid->DataSet());
        dialog->pblvFieldsDescr = index >= 0 ? pblUsedCDS[index].vFieldsDescr : Variant::Null();
        dialog->ShowModal();
    } catch (...) {
        dialog->Free();
        throw;
    }
    dialog->Free();
}

// Toggles a tick-box cell with a single press. Fields without ftbCheckBox or with ftbReadOnly are
// left alone.
void TfBaseEditMasterDetail::dbgDetailMouseDown(TObject *Sender, TMouseButton Button, TShiftState, int, int Y)
{
    auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
    // A press on the titles or on the empty area under the rows marks nothing.
    if (!grid || Button != mbLeft || Y < kTitleRowHeight || !grid->PressOnRow()) return;
    TField *field = grid->SelectedField();
    if (!field || !(field->Tag() & ftbCheckBox) || (field->Tag() & ftbReadOnly) || !field->DataSet()) return;
    if (!CheckDataModification(true, false, false)) return;
    TDataSet *ds = field->DataSet();
    // Edit raises the state events, and for a wired detail dataset these run checkDetailState. A
    // refusal throws there, before the value below is written.
    if (!editing(ds->State())) ds->Edit();
    // "1" becomes "0" and any other text, an empty one included, becomes "1".
    field->SetAsString(field->AsString() == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
}

// A double click picks the row only when the form was opened for selecting. Tick-box cells are
// left out, so two quick presses on one do not close the choice by accident.
void TfBaseEditMasterDetail::dbgDetailDblClick(TObject *)
{
    if (!pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty, so_SelectNew}) || !dbgDetail) return;
    TField *field = dbgDetail->SelectedField();
    if (field && (field->Tag() & ftbCheckBox)) return;
    acSelect->Execute();
}

void TfBaseEditMasterDetail::InitGridColumns()
{
    TfBaseEditMaster::InitGridColumns();
    if (!dbgDetail) return;
    dbgDetail->NotifyChanged(pcData);
    DoLoadGridView(dbgDetail);
}

// The grid is hidden while it takes in the change and then gets its former visibility back, so a
// grid that was hidden before does not appear.
void TfBaseEditMasterDetail::RefreshGrid()
{
    TfBaseEditMaster::RefreshGrid();
    if (!dbgDetail) return;
    const bool shown = dbgDetail->Visible();
    dbgDetail->SetVisible(false);
    dbgDetail->NotifyChanged(pcData);
    dbgDetail->SetVisible(shown);
}

// Starts at 0 and so fills the master before the lines, whereas saving treats the master apart
// because OnlyLines can leave it out.
void TfBaseEditMasterDetail::LoadOperationTemplateDataSets(const QString &TemplateId)
{
    for (int i = 0; i < pblUsedCDS.size(); ++i)
        if (TClientDataSet *ds = pblUsedCDS[i].CDS) LoadOperationTemplateDataSet(ds, i, TemplateId);
}

void TfBaseEditMasterDetail::SaveOperationTemplateDataSets(const QString &TemplateId, bool OnlyLines)
{
    if (!OnlyLines && cdsMaster) SaveOperationTemplateDataSet(cdsMaster, 0, true, TemplateId);
    for (int i = 1; i < pblUsedCDS.size(); ++i)
        if (TClientDataSet *ds = pblUsedCDS[i].CDS) SaveOperationTemplateDataSet(ds, i, false, TemplateId);
}

static void Initialization()
{
    RegisterFormClass<TfBaseEditMasterDetail>(
        QStringLiteral("the base of the cards with lines: packages derive their documents from it, it is no screen "
                       "itself"));
}
// Nothing here calls Initialization directly; it is handed to this static object under the unit's
// name.
static const TUnitSection unit("uBaseEditMasterDetail", Initialization);
