/*
 * Registers the purchase invoice list and runs its posting. Both posting actions meet in
 * postDocuments, which collects the Ids of the marked rows, or of the current one, goes through
 * the base's steps and BeforePostDocuments, then locates, checks and posts the invoices in turn.
 * PostOnServer, ChangeAmount, AfterPostDocument and CheckDocumentKind are virtual, so a derived
 * list can keep this loop and swap those parts. A local refresh flag decides at the end whether
 * the list is read again.
 */
#include "purchase/documents/uBrPurchase.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uWMSUtils.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsCashier.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <memory>

CORVAN_SCREEN(TfBrPurchase, R"~(
set self Caption="Фактури за покупка"
set dbgMaster MultiSelect=true
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true Align=alLeft \
    Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
object acSendDocumentsForCheck: TAction in AcListBase Caption="Изпрати за проверка"
object miSendForCheckSeparator: TMenuItem in pmCard Caption="-"
object miSendForCheck: TMenuItem in pmCard Action=acSendDocumentsForCheck
on acSendDocumentsForCheck.OnExecute acSendDocumentsForCheckExecute
)~",
              {SCREEN_HANDLER(TfBrPurchase, btnPostClick),
               SCREEN_HANDLER(TfBrPurchase, acSendDocumentsForCheckExecute)});

namespace {

QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}

// A missing field or a Null reads as 0, so a row without a TotalVat value brings up the zero total
// question in postDocuments.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

}   // namespace

void TfBrPurchase::FormShow(TObject *Sender)
{
    TfBaseBrowseCardDocument::FormShow(Sender);
    // Form 10210 maps to 10450, form 10970 to 11250 and any other form to 10020. It is set after
    // the base's FormShow, so it stands over a value set there.
    pblPostForm_id = pblForm_Id == 10210 ? 10450 : pblForm_Id == 10970 ? 11250 : 10020;
    const bool checked = CheckDocumentKind() >= 0;
    if (acSendDocumentsForCheck) acSendDocumentsForCheck->SetVisible(checked);
    // The separator has no declared member, so it is looked up by name. It is hidden together with
    // its action so that no lone line stays in the menu.
    if (TComponent *separator = FindComponent(QStringLiteral("miSendForCheckSeparator")))
        if (auto *item = dynamic_cast<TMenuItem *>(separator)) item->SetVisible(checked);
}

void TfBrPurchase::acSendDocumentsForCheckExecute(TObject *)
{
    // The kind is tested again here, so the action does nothing for a list whose kind is negative,
    // even if it is run by some way other than the menu.
    if (CheckDocumentKind() >= 0) SendDocumentsForCheck(this, dbgMaster, CheckDocumentKind(), 0, 0);
}

int TfBrPurchase::PostOnServer(const QString &Id, Variant &Created)
{
    // postDocuments passes Created on to printing and to AfterPostDocument, and treats a negative
    // return as a refusal.
    return DM->GetServerMethods()->PostPurchase(Id, Created);
}

void TfBrPurchase::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

bool TfBrPurchase::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // A nonzero CheckStatus refuses editing and deleting before the base is asked. A request to
    // insert alone skips this test, since it does not touch the current row.
    if ((CheckEdit || CheckDelete) && cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty())
        if (TField *check = cdsMaster->FindField(QStringLiteral("CheckStatus")); check && check->AsInteger() != 0)
            return false;
    return TfBaseBrowseCardDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
}

void TfBrPurchase::acPostDocumentExecute(TObject *Sender)
{
    postDocuments(false, Sender);
}

void TfBrPurchase::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postDocuments(true, Sender);
}

void TfBrPurchase::postDocuments(bool AndPrint, TObject *Sender)
{
    const QString proc = AndPrint ? QStringLiteral("TfBrPurchase.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfBrPurchase.acPostDocumentExecute");
    // Bookmarks are turned into Ids before anything is posted; the loop below then finds each row
    // by Id, wherever the cursor stands by then.
    QList<TBookmark> marks;
    const bool selected = dbgMaster && dbgMaster->SelectedCount() > 0;
    if (selected) {
        for (int i = 0; i < dbgMaster->SelectedCount(); ++i) marks << dbgMaster->SelectedBookmark(i);
    } else if (cdsMaster->Active() && !cdsMaster->IsEmpty()) {
        marks << cdsMaster->GetBookmark();
    }
    QStringList ids;
    for (const TBookmark &mark : marks) {
        cdsMaster->GotoBookmark(mark);
        ids << text(cdsMaster, "Id");
    }
    // Rows with an empty Id drop out here. With nothing left, neither the base's steps nor the
    // server are reached.
    ids.removeAll(QString());
    if (ids.isEmpty()) return;
    // This stands outside the try below, so an exception from the base's steps, an abort included,
    // leaves the method before any invoice is posted.
    if (AndPrint)
        TfBaseBrowseCardDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfBaseBrowseCardDocument::acPostDocumentExecute(Sender);
    if (!BeforePostDocuments()) return;
    bool refresh = true;
    try {
        for (const QString &id : ids) {
            // An Id that is no longer in the list is passed over and the run goes on with the next
            // one.
            if (!cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {})) continue;
            if (selected && (!DocumentCheckIsDone(cdsMaster) || !CheckForAccountDimension(id, 0, 0))) {
                refresh = false;
                break;
            }
            const QString pay = text(cdsMaster, "PayMethod_Id");
            if (!pay.trimmed().isEmpty() && !CheckPurchaseDocument(pay)) {
                refresh = false;   // the cashier check has said why; the run ends as it stands
                break;
            }
            // Declining a zero total skips that row in a marked run and goes on with the next;
            // without marks it ends the loop. In both cases refresh stays true.
            if (number(cdsMaster, "TotalVat") == 0 &&
                MessageDlgEx(MessageTextOr(QStringLiteral("que_DocWithZeroTotalValue"),
                                           QStringLiteral("Документът е с нулева стойност. Желаете ли да продължите?")),
                             mtInformation, MsgButtons({mbOK, mbCancel}), 0, mbCancel) != mrOk) {
                if (selected) continue;
                break;
            }
            // Both values are read before the server call, while the cursor is on the located row.
            // With DirectPay 1 and both totals 120, cash is true and this class's ChangeAmount
            // makes paidOut -120.
            const bool cash = number(cdsMaster, "DirectPay") == 1 && number(cdsMaster, "TotalVat") != 0;
            const double paidOut = ChangeAmount(number(cdsMaster, "TotalVAT_LCY"));
            Variant created;
            Screen()->SetCursor(crHourGlass);
            int result = -1;
            try {
                result = PostOnServer(id, created);
            } catch (const std::exception &e) {
                // The server's refusal: shown, and the run stops after the invoices posted before it.
                const QString why = dynamic_cast<const Exception *>(&e) ? static_cast<const Exception &>(e).Message()
                                                                        : QString::fromUtf8(e.what());
                Screen()->SetCursor(crDefault);
                TELException(why, proc);
                MessageDlgEx(why, mtError, MsgButtons({mbOK}), 0);
                refresh = false;
                break;
            }
            Screen()->SetCursor(crDefault);
            if (result < 0) {
                const QString why = MessageTextOr(QStringLiteral("err_PostingDocument"),
                                                  QStringLiteral("Грешка при осчетоводяване на документ!"));
                TELException(why, proc);
                MessageDlgEx(why, mtError, MsgButtons({mbOK}), 0);
                refresh = false;
                break;
            }
            if (AndPrint) PrintPostedDocument(created, QString());
            if (LocalData.ChangeCalculation && cash) {
                std::unique_ptr<TfChangeCalculation> dialog(new TfChangeCalculation(this));
                dialog->edTotal->SetValue(paidOut);
                dialog->edCash->SetValue(paidOut);
                dialog->ShowModal();
            }
            AfterPostDocument(created, AndPrint);
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
    // Reached after the outer handlers too, so an exception that jumped over the reset inside the
    // loop does not leave the hourglass on.
    Screen()->SetCursor(crDefault);
    // After a quiet abort refresh still holds what the loop left in it. A failure of the refresh
    // itself is logged and does not reach the caller.
    if (refresh) try {
            acRefresh->Execute();
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), proc);
        }
}
