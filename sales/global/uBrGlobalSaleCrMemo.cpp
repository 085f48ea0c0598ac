/*
 * Posts, posts and prints, or deletes global sale credit memos from a browse screen, handing each
 * memo's Id and CrMemoKind to the server. Both posting commands meet in postMemos, which takes its
 * rows from markedRows and moves cdsMaster to each in turn. Deletion lets DeleteMarkedRows walk
 * the rows and supplies a callback that asks the server about the current one. Posting and
 * deletion both stop at the first server refusal, show the outcome in one dialog and then run
 * acRefresh.
 */
#include "sales/global/uBrGlobalSaleCrMemo.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

CORVAN_SCREEN(TfBrGlobalSaleCrMemo, R"~(
set self Caption="Глобални кредитни известия за продажба"
set btnPost Caption="Осчетоводи"
)~");

namespace {
QString errorText(const std::exception &e)
{
    // An Exception holds its text as a QString, so it is taken directly. Other exceptions give
    // bytes from what(), read as UTF-8 so that Cyrillic survives.
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

QString messageText(const char *key, const QString &fallback)
{
    // Without a data module the built-in text is used, so an error can still be worded.
    return DM ? DM->GetMessageText(QString::fromLatin1(key), fallback) : fallback;
}
}   // namespace

void TfBrGlobalSaleCrMemo::FormShow(TObject *Sender)
{
    TfBrGlobalDocument::FormShow(Sender);
    // Set after the base FormShow, so this value stands over one the base may have put there.
    if (pblForm_Id == 10740) pblPostForm_id = 10820;
}

// Falls back to the current row when nothing is marked. A closed or empty dataset gives an empty
// list, and postMemos then posts nothing.
QList<TBookmark> TfBrGlobalSaleCrMemo::markedRows() const
{
    QList<TBookmark> marks;
    if (dbgMaster && dbgMaster->SelectedCount() > 0) {
        for (int i = 0; i < dbgMaster->SelectedCount(); ++i) marks << dbgMaster->SelectedBookmark(i);
    } else if (cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty()) {
        marks << cdsMaster->GetBookmark();
    }
    return marks;
}

void TfBrGlobalSaleCrMemo::acPostDocumentExecute(TObject *Sender)
{
    postMemos(false, Sender);
}

void TfBrGlobalSaleCrMemo::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postMemos(true, Sender);
}

void TfBrGlobalSaleCrMemo::postMemos(bool AndPrint, TObject *Sender)
{
    const QString proc = AndPrint ? QStringLiteral("TfBrGlobalSaleCrMemo.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfBrGlobalSaleCrMemo.acPostDocumentExecute");
    // The prologue (right, unsaved data, confirmation) refuses by raising; that ends the command here.
    if (AndPrint)
        TfBaseBrowseCardDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfBaseBrowseCardDocument::acPostDocumentExecute(Sender);
    ::Screen()->SetCursor(crHourGlass);
    QStringList told;
    try {
        // The bookmarks are gathered once, before the loop starts moving the dataset cursor.
        for (const TBookmark &mark : markedRows()) {
            if (!cdsMaster->BookmarkValid(mark)) continue;
            cdsMaster->GotoBookmark(mark);
            // Checked after GotoBookmark, with the memo already the current row. A memo that fails
            // here is skipped without a line in the final message.
            if (!CheckCanPostDoc()) continue;
            const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
            Variant created;
            QString why;
            // Starts negative so that a call that throws counts as a refusal even when its
            // exception text is blank and why stays empty.
            int answer = -1;
            try {
                answer = DM->GetServerMethods()->PostGlobalDoc(id, qint8(CrMemoKind), created);
            } catch (const EAbort &) {
                // Passes an abort to the outer handler, which ends the run without an error text;
                // memos already posted are still reported.
                throw;
            } catch (const std::exception &e) {
                why = errorText(e).trimmed();
            }
            if (answer < 0 || !why.isEmpty()) {
                // The first refusal ends the run; the memos before it stay posted.
                const QString msg =
                    messageText("err_PostingDocument", QStringLiteral("Грешка при осчетоводяване на документ!")) +
                    (why.isEmpty() ? QString() : QStringLiteral("\n") + why);
                TELException(msg, proc);
                told << msg;
                break;
            }
            // The number is the second element, counted from the array's own lower bound. With
            // bounds 0 to 1 it is created[1]; with bounds 0 to 0 the test 1 <= 0 fails and the
            // number stays empty.
            const int low = VarIsArray(created) ? VarArrayLowBound(created) : 0;
            const QString number =
                VarIsArray(created) && low + 1 <= VarArrayHighBound(created) ? VarToStr(created[low + 1]) : QString();
            told << QStringLiteral("Документът е осчетоводен: кредитно известие № %1.").arg(number);
            if (AndPrint) {
                // Printing has its own handler because the memo is already posted: a failure adds
                // a line to the message and the loop goes on to the next memo.
                try {
                    PrintPostedDocument(VarArrayOf({Variant(id), Variant::Null()}), QString());
                } catch (const EAbort &) {
                } catch (const std::exception &e) {
                    TELException(errorText(e), proc);
                    told << QStringLiteral("Печатът не е направен: ") + errorText(e).trimmed();
                }
            }
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
    }
    ::Screen()->SetCursor(crDefault);
    if (!told.isEmpty()) MessageDlgEx(told.join(QStringLiteral("\n\n")), mtInformation, MsgButtons({mbOK}), 0);
    try {
        // Runs after a refusal or abort too, since earlier memos may have been posted by then.
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
    }
}

void TfBrGlobalSaleCrMemo::acDeleteRecordExecute(TObject *Sender)
{
    const QString proc = QStringLiteral("TfBrGlobalSaleCrMemo.acDeleteRecordExecute");
    QString refused;
    try {
        // The confirmation (and the delete right) first; a "No" ends it here.
        TfBase::acDeleteRecordExecute(Sender);
        // Each row the server released is deleted; after the first refusal no row is passed to the server or
        // deleted, and the rows released before it go.
        DeleteMarkedRows("TfBrGlobalSaleCrMemo.acDeleteRecordExecute", [&] {
            // The refusal text doubles as the stop flag, shared by reference across the callback's
            // calls.
            if (!refused.isEmpty()) return false;
            QString why;
            int answer = -1;
            try {
                answer = DM->GetServerMethods()->DeleteGlobalDoc(
                    cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), qint8(CrMemoKind));
            } catch (const EAbort &) {
                throw;
            } catch (const std::exception &e) {
                why = errorText(e).trimmed();
            }
            if (answer >= 0 && why.isEmpty()) return true;
            refused = messageText("err_DeleteGlobalDetailRows",
                                  QStringLiteral("Не е позволено изтриване на редове от избран документ!")) +
                (why.isEmpty() ? QString() : QStringLiteral("\n") + why);
            return false;
        });
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
        refused = errorText(e);
    }
    // Still empty after an abort, so a declined confirmation shows no error.
    if (!refused.isEmpty()) {
        TELException(refused, proc);
        MessageDlgEx(refused, mtError, MsgButtons({mbOK}), HelpContext());
    }
    try {
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
    }
}
