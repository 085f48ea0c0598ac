/*
 * Builds the comment card from a textual screen description and moves one file between disk and
 * the card's dataset. An upload reads the chosen file whole, stores its bytes and bare name in
 * UploadedFile and UploadedFileName, and posts the row; a download writes the same two fields of
 * the current row back to disk. Both handlers are reached through the actions that the description
 * binds to its buttons. Failures inside them become exceptions, which errorOf turns into text for
 * TELException.
 */
#include "nomenclatures/attachments/uEdComment.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Dialogs.h"

#include <QtCore/QFile>

#include <memory>

CORVAN_SCREEN(TfEdComment, R"~(
set self Caption="Коментар" Width=620 Height=420
object acUploadFile: TAction in AcListBase Caption="Прикачи" Hint="Прикачи файл"
object acDownloadFile: TAction in AcListBase Caption="Запази" Hint="Запази прикачен файл"
object btnUploadFile: TAdvGlowButton in pMainHolder Action=acUploadFile Align=alLeft Width=100
object btnDownloadFile: TAdvGlowButton in pMainHolder Action=acDownloadFile Align=alLeft Width=100
on acUploadFile.OnExecute acUploadFileExecute
on acDownloadFile.OnExecute acDownloadFileExecute
dataset cdsMaster
tab pcMaster tsMainData "Коментар"
field Description "Описание:" edit Width=360
field Comment "Коментар:" memo Width=460 Height=160
field SecurityLevel "Ниво на сигурност:" combo Width=200
field UploadedFileName "Файл:" edit Width=360
)~",
              {SCREEN_HANDLER(TfEdComment, acUploadFileExecute), SCREEN_HANDLER(TfEdComment, acDownloadFileExecute)});

namespace {

// Prefers the message an Exception carries as a QString; any other standard exception has its
// what() read as UTF-8.
QString errorOf(const std::exception &e)
{
    const auto *x = dynamic_cast<const Exception *>(&e);
    return x ? x->Message() : QString::fromUtf8(e.what());
}

}   // namespace

TfEdComment::~TfEdComment() = default;

void TfEdComment::acUploadFileExecute(TObject *)
{
    try {
        auto dialog = std::make_unique<TOpenDialog>(nullptr);
        // A cancelled dialog leaves before the dataset is touched, so the row keeps its state.
        if (!dialog->Execute()) return;
        QFile file(dialog->FileName());
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(
                QStringLiteral("Файлът %1 не може да бъде прочетен: %2").arg(dialog->FileName(), file.errorString()));
        const QByteArray bytes = file.readAll();
        // A browsing dataset must enter edit before its fields can be set; a row already being
        // edited or inserted stays in that state.
        if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
        QString name = dialog->FileName();
        // Keeps what follows the last separator of either kind: C:\docs\a.pdf has it at index 7,
        // so the name starts at 8, a.pdf. Without a separator, -1 + 1 = 0 keeps the whole name.
        name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
        cdsMaster->FieldByName(QStringLiteral("UploadedFile"))->SetAsBytes(bytes);
        cdsMaster->FieldByName(QStringLiteral("UploadedFileName"))->SetAsString(name);
        cdsMaster->Post();
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfEdComment.acUploadFileExecute"));
    }
}

void TfEdComment::acDownloadFileExecute(TObject *)
{
    try {
        TField *name = cdsMaster->FindField(QStringLiteral("UploadedFileName"));
        TField *content = cdsMaster->FindField(QStringLiteral("UploadedFile"));
        if (!name || !content) return;
        auto dialog = std::make_unique<TSaveDialog>(nullptr);
        dialog->SetFileName(name->AsString());
        if (!dialog->Execute()) return;
        QFile file(dialog->FileName());
        const QByteArray bytes = content->AsBytes();
        // A short write counts as a failure just like a refused open: write returns the number of
        // bytes taken, or -1 on error.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            throw Exception(
                QStringLiteral("Файлът %1 не може да бъде записан: %2").arg(dialog->FileName(), file.errorString()));
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfEdComment.acDownloadFileExecute"));
    }
}
