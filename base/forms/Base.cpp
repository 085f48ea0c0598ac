/*
 * Carries a data screen through its whole life: it creates the components from a text declaration,
 * ties each data source to a provider on the server, loads the rows and keeps rights, command
 * states and captions in step with them. Control runs from AfterConstruction to FormCreate,
 * DoShowForm and FormShow, and ends in FormClose and FormDestroy; the rights must be set before
 * DoShowForm, which refuses a screen without ReadRight. The shared state is pblUsedCDS: DoShowForm
 * requests entry 0, acGetDetailsExecute the later ones, and dataset tags, grid tags and server
 * requests use the same position. Events hooked in bindDataSets return to the CDS_ methods, where
 * the descriptions sent by the server become field tags that later code reads.
 */
#include "base/forms/Base.h"
#include "base/forms/HelpTopics.h"
#include "base/utils/CommonUtilsMessages.h"

#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/connection/LocalData.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/SessionState.h"
#include "base/connection/uServerMethods.h"
#include "base/connection/uMessageForm.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/formbases/uTableFilter.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/WholeRead.h"
#include "base/forms/GridRoutines.h"
#include "base/forms/Selectors.h"
#include "platform/net/ConnectionBroker.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsIdentifiers.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtXml/QDomDocument>
#include <utility>

// The base screen's own components and bindings.
static const TScreenDeclaration BaseDeclaration(typeid(TfBase), R"~(
set self KeyPreview=true Width=760 Height=480
on self.OnActivate FormActivate
on self.OnClick FormClick
on self.OnClose FormClose
on self.OnCreate FormCreate
on self.OnDestroy FormDestroy
on self.OnDeactivate FormDeactivate
on self.OnKeyDown FormKeyDown
on self.OnKeyPress FormKeyPress
on self.OnShow FormShow
object AcListBase: TActionList
object acSave: TAction in AcListBase Caption="Запис"
object cdsMaster: TIncClientDataSet
object dsMaster: TDataSource DataSet=cdsMaster
on dsMaster.OnStateChange dsMasterStateChange
on dsMaster.OnDataChange dsMasterDataChange
object acCancel: TAction in AcListBase Caption="Отказ"
object acDeleteRecord: TAction in AcListBase Caption="Изтриване"
object acExport: TAction in AcListBase Caption="Експорт"
object acInsertRecord: TAction in AcListBase Caption="Добавяне на запис"
object acCopyRecord: TAction in AcListBase Caption="Копиране на запис"
object acEditRecord: TAction in AcListBase Caption="Редакция"
object acFieldFilter: TAction in AcListBase Caption="Филтър"
object acTableFilter: TAction in AcListBase Caption="Филтър на таблица"
object acRemoveFilter: TAction in AcListBase Caption="Премахва филтър"
object acFind: TAction in AcListBase Caption="Търсене"
object acRefresh: TAction in AcListBase Caption="Обновяване"
object acPrint: TAction in AcListBase Caption="Печат"
object acPrintSelect: TAction in AcListBase Caption="Избор на печатна форма"
object acGetDetails: TAction in AcListBase
object acSort: TAction in AcListBase Caption="Сортиране"
object acClose: TAction in AcListBase
object acTextPrint: TAction in AcListBase Caption="Текстови печат"
object acPreview: TAction in AcListBase
object acSelect: TAction in AcListBase
object pupGrid: TPopupMenu
object miColumnProps: TMenuItem in pupGrid Caption="Настройка на колони"
object acCopyNew: TAction in AcListBase
object acPostDocument: TAction in AcListBase Caption="Осчетоводи" ShortCut=F6
object acImport: TAction in AcListBase
object acPostAndPrintDocument: TAction in AcListBase Caption="Осчетоводяване и печат" ShortCut=Shift+F6
object acReCalcDocument: TAction in AcListBase Enabled=false
object acAnnulDocument: TAction in AcListBase Caption="Анулиране на документ"
object acHelp: TAction in AcListBase Caption="Помощ" ShortCut=F1
object acAttachFile: TAction in AcListBase
object acGetDetailLines: TAction in AcListBase
object acPrintLabelSelect: TAction in AcListBase Caption="Печат на етикет" ShortCut=Ctrl+L
object acShowBarcodeForm: TAction in AcListBase ShortCut=F3
object acSaveAndNew: TAction in AcListBase Caption="Запис и Нов"
object acSaveAndClose: TAction in AcListBase Caption="Запис и изход"
object acSelectWebReports: TAction in AcListBase
object acSelectWithoutClose: TAction in AcListBase ShortCut=Ctrl+Q
on cdsMaster.BeforeGetRecords cdsMasterBeforeGetRecords
on cdsMaster.AfterGetRecords cdsMasterAfterGetRecords
on acCancel.OnExecute acCancelExecute
on acDeleteRecord.OnExecute acDeleteRecordExecute
on acExport.OnExecute acExportExecute
on acInsertRecord.OnExecute acInsertRecordExecute
on acCopyRecord.OnExecute acCopyRecordExecute
on acEditRecord.OnExecute acEditRecordExecute
on acFieldFilter.OnExecute acFieldFilterExecute
on acTableFilter.OnExecute acTableFilterExecute
on acRemoveFilter.OnExecute acRemoveFilterExecute
on acFind.OnExecute acFindExecute
on acRefresh.OnExecute acRefreshExecute
on acPrint.OnExecute acPrintExecute
on acPrintSelect.OnExecute acPrintSelectExecute
on acGetDetails.OnExecute acGetDetailsExecute
on acSort.OnExecute acSortExecute
on acTextPrint.OnExecute acTextPrintExecute
on acPreview.OnExecute acPreviewExecute
on acSelect.OnExecute acSelectExecute
on miColumnProps.OnClick miColumnPropsClick
on acCopyNew.OnExecute acCopyNewExecute
on acImport.OnExecute acImportExecute
on acReCalcDocument.OnExecute acReCalcDocumentExecute
on acAnnulDocument.OnExecute acAnnulDocumentExecute
on acHelp.OnExecute acHelpExecute
on acAttachFile.OnExecute acAttachFileExecute
on acGetDetailLines.OnExecute acGetDetailLinesExecute
on acPrintLabelSelect.OnExecute acPrintLabelSelectExecute
on acShowBarcodeForm.OnExecute acShowBarcodeFormExecute
on acSelectWebReports.OnExecute acSelectWebReportsExecute
on acSelectWithoutClose.OnExecute acSelectWithoutCloseExecute
)~",
                                                {
#define H(m) SCREEN_HANDLER(TfBase, m)
                                                    H(FormActivate),
                                                    H(FormClick),
                                                    H(FormClose),
                                                    H(FormCreate),
                                                    H(FormDestroy),
                                                    H(FormDeactivate),
                                                    H(FormKeyDown),
                                                    H(FormKeyPress),
                                                    H(FormShow),
                                                    H(dsMasterStateChange),
                                                    H(dsMasterDataChange),
                                                    H(cdsMasterBeforeGetRecords),
                                                    H(cdsMasterAfterGetRecords),
                                                    H(acCancelExecute),
                                                    H(acDeleteRecordExecute),
                                                    H(acExportExecute),
                                                    H(acInsertRecordExecute),
                                                    H(acCopyRecordExecute),
                                                    H(acEditRecordExecute),
                                                    H(acFieldFilterExecute),
                                                    H(acTableFilterExecute),
                                                    H(acRemoveFilterExecute),
                                                    H(acFindExecute),
                                                    H(acRefreshExecute),
                                                    H(acPrintExecute),
                                                    H(acPrintSelectExecute),
                                                    H(acGetDetailsExecute),
                                                    H(acSortExecute),
                                                    H(acTextPrintExecute),
                                                    H(acPreviewExecute),
                                                    H(acSelectExecute),
                                                    H(miColumnPropsClick),
                                                    H(acCopyNewExecute),
                                                    H(acImportExecute),
                                                    H(acReCalcDocumentExecute),
                                                    H(acAnnulDocumentExecute),
                                                    H(acHelpExecute),
                                                    H(acAttachFileExecute),
                                                    H(acGetDetailLinesExecute),
                                                    H(acPrintLabelSelectExecute),
                                                    H(acShowBarcodeFormExecute),
                                                    H(acSelectWebReportsExecute),
                                                    H(acSelectWithoutCloseExecute),
                                                    H(DBGridTitleClick),
#undef H
                                                });

// ---------------------------------------------------------------------------------------------------------------

intptr_t DecodeFieldIndexToTag(int Index, intptr_t Tag)
{
    // Stores the index in bits 16 to 23 and leaves the other tag bits as they are. With Index 5
    // and Tag 0x3 the result is 0x050003. One byte is kept, so an index above 255 wraps: 300 is
    // stored as 44.
    return (Tag & ~intptr_t(0xFF0000)) | (intptr_t(Index & 0xFF) << 16);
}

// Reads back the index that DecodeFieldIndexToTag stored, so 0x050003 gives 5. A tag without an
// index gives 0, which cannot be told from a stored 0.
int EncodeFieldIndexFromTag(intptr_t Tag)
{
    return int((Tag >> 16) & 0xFF);
}

// Records the text under ProcName before the message box opens, so the entry exists even while the
// user leaves the box standing.
void ShowNotAvailableYet(const QString &ProcName, const QString &What)
{
    const QString msg = What + QStringLiteral(": още не е налично в тази версия.");
    TELException(msg, ProcName);
    MessageDlgEx(msg, mtInformation, MsgButtons({mbOK}), 0);
}

namespace base_helpers {
QString messageText(const char *key, const QString &def)
{
    return MessageTextOr(QString::fromLatin1(key), def);
}

// Returns either nothing or the reason with two line breaks in front, so a caller can append the
// result to its own message without testing it. A null server gives nothing.
QString saveRefusalReason(const TrdmCorvanClient *server)
{
    const QString why = server ? server->ReasonOf(QStringLiteral("UpdateClientData")) : QString();
    return why.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + why;
}

QString errorText(const std::exception &e)
{
    return ErrorMessageOf(e);
}

bool editing(TDataSetState s)
{
    // Wider than edit and insert: key setting, filtering and the calculation states count as well,
    // while browsing and a closed dataset do not. Code that must tell edit from insert compares
    // the state itself, as dsMasterStateChange does.
    return s == dsEdit || s == dsInsert || s == dsSetKey || s == dsCalcFields || s == dsFilter || s == dsNewValue ||
        s == dsInternalCalc;
}
}   // namespace base_helpers

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::mainForm;
using base_helpers::messageText;
using base_helpers::THourGlass;
}

// The dataset a data-aware editor shows; nullptr for any other component.
static TDataSet *editorDataSet(TComponent *Editor)
{
    TDataSource *source = nullptr;
    // Each editor class is tried in turn. checkDeclaredFields tests the same four classes, so a
    // new kind of data-aware editor has to be added in both places, or its label caption and its
    // field name go unnoticed.
    if (auto *e = dynamic_cast<TDBEdit *>(Editor))
        source = e->DataSource();
    else if (auto *m = dynamic_cast<TDBMemo *>(Editor))
        source = m->DataSource();
    else if (auto *x = dynamic_cast<TDBCheckBox *>(Editor))
        source = x->DataSource();
    else if (auto *b = dynamic_cast<TDBComboBox *>(Editor))
        source = b->DataSource();
    return source ? source->DataSet() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Creation

TfBase::TfBase(TComponent *AOwner) : TForm(AOwner)
{
    // A starting topic; acHelpExecute replaces it with the screen's own id when help is asked for.
    SetHelpContext(1);
    SetColor(clMenuBar);
    SetDoubleBuffered(true);
    SetScaled(false);
    Font()->SetName(QStringLiteral("Segoe UI"));
    // A negative height gives the size of the characters in pixels, a positive one the height of
    // the whole line.
    Font()->SetHeight(-11);
}

TfBase::~TfBase() = default;

// Changes the stacking order with redrawing of the main window's MDI area switched off, so the
// windows in between are not painted while they move. Redrawing is switched on again on the normal
// path and on the failing one.
void TfBase::SetZOrder(bool TopMost)
{
    // Held weakly because the main window may go away while the order changes; both places that
    // switch redrawing back on test the pointer again.
    TWeak<TCustomForm> main(Application()->MainForm());
    // Applies only to a screen under an MDI main window; the main window itself and a program
    // without MDI take the plain path.
    const bool inMdi = main && main.get() != this && main->FormStyle() == fsMDIForm;
    if (inMdi) UIService()->SetMDIAreaRedraw(main.get(), false);
    try {
        TForm::SetZOrder(TopMost);
    } catch (...) {
        if (inMdi && main) UIService()->SetMDIAreaRedraw(main.get(), true);
        throw;
    }
    if (inMdi && main) UIService()->SetMDIAreaRedraw(main.get(), true);
}

// Builds the screen's components and event bindings from the declarations, then lets the inherited
// step run. The order matters, because OnCreate and the other form events are themselves bound by
// the declaration.
void TfBase::AfterConstruction()
{
    try {
        ApplyScreenDeclarations(this);
    } catch (const EScreenDeclError &e) {
        // A faulty declaration is recorded and raised again, so a half-built screen does not go on
        // to be used.
        TELException(e.Message(), ClassName() + ".AfterConstruction");
        throw;
    }
    // Set only when the declarations left the event free, so a screen that handles edit errors
    // itself keeps its own handler.
    if (cdsMaster && !cdsMaster->OnEditError)
        cdsMaster->OnEditError = TDataSetErrorEvent(this, &TfBase::cdsMasterEditError);
    TForm::AfterConstruction();
}

// Finds the server object the datasets talk to. The data module's broker is either such a server
// itself or a wrapper around one; with no data module or another kind of broker the result is
// null, and bindDataSets passes that null on.
TCustomRemoteServer *TfBase::ScreenRemoteServer()
{
    if (!DM) return nullptr;
    if (auto *server = dynamic_cast<TCustomRemoteServer *>(&DM->ConBroker())) return server;
    if (auto *broker = dynamic_cast<TDMBroker *>(&DM->ConBroker())) return &broker->Broker();
    return nullptr;
}

// Gives each data source an entry in pblUsedCDS, in component order, and takes over its dataset's
// events. The position becomes the dataset's tag and the detail number in RequestData and the
// catalogue, so changing the order in which a screen declares its data sources changes which
// detail is which.
void TfBase::bindDataSets()
{
    for (int i = 0; i < ComponentCount(); ++i) {
        auto *src = dynamic_cast<TDataSource *>(Components(i));
        if (!src) continue;
        TCDSOptions entry;
        entry.CDS = dynamic_cast<TIncClientDataSet *>(src->DataSet());
        entry.DataSource = src;
        entry.Delta = Variant::Null();
        entry.vFieldsDescr = Variant::Null();
        const int index = int(pblUsedCDS.size());
        pblUsedCDS.append(entry);
        TCDSOptions &e = pblUsedCDS.last();
        // Checked before the dataset is first used: a data source with no dataset, or with one of
        // another class, ends the binding with an error naming the source.
        if (!e.CDS) throw Exception(src->Name() + QStringLiteral(" is not bound to an incremental client dataset"));
        TClientDataSet *ds = e.CDS;
        ds->SetTag(index);
        ds->SetRemoteServer(ScreenRemoteServer());
        // The provider is created before its name is handed to the dataset on the next line.
        // Without a server connection this step is skipped and the entry's name is used as it
        // stands.
        if (DM && DM->ServerCalls()) DM->ServerCalls()->CreateDynamicProvider(e.ProviderName, true);
        ds->SetProviderName(e.ProviderName);
        // The screen's own handlers have to be saved before they are replaced below. Saved
        // afterwards, they would be this class's methods, and CDS_AfterOpen, for one, would call
        // itself without end.
        e.OldAfterOpen = ds->AfterOpen;
        e.OldAfterScroll = ds->AfterScroll;
        e.OldAfterInsert = ds->AfterInsert;
        e.OldAfterClose = ds->AfterClose;
        e.OldBeforeClose = ds->BeforeClose;
        ds->AfterOpen = TDataSetNotifyEvent(this, &TfBase::CDS_AfterOpen);
        ds->AfterClose = TDataSetNotifyEvent(this, &TfBase::CDS_AfterClose);
        ds->AfterScroll = TDataSetNotifyEvent(this, &TfBase::CDS_AfterScroll);
        ds->AfterInsert = TDataSetNotifyEvent(this, &TfBase::CDS_ParseDefaultValues);
        // OnPostError and BeforePost are set without saving what was there, so a handler declared
        // for them is replaced and not chained, unlike AfterOpen, AfterScroll, AfterClose and
        // BeforeClose.
        ds->OnPostError = TDataSetErrorEvent(this, &TfBase::CDS_OnPostError);
        ds->BeforeClose = TDataSetNotifyEvent(this, &TfBase::CDS_BeforeClose);
        ds->BeforePost = TDataSetNotifyEvent(this, &TfBase::CDS_BeforePost);
        // The master fetches 64 records per packet, the others all at once; "Id" is the key of the fetch.
        auto *inc = dynamic_cast<TIncClientDataSet *>(ds);
        inc->SetPacketFields(QStringLiteral("Id"));
        inc->SetPacketSize(ds->Name() == QLatin1String("cdsMaster") ? 64 : 2147483647);
    }
    // A second pass, run when the entry list is complete, because a grid may stand before its data
    // source among the components. The tag later picks the grid's saved layout, see
    // DoSaveGridView. A grid on a source outside the list keeps the tag it has.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *grid = dynamic_cast<TwwDBGrid *>(Components(i)))
            for (int k = 0; k < pblUsedCDS.size(); ++k)
                if (grid->DataSource() == pblUsedCDS[k].DataSource) grid->SetTag(k);
}

// Sets the start values, then binds datasets, grids and menu buttons. An exception is recorded and
// goes no further, so creation carries on after it.
void TfBase::FormCreate(TObject *)
{
    try {
        // The value -1 stands for no separate posting screen: CanPrintPostedDoc then uses this
        // screen's own print right.
        pblPostForm_id = -1;
        // The column that ties a detail row to its master; acGetDetailsExecute puts it behind the
        // detail's table name in the filter it sends.
        pblMasterField = QStringLiteral("Master_Id");
        Id = CreateUniqueID();
        prvHasRuntimeParameter = false;
        // A colour of 0 means none is chosen, and the menu bar colour from the constructor stays.
        if (DM && DM->gl_Color != 0) SetColor(TColor(DM->gl_Color));
        // Null stands for "no filter" and "no parameters". Later code tests with VarIsArray or
        // VarIsNull, so these must not start as an empty text.
        pblParams = pblFilter = pblRestrictFilter = Variant::Null();
        pblSortOrder.clear();
        pblInCopyData = false;
        // While prtDoSaveCds is true, Save and Cancel follow the pending changes; a screen that
        // clears it keeps both off in UpdateActionState.
        prtDoSaveCds = pblBringActSelectorForm = pblCheckItemQty = true;
        pblUseGridInsertedColor = pblUseGridModifiedColor = true;
        pblSaveing = false;
        bindDataSets();
        HookScreenGrids();
        // A menu button ("Документ", "Функции", "Сметка": a button with a pop-up menu and no command of its own)
        // drops its menu down on a click, not only on the right button.
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto *b = dynamic_cast<TButton *>(Components(i)); b && b->PopupMenu() && !b->OnClick && !b->Action())
                b->OnClick = TNotifyEvent(this, &TfBase::PopUpButtonClick);
        // Without a declared active control the focus goes to the first control, in control order,
        // that can take it.
        if (!ActiveControl())
            for (int i = 0; i < ControlCount(); ++i)
                if (auto *wc = dynamic_cast<TWinControl *>(Controls(i)); wc && wc->CanFocus()) {
                    SetActiveControl(wc);
                    break;
                }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.FormCreate");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Showing

void TfBase::ShowRequestedData(TCDSOptions &Entry)
{
    // A second request reuses an open dataset. Its pending changes and any open edit are dropped
    // first, without a question, so unsaved work has to be settled before this point;
    // acRefreshExecute does that by stopping when changes are pending.
    if (Entry.CDS->Active()) {
        if (Entry.CDS->ChangeCount() > 0 || editing(Entry.CDS->State())) Entry.CDS->CancelUpdates();
        Entry.CDS->Refresh();
    } else {
        Entry.CDS->Open();
    }
    // Clears a sort order set on the client, so the fresh rows stand as the request delivered
    // them.
    Entry.CDS->SetIndexFieldNames(QString());
}

void TfBase::CheckPrintRight() const
{
    // Reports a missing right by raising, not by a result, so a print command calls this first and
    // simply continues when it returns.
    if (!pblFormRights.PrintRight)
        throw Exception(RightMessage(QStringLiteral("err_PrintNotAllowed"),
                                     QStringLiteral("Текущият потребител няма права за печат за форма с код : %s")));
}

// Builds a refusal text: the message for Key with each %s replaced by the form's number, then a
// line that sends the user to the administrator. A text without %s passes unchanged.
QString TfBase::RightMessage(const QString &Key, const QString &Default) const
{
    QString text = messageText(Key.toLatin1().constData(), Default);
    // The id in the rights record comes first; while that is 0 the id given to DoShowForm is used.
    // With Form_ID 0 and pblForm_Id 2990 the user reads 2990.
    text = text.contains(QLatin1String("%s"))
        ? QString(text).replace(QLatin1String("%s"),
                                QString::number(pblFormRights.Form_ID ? pblFormRights.Form_ID : pblForm_Id))
        : text;
    return text + QStringLiteral("\r\n") +
        messageText("inf_CallSystemAdministrator", QStringLiteral("Обърнете се към системния администратор."));
}

// Ends a failed opening: records the error, tells the user, and takes the master out of an open
// edit so that the screen can be released.
void TfBase::failShow(const QString &Message)
{
    TELException(Message, "TfBase.DoShowForm");
    // A missing connection is recorded but not shown in a box of its own.
    if (Message != QLatin1String("ParentConnection is not assigned"))
        MessageDlgEx(Message, mtError, MsgButtons({mbOK}), HelpContext());
    if (cdsMaster && editing(cdsMaster->State())) {
        // Detached first, because cancelling moves the record and would otherwise run the scroll
        // handling on a screen that is about to go.
        cdsMaster->AfterScroll = nullptr;
        // The qualified name runs this class's cancelling even where a derived screen has its own,
        // which may expect a fully opened screen.
        TfBase::acCancelExecute(this);
        if (editing(cdsMaster->State())) cdsMaster->Cancel();   // an untouched new record has no change to undo
    }
}

// Opens the screen: checks the right to read, takes caption, colours, order and filter from the
// catalogue, requests the master rows and shows the form. Returns 0 on failure or when the table
// filter window is to supply the values first, 3 when the screen drops itself because there are no
// rows, and otherwise the result of SetFormProperties. Exceptions do not leave this method.
TModalResult TfBase::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                const TDefaultValues &DefValues, const Variant &Params)
{
    THourGlass wait;
    TModalResult result = 3;
    pblForm_Id = Form_Id;
    try {
        // SetFormRights must have filled the rights by now; the check stands before anything is
        // read from the server.
        if (!pblFormRights.ReadRight)
            throw Exception(
                RightMessage("err_ReadNotAllowed", QStringLiteral("Нямате право да разглеждате екран %s.")));
        pblShowOption = ShowOption;
        // A screen that is not modal (a chooser too) lives in the main window's MDI area.
        if (!ShowOption.Contains(so_ShowModal)) BecomeMDIChild();
        pblSelectedRecords = SelectedRecords;
        pblDefaultValues = DefValues;
        pblParams = Params;
        // Index 0 is the master's catalogue row; acGetDetailsExecute asks for the details of the
        // same form with 1 and up.
        TFormData *entry = GetFromDataObject(QString::number(Form_Id), 0);
        if (!entry) throw Exception(QStringLiteral("Екран %1 не е в каталога.").arg(Form_Id));
        LoadColorOptionsFromXML(prtColorOptions, entry->LineColors);
        prtSingleColorApply = entry->SingleColorApply;
        prtFormCaption = entry->Caption;
        prtCaptionFields = entry->CaptionFields;
        // The master is not open yet, so this sets the plain caption; CDS_AfterScroll adds the
        // field values once there is a current record.
        SetFormCaption(prtFormCaption, prtCaptionFields);
        // A screen of a general class (a small list of codes, opened as a chooser too) declares no caption of its
        // own: its window is titled by its catalogue row.
        if (Caption().isEmpty()) SetCaption(prtFormCaption);
        // Only an array of filter rows counts as a filter. Anything else leaves the Null set in
        // FormCreate.
        if (VarIsArray(RestrictFilter)) pblRestrictFilter = RestrictFilter;
        if (VarIsArray(Filter)) pblFilter = Filter;
        pblFiltered = VarIsArray(pblFilter);
        GetFormSettings();
        // The catalogue's order is a fallback, used when pblSortOrder is still empty after the
        // settings are read.
        if (pblSortOrder.isEmpty() && !entry->OrderBy.isEmpty()) pblSortOrder = entry->OrderBy;
        // The catalogue's own filter applies when the caller gave none and the screen is not a
        // chooser, so a chooser offers the rows its caller asked for without this extra limit.
        if (VarIsNull(pblFilter) && !ShowOption.ContainsAny({so_SelectSingle, so_SelectMulty}) &&
            !entry->Filter.isEmpty()) {
            if (entry->Filter.contains(QLatin1String("<#Param(USER_FILTER"), Qt::CaseInsensitive)) {
                // The user gives the run-time values in the table filter window first: the master opens empty
                // (its fields and descriptions for the window) and loads when the window's filter comes back.
                if (!DM || !DM->ServerCalls()) throw Exception(QStringLiteral("ParentConnection is not assigned"));
                Variant descr;
                // A filter that no row meets, 1 = 2. The server then returns the fields and their
                // descriptions but no rows, which is what the filter window needs. Each filter row
                // holds the field, the comparison, the value and the word that joins it to the
                // next row.
                const Variant nothing = VarArrayOf(
                    {VarArrayOf({Variant(QStringLiteral("1")), Variant("="), Variant(2), Variant(QString())})});
                if (DM->ServerCalls()->RequestData(Form_Id, 0, pblUsedCDS.value(0).ProviderName, nothing, pblSortOrder,
                                                   pblParams, descr, 1) != 0)
                    throw Exception(messageText("err_NoSQL_Found", QStringLiteral("Няма намерена заявка за екрана.")));
                // Stored before Open, because CDS_AfterOpen reads the descriptions to set up the
                // fields.
                pblUsedCDS[0].vFieldsDescr = descr;
                pblUsedCDS[0].CDS->Open();
                QString asked = entry->Filter;
                asked.replace(QRegularExpression(QStringLiteral("<#Param\\(USER_FILTER\\)#>"),
                                                 QRegularExpression::CaseInsensitiveOption),
                              QString());
                // Set before the filter window opens. The test further down sees the flag and
                // returns 0, so the rows are not requested here; the window's answer starts that.
                prvHasRuntimeParameter = true;
                ShowTableFilter(this, cdsMaster, descr,
                                GetAllFilter(BuildFilterFromStr(asked, ConvertSimleParamFilterValues), pblFilter),
                                true);
            } else {
                pblFilter = GetAllFilter(pblFilter, BuildFilterFromStr(entry->Filter, ConvertSimleParamFilterValues));
            }
        }
        // Worked out again because the catalogue's filter may have been added since the first
        // assignment.
        pblFiltered = !VarIsNull(pblFilter);
        // The security filter joins the restricting filter and not pblFilter. The table filter
        // window receives pblFilter, so the user neither sees these rows there nor edits them
        // away.
        pblRestrictFilter = GetAllFilter(pblRestrictFilter, pblFormRights.SecurityFilter);
        if (ShowOption.Contains(so_ShowModal)) SetPosition(poMainFormCenter);
        if (prvHasRuntimeParameter) return 0;
        if (!DM || !DM->ServerCalls()) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        Variant descr;
        // The closing 1 asks for the field descriptions along with the data; acGetDetailsExecute
        // passes 0 once it has them. A result other than 0 means the request failed.
        if (DM->ServerCalls()->RequestData(Form_Id, 0, pblUsedCDS.value(0).ProviderName,
                                           GetAllFilter(pblFilter, pblRestrictFilter), pblSortOrder, pblParams, descr,
                                           1) != 0)
            throw Exception(messageText("err_NoSQL_Found", QStringLiteral("Няма намерена заявка за екрана.")));
        // Must come before Open: CDS_AfterOpen takes captions, formats and tags from here.
        pblUsedCDS[0].vFieldsDescr = descr;
        pblUsedCDS[0].CDS->Open();
        // Raises for an editor bound to an unknown field. Called here, inside this try block, the
        // error makes the opening fail; inside CDS_AfterOpen it would only be recorded.
        checkDeclaredFields(pblUsedCDS[0].CDS);
        // For callers that want no window when there is nothing to show: the screen releases
        // itself and returns 3 without being displayed.
        if (ShowOption.Contains(so_CloseOnEmptyCDS) && pblUsedCDS[0].CDS->RecordCount() == 0) {
            Release();
            return 3;
        }
        // Opening an empty dataset brings no scroll event, so the handler is called by hand;
        // otherwise the caption and the command states would still be those from before the
        // opening.
        if (cdsMaster && cdsMaster->IsEmpty() && cdsMaster->AfterScroll) cdsMaster->AfterScroll(cdsMaster);
        result = SetFormProperties();
        // A modal screen hands its selection back through the parameter; for other screens the
        // parameter stays as it came in.
        if (ShowOption.Contains(so_ShowModal)) SelectedRecords = pblSelectedRecords;
    } catch (const std::exception &e) {
        failShow(errorText(e));
        result = 0;
        // Release puts the freeing off until the running events are done. Deleting the form
        // directly would pull it away from under this method and its callers.
        Release();
    }
    return result;
}

// Sets the title to the caption followed by field values of the current master record. With the
// caption "Order" and the fields "No;Client" it becomes "Order - 15 - Smith". A name the dataset
// lacks is skipped, and with a closed master the plain caption is set.
void TfBase::SetFormCaption(const QString &Caption, const QString &CaptionFields)
{
    // Without caption fields the title is left alone, so a caption declared by the screen
    // survives.
    if (CaptionFields.isEmpty()) return;
    QString text = Caption;
    for (const QString &name : CaptionFields.split(';', Qt::SkipEmptyParts))
        if (TField *f = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(name) : nullptr)
            text += QStringLiteral(" - ") + f->AsString();
    SetCaption(text);
}

// Reads colour rules from XML with three levels: the root, one element per dataset, and in it one
// element per rule. Empty text returns false and leaves Options untouched. Unreadable XML or a
// rule without its numbers is recorded and returns false too; in the second case Options holds
// what was read up to that rule.
bool TfBase::LoadColorOptionsFromXML(TDSColorOptionList &Options, const QString &LineColors)
{
    if (LineColors.isEmpty()) return false;
    try {
        QDomDocument doc;
        QString why;
        int line = 0, column = 0;
        if (!doc.setContent(LineColors, &why, &line, &column))
            throw Exception(
                QStringLiteral("The line colours are no XML (%1, line %2, column %3)").arg(why).arg(line).arg(column));
        const QDomElement root = doc.documentElement();
        if (root.isNull()) return true;
        Options.clear();
        for (QDomElement ds = root.firstChildElement(); !ds.isNull(); ds = ds.nextSiblingElement()) {
            // A node is added for each dataset element before its rules are read, so an element
            // without rules still takes its place and the nodes keep the order of the XML.
            Options.append(TDSColorOptionsNode());
            TDSColorOptionsNode &node = Options.last();
            for (QDomElement row = ds.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
                // Reads a whole number from a child element. Missing, empty or other text raises,
                // which ends the whole load, so no rule is kept with an invented 0.
                auto number = [&row](const char *name) {
                    bool ok = false;
                    const int n = row.firstChildElement(QString::fromLatin1(name)).text().trimmed().toInt(&ok);
                    if (!ok) throw Exception(QStringLiteral("The colour rule has no number in %1").arg(name));
                    return n;
                };
                TColorOption o;
                o.FieldName = row.firstChildElement("FieldName").text();
                o.Operator = row.firstChildElement("Operator").text();
                const QString value = row.firstChildElement("Value").text();
                // The value stays text unless it is one of the parameters below, which are
                // replaced once, at load time: a screen left open past midnight keeps the date it
                // was opened with.
                o.FieldValue = Variant(value);
                o.FontOrBg = number("Type_Ind");
                o.Color = TColor(number("Color"));
                // The named parameters must match exactly, case included. Any other one is cut out
                // by length: the opening mark has 8 characters and the closing one 3, so for
                // "<#Param(ABCDE)#>" with 16 characters mid(8, 5) gives "ABCDE", which
                // GenerateDate turns into a date kept as yyyymmdd text.
                if (!value.trimmed().isEmpty()) {
                    if (value == QLatin1String("<#Param(COMPANY_ID)#>"))
                        o.FieldValue = Variant(LocalData.CompanyID);
                    else if (value == QLatin1String("<#Param(BUSINESSGROUP_ID)#>"))
                        o.FieldValue = Variant(LocalData.BGId);
                    else if (value == QLatin1String("<#Param(USER_ID)#>"))
                        o.FieldValue = Variant(LocalData.UserId);
                    else if (value == QLatin1String("<#Param(CURRENT_DATE)#>"))
                        o.FieldValue = Variant(Date());
                    else if (value.contains(QLatin1String("<#Param(")))
                        o.FieldValue =
                            Variant(GenerateDateTime(GenerateDate(value.mid(8, value.size() - 11), true), "yyyymmdd"));
                }
                // Type 0 colours the background and type 1 the text. The two flags tell whether
                // the node has at least one rule of that kind, without searching the list.
                if (o.FontOrBg == 0) node.HasBGColor = true;
                if (o.FontOrBg == 1) node.HasTextColor = true;
                node.ColorOptionsList.append(o);
            }
        }
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), "LoadColorOptionsFromXML.LoadColorOptionsFromXML");
        return false;
    }
}

// Finds the position by comparing pointers; -1 means the dataset does not belong to this screen's
// bound list. Callers have to test for that before they index pblUsedCDS.
int TfBase::UsedCDSIndexOf(const TDataSet *DataSet) const
{
    for (int i = 0; i < pblUsedCDS.size(); ++i)
        if (pblUsedCDS[i].CDS == DataSet) return i;
    return -1;
}

namespace {

// The aggregates each dataset of a screen held when it last closed (name, expression), until it opens again or the
// screen goes; by the screen and the dataset.
using TKeptKey = QPair<const void *, const TDataSet *>;
QHash<TKeptKey, QList<QPair<QString, QString>>> &keptAggregates()
{
    // One table serves all screens. Its keys are plain addresses, which a later object may be
    // given again, so FormDestroy removes the entries of its screen.
    static QHash<TKeptKey, QList<QPair<QString, QString>>> kept;
    return kept;
}

// The aggregates the dataset's field descriptions declare (rows of kind "6": the name, the expression in column
// 16) that it does not hold: a close drops every aggregate of the dataset, so each opening makes them again.
void makeDeclaredAggregates(const TCDSOptions &e)
{
    auto *cds = dynamic_cast<TClientDataSet *>(e.CDS);
    if (!cds || !VarIsArray(e.vFieldsDescr)) return;
    const int lo = VarArrayLowBound(e.vFieldsDescr), hi = VarArrayHighBound(e.vFieldsDescr);
    for (int row = lo; row <= hi; ++row) {
        const Variant &d = e.vFieldsDescr[row];
        if (!VarIsArray(d)) continue;
        const int b = VarArrayLowBound(d);
        // Reads a column counted from 0, whatever the array's lower bound, and gives Null for a
        // row too short to have it.
        auto col = [&](int c) { return b + c <= VarArrayHighBound(d) ? d[b + c] : Variant::Null(); };
        const QString name = VarToStr(col(0));
        // Skips rows of another kind, rows without a name, and names already taken by a field or
        // by an aggregate the dataset holds, so calling this at each opening makes no duplicates.
        if (VarToStr(col(2)) != QLatin1String("6") || name.isEmpty() || cds->FindField(name) ||
            cds->Aggregates().Find(name))
            continue;
        // A client dataset computes its aggregates only while this switch is on.
        cds->SetAggregatesActive(true);
        CreateDynamicAggregate(cds, name, VarToStr(col(16)));
    }
}

// The aggregates the dataset held when it last closed that its opening did not make again (a screen makes its own
// once, as it is shown): made again over the fields the dataset has now; one whose field is gone stays away.
void keepAggregates(const void *Screen, TDataSet *DataSet)
{
    auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
    // take removes the list while reading it, so one close feeds one opening and an old list
    // cannot return later.
    const QList<QPair<QString, QString>> kept = keptAggregates().take({Screen, DataSet});
    if (!cds) return;
    // Finds the argument between the first pair of parentheses, with or without square brackets:
    // "Sum([Amount])" gives "Amount" and "Count(*)" gives "*".
    static const QRegularExpression argument(QStringLiteral("\\(\\s*\\[?([^()\\]]*?)\\]?\\s*\\)"));
    for (const auto &[name, expression] : kept) {
        // An aggregate already made again, from the descriptions or by the screen's own handler,
        // wins over the kept one.
        if (cds->Aggregates().Find(name)) continue;
        const QString field = argument.match(expression).captured(1).trimmed();
        // The star counts rows and needs no field. Another argument must be a field of the dataset
        // as it is now open; otherwise the aggregate is left out.
        if (field.isEmpty() || (field != QLatin1String("*") && !cds->FindField(field))) continue;
        cds->SetAggregatesActive(true);
        CreateDynamicAggregate(cds, name, expression);
    }
}

}   // namespace

// Sets up a dataset that has just opened, in a fixed order: field properties from the
// descriptions, declared aggregates, the screen's own handler, selectors, detail grids, the check
// of the editors, kept aggregates. An error is recorded and not passed on, so the opening itself
// still counts as done. A dataset outside pblUsedCDS gets its dynamic events and nothing else.
void TfBase::CDS_AfterOpen(TDataSet *DataSet)
{
    try {
        AttachDynamicEvents(DataSet);
        const int index = UsedCDSIndexOf(DataSet);
        if (index < 0) return;
        TCDSOptions &e = pblUsedCDS[index];
        // The field properties are set once per entry, at the first opening that finds
        // descriptions; TagsFetched marks it as done.
        const bool firstTags = !e.TagsFetched && VarIsArray(e.vFieldsDescr);
        if (firstTags) {
            QSet<TField *> captioned;   // the fields whose description names their caption
            // Each description row is an array. Column 0 is the field name, 1 the caption, 2 the
            // kind, 3 required, 5 visible, 6 filterable, 7 read-only, 8 copied with a record, 10
            // the display format, 13 the origin and 19 a default column. Flags are the text "1".
            const int lo = VarArrayLowBound(e.vFieldsDescr), hi = VarArrayHighBound(e.vFieldsDescr);
            for (int row = lo; row <= hi; ++row) {
                const Variant &d = e.vFieldsDescr[row];
                if (!VarIsArray(d)) continue;
                const int b = VarArrayLowBound(d);
                auto col = [&](int c) { return b + c <= VarArrayHighBound(d) ? d[b + c] : Variant::Null(); };
                auto is1 = [&](int c) { return VarToStr(col(c)) == QLatin1String("1"); };
                TField *f = DataSet->FindField(VarToStr(col(0)));
                if (!f) continue;   // an aggregate's row (kind "6"): made below, at every opening
                if (!VarIsNull(col(1)) && !VarToStr(col(1)).isEmpty()) {
                    f->SetDisplayLabel(VarToStr(col(1)));
                    captioned.insert(f);
                }
                f->SetVisible(is1(5));
                intptr_t tag = 0;
                // Only the text "0" makes a field optional; an empty or missing column leaves it
                // required.
                f->SetRequired(VarToStr(col(3)) != QLatin1String("0"));
                if (is1(5)) tag |= ftbVisible;
                if (is1(19)) tag |= ftbDefaultColumn;
                if (is1(6)) tag |= ftbFilterable;
                if (is1(7)) tag |= ftbReadOnly;
                if (is1(8)) tag |= ftbCopyField;
                static const QHash<QString, int> kinds = {{"0", ftbPlain},     {"1", ftbOptionList}, {"2", ftbSelector},
                                                          {"3", ftbSelector3}, {"4", ftbCheckBox},   {"5", ftbSeries},
                                                          {"7", ftbDate},      {"10", ftbRichText}};
                // A kind outside the table adds no bits to the tag.
                tag |= kinds.value(VarToStr(col(2)), 0);
                if (VarToStr(col(2)) == QLatin1String("1")) {   // option list: shown and typed as its captions
                    f->OnGetText = TFieldGetTextEvent(this, &TfBase::DS_OnGetText);
                    f->OnSetText = TFieldSetTextEvent(this, &TfBase::DS_OnSetText);
                }
                const QString format = VarToStr(col(10));
                if (!format.isEmpty()) {
                    // A format ending in a comma loses it for editing: with "0.00," the value is
                    // shown grouped by thousands, and with "0.00" it is typed without the
                    // separators.
                    if (f->IsNumericType()) {
                        f->SetDisplayFormat(format);
                        if (format.endsWith(',')) f->SetEditFormat(format.chopped(1));
                    } else if (f->DataType() == TFieldType::ftDateTime || f->DataType() == TFieldType::ftTimeStamp) {
                        // Among dates, only fields that carry a time take the format; for text and
                        // other types it is ignored.
                        f->SetDisplayFormat(format);
                    }
                }
                // The field order follows the rows. Aggregate rows are counted too but have no
                // field, so there can be more rows than fields, and the position is held at the
                // last one: row 12 of a dataset with 10 fields gives 9.
                f->SetIndex(qMin(row - lo, DataSet->Fields().size() - 1));
                // The row number travels in the tag beside the flags, and GetFieldDescription uses
                // it to find the description again. It is the array's own index, not the distance
                // from the lower bound.
                f->SetTag(DecodeFieldIndexToTag(row, tag));
                f->SetOrigin(VarToStr(col(13)));
            }
            // A field whose description gives no caption takes the label its editor line declares, so that the
            // field carries the one caption the label, the grid and the filters show.
            for (const TFieldLine &line : FieldLines())
                if (TField *f = DataSet->FindField(line.Field);
                    f && !captioned.contains(f) && !line.Caption.isEmpty() && editorDataSet(line.Editor) == DataSet)
                    f->SetDisplayLabel(line.Caption);
            e.TagsFetched = true;
            // The editors read the opened record before the descriptions gave the fields their formats: they
            // show it again.
            if (!DataSet->IsEmpty()) {
                DataSet->DisableControls();
                DataSet->EnableControls();
            }
        }
        // Made before the screen's own handler is called, so that handler finds the declared
        // aggregates in place.
        makeDeclaredAggregates(e);
        if (e.OldAfterOpen) e.OldAfterOpen(DataSet);
        // Needs the fields of this opening, so it cannot run before they exist; CDS_BeforeClose
        // had cut the links to the previous ones.
        reattachFieldSelectors(index);
        // A detail dataset that opens after the screen was dressed (a page that loads its list when it is shown):
        // its grids get their fields' editors now, a selector column its chooser.
        if (firstTags && index > 0)
            for (int i = 0; i < ComponentCount(); ++i)
                if (auto *grid = dynamic_cast<TwwDBGrid *>(Components(i)); grid && grid->DataSet() == DataSet)
                    dressGrid(grid);
        if (index > 0) checkDeclaredFields(DataSet);   // the master's are checked by DoShowForm, which fails on them
        // Runs after the declared aggregates and after the screen's handler, so it adds only what
        // neither of them made. The aggregate events are attached last, when the set is complete.
        keepAggregates(this, DataSet);
        AttachDynamicAggregateEvents(DataSet);
    } catch (const std::exception &ex) {
        TELException(errorText(ex), "TfBase.CDS_AfterOpen");
    }
}

// Every data-aware editor of the screen bound to a field DataSet lacks (a misspelt name in the declaration would
// leave a dead editor) raises, naming the editor and the field.
void TfBase::checkDeclaredFields(TDataSet *DataSet)
{
    // The faults are gathered over all components, so one exception lists them together instead of
    // one per attempt.
    QStringList faults;
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent *c = Components(i);
        TDataSource *source = nullptr;
        QString field;
        if (auto *e = dynamic_cast<TDBEdit *>(c))
            source = e->DataSource(), field = e->DataField();
        else if (auto *m = dynamic_cast<TDBMemo *>(c))
            source = m->DataSource(), field = m->DataField();
        else if (auto *x = dynamic_cast<TDBCheckBox *>(c))
            source = x->DataSource(), field = x->DataField();
        else if (auto *b = dynamic_cast<TDBComboBox *>(c))
            source = b->DataSource(), field = b->DataField();
        // Editors without a source, on another dataset or without a field name are no concern of
        // this dataset and are passed over.
        if (!source || source->DataSet() != DataSet || field.isEmpty()) continue;
        if (!DataSet->FindField(field)) faults << QStringLiteral("%1 (%2)").arg(c->Name(), field);
    }
    if (!faults.isEmpty())
        throw EScreenDeclError(QStringLiteral("%1: %2 has no field for %3")
                                   .arg(ClassName(), DataSet->Name(), faults.join(QStringLiteral(", "))));
}

// A dataset that opens again has new fields: each field whose change ran a selector is found again by the
// selector, gets the change handler back and registers the selector's dependent fields anew.
void TfBase::reattachFieldSelectors(int Index)
{
    for (TChangeFields &c : pblUsedCDS[Index].ChangeFields) {
        TSelector *selector = c.ExecuteSelector;
        if (!selector) continue;
        TField *f = selector->GetSelectorFieldByControlOrName();
        // The selector may find its field in another dataset; then this entry is left alone.
        if (f && f->DataSet() == pblUsedCDS[Index].CDS) {
            if (!selector->pblOwner) selector->pblOwner = f;   // a selector of the field itself (detached at close)
            // The earlier handler is saved once and before the next assignment. Saved again at a
            // later opening, it could be this class's own handler, which would then chain to
            // itself.
            if (!c.OldOnChange) c.OldOnChange = f->OnChange;
            c.Field = f;
            // A field tagged as a series has its own change handler. The tag comes from
            // CDS_AfterOpen, which therefore sets the tags before it calls this method.
            f->OnChange = (f->Tag() & ftbSeries) ? TFieldNotifyEvent(this, &TfBase::SerieFieldOnChange)
                                                 : TFieldNotifyEvent(this, &TfBase::FieldOnChange);
        }
        // Done even when the field was not found again, because CDS_BeforeClose dropped the
        // dependants that belong to the closed dataset.
        selector->SetDependantFields();
    }
}

// Runs whenever the current record of a bound dataset changes: selectors note their item, then
// come the screen's own handler, the command states and the caption. Errors are recorded, so
// moving through the records is not interrupted.
void TfBase::CDS_AfterScroll(TDataSet *DataSet)
{
    try {
        FinishGridRangeSelection();
        const int index = UsedCDSIndexOf(DataSet);
        // Each selector that depends on a field of this dataset remembers which of its items applies to the
        // record now current, so that a later change of that field clears only what the change of item calls for.
        if (index >= 0)
            for (const TSelectorDependantField &d : std::as_const(SelectorDependantFields))
                if (d.Field && d.DependantSelector && d.Field->DataSet() == DataSet)
                    d.DependantSelector->oldSelectorIndex = d.DependantSelector->GetIndex();
        // Called before the command states are worked out, so that what the screen's handler
        // changes is already counted.
        if (index >= 0 && pblUsedCDS[index].OldAfterScroll) pblUsedCDS[index].OldAfterScroll(DataSet);
        // Needed at each move, since the first, previous, next and last commands depend on whether
        // the master stands at an end of its rows.
        UpdateActionState();
        SetFormCaption(prtFormCaption, prtCaptionFields);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.CDS_AfterScroll");
    }
}

void TfBase::CDS_AfterClose(TDataSet *DataSet)
{
    const int index = UsedCDSIndexOf(DataSet);
    if (index >= 0 && pblUsedCDS[index].OldAfterClose) pblUsedCDS[index].OldAfterClose(DataSet);
}

void TfBase::CDS_BeforeClose(TDataSet *DataSet)
{
    // The dataset's fields go with the close: nothing keeps pointing at them (they come back when it opens).
    if (const int index = UsedCDSIndexOf(DataSet); index >= 0)
        for (TChangeFields &c : pblUsedCDS[index].ChangeFields) {
            // The owner is cleared only when it is the changed field itself, which is the case
            // reattachFieldSelectors repairs by setting it again. An owner of another kind stays.
            if (TSelector *selector = c.ExecuteSelector) {
                if (selector->pblOwner && selector->pblOwner == c.Field) selector->pblOwner = nullptr;
                if (selector->pblField && selector->pblField->DataSet() == DataSet) selector->pblField = nullptr;
            }
            c.Field = nullptr;
        }
    // Stepping i back after a removal makes the loop look at the entry that moved into the freed
    // place; without it that entry would be skipped and could keep a pointer to a field that is
    // gone.
    for (int i = 0; i < SelectorDependantFields.size(); ++i)
        if (SelectorDependantFields[i].Field && SelectorDependantFields[i].Field->DataSet() == DataSet)
            SelectorDependantFields.removeAt(i--);
    // The aggregates go with the fields (the dataset may open again with others); the screen's own are kept by
    // name and expression and made again when it opens (keepAggregates).
    const int index = UsedCDSIndexOf(DataSet);
    if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet)) {
        if (index >= 0) {
            // Emptied before it is filled, so the list describes this close alone.
            QList<QPair<QString, QString>> &kept = keptAggregates()[{this, DataSet}];
            kept.clear();
            for (int i = 0; i < cds->Aggregates().Count(); ++i) {
                const TAggregate *a = cds->Aggregates()[i];
                // An aggregate without a name is not kept, since it is made again and looked up by
                // name; an inactive one is left out as well.
                if (a->Active() && !a->AggregateName().isEmpty()) kept.append({a->AggregateName(), a->Expression()});
            }
        }
        // Follows the copying above, since clearing first would leave nothing to keep.
        cds->Aggregates().Clear();
    }
    // The screen's own handler comes last: the fields are still there, but aggregates and selector
    // links are already gone.
    if (index >= 0 && pblUsedCDS[index].OldBeforeClose) pblUsedCDS[index].OldBeforeClose(DataSet);
}

void TfBase::CDS_BeforeInsert(TDataSet *)
{
    // The raise stops the dataset before it enters the new state. A dataset that has this method
    // as its BeforeInsert can be read but takes no new rows; CDS_BeforeEdit and CDS_BeforeDelete
    // work the same way for their operations.
    throw Exception(messageText("err_noDetailInsertRight", QStringLiteral("Нямате право да добавяте !")));
}

void TfBase::CDS_BeforeEdit(TDataSet *)
{
    throw Exception(messageText("err_noDetailEditRight", QStringLiteral("Нямате право да редактирате !")));
}

void TfBase::CDS_BeforeDelete(TDataSet *)
{
    throw Exception(messageText("err_noDetailDeleteRight", QStringLiteral("Нямате право да изтривате !")));
}

// A "must have a value" error names the field in the text of Key and aborts quietly; other errors stay as they are.
static void abortOnMissingValue(TfBase *Screen, EDatabaseError &E, TDataAction &Action, const char *Key,
                                const QString &Default)
{
    // The case is recognised by the English wording of the database error; with any other text
    // Action stays untouched and the error takes its normal course.
    const QString msg = E.Message();
    if (!msg.contains(QStringLiteral("must have a value"))) return;
    // "Field 'Name' must have a value": the name starts at the 8th character and ends at the quote before " must".
    const int end = int(msg.indexOf(QStringLiteral("' must")));
    // For "Field 'ID Client' must have a value" the search finds position 16, so mid(7, 9) gives
    // "ID Client", and the leading "ID " is dropped to show "Client". When no closing quote is
    // found after position 7 the name stays empty.
    QString name = end > 7 ? msg.mid(7, end - 7) : QString();
    if (name.startsWith(QStringLiteral("ID "))) name.remove(0, 3);
    // Kept in the screen as well as shown, because an import opens no box for each record and has
    // only this text to go by.
    Screen->pblSaveError = messageText(Key, Default).replace(QStringLiteral("%s"), name.trimmed());
    if (!Screen->pblIsImport) MessageDlgEx(Screen->pblSaveError, mtError, MsgButtons({mbOK}), 0);
    Action = daAbort;
}

// Installed by AfterConstruction for the master alone. It differs from CDS_OnPostError, which
// bindDataSets installs on each bound dataset, just in the message it shows.
void TfBase::cdsMasterEditError(TDataSet *, EDatabaseError &E, TDataAction &Action)
{
    abortOnMissingValue(this, E, Action, "err_InvalidFieldValue", QStringLiteral("Невалидна стойност на полето %s!"));
}

void TfBase::CDS_OnPostError(TDataSet *, EDatabaseError &E, TDataAction &Action)
{
    abortOnMissingValue(this, E, Action, "err_ValueNotEntered", QStringLiteral("Не е въведена стойност в полето %s!"));
}

// Turns text fields holding nothing but blanks into Null just before the row is posted, so "   "
// and an empty text reach the server as no value, and a required field filled with spaces is
// caught as missing.
void TfBase::CDS_BeforePost(TDataSet *DataSet)
{
    for (TField *f : DataSet->Fields()) {
        if (f->DataType() != TFieldType::ftString && f->DataType() != TFieldType::ftWideString) continue;
        if (f->IsNull() || !f->AsString().trimmed().isEmpty()) continue;
        // The change handler is off while the blank becomes Null, and back on whatever happens.
        struct TRestore {
            TField *F;
            TFieldNotifyEvent Saved;
            ~TRestore() { F->OnChange = Saved; }
        } restore{f, f->OnChange};
        // Clearing would otherwise run FieldOnChange and with it a selector, in the middle of
        // posting.
        f->OnChange = nullptr;
        f->Clear();
    }
}

void TfBase::GenerateID(TDataSet *DataSet)
{
    // A dataset without an Id field is left as it is.
    if (TField *f = DataSet->FindField(QStringLiteral("Id"))) f->SetAsString(CreateUniqueID());
}

// ---------------------------------------------------------------------------------------------------------------
// Form events

void TfBase::FormShow(TObject *)
{
    // Finishes the screen once its data is there, then starts the command it was opened for. On an
    // error the user sees the message, open edits are cancelled and the window closes.
    try {
        if (pblShowOption.Contains(so_ShowModal)) BringToFront();
        InitGridColumns();
        if (IMainFormIntf *main = mainForm()) main->SetFilterIndicator(VarIsArray(pblFilter));
        // Grids and selectors are ready before a command runs, so a new or edited record meets a
        // screen whose fields already react to changes.
        CreateFieldSelectors();
        // The first match wins: new, then edit, then copy. They are run through the actions, so
        // the handlers bound by the derived screen take part, with their rights checks.
        if (pblShowOption.ContainsAny({so_NewRecord, so_SelectNew}))
            acInsertRecord->Execute();
        else if (pblShowOption.ContainsAny({so_EditRecord, so_SelectEdit}))
            acEditRecord->Execute();
        else if (pblShowOption.Contains(so_CopyRecord))
            acCopyNew->Execute();
        if (pblShowOption.Contains(so_LockMainPanel))
            if (IMainFormIntf *main = mainForm()) main->SetMenuHolderEnabled(false);
        TForm *self = this;
        GetMultiLangCaptions(self);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.FormShow");
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
        // As when opening fails: the master stops reporting scrolls, then every dataset's pending changes go.
        if (cdsMaster && editing(cdsMaster->State())) {
            cdsMaster->AfterScroll = nullptr;
            TfBase::acCancelExecute(this);
            if (editing(cdsMaster->State())) cdsMaster->Cancel();   // an untouched new record has no change to undo
        }
        Close();
    }
}

void TfBase::FormActivate(TObject *)
{
    // Keeps the right window in front. The reconnect dialog goes first, then an open selector of
    // this screen, and only then does the screen take the activation itself.
    try {
        if (BringReconnectDialogToFront()) return;
        // The selector this screen opened comes to the front instead of it, once: while it is being brought there,
        // the window system may hand the activation back to this screen (a focus change as the selector's window
        // shows or closes), which must not bring it again (the two would activate each other without end).
        static bool bringingSelector = false;
        if (ActiveSelectorForm && !bringingSelector) {
            auto *intf = Supports<IBaseIntf>(ActiveSelectorForm);
            // A selector that offers the base interface may refuse to be brought forward; one
            // without it is brought without asking.
            if (!intf || intf->CanBringActSelectorForm()) {
                bringingSelector = true;
                struct TReset {
                    ~TReset() { bringingSelector = false; }
                } reset;
                ActiveSelectorForm->BringToFront();
                if (IMainFormIntf *main = mainForm()) main->AddMdiChildInTV(ActiveSelectorForm);
                // The selector now has the activation, so this screen refreshes nothing and
                // reports no command states.
                return;
            }
        }
        if (IMainFormIntf *main = mainForm()) {
            main->SetFilterIndicator(VarIsArray(pblFilter));
            // A screen that is already closing may be activated once more; the flag keeps it from
            // being listed again in the main window after that.
            if (!pblShowOption.Contains(so_ImportData) && !prvClosed) main->AddMdiChildInTV(this);
        }
        // Coming back to one of several open screens: its grids are refreshed (another screen may have changed
        // their data) and the focus goes back to the control that had it.
        TCustomForm *mainWindow = Application()->MainForm();
        if (Visible() && mainWindow && mainWindow->MDIChildCount() > 1) {
            // Remembered before RefreshGrid, which can move the focus. It is given back only if
            // the control is still visible and enabled, since focusing another one would fail.
            TWinControl *active = ActiveControl();
            RefreshGrid();
            if (active && active != ActiveControl() && active->Showing() && active->Enabled()) SetActiveControl(active);
        }
        UpdateActionState();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.FormActivate");
    }
}

void TfBase::FormDeactivate(TObject *)
{
    if (IMainFormIntf *main = mainForm()) main->SetFilterIndicator(pblFiltered);
}

void TfBase::FormClose(TObject *, TCloseAction &Action)
{
    // Set before anything else, because the steps below can still cause activations and dataset
    // events; FormActivate and reportActions look at it.
    prvClosed = true;
    // The settings are saved while grids and datasets are still in place; FormDestroy closes them.
    SaveFormSetings();
    // Closing frees the form instead of hiding it.
    Action = caFree;
    if (IMainFormIntf *main = mainForm()) {
        main->SetMenuHolderEnabled(true);
        main->SetGlobalActionsEnabled(false);
        main->SetFilterIndicator(false);
    }
    // Screens opened from this one lose their link to it. Kept, the pointer would lead them to a
    // freed window when they close and bring their caller to the front.
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *other = dynamic_cast<TfBase *>(Screen()->Forms(i)); other && other->Caller == this)
            other->Caller = nullptr;
    // Lowered only while the caller comes to the front. The catch swallows an error from the
    // caller, so the flag is set again in each case and the close goes on.
    pblBringActSelectorForm = false;
    try {
        if (Caller) {
            Caller->BringToFront();
            if (auto *intf = Supports<IBaseIntf>(Caller)) intf->UpdateActionState();
        }
    } catch (...) {}
    pblBringActSelectorForm = true;
}

void TfBase::FormDestroy(TObject *)
{
    try {
        // The main window drops the screen from its list before the datasets go, so the list does
        // not point to a screen that is being taken apart.
        if (IMainFormIntf *main = mainForm()) main->DeleteMdiChildFromTV(this);
        // Each dataset closes its cursor on the server before its provider is deleted there.
        for (const TCDSOptions &e : pblUsedCDS) {
            if (!e.CDS) continue;
            e.CDS->Close();
            // Datasets without a provider name, or a lost connection, leave nothing that could be
            // deleted on the server.
            if (!e.ProviderName.isEmpty() && DM && DM->ServerCalls() && DM->ServerCalls()->Proxy())
                DM->ServerCalls()->Proxy()->DeleteDynamicProvider(e.ProviderName);
        }
        // A chooser leaves its owner (a screen, the table filter or the field filter dialog) without an active
        // selector, so that the owner never reaches for the freed window.
        if (pblShowOption.ContainsAny(
                {so_SelectSingle, so_SelectMulty, so_SelectNew, so_SelectPreview, so_SelectEdit, so_ShowModal})) {
            // The owner given explicitly comes before the component owner. One that is itself
            // being destroyed is left alone.
            TComponent *owner = pblFormOwner ? pblFormOwner : Owner();
            if (owner && !owner->Destroying()) {
                if (auto *screen = Supports<IBaseIntf>(owner))
                    screen->SetActiveSelector(nullptr);
                else if (auto *table = Supports<ITableFilterIntf>(owner))
                    table->SetActiveSelector(nullptr);
                else if (auto *field = Supports<IFieldFilterIntf>(owner))
                    field->SetActiveSelector(nullptr);
            }
        }
        // Has to follow the closing loop: each Close runs CDS_BeforeClose, which stores the
        // aggregates under this screen's address once more.
        for (const TCDSOptions &e : pblUsedCDS) {
            if (e.CDS && e.CDS->Aggregates().Count() > 0) e.CDS->Aggregates().Clear();
            keptAggregates().remove({this, e.CDS});
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.FormDestroy");
    }
}

// Sees the keys before the focused control, since the declaration sets KeyPreview. Enter takes the
// record in a chooser, Escape closes a screen without unsaved master changes; setting Key to 0
// keeps the control from acting on it too. While the master is being edited both keys pass
// through.
void TfBase::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    if (!cdsMaster) return;
    const bool masterEditing = editing(cdsMaster->State());
    if (Key == VK_RETURN && !masterEditing && pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty})) {
        acSelect->Execute();
        Key = 0;
    } else if (Key == VK_ESCAPE && !masterEditing && cdsMaster->ChangeCount() == 0) {
        Close();
        Key = 0;
    }
}

void TfBase::FormKeyPress(TObject *, QChar &Key)
{
    // Barcode input is looked at first, because a scanner sends the same digits that would start a
    // search.
    if (BarcodeStartKeyPress(Key)) return;
    auto *grid = dynamic_cast<TwwDBGrid *>(ActiveControl());
    if (!grid || !grid->DataSource() || !grid->DataSource()->DataSet()) return;
    // In a grid that can be typed into, or while a record is edited, the character is input and
    // not the start of a search.
    if (editing(grid->DataSource()->DataSet()->State()) || !grid->ReadOnly()) return;
    // Digits, Latin and Cyrillic letters start the search (the Cyrillic ones by their own codes, not as the
    // single-byte code page numbered them).
    const ushort c = Key.unicode();
    // Digits, Latin letters and the Cyrillic letters А..я of the Bulgarian code page start the search.
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x0410 && c <= 0x044F)) {
        // The typed character becomes the first one of the search text and is then swallowed, so
        // it does not reach the grid as well.
        FindDialogExecute(QString(Key));
        Key = QChar();
    }
}

void TfBase::cdsMasterBeforeGetRecords(TObject *, Variant &)
{
    // The master arrives in packets of 64 rows, so this pair runs for each packet, also while the
    // user scrolls down; cdsMasterAfterGetRecords sets the normal cursor again.
    Screen()->SetCursor(crHourGlass);
}
void TfBase::cdsMasterAfterGetRecords(TObject *, Variant &)
{
    Screen()->SetCursor(crDefault);
}

// ---------------------------------------------------------------------------------------------------------------
// Rights and action state

void TfBase::SetFormRights(int inForm_ID, bool SetFullIfNotDefined)
{
    // Fills pblFormRights from one of three sources, in this order: the SYSADMIN user, the user's
    // menu tree, and the default passed by the caller.
    try {
        TRecFormRights &r = pblFormRights;
        r.Form_ID = inForm_ID;
        // The name is compared without regard to case. This user gets each right and no security
        // filter, and the tree is not read.
        if (LocalData.UserId.compare(QLatin1String("SYSADMIN"), Qt::CaseInsensitive) == 0) {
            r.ReadRight = r.EditRight = r.InsertRight = r.DeleteRight = r.FinishRight = r.PrintRight = r.ExportRight =
                r.EditPropsRight = r.AnnulRight = true;
            r.SecurityFilter = Variant::Null();
            r.DataSubDetails.clear();
            return;
        }
        if (TIncClientDataSet *tree = ReadFormRightsFromTree(inForm_ID, r)) {
            TField *annul = tree->FindField(QStringLiteral("AnnulRight"));
            // A tree without this column gives no right to annul; only the value 1 grants it.
            r.AnnulRight = annul && annul->AsInteger() == 1;
            TField *details = tree->FindField(QStringLiteral("DataSubDetails"));
            LoadCDSDetailsFromXML(details ? details->AsString() : QString(), r.DataSubDetails);
            return;
        }
        // For a screen the tree does not list, the caller decides between these rights being on or
        // off together.
        r.ReadRight = r.EditRight = r.InsertRight = r.DeleteRight = r.FinishRight = r.PrintRight = r.ExportRight =
            r.EditPropsRight = SetFullIfNotDefined;
        r.SecurityFilter = Variant::Null();
        // An empty list is not a refusal: GetDetailCDSRight reads it as full rights on the
        // details.
        r.DataSubDetails.clear();
    } catch (const std::exception &e) {
        TELException(errorText(e), "SetForm_IDRights");
    }
}

bool TfBase::CheckState() const
{
    // True means that a record is open for editing, so callers treat it as a reason to stop, as
    // acAttachFileExecute does. A screen without a master gives false.
    return cdsMaster && editing(cdsMaster->State());
}

// Works out which commands are on from the master's state, pending changes, rights and filter,
// then reports them to the main window. It is called after scrolls, state changes and activation,
// so it must not change data itself.
void TfBase::UpdateActionState()
{
    try {
        UpdateCommandStates();
        if (!cdsMaster || !acSave) return;
        // The master's own open edit is counted apart from pending, since it alone switches off
        // acCopyNew.
        const bool isEditing = dsMaster && editing(dsMaster->State());
        bool pending = false;   // unsaved changes of any dataset of the screen: the lines count as the master does
        for (const TCDSOptions &e : pblUsedCDS)
            if (e.CDS && e.CDS->Active() &&
                (e.CDS->ChangeCount() > 0 || (e.CDS != cdsMaster && editing(e.CDS->State()))))
                pending = true;
        const bool readOnly = cdsMaster->ReadOnly();
        acCopyNew->SetEnabled(!isEditing);
        acSelect->SetEnabled(!pblShowOption.Contains(so_CannotSelect));
        // Save and Cancel go on together as soon as there is something to save; Refresh is their
        // opposite, as reloading would lose the changes.
        acSave->SetEnabled((pending || isEditing) && prtDoSaveCds);
        acSaveAndNew->SetEnabled(acSave->Enabled());
        acSaveAndClose->SetEnabled(acSave->Enabled());
        acCancel->SetEnabled((pending || isEditing) && prtDoSaveCds);
        acRefresh->SetEnabled(!(pending || isEditing));
        for (TAction *a : {acSort.get(), acFieldFilter.get(), acTableFilter.get(), acFind.get()}) a->SetEnabled(true);
        // Printing waits until acSave is off, so a printed document agrees with what is stored.
        acPrint->SetEnabled(!acSave->Enabled());
        acPreview->SetEnabled(!acSave->Enabled());
        acRemoveFilter->SetEnabled(pblFiltered);
        // The three arguments of CheckDataModification stand for edit, delete and insert, in this
        // order. A read-only master switches the commands off whatever the answer is.
        acEditRecord->SetEnabled(CheckDataModification(true, false, false) && !readOnly);
        acDeleteRecord->SetEnabled(CheckDataModification(false, true, false) && !readOnly);
        acInsertRecord->SetEnabled(CheckDataModification(false, false, true) && !readOnly);
        // Posting and annulling act on the current document: without one they are off, never a silent no-op (a new
        // document being inserted is posted after its save). The rule turns on again only what it turned off, so a
        // screen that keeps them off (a posted list) keeps them so.
        const bool document = cdsMaster->Active() && (!cdsMaster->IsEmpty() || cdsMaster->State() == dsInsert);
        // Shared by all screens and filled with weak pointers, so an action freed with its screen
        // drops out on the next pass instead of being touched.
        static QList<TWeak<TAction>> offWithoutDocument;
        offWithoutDocument.removeIf([](const TWeak<TAction> &w) { return !w; });
        // Looked up by name because not each screen has them: acAnnulAndNew is not in the base
        // declaration. An absent action is passed over.
        for (const char *name : {"acPostDocument", "acPostAndPrintDocument", "acAnnulDocument", "acAnnulAndNew"}) {
            auto *a = dynamic_cast<TAction *>(FindComponent(QLatin1String(name)));
            if (!a) continue;
            const auto at = std::find_if(offWithoutDocument.begin(), offWithoutDocument.end(),
                                         [a](const TWeak<TAction> &w) { return w.get() == a; });
            if (!document && a->Enabled()) {
                a->SetEnabled(false);
                offWithoutDocument.append(TWeak<TAction>(a));
            } else if (document && at != offWithoutDocument.end()) {
                a->SetEnabled(true);
                offWithoutDocument.erase(at);
            }
        }
        // The derived screen's rules come after the general ones and can overrule them; the report
        // follows last, so the main window gets the final states.
        CustomUpdateActionState();
        reportActions();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.UpdateActionState");
    }
}

void TfBase::reportActions()
{
    IMainFormIntf *main = mainForm();
    // A screen that is closing (its datasets close as it goes) has nothing left for the main window's commands.
    if (!main || prvClosed || Destroying()) return;
    // "-1" and "0" are the Delphi way of writing true and false as text.
    auto v = [](bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); };
    const bool active = cdsMaster->Active();
    QStringList s;
    // Each entry pairs a command name of the main window with a state, and the names differ in
    // places: acDocumentEdit carries acEditRecord and acShowAll carries acRemoveFilter. First and
    // previous depend on the start of the rows, next and last on the end. Import and export are
    // reported as on without a test.
    s << "acGlobalSave=" + v(acSave->Enabled()) << "acGlobalCancel=" + v(acCancel->Enabled())
      << "acGlobalRefresh=" + v(acRefresh->Enabled());
    // Without a current record no entry for deleting is sent at all, instead of one with "0".
    if (active && !cdsMaster->IsEmpty()) s << "acDeleteRecord=" + v(acDeleteRecord->Enabled());
    s << "acDocumentEdit=" + v(acEditRecord->Enabled()) << "acSort=" + v(acSort->Enabled())
      << "acFieldFilter=" + v(acFieldFilter->Enabled()) << "acTableFilter=" + v(acTableFilter->Enabled())
      << "acShowAll=" + v(acRemoveFilter->Enabled()) << "acFind=" + v(acFind->Enabled())
      << "acTextPrint=" + v(acTextPrint->Enabled()) << "acAddRecord=" + v(acInsertRecord->Enabled())
      << "acPrint=" + v(acPrint->Enabled()) << "acPreview=" + v(acPreview->Enabled())
      << "acCopyNewRecord=" + v(acCopyNew->Enabled()) << "acFirst=" + v(active && !cdsMaster->Bof())
      << "acPrev=" + v(active && !cdsMaster->Bof()) << "acNext=" + v(active && !cdsMaster->Eof())
      << "acLast=" + v(active && !cdsMaster->Eof()) << "acImport=1"
      << "acExport=1"
      << "acSelectAll=" + v(dynamic_cast<TwwDBGrid *>(ActiveControl()) || dynamic_cast<TDBEdit *>(ActiveControl()))
      << "acReCalcDoc=" + v(acReCalcDocument->Enabled());
    main->SetActionsState(s);
}

void TfBase::dsMasterStateChange(TObject *)
{
    // The dataset has already entered the new state when this event comes, so a refused change has
    // to be backed out before the exception tells the user. The command states are worked out only
    // for a state that was accepted.
    const TDataSetState state = cdsMaster->State();
    if ((state == dsEdit || state == dsSetKey) && !pblFormRights.EditRight) {
        // Without the right to edit, pending changes of the whole screen go, details included.
        for (const TCDSOptions &e : pblUsedCDS)
            if (e.CDS && e.CDS->Active()) e.CDS->CancelUpdates();
        throw Exception(RightMessage("err_EditNotAllowed", QStringLiteral("Нямате право да редактирате в екран %s.")));
    }
    if (state == dsEdit && !CheckDataModification(true, false, false)) {
        // Cancel changes the state back to browsing, which brings this event a second time; that
        // call passes the tests and updates the commands before the exception is raised here.
        cdsMaster->Cancel();
        throw Exception(RightMessage("err_EditNotAllowed", QStringLiteral("Нямате право да редактирате в екран %s.")));
    }
    // An insert needs both the rule of the record at hand and the user's right.
    if (state == dsInsert && (!CheckDataModification(false, false, true) || !pblFormRights.InsertRight)) {
        cdsMaster->Cancel();
        throw Exception(
            RightMessage("err_InvoiceInsertNotAllowed", QStringLiteral("Нямате право да добавяте в екран %s.")));
    }
    UpdateActionState();
}

void TfBase::SetEditControlsReadOnly()
{
    try {
        // One refusal makes the whole screen read-only. When editing is allowed, the field's own
        // read-only bit decides, so this must run after CDS_AfterOpen has set the tags.
        const bool editable = CheckDataModification(true, false, false);
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent *c = Components(i);
            auto fieldReadOnly = [](TField *f) { return f && (f->Tag() & ftbReadOnly); };
            // Edits, memos and combo boxes take the read-only colour (the user's, else the menu bar's) when read-only.
            auto paint = [](TControl *control, bool readOnly) {
                // A colour setting of 0 falls back to the menu bar colour; editable controls get
                // the normal window colour.
                control->SetColor(readOnly ? TColor(DM && DM->gl_Color ? DM->gl_Color : clMenuBar) : clWindow);
            };
            if (auto *e = dynamic_cast<TDBEdit *>(c)) {
                e->SetReadOnly(!editable || fieldReadOnly(e->Field()));
                paint(e, e->ReadOnly());
            } else if (auto *m = dynamic_cast<TDBMemo *>(c)) {
                m->SetReadOnly(!editable || fieldReadOnly(m->Field()));
                paint(m, m->ReadOnly());
            } else if (auto *b = dynamic_cast<TDBComboBox *>(c)) {
                b->SetReadOnly(!editable || fieldReadOnly(b->Field()));
                paint(b, b->ReadOnly());
            } else if (auto *x = dynamic_cast<TDBCheckBox *>(c)) {
                x->SetReadOnly(!editable || fieldReadOnly(x->Field()));
            } else if (auto *g = dynamic_cast<TwwDBGrid *>(c); g && !editable) {
                // Grids are only switched to read-only here and not back, so a grid that a screen
                // declares read-only stays so on an editable record.
                g->SetReadOnly(true);
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.SetEditControlsReadOnly");
    }
}

void TfBase::acInsertRecordExecute(TObject *)
{
    // Checks the right and adds no record itself: the raise stops the command. acCopyRecordExecute
    // and acImportExecute use it because both bring new records.
    if (!pblFormRights.InsertRight)
        throw Exception(RightMessage("err_InsertNotAllowed", QStringLiteral("Нямате право да добавяте в екран %s.")));
}
void TfBase::acCopyRecordExecute(TObject *Sender)
{
    TfBase::acInsertRecordExecute(Sender);
}
void TfBase::acImportExecute(TObject *Sender)
{
    // The rights step of an import: the edit screens run the import itself.
    TfBase::acInsertRecordExecute(Sender);
}

void TfBase::acEditRecordExecute(TObject *)
{
    if (!pblFormRights.EditRight)
        throw Exception(RightMessage("err_EditNotAllowed", QStringLiteral("Нямате право да редактирате в екран %s.")));
    CheckDataModification(true, false, false);
}

void TfBase::acDeleteRecordExecute(TObject *)
{
    if (!pblFormRights.DeleteRight)
        throw Exception(RightMessage("err_DeleteNotAllowed", QStringLiteral("Нямате право да изтривате в екран %s.")));
    CheckDataModification(false, true, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Record commands, refresh and keys

void TfBase::acCancelExecute(TObject *)
{
    // Changes are undone in each open dataset that has any. A record just inserted with nothing
    // typed counts neither as changed nor as modified and stays open, which is why failShow and
    // FormShow follow this with Cancel.
    for (const TCDSOptions &e : pblUsedCDS)
        if (e.CDS && e.CDS->Active() && (e.CDS->ChangeCount() > 0 || e.CDS->Modified())) e.CDS->CancelUpdates();
}

void TfBase::acRefreshExecute(TObject *)
{
    THourGlass wait;
    // Posts an open edit, stops if anything is unsaved, reloads the master and then its details.
    // An error is recorded and not raised.
    try {
        Application()->ProcessMessages();
        TClientDataSet *master = pblUsedCDS.value(0).CDS;
        if (!master) return;
        if (!master->Active()) master->Open();
        // Posted first so that the open edit shows up in ChangeCount; the loop below then stops
        // the refresh instead of letting the typed values disappear.
        if (dsMaster && editing(dsMaster->State())) master->Post();
        for (const TCDSOptions &e : pblUsedCDS)
            if (e.CDS && e.CDS->Active() && e.CDS->ChangeCount() > 0) {
                MessageDlgEx(messageText("inf_unAppliedRecords", QStringLiteral("Има незаписани промени.")),
                             mtInformation, MsgButtons({mbOK}), HelpContext());
                return;
            }
        // The controls are frozen during the reload and released on both paths, so a failed
        // refresh does not leave the grids without updates.
        master->DisableControls();
        try {
            master->Refresh();
        } catch (...) {
            master->EnableControls();
            throw;
        }
        master->EnableControls();
        acGetDetailsExecute(this);
        // The state may be the same as before the reload and then brings no event; calling the
        // handler by hand brings the command states up to date.
        if (dsMaster && dsMaster->OnStateChange) dsMaster->OnStateChange(dsMaster);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.acRefreshExecute");
    }
}

void TfBase::acGetDetailsExecute(TObject *)
{
    THourGlass wait;
    try {
        // Starts at 1, as entry 0 is loaded by DoShowForm. A dataset without a catalogue row, or
        // one whose request fails, is skipped and the others still load.
        for (int i = 1; i < pblUsedCDS.size(); ++i) {
            TCDSOptions &e = pblUsedCDS[i];
            if (!e.CDS || !DM || !DM->ServerCalls()) continue;
            TFormData *entry = GetFromDataObject(QString::number(pblForm_Id), i);
            if (!entry) continue;
            TField *id = cdsMaster ? cdsMaster->FindField(QStringLiteral("ID")) : nullptr;
            // Limits the detail to the current master: for the table Lines and the id 17 the
            // condition is Lines.Master_Id = 17. Without an id field the comparison is made with
            // an empty text.
            const Variant filter =
                FilterRows().Where(entry->BaseTable + "." + pblMasterField, "=", id ? id->AsString() : QString());
            Variant descr;
            // Descriptions are asked for only while the entry has none. An answer without them
            // leaves the stored ones in place.
            if (DM->ServerCalls()->RequestData(pblForm_Id, i, e.ProviderName, filter, QString(), pblParams, descr,
                                               VarIsNull(e.vFieldsDescr) ? 1 : 0) != 0)
                continue;
            if (!VarIsNull(descr)) e.vFieldsDescr = descr;
            // Comes after the descriptions are stored, because opening the dataset runs
            // CDS_AfterOpen, which reads them.
            ShowRequestedData(e);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.acGetDetailsExecute");
    }
}

// True means that the caller may go on: nothing is unsaved, or the user agreed to continue. It
// saves nothing and cancels nothing itself.
bool TfBase::QueryToSaveBeforeToDo()
{
    bool pending = false;
    for (const TCDSOptions &e : pblUsedCDS)
        if (e.CDS && e.CDS->Active() && (e.CDS->ChangeCount() > 0 || e.CDS->Modified())) pending = true;
    if (!pending) return true;
    return MessageDlgEx(messageText("que_unSaveRecords", QStringLiteral("Има незаписани промени. Да продължа ли?")),
                        mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
}

// DoCashPrint and DistributeDocumentPaymant: BaseCashPrint.cpp.

int TfBase::DestroyCreatedDataSets()
{
    try {
        // Works from the end and takes an entry off only after it is freed. If a step raises, -1
        // is returned and that entry and those before it stay in the list; an entry already empty
        // is just removed.
        while (!CreatedCDS.isEmpty()) {
            TIncClientDataSet *ds = CreatedCDS.last();
            if (ds) {
                const QString provider = ds->ProviderName();
                if (!provider.isEmpty() && DM && DM->ServerCalls() && DM->ServerCalls()->Proxy()) {
                    // The dataset closes before its provider is deleted, so it does not hold a
                    // cursor on something that no longer exists on the server.
                    ds->Close();
                    DM->ServerCalls()->Proxy()->DeleteDynamicProvider(provider);
                }
                ds->Free();
            }
            CreatedCDS.removeLast();
        }
        return 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.DestroyCreatedDataSets");
        return -1;
    }
}

void TfBase::SimulateMessageFromServer(const QString &Msg, int InitParam, bool)
{
    // One message window collects the messages; it is made on first use and belongs to the
    // application, so it outlives this screen.
    if (!fMessageForm) fMessageForm = new TfMessageForm(Application());
    fMessageForm->BringToFront();
    QString heading;
    // InitParam sets the style: below 0 the text is red and is also recorded as an error, 0 gives
    // black text without a heading, and above 0 the text is green. The heading carries the current
    // time.
    if (InitParam != 0) {
        heading = messageText("inf_ServerMessage", QStringLiteral("Съобщение от сървъра (%s)"));
        heading.replace(QLatin1String("%s"), FormatDateTime(QStringLiteral("hh:nn:ss dd.mm.yy"), Now()));
    }
    fMessageForm->AddMessage(heading, Msg, InitParam < 0 ? clRed : InitParam == 0 ? clBlack : clGreen);
    // The queued call may run after the window has been freed, so it holds a weak pointer and
    // tests it.
    TWeak<TfMessageForm> form(fMessageForm);
    Application()->Queue([form] {
        if (TfMessageForm *f = form.get()) f->WMNotifyClient();
    });
    Application()->ProcessMessages();
    if (InitParam < 0)
        TELException(messageText("inf_MessageFromServer", QStringLiteral("Съобщение от сървъра")) +
                         QStringLiteral("\r\n") + Msg,
                     QString());
}

void TfBase::InsertRecord(int CDSIndex)
{
    // The master goes through its action, with the rights check and the screen's own handling; a
    // detail is appended directly. An index past the last dataset does nothing.
    if (CDSIndex == 0)
        acInsertRecord->Execute();
    else if (CDSIndex < pblUsedCDS.size() && pblUsedCDS[CDSIndex].CDS)
        pblUsedCDS[CDSIndex].CDS->Append();
}
void TfBase::EditRecord()
{
    // Calls this class's handler directly and not through the action, so a derived handler is not
    // run; Sort does the same.
    TfBase::acEditRecordExecute(this);
}
void TfBase::Sort()
{
    TfBase::acSortExecute(this);
}
void TfBase::CopyRecord()
{
    // Runs the action, so the handler a derived screen has bound to it takes effect. The other
    // short commands down to SaveDocument work in the same way.
    acCopyRecord->Execute();
}
void TfBase::DeleteRecord()
{
    acDeleteRecord->Execute();
}
void TfBase::ExportCDS()
{
    acExport->Execute();
}
void TfBase::ImportCDS()
{
    acImport->Execute();
}
void TfBase::CopyNew()
{
    acCopyNew->Execute();
}
void TfBase::FieldFilter()
{
    acFieldFilter->Execute();
}
void TfBase::TableFilter()
{
    acTableFilter->Execute();
}
void TfBase::RemoveFilter()
{
    acRemoveFilter->Execute();
}
void TfBase::Find()
{
    acFind->Execute();
}
void TfBase::Refresh()
{
    acRefresh->Execute();
}
void TfBase::Print()
{
    acPrint->Execute();
}
void TfBase::Preview()
{
    acPreview->Execute();
}
void TfBase::PrintSelect()
{
    acPrintSelect->Execute();
}
void TfBase::PrintTXT()
{
    acTextPrint->Execute();
}
void TfBase::CancelChanges()
{
    acCancel->Execute();
}
void TfBase::SelectWebReport()
{
    acSelectWebReports->Execute();
}
void TfBase::PrintLabelSelect()
{
    acPrintLabelSelect->Execute();
}
bool TfBase::SaveDocument()
{
    // The result says that the command was run, not that the rows were stored. The base
    // declaration binds no handler to acSave, so the saving itself comes from the derived screen.
    acSave->Execute();
    return true;
}
void TfBase::ReCalcDocument()
{
    acReCalcDocumentExecute(this);
}
void TfBase::acReCalcDocumentExecute(TObject *)
{
    DoRecalcDocument();
}
void TfBase::FirstRecord()
{
    if (cdsMaster && cdsMaster->Active()) cdsMaster->First();
}
void TfBase::NextRecord()
{
    if (cdsMaster && cdsMaster->Active()) cdsMaster->Next();
}
void TfBase::PrevRecord()
{
    if (cdsMaster && cdsMaster->Active()) cdsMaster->Prior();
}
void TfBase::LastRecord()
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    // With all rows on the client the move needs no server and is done at once.
    if (cdsMaster->AllFetched()) {
        cdsMaster->Last();
        return;
    }
    // The rows come in steps with the screen alive between them (TfWholeRead); the screen stays while they come.
    TDispatchGuard keep(this);
    const bool whole = ReadAllRows(cdsMaster);
    // The user can act while the rows arrive, so the dataset may have been closed in the meantime.
    if (!cdsMaster->Active()) return;
    if (!whole) {
        // Stopped: the last of the rows that arrived, nothing more read.
        const bool onDemand = cdsMaster->FetchOnDemand();
        // With fetching on demand, Last would go on and read the remaining rows that the user has
        // just stopped. The former setting is put back afterwards.
        cdsMaster->SetFetchOnDemand(false);
        cdsMaster->Last();
        cdsMaster->SetFetchOnDemand(onDemand);
        return;
    }
    cdsMaster->Last();
    // The grids showing the master bring up to date what they compute over all rows.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *grid = dynamic_cast<TwwDBGrid *>(Components(i)); grid && grid->DataSet() == cdsMaster)
            grid->NotifyDataComplete();
}

void TfBase::SelectAll()
{
    // A grid selects its rows and an edit its text; with any other active control nothing happens.
    if (auto *g = dynamic_cast<TwwDBGrid *>(ActiveControl())) {
        g->SelectAll();
    } else if (auto *e = dynamic_cast<TCustomEdit *>(ActiveControl())) {
        e->SetSelStart(0);
        e->SetSelLength(int(e->Text().size()));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Operations of later parts of the system

void TfBase::acTableFilterExecute(TObject *)
{
    try {
        // The order matters: the user first agrees to leave unsaved changes, then the field is
        // settled, and only then does the window open. A refusal at either step ends the command
        // quietly.
        if (!QueryToSaveBeforeToDo()) return;
        if (!TableFilterFieldChosen(this)) return;
        ShowTableFilter(this, cdsMaster, pblUsedCDS.value(0).vFieldsDescr, pblFilter, false);
    } catch (const std::exception &e) {
        // A fetch that breaks off may leave the hourglass from cdsMasterBeforeGetRecords standing.
        Screen()->SetCursor(crDefault);
        TELException(errorText(e), "TfBase.acTableFilterExecute");
    }
}
void TfBase::acFindExecute(TObject *)
{
    // Starts with an empty search text, whereas FormKeyPress starts it with the typed character.
    FindDialogExecute(QString());
}
void TfBase::acAnnulDocumentExecute(TObject *)
{
    if (pblFormRights.AnnulRight) return;   // the document screens that annul do it in their own handler
    QString text = messageText("err_AnnullNotAllowed",
                               QStringLiteral("Текущият потребител няма права за анулиране на "
                                              "документи от текущия тип за форма с код : %s"));
    text.replace(QLatin1String("%s"), QString::number(pblForm_Id));
    throw Exception(
        text + QStringLiteral("\r\n") +
        messageText("inf_CallSystemAdministrator",
                    QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на проблема!")));
}
void TfBase::acHelpExecute(TObject *)
{
    // The screen's help topic is its FormID.
    SetHelpContext(pblForm_Id);
    ShowHelpTopic(pblForm_Id, QStringLiteral("TfBase.acHelpExecute"));
}
void TfBase::acAttachFileExecute(TObject *)
{
    TField *id = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
    // An attachment is tied to the document's id, so a record still being edited, a closed master
    // or an empty id is refused.
    if (CheckState() || !id || id->AsString().isEmpty())
        throw Exception(messageText("err_SaveBeforePost",
                                    QStringLiteral("Има незаписани промени. \r\nМоля, запишете "
                                                   "или откажете промените преди осчетоводяване.")));
    try {
        // New rows in the attachment screen are given the document's type and id from here; the
        // restricting filter below makes the same screen list this document's files alone.
        TDefaultValues defaults{
            TDefaultValue{QStringLiteral("DocumentType"), Variant(int(prvAttachDocumentType)), 0, false},
            TDefaultValue{QStringLiteral("Document_id"), Variant(id->AsString()), 0, false}};
        // Two conditions: the first row ends in AND, which joins it to the second, and the second
        // ends in an empty text because nothing follows.
        const Variant restrict = VarArrayOf(
            {VarArrayOf({Variant(QStringLiteral("dv_AttachedFiles.Document_id")), Variant(QStringLiteral("=")),
                         Variant(id->AsString()), Variant(QStringLiteral("AND"))}),
             VarArrayOf({Variant(QStringLiteral("dv_AttachedFiles.DocumentType")), Variant(QStringLiteral("=")),
                         Variant(int(prvAttachDocumentType)), Variant(QString())})});
        RequestForm(2990, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr, defaults, this, this);
        // Finds the first open screen whose caller is this one and brings it forward.
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto *intf = Supports<IBaseIntf>(Screen()->Forms(i)); intf && intf->GetFormCaller() == this) {
                Screen()->Forms(i)->BringToFront();
                break;
            }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.acAttachFileExecute");
    }
}
void TfBase::PostDocument(bool Print)
{
    // The document is saved before it is posted; an exception from saving leaves this method, and
    // posting does not start.
    acSave->Execute();
    (Print ? acPostAndPrintDocument : acPostDocument)->Execute();
}

void TfBase::EMailMessageInitializeISO(QChar &VHeaderEncoding, QString &VCharSet)
{
    // B is the Base64 form of encoded mail headers, and the character set covers Cyrillic.
    VHeaderEncoding = QLatin1Char('B');
    VCharSet = QStringLiteral("Windows-1251");
}

// Grid layouts are kept in the user's settings document when the grid-properties option is on.
void TfBase::DoSaveGridView(TwwDBGrid *Grid)
{
    // A layout is stored under the form's id and the grid's tag, the position that bindDataSets
    // gave it. Moving a data source within a screen therefore also moves its stored layouts.
    if (IniOptions.GridProperties && DM && DM->xmlSettings())
        SaveGridView(DM->xmlSettings(), pblForm_Id, int(Grid->Tag()), Grid);
}

void TfBase::DoLoadGridView(TwwDBGrid *Grid)
{
    // A dataset without fields has no columns a layout could be applied to, so loading waits until
    // there are some.
    if (IniOptions.GridProperties && DM && DM->xmlSettings() && Grid->DataSet() && !Grid->DataSet()->Fields().isEmpty())
        LoadGridView(DM->xmlSettings(), pblForm_Id, int(Grid->Tag()), Grid, false);
}

void TfBase::DoSaveStaticGridView(TStringGrid *Grid)
{
    // A string grid has no dataset, and bindDataSets does not number it; its tag is the one the
    // screen gave it, so each such grid needs its own.
    if (IniOptions.GridProperties && DM && DM->xmlSettings())
        SaveGridView(DM->xmlSettings(), pblForm_Id, int(Grid->Tag()), Grid);
}

void TfBase::DoLoadStaticGridView(TStringGrid *Grid)
{
    if (IniOptions.GridProperties && DM && DM->xmlSettings() && Grid->ColCount() > 0)
        LoadGridView(DM->xmlSettings(), pblForm_Id, int(Grid->Tag()), Grid, false);
}

TCDSOptions TfBase::GetCdsOpts(TDataSet *DataSet) const
{
    const int i = GetCdsOptPos(DataSet);
    // Returns a copy, with an empty entry for a dataset that is not bound. To change an entry,
    // take its position from GetCdsOptPos and work on pblUsedCDS.
    return i >= 0 ? pblUsedCDS[i] : TCDSOptions();
}

int TfBase::GetCdsOptPos(TDataSet *DataSet) const
{
    return UsedCDSIndexOf(DataSet);
}

TCDSOptions TfBase::GetCdsOptsByFld(TField *Field) const
{
    return Field ? GetCdsOpts(Field->DataSet()) : TCDSOptions();
}

int TfBase::GetCdsOptsPosByFld(TField *Field) const
{
    return Field ? GetCdsOptPos(Field->DataSet()) : -1;
}

TDetailCDSRights TfBase::GetDetailCDSRight(int AdsIndex) const
{
    const TListDetailCDSRights &d = pblFormRights.DataSubDetails;
    // No list means no restriction: insert, update and delete are allowed.
    if (d.isEmpty()) return drInsert | drUpdate | drDelete;
    // AdsIndex is the position in pblUsedCDS, where details start at 1, so it reads entry AdsIndex
    // - 1. With two entries listed, 2 reads the second one, while 0 and 3 give no rights.
    if (AdsIndex <= 0 || AdsIndex > d.size()) return 0;
    TDetailCDSRights r = d[AdsIndex - 1];
    // A new row has to be filled in, so the right to insert brings the right to update.
    if (r & drInsert) r |= drUpdate;
    return r;
}

// The print right on the posted document: the screen's own, or that of the posting screen pblPostForm_id names
// (the user's menu tree); False when the tree lacks it or it cannot be read.
bool TfBase::CanPrintPostedDoc()
{
    try {
        if (pblPostForm_id == -1) return pblFormRights.PrintRight;
        if (LocalData.UserId.toUpper() == QLatin1String("SYSADMIN")) return true;
        // Read into a local record, so the rights of the open screen are not overwritten by those
        // of the posting screen.
        TRecFormRights rights;
        return ReadFormRightsFromTree(pblPostForm_id, rights) && rights.PrintRight;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.CanPrintPostedDoc");
        return false;
    }
}
bool TfBase::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption)
{
    return ProcessSelectedRecords(inSelectedRecords, inShowOption, false);
}
void TfBase::SetActiveSelector(TCustomForm *ActiveSelector)
{
    // Does not take ownership. A chooser sets this to null in its owner when it is destroyed, so
    // FormActivate does not reach for it afterwards.
    ActiveSelectorForm = ActiveSelector;
}
TClientDataSet *TfBase::GetCdsMaster()
{
    return cdsMaster;
}
// The field's value as text; empty text for an index outside the screen's datasets or a field it lacks.
Variant TfBase::GetFieldValue(int CDSIndex, const QString &FieldName)
{
    try {
        TClientDataSet *ds = CDSIndex >= 0 && CDSIndex < pblUsedCDS.size() ? pblUsedCDS[CDSIndex].CDS : nullptr;
        if (TField *f = ds && ds->Active() ? ds->FindField(FieldName) : nullptr) return Variant(f->AsString());
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), "TfBase.GetFieldValue");
    }
    return Variant(QString());
}

void TfBase::GetFieldDescription(TField *Field, int Index, Variant &Value)
{
    // Set first, so each early return leaves Null: an unknown dataset, missing descriptions, or a
    // row or column out of range.
    Value = Variant::Null();
    const int entry = UsedCDSIndexOf(Field ? Field->DataSet() : nullptr);
    if (entry < 0 || !VarIsArray(pblUsedCDS[entry].vFieldsDescr)) return;
    const Variant &rows = pblUsedCDS[entry].vFieldsDescr;
    // The row comes from the tag that CDS_AfterOpen wrote. Index counts columns from 0 in the same
    // numbering, so 10 asks for the display format.
    const int row = EncodeFieldIndexFromTag(Field->Tag());
    if (row < VarArrayLowBound(rows) || row > VarArrayHighBound(rows)) return;
    const Variant &d = rows[row];
    if (VarIsArray(d) && Index >= 0 && VarArrayLowBound(d) + Index <= VarArrayHighBound(d))
        Value = d[VarArrayLowBound(d) + Index];
}

int TfBase::OpenCommand(const TCommandRequest &Request)
{
    // The command's filter rows and default values, with "<#(CURRENTCOMPANY)#>" standing for the logged-in
    // company; the screen opens with this screen as its owner and caller.
    auto company = [](const Variant &v) {
        // Only text can be the placeholder; it is compared without outer blanks and without regard
        // to case. Other values pass through unchanged.
        return VarIsStr(v) &&
                VarToStr(v).trimmed().compare(QLatin1String("<#(CURRENTCOMPANY)#>"), Qt::CaseInsensitive) == 0
            ? Variant(LocalData.CompanyID)
            : v;
    };
    // Takes the filter by value, so the request keeps its placeholders. Anything that is not an
    // array becomes Null, meaning no filter.
    auto rows = [&company](Variant filter) {
        if (!VarIsArray(filter)) return Variant::Null();
        for (int i = VarArrayLowBound(filter); i <= VarArrayHighBound(filter); ++i) {
            Variant row = filter[i];
            const int lo = VarArrayLowBound(row);
            // The third element of a filter row is the value, after the field and the comparison,
            // so each row must have at least three elements.
            row[lo + 2] = company(row[lo + 2]);
            filter[i] = row;
        }
        return filter;
    };
    TDefaultValues defaults;
    for (const auto &d : Request.DefValues) defaults.append(TDefaultValue{d.first, company(d.second), 0, false});
    return RequestForm(Request.FormID, TShowOption::FromNames(Request.Options), rows(Request.Filter),
                       rows(Request.RestrictFilter), Variant::Null(), nullptr, defaults, this, this);
}
