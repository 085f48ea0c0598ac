/*
 * Carries a record of an edit screen through change tracking, save, cancel, delete and close, over
 * the dataset list pblUsedCDS, where entry 0 is treated as the master and the later entries as its
 * details. A save writes typed text into the fields, posts, stamps the master and sends the
 * changed datasets to the server as one packet, together with the number requests that
 * GetOwnerData collects. The outcome travels in pblSuccessSave and pblSaveError, so the code that
 * starts a save clears pblSuccessSave first and reads it afterwards. The flags pblSaveing and
 * m_askingToMove keep the scroll and state handlers quiet while the code itself moves cursors.
 * FormCreate hooks those handlers in and keeps the earlier ones, which are still called.
 */
#include "base/forms/BaseEdit.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/SessionState.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"

#include <functional>
#include <memory>

// The edit base's own components and bindings; the base screen's bindings of the record handlers reach the
// handlers of the same names here.
static const TScreenDeclaration EditDeclaration(typeid(TfBaseEdit), R"~(
on self.OnCloseQuery FormCloseQuery
object pTopInfo: TPanel Align=alTop Height=24
object lbTopInfo: TLabel in pTopInfo Left=8 Top=5 Width=600 Height=15
object pMainHolder: TPanel Align=alBottom Height=32
object btnHelp: TAdvGlowButton in pMainHolder Caption="Помощ" Align=alRight Width=90
object btnCancel: TAdvGlowButton in pMainHolder Caption="Отказ" Align=alRight Width=90
object btnOk: TAdvGlowButton in pMainHolder Caption="&Ok" Align=alRight Width=90
on btnOk.OnClick btnOkClick
on btnCancel.OnClick btnCancelClick
on btnHelp.OnClick btnHelpClick
object acLoadOperationTemplate: TAction in AcListBase Caption="Зареди шаблон"
object acSaveOperationTemplate: TAction in AcListBase Caption="Запази, като шаблон"
object acLoadCopyTemplate: TAction in AcListBase Caption="Зареди запис от друга фрома"
on acSave.OnExecute acSaveExecute
on acClose.OnExecute acCloseExecute
on acSaveAndClose.OnExecute acSaveAndCloseExecute
on acSaveAndNew.OnExecute acSaveAndNewExecute
on acLoadOperationTemplate.OnExecute acLoadOperationTemplateExecute
on acSaveOperationTemplate.OnExecute acSaveOperationTemplateExecute
on acLoadCopyTemplate.OnExecute acLoadCopyTemplateExecute
)~",
                                                {
#define H(m) SCREEN_HANDLER(TfBaseEdit, m)
                                                    H(FormCreate),
                                                    H(FormShow),
                                                    H(FormKeyPress),
                                                    H(FormCloseQuery),
                                                    H(acSaveExecute),
                                                    H(acCancelExecute),
                                                    H(acInsertRecordExecute),
                                                    H(acEditRecordExecute),
                                                    H(acDeleteRecordExecute),
                                                    H(acCloseExecute),
                                                    H(acSaveAndCloseExecute),
                                                    H(acSaveAndNewExecute),
                                                    H(btnOkClick),
                                                    H(btnCancelClick),
                                                    H(btnHelpClick),
                                                    H(acLoadOperationTemplateExecute),
                                                    H(acSaveOperationTemplateExecute),
                                                    H(acLoadCopyTemplateExecute),
#undef H
                                                });

namespace {
// UpdateClientData's answer when a record of the packet was changed or deleted by another user since it was read.
constexpr int kRecordChangedByAnotherUser = -2;

using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;
using base_helpers::saveRefusalReason;

// Sets a flag for the scope.
struct TRaised {
    // The destructor lowers the flag instead of restoring an earlier value, so this suits a flag
    // that is down on entry. Its use in a scope also covers leaving by an exception such as the
    // one Abort raises.
    explicit TRaised(bool &Flag) : F(Flag) { F = true; }
    ~TRaised() { F = false; }
    bool &F;
};

// Drops every unsaved change of the screen's datasets, the last first (details before their master).
void cancelAllChanges(const QList<TCDSOptions> &used)
{
    for (int i = int(used.size()) - 1; i >= 0; --i) {
        TClientDataSet *ds = used[i].CDS;
        if (!ds || !ds->Active()) continue;
        // A record still open in edit has not reached the change log, so it is cancelled on its
        // own before CancelUpdates empties the log.
        if (editing(ds->State())) ds->Cancel();
        ds->CancelUpdates();
    }
}

// EAbort is the silent exception: the operation stops, but there is no error to record. The cast
// works on the address, so any other type gives a null pointer rather than throwing.
bool isAbort(const std::exception &e)
{
    return dynamic_cast<const EAbort *>(&e) != nullptr;
}

// The table part of a field's origin ("N_Contragent.Code" gives "N_Contragent"); empty without a ".".
QString tableOf(const TField *f)
{
    // A null field counts as one without an origin and gives an empty string. The cut is at the
    // first dot, so "A.B.C" gives "A".
    const QString origin = f ? f->Origin() : QString();
    const int dot = int(origin.indexOf(QLatin1Char('.')));
    return dot < 0 ? QString() : origin.left(dot);
}

// The change packet of deleting the current record of DataSet alone: [[provider, delta]] with one deleted record
// holding the record's original values.
Variant deletePacket(TClientDataSet *DataSet, const QString &Provider)
{
    TChangePacket delta;
    // The field list comes from the dataset's own delta, and OldValues is filled in that same
    // order, because values are matched to fields by position.
    delta.Fields = DataSet->DeltaPacket().Fields;
    TChangeRecord r;
    r.Change = TChangeRecord::Deleted;
    const bool modified = DataSet->UpdateStatus() == usModified;
    for (const TPacketField &pf : delta.Fields) {
        TField *f = DataSet->FindField(pf.Name);
        // A posted but unsaved edit must not pass for the original: if Code was read as "A" and
        // changed to "B", the packet carries "A". A packet field the dataset lacks gets Null,
        // which keeps the later values in their places.
        r.OldValues.append(!f ? Variant::Null() : modified ? f->OldValue() : f->Value());
    }
    delta.Records.append(r);
    return VarArrayOf({VarArrayOf({Variant(Provider), ChangePacketToVariant(delta)})});
}

// Takes the record the server deleted out of the dataset without logging it (an edit of it is moot now).
void removeDeletedRecord(TClientDataSet *DataSet)
{
    if (DataSet->UpdateStatus() != usUnmodified) DataSet->RevertRecord();
    const bool logged = DataSet->LogChanges();
    // With logging on, this Delete would enter the change log, and the next save would send the
    // server a second delete of a record it has already removed. The previous logging state is put
    // back on success and on failure alike.
    DataSet->SetLogChanges(false);
    try {
        DataSet->Delete();
    } catch (...) {
        DataSet->SetLogChanges(logged);
        throw;
    }
    DataSet->SetLogChanges(logged);
}

// Puts the dataset into edit unless it is editing already.
void editIfNeeded(TDataSet *ds)
{
    if (!editing(ds->State())) ds->Edit();
}
}

void TfBaseEdit::AfterConstruction()
{
    TfBase::AfterConstruction();
}

// Any one of the five options is enough. FormShow uses the answer for the caption of btnOk and
// btnOkClick for what the button does, so the two stay in step.
bool TfBaseEdit::InSelectionMode() const
{
    return pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty, so_SelectNew, so_SelectPreview, so_SelectEdit});
}

// ---------------------------------------------------------------------------------------------------------------
// Form events

void TfBaseEdit::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    pblInCalcField = false;
    if (cdsMaster) {
        // The handler already on the master is kept before being replaced; masterBeforeScroll
        // calls it first, so behaviour set up earlier is not lost.
        m_masterBeforeScroll = cdsMaster->BeforeScroll;
        cdsMaster->BeforeScroll = TDataSetNotifyEvent(this, &TfBaseEdit::masterBeforeScroll);
    }
    m_detailStateChange.clear();
    // Details start at entry 1, so the handler of entry i is stored at i - 1: that of entry 3 is
    // at index 2. An entry without a data source still appends an empty handler, since skipping it
    // would shift the ones after it.
    for (int i = 1; i < pblUsedCDS.size(); ++i) {
        TDataSource *source = pblUsedCDS[i].DataSource;
        m_detailStateChange.append(source ? source->OnStateChange : TNotifyEvent());
        if (source) source->OnStateChange = TNotifyEvent(this, &TfBaseEdit::detailStateChange);
    }
}

// A record open in edit counts as pending even when nothing has been typed into it, and so does
// any posted change still in a change log. Inactive datasets are passed over.
bool TfBaseEdit::HasPendingChanges() const
{
    for (const TCDSOptions &e : pblUsedCDS)
        if (e.CDS && e.CDS->Active() && (editing(e.CDS->State()) || e.CDS->ChangeCount() > 0)) return true;
    return false;
}

void TfBaseEdit::masterBeforeScroll(TDataSet *DataSet)
{
    if (m_masterBeforeScroll) m_masterBeforeScroll(DataSet);
    // The question is left out while a save walks the records, while an earlier question or a
    // delete is under way, on screens that do not save, and during destruction. Without the first
    // two tests the code's own cursor moves would ask the user again.
    if (pblSaveing || m_askingToMove || !prtDoSaveCds || Destroying()) return;
    bool linesPending = false;
    for (int i = 1; i < pblUsedCDS.size(); ++i)
        if (TClientDataSet *ds = pblUsedCDS[i].CDS;
            ds && ds->Active() && (editing(ds->State()) || ds->ChangeCount() > 0))
            linesPending = true;
    // Changes of the master alone do not hold up the move; the question is about detail lines,
    // which belong to the record being left.
    if (!linesPending) return;
    const TRaised asking(m_askingToMove);
    switch (MessageDlgEx(messageText("que_SaveDocumentChanges", QStringLiteral("Желаете ли да запишете промените?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo, mbCancel}), HelpContext())) {
    case mrYes:
        pblSuccessSave = false;
        // The qualified call runs this class's save directly, not through the acSave action, so
        // the action's enabled state has no say. The flag is cleared just before because a save
        // stopped in GetOwnerData leaves it as it was.
        TfBaseEdit::acSaveExecute(this);
        // Abort raises EAbort out of the before-scroll event, which calls off the move, so the
        // master stays on the record whose lines are still unsaved.
        if (!pblSuccessSave) Abort();
        break;
    case mrNo:
        // The loop ends at entry 1: the lines lose their changes, while the master's own logged
        // changes stay for a later save.
        for (int i = int(pblUsedCDS.size()) - 1; i >= 1; --i)
            if (TClientDataSet *ds = pblUsedCDS[i].CDS; ds && ds->Active()) ds->CancelUpdates();
        break;
    default:
        Abort();
    }
}

void TfBaseEdit::detailStateChange(TObject *Sender)
{
    for (int i = 1; i < pblUsedCDS.size(); ++i)
        if (pblUsedCDS[i].DataSource == Sender && i - 1 < m_detailStateChange.size() && m_detailStateChange[i - 1])
            m_detailStateChange[i - 1](Sender);
    // A save opens and posts records repeatedly, and each step changes a state; the actions are
    // not recalculated for those passing states. The kept handlers above are called even then.
    if (!pblSaveing && !Destroying()) UpdateActionState();
}

void TfBaseEdit::FormShow(TObject *Sender)
{
    TfBase::FormShow(Sender);
    // In a selection mode the button confirms a choice, and btnOkClick then runs acSelect instead
    // of closing the screen.
    if (InSelectionMode() && btnOk) btnOk->SetCaption(messageText("str_Select", QStringLiteral("Избор")));
    if (lbTopInfo) lbTopInfo->SetCaption(prtFormCaption);
}

void TfBaseEdit::FormKeyPress(TObject *Sender, QChar &Key)
{
    // The root screen's step takes the barcode reader's start character: it never reaches the control in focus and
    // opens the barcode window bound to this screen (made on first use, else set back to barcodes).
    TfBase::FormKeyPress(Sender, Key);
}

void TfBaseEdit::FormCloseQuery(TObject *, bool &CanClose)
{
    // With nothing to ask about, CanClose is left as the caller passed it.
    if (!cdsMaster || !prtDoSaveCds || !HasPendingChanges()) return;
    switch (MessageDlgEx(messageText("que_SaveDocumentChanges", QStringLiteral("Желаете ли да запишете промените?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo, mbCancel}), HelpContext())) {
    case mrYes:
        // Cleared first so that a save which does not run at all, for instance because its action
        // is disabled, counts as failed and keeps the form open.
        pblSuccessSave = false;
        UpdateActionState();   // the save action follows the master's state
        acSave->Execute();
        // A successful save is not enough by itself: the form also stays open if some dataset is
        // still in edit or still has logged changes.
        CanClose = pblSuccessSave && !HasPendingChanges();
        break;
    case mrNo:
        acCancel->Execute();
        // acCancelExecute logs its errors instead of passing them on, so after a "No" the form
        // closes even if the refresh in it failed.
        CanClose = true;
        break;
    default:
        CanClose = false;
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Saving

void TfBaseEdit::CommitFocusedEditor()
{
    // Moving the focus makes controls write their text into fields, which must not happen while
    // calculated fields are being worked out.
    if (pblInCalcField) return;
    TWinControl *active = ActiveControl();
    // A grid keeps the focus: its dataset is told to take over the typed cell directly, so the
    // user stays in the same cell after the save.
    if (auto *grid = dynamic_cast<TwwDBGrid *>(active)) {
        if (!pblIsImport && Visible())
            if (TDataSet *ds = grid->DataSet(); ds && editing(ds->State())) ds->UpdateRecord();
    } else {
        // Leaving the control makes its data link write the typed text into the field; edit boxes get the focus
        // back.
        SelectFirst();
        // If the active control was already the first one, SelectFirst did not move the focus and
        // nothing was written, so the focus is pushed on to the next control. Imports skip this
        // step.
        if (active && ActiveControl() == active && !pblShowOption.ContainsAny({so_ImportData, so_StartImport}))
            SelectNext(active, true, true);
        const bool takesFocusBack =
            dynamic_cast<TEdit *>(active) || dynamic_cast<TDBEdit *>(active) || dynamic_cast<TCustomComboBox *>(active);
        // Leaving the control may have disabled or hidden it through its exit handlers, so
        // CanFocus is asked before the focus is given back.
        if (takesFocusBack && active != ActiveControl() && active->CanFocus()) SetActiveControl(active);
    }
    // Text typed into any other data-aware control of an editing dataset is written too (posting with the
    // controls disabled would not reach it).
    for (const TCDSOptions &e : pblUsedCDS)
        if (e.CDS && editing(e.CDS->State())) e.CDS->UpdateRecord();
}

// Works in phases: write typed text, freeze the datasets, post, stamp, build the packet, fetch
// number requests, send, then merge the logs or keep the changes, and finally unfreeze. Errors are
// caught and logged here, so callers learn the result from pblSuccessSave. A stop in GetOwnerData
// does not touch that flag, which is why they set it to false beforehand.
void TfBaseEdit::acSaveExecute(TObject *)
{
    // Guards against a second save started from inside the first, for example by an event that
    // runs while the focus moves or a message box is open. The flag stays up until the datasets
    // have been restored.
    if (pblSaveing) return;
    Screen()->SetCursor(crHourGlass);
    pblSaveing = true;
    // What the save changes on one dataset, plus the Id of its current record. One entry is
    // appended per entry of pblUsedCDS, even where there is no dataset, so both lists share the
    // same index.
    struct TKept {
        TDataSetNotifyEvent AfterScroll;
        QString Id;
        bool FetchOnDemand = true;
        bool Disabled = false;
    };
    // Declared outside the try because the restoring loops below need it after a failure. They run
    // over its own size, so a failure before or during the freeze restores the entries recorded up
    // to then.
    QList<TKept> kept;
    // The record being written, to stand on again in edit when the save fails on its way.
    QString writtenId;
    bool writtenWasEditing = false;
    // The user chose to read again a record another user changed: done once the datasets are as they were.
    bool reloadAfter = false;
    try {
        CommitFocusedEditor();
        if (acGetDetails) acGetDetails->SetEnabled(false);
        // Posting, stamping and the walk over the records neither repaint, fire scroll handlers nor fetch.
        for (const TCDSOptions &e : pblUsedCDS) {
            TKept k;
            if (TClientDataSet *ds = e.CDS) {
                k.AfterScroll = ds->AfterScroll;
                ds->AfterScroll = nullptr;
                TField *id = ds->Active() ? ds->FindField(QStringLiteral("Id")) : nullptr;
                // The Id is read before posting and walking, while the cursor still stands on the
                // user's record; it is the way back to that record after the save.
                if (id && !ds->IsEmpty()) k.Id = id->AsString();
                ds->DisableControls();
                k.Disabled = true;
                k.FetchOnDemand = ds->FetchOnDemand();
                ds->SetFetchOnDemand(false);
            }
            kept.append(k);
        }
        TClientDataSet *master = pblUsedCDS.value(0).CDS;
        const bool masterWasEditing = master && editing(master->State());
        // The master is posted before its details, so the lines are posted under a master record
        // that is already in the dataset.
        if (masterWasEditing) master->Post();
        TField *masterIdField = master && master->Active() ? master->FindField(QStringLiteral("ID")) : nullptr;
        const QString masterId = masterIdField ? masterIdField->AsString().toUpper() : QString();
        // Set only after the master's post has succeeded. If that post throws, writtenId is still
        // empty and the failure branch below moves nothing.
        writtenId = masterId;
        writtenWasEditing = masterWasEditing;

        for (const TCDSOptions &e : pblUsedCDS)
            if (e.CDS && editing(e.CDS->State())) e.CDS->Post();
        // A change of a detail only stamps the master, so the packet always carries the master along.
        for (int i = 1; i < pblUsedCDS.size() && master; ++i) {
            TClientDataSet *ds = pblUsedCDS[i].CDS;
            if (!ds || !ds->Active() || ds->ChangeCount() == 0) continue;
            editIfNeeded(master);
            // Each of the three stamp fields is optional, and a master without one skips it. The
            // time comes from this machine's clock, not from the server.
            if (TField *f = master->FindField(QStringLiteral("C_Businessgroup_Id"))) f->SetAsString(LocalData.BGId);
            if (TField *f = master->FindField(QStringLiteral("C_User_Id"))) f->SetAsString(LocalData.UserId);
            if (TField *f = master->FindField(QStringLiteral("C_Datetime"))) f->SetAsDateTime(Now());
            master->Post();
        }

        TVariantArray packet;
        for (TCDSOptions &e : pblUsedCDS) {
            if (!e.CDS || !e.CDS->Active()) continue;
            // The reference is not const because the count is stored in the list entry as well.
            // The packet follows the list order with the master in front, for example [[master
            // provider, delta], [lines provider, delta]]; a dataset without changes is left out.
            e.ChangeCount = e.CDS->ChangeCount();
            if (e.ChangeCount > 0) packet.append(VarArrayOf({Variant(e.ProviderName), e.CDS->Delta()}));
        }

        bool stopped = false;
        if (packet.isEmpty()) {
            // Having nothing to send counts as a success, so closing or moving on is not held up
            // by a save without changes.
            pblSuccessSave = true;
        } else {
            Variant ownerData = Variant::Null();
            // A non-zero answer means the error has already been logged, stored in pblSaveError
            // and, outside an import, shown. The save then ends without contacting the server, and
            // the changes stay in the logs.
            if (GetOwnerData(ownerData) != 0) {
                stopped = true;
            } else {
                TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
                if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
                const int answer = server->UpdateClientData(Variant(packet), ownerData);
                if (answer == 0) {
                    {
                        cdsMaster->DisableControls();
                        // The pointer owns nothing; its deleter serves as a scope guard that
                        // enables the controls again even if OnSaveBeforeGetData throws.
                        std::unique_ptr<TDataSet, void (*)(TDataSet *)> enable(
                            cdsMaster, [](TDataSet *ds) { ds->EnableControls(); });
                        // Runs after the server has accepted the packet but before the logs are
                        // merged, so it can still see which records were changed.
                        OnSaveBeforeGetData();
                        pblSuccessSave = true;
                        // The server holds the changes now: they become the records' own values.
                        for (const TCDSOptions &e : pblUsedCDS)
                            if (e.CDS && e.CDS->Active() && e.CDS->ChangeCount() > 0) e.CDS->MergeChangeLog();
                    }
                    if (!masterId.isEmpty() && !pblShowOption.Contains(so_ImportData) && DM->ServerCalls()) {
                        if (pblShowOption.Contains(so_SingleRecordView)) {
                            // The filter is narrowed to the saved record, so a newly inserted one
                            // is found by the request too. With the origin "N_Contragent.ID" the
                            // row compares that name with the saved id; without an origin the
                            // plain field name is used.
                            pblFilter =
                                VarArrayOf({FilterRow(masterIdField->Origin().isEmpty() ? masterIdField->FieldName()
                                                                                        : masterIdField->Origin(),
                                                      QStringLiteral("="), Variant(masterId))});
                            pblFiltered = true;
                        }
                        Variant descr;
                        if (DM->ServerCalls()->RequestData(pblForm_Id, 0, pblUsedCDS[0].ProviderName,
                                                           GetAllFilter(pblFilter, pblRestrictFilter), pblSortOrder,
                                                           pblParams, descr, 0) == 0)
                            cdsMaster->Refresh();
                    }
                } else {
                    // The posts above closed the edit, so the master is found again by its id and
                    // reopened if it was in edit before. Edit runs only when Locate succeeds,
                    // which keeps a different record from being opened.
                    pblSuccessSave = false;
                    // Nothing was saved; every change stays on screen to be corrected and saved again.
                    if (masterWasEditing && !masterId.isEmpty() &&
                        master->Locate(QStringLiteral("ID"), Variant(masterId), loCaseInsensitive))
                        master->Edit();
                    if (answer == kRecordChangedByAnotherUser) {
                        // Another user changed or deleted the record since it was read: reloading it drops the
                        // changes on screen, keeping them lets the user save them over again after a look.
                        const QString msg = messageText(
                            "que_RecordChangedByAnotherUser",
                            QStringLiteral("Записът е променен от друг потребител, след като е прочетен, и "
                                           "промените не са записани.\r\nДа се зареди ли записът отново? "
                                           "(\"Да\" зарежда записа от сървъра и промените се губят; \"Не\" оставя "
                                           "промените на екрана.)"));
                        // The message is stored and logged in every case, but an import shows no
                        // dialog because nobody may be there to answer; it reads pblSaveError
                        // instead.
                        pblSaveError = msg;
                        TELException(msg, "TfBaseEdit.acSaveExecute");
                        if (!pblIsImport &&
                            MessageDlgEx(msg, mtWarning, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes)
                            reloadAfter = true;
                    } else {
                        const QString msg = messageText("err_SaveRefusedByServer",
                                                        QStringLiteral("Сървърът не прие промените и нищо не е "
                                                                       "записано. Промените остават на екрана: "
                                                                       "поправете ги и запишете отново.")) +
                            saveRefusalReason(server);
                        pblSaveError = msg;
                        TELException(msg, "TfBaseEdit.acSaveExecute");
                        if (!pblIsImport) MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
                    }
                }
                UpdateActionState();
            }
        }
        if (!stopped) {
            if (acGetDetails) acGetDetails->SetEnabled(true);
            // The calling screen is refreshed so that it can show the new data. Its errors are
            // swallowed, because the outer catch would otherwise report a finished save as failed.
            if (auto *caller = Caller ? Supports<IBaseIntf>(Caller) : nullptr) {
                try {
                    caller->Refresh();
                } catch (...) {}
            }
        }
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        pblSuccessSave = false;
        // An Abort still counts as a failed save, but it leaves no message and no log entry.
        if (!isAbort(e)) {
            pblSaveError = errorText(e);
            TELException(pblSaveError, "TfBaseEdit.acSaveExecute");
        }
        // Every change stays in the change logs; the walk of the number requests may have left the master on
        // another record, so the record being written is made current again (its lines on screen are its own:
        // neither asked about nor reloaded) and goes back into edit as it was.
        TClientDataSet *master = pblUsedCDS.value(0).CDS;
        try {
            if (master && master->Active() && !writtenId.isEmpty() && !editing(master->State())) {
                TField *id = master->FindField(QStringLiteral("ID"));
                if (id && id->AsString().toUpper() != writtenId) {
                    // pblSaveing already silences the question in masterBeforeScroll, but that
                    // method calls the handler kept by FormCreate first. Taking BeforeScroll off
                    // silences both. The guard's deleter is a std::function because a lambda with
                    // a capture cannot become a plain function pointer.
                    const TDataSetNotifyEvent before = master->BeforeScroll;
                    master->BeforeScroll = nullptr;
                    std::unique_ptr<TDataSet, std::function<void(TDataSet *)>> back(
                        master, [before](TDataSet *ds) { ds->BeforeScroll = before; });
                    master->Locate(QStringLiteral("ID"), Variant(writtenId), loCaseInsensitive);
                }
                if (writtenWasEditing) master->Edit();
            }
        } catch (const std::exception &e2) {
            TELException(errorText(e2), "TfBaseEdit.acSaveExecute");
        }
    }
    // Always: the saved records found again, the datasets' handlers, controls and fetching back as they were.
    Screen()->SetCursor(crDefault);
    if (acGetDetails) acGetDetails->SetEnabled(true);
    try {
        for (int i = int(kept.size()) - 1; i >= 0; --i) {
            TClientDataSet *ds = pblUsedCDS[i].CDS;
            // After a failure the catch branch has already chosen the master's position, so the
            // records are looked up again only after a success.
            if (!pblSuccessSave || !ds || !ds->Active() || kept[i].Id.isEmpty()) continue;
            // A dataset in edit is left alone, since moving its cursor would post the open record.
            if (ds->FindField(QStringLiteral("Id")) && !editing(ds->State()))
                ds->Locate(QStringLiteral("Id"), Variant(kept[i].Id), loCaseInsensitive);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEdit.acSaveExecute");
    }
    for (int i = int(kept.size()) - 1; i >= 0; --i) {
        TClientDataSet *ds = pblUsedCDS[i].CDS;
        if (!ds) continue;
        // Handlers go back only after the lookups above, so those cursor moves do not fire them.
        // EnableControls is called just where DisableControls was, because the calls are counted
        // and must balance.
        ds->AfterScroll = kept[i].AfterScroll;
        if (kept[i].Disabled) ds->EnableControls();
        ds->SetFetchOnDemand(kept[i].FetchOnDemand);
    }
    // The lookups ran with AfterScroll detached, so it is called once by hand to bring whatever
    // depends on the current master record up to date. pblSaveing is still up, so a scroll caused
    // by this handler asks no question.
    if (pblSuccessSave && cdsMaster && cdsMaster->Active() && cdsMaster->AfterScroll) {
        try {
            cdsMaster->AfterScroll(cdsMaster);
        } catch (const std::exception &e) {
            TELException(errorText(e), "TfBaseEdit.acSaveExecute");
        }
    }
    pblSaveing = false;
    if (reloadAfter) {
        try {
            // The changes are dropped first so that the refresh reads into datasets without
            // pending edits. If the other user deleted the record, Locate finds nothing and the
            // cursor stays where the refresh put it.
            cancelAllChanges(pblUsedCDS);
            TfBase::acRefreshExecute(this);
            if (cdsMaster && cdsMaster->Active() && !writtenId.isEmpty())
                cdsMaster->Locate(QStringLiteral("ID"), Variant(writtenId), loCaseInsensitive);
            UpdateActionState();
        } catch (const std::exception &e) {
            TELException(errorText(e), "TfBaseEdit.acSaveExecute");
        }
    }
}

// Collects one request for each blank number in a new or changed record: series, field name,
// record Id, table, Comp_Id and business group, in that order. Returns 0 with the list, or with
// Null when there is nothing to number, and -1 on an error. The walk leaves the cursors moved;
// acSaveExecute brings them back.
int TfBaseEdit::GetOwnerData(Variant &OwnerData)
{
    try {
        TVariantArray requests;
        auto dataError = [] {
            return Exception(messageText("err_GetSerieData",
                                         QStringLiteral("Липсват данни за определяне на номерационната серия!")));
        };
        for (const TCDSOptions &e : pblUsedCDS) {
            TClientDataSet *ds = e.CDS;
            if (!ds || !ds->Active()) continue;
            QList<TField *> numbered;
            for (TField *f : ds->Fields())
                if (f->Tag() & ftbSeries) numbered.append(f);
            TField *absolute = ds->FindField(QStringLiteral("AbsoluteNo"));
            // Only a dataset with something to number is walked (the walk moves its cursor).
            if (!absolute && (numbered.isEmpty() || ds->ChangeCount() == 0)) continue;
            TField *id = ds->FindField(QStringLiteral("Id"));
            TField *comp = ds->FindField(QStringLiteral("Comp_Id"));
            // The lambda reads id without a test, so each path that calls it checks for a missing
            // Id field first and throws dataError.
            auto request = [&](const Variant &serie, const QString &field, const QString &table) {
                requests.append(
                    VarArrayOf({serie, Variant(field), id->Value(), Variant(table),
                                comp ? comp->Value() : Variant::Null(), Variant(GetBusinessGroupForSN(ds))}));
            };
            for (ds->First(); !ds->Eof(); ds->Next()) {
                if (ds->UpdateStatus() != usModified && ds->UpdateStatus() != usInserted) continue;
                if (absolute && absolute->AsString().isEmpty()) {
                    // Without a server connection the series stays empty and ends in the same
                    // error as a series the server cannot determine.
                    const QString serie =
                        DM && DM->GetServerMethods() ? DM->GetServerMethods()->GetAbsoluteNoSerie_Id() : QString();
                    if (serie.isEmpty())
                        throw Exception(
                            messageText("err_UnablaibleToGetAbsNoSerie",
                                        QStringLiteral("Не може да бъде определена серията за абсолютни "
                                                       "номера!")) +
                            QStringLiteral("\n\r") +
                            messageText("err_OperationAborted", QStringLiteral("Операцията е прекратена!")));
                    if (!id) throw dataError();
                    // The table is taken from the origin of the ID field, whereas the ordinary
                    // numbered fields below use their own origin.
                    request(Variant(serie), QStringLiteral("AbsoluteNo"), tableOf(ds->FindField(QStringLiteral("ID"))));
                }
                if (ds->ChangeCount() == 0) continue;
                for (TField *f : numbered) {
                    if (!f->AsString().trimmed().isEmpty()) continue;
                    if (!id) throw dataError();
                    // A series tied to the field name wins; otherwise the record's own Series_Id
                    // is used.
                    const QString serie = GetSerieIdByFieldName(f->FieldName());
                    if (!serie.isEmpty()) {
                        request(Variant(serie), f->FieldName(), tableOf(f));
                        continue;
                    }
                    TField *own = ds->FindField(QStringLiteral("Series_Id"));
                    if (!own) throw dataError();
                    request(own->Value(), f->FieldName(), tableOf(f));
                    // Series_Id serves at most one field per record. If A and B are both blank and
                    // neither has its own series, A gets the request and B gets none. If A has its
                    // own series, the loop goes on and B gets the Series_Id request.
                    break;
                }
            }
        }
        OwnerData = requests.isEmpty() ? Variant::Null() : Variant(requests);
        return 0;
    } catch (const std::exception &e) {
        // One failing record discards the requests gathered so far: OwnerData becomes Null and the
        // whole save stops, so no record is sent without its number.
        pblSaveError = errorText(e);
        if (!pblIsImport) MessageDlgEx(pblSaveError, mtError, MsgButtons({mbOK}), 0);
        OwnerData = Variant::Null();
        TELException(errorText(e), "TfBaseEdit.GetOwnerData");
        return -1;
    }
}

// Gives an empty string for a null dataset or one without the field; the answer becomes the last
// element of a number request.
QString TfBaseEdit::GetBusinessGroupForSN(TDataSet *DataSet)
{
    TField *f = DataSet ? DataSet->FindField(QStringLiteral("BusinessGroup_ID")) : nullptr;
    return f ? f->AsString() : QString();
}

// ---------------------------------------------------------------------------------------------------------------
// Cancel, insert, edit, delete, close

void TfBaseEdit::acCancelExecute(TObject *Sender)
{
    try {
        TfBase::acCancelExecute(Sender);
        // Details and master lose their changes before the refresh, so what it reads from the
        // server is not mixed with pending edits.
        cancelAllChanges(pblUsedCDS);
        TfBase::acRefreshExecute(this);
        if (acGetDetails && !acGetDetails->Enabled()) acGetDetails->SetEnabled(true);
        Application()->ProcessMessages();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEdit.acCancelExecute");
    }
}

void TfBaseEdit::acInsertRecordExecute(TObject *Sender)
{
    TfBase::acInsertRecordExecute(Sender);
    // value(0) gives a default entry when the list is empty, where indexing with [0] would be out
    // of range.
    if (TClientDataSet *ds = pblUsedCDS.value(0).CDS) ds->Insert();
}

void TfBaseEdit::acEditRecordExecute(TObject *Sender)
{
    TfBase::acEditRecordExecute(Sender);
    if (TClientDataSet *ds = pblUsedCDS.value(0).CDS) ds->Edit();
}

void TfBaseEdit::acDeleteRecordExecute(TObject *Sender)
{
    TfBase::acDeleteRecordExecute(Sender);
    // Thrown outside the try below, so the message reaches the caller instead of only being
    // logged. An open edit has to be settled first, because the delete works on the stored record.
    if (dsMaster && editing(dsMaster->State()))
        throw Exception(messageText("err_SaveBeforeDelete",
                                    QStringLiteral("Запишете или откажете промените преди "
                                                   "изтриване на записа.")));
    TClientDataSet *first = pblUsedCDS.value(0).CDS;
    if (!first) return;
    // Decides the reload at the end. If the server deleted the record and nothing else is pending,
    // the screen is refreshed; an import, a refusal or a record the server never had leads to
    // reading only the details. With other changes pending, neither is done.
    bool applied = false;
    Screen()->SetCursor(crHourGlass);
    try {
        if (acGetDetails) acGetDetails->SetEnabled(false);
        // Deleting moves the master's cursor and would bring up the question of
        // masterBeforeScroll. The flag drops at the end of the try block, before the refresh
        // below.
        const TRaised noQuestion(m_askingToMove);   // the record goes; the lines shown with it are moot
        if (first->UpdateStatus() == usInserted) {
            // A record the server never had goes without a trace; nothing is sent.
            first->Delete();
        } else if (first->Active() && !first->IsEmpty()) {
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
            // Only the delete goes to the server: the other pending changes of the screen are not part of it, and
            // the record leaves the dataset only once the server has deleted it, so a refusal loses nothing.
            if (server->UpdateClientData(deletePacket(first, pblUsedCDS[0].ProviderName), Variant::Null()) == 0) {
                // Set before the local removal: the server has already deleted the record, so the
                // refresh must follow even if taking it out of the dataset throws.
                applied = true;
                removeDeletedRecord(first);
            } else {
                const QString msg = messageText("err_DeleteRefusedByServer",
                                                QStringLiteral("Сървърът не прие изтриването; записът остава.")) +
                    saveRefusalReason(server);
                TELException(msg, "TfBaseEdit.acDeleteRecordExecute");
                MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
            }
        }
        UpdateActionState();
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        TELException(errorText(e), "TfBaseEdit.acDeleteRecordExecute");
    }
    if (acGetDetails) acGetDetails->SetEnabled(true);
    // The other pending changes stay on screen: the refresh, which would have to drop them, waits for their save.
    if (applied && !pblShowOption.Contains(so_ImportData) && !HasPendingChanges())
        acRefresh->Execute();
    else if (!HasPendingChanges())
        acGetDetailsExecute(this);
    Screen()->SetCursor(crDefault);
    // Reached after a success, a refusal and a logged error alike, so the calling screen is
    // refreshed in each case.
    if (auto *caller = Caller ? Supports<IBaseIntf>(Caller) : nullptr) caller->Refresh();
}

void TfBaseEdit::acCloseExecute(TObject *)
{
    Close();
}
void TfBaseEdit::acSaveAndCloseExecute(TObject *)
{
    SaveAndClose();
}
void TfBaseEdit::acSaveAndNewExecute(TObject *)
{
    SaveAndNew();
}

void TfBaseEdit::btnOkClick(TObject *)
{
    // Looks at an open edit of the master only. Where the screen then closes through Close,
    // changes in the details or already posted ones are asked about by FormCloseQuery.
    if (dsMaster && editing(dsMaster->State())) {
        pblSuccessSave = false;
        UpdateActionState();
        acSave->Execute();
        if (!pblSuccessSave) return;
    }
    // Selection comes before the modal case, so a screen opened with both options runs acSelect
    // rather than just returning mrOk.
    if (InSelectionMode())
        acSelect->Execute();
    else if (pblShowOption.Contains(so_ShowModal))
        SetModalResult(mrOk);
    else
        Close();
}

void TfBaseEdit::btnCancelClick(TObject *)
{
    // Nothing is undone here; unsaved changes are left for FormCloseQuery to ask about when the
    // form closes.
    if (pblShowOption.Contains(so_ShowModal))
        SetModalResult(mrCancel);
    else
        Close();
}

// ---------------------------------------------------------------------------------------------------------------
// Templates, copy templates and barcode entry

void TfBaseEdit::BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType)
{
    TfBase::BarcodeCallBack(Barcode, Quantity, CodeType);
    // The code goes where the focus is: the field of a data-aware edit or of the grid's selected column (its
    // dataset put into edit), or the text of a plain edit; the quantity and the code type are for descendants that
    // add items. A field that cannot take the code is logged and keeps its value.
    try {
        TWinControl *active = ActiveControl();
        TField *target = nullptr;
        if (auto *e = dynamic_cast<TDBEdit *>(active))
            target = e->Field();
        else if (auto *grid = dynamic_cast<TwwDBGrid *>(active))
            target = grid->SelectedField();
        else if (auto *edit = dynamic_cast<TEdit *>(active))
            edit->SetText(Barcode);
        // A plain edit leaves target null and is finished by now. For a field, the code goes into
        // the open record without a post, so it counts as a pending change and goes out with the
        // next save.
        if (target && target->DataSet()) {
            editIfNeeded(target->DataSet());
            target->SetText(Barcode);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseEdit.BarcodeCallBack");
    }
}

// A request that cannot be met, because of a null argument, a read-only field or a read-only
// client dataset, is ignored without an error. Callers that need the edit state have to check it
// afterwards.
void TfBaseEdit::TryEditDataSet(TDataSet *ADataSet, TField *AField)
{
    if (!ADataSet || !AField || AField->ReadOnly()) return;
    auto *cds = dynamic_cast<TClientDataSet *>(ADataSet);
    if (cds && cds->ReadOnly()) return;
    editIfNeeded(ADataSet);
}

// ---------------------------------------------------------------------------------------------------------------
// Print filter

Variant TfBaseEdit::BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id)
{
    Variant result = Variant::Null();
    try {
        QString docId = Doc_Id;
        // The master's current Id replaces the one passed in when the print is for this form or no
        // document was named. With the master closed, Doc_Id is used as given.
        if (Form_Id == pblForm_Id || docId.isEmpty())
            if (TField *id = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr)
                docId = id->AsString();
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        // The stand-in server's catalogue keeps a query's text in SQLText.
        Variant row;
        const Variant filter =
            VarArrayOf({FilterRow(QStringLiteral("S_QueryList.Id"), QStringLiteral("="), Variant(FilterKey))});
        if (server->RequestValue(0, QStringLiteral("S_QueryList"), QStringLiteral("SQLText,BaseTable"), filter, row,
                                 false) < 1)
            throw Exception(QStringLiteral("Print query %1 not found").arg(FilterKey));
        const int lo = VarArrayLowBound(row);
        const QString sql = VarToStr(row[lo]), baseTable = VarToStr(row[lo + 1]);
        // The markers are SQL comments inside the query text. This one is tested first, so a query
        // carrying both gets no filter at all.
        if (sql.contains(QLatin1String("/*NOIDFILTER*/"), Qt::CaseInsensitive)) return Variant::Null();
        if (sql.contains(QLatin1String("/*USEPBLFILTER*/"), Qt::CaseInsensitive))
            return GetAllFilter(pblFilter, pblRestrictFilter);
        // Only the text before the first FROM decides, or the whole text if there is none. With
        // the base table T, "select Master_Id, Code from T" is filtered on T.Master_Id, while
        // "select Id from T where Master_Id = 1" is filtered on T.Id.
        const int from = int(sql.indexOf(QLatin1String("FROM"), 0, Qt::CaseInsensitive));
        const bool byMaster =
            sql.left(from < 0 ? sql.size() : from).contains(QLatin1String("Master_Id"), Qt::CaseInsensitive);
        const QString field = byMaster ? QStringLiteral("Master_Id") : QStringLiteral("Id");
        result = VarArrayOf({FilterRow(baseTable.isEmpty() ? field : baseTable + QLatin1Char('.') + field,
                                       QStringLiteral("="), Variant(docId))});
    } catch (const std::exception &e) {
        // An error is logged and leaves the result Null, the same value a query marked NOIDFILTER
        // gives.
        TELException(errorText(e), "TfBaseEdit.BuildRaveFilter");
    }
    return result;
}

// Handed to the static unit object below, so the class is registered through this file's own
// static data and nothing here calls it directly.
static void Initialization()
{
    RegisterFormClass<TfBaseEdit>(
        QStringLiteral("the base of the edit screens: packages derive their cards from it, it is no screen itself"));
}
static const TUnitSection unit("uBaseEdit", Initialization);
