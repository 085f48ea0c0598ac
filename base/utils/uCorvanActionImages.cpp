/*
 * Turns one fixed table of action numbers and theme icon names into image lists. ActionImageTable
 * builds the table once and shares it; FillActionImages walks it from the first row to the last,
 * and CreateActionImageList sets up a new list and has it filled the same way. A picture's number
 * in a list is simply the position at which it was added. The Index stored in a row is not
 * consulted here, so the rows must stand in the order of the TActionImage constants.
 */
#include "base/utils/uCorvanActionImages.h"

#include "platform/ui/ImgList.h"

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. A new picture needs its constant and its row at the same position: aiPost is 8 and
// therefore stands ninth. A row put in elsewhere would shift the pictures of the rows behind it.
const QList<TActionImageEntry> &ActionImageTable()
{
    // Icons of the Tango theme (tango-icon-theme), which has each of them at 16 and at 32 pixels.
    static const QList<TActionImageEntry> table = {
        {aiInsert, "new record", "document-new"},
        {aiEdit, "edit the record", "accessories-text-editor"},
        {aiDelete, "delete the record", "edit-delete"},
        {aiSave, "save", "document-save"},
        {aiCancel, "cancel the changes", "edit-undo"},
        {aiRefresh, "refresh", "view-refresh"},
        {aiPrint, "print", "document-print"},
        {aiPreview, "print preview", "document-print-preview"},
        {aiPost, "post the document", "system-lock-screen"},
        {aiPostAndPrint, "post and print", "printer"},
        {aiAnnul, "annul the document", "process-stop"},
        {aiTableFilter, "filter", "system-search"},
        {aiFieldFilter, "filter by the current field", "edit-find"},
        {aiRemoveFilter, "remove the filter", "edit-clear"},
        {aiFind, "search", "edit-find-replace"},
        {aiExport, "export", "x-office-spreadsheet"},
        {aiImport, "import", "document-open"},
        {aiCopyNew, "copy into a new record", "edit-copy"},
        {aiSelect, "choose", "go-jump"},
        {aiMarkAll, "mark all", "edit-select-all"},
        {aiUnmarkAll, "unmark all", "list-remove"},
        {aiInverseMark, "invert the marks", "edit-redo"},
        {aiAttachFile, "attached files", "mail-attachment"},
        {aiHelp, "help", "help-browser"},
        {aiClose, "close", "system-log-out"},
        {aiFirst, "first record", "go-first"},
        {aiPrior, "previous record", "go-previous"},
        {aiNext, "next record", "go-next"},
        {aiLast, "last record", "go-last"},
        {aiCard, "card", "document-properties"},
        {aiHistory, "history", "x-office-calendar"},
        {aiSendMessage, "send a message", "mail-message-new"},
        {aiSettings, "settings", "preferences-system"},
        {aiCalculate, "calculate", "accessories-calculator"},
        {aiAddLine, "add", "list-add"},
        {aiRemoveLine, "remove", "list-remove"},
        {aiRemoveAll, "remove all", "user-trash"},
        {aiGenerate, "generate a document", "x-office-document"},
        {aiInformation, "information", "dialog-information"},
        {aiWarning, "warning", "dialog-warning"},
        {aiError, "error", "dialog-error"},
        {aiCut, "cut", "edit-cut"},
        {aiCopy, "copy", "edit-copy"},
        {aiPaste, "paste", "edit-paste"},
        {aiSort, "sort", "format-justify-left"},
        {aiSaveAndNew, "save and new", "document-save-as"},
        {aiSaveAndClose, "save and close", "media-floppy"},
        {aiTextPrint, "text print", "text-x-generic"},
        {aiLabelPrint, "label print", "x-office-address-book"},
        {aiSelectPrinter, "choose the print form", "printer"},
        {aiChangeUser, "change of user", "system-users"},
        {aiExit, "exit", "system-shutdown"},
        {aiScript, "run a script", "text-x-script"},
        {aiShortCuts, "shortcuts", "preferences-desktop-keyboard-shortcuts"},
        {aiToolBars, "tool-bar options", "preferences-system-windows"},
        {aiReports, "web reports", "internet-web-browser"},
        {aiToTray, "to the notification area", "go-bottom"},
        {aiMenuPanel, "menu panel", "user-desktop"},
    };
    return table;
}

void FillActionImages(TImageList &list)
{
    // Without this a second fill would append: the first 58 pictures would stay and the new ones
    // would start at 58.
    list.Clear();
    for (const TActionImageEntry &e : ActionImageTable()) list.Add(QString::fromLatin1(e.IconName));
}

TImageList *CreateActionImageList(TComponent *AOwner, const QString &Name, int Size, bool Grayed)
{
    auto *list = new TImageList(AOwner);
    list->SetName(Name);
    list->SetSize(Size, Size);
    list->SetGrayed(Grayed);
    // The small, large and greyed lists can share this fill, because they differ only in what was
    // set above.
    FillActionImages(*list);
    return list;
}
