/*
 * Manages a list of print forms whose content is loaded from files and can be written back to a
 * file. Adding and replacing share one path: askForFile validates and reads the chosen file, the
 * master is put into insert or edit state, and storeForm fills and posts the record. Posting
 * changes only the client dataset; the server gets the form with the separate save. Whether the
 * list holds graphic or text forms is read from the origin of the Id field and decides the content
 * field and the dialog caption.
 */
#include "base/formbases/uBrSelectPrintForm.h"

#include "base/connection/BuiltInTexts.h"
#include "base/formbases/uGetPrintFormFromFile.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

// The menu reuses actions: adding goes through acInsertRecord and replacing through
// acEditPrintForm, so the menu and the standard commands end in the same handlers.
CORVAN_SCREEN(TfBrSelectPrintForm, R"~(
set self Caption="Печатни форми"
set dbgMaster ReadOnly=true
object pmFunctions: TPopupMenu
object acAddPrintForm: TAction in AcListBase Caption="Добави ПФ"
object acEditPrintForm: TAction in AcListBase Caption="Замести ПФ"
object acSavePFToFile: TAction in AcListBase Caption="Запази във файл"
object miAddPF: TMenuItem in pmFunctions Action=acInsertRecord Caption="Добавяне на ПФ"
object miReplacePF: TMenuItem in pmFunctions Action=acEditPrintForm Tag=1
object miSaveToFile: TMenuItem in pmFunctions Action=acSavePFToFile
object btnAddPrintForm: TAdvGlowButton in pMainHolder Caption="Функции" Hint="Функции" ShowHint=true \
    PopupMenu=pmFunctions Align=alRight Width=110
on btnAddPrintForm.OnClick btnAddPrintFormClick
on acEditPrintForm.OnExecute acEditPrintFormExecute
on acSavePFToFile.OnExecute acSavePFToFileExecute
)~",
              {SCREEN_HANDLER(TfBrSelectPrintForm, acInsertRecordExecute),
               SCREEN_HANDLER(TfBrSelectPrintForm, acEditRecordExecute),
               SCREEN_HANDLER(TfBrSelectPrintForm, acEditPrintFormExecute),
               SCREEN_HANDLER(TfBrSelectPrintForm, acSavePFToFileExecute),
               SCREEN_HANDLER(TfBrSelectPrintForm, btnAddPrintFormClick)});

namespace {
using base_helpers::editing;
using base_helpers::errorText;
using base_helpers::messageText;

QString text(const char *key)
{
    return messageText(key, BuiltInText(QString::fromLatin1(key)));
}

void errorBox(TfBase *screen, const QString &message)
{
    MessageDlgEx(message, mtError, MsgButtons({mbOK}), screen->HelpContext());
}
}   // namespace

TfBrSelectPrintForm::~TfBrSelectPrintForm() = default;

// Any single kind of change is enough for true; the base class is not asked.
bool TfBrSelectPrintForm::CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert)
{
    return ForEdit || ForDelete || ForInsert;
}

// Compares the start of the upper-cased origin, so S_AppPrintForms.Id counts as graphic. A closed
// dataset or a missing Id field gives an empty origin and therefore the answer for a text list.
bool TfBrSelectPrintForm::IsGraphicList() const
{
    TField *id = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
    const QString origin = id ? id->Origin().toUpper() : QString();
    // The graphic forms' table of this system is S_AppPrintForms; the older name began with S_Win.
    return origin.startsWith(QLatin1String("S_WIN")) || origin.startsWith(QLatin1String("S_APPPRINTFORMS"));
}

QString TfBrSelectPrintForm::ContentField() const
{
    return IsGraphicList() ? QStringLiteral("PrintForm") : QStringLiteral("PFDescription");
}

// PFDescr is used only when the open dataset has it and lacks Description; in every other case, a
// closed dataset included, the answer is Description.
QString TfBrSelectPrintForm::DescriptionField() const
{
    if (cdsMaster && cdsMaster->Active() && !cdsMaster->FindField(QStringLiteral("Description")) &&
        cdsMaster->FindField(QStringLiteral("PFDescr")))
        return QStringLiteral("PFDescr");
    return QStringLiteral("Description");
}

// Returns true only when the file was read completely and a description was given. Cancelling is
// silent, every other refusal shows a message. Content may hold partial data after a read error,
// so callers must use it only on true.
bool TfBrSelectPrintForm::askForFile(TfGetPrintFormFromFile *Dialog, const QString &Caption, QByteArray &Content)
{
    Dialog->SetCaption(Caption);
    if (Dialog->ShowModal() != mrOk) return false;
    const QString path = Dialog->edFilePath->Text().trimmed();
    if (path.isEmpty()) {
        errorBox(this, messageText("err_PrintFormFileEmpty", QStringLiteral("Не е избран файл на печатната форма.")));
        return false;
    }
    if (Dialog->edDescription->Text().trimmed().isEmpty()) {
        errorBox(this, messageText("err_PrintFormDescrEmpty", QStringLiteral("Въведете описание на печатната форма.")));
        return false;
    }
    // Only a regular file is read: a FIFO or a device would block the reading or never end it.
    const QFileInfo about(path);
    // A path that does not exist passes this test on purpose, so that open below fails and
    // supplies the system's own error text.
    if (about.exists() && !about.isFile()) {
        const QString msg = QStringLiteral("%1: не е обикновен файл").arg(path);
        TELException(msg, ClassName() + QStringLiteral(".askForFile"));
        errorBox(this, msg);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString msg = QStringLiteral("%1: %2").arg(path, file.errorString());
        TELException(msg, ClassName() + QStringLiteral(".askForFile"));
        errorBox(this, msg);
        return false;
    }
    Content = file.readAll();
    // readAll has no way of reporting an error in its result, so the error state of the file is
    // checked to tell a broken read from a short or empty file.
    if (file.error() != QFileDevice::NoError) {
        const QString msg = QStringLiteral("%1: %2").arg(path, file.errorString());
        TELException(msg, ClassName() + QStringLiteral(".askForFile"));
        errorBox(this, msg);
        return false;
    }
    return true;
}

// The master must already be in insert or edit state, and the dialog must still exist, since the
// description is read from it here.
void TfBrSelectPrintForm::storeForm(TfGetPrintFormFromFile *Dialog, const QByteArray &Content)
{
    cdsMaster->FieldByName(ContentField())->SetAsBytes(Content);
    cdsMaster->FieldByName(DescriptionField())->SetAsString(Dialog->edDescription->Text().trimmed());
    // A new graphic form gets the next free number of the company's forms.
    if (TField *number = cdsMaster->FindField(QStringLiteral("PrintForm_Id")); number && number->IsNull()) {
        int next = 0;
        for (int row = 0; row < cdsMaster->DisplayRecordCount(); ++row) {
            const Variant v = cdsMaster->DisplayValue(row, cdsMaster->Fields().indexOf(number));
            if (!VarIsNull(v)) next = qMax(next, VarToStr(v).toInt());
        }
        number->SetAsInteger(next + 1);
    }
    cdsMaster->Post();
}

void TfBrSelectPrintForm::acInsertRecordExecute(TObject *Sender)
{
    auto *dlg = New<TfGetPrintFormFromFile>(this);
    try {
        QByteArray content;
        const QString caption = IsGraphicList() ? text("str_WinPrintForm") : text("str_TxtPritForm");
        // The file is chosen and read before the insert starts, so a cancelled or refused dialog
        // leaves no half-filled record behind.
        if (askForFile(dlg, caption, content)) {
            TfBaseEdit::acInsertRecordExecute(Sender);
            storeForm(dlg, content);
            acRefreshExecute(this);   // says that the form waits for the save
        }
    } catch (...) {
        // The dialog is freed on this path too, and the exception goes on to the caller.
        FreeComponentNow(dlg);
        throw;
    }
    FreeComponentNow(dlg);
}

// A row without an Id gets one only on the server, so after a successful save the list is read
// again to fetch it. Both the search for such rows and the reading of the current form number must
// come before the base's save and the refresh, which can change the rows.
void TfBrSelectPrintForm::acSaveExecute(TObject *Sender)
{
    TField *id = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
    TField *number = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("PrintForm_Id")) : nullptr;
    bool numberedByServer = false;
    if (id && cdsMaster->Active())
        for (int row = 0; row < cdsMaster->DisplayRecordCount() && !numberedByServer; ++row)
            numberedByServer = VarIsNull(cdsMaster->DisplayValue(row, cdsMaster->Fields().indexOf(id)));
    const Variant current = number && !cdsMaster->IsEmpty() ? number->Value() : Variant::Null();
    TfBaseEdit::acSaveExecute(Sender);
    if (!pblSuccessSave || !numberedByServer) return;
    try {
        // Goes straight to the refresh of TfBase instead of the virtual acRefreshExecute.
        TfBase::acRefreshExecute(Sender);
        // The row is found again by PrintForm_Id because its Id may have been null before the
        // save.
        if (!VarIsNull(current)) cdsMaster->Locate(QStringLiteral("PrintForm_Id"), current);
    } catch (const std::exception &e) {
        // The save has already succeeded here, so a failed refresh is only logged.
        TELException(errorText(e), "TfBrSelectPrintForm.acSaveExecute");
    }
}

// The standard edit command is redirected to the replace action, so both open the file dialog.
void TfBrSelectPrintForm::acEditRecordExecute(TObject *)
{
    acEditPrintForm->Execute();
}

void TfBrSelectPrintForm::acEditPrintFormExecute(TObject *Sender)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    auto *dlg = New<TfGetPrintFormFromFile>(this);
    try {
        dlg->edDescription->SetText(cdsMaster->FieldByName(DescriptionField())->AsString());
        QByteArray content;
        const QString caption = IsGraphicList() ? QStringLiteral("Графична форма") : QStringLiteral("Текстова форма");
        if (askForFile(dlg, caption, content)) {
            // The qualified call matters: this class's own acEditRecordExecute executes
            // acEditPrintForm and would lead back into this method without end.
            TfBase::acEditRecordExecute(Sender);   // the edit right
            // The base call may already have started the edit, so Edit is called only when it has
            // not.
            if (!editing(cdsMaster->State())) cdsMaster->Edit();
            storeForm(dlg, content);
            acRefreshExecute(this);   // says that the form waits for the save
        }
    } catch (...) {
        FreeComponentNow(dlg);
        throw;
    }
    FreeComponentNow(dlg);
}

void TfBrSelectPrintForm::acSavePFToFileExecute(TObject *)
{
    auto *dlg = new TSaveDialog(this);
    try {
        dlg->SetDefaultExt(QStringLiteral("rav"));
        dlg->SetFilter(QStringLiteral("Rav Files (*.rav)|*.rav"));
        if (dlg->Execute()) {
            const QByteArray content = cdsMaster->FieldByName(QStringLiteral("PrintForm"))->AsBytes();
            // Written beside and put in place at the end: a failed write leaves an older file as it was.
            QSaveFile file(dlg->FileName());
            // All three steps must succeed: opening, writing the full length and committing. Until
            // commit the target file is untouched, and leaving without it discards the temporary
            // data. The exception is logged and shown by the handler below.
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
                throw Exception(QStringLiteral("%1: %2").arg(dlg->FileName(), file.errorString()));
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrSelectPrintForm.acSavePFToFileExecute");
        errorBox(this, errorText(e));
    }
    FreeComponentNow(dlg);
}

// The button only opens its popup menu, pmFunctions; the work is done by the actions of the menu
// items.
void TfBrSelectPrintForm::btnAddPrintFormClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}
