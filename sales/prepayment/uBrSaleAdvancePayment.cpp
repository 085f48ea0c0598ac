/*
 * Turns the marked rows of a document list, or the current row when none is marked, into one
 * posting run. Both post commands end in postDocuments, which gathers the ids, takes a guard for
 * each, calls the inherited command and then sends row after row through rowMayPost to
 * SalePosting::PostDocumentOutcome. All these methods share the cursor of cdsMaster, and a refresh
 * inside rowMayPost can move it, so rows are found again by Id. The lines to report collect in one
 * list, shown once before the final refresh.
 */
#include "sales/prepayment/uBrSaleAdvancePayment.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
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

#include <memory>
#include <vector>

// MultiSelect is what lets postDocuments find more than one selected bookmark. The two menu items
// carry the actions, while the button's own click goes to btnPostClick.
CORVAN_SCREEN(TfBrSaleAdvancePayment, R"~(
set self Caption="Авансови плащания"
set dbgMaster MultiSelect=true
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true Align=alLeft \
    Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
)~",
              {SCREEN_HANDLER(TfBrSaleAdvancePayment, btnPostClick)});

namespace {

// The posted advances' list: its print form is the one an advance prints with once posted.
constexpr int kPostedAdvanceListFormId = 11070;

QString message(const char *key, const QString &fallback)
{
    return MessageTextOr(QString::fromLatin1(key), fallback);
}

// A missing field and a blank one both read as an empty string, so rowMayPost treats either as no
// sub-document type.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// A missing or null field counts as 0, so a row without a total gets the zero-total question.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

}   // namespace

TfBrSaleAdvancePayment::~TfBrSaleAdvancePayment() = default;

void TfBrSaleAdvancePayment::FormShow(TObject *Sender)
{
    TfBaseBrowseCardDocument::FormShow(Sender);
    // Set after the base's FormShow, so this value stands whatever the base assigned.
    pblPostForm_id = kPostedAdvanceListFormId;
}

void TfBrSaleAdvancePayment::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// Null when there is no dataset or no such field; every other kind is left to the base.
TField *TfBrSaleAdvancePayment::GetCheckSaleField(TCHSaleDocFN Kind)
{
    if (Kind == chfnTotalValue) return cdsMaster ? cdsMaster->FindField(QStringLiteral("TotalVAT")) : nullptr;
    return TfBaseBrowseCardDocument::GetCheckSaleField(Kind);
}

QString TfBrSaleAdvancePayment::GetPrintDocumentType(const QString &)
{
    return QStringLiteral("2");
}

// The base's answer is fetched first and replaced only when the query brings rows as an array. An
// early return, no rows or a logged exception therefore leaves the base's answer in Result.
void TfBrSaleAdvancePayment::GetPrintDocument(Variant &Result)
{
    TfBaseBrowseCardDocument::GetPrintDocument(Result);
    try {
        if (!DM || !DM->GetServerMethods() || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        Variant rows;
        // The sub-document type comes from the current row, so the cursor has to stand on the
        // document being printed.
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("S_PrintDocuments.SaleOrPurchase"), QStringLiteral("="), 0)
                .And(QStringLiteral("S_PrintDocuments.SubDoc_Id"), QStringLiteral("="),
                     text(cdsMaster, "DocSubType_Id"))
                .And(QStringLiteral("S_PrintDocuments.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_PrintDocuments"),
                                                 QStringLiteral("PF_Id, Form_id, Copies, PF_Type, Doc_Type"), filter,
                                                 rows, true) > 0 &&
            VarIsArray(rows))
            Result = rows;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBrSaleAdvancePayment.GetPrintDocument"));
    }
}

void TfBrSaleAdvancePayment::acPostDocumentExecute(TObject *Sender)
{
    postDocuments(false, Sender);
}

void TfBrSaleAdvancePayment::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postDocuments(true, Sender);
}

// Works on the current row, which the caller has to locate first, and may change and store it.
// Only a missing sub-document type or a declined zero total gives false; answering No to the date
// question still lets the row post with its own date.
bool TfBrSaleAdvancePayment::rowMayPost(bool AskZero)
{
    const QString docNo = text(cdsMaster, "DocumentNo");
    if (text(cdsMaster, "DocSubType_Id").trimmed().isEmpty()) {
        MessageDlgEx(Format(message("err_EmptySubDocumentForDocNo",
                                    QStringLiteral("Не е въведен подвид документ за документ No: %s!")),
                            {Variant(docNo)}),
                     mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    if (AskZero && number(cdsMaster, "TotalVat") == 0 &&
        MessageDlgEx(message("que_DocWithZeroTotalValue",
                             QStringLiteral("Документът е с нулева стойност. Желаете ли да продължите?")),
                     mtInformation, MsgButtons({mbOK, mbCancel}), 0, mbCancel) != mrOk)
        return false;
    // A row dated another day: today's date offered; Yes dates it today and stores it first.
    TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate"));
    // The whole part of a date value counts days, so int() drops the time: 45000.75 and 45000.0
    // are the same day and raise no question.
    if (LocalData.CheckDocumentDate && date && !date->IsNull() && int(date->AsDateTime()) != int(Date()) &&
        MessageDlgEx(message("que_BrSetCurrentDate_1", QStringLiteral("Датата на документ ")) + docNo +
                         message("que_BrSetCurrentDate_2",
                                 QStringLiteral(" е различна от текущата.\r\nЖелаете ли да зададете текуща дата на "
                                                "документа?")),
                     mtInformation, MsgButtons({mbYes, mbNo}), 0) == mrYes) {
        // Taken before the refresh below, which may leave another row current.
        const QString id = text(cdsMaster, "Id");
        cdsMaster->Edit();
        date->SetAsDateTime(Date());
        // Called once the new document date is in the row, so that the recalculation sees it.
        if (cdsMaster->FindField(QStringLiteral("DueDate"))) SalePayTermOnChange(cdsMaster);
        if (TField *posting = cdsMaster->FindField(QStringLiteral("PostingDate"))) posting->SetAsDateTime(Date());
        cdsMaster->Post();
        // With 0 errors tolerated, a nonzero result means the date was not stored. The exception
        // leaves this method and ends the whole run in postDocuments, where it is logged.
        if (cdsMaster->ApplyUpdates(0) != 0)
            throw Exception(QStringLiteral("Датата на документ %1 не е записана.").arg(docNo));
        acRefresh->Execute();
        // Back to the same document, because the caller posts whichever row is current.
        cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {});
    }
    return true;
}

void TfBrSaleAdvancePayment::postDocuments(bool AndPrint, TObject *Sender)
{
    // Names the command in the log and in the posting call, so the two can be told apart.
    const QString proc = AndPrint ? QStringLiteral("TfBrSaleAdvancePayment.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfBrSaleAdvancePayment.acPostDocumentExecute");
    QList<TBookmark> marks;
    const bool selected = dbgMaster && dbgMaster->SelectedCount() > 0;
    if (selected) {
        for (int i = 0; i < dbgMaster->SelectedCount(); ++i) marks << dbgMaster->SelectedBookmark(i);
    } else if (cdsMaster->Active() && !cdsMaster->IsEmpty()) {
        marks << cdsMaster->GetBookmark();
    }
    // Bookmarks are turned into ids at once, since ids still find their rows after a refresh.
    QStringList ids;
    for (const TBookmark &mark : marks) {
        cdsMaster->GotoBookmark(mark);
        ids << text(cdsMaster, "Id");
    }
    // Rows without an Id drop out; a closed or empty list also ends here.
    ids.removeAll(QString());
    if (ids.isEmpty()) return;
    // The documents are held before the question: a second command while they are posted does nothing.
    std::vector<std::unique_ptr<SalePosting::TPostGuard>> guards;
    // All or nothing: if the second of three guards is not held, the return destroys the first one
    // and no document is posted. The guards live until this method ends, so they cover the closing
    // refresh too.
    for (const QString &id : ids) {
        guards.push_back(std::make_unique<SalePosting::TPostGuard>(id));
        if (!guards.back()->Held()) return;
    }
    // The class name is needed: an unqualified call would reach the override and come back here
    // without end.
    if (AndPrint)
        TfBaseBrowseCardDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfBaseBrowseCardDocument::acPostDocumentExecute(Sender);
    QStringList told;
    try {
        // Example with A, B and C: A posts, B is held back and named in the report, C is refused
        // by the server. The run stops at C, and A stays posted. An id no longer in the list is
        // passed over.
        for (const QString &id : ids) {
            if (!cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {})) continue;
            // Every row of total 0 is asked about, the one current row too.
            if (!rowMayPost(true)) continue;
            Screen()->SetCursor(crHourGlass);
            Variant result;
            // Read before posting, while the cursor is surely on this row.
            const QString docNo = text(cdsMaster, "DocumentNo");
            const SalePosting::TPostOutcome outcome = SalePosting::PostDocumentOutcome(
                this, cdsMaster, AndPrint, proc, result, &told, QString::number(kPostedAdvanceListFormId));
            Screen()->SetCursor(crDefault);
            // A row held back before the server was asked is skipped and named in the report; the next row follows.
            if (outcome != SalePosting::TPostOutcome::Posted && outcome != SalePosting::TPostOutcome::Refused) {
                told << QStringLiteral("Документ %1 не е осчетоводен: не премина проверките преди осчетоводяване.")
                            .arg(docNo);
                continue;
            }
            // A refusal of the server ends the run: the rows after it are not posted.
            if (outcome == SalePosting::TPostOutcome::Refused) break;
            // Reached only for a posted row, as both other outcomes have left the loop body.
            AfterPostDocument(result, AndPrint);
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        // An EAbort ends the run without a log entry; the report and the refresh follow in either
        // case.
        TELException(QString::fromUtf8(e.what()), proc);
    }
    // Covers an exception thrown while the hourglass was on.
    Screen()->SetCursor(crDefault);
    if (!told.isEmpty()) MessageDlgEx(told.join(QLatin1Char('\n')), mtInformation, MsgButtons({mbOK}), 0);
    try {
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
}
