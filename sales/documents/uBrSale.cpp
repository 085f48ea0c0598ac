/*
 * Posts sale documents from the list and adjusts what the base list allows, checks and prints for
 * them. Both post commands lead to postDocuments, which collects the Ids, holds a guard for each,
 * runs the base's steps and then passes the documents one by one to SalePosting. A callback given
 * along can put today's date on a document and store it before it is posted. The outcome of each
 * document decides whether the run goes on, and the notes gathered on the way are shown together
 * at the end, before the list is refreshed.
 */
#include "sales/documents/uBrSale.h"

#include "base/formbases/uWMSUtils.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "sales/documents/SalePosting.h"
#include "sales/documents/uSaleCallculations.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

#include <memory>
#include <vector>

namespace {

// A missing field, a null and a value of blanks all read as the empty string, so callers need one
// isEmpty() test.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// A missing field or a null reads as 0; a list without CheckStatus thus counts as having no
// document under check.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

}   // namespace

// The two posting items point to actions of the base list; only the action for the warehouse check
// is added here. The handlers named in the "on" lines are the ones listed after the text.
CORVAN_SCREEN(TfBrSale, R"~(
set self Caption="Списък на документите за продажба"
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object miSep1: TMenuItem in pmPost Caption="-"
object acSendForCheck: TAction in AcListBase Caption="Изпрати за проверка"
object miSendForCheck: TMenuItem in pmPost Action=acSendForCheck
on acSendForCheck.OnExecute acSendForCheckExecute
object btnPost: TAdvGlowButton in pButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true Align=alLeft \
    Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
)~",
              {SCREEN_HANDLER(TfBrSale, btnPostClick), SCREEN_HANDLER(TfBrSale, acSendForCheckExecute)});

void TfBrSale::FormShow(TObject *Sender)
{
    TfBaseBrowseCardDocument::FormShow(Sender);
    // Set after the base's FormShow, so that this value is the one that stays.
    pblPostForm_id = 10120;
}

bool TfBrSale::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // A document under the warehouse check is read only: it is neither changed nor deleted from the list.
    if ((CheckEdit || CheckDelete) && cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() &&
        number(cdsMaster, "CheckStatus") != 0)
        return false;
    // A question about inserting alone reaches the base even when the current document is under
    // check: its status does not bear on a new one.
    return TfBaseBrowseCardDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
}

// Only the total is replaced; the other kinds get the base's field. The result is null when there
// is no dataset or field, or when the lookup threw.
TField *TfBrSale::GetCheckSaleField(TCHSaleDocFN Kind)
{
    try {
        // The sale checks weigh the total in the document's currency.
        if (Kind == chfnTotalValue) return cdsMaster ? cdsMaster->FindField(QStringLiteral("TotalVAT")) : nullptr;
        return TfBaseBrowseCardDocument::GetCheckSaleField(Kind);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBrSale.GetCheckSaleField"));
    }
    return nullptr;
}

void TfBrSale::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfBrSale::acSendForCheckExecute(TObject *)
{
    SendDocumentsForCheck(this, dbgMaster, 0, 0, 0);
}

// The base's command is not called here but inside postDocuments, after the documents are held.
void TfBrSale::acPostDocumentExecute(TObject *Sender)
{
    postDocuments(false, Sender);
}

void TfBrSale::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postDocuments(true, Sender);
}

// The answer does not depend on the form asked about.
QString TfBrSale::GetPrintDocumentType(const QString &)
{
    return QStringLiteral("2");
}

// The base's forms are fetched first and stay in Result when the posted invoice's forms are not an
// array or fetching them fails.
void TfBrSale::GetPrintDocument(Variant &Result)
{
    TfBaseBrowseCardDocument::GetPrintDocument(Result);
    try {
        const Variant forms = SalePosting::PostedInvoicePrintDocuments();
        if (VarIsArray(forms)) Result = forms;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrSale.GetPrintDocument");
    }
}

// The order matters: Ids, guards, the base's steps, the VAT question, the posting loop, the
// messages, the refresh. The guards are locals, so every way out, an exception included, releases
// them.
void TfBrSale::postDocuments(bool AndPrint, TObject *Sender)
{
    const QString proc = AndPrint ? QStringLiteral("TfBrSale.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfBrSale.acPostDocumentExecute");
    // The documents are taken before the question, so that a second command while they are being posted finds
    // them held and does nothing.
    QList<TBookmark> marks;
    // Remembered for the whole run: it decides whether the date is asked once, whether the
    // sub-type and zero total are checked, and whether a held-back document is named.
    const bool marked = dbgMaster && dbgMaster->SelectedCount() > 0;
    if (marked) {
        for (int i = 0; i < dbgMaster->SelectedCount(); ++i) marks << dbgMaster->SelectedBookmark(i);
    } else if (cdsMaster->Active() && !cdsMaster->IsEmpty()) {
        // An empty or closed list leaves marks empty, and the command then ends without a message.
        marks << cdsMaster->GetBookmark();
    }
    QStringList ids;
    for (const TBookmark &mark : marks) {
        cdsMaster->GotoBookmark(mark);
        // The walk moves the list's cursor and leaves it on the last mark.
        ids << SalePosting::ReadSaleDoc(cdsMaster).Id;
    }
    // Removes documents without an Id; in Qt a null string equals an empty one, so both go.
    ids.removeAll(QString());
    if (ids.isEmpty()) return;
    std::vector<std::unique_ptr<SalePosting::TPostGuard>> guards;
    for (const QString &id : ids) {
        guards.push_back(std::make_unique<SalePosting::TPostGuard>(id));
        // One document held elsewhere stops the whole command: if A is taken and B is not free, A
        // is released again and nothing is posted.
        if (!guards.back()->Held()) return;
    }
    // No try encloses these calls, so an exception from the base's steps leaves the method before
    // anything is posted.
    if (AndPrint)
        TfBaseBrowseCardDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfBaseBrowseCardDocument::acPostDocumentExecute(Sender);
    // The current document with a positive total and no VAT wants the reason for charging none, or the user's word.
    if (cdsMaster->Active() && !cdsMaster->IsEmpty() && number(cdsMaster, "TotalValue") > 0 &&
        number(cdsMaster, "VatValue") == 0 && text(cdsMaster, "ReasonNotCalcVAT").isEmpty() &&
        MessageDlgEx(MessageTextOr(QStringLiteral("msg_MissingVATNotCalcReason"),
                                   QStringLiteral("Не е посочено основание за неначисляване на ДДС. Желаете ли да "
                                                  "продължите?")),
                     mtWarning, MsgButtons({mbYes, mbNo}), 0) != mrYes)
        return;
    Screen()->SetCursor(crHourGlass);
    // Filled both by PostDocumentOutcome, through the pointer passed to it, and by the loop below.
    QStringList told;
    // The user's date check: a document dated on another day than today is offered today's date; over marked
    // documents the question is asked once, for the first such document, and its answer holds for the others.
    enum class TDateAnswer { NotAsked, Yes, No } dateAnswer = TDateAnswer::NotAsked;
    // Shared with dateStep, which must find this document again after the list has been re-read.
    QString current;
    // Returns true when posting may go on, which includes the answer No: the document then keeps
    // its date. False means that the document is no longer found in the list; a date that cannot
    // be stored throws.
    auto dateStep = [this, marked, &dateAnswer, &current]() -> bool {
        TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate"));
        // The casts drop the time of day, so 45000.75 and 45000.0 are the same day. No question is
        // asked when the option is off or the document has no date.
        if (!LocalData.CheckDocumentDate || !date || date->IsNull() || int(date->AsDateTime()) == int(Date()))
            return true;
        const QString docNo = text(cdsMaster, "DocumentNo");
        // Over marked documents an earlier Yes is applied without asking, and an earlier No leaves
        // this false.
        bool take = dateAnswer == TDateAnswer::Yes;
        if (!marked || dateAnswer == TDateAnswer::NotAsked) {
            Screen()->SetCursor(crDefault);
            take = MessageDlgEx(
                       MessageTextOr(QStringLiteral("que_BrSetCurrentDate_1"), QStringLiteral("Датата на документ ")) +
                           docNo +
                           MessageTextOr(QStringLiteral("que_BrSetCurrentDate_2"),
                                         QStringLiteral(" е различна от текущата.\r\nЖелаете ли да зададете "
                                                        "текуща дата на документа?")),
                       mtInformation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
            Screen()->SetCursor(crHourGlass);
            if (marked) dateAnswer = take ? TDateAnswer::Yes : TDateAnswer::No;
        }
        if (!take) return true;
        // The date's own handler is taken off while the dates are written, and put back on success
        // and on failure alike.
        const TFieldNotifyEvent dateChange = date->OnChange;
        date->OnChange = TFieldNotifyEvent();
        try {
            cdsMaster->Edit();
            date->SetAsDateTime(Date());
            // Called by hand with the new date already in place, as the date's handler is off;
            // lists without a DueDate skip it.
            if (cdsMaster->FindField(QStringLiteral("DueDate"))) SalePayTermOnChange(cdsMaster);
            if (TField *posting = cdsMaster->FindField(QStringLiteral("PostingDate"))) posting->SetAsDateTime(Date());
            cdsMaster->Post();
        } catch (...) {
            date->OnChange = dateChange;
            // Only a record still being edited is cancelled. The exception then goes on to the
            // handler around the loop and ends the run.
            if (cdsMaster->State() == dsEdit) cdsMaster->Cancel();
            throw;
        }
        date->OnChange = dateChange;
        // The server posts the stored document: the new dates are stored first.
        if (cdsMaster->ApplyUpdates(0) != 0)
            throw Exception(QStringLiteral("Датата на документ %1 не е записана.").arg(docNo));
        // For a single document the list is re-read at once; over marked ones this waits for the
        // refresh at the end.
        if (!marked) acRefresh->Execute();
        // Puts the cursor back on the document being posted, from which the posting reads.
        return cdsMaster->Locate(QStringLiteral("Id"), Variant(current), {});
    };
    // The try stands outside the loop, so an exception gives up the remaining documents, while a
    // refusal comes back as an outcome and lets the next one be tried.
    try {
        for (const QString &id : ids) {
            // The documents are found by their Id: storing a new date re-reads the list.
            if (!cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {})) continue;
            current = id;
            const QString docNo = text(cdsMaster, "DocumentNo");
            if (marked) {
                // A marked document without a sub-type is named and passed over; one of total 0 is asked about.
                if (text(cdsMaster, "DocSubType_Id").isEmpty()) {
                    MessageDlgEx(Format(MessageTextOr(QStringLiteral("err_EmptySubDocumentForDocNo"),
                                                      QStringLiteral("Не е въведен подвид документ за документ No: "
                                                                     "%s!")),
                                        {Variant(docNo)}),
                                 mtError, MsgButtons({mbOK}), 0);
                    continue;
                }
                // Only OK goes on. Cancel, the default button, passes over this document and not
                // the others.
                TField *total = cdsMaster->FindField(QStringLiteral("TotalVat"));
                if (total && total->AsFloat() == 0 &&
                    MessageDlgEx(MessageTextOr(QStringLiteral("que_DocWithZeroTotalValue"),
                                               QStringLiteral("Документът е с нулева стойност. Желаете ли да "
                                                              "продължите?")),
                                 mtInformation, MsgButtons({mbOK, mbCancel}), 0, mbCancel) != mrOk)
                    continue;
            }
            Variant result;
            // The outcome steers the loop, while result is what AfterPostDocument receives;
            // dateStep is handed over to be run within the posting.
            const SalePosting::TPostOutcome outcome =
                SalePosting::PostDocumentOutcome(this, cdsMaster, AndPrint, proc, result, &told, QString(), dateStep);
            if (outcome == SalePosting::TPostOutcome::Posted) {
                AfterPostDocument(result, AndPrint);
                continue;
            }
            // A document under the warehouse check or a payment left undistributed ends the run; one the sale
            // checks hold back is named and passed over, as is one the server refused (it said why).
            if (outcome == SalePosting::TPostOutcome::UnderCheck ||
                outcome == SalePosting::TPostOutcome::NotDistributed)
                break;
            // Only a run over marked documents adds this line, which tells the user which of them
            // was left.
            if (outcome == SalePosting::TPostOutcome::HeldBack && marked)
                told << QStringLiteral("Документ %1 не е осчетоводен: не премина проверките преди осчетоводяване.")
                            .arg(docNo);
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
    // Reached after an exception too, since both handlers fall through to here.
    Screen()->SetCursor(crDefault);
    if (!told.isEmpty()) MessageDlgEx(told.join(QLatin1Char('\n')), mtInformation, MsgButtons({mbOK}), 0);
    // Has its own try, so that a failed refresh is logged and does not look like a failed posting.
    try {
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
}
