/*
 * Posts, prints and deletes the documents of a browse list through server calls, one document at a
 * time. The current row of cdsMaster is the shared state: the checks and field reads work on it,
 * so posting moves the dataset to a bookmark before it checks, reads and calls the server. Both
 * posting actions meet in postDocuments, which gathers the outcomes and shows them in one box at
 * the end. Deleting asks the server about a row inside a callback given to DeleteMarkedRows. Once
 * under way, both commands end by running acRefresh.
 */
#include "base/formbases/uBrGlobalDocument.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uEdBaseGlobalDocument.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

static const TScreenDeclaration Declaration(typeid(TfBrGlobalDocument), R"~(
object pmPost: TPopupMenu
object N1: TMenuItem in pmPost Action=acPostDocument Caption="Осчетоводи"
object N2: TMenuItem in pmPost Action=acPostAndPrintDocument Caption="Осчетоводяване и печат"
object btnPost: TAdvGlowButton in pButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true Align=alRight \
    Width=90 PopupMenu=pmPost
on btnPost.OnClick btnPostClick
)~",
                                            {
#define H(m) SCREEN_HANDLER(TfBrGlobalDocument, m)
                                                H(FormShow),
                                                H(acPostDocumentExecute),
                                                H(acPostAndPrintDocumentExecute),
                                                H(acDeleteRecordExecute),
                                                H(btnPostClick),
#undef H
                                            });

namespace {
using base_helpers::errorText;
using base_helpers::messageText;

// A missing field and a null one both give an empty string, so callers cannot tell them apart. ds
// itself must not be null.
QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Index counts from zero whatever the array's own lower bound: with bounds 1 to 2, Index 1 reads
// element 2 and Index 2 gives Null. Only the upper end is tested, so Index must not be negative.
Variant element(const Variant &Array, int Index)
{
    if (!VarIsArray(Array)) return Variant::Null();
    const int at = VarArrayLowBound(Array) + Index;
    return at <= VarArrayHighBound(Array) ? Array[at] : Variant::Null();
}
}   // namespace

void TfBrGlobalDocument::FormShow(TObject *Sender)
{
    TfBaseBrowseCardDocument::FormShow(Sender);
    // Set after the inherited show, so that step cannot overwrite it. Other form ids keep the
    // value they had.
    if (pblForm_Id == 10710) pblPostForm_id = 10810;
}

void TfBrGlobalDocument::btnPostClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// Judges the row cdsMaster stands on, so postDocuments calls it after moving the cursor. False
// skips that document without adding a line to the closing message.
bool TfBrGlobalDocument::CheckCanPostDoc()
{
    return CheckGlobalDocCanPost(this, QStringLiteral("TfBrGlobalDocument.CheckCanPostDoc"));
}

// postDocuments runs the inherited handler itself, so it must not be called here as well.
void TfBrGlobalDocument::acPostDocumentExecute(TObject *Sender)
{
    postDocuments(false, Sender);
}

void TfBrGlobalDocument::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postDocuments(true, Sender);
}

void TfBrGlobalDocument::postDocuments(bool AndPrint, TObject *Sender)
{
    // Errors are logged under the name of the action that was started, not under this shared
    // method.
    const QString proc = AndPrint ? QStringLiteral("TfBrGlobalDocument.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfBrGlobalDocument.acPostDocumentExecute");
    // The prologue refuses by raising and aborts silently; both end the command here.
    if (AndPrint)
        TfBaseBrowseCardDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfBaseBrowseCardDocument::acPostDocumentExecute(Sender);
    // Set after the inherited handler, because an exception from it leaves the method before the
    // line that restores the cursor.
    Screen()->SetCursor(crHourGlass);
    QStringList told;
    try {
        // Selected rows take precedence over the current one: with three selected, three documents
        // are handled; with none, just the current row. An empty or closed dataset gives no marks
        // and the loop does not run. The list is complete before the loop starts moving the
        // cursor.
        QList<TBookmark> marks;
        if (dbgMaster && dbgMaster->SelectedCount() > 0) {
            for (int i = 0; i < dbgMaster->SelectedCount(); ++i) marks << dbgMaster->SelectedBookmark(i);
        } else if (cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty()) {
            marks << cdsMaster->GetBookmark();
        }
        // Each document on its own: a refused one is told with the server's reason and the others go on; a receipt
        // or print that fails after the server posted leaves the document posted and is told.
        for (const TBookmark &mark : marks) {
            cdsMaster->GotoBookmark(mark);
            if (!CheckCanPostDoc()) continue;
            const QString id = text(cdsMaster, "Id");
            // A list holding one payment, itself a row of four values in this order. A missing or
            // null field becomes an empty string or 0, and int() cuts off any fraction.
            const Variant payments = VarArrayOf({VarArrayOf(
                {Variant(text(cdsMaster, "PayMethod_Id")), Variant(number(cdsMaster, "TotalVat_LCY")),
                 Variant(int(number(cdsMaster, "DirectPay"))), Variant(int(number(cdsMaster, "PayTypeFisCheck")))})});
            const int printCheck = int(number(cdsMaster, "N_Print_Check"));
            Variant created;
            QString why;
            // Starts as a refusal, so an exception counts as one even if its text turns out empty.
            int answer = -1;
            try {
                answer = DM->GetServerMethods()->PostGlobalDoc(id, qint8(GlobalDocKind), created);
            } catch (const EAbort &) {
                // Passed on to the outer handler, which ends the whole run quietly; the messages
                // gathered so far are still shown.
                throw;
            } catch (const std::exception &e) {
                why = errorText(e).trimmed();
            }
            // Zero and above means posted, provided no error text came back.
            if (answer < 0 || !why.isEmpty()) {
                const QString msg = messageText("err_PostingDocument",
                                                QStringLiteral("Грешка при осчетоводяване на "
                                                               "документ!")) +
                    (why.isEmpty() ? QString() : QStringLiteral("\n") + why);
                TELException(msg, proc);
                told << msg;
                continue;
            }
            // created is filled by the posting call: element 1 is the number shown to the user,
            // element 0 goes to DoCashPrint.
            const QString invoiceNo = VarToStr(element(created, 1));
            QString posted = QStringLiteral("Документът е осчетоводен: фактура № %1.").arg(invoiceNo);
            // The document is already posted here, so a failure is logged and appended to the
            // success message instead of replacing it. Both calls share one handler: an error
            // while printing goes straight there and DoCashPrint is not reached.
            try {
                if (AndPrint) PrintPostedDocument(VarArrayOf({Variant(id), Variant::Null()}), QStringLiteral("10810"));
                DoCashPrint(VarToStr(element(created, 0)), QString(), invoiceNo, payments, printCheck, true);
            } catch (const EAbort &) {
            } catch (const std::exception &e) {
                TELException(errorText(e), proc);
                posted += QStringLiteral("\nФискалният бон или печатът не са направени: ") + errorText(e).trimmed();
            }
            told << posted;
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
    }
    // Stands after the handlers, so the cursor is restored on the failing paths they catch too.
    Screen()->SetCursor(crDefault);
    if (!told.isEmpty()) MessageDlgEx(told.join(QStringLiteral("\n\n")), mtInformation, MsgButtons({mbOK}), 0);
    try {
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
    }
}

// The inherited result stands unless the server query answers with 1 or more; a missing server, a
// closed dataset or an error leaves it as it was.
void TfBrGlobalDocument::GetPrintDocument(Variant &Result)
{
    TfBaseBrowseCardDocument::GetPrintDocument(Result);
    try {
        if (!DM || !DM->GetServerMethods() || !cdsMaster || !cdsMaster->Active()) return;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("S_PrintDocuments.SaleOrPurchase"), QStringLiteral("="), 0)
                .And(QStringLiteral("S_PrintDocuments.SubDoc_Id"), QStringLiteral("="),
                     text(cdsMaster, "DocSubType_Id"))
                .And(QStringLiteral("S_PrintDocuments.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
        // Received in a separate variable so that a failed request cannot disturb Result.
        Variant rows;
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_PrintDocuments"),
                                                 QStringLiteral("PF_Id, Form_id, Copies, PF_Type, Doc_Type"), filter,
                                                 rows, true) >= 1)
            Result = rows;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrGlobalDocument.GetPrintDocument");
    }
}

void TfBrGlobalDocument::acDeleteRecordExecute(TObject *Sender)
{
    const QString proc = QStringLiteral("TfBrGlobalDocument.acDeleteRecordExecute");
    // Shared with the callback below: it holds the text for the user and, once filled, also marks
    // that a refusal has happened.
    QString refused;
    try {
        // The confirmation (and the delete right) first; a "No" ends it here.
        TfBase::acDeleteRecordExecute(Sender);
        // Each row the server released is deleted; after the first refusal no row is passed to the server or
        // deleted, and the rows released before it go.
        DeleteMarkedRows("TfBrGlobalDocument.acDeleteRecordExecute", [&] {
            if (!refused.isEmpty()) return false;
            QString why;
            int answer = -1;
            try {
                // The callback gets no row argument, so the row in question must be the current
                // one of cdsMaster when it is called.
                answer = DM->GetServerMethods()->DeleteGlobalDoc(text(cdsMaster, "Id"), qint8(GlobalDocKind));
            } catch (const EAbort &) {
                // Leaves the deletion through the empty outer handler; refused is still empty
                // then, so no message appears.
                throw;
            } catch (const std::exception &e) {
                why = errorText(e).trimmed();
            }
            // True lets DeleteMarkedRows delete the row, false keeps it.
            if (answer >= 0 && why.isEmpty()) return true;
            refused = messageText("err_DeleteGlobalDetailRows",
                                  QStringLiteral("Не е позволено изтриване на редове от избран документ!")) +
                (why.isEmpty() ? QString() : QStringLiteral("\n") + why);
            return false;
        });
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        refused = errorText(e);
    }
    if (!refused.isEmpty()) {
        TELException(refused, proc);
        MessageDlgEx(refused, mtError, MsgButtons({mbOK}), HelpContext());
    }
    // Reached after a declined confirmation as well, since the EAbort has been swallowed above.
    try {
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
    }
}

static void Initialization()
{
    RegisterFormClass<TfBrGlobalDocument>(
        QStringLiteral("the base of the global document lists, opened through its descendants"));
}
static const TUnitSection unit("uBrGlobalDocument", Initialization);
