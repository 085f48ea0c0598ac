// TfBaseEdit: importing a data file into the screen. The user picks one of the screen's import definitions and a
// file; the import service fills the screen (a new instance of it, or this one for lines of its current document)
// through the screen's own import loop, between the opening and closing of the import logs.
#include "base/forms/BaseEdit.h"
#include "base/forms/BaseHelpers.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/exchange/uImportEntry.h"
#include "base/exchange/uImportUtils.h"
#include "base/exchange/uImportWizard.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"

#include <memory>

void TfBaseEdit::acImportExecute(TObject *Sender)
{
    // The insert right (raised to the application's error box).
    TfBase::acImportExecute(Sender);
    std::unique_ptr<TImportFilter> filter;
    bool logsOpen = false;
    try {
        filter = std::make_unique<TImportFilter>(pblForm_Id);
        uImportUtils::ImportInitLog();
        ImportInitLog();
        logsOpen = true;
        Variant descr = Variant::Null();
        if (pblUsedCDS.size() == 1)
            descr = VarArrayOf({pblUsedCDS[0].vFieldsDescr});
        else if (pblUsedCDS.size() >= 2)
            descr = VarArrayOf({pblUsedCDS[0].vFieldsDescr, pblUsedCDS[1].vFieldsDescr});
        if (SelectImportFilter(filter.get(), descr)) {
            const QString fileName = SelectDataFile();
            if (!fileName.isEmpty()) {
                TField *id = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
                const QString origin = id ? (id->Origin().isEmpty() ? id->FieldName() : id->Origin()) : QString();
                const QString masterId = id ? id->AsString() : QString();
                if (DM) DM->Gl_ImportData = true;
                QString errMsg;
                TWeak<TfBaseEdit> self(this);
                const bool done = RequestImport(pblForm_Id, filter.get(), fileName, origin, masterId, errMsg,
                                                TShowOption{so_ImportData}, false, this);
                if (done && self && acRefresh) acRefresh->Execute();
                // A failure before the first record (a file of an unknown kind, a screen that could not open) has
                // said nothing yet: the user learns why here. The import loop tells its own end itself.
                if (!done && !errMsg.isEmpty() &&
                    errMsg !=
                        MessageTextOr(QStringLiteral("inf_OperationError"),
                                      BuiltInText(QStringLiteral("inf_OperationError"))) &&
                    errMsg !=
                        MessageTextOr(QStringLiteral("inf_OperationSuccess"),
                                      BuiltInText(QStringLiteral("inf_OperationSuccess"))))
                    MessageDlgEx(errMsg, mtError, MsgButtons({mbOK}), HelpContext());
            }
        }
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), QStringLiteral("TfBaseEdit.acImportExecute"));
    }
    if (DM) DM->Gl_ImportData = false;
    if (logsOpen) {
        ImportCloseLog();
        uImportUtils::ImportCloseLog();
    }
}
