/*
 * Posts sale credit memos from a list, one or several in a run. Both posting actions meet in
 * postDocuments, which turns the marked rows, or else the current one, into Ids and takes a
 * TPostGuard on each before the base action, the column checks and the single question about
 * applying. Each memo is then found again by its Id, checked and handed to CrMemoPosting::Post.
 * Depending on the check, a refusal passes over that memo or ends the run. Whatever was posted is
 * told in one message before the list is refreshed.
 */
#include "sales/memos/uBrSaleCrMemo.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uWMSUtils.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "sales/documents/SalePosting.h"
#include "sales/documents/uSaleCallculations.h"
#include "sales/memos/CrMemoPostingClient.h"

#include <memory>
#include <vector>

// The screen text binds btnPost.OnClick to btnPostClick by name, so the method must stay in the
// handler list below under the same name.
CORVAN_SCREEN(TfBrSaleCrMemo, R"~(
set self Caption="Кредитни известия за продажба"
set dbgMaster MultiSelect=true
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true Align=alLeft \
    Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
)~",
              {SCREEN_HANDLER(TfBrSaleCrMemo, btnPostClick)});

namespace {

// The posted credit memos' card, whose print form a posted memo prints with.
constexpr int kPostedCrMemoFormId = 10140;

// A column the dataset lacks reads as an empty string, so callers need no null check.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// A missing column and a null value both read as 0: without CheckStatus nothing is held back from
// editing, and without TotalVat the memo counts as one with a zero total.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

}   // namespace

TfBrSaleCrMemo::~TfBrSaleCrMemo() = default;

void TfBrSaleCrMemo::FormShow(TObject *Sender)
{
    TfBaseBrowseCardDocument::FormShow(Sender);
    // Set after the base FormShow, so a value assigned there does not win. Form 11190 gets 11260;
    // any other form, such as 10150, gets 10140.
    pblPostForm_id = pblForm_Id == 11190 ? 11260 : kPostedCrMemoFormId;
}

void TfBrSaleCrMemo::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// A nonzero CheckStatus in the current row refuses editing and deleting before the base is asked.
// It does not stop an insert: a call with only CheckInsert set goes straight to the base rules, as
// does one on a closed or empty list.
bool TfBrSaleCrMemo::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    if ((CheckEdit || CheckDelete) && cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() &&
        number(cdsMaster, "CheckStatus") != 0)
        return false;
    return TfBaseBrowseCardDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
}

// Returns null when the column is missing or the lookup throws, so callers must test the result
// before reading it.
TField *TfBrSaleCrMemo::GetCheckSaleField(TCHSaleDocFN Kind)
{
    try {
        if (Kind == chfnDoNotIncInVatLedger)
            return cdsMaster ? cdsMaster->FindField(QStringLiteral("DoNotIncInVATLedger")) : nullptr;
        return TfBaseBrowseCardDocument::GetCheckSaleField(Kind);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBrSaleCrMemo.GetCheckSaleField"));
    }
    return nullptr;
}

QString TfBrSaleCrMemo::GetPrintDocumentType(const QString &)
{
    return QStringLiteral("2");
}

void TfBrSaleCrMemo::acPostDocumentExecute(TObject *Sender)
{
    postDocuments(false, Sender);
}

void TfBrSaleCrMemo::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postDocuments(true, Sender);
}

// Runs the whole posting for both actions; AndPrint selects the base action, adds printing and
// names the procedure in error reports.
void TfBrSaleCrMemo::postDocuments(bool AndPrint, TObject *Sender)
{
    const QString proc = AndPrint ? QStringLiteral("TfBrSaleCrMemo.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfBrSaleCrMemo.acPostDocumentExecute");
    QList<TBookmark> marks;
    const bool selected = dbgMaster && dbgMaster->SelectedCount() > 0;
    if (selected) {
        for (int i = 0; i < dbgMaster->SelectedCount(); ++i) marks << dbgMaster->SelectedBookmark(i);
    } else if (cdsMaster->Active() && !cdsMaster->IsEmpty()) {
        marks << cdsMaster->GetBookmark();
    }
    QStringList ids;
    // Bookmarks serve only to collect the Ids. The run itself works by Id, because the list is
    // re-read and its rows change while memos are being posted.
    for (const TBookmark &mark : marks) {
        cdsMaster->GotoBookmark(mark);
        ids << text(cdsMaster, "Id");
    }
    ids.removeAll(QString());
    if (ids.isEmpty()) return;
    // The guards are all or nothing: if the third of three memos cannot be held, the return
    // releases the first two and nothing is posted. Once taken, they are kept until the method
    // ends, past the closing refresh.
    std::vector<std::unique_ptr<SalePosting::TPostGuard>> guards;
    for (const QString &id : ids) {
        guards.push_back(std::make_unique<SalePosting::TPostGuard>(id));
        if (!guards.back()->Held()) return;
    }
    // The qualified names call the base actions directly; a plain virtual call would come back to
    // this class's overrides and so to postDocuments again.
    if (AndPrint)
        TfBaseBrowseCardDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfBaseBrowseCardDocument::acPostDocumentExecute(Sender);
    // The identifier and the VAT-ledger exclusion are read for the posting checks.
    if (!GetCheckSaleField(chfnBulStat)) {
        MessageDlgEx(Format(MessageTextOr(QStringLiteral("err_FieldNotDefined"),
                                          QStringLiteral("Не е дефинирано поле %s%s в документа!")),
                            {Variant(QStringLiteral("Идент. No")), Variant(QStringLiteral("N_Contragent_Bulstat"))}),
                     mtError, MsgButtons({mbOK}), 0);
        return;
    }
    // Both columns are tested once before the run, since a column the dataset lacks is lacking for
    // every row.
    if (!GetCheckSaleField(chfnDoNotIncInVatLedger)) {
        MessageDlgEx(
            Format(MessageTextOr(QStringLiteral("err_FieldNotDefined"),
                                 QStringLiteral("Не е дефинирано поле %s%s в документа!")),
                   {Variant(QStringLiteral("Не вкл. ДДС")), Variant(QStringLiteral("DoNotIncludeInVatLedger"))}),
            mtError, MsgButtons({mbOK}), 0);
        return;
    }
    // A negative answer cancels before anything is posted; 1 applies the memos to their invoices,
    // and any other value posts them without applying.
    const int apply = CrMemoPosting::AskApplyOption(this);
    if (apply < 0) return;
    // Each memo posted is told under its posted number, in one message after the run.
    QStringList posted, told;
    try {
        for (const QString &id : ids) {
            // A memo no longer in the list is passed over. Locate also makes the memo the current
            // row, which every read below depends on.
            if (!cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {})) continue;
            // Asked only for marked rows. A false answer ends the run, while a refusal by
            // CheckCanPostDocument further down moves on to the next memo.
            if (selected && !DocumentCheckIsDone(cdsMaster)) break;
            const QString docNo = text(cdsMaster, "DocumentNo");
            // A memo of an annulled invoice ends the run.
            if (CrMemoPosting::InvoiceAnnulled(text(cdsMaster, "AppliesToDoc_Id"))) {
                CrMemoPosting::TellInvoiceAnnulled(text(cdsMaster, "ToInvoiceNo"));
                break;
            }
            TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate"));
            // int() drops the time of day, so 45000.75 and 45000.0 are the same date and raise no
            // question. Answering no keeps the old date and posting goes on.
            if (LocalData.CheckDocumentDate && date && !date->IsNull() && int(date->AsDateTime()) != int(Date()) &&
                MessageDlgEx(MessageTextOr(QStringLiteral("que_SetCurrentDate"),
                                           QStringLiteral("Датата на документа е различна от текущата.")),
                             mtInformation, MsgButtons({mbYes, mbNo}), 0) == mrYes) {
                // The field's change handler is detached while the date is written, and the
                // dependent dates are set explicitly instead. Both the normal path and the catch
                // put it back, otherwise later edits of the date would no longer trigger it.
                const TFieldNotifyEvent dateChange = date->OnChange;
                date->OnChange = TFieldNotifyEvent();
                try {
                    cdsMaster->Edit();
                    date->SetAsDateTime(Date());
                    if (cdsMaster->FindField(QStringLiteral("DueDate"))) SalePayTermOnChange(cdsMaster);
                    if (TField *p = cdsMaster->FindField(QStringLiteral("PostingDate"))) p->SetAsDateTime(Date());
                    cdsMaster->Post();
                } catch (...) {
                    date->OnChange = dateChange;
                    throw;
                }
                date->OnChange = dateChange;
                // Zero errors are tolerated. The exception leaves the loop, so no further memo is
                // posted, but those already posted are still told below.
                if (cdsMaster->ApplyUpdates(0) != 0)
                    throw Exception(QStringLiteral("Датата на документ %1 не е записана.").arg(docNo));
                // The refresh can move the current row, so the memo has to be located again before
                // its fields are read.
                acRefresh->Execute();
                if (!cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {})) continue;
            }
            // Fetched for each memo, after the possible refresh; a null ledger flag is passed to
            // the check as 0.
            TField *bulstat = GetCheckSaleField(chfnBulStat);
            TField *ledger = GetCheckSaleField(chfnDoNotIncInVatLedger);
            if (!CheckCanPostDocument(text(cdsMaster, "PayMethod_Id"), bulstat ? bulstat->AsString() : QString(),
                                      ledger && !ledger->IsNull() ? ledger->AsInteger() : 0, 2))
                continue;
            if (number(cdsMaster, "TotalVat") == 0 &&
                MessageDlgEx(MessageTextOr(QStringLiteral("que_DocWithZeroTotalValue"),
                                           QStringLiteral("Документът е с нулева стойност. Желаете ли да "
                                                          "продължите?")),
                             mtInformation, MsgButtons({mbOK, mbCancel}), 0, mbCancel) != mrOk)
                continue;
            // Both values are read before posting, because afterwards the row may have left the
            // list.
            const bool cash = number(cdsMaster, "DirectPay") == 1 && number(cdsMaster, "TotalVat") != 0;
            const double back = number(cdsMaster, "TotalVat_LCY");
            Screen()->SetCursor(crHourGlass);
            Variant result;
            const bool ok = CrMemoPosting::Post(cdsMaster, apply == 1, result, proc);
            Screen()->SetCursor(crDefault);
            // A refusal of the server ends the run: the memos after it are not posted.
            if (!ok) break;
            posted << id;
            told << SalePosting::PostedText(docNo, VarToStr(SalePosting::ResultElement(result, 2)), QString(),
                                            QStringLiteral("кредитно известие"));
            if (AndPrint) {
                PrintPostedDocument(result, QString::number(kPostedCrMemoFormId));
                if (!selected && DM)
                    DM->SetDocCopiesPrinted(QStringLiteral("D_SaleCrMemoHeader"),
                                            VarToStr(SalePosting::ResultElement(result, 0)),
                                            QStringLiteral("CopiesPrinted"));
            }
            if (LocalData.ChangeCalculation && cash && LocalData.ShowChangeForm) {
                std::unique_ptr<TfChangeCalculation> dialog(new TfChangeCalculation(this));
                // The sign is turned for display: a stored total of -120 shows as 120. Total and
                // cash start equal.
                dialog->edTotal->SetValue(-back);
                dialog->edCash->SetValue(-back);
                dialog->ShowModal();
            }
            // Runs inside the try, so an exception from an override ends the run like any other.
            AfterPostDocument(result, AndPrint);
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
    // Needed when Post throws, since the reset after the call is then skipped and the hourglass
    // would stay.
    Screen()->SetCursor(crDefault);
    if (!told.isEmpty()) MessageDlgEx(told.join(QLatin1Char('\n')), mtInformation, MsgButtons({mbOK}), 0);
    // Has its own try, so a failed refresh is reported instead of leaving the method as an
    // exception.
    try {
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
}
