/*
 * Sets the list's captions and lets its post command work on several rows at once. The command
 * first fixes its targets as bookmarks, then leaves it to the base class whether posting may go
 * ahead, and after that sends each row's Id to the server. Once the server calls have begun,
 * success and failure both end in a refresh of the list.
 */
#include "job/entries/uBrJobEntry.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

CORVAN_SCREEN(TfBrJobEntry, R"~(
set self Caption="Записи за проекти"
set btnCard Caption="Запис"
)~");

TfBrJobEntry::~TfBrJobEntry() = default;

void TfBrJobEntry::acPostDocumentExecute(TObject *Sender)
{
    const QString proc = QStringLiteral("TfBrJobEntry.acPostDocumentExecute");
    // Bookmarks hold positions, not Ids, so the posting loop must move cdsMaster to each row
    // before it reads the Id.
    QList<TBookmark> marks;
    if (dbgMaster && dbgMaster->SelectedCount() > 0) {
        for (int i = 0; i < dbgMaster->SelectedCount(); ++i) marks << dbgMaster->SelectedBookmark(i);
    } else if (cdsMaster->Active() && !cdsMaster->IsEmpty()) {
        marks << cdsMaster->GetBookmark();
    }
    if (marks.isEmpty()) return;
    // The finish right, no unsaved changes and the question; a refusal is shown, a No ends the command.
    try {
        TfBaseBrowseCardDocument::acPostDocumentExecute(Sender);
    } catch (const EAbort &) {
        // EAbort is caught ahead of std::exception so that a cancelled command ends without a
        // failure message.
        return;
    } catch (const std::exception &e) {
        ReportCommandFailure(e, proc);
        return;
    }
    Screen()->SetCursor(crHourGlass);
    try {
        for (const TBookmark &mark : marks) {
            cdsMaster->GotoBookmark(mark);
            const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
            // A refusal raises with the server's reason; a result not above 0 posted nothing either.
            if (DM->GetServerMethods()->PostJobJournal(id) <= 0)
                throw Exception(MessageTextOr(QStringLiteral("err_PostingDocument"),
                                              QStringLiteral("Грешка при осчетоводяване на документа!")));
        }
    } catch (const std::exception &e) {
        Screen()->SetCursor(crDefault);
        ReportCommandFailure(e, proc);
    }
    Screen()->SetCursor(crDefault);
    try {
        // Runs after a failed posting too, because earlier rows of the same run may already be
        // posted.
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
}
