#include "nomenclatures/attachments/uBrAttachedFiles.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/rtl/StringList.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "nomenclatures/attachments/AttachmentFiles.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/FileTypeIcon.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UIService.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>

CORVAN_SCREEN(TfBrAttachedFiles, R"~(
set self Caption="Прикачени файлове" Width=820 Height=420
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=110
object pmFunctions: TPopupMenu
object miLoadFile: TMenuItem in pmFunctions Caption="Добави файл"
object miSaveFile: TMenuItem in pmFunctions Caption="Запази файл"
object pSideHolder: TPanel Align=alRight Width=220
object sFloat: TSplitter Align=alRight Width=4
object imgPreview: TImage in pSideHolder Align=alClient
on btnFunctions.OnClick btnFunctionsClick
on miLoadFile.OnClick miLoadFileClick
on miSaveFile.OnClick miSaveFileClick
)~",
              {SCREEN_HANDLER(TfBrAttachedFiles, miLoadFileClick), SCREEN_HANDLER(TfBrAttachedFiles, miSaveFileClick),
               SCREEN_HANDLER(TfBrAttachedFiles, btnFunctionsClick)});

namespace {

QString errorOf(const std::exception &e)
{
    const auto *x = dynamic_cast<const Exception *>(&e);
    return x ? x->Message() : QString::fromUtf8(e.what());
}

TField *masterField(TDataSet *ds, const char *name)
{
    return ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
}

}   // namespace

TfBrAttachedFiles::~TfBrAttachedFiles() = default;

TModalResult TfBrAttachedFiles::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                           const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                           const TDefaultValues &DefValues, const Variant &Params)
{
    // Opened with the record's fixed filter only: new rows take the record's type and id from it.
    TDefaultValues defaults = DefValues;
    if (defaults.isEmpty() && VarIsArray(RestrictFilter)) {
        QString type, id;
        for (int i = VarArrayLowBound(RestrictFilter); i <= VarArrayHighBound(RestrictFilter); ++i) {
            const Variant &row = RestrictFilter[i];
            if (!VarIsArray(row)) continue;
            const QString field = VarToStr(row[VarArrayLowBound(row)]);
            const QString value = VarToStr(row[VarArrayLowBound(row) + 2]);
            if (field.compare(QLatin1String("DocumentType"), Qt::CaseInsensitive) == 0 ||
                field.compare(QLatin1String("dv_AttachedFiles.DocumentType"), Qt::CaseInsensitive) == 0)
                type = value;
            if (field.compare(QLatin1String("Document_id"), Qt::CaseInsensitive) == 0 ||
                field.compare(QLatin1String("dv_AttachedFiles.Document_id"), Qt::CaseInsensitive) == 0)
                id = value;
        }
        if (!type.isEmpty() && !id.isEmpty())
            defaults = {TDefaultValue{QStringLiteral("DocumentType"), Variant(type), 0, false},
                        TDefaultValue{QStringLiteral("Document_id"), Variant(id), 0, false}};
    }
    return TfBaseEditGrid::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, defaults, Params);
}

void TfBrAttachedFiles::acInsertRecordExecute(TObject *Sender)
{
    TfBaseEditGrid::acInsertRecordExecute(Sender);
    if (cdsMaster->State() == dsInsert) miLoadFileClick(Sender);
}

void TfBrAttachedFiles::btnFunctionsClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfBrAttachedFiles::miLoadFileClick(TObject *)
{
    auto dialog = std::make_unique<TOpenDialog>(nullptr);
    try {
        dialog->SetTitle(miLoadFile->Caption());
        if (dialog->Execute()) {
            QFile file(dialog->FileName());
            if (!file.open(QIODevice::ReadOnly))
                throw Exception(QStringLiteral("Файлът %1 не може да бъде прочетен: %2")
                                    .arg(dialog->FileName(), file.errorString()));
            const QByteArray bytes = file.readAll();
            if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
            QString name = dialog->FileName();
            name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
            cdsMaster->FieldByName(QStringLiteral("FileContent"))->SetAsBytes(bytes);
            cdsMaster->FieldByName(QStringLiteral("FileName"))->SetAsString(name);
            cdsMaster->FieldByName(QStringLiteral("IconData"))->SetAsBytes(FileTypeIconIco(name, bytes));
        }
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrAttachedFiles.miLoadFileClick"));
    }
    cdsMasterAfterScroll(cdsMaster);
}

void TfBrAttachedFiles::miSaveFileClick(TObject *)
{
    TField *name = masterField(cdsMaster, "FileName");
    TField *content = masterField(cdsMaster, "FileContent");
    if (!name || !content) return;
    const QString extension = AttachmentExtension(name->AsString());
    auto dialog = std::make_unique<TSaveDialog>(nullptr);
    dialog->SetFilter(AttachmentSaveFilter(extension));
    dialog->SetFileName(name->AsString());
    if (!dialog->Execute()) return;
    const QString target = AttachmentSaveName(dialog->FileName(), extension);
    QFile file(target);
    const QByteArray bytes = content->AsBytes();
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()) {
        file.close();
        MessageDlgEx(MessageTextOr(QStringLiteral("c_SuccessfulFileSave"), QStringLiteral("Файлът е записан успешно.")),
                     mtConfirmation, MsgButtons({mbOK}), 0);
    } else {
        MessageDlgEx(
            MessageTextOr(QStringLiteral("c_UnSuccessfulFileSave"), QStringLiteral("Файлът не може да бъде записан.")),
            mtError, MsgButtons({mbOK}), 0);
    }
}

void TfBrAttachedFiles::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfBaseEditGrid::cdsMasterAfterScroll(DataSet);
    LoadPreview();
}

void TfBrAttachedFiles::LoadPreview()
{
    TField *content = masterField(cdsMaster, "FileContent");
    TField *name = masterField(cdsMaster, "FileName");
    const QString extension = name ? AttachmentExtension(name->AsString()).toLower() : QString();
    static const QStringList pictures = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                         QStringLiteral("png"), QStringLiteral("bmp"),  QStringLiteral("ico")};
    const QByteArray bytes = content && !content->IsNull() ? content->AsBytes() : QByteArray();
    if (!bytes.isEmpty() && pictures.contains(extension))
        imgPreview->SetPictureData(bytes);
    else if (!imgPreview->PictureData().isEmpty())
        imgPreview->SetPictureData(QByteArray());
}

QString TfBrAttachedFiles::OpenCurrentFile()
{
    TField *content = masterField(cdsMaster, "FileContent");
    TField *name = masterField(cdsMaster, "FileName");
    if (!content || !name || content->IsNull() || content->AsBytes().isEmpty()) return QString();
    QString error;
    const QString path = WriteAttachmentForOpening(name->AsString(), content->AsBytes(), &error);
    if (path.isEmpty()) {
        TELException(QStringLiteral("Файлът %1 не може да бъде отворен: %2").arg(name->AsString(), error),
                     QStringLiteral("TfBrAttachedFiles.dbgMasterDblClick"));
        return QString();
    }
    UIService()->OpenUrl(QUrl::fromLocalFile(path).toString());
    return path;
}

void TfBrAttachedFiles::dbgMasterDblClick(TObject *Sender)
{
    TfBaseEditGrid::dbgMasterDblClick(Sender);
    TField *column = dbgMaster->SelectedField();
    if (!column) return;
    if (column->FieldName() == QLatin1String("SaveFile"))
        miSaveFileClick(Sender);
    else if (column->FieldName() == QLatin1String("PreviewFile"))
        OpenCurrentFile();
}

// The preview's width, kept in the screen's settings node while the user keeps window sizes.
void TfBrAttachedFiles::GetFormSettings()
{
    TfBaseEditGrid::GetFormSettings();
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml || !IniOptions.FormSize) return;
    try {
        TStringList list;
        GetNodeFromXml(xml, FormSettingsNodeName(), list, false);
        bool ok = false;
        const int width = list.Values(QStringLiteral("ImageAttachPanel")).toInt(&ok);
        if (ok && width > 0) pSideHolder->SetWidth(std::max(width, 200));
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrAttachedFiles.GetFormSettings"));
    }
}

void TfBrAttachedFiles::SaveFormSetings()
{
    TfBaseEditGrid::SaveFormSetings();
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml || !IniOptions.FormSize || pblForm_Id == 0) return;
    try {
        TStringList line;
        line.Add(QStringLiteral("ImageAttachPanel=%1").arg(pSideHolder->Width()));
        SaveNodeToXml(xml, FormSettingsNodeName(), line, false);
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrAttachedFiles.SaveFormSetings"));
    }
}
