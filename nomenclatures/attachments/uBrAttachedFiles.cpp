/*
 * Shows the files attached to one record in an editable grid, with a picture preview at its side.
 * DoShowForm takes the record's type and id from the fixed filter as defaults for new rows, and
 * without an id HasRecord blocks adding. Opening, refreshing and saving rebuild one image list,
 * which the grid's three picture columns index into; its first two slots stay reserved for the
 * open and save pictures. A chosen file fills the current row's content, name and icon, after
 * which the scroll handler is run to renew the preview. Posting passes through CDS_BeforePost,
 * which drops a blank new row and refuses a half-filled one.
 */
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
#include "platform/report/ReportPictures.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UIService.h"

#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QUrl>

// The names after the "on" lines are the same three as in the handler list at the end; a handler
// that is renamed or added has to change in both places.
CORVAN_SCREEN(TfBrAttachedFiles, R"~(
set self Caption="Прикачени файлове" Width=820 Height=420
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=110
object pmFunctions: TPopupMenu
object miLoadFile: TMenuItem in pmFunctions Caption="Добави файл"
object miSaveFile: TMenuItem in pmFunctions Caption="Запази файл"
set btnFunctions PopupMenu=pmFunctions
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

// The platform's own exceptions carry their text as a QString; for other standard exceptions
// what() is read as UTF-8.
QString errorOf(const std::exception &e)
{
    const auto *x = dynamic_cast<const Exception *>(&e);
    return x ? x->Message() : QString::fromUtf8(e.what());
}

// Gives null when there is no dataset, when it is closed or when it lacks the field, so the
// callers test the pointer instead of catching an exception.
TField *masterField(TDataSet *ds, const char *name)
{
    return ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
}

}   // namespace

TfBrAttachedFiles::~TfBrAttachedFiles() = default;

void TfBrAttachedFiles::FormCreate(TObject *Sender)
{
    TfBaseEditGrid::FormCreate(Sender);
    ilAttImages = new TImageList(this);
    // The grid finds the list by this name: showImageColumns writes it into the columns' control
    // type, so the two strings must stay equal.
    ilAttImages->SetName(QStringLiteral("ilAttImages"));
    // The order of the two calls fixes the slots: open is picture 0 and save is picture 1. Row
    // icons start at 2.
    ilAttImages->Add(QStringLiteral("document-open"));   // PreviewFile: open the file
    ilAttImages->Add(QStringLiteral("document-save"));   // SaveFile: save it
    // Ties the constant to the two pictures added above. A third fixed picture needs a new value,
    // or loadIcons would delete it with the row icons.
    static_assert(prPreloadedIcons == 2);
    cdsMaster->BeforeInsert = TDataSetNotifyEvent(this, &TfBrAttachedFiles::cdsMasterBeforeInsertGuard);
    // The picture columns are set when the rows come (LoadIcons), so they keep their fields' widths.
}

void TfBrAttachedFiles::showImageColumns()
{
    // Setting the columns' control type again draws the grid again with the list's current pictures.
    for (const QString &field :
         {QStringLiteral("IconIndex"), QStringLiteral("PreviewFile"), QStringLiteral("SaveFile")})
        dbgMaster->SetControlType(field, QStringLiteral("ImageIndex;ilAttImages"));
}

void TfBrAttachedFiles::cdsMasterAfterOpen(TDataSet *DataSet)
{
    // The base handler runs first; the icons are then read from the opened rows.
    TfBaseEditGrid::cdsMasterAfterOpen(DataSet);
    LoadIcons();
}

void TfBrAttachedFiles::acRefreshExecute(TObject *Sender)
{
    TfBaseEditGrid::acRefreshExecute(Sender);
    LoadIcons();
}

void TfBrAttachedFiles::acSaveExecute(TObject *Sender)
{
    // A blank new row is cancelled before the base save. If the save came to post it,
    // CDS_BeforePost would abort and the save of the other rows would stop with it.
    if (IsUntouchedNewRow()) cdsMaster->Cancel();
    TfBaseEditGrid::acSaveExecute(Sender);
    LoadIcons();
}

// True just for a row in insert state with a blank name and no content. Default values such as the
// document's id do not count as filled, and a name made of spaces counts as blank.
bool TfBrAttachedFiles::IsUntouchedNewRow() const
{
    if (!cdsMaster || cdsMaster->State() != dsInsert) return false;
    TField *name = masterField(cdsMaster, "FileName");
    TField *content = masterField(cdsMaster, "FileContent");
    return (!name || name->AsString().trimmed().isEmpty()) &&
        (!content || content->IsNull() || content->AsBytes().isEmpty());
}

// Returns the message for what the edited row lacks, or an empty string when both name and file
// are there or no row is being edited. CDS_BeforePost takes an empty string as leave to post.
QString TfBrAttachedFiles::MissingOfRow() const
{
    if (!cdsMaster || (cdsMaster->State() != dsInsert && cdsMaster->State() != dsEdit)) return QString();
    TField *name = masterField(cdsMaster, "FileName");
    TField *content = masterField(cdsMaster, "FileContent");
    const bool hasName = name && !name->AsString().trimmed().isEmpty();
    const bool hasFile = content && !content->IsNull() && !content->AsBytes().isEmpty();
    // The name is put in after the message text is looked up, so a text found under the key can
    // use the same %s mark as the built-in one.
    if (hasName && !hasFile)
        return MessageTextOr(QStringLiteral("err_AttachedFileMissing"),
                             QStringLiteral("Редът „%s“ не е записан: липсва самият файл. Изберете го с "
                                            "„Функции“ → „Добави файл“."))
            .replace(QLatin1String("%s"), name->AsString().trimmed());
    if (hasFile && !hasName)
        return MessageTextOr(QStringLiteral("err_AttachedFileNameMissing"),
                             QStringLiteral("Файлът не е записан: липсва името му. Въведете го в колоната „Файл“."));
    if (!hasFile && !hasName)
        return MessageTextOr(QStringLiteral("err_AttachedFileAndNameMissing"),
                             QStringLiteral("Редът не е записан: липсват файлът и името му. Изберете файла с "
                                            "„Функции“ → „Добави файл“."));
    return QString();
}

void TfBrAttachedFiles::CDS_BeforePost(TDataSet *DataSet)
{
    // The checks concern the attachments alone; a post of another dataset goes straight to the
    // base handler.
    if (DataSet == cdsMaster) {
        // Leaving a new row the user never filled drops it; nothing is asked.
        if (IsUntouchedNewRow()) {
            // Cancel has to come before Abort, because Abort leaves by an exception. That
            // exception also stops the post, which has no row left to store.
            cdsMaster->Cancel();
            Abort();
        }
        const QString missing = MissingOfRow();
        if (!missing.isEmpty()) {
            MessageDlgEx(missing, mtWarning, MsgButtons({mbOK}), HelpContext());
            // Stops the post after the message, and the base handler below is not reached.
            Abort();
        }
    }
    TfBaseEditGrid::CDS_BeforePost(DataSet);
}

void TfBrAttachedFiles::LoadIcons()
{
    // An index of -1 lies below the reserved slots, so no row's icon is overridden.
    loadIcons(-1, QByteArray());
}

// Rebuilds the row icons from nothing. CurrentIndex and CurrentIcon give the row being edited,
// whose new icon the stored records do not hold yet; a CurrentIndex below prPreloadedIcons means
// there is no such row.
void TfBrAttachedFiles::loadIcons(int CurrentIndex, const QByteArray &CurrentIcon)
{
    // Removes pictures from the end down to the two fixed ones, so those keep their slots.
    try {
        while (ilAttImages->Count() > prPreloadedIcons) ilAttImages->Delete(ilAttImages->Count() - 1);
        TField *data = masterField(cdsMaster, "IconData");
        TField *index = masterField(cdsMaster, "IconIndex");
        TField *name = masterField(cdsMaster, "FileName");
        if (data && index) {
            // Each row's icon goes to the index its row names, whatever order the rows are shown in; an index no
            // row names stays an empty picture. A row stored without an icon shows the icon of its file's type.
            QMap<int, QByteArray> icons;
            for (int row = 0, rows = cdsMaster->DisplayRecordCount(); row < rows; ++row) {
                // While the scope lives, the field pointers fetched before the loop read this
                // displayed row; the dataset's current row is not moved.
                const TDataSet::TDisplayRowScope scope(cdsMaster, row);
                // A row with no index, or with one that falls on a reserved slot, gets no picture
                // here.
                if (index->IsNull() || index->AsInteger() < prPreloadedIcons) continue;
                const QByteArray icon = data->IsNull() ? QByteArray() : data->AsBytes();
                icons.insert(index->AsInteger(),
                             !icon.isEmpty() ? icon : FileTypeIconIco(name ? name->AsString() : QString()));
            }
            // The rows read the stored records; the row being edited gives its new icon itself.
            if (CurrentIndex >= prPreloadedIcons) icons.insert(CurrentIndex, CurrentIcon);
            // With rows at 2 and 5, last is 5 and the loop adds four pictures, those at 3 and 4
            // empty, so list position and index stay equal. With no icons last is 1 and the loop
            // does not run. The limit of 10000 keeps one huge index from filling the list without
            // end.
            const int last = icons.isEmpty() ? prPreloadedIcons - 1 : icons.lastKey();
            for (int i = prPreloadedIcons; i <= last && i < prPreloadedIcons + 10000; ++i)
                ilAttImages->AddPicture(icons.value(i));
        }
        showImageColumns();
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrAttachedFiles.LoadIcons"));
    }
}

// Called after a file is loaded into the row, which must already be in edit or insert state
// because the index field may be written here.
void TfBrAttachedFiles::showCurrentIcon()
{
    TField *index = masterField(cdsMaster, "IconIndex");
    if (!index) return;
    // A row added in the session has no index from the server yet: it takes the one after every row's and every
    // picture's (the index is not stored; the server numbers the rows again when they are read).
    if (index->IsNull() || index->AsInteger() < prPreloadedIcons) {
        // Starts from the list's length and goes past the highest index in the rows: with 4
        // pictures and a row at 6, next becomes 7. Two rows therefore do not come to share a
        // picture.
        int next = std::max(prPreloadedIcons, ilAttImages->Count());
        for (int row = 0, rows = cdsMaster->DisplayRecordCount(); row < rows; ++row) {
            const TDataSet::TDisplayRowScope scope(cdsMaster, row);
            if (!index->IsNull()) next = std::max(next, index->AsInteger() + 1);
        }
        index->SetAsInteger(next);
    }
    TField *data = masterField(cdsMaster, "IconData");
    // The icon is passed along by hand, since the loop in loadIcons reads the stored records and
    // would miss it.
    loadIcons(index->AsInteger(), data ? data->AsBytes() : QByteArray());
}

TModalResult TfBrAttachedFiles::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                           const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                           const TDefaultValues &DefValues, const Variant &Params)
{
    // Opened with the record's fixed filter only: new rows take the record's type and id from it.
    TDefaultValues defaults = DefValues;
    // Defaults given by the caller win; the filter is read only when there are none.
    if (defaults.isEmpty() && VarIsArray(RestrictFilter)) {
        QString type, id;
        for (int i = VarArrayLowBound(RestrictFilter); i <= VarArrayHighBound(RestrictFilter); ++i) {
            const Variant &row = RestrictFilter[i];
            if (!VarIsArray(row)) continue;
            const QString field = VarToStr(row[VarArrayLowBound(row)]);
            // A condition is an array of field, operator, value and joining word, so the value is
            // two places after the lower bound: in ("Document_id", "=", "A-1001", "AND") it is
            // "A-1001". The field name is accepted with or without the view's prefix.
            const QString value = VarToStr(row[VarArrayLowBound(row) + 2]);
            if (field.compare(QLatin1String("DocumentType"), Qt::CaseInsensitive) == 0 ||
                field.compare(QLatin1String("dv_AttachedFiles.DocumentType"), Qt::CaseInsensitive) == 0)
                type = value;
            if (field.compare(QLatin1String("Document_id"), Qt::CaseInsensitive) == 0 ||
                field.compare(QLatin1String("dv_AttachedFiles.Document_id"), Qt::CaseInsensitive) == 0)
                id = value;
        }
        // Both parts are needed to tie a new row to its record. With one missing the defaults stay
        // empty.
        if (!type.isEmpty() && !id.isEmpty())
            defaults = {TDefaultValue{QStringLiteral("DocumentType"), Variant(type), 0, false},
                        TDefaultValue{QStringLiteral("Document_id"), Variant(id), 0, false}};
    }
    return TfBaseEditGrid::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, defaults, Params);
}

// Tells whether new rows would get a document id. The insert guard, the action's state and the
// insert action all ask here, so they agree on when adding is allowed.
bool TfBrAttachedFiles::HasRecord() const
{
    for (const TDefaultValue &d : pblDefaultValues)
        if (d.FieldName.compare(QLatin1String("Document_id"), Qt::CaseInsensitive) == 0 &&
            !VarToStr(d.Value).trimmed().isEmpty())
            return true;
    return false;
}

void TfBrAttachedFiles::cdsMasterBeforeInsertGuard(TDataSet *)
{
    // Works at the dataset itself, so it also stops an insert that does not come through the
    // insert action.
    if (!HasRecord()) Abort();
}

void TfBrAttachedFiles::CustomUpdateActionState()
{
    TfBaseEditGrid::CustomUpdateActionState();
    // Comes after the base method, which could otherwise enable the action again. It only ever
    // disables.
    if (!HasRecord()) acInsertRecord->SetEnabled(false);
}

void TfBrAttachedFiles::acInsertRecordExecute(TObject *Sender)
{
    if (!HasRecord()) return;
    TfBaseEditGrid::acInsertRecordExecute(Sender);
    // The state is checked because the base action may end without a new row. If the user then
    // cancels the file dialog, the row stays blank and is dropped when it would be posted.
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
            // The file is opened and read before the row goes into edit, so a file that cannot be
            // opened leaves the row as it was. The exception is caught below in this method.
            if (!file.open(QIODevice::ReadOnly))
                throw Exception(QStringLiteral("Файлът %1 не може да бъде прочетен: %2")
                                    .arg(dialog->FileName(), file.errorString()));
            const QByteArray bytes = file.readAll();
            // A row already being edited or inserted keeps its state and the values typed so far.
            if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
            QString name = dialog->FileName();
            // Keeps what follows the last separator of either kind: in C:\docs\a.txt that is at 7,
            // so the name starts at 8. With no separator lastIndexOf gives -1 and the whole name
            // is kept.
            name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
            cdsMaster->FieldByName(QStringLiteral("FileContent"))->SetAsBytes(bytes);
            cdsMaster->FieldByName(QStringLiteral("FileName"))->SetAsString(name);
            cdsMaster->FieldByName(QStringLiteral("IconData"))->SetAsBytes(FileTypeIconIco(name, bytes));
            // Has to follow the IconData assignment, because it reads the icon back from that
            // field.
            showCurrentIcon();
        }
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrAttachedFiles.miLoadFileClick"));
    }
    // Changing fields does not move the cursor, so the scroll handler is called directly to bring
    // the preview in line with the new file. A cancelled dialog gets here too.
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
    // The extension comes from the stored name and not from what the user typed, so the helper can
    // work from the attachment's own type.
    const QString target = AttachmentSaveName(dialog->FileName(), extension);
    QFile file(target);
    const QByteArray bytes = content->AsBytes();
    // Truncate removes what an older, longer file held. A write that reports fewer bytes than
    // asked counts as a failure, as does a file that cannot be opened.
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
    // LoadPreview throws for a picture it cannot read. Handling that here lets the move to the row
    // finish; an exception from the base handler, called outside the try, still passes on.
    try {
        LoadPreview();
    } catch (...) {
        Application()->HandleException(this);
    }
}

// Chooses by the name's extension first and by the bytes second: a file with another extension is
// not tried as a picture, and an empty one clears the preview without a message.
void TfBrAttachedFiles::LoadPreview()
{
    TField *content = masterField(cdsMaster, "FileContent");
    TField *name = masterField(cdsMaster, "FileName");
    // Lower case makes a name such as PHOTO.JPG match the list, whose entries have no dot.
    const QString extension = name ? AttachmentExtension(name->AsString()).toLower() : QString();
    static const QStringList pictures = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                         QStringLiteral("png"), QStringLiteral("bmp"),  QStringLiteral("ico")};
    const QByteArray bytes = content && !content->IsNull() ? content->AsBytes() : QByteArray();
    if (bytes.isEmpty() || !pictures.contains(extension)) {
        if (!imgPreview->PictureData().isEmpty()) imgPreview->SetPictureData(QByteArray());
        return;
    }
    // Bytes no image reader takes clear the preview and say so.
    if (!PictureDecodes(bytes)) {
        // Cleared before the throw; otherwise the previous row's picture would stay beside this
        // row.
        imgPreview->SetPictureData(QByteArray());
        throw Exception(QStringLiteral("Файлът „%1“ не може да бъде показан като картина %2: съдържанието не е "
                                       "картина, която може да бъде прочетена.")
                            .arg(name->AsString(), extension.toUpper()));
    }
    imgPreview->SetPictureData(bytes);
}

// Writes the content to a file and hands that file to the desktop. Returns its path, or an empty
// string when the row has no content or the file could not be written.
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
    // The path is turned into a file URL, which also escapes characters that may not stand in a
    // URL as they are.
    UIService()->OpenUrl(QUrl::fromLocalFile(path).toString());
    return path;
}

void TfBrAttachedFiles::dbgMasterDblClick(TObject *Sender)
{
    TfBaseEditGrid::dbgMasterDblClick(Sender);
    // The selected column decides what a double click does; on a column other than these two
    // nothing follows the base handling.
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
    // Settings are left alone when there is no settings document or the user does not keep window
    // sizes.
    if (!xml || !IniOptions.FormSize) return;
    try {
        TStringList list;
        GetNodeFromXml(xml, FormSettingsNodeName(), list, false);
        bool ok = false;
        const int width = list.Values(QStringLiteral("ImageAttachPanel")).toInt(&ok);
        // A missing or unreadable value leaves the width from the layout. A stored 150 becomes
        // 200, so the preview cannot come back too narrow to use.
        if (ok && width > 0) pSideHolder->SetWidth(std::max(width, 200));
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrAttachedFiles.GetFormSettings"));
    }
}

void TfBrAttachedFiles::SaveFormSetings()
{
    TfBaseEditGrid::SaveFormSetings();
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    // A screen with form id 0 is not saved, on top of the two conditions that also apply when
    // reading.
    if (!xml || !IniOptions.FormSize || pblForm_Id == 0) return;
    try {
        TStringList line;
        // The key must match the one GetFormSettings looks up. The width is written as it stands,
        // and the minimum is applied on reading.
        line.Add(QStringLiteral("ImageAttachPanel=%1").arg(pSideHolder->Width()));
        SaveNodeToXml(xml, FormSettingsNodeName(), line, false);
    } catch (const std::exception &e) {
        TELException(errorOf(e), QStringLiteral("TfBrAttachedFiles.SaveFormSetings"));
    }
}
