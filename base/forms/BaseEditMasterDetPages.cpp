/*
 * Joins a master card to a grid of its lines: scrolling the master fetches the lines, and editing
 * a line runs the shared rights check, which also puts the master into edit. That check is
 * normally started by the data source's state event; the dataset's own edit, insert and delete
 * events start it when the data source has not reported the change. The flag prtMasterFromDetail
 * breaks the circle in which a typed line inserts a master, whose scroll would reload the lines.
 * Operation templates store master and lines under fixed indexes that saving and loading share.
 */
#include "base/forms/BaseEditMasterDetPages.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/Selectors.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "base/utils/FilterRows.h"

// The master's pager over the information pager, whose first page holds the lines' grid.
// Bottom-aligned panels are stacked by their lower edges, the lowest at the bottom: the far-apart design places
// keep the buttons' panel under the lines whichever of the two the renderer lays out first (at whatever size).
static const TScreenDeclaration EditMasterDetPagesDeclaration(typeid(TfBaseEditMasterDetPages), R"~(
set pMainHolder Top=10000
object pDetailHolder: TPanel Align=alBottom Top=-10000 Height=220
object pDetailPanel: TPanel in pDetailHolder Align=alClient
object pcTabInformation: TPageControl in pDetailPanel Align=alClient
tab pcTabInformation TabSheet1 "Служебна информация "
object cdsDetail: TIncClientDataSet
object dsDetail: TDataSource DataSet=cdsDetail
object dbgDetail: TwwDBGrid in TabSheet1 Align=alClient DataSource=dsDetail MultiSelect=true
on dsDetail.OnStateChange dsDetailStateChange
on cdsDetail.AfterOpen cdsDetailAfterOpen
on cdsDetail.AfterInsert cdsDetailAfterInsert
on cdsDetail.AfterEdit cdsDetailAfterEdit
on cdsDetail.AfterDelete cdsDetailAfterDelete
on cdsMaster.AfterScroll cdsMasterAfterScroll
object acToggleMasterDetail: TAction in AcListBase Caption="Сменя заглавие/редове"
object acChooseReasonsNotCalcVAT: TAction in AcListBase Caption="Осн. неначисляване ДДС"
on acToggleMasterDetail.OnExecute acToggleMasterDetailExecute
on acChooseReasonsNotCalcVAT.OnExecute acChooseReasonsNotCalcVATExecute
)~",
                                                              {
#define H(m) SCREEN_HANDLER(TfBaseEditMasterDetPages, m)
                                                                  H(acInsertRecordExecute),
                                                                  H(acDeleteRecordExecute),
                                                                  H(dsDetailStateChange),
                                                                  H(cdsMasterAfterScroll),
                                                                  H(cdsDetailAfterOpen),
                                                                  H(cdsDetailAfterEdit),
                                                                  H(cdsDetailAfterInsert),
                                                                  H(cdsDetailAfterDelete),
                                                                  H(acToggleMasterDetailExecute),
                                                                  H(acChooseReasonsNotCalcVATExecute),
#undef H
                                                              });

void TfBaseEditMasterDetPages::acInsertRecordExecute(TObject *Sender)
{
    TfBaseEditMaster::acInsertRecordExecute(Sender);
}

void TfBaseEditMasterDetPages::acDeleteRecordExecute(TObject *)
{
    // The focus decides what is deleted, so the same action serves lines and master; the inherited
    // delete handler is not called from here.
    deleteInFocus("TfBaseEditMasterDetPages.acDeleteRecordExecute");
}

void TfBaseEditMasterDetPages::dsDetailStateChange(TObject *Sender)
{
    // Sender is the data source when its event is bound here, but the dataset when one of the
    // cdsDetail handlers below calls; checkDetailState accepts both.
    checkDetailState(Sender, true);
}

void TfBaseEditMasterDetPages::cdsMasterAfterScroll(TDataSet *)
{
    // The master was just inserted for a line being typed; fetching the lines now would drop that
    // line.
    if (prtMasterFromDetail) return;
    // With the lines' panel hidden nothing is fetched on scroll, so code that shows the panel
    // later has to get the lines itself.
    if (pDetailHolder && pDetailHolder->Visible()) acGetDetailsExecute(this);
}

void TfBaseEditMasterDetPages::cdsDetailAfterOpen(TDataSet *)
{
    if (dbgDetail) DoLoadGridView(dbgDetail);
}

void TfBaseEditMasterDetPages::cdsDetailAfterEdit(TDataSet *DataSet)
{
    // Example: code edits a line while the controls are disabled. The dataset is in edit, the data
    // source still shows its old state and no state event came, so the rights check is run from
    // here. With the controls enabled the event has already run it, and this test prevents a
    // second pass.
    if (detailStateUnreported(DataSet)) dsDetailStateChange(DataSet);
}

void TfBaseEditMasterDetPages::cdsDetailAfterInsert(TDataSet *DataSet)
{
    if (detailStateUnreported(DataSet)) dsDetailStateChange(DataSet);
}

void TfBaseEditMasterDetPages::cdsDetailAfterDelete(TDataSet *DataSet)
{
    // A delete that leaves the detail outside edit and insert fails this test and starts no check.
    if (detailStateUnreported(DataSet)) dsDetailStateChange(DataSet);
}

void TfBaseEditMasterDetPages::acToggleMasterDetailExecute(TObject *)
{
    if (!dbgDetail) return;
    // Focus anywhere but in the grid itself, a button included, goes to the grid first; just the
    // next call, made from the grid, goes up to the master.
    if (ActiveControl() != static_cast<TWinControl *>(dbgDetail.get())) {
        if (dbgDetail->CanFocus()) dbgDetail->SetFocus();
        return;
    }
    if (!pcMaster || !pcMaster->CanFocus()) return;
    pcMaster->SetFocus();
    // Focusing the pager alone would leave the user on its tabs; this goes on to the first editor
    // of the page.
    if (TTabSheet *page = pcMaster->ActivePage(); page && page->CanFocus()) page->SelectFirst();
}

void TfBaseEditMasterDetPages::acChooseReasonsNotCalcVATExecute(TObject *)
{
    TField *reason = cdsMaster->FieldByName(QStringLiteral("ReasonNotCalcVAT"));
    bool inSelector = false;
    // The list opens filtered by the text already in the field: "export" becomes LIKE '%export%',
    // matching descriptions that contain it. An empty field gives '%%', which lets through every
    // description that is not NULL.
    GetSelector(3160, QStringLiteral("Description"), QStringLiteral("ReasonNotCalcVAT"), cdsMaster,
                FilterRows().Where(QStringLiteral("N_ReasonsNotCalcVAT.Description"), QStringLiteral("LIKE"),
                                   Variant(QLatin1Char('%') + reason->AsString() + QLatin1Char('%'))),
                Variant::Null(), false, inSelector, false, TShowOption{so_SelectSingle, so_AllowEdit}, TDefaultValues(),
                this, QStringLiteral("<#NoField#>"));
}

void TfBaseEditMasterDetPages::CustomUpdateActionState()
{
    TfBaseEditMaster::CustomUpdateActionState();
    // Comes after the inherited step so that it overrides whatever state was set there; in front
    // of it, the inherited step could undo it.
    if (acReCalcDocument) acReCalcDocument->SetEnabled(true);
}

void TfBaseEditMasterDetPages::InitGridColumns()
{
    TfBaseEditMaster::InitGridColumns();
    if (!dbgDetail) return;
    // The grid is told of the data change before the user's view is loaded, so the view is applied
    // to the columns as they are after it.
    dbgDetail->NotifyChanged(pcData);
    DoLoadGridView(dbgDetail);
}

void TfBaseEditMasterDetPages::LoadOperationTemplateDataSets(const QString &TemplateId)
{
    // Index 0 is the master and 1 the lines, as in the save below; changing one side alone would
    // load stored values into the wrong dataset. The master goes first because editing a line puts
    // the master into edit, or starts a new one when there is none.
    if (cdsMaster) LoadOperationTemplateDataSet(cdsMaster, 0, TemplateId);
    if (cdsDetail) LoadOperationTemplateDataSet(cdsDetail, 1, TemplateId);
}

void TfBaseEditMasterDetPages::SaveOperationTemplateDataSets(const QString &TemplateId, bool OnlyLines)
{
    // The master stores just its current record (true), the lines all of theirs (false): a
    // document with three lines gives one master record and three line records, or the three lines
    // alone with OnlyLines.
    if (!OnlyLines && cdsMaster) SaveOperationTemplateDataSet(cdsMaster, 0, true, TemplateId);
    if (cdsDetail) SaveOperationTemplateDataSet(cdsDetail, 1, false, TemplateId);
}

static void Initialization()
{
    RegisterFormClass<TfBaseEditMasterDetPages>(
        QStringLiteral("the base of the cards with lines on an information page: packages derive their cards from "
                       "it, it is no screen itself"));
}
static const TUnitSection unit("uBaseEditMasterDetPages", Initialization);
