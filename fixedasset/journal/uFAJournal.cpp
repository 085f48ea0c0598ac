/*
 * Two journal screens share the base journal: one edits unposted fixed-asset lines, the other
 * shows posted lines and annuls them. In both, the chosen batch feeds BuildTabFilter, which leaves
 * the restriction in pblRestrictFilter. In the unposted journal a new line takes that batch and
 * clears m_lastAccount, so the account event can look up a book for it. Depreciation lines leave
 * through miDepreciateClick and come back through ProcessMarkedRecords, which lends the current
 * line's values as defaults and then takes them away. Posting and annulling are decided on the
 * server; the screen gathers the answers and refreshes.
 */
#include "fixedasset/journal/uFAJournal.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

// The handlers wired by the "on" lines are named again in the list under the text, so renaming one
// means changing both places.
CORVAN_SCREEN(TfFAJournal, R"~(
set self Caption="Дневник ДА" Width=980 Height=560
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
object pupFunctions: TPopupMenu
object miDepreciate: TMenuItem in pupFunctions Caption="Генериране на амортизации"
on miDepreciate.OnClick miDepreciateClick
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pupFunctions
)~",
              {SCREEN_HANDLER(TfFAJournal, FormCreate), SCREEN_HANDLER(TfFAJournal, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfFAJournal, acPostDocumentExecute), SCREEN_HANDLER(TfFAJournal, dbcbBatchNameDropDown),
               SCREEN_HANDLER(TfFAJournal, miDepreciateClick)});

CORVAN_SCREEN(TfPostFAJournal, R"~(
set self Caption="Осчетоводени редове на дневник ДА" Width=980 Height=560
object miAnnul: TMenuItem in pupPost Action=acAnnulDocument Caption="Анулиране"
)~",
              {SCREEN_HANDLER(TfPostFAJournal, FormCreate), SCREEN_HANDLER(TfPostFAJournal, acAnnulDocumentExecute)});

TfFAJournal::~TfFAJournal() = default;
TfPostFAJournal::~TfPostFAJournal() = default;

namespace {

// These are the states in which a field of the dataset may be written; in any other state Edit has
// to come first.
bool writing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

}   // namespace

void TfFAJournal::FormCreate(TObject *Sender)
{
    // The base goes first so that the settings below stand over its own.
    TfBaseEditGridJournal::FormCreate(Sender);
    // These are the batch fields a new line needs. dbcbBatchNameDropDown hands the list to the
    // batch selector, and the second list names the targets in the same order.
    pblStrBatchCopyFields = QStringLiteral("Series_Id,Post_Series_Id");
    pblStrBatchCopyDefValsFldNames = QStringLiteral("Series_Id,Post_Series_Id");
    FilterControlInfo &batch = prFilterControls[kBatchEntry];
    batch.fField = QStringLiteral("Batch_Id");
    batch.fDisplayField = QStringLiteral("Batchname");
    batch.fDisplayFieldSourceFormId = 2450;
    FilterControlInfo &type = prFilterControls[kJournalTypeEntry];
    type.fField = QStringLiteral("JournalType");
    // Type 0 is a real type here: dbcbBatchNameDropDown takes any value above -1 as a type to
    // filter by.
    type.fValue = Variant(0);
    if (btnArticle) btnArticle->SetCaption(QStringLiteral("ДА"));
}

Variant TfFAJournal::BuildTabFilter(Variant &)
{
    // The filter is rebuilt from the original restriction on each call. Adding to the last
    // pblRestrictFilter instead would keep the condition of the batch chosen before, and two
    // different batches together match no line.
    pblRestrictFilter = GetAllFilter(pblOriginalRestrictFilter, pblFormRights.SecurityFilter);
    const Variant batch = BatchId();
    // Without a batch the restriction stays at the original one and the security filter. The
    // result of the method is the member pblRestrictFilter; the returned value is Null on both
    // paths.
    if (VarIsNull(batch) || VarToStr(batch).trimmed().isEmpty()) return Variant::Null();
    pblRestrictFilter = GetAllFilter(
        pblRestrictFilter,
        FilterRows().Where(QStringLiteral("G_FAJournalLine.Batch_Id"), QStringLiteral("="), Variant(VarToStr(batch))));
    return Variant::Null();
}

void TfFAJournal::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfBaseEditGridJournal::cdsMasterAfterInsert(DataSet);
    try {
        // The state is checked again after the base's handler, because setting a field needs a
        // dataset still in insert or edit.
        if (!dsMaster || !writing(dsMaster->State()) || !cdsMaster) return;
        if (TField *f = cdsMaster->FindField(QStringLiteral("Batch_Id"))) f->SetValue(Variant(VarToStr(BatchId())));
        // Forgetting the last asset lets the same asset typed into the new line get its book
        // looked up again. Without this, FieldAccountIdOnChange would return at once and leave the
        // book unset.
        m_lastAccount.clear();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfFAJournal.cdsMasterAfterInsert");
    }
}

void TfFAJournal::dbcbBatchNameDropDown(TObject *)
{
    try {
        const int type = JournalType();
        // A type of -1 or below means none is chosen, and the list is then offered without a type
        // condition.
        const Variant restrict = type > -1 ? Variant(FilterRows().Where(QStringLiteral("G_FAJournalBatch.JournalType"),
                                                                        QStringLiteral("="), Variant(type)))
                                           : Variant::Null();
        DoExecuteControlSelector(2450, QStringLiteral("Id"), static_cast<TwwDBComboBox *>(dbcbBatchName),
                                 Variant::Null(), restrict, TDefaultValues(), pblStrBatchCopyFields);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfFAJournal.dbcbBatchNameDropDown");
    }
}

void TfFAJournal::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGridJournal::AttachDynamicEvents(DS);
    // The handlers below belong to the journal lines; another dataset passed in gets just what the
    // base attaches.
    if (DS != cdsMaster) return;
    if (TField *f = DS->FindField(QStringLiteral("Account_Id")))
        f->OnChange = TFieldNotifyEvent(this, &TfFAJournal::FieldAccountIdOnChange);
    for (const char *name : {"Amount", "FA_PostingType"})
        if (TField *f = DS->FindField(QString::fromLatin1(name)))
            f->OnChange = TFieldNotifyEvent(this, &TfFAJournal::FAPostTypeOnChange);
}

void TfFAJournal::FieldAccountIdOnChange(TField *Sender)
{
    // The asset's lookup writes the value it found once more: the book is looked up once per asset typed.
    if (Sender->AsString() == m_lastAccount) return;
    // The asset is remembered before the request, so a second write of the same value that arrives
    // during the lookup or the message stops at the comparison above.
    m_lastAccount = Sender->AsString();
    try {
        Variant answer = Variant::Null();
        // The line's company (the session's while a new line has none yet).
        const QString company = cdsMaster->FieldByName(QStringLiteral("Comp_Id"))->AsString().trimmed();
        // DefaultBook = 0 picks the asset's book that is not the default one. The line's own
        // company goes into the condition, so an asset with the same id in another company is not
        // matched.
        const int n = DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_FADeprBookLine"), QStringLiteral("DeprBook_Id"),
            FilterRows()
                .Where(QStringLiteral("N_FADeprBookLine.Comp_Id"), QStringLiteral("="),
                       Variant(company.isEmpty() ? LocalData.CompanyID : company))
                .Where(QStringLiteral("N_FADeprBookLine.Master_Id"), QStringLiteral("="), Variant(Sender->AsString()))
                .Where(QStringLiteral("N_FADeprBookLine.DefaultBook"), QStringLiteral("="), Variant(0)),
            answer, false);
        // The answer may come as an array or as a single value; from an array the first element is
        // the book.
        const Variant book = answer.IsArray() && answer.Count() > 0 ? answer[answer.LowBound()] : answer;
        if (n < 1 || VarIsNull(book) || VarToStr(book).trimmed().isEmpty()) {
            MessageDlgEx(MessageTextOr(QStringLiteral("inf_EmptyDeprBook"),
                                       QStringLiteral("Дълготрайният актив няма друга амортизационна книга.")),
                         mtInformation, MsgButtons({mbOK}), 0);
            // The line keeps whatever book it had, since DeprBook_Id is written only when one was
            // found.
            return;
        }
        cdsMaster->FieldByName(QStringLiteral("DeprBook_Id"))->SetValue(book);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfFAJournal.FieldAccountIdOnChange");
    }
}

void TfFAJournal::miDepreciateClick(TObject *)
{
    try {
        // The selector is given cdsMaster as its target, so the dataset is put into edit first. If
        // that edit changes nothing, ProcessMarkedRecords cancels it.
        if (cdsMaster->Active() && !writing(cdsMaster->State())) cdsMaster->Edit();
        bool inSelector = false;
        // The two lists are paired by position, eight names each: TotalPrice goes to Amount and Id
        // to Account_Id. PostingDate stands twice on the left because it fills both PostingDate
        // and DocumentDate. A field added to one list needs its partner at the same place in the
        // other.
        GetSelector(
            3615, QStringLiteral("FA_PostingType,TotalPrice,PostingDate,Id,Description,PostingDate,BG_Id,DeprBook_Id"),
            QStringLiteral("FA_PostingType,Amount,PostingDate,Account_Id,Description,DocumentDate,"
                           "BusinessGroup_Id,DeprBook_Id"),
            cdsMaster, Variant::Null(), Variant::Null(), false, inSelector, true,
            TShowOption{so_SelectMulty, so_AllowEdit}, TDefaultValues(), this, QStringLiteral("<#NoField#>"));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfFAJournal.miDepreciateClick");
    }
}

bool TfFAJournal::ProcessMarkedRecords(const TSelectionList &Records, const TShowOption &ShowOption)
{
    // The count of defaults before the call is kept so that the loop after the catch drops just
    // the entries added here. Left in place, they would flow into later new lines.
    const int kept = int(pblDefaultValues.size());
    // These fields are not carried over: a new line must not repeat the current line's Id or
    // document number, and its batch is set by cdsMasterAfterInsert.
    static const QStringList skipped{QStringLiteral("Document_Id"), QStringLiteral("Document_No"),
                                     QStringLiteral("Remaining"),   QStringLiteral("AppliesToDoc_Type"),
                                     QStringLiteral("Id"),          QStringLiteral("C_BusinessGroup_Id"),
                                     QStringLiteral("C_User_Id"),   QStringLiteral("C_Datetime"),
                                     QStringLiteral("Comp_Id"),     QStringLiteral("Batch_Id")};
    bool done = false;
    try {
        if (cdsMaster->Active() && !cdsMaster->IsEmpty())
            for (int i = 0; i < cdsMaster->FieldCount(); ++i) {
                TField *f = cdsMaster->Fields()[i];
                // Null fields are passed over, so they add no default.
                if (f->IsNull() || skipped.contains(f->FieldName(), Qt::CaseInsensitive)) continue;
                pblDefaultValues.append({f->FieldName(), f->Value(), 0, false});
            }
        // An edit begun for the selector and left unchanged goes.
        if (cdsMaster->State() == dsEdit && !cdsMaster->Modified()) cdsMaster->Cancel();
        // The new lines are made while the borrowed defaults are still in pblDefaultValues, so the
        // copying has to come before this call and the trimming after it.
        done = ProcessSelectedRecords(Records, ShowOption, false);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfFAJournal.ProcessMarkedRecords");
    }
    while (pblDefaultValues.size() > kept) pblDefaultValues.removeLast();
    return done;
}

void TfFAJournal::acPostDocumentExecute(TObject *Sender)
{
    TfBaseEditGridJournal::acPostDocumentExecute(Sender);
    // Cleared before the call, so a refused posting does not leave the numbers of an earlier one.
    pblPostedText.clear();
    Screen()->SetCursor(crHourGlass);
    try {
        Variant result;
        // With false the ledger is not forced: the server writes ledger entries where the line's
        // book asks for them.
        const int posted = DM->GetServerMethods()->PostFAJournal(cdsMaster->ProviderName(), false, result);
        if (posted >= 0 && result.IsArray()) {
            // Every row but the last, which closes the list.
            for (int i = result.LowBound(); i < result.HighBound(); ++i) {
                // A row is [posted id, number, amount], so index 1 is the document number.
                const QString no = VarToStr(result[i][1]);
                if (no.isEmpty() || pblPostedText.contains(no)) continue;
                // The heading is added with the first number, which keeps the text empty when
                // there is nothing to list.
                if (pblPostedText.isEmpty())
                    pblPostedText =
                        MessageTextOr(QStringLiteral("c_PostedJNLDocs"), QStringLiteral("Осчетоводени документи:"));
                pblPostedText += QStringLiteral("\r\n") + no;
            }
            if (!pblPostedText.isEmpty()) SimulateMessageFromServer(pblPostedText, 1, false);
        }
        // The server deletes the lines it has posted, so the grid must be read again to drop them.
        acRefresh->Execute();
    } catch (const std::exception &e) {
        // The cursor goes back before the message opens, so the user does not answer it under an
        // hourglass.
        Screen()->SetCursor(crDefault);
        TELException(QString::fromUtf8(e.what()), "acPostDocumentExecute");
        // A refusal says why: nothing was posted.
        MessageDlgEx(QStringLiteral("Error ") + QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), 0);
        acRefresh->Execute();
    }
    Screen()->SetCursor(crDefault);
}

// ---- the posted lines ---------------------------------------------------------------------------------------------

void TfPostFAJournal::FormCreate(TObject *Sender)
{
    TfBaseEditGridJournal::FormCreate(Sender);
    FilterControlInfo &batch = prFilterControls[kBatchEntry];
    batch.fField = QStringLiteral("Batch_Id");
    batch.fDisplayField = QStringLiteral("Batchname");
    batch.fDisplayFieldSourceFormId = 2450;
    FilterControlInfo &type = prFilterControls[kJournalTypeEntry];
    type.fField = QStringLiteral("JournalType");
    type.fValue = Variant(0);
    if (btnPosting) btnPosting->SetCaption(QStringLiteral("Документ"));
    // The lines here are posted already, so the base's posting item is hidden.
    if (miPost) miPost->SetVisible(false);
}

Variant TfPostFAJournal::BuildTabFilter(Variant &)
{
    pblRestrictFilter = GetAllFilter(pblOriginalRestrictFilter, pblFormRights.SecurityFilter);
    const Variant batch = BatchId();
    if (VarIsNull(batch) || VarToStr(batch).trimmed().isEmpty()) return Variant::Null();
    // The condition names the archive table, where the posted lines live, while the unposted
    // journal filters G_FAJournalLine.
    pblRestrictFilter = GetAllFilter(pblRestrictFilter,
                                     FilterRows().Where(QStringLiteral("G_FAJnlLine_Archive.Batch_Id"),
                                                        QStringLiteral("="), Variant(VarToStr(batch))));
    return Variant::Null();
}

void TfPostFAJournal::acAnnulDocumentExecute(TObject *Sender)
{
    // Without the annul right the base raises its message, which reaches the user as it is.
    TfBaseEditGridJournal::acAnnulDocumentExecute(Sender);
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // A current line that is annulled already ends the action before the dialog opens.
    if (cdsMaster->FieldByName(QStringLiteral("Annul"))->AsInteger() != 0) return;
    std::unique_ptr<TfEdAnnulDocument> dialog;
    try {
        dialog.reset(new TfEdAnnulDocument(this));
        // The posting day is proposed because the server refuses an earlier one. The same day and
        // reason go to every selected line: with 20240310 entered, a line posted on 20240315 is
        // refused and listed.
        dialog->eAnnulDate->SetDate(cdsMaster->FieldByName(QStringLiteral("PostingDate"))->AsDateTime());
        dialog->eAnnulReason->SetText(QString());
        if (dialog->ShowModal() != mrOk) return;
        if (MessageDlgEx(MessageTextOr(QStringLiteral("que_AnnulDocument"),
                                       QStringLiteral("Желаете ли да анулирате документа?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo, mbCancel}), 0) != mrYes)
            return;
        // The hourglass starts after both questions, so the early returns above have no cursor to
        // restore.
        Screen()->SetCursor(crHourGlass);
        const QString reason = dialog->eAnnulReason->Text();
        const TDateTime day = dialog->eAnnulDate->Date();
        QStringList refused;
        // Works on the row the dataset stands on, so the caller moves there first. A refusal is
        // added to the list instead of leaving the loop, which lets the remaining lines go on.
        const auto annulOne = [&]() {
            const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
            const QString no = cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString();
            try {
                if (DM->GetServerMethods()->AnnulFAJournal(id, reason, day) < 0) refused << no;
            } catch (const std::exception &e) {
                refused << no + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        };
        // Without a grid, or with nothing selected, the count is 0 and the current line is the one
        // annulled.
        const int selected = dbgMaster ? dbgMaster->SelectedCount() : 0;
        if (selected == 0) {
            annulOne();
        } else {
            // All bookmarks are taken before the first move, so the loop does not depend on the
            // grid's selection while the dataset's position changes.
            QList<TBookmark> marks;
            for (int i = 0; i < selected; ++i) marks << dbgMaster->SelectedBookmark(i);
            const TBookmark here = cdsMaster->GetBookmark();
            for (const TBookmark &m : marks)
                if (cdsMaster->BookmarkValid(m)) {
                    cdsMaster->GotoBookmark(m);
                    // Selected lines annulled earlier are passed over here; sent to the server,
                    // they would come back as refusals.
                    if (cdsMaster->FieldByName(QStringLiteral("Annul"))->AsInteger() == 0) annulOne();
                }
            if (cdsMaster->BookmarkValid(here)) cdsMaster->GotoBookmark(here);
        }
        // The refresh comes before the list of refusals is shown, so the grid already shows what
        // was annulled.
        acRefresh->Execute();
        Screen()->SetCursor(crDefault);
        // A refusal is shown with its reason; the other lines were annulled all the same.
        if (!refused.isEmpty()) MessageDlgEx(refused.join(QStringLiteral("\r\n")), mtError, MsgButtons({mbOK}), 0);
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        TELException(QString::fromUtf8(e.what()), "TfPostFAJournal.acAnnulDocumentExecute");
    }
    Screen()->SetCursor(crDefault);
}
