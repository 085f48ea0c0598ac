/*
 * Adds to the card list a panel with the lines of the current document, and derives from it the
 * lists of posted documents and of orders. A move in the master refreshes its footer and, while
 * the panel is open or a print is running, reads the lines through acGetDetailsExecute. Both grids
 * share slAggregates: entries starting with "dbgDetails_" belong to the lines, the rest to the
 * master, and each dataset rebuilds its aggregates from that list when it opens. The posting
 * handlers here only check and ask, leaving by an exception on refusal. Order deletion asks the
 * server for the status of each order before its row goes.
 */
#include "base/formbases/BaseBrowseDocument.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/GridRoutines.h"
#include "base/forms/Packages.h"
#include "base/forms/SelectorControls.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"

// The lines panel under the headers (collapsed when the screen opens), its splitter and grid, the lines' dataset.
// The lines are dataset 1 of the screen: its query is the list's query of dataset index 1, read per header.
static const TScreenDeclaration BrowseDocumentDeclaration(typeid(TfBaseBrowseCardDocument), R"~(
set btnCard Caption="Документ"
object pDetails: TAdvPanel in tsMaster Align=alBottom Height=95 Caption="Редове"
object spDetail: TSplitter in tsMaster Align=alBottom Height=5 Visible=false
object cdsDetails: TIncClientDataSet
object dsDetails: TDataSource DataSet=cdsDetails
object dbgDetails: TwwDBGrid in pDetails Align=alClient DataSource=dsDetails MultiSelect=true
on dsDetails.OnStateChange dsDetailsStateChange
on cdsDetails.AfterOpen cdsDetailsAfterOpen
on acPostDocument.OnExecute acPostDocumentExecute
on acPostAndPrintDocument.OnExecute acPostAndPrintDocumentExecute
on self.OnResize FormResize
)~",
                                                          {
#define H(m) SCREEN_HANDLER(TfBaseBrowseCardDocument, m)
                                                              H(FormCreate),
                                                              H(FormShow),
                                                              H(FormResize),
                                                              H(cdsMasterAfterOpen),
                                                              H(cdsMasterAfterScroll),
                                                              H(cdsDetailsAfterOpen),
                                                              H(dsDetailsStateChange),
                                                              H(acPostDocumentExecute),
                                                              H(acPostAndPrintDocumentExecute),
                                                              H(acPrintExecute),
                                                              H(acPreviewExecute),
                                                              H(acPrintSelectExecute),
                                                              H(acExportExecute),
                                                              H(acSortExecute),
                                                              H(acAggFunctionExecute),
                                                              H(acRemoveFuncExecute),
                                                              H(acRemoveAllFuncExecute),
                                                              H(dbgMasterUpdateFooter),
#undef H
                                                          });

// The chain command of the posted lists, in the card's menu.
static const TScreenDeclaration
    BrowsePostedDeclaration(typeid(TfBaseBrowseCardPostedDocument), R"~(
object acNavigateDoc: TAction in AcListBase Caption="Навигация на документ"
on acNavigateDoc.OnExecute acNavigateDocExecute
object N2: TMenuItem in pmCard Action=acNavigateDoc Caption="Навигация на документ"
)~",
                            {
                                SCREEN_HANDLER(TfBaseBrowseCardPostedDocument, acNavigateDocExecute),
                            });

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

// Goes into the footer cell of a listed total whose aggregate is missing or has no value.
const QString kNullFooter = QStringLiteral("|-|");
// Must equal the Name of the lines grid: the entry names are built from grid->Name() and sorted
// out by this constant.
const QString kLinesGrid = QStringLiteral("dbgDetails");

// Removes until Find returns nothing, so several aggregates of the same name go together. Callers
// run it before creating an aggregate, which keeps one per name.
void dropAggregate(TClientDataSet *DataSet, const QString &Name)
{
    if (!DataSet) return;
    while (TAggregate *a = DataSet->Aggregates().Find(Name)) DataSet->Aggregates().Remove(a);
}

// An entry's "_"-separated parts ("dbgDetails_Qty": "dbgDetails", "Qty").
QString partOf(const QString &Name, int Index)
{
    // A name without the separator comes back whole at index 0 and empty at index 1.
    return Name.section(QLatin1Char('_'), Index, Index);
}

TClientDataSet *gridDataSet(TwwDBGrid *Grid)
{
    // Null for a missing grid and also for a dataset of another class; the callers have to test
    // for it.
    return Grid ? dynamic_cast<TClientDataSet *>(Grid->DataSet()) : nullptr;
}

// The message of a refused right with the given FormID.
QString rightText(const char *Key, const QString &Default, int FormId)
{
    // The number replaces "%s" in whichever text was found, the stored or the default one; a text
    // without the mark stays as it is.
    QString text = messageText(Key, Default);
    text.replace(QLatin1String("%s"), QString::number(FormId));
    return text + QStringLiteral("\r\n") +
        messageText("inf_CallSystemAdministrator",
                    QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на проблема!"));
}

// Sets a flag for a scope and puts the old value back at its end.
struct TRaise {
    // Keeping the old value instead of assuming False lets one raised scope lie inside another:
    // the inner one ends with the flag still True. The destructor also runs when an exception
    // leaves the scope.
    explicit TRaise(bool &Flag) : F(Flag), Old(Flag) { F = true; }
    ~TRaise() { F = Old; }
    bool &F;
    bool Old;
};
}

// ---------------------------------------------------------------------------------------------------------------
// TfBaseBrowseCardDocument: showing and the lines panel

void TfBaseBrowseCardDocument::FormCreate(TObject *Sender)
{
    TfBaseBrowseCard::FormCreate(Sender);
    pblPrinting = false;
    // Typing in the lines grid does not start an edit by itself.
    if (dsDetails) dsDetails->SetAutoEdit(false);
    // -1 makes the client dataset fetch all lines of the document in one packet, so the totals
    // cover the whole document.
    if (cdsDetails) cdsDetails->SetPacketRecords(-1);
    if (dbgDetails) dbgDetails->SetShowFooter(true);
    if (pDetails) {
        pDetails->SetCollapsable(true);
        pDetails->CaptionFont()->SetStyle(fsBold);
        // The three handlers are bound before the panel is first collapsed below, so that this
        // collapse is already reported to pDetailsMinimize. From then on DetailsShown is False and
        // scrolling reads no lines.
        pDetails->OnCaptionClick = TNotifyEvent(this, &TfBaseBrowseCardDocument::pDetailsCaptionClick);
        pDetails->OnMinimize = TNotifyEvent(this, &TfBaseBrowseCardDocument::pDetailsMinimize);
        pDetails->OnMaximize = TNotifyEvent(this, &TfBaseBrowseCardDocument::pDetailsMaximize);
        pDetails->SetCollapsed(true);
    }
    // The first column is the record's key: narrow and without text.
    if (dbgMaster) dbgMaster->SetColumnWidth(QStringLiteral("ID"), 5);
}

void TfBaseBrowseCardDocument::FormShow(TObject *Sender)
{
    TfBaseBrowseCard::FormShow(Sender);
    // When the base step has left the screen closed, the grid and the panel are not touched any
    // more.
    if (prvClosed) return;
    // A descendant that opened the lines itself shows them its own way.
    if (cdsDetails && cdsDetails->Active()) {
        // Hiding the panel also makes DetailsShown False, so moving in the master no longer reads
        // lines on the panel's behalf.
        if (pDetails) pDetails->SetVisible(false);
        if (spDetail) spDetail->SetVisible(false);
    }
    // Set again after the base step, so the narrow key column holds whatever that step did to the
    // widths.
    if (dbgMaster) dbgMaster->SetColumnWidth(QStringLiteral("ID"), 5);
    // Only the displayed text is emptied; the value stays in the field, where the filters and the
    // print forms read it.
    if (TField *id = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("ID")) : nullptr)
        id->OnGetText = [](TField *, QString &Text, bool) { Text.clear(); };
    // Asks acGetDetailsExecute to set up the selector columns of the lines grid the next time the
    // lines are open; done once per showing, not per header.
    bLoadDetailGridProperties = true;
}

bool TfBaseBrowseCardDocument::DetailsShown() const
{
    // Both conditions count: a hidden panel may still be expanded, and a visible one may be
    // collapsed to its caption.
    return pDetails && pDetails->Visible() && !pDetails->Collapsed();
}

void TfBaseBrowseCardDocument::pDetailsCaptionClick(TObject *)
{
    if (!pDetails) return;
    // SetCollapsed reports the change through OnMinimize / OnMaximize.
    pDetails->SetCollapsed(!pDetails->Collapsed());
}

void TfBaseBrowseCardDocument::pDetailsMaximize(TObject *)
{
    // Moves made while the panel was collapsed read no lines, so they are read now for the row the
    // master has reached.
    acGetDetailsExecute(this);
    if (spDetail) spDetail->SetVisible(true);
}

void TfBaseBrowseCardDocument::pDetailsMinimize(TObject *)
{
    if (spDetail) spDetail->SetVisible(false);
}

void TfBaseBrowseCardDocument::cdsMasterAfterScroll(TDataSet *DataSet)
{
    // The footer is refreshed on each move, whether or not the lines are shown.
    dbgMasterUpdateFooter(dbgMaster);
    (void)DataSet;
    // A collapsed panel costs no request per move.
    if (DetailsShown() || pblPrinting) acGetDetailsExecute(this);
}

void TfBaseBrowseCardDocument::acGetDetailsExecute(TObject *Sender)
{
    // The base step reads the lines; what follows depends on its result and therefore comes after
    // it.
    TfBaseBrowseCard::acGetDetailsExecute(Sender);
    if (bLoadDetailGridProperties && cdsDetails && cdsDetails->Active()) {
        // Needs an open dataset, so the flag stays raised until a read has actually opened the
        // lines.
        SetSelectorFieldsProp(dbgDetails);
        bLoadDetailGridProperties = false;
    }
    UpdateFooter(dbgDetails);
}

void TfBaseBrowseCardDocument::dsDetailsStateChange(TObject *)
{
    if (!cdsDetails) return;
    // The check sits on the state change, so it catches an edit or insert however it was started.
    // Cancel comes before the exception, since otherwise the lines would stay in the refused
    // state. Cancel brings the handler back with the browse state, which passes both tests.
    const TDataSetState state = cdsDetails->State();
    if (state == dsEdit && !CheckDataModification(true, false, false)) {
        cdsDetails->Cancel();
        throw Exception(rightText("err_EditNotAllowed",
                                  QStringLiteral("Забранена е редакцията на записа за форма с код : %s"), pblForm_Id));
    }
    if (state == dsInsert && !CheckDataModification(false, false, true)) {
        cdsDetails->Cancel();
        throw Exception(rightText("err_InsertNotAllowed",
                                  QStringLiteral("Забранено е добавянето на записи за форма с код : %s"), pblForm_Id));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Posting prologue

void TfBaseBrowseCardDocument::postPrologue(bool AndPrint)
{
    // Checks in a fixed order: the right to post, the right to print, unsaved changes, then the
    // user's answer. Each refusal leaves by an exception, so code placed after a call of this
    // method runs only when all of them passed.
    if (!pblFormRights.FinishRight)
        throw Exception(rightText(
            "err_FinishDocType_NotAllowed",
            QStringLiteral(
                "Текущият потребител няма права за приключване на документи от текущия тип за форма с код : %s"),
            pblForm_Id));
    // The message names the form of the posted document, or this list's own form when
    // pblPostForm_id is -1.
    if (AndPrint && !CanPrintPostedDoc())
        throw Exception(rightText("err_PrintNotAllowed",
                                  QStringLiteral("Текущият потребител няма права за печат за форма с код : %s"),
                                  pblPostForm_id == -1 ? pblForm_Id : pblPostForm_id));
    // Both tests are needed: a record still being edited is not yet in ChangeCount, and a posted
    // but unsent one no longer shows in the state.
    for (const TCDSOptions &e : pblUsedCDS)
        if (e.CDS && e.CDS->Active() && (editing(e.CDS->State()) || e.CDS->ChangeCount() > 0))
            throw Exception(messageText("err_SaveBeforePost",
                                        QStringLiteral("Има незаписани промени. \r\nМоля, запишете "
                                                       "или откажете промените преди "
                                                       "осчетоводяване.")));
    // Any answer but Yes ends in Abort, the silent exception, so the caller stops without an error
    // message.
    if (MessageDlgEx(messageText("que_PostData", QStringLiteral("Желаете ли да осчетоводите данните?")), mtConfirmation,
                     MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
        Abort();
    // Left to the end so that a refused or cancelled posting does not touch the report
    // destination.
    if (AndPrint) SetReportDestination(false);
}

void TfBaseBrowseCardDocument::acPostDocumentExecute(TObject *)
{
    // No data is changed here; a return from this handler means that the checks passed and the
    // user agreed.
    postPrologue(false);
}

void TfBaseBrowseCardDocument::acPostAndPrintDocumentExecute(TObject *)
{
    postPrologue(true);
}

// ---------------------------------------------------------------------------------------------------------------
// Printing and export

void TfBaseBrowseCardDocument::acPrintExecute(TObject *Sender)
{
    // While the flag is raised, cdsMasterAfterScroll reads the lines on each move even with a
    // collapsed panel, so a print that walks the headers finds the lines of each one.
    const TRaise printing(pblPrinting);
    // The current header may have been reached while the panel was collapsed, and no move would
    // load its lines, so they are read before the base prints.
    acGetDetailsExecute(this);
    TfBaseBrowseCard::acPrintExecute(Sender);
}

void TfBaseBrowseCardDocument::acPreviewExecute(TObject *Sender)
{
    const TRaise printing(pblPrinting);
    acGetDetailsExecute(this);
    TfBaseBrowseCard::acPreviewExecute(Sender);
}

void TfBaseBrowseCardDocument::acPrintSelectExecute(TObject *Sender)
{
    // The flag has to outlive the base call, hence a named object instead of a temporary one.
    const TRaise printing(pblPrinting);
    acGetDetailsExecute(this);
    TfBaseBrowseCard::acPrintSelectExecute(Sender);
}

void TfBaseBrowseCardDocument::acExportExecute(TObject *Sender)
{
    // Lines that were never opened are read first, so that the export meets an open dataset.
    if (cdsDetails && !cdsDetails->Active()) acGetDetailsExecute(this);
    TfBaseBrowseCard::acExportExecute(Sender);
}

void TfBaseBrowseCardDocument::acSortExecute(TObject *Sender)
{
    TfBaseBrowseCard::acSortExecute(Sender);
    // Comes after the base sort, so the loaded grid view has the last word on the columns.
    if (dbgMaster) DoLoadGridView(dbgMaster);
}

void TfBaseBrowseCardDocument::SetCopyInfo(TCopyInfoSet &lcCopyInfo)
{
    TfBaseBrowseCard::SetCopyInfo(lcCopyInfo);
    // The lines are added after whatever the base step has put into the list.
    lcCopyInfo.append(TCopyInfo{cdsDetails, true, QString()});
}

Variant TfBaseBrowseCardDocument::BuildRaveFilter(const QString &QueryId, int FormId, const QString &DocId)
{
    try {
        QString doc = DocId;
        // The passed ID counts only when it is filled and comes from another form; otherwise the
        // current header's ID is taken, which is empty when the master is closed.
        if (FormId == pblForm_Id || doc.isEmpty()) {
            TField *id = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
            doc = id ? id->AsString() : QString();
        }
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return Variant::Null();
        Variant row;
        server->RequestValue(
            0, QStringLiteral("S_QueryList"), QStringLiteral("SQLText,BaseTable"),
            FilterRows().Where(QStringLiteral("S_QueryList.Id"), QStringLiteral("="), Variant(QueryId)), row, false);
        // A found query comes back as an array in the order of the requested fields: the text at
        // 0, the table at 1.
        if (!VarIsArray(row)) return Variant::Null();
        const QString sql = VarToStr(row[0]);
        const QString table = VarIsNull(row[1]) ? QString() : VarToStr(row[1]);
        if (sql.contains(QLatin1String("/*NOIDFILTER*/"))) return Variant::Null();
        // Only the part before the first capital "FROM" is searched, or the whole text without
        // one. "select Master_Id, Qty FROM Lines" with the table "Lines" gives a filter on
        // "Lines.Master_Id"; a Master_Id that appears only after "FROM" leaves the column at Id.
        const int from = int(sql.indexOf(QLatin1String("FROM")));
        const QString select = (from < 0 ? sql : sql.left(from)).toUpper();
        const QString column =
            select.contains(QLatin1String("MASTER_ID")) ? QStringLiteral("Master_Id") : QStringLiteral("Id");
        const QString field = table.isEmpty() ? column : table + QLatin1Char('.') + column;
        return FilterRows().Where(field, QStringLiteral("="), Variant(doc));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseBrowseCardDocument.BuildRaveFilter");
    }
    return Variant::Null();
}

// ---------------------------------------------------------------------------------------------------------------
// Footer totals of the two grids

void TfBaseBrowseCardDocument::loadAggregates(TClientDataSet *DataSet, TwwDBGrid *Grid, bool LinesGrid)
{
    // Runs on each opening of either dataset and takes from the shared list just the entries of
    // the given grid.
    if (!DataSet || !slAggregates) return;
    try {
        DataSet->SetAggregatesActive(true);
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = slAggregates->Names(i);
            // "Amount" starts with "Amount" and is skipped for the lines; "dbgDetails_Qty" starts
            // with the grid's name and is skipped for the master.
            if ((partOf(name, 0) == kLinesGrid) != LinesGrid) continue;
            // The dataset may still hold the aggregate from an earlier opening, so it is removed
            // before being created anew.
            dropAggregate(DataSet, QStringLiteral("agg") + name);
            CreateDynamicAggregate(DataSet, QStringLiteral("agg") + name, slAggregates->ValueFromIndex(i));
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseBrowseCardDocument.loadAggregates");
    }
    // The view is loaded before the footer is written, so the totals go into the columns as they
    // finally stand.
    if (Grid) DoLoadGridView(Grid);
    UpdateFooter(Grid);
}

void TfBaseBrowseCardDocument::cdsMasterAfterOpen(TDataSet *)
{
    loadAggregates(cdsMaster, dbgMaster, false);
}

void TfBaseBrowseCardDocument::cdsDetailsAfterOpen(TDataSet *)
{
    loadAggregates(cdsDetails, dbgDetails, true);
}

void TfBaseBrowseCardDocument::dbgMasterUpdateFooter(TObject *)
{
    UpdateFooter(dbgMaster);
}

// The argument is both input and output: with the focus outside a grid it keeps its value. Callers
// preset it to dbgMaster, which makes the master the default target of the footer commands.
void TfBaseBrowseCardDocument::GetActiveGrid(TwwDBGrid *&dbgAggregate)
{
    TWinControl *active = ActiveControl();
    if (auto *grid = dynamic_cast<TwwDBGrid *>(active)) {
        dbgAggregate = grid;
        return;
    }
    // An editor inside a grid stands for its grid.
    if (active &&
        (dynamic_cast<TSelectorEdit *>(active) || dynamic_cast<TwwDBComboBox *>(active) ||
         active->ClassName().contains(QLatin1String("DateTimePicker"))))
        if (auto *grid = dynamic_cast<TwwDBGrid *>(active->Parent())) dbgAggregate = grid;
}

void TfBaseBrowseCardDocument::UpdateFooter(TwwDBGrid *dbgAggregate)
{
    try {
        TClientDataSet *ds = gridDataSet(dbgAggregate);
        // Also covers a missing grid. Without aggregates the cells stay as they are, which is why
        // the remove commands clear theirs explicitly.
        if (!ds || !slAggregates || ds->Aggregates().Count() == 0) return;
        // The master takes each entry that is not of the lines grid; another grid takes those that
        // begin with its own name. For the lines "dbgDetails_Qty" gives the column "Qty" and the
        // aggregate "aggdbgDetails_Qty".
        const bool master = dbgAggregate == static_cast<TwwDBGrid *>(dbgMaster.get());
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = slAggregates->Names(i);
            const QString first = partOf(name, 0);
            QString column;
            if (master && first != kLinesGrid)
                column = name;
            else if (first == dbgAggregate->Name())
                column = partOf(name, 1);
            else
                continue;
            TAggregate *agg = ds->Aggregates().Find(QStringLiteral("agg") + name);
            const Variant value = agg ? agg->Value() : Variant::Null();
            dbgAggregate->SetFooterValue(column, VarIsNull(value) ? kNullFooter : VarToStr(value));
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseBrowseCardDocument.UpdateFooter");
    }
}

void TfBaseBrowseCardDocument::acAggFunctionExecute(TObject *)
{
    TwwDBGrid *grid = dbgMaster;
    GetActiveGrid(grid);
    TClientDataSet *ds = gridDataSet(grid);
    if (!ds || !slAggregates) return;
    const bool master = grid == static_cast<TwwDBGrid *>(dbgMaster.get());
    TField *selected = grid->SelectedField();
    const QString selectedName = selected ? selected->FieldName() : QString();
    // The selected column's present formula is offered for editing; a column without an entry
    // gives an empty one.
    const QString formula =
        slAggregates->Values(master ? selectedName : grid->Name() + QLatin1Char('_') + selectedName);
    auto *dialog = New<TfAggregateFormula>(this);
    try {
        dialog->SelectDataSet(ds);
        // The field list carries the field objects, so the selected field is found by its pointer,
        // not by its text.
        if (selected) dialog->cbFields->SetItemIndex(dialog->cbFields->Items()->IndexOfObject(selected));
        const int open = int(formula.indexOf(QLatin1Char('(')));
        // For "SUM(Amount)" the bracket is at 3 and the three characters before it pick the
        // function; a formula without a name before the bracket leaves the choice alone.
        if (open > 0) dialog->cbFx->SetItemIndex(dialog->cbFx->Items()->IndexOf(formula.left(open).trimmed()));
        dialog->edFormula->SetText(formula);
        if (dialog->Execute()) {
            const QString text = dialog->edFormula->Text();
            // In "SUM(Amount)" the brackets are at 3 and 10, so the six characters from position 4
            // give "Amount". Missing or reversed brackets give an empty name, which is refused
            // like an unknown field.
            const int from = int(text.indexOf(QLatin1Char('('))), to = int(text.indexOf(QLatin1Char(')')));
            const QString fieldName = from >= 0 && to > from ? text.mid(from + 1, to - from - 1).trimmed() : QString();
            if (fieldName.isEmpty() || !ds->FindField(fieldName)) {
                MessageDlgEx(QStringLiteral("Няма такова поле: ") + QuotedStr(fieldName), mtError, MsgButtons({mbOK}),
                             HelpContext());
            } else {
                // The entry is named after the field inside the formula, not the selected column,
                // so the total appears under the field it is computed from.
                const QString name = master ? fieldName : grid->Name() + QLatin1Char('_') + fieldName;
                dropAggregate(ds, QStringLiteral("agg") + name);
                ds->SetAggregatesActive(true);
                CreateDynamicAggregate(ds, QStringLiteral("agg") + name, text);
                // Replaces the entry of that name or adds it; UpdateFooter below and the next
                // opening of the dataset both work from this list.
                slAggregates->SetValues(name, text);
                if (auto *inc = dynamic_cast<TIncClientDataSet *>(ds);
                    inc && !inc->ProviderName().isEmpty() && !editing(inc->State()))
                    inc->GetNextPacket();
                UpdateFooter(grid);
            }
        }
    } catch (...) {
        // The dialog is freed on this path too, and the exception goes on to the caller.
        dialog->Free();
        throw;
    }
    dialog->Free();
}

void TfBaseBrowseCardDocument::acRemoveFuncExecute(TObject *Sender)
{
    TwwDBGrid *grid = dbgMaster;
    GetActiveGrid(grid);
    TClientDataSet *ds = gridDataSet(grid);
    if (!grid || !slAggregates) return;
    // Master entries carry the plain field name and are left to the base handler; the code below
    // deals with names that have the grid's prefix.
    if (ds == static_cast<TClientDataSet *>(cdsMaster.get())) {
        TfBaseBrowseCard::acRemoveFuncExecute(Sender);
        return;
    }
    TField *selected = grid->SelectedField();
    if (!selected) return;
    const QString name = grid->Name() + QLatin1Char('_') + selected->FieldName();
    const int i = slAggregates->IndexOfName(name);
    if (i < 0) return;
    // The cell is cleared by hand, because UpdateFooter no longer visits a column once its entry
    // is gone.
    ClearFooter(grid, partOf(name, 1));
    dropAggregate(ds, QStringLiteral("agg") + name);
    slAggregates->Delete(i);
}

void TfBaseBrowseCardDocument::acRemoveAllFuncExecute(TObject *)
{
    TwwDBGrid *grid = dbgMaster;
    GetActiveGrid(grid);
    TClientDataSet *ds = gridDataSet(grid);
    if (!grid || !slAggregates) return;
    const bool lines = ds != static_cast<TClientDataSet *>(cdsMaster.get());
    // Runs backwards, since deleting an entry moves the later ones down by one and a forward loop
    // would skip the next.
    for (int i = slAggregates->Count() - 1; i >= 0; --i) {
        const QString name = slAggregates->Names(i);
        if ((partOf(name, 0) == kLinesGrid) != lines) continue;
        ClearFooter(grid, lines ? partOf(name, 1) : name);
        dropAggregate(ds, QStringLiteral("agg") + name);
        slAggregates->Delete(i);
    }
}

Variant TfBaseBrowseCardDocument::getFieldNameDescription(const Variant &FieldsDescr, const QString &FieldName,
                                                          int Index)
{
    // Looks through rows whose element 0 is a field name, ignoring case, and returns element Index
    // of the first match. With the row ["Qty", "Quantity"], the name "QTY" and Index 1 give
    // "Quantity". Rows too short for Index are passed over, and Null stands for no match.
    if (!VarIsArray(FieldsDescr)) return Variant::Null();
    for (int i = VarArrayLowBound(FieldsDescr, 1); i <= VarArrayHighBound(FieldsDescr, 1); ++i) {
        const Variant row = FieldsDescr[i];
        if (!VarIsArray(row) || VarArrayHighBound(row, 1) < Index) continue;
        if (VarToStr(row[0]).toUpper() == FieldName.toUpper()) return row[Index];
    }
    return Variant::Null();
}

// ---------------------------------------------------------------------------------------------------------------
// TfBaseBrowseCardPostedDocument

void TfBaseBrowseCardPostedDocument::FormCreate(TObject *Sender)
{
    TfBaseBrowseCardDocument::FormCreate(Sender);
    // Nothing is posted from a list of posted documents.
    for (TAction *a : {acPostDocument.get(), acPostAndPrintDocument.get()}) {
        // Disabling alone could be undone by a later enabling; without a handler the action has
        // nothing to run even then.
        a->OnExecute = nullptr;
        a->SetEnabled(false);
    }
}

void TfBaseBrowseCardPostedDocument::GetDocumentInfo(Variant &Info)
{
    // acNavigateDocExecute writes the first number into SaleOrPurchase and the second into
    // DocType.
    Info = VarArrayOf({Variant(1), Variant(0)});
}

void TfBaseBrowseCardPostedDocument::acNavigateDocExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    // A missing field still yields an entry with its name and Null, so the later entries keep
    // their positions.
    auto value = [this](const QString &Field) {
        TField *f = cdsMaster->FindField(Field);
        return TDefaultValue{Field, f ? f->Value() : Variant::Null()};
    };
    // The list is read by position: 0 Id, 1 DocumentNo, 2 DocumentDate, 3 SaleOrPurchase, 4
    // DocType, then up to three optional entries.
    TDefaultValues values;
    values.append(TDefaultValue{QStringLiteral("Id"), cdsMaster->FieldByName(QStringLiteral("ID"))->Value()});
    for (const char *f : {"DocumentNo", "DocumentDate", "SaleOrPurchase", "DocType"})
        values.append(value(QString::fromLatin1(f)));
    TDefaultValue blank;
    // Positions 5 to 7 are filled only from the fields the header has; the list ends at its last filled one.
    QList<TDefaultValue> tail = {blank, blank, blank};
    // The field occurs under two spellings; the first one found fills the position.
    if (cdsMaster->FindField(QStringLiteral("AppliesToDocID")))
        tail[0] = value(QStringLiteral("AppliesToDocID"));
    else if (cdsMaster->FindField(QStringLiteral("AppliesToDoc_Id")))
        tail[0] = value(QStringLiteral("AppliesToDoc_Id"));
    if (cdsMaster->FindField(QStringLiteral("AppliesToDoc_Type"))) tail[1] = value(QStringLiteral("AppliesToDoc_Type"));
    if (cdsMaster->FindField(QStringLiteral("Contragent_Id"))) tail[2] = value(QStringLiteral("Contragent_Id"));
    // With only Contragent_Id present, last is 2 and two blanks go before it, keeping it at
    // position 7. With none of the fields it stays -1 and nothing is added.
    int last = -1;
    for (int i = 0; i < tail.size(); ++i)
        if (!tail[i].FieldName.isEmpty()) last = i;
    for (int i = 0; i <= last; ++i) values.append(tail[i]);

    Variant info;
    GetDocumentInfo(info);
    // High minus low bound below 1 means fewer than two elements, and both are needed below.
    if (!VarIsArray(info) || VarArrayHighBound(info, 1) - VarArrayLowBound(info, 1) < 1) {
        MessageDlgEx(messageText("err_DocumentTypeNotDefined", QStringLiteral("Не е дефиниран типа документ")), mtError,
                     MsgButtons({mbOK}), HelpContext());
        return;
    }
    const int low = VarArrayLowBound(info, 1);
    // The document's kind comes from GetDocumentInfo and replaces what the row held, so positions
    // 3 and 4 must already exist.
    values[3].Value = info[low];
    values[4].Value = info[low + 1];
    TSelectionList none;
    RequestForm(2050, TShowOption(), Variant::Null(), Variant::Null(), Variant::Null(), &none, values, this, this);
}

// ---------------------------------------------------------------------------------------------------------------
// TfBrBaseOrderDocument

bool TfBrBaseOrderDocument::CheckDataModification(bool, bool CheckDelete, bool)
{
    // Editing and inserting are open for all orders; deleting depends on the current row, so the
    // answer can change with each move. DocStatus 0 allows it and 1 refuses it, while a missing
    // field or an empty list does not refuse.
    if (!CheckDelete) return true;
    TField *status = cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty()
        ? cdsMaster->FindField(QStringLiteral("DocStatus"))
        : nullptr;
    return !status || status->AsInteger() == 0;
}

void TfBrBaseOrderDocument::acDeleteRecordExecute(TObject *)
{
    if (!pblFormRights.DeleteRight)
        throw Exception(RightMessage("err_DeleteNotAllowed",
                                     QStringLiteral("Забранено е изтриването на записи за форма с код : %s")));
    // Looks at the current row; marked rows get the same test one by one in the function passed to
    // DeleteMarkedRows.
    if (!CheckDataModification(false, true, false)) return;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    // The server confirms each order's status (0: still open) before the order is deleted.
    auto confirmedOpen = [this, server]() {
        // Every doubt counts as not open: no server, no Id field, a failed request, or anything
        // but exactly one returned row keeps the order.
        if (!server) return false;
        TField *id = cdsMaster->FindField(QStringLiteral("Id"));
        if (!id) return false;
        const QString fn = messageText("fn_GetSaleOrderStatus", QStringLiteral("fn_GetSaleOrderStatus"));
        // The source of the request is a function call written as text, with the company and the
        // order's ID as quoted arguments.
        const QString table =
            fn + QLatin1Char('(') + QuotedStr(LocalData.CompanyID) + QLatin1Char(',') + QuotedStr(id->AsString()) + ')';
        Variant rows;
        if (server->RequestValue(0, table, QStringLiteral("DocStatus"), Variant::Null(), rows, true) != 0) return false;
        if (!VarIsArray(rows) || VarArrayHighBound(rows, 1) != VarArrayLowBound(rows, 1)) return false;
        const Variant row = rows[VarArrayLowBound(rows, 1)];
        // The single row may be an array of fields or the bare value; both forms are accepted.
        const Variant status = VarIsArray(row) ? row[VarArrayLowBound(row, 1)] : row;
        return !VarIsNull(status) && VarToStr(status).trimmed() == QLatin1String("0");
    };
    // Taken before the deletion starts, so the rule for the rows cannot change while rows are
    // being removed.
    const bool marked = dbgMaster && dbgMaster->SelectedCount() > 0;
    DeleteMarkedRows("TfBrBaseOrderDocument.acDeleteRecordExecute", [&]() {
        if (marked) {
            // Reads the row the master stands on at the time of the call. The cheap local test
            // comes first, so an order already known as not open costs no request to the server.
            TField *status = cdsMaster->FindField(QStringLiteral("DocStatus"));
            if ((status && status->AsInteger() == 1) || !CheckDataModification(false, true, false)) return false;
        }
        return confirmedOpen();
    });
}

static void Initialization()
{
    // The document lists: catalogue rows name it for lists of document headers (the warranty cards' 11550).
    RegisterFormClass<TfBaseBrowseCardDocument>();
    RegisterFormClass<TfBaseBrowseCardPostedDocument>(
        QStringLiteral("the base of the lists of posted documents: a catalogue row may name it"));
    // The order lists: the sale orders' list (10170) is a catalogue row of it.
    RegisterFormClass<TfBrBaseOrderDocument>();
}
// Ties the registrations above to the unit's name, as a static object set up when the module
// loads.
static const TUnitSection unit("uBaseBrowseCardDocument", Initialization);
