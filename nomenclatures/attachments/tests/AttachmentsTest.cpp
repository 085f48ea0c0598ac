// Attached files (2990) and comments (1190, card 1191) against the real application server: a file added to a
// record is stored and read back byte for byte with its name and the icon of its type, opened through the
// desktop's handler from the session's private folder under a cleaned name, saved where the user says by the
// extension rules; a comment's uploaded file the same way. The names and the private folder on their own first.
#include "nomenclatures/attachments/AttachmentFiles.h"
#include "nomenclatures/attachments/uBrAttachedFiles.h"
#include "nomenclatures/attachments/uBrComments.h"
#include "nomenclatures/attachments/uEdComment.h"

#include "base/connection/LocalData.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/FileTypeIcon.h"
#include "platform/report/ReportPictures.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace AttachmentsTestUnit {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Bytes of every value, zeros and high bytes included.
QByteArray binaryBytes()
{
    QByteArray b;
    for (int i = 0; i < 3000; ++i) b.append(char((i * 37) & 0xff));
    return b;
}

TEST(AttachmentFiles, StoredNamesBecomePlainNamesInThePrivateFolder)
{
    struct Case {
        QString stored, clean;
    } cases[] = {
        {QStringLiteral("оферта.pdf"), QStringLiteral("оферта.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("..\\..\\Windows\\win.ini"), QStringLiteral("win.ini")},
        {QStringLiteral("/tmp/abs.txt"), QStringLiteral("abs.txt")},
        {QStringLiteral("C:\\Users\\a\\Desktop\\план.xlsx"), QStringLiteral("план.xlsx")},
        {QStringLiteral(".."), QStringLiteral("attachment")},
        {QStringLiteral("dir/"), QStringLiteral("attachment")},
        {QString(), QStringLiteral("attachment")},
        {QStringLiteral(".bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("a<b>:c|d?e*f\"g.txt"), QStringLiteral("abcdefg.txt")},
        {QStringLiteral("line\nbreak\t.txt"), QStringLiteral("linebreak.txt")},
    };
    const QString folder = AttachmentSessionFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
    EXPECT_EQ(AttachmentSessionFolder(), folder);   // one folder for the session
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(CleanAttachmentName(c.stored), c.clean);
        QString error;
        const QString path = WriteAttachmentForOpening(c.stored, "x" + c.stored.toUtf8(), &error);
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_EQ(QFileInfo(path).fileName(), c.clean);
        EXPECT_EQ(readFile(path), "x" + c.stored.toUtf8());
    }
    // Written again, the file is replaced.
    ASSERT_FALSE(WriteAttachmentForOpening(QStringLiteral("same.txt"), "first").isEmpty());
    EXPECT_EQ(readFile(WriteAttachmentForOpening(QStringLiteral("same.txt"), "second")), QByteArray("second"));
}

TEST(AttachmentFiles, TheSavedNameFollowsTheStoredExtension)
{
    struct Case {
        QString chosen, extension, saved;
    } cases[] = {
        {QStringLiteral("/home/u/copy.pdf"), QStringLiteral("pdf"), QStringLiteral("/home/u/copy.pdf")},
        {QStringLiteral("/home/u/copy"), QStringLiteral("pdf"), QStringLiteral("/home/u/copy.pdf")},
        {QStringLiteral("/home/u/copy.PDF"), QStringLiteral("pdf"), QStringLiteral("/home/u/copy.pdf")},
        {QStringLiteral("/home/u/copy.txt"), QStringLiteral("pdf"), QStringLiteral("/home/u/copy.pdf")},
        {QStringLiteral("/home/u.d/copy"), QStringLiteral("pdf"), QStringLiteral("/home/u.d/copy.pdf")},
        // A stored name without a point: a chosen name without one as chosen, one with an extension loses it.
        {QStringLiteral("/home/u/notes"), QString(), QStringLiteral("/home/u/notes")},
        {QStringLiteral("/home/u/notes.txt"), QString(), QStringLiteral("/home/u/notes.")},
    };
    for (const Case &c : cases) EXPECT_EQ(AttachmentSaveName(c.chosen, c.extension), c.saved) << c.chosen.toStdString();
    EXPECT_EQ(AttachmentSaveFilter(QStringLiteral("pdf")), QStringLiteral("PDF|*.pdf"));
    EXPECT_EQ(AttachmentSaveFilter(QString()), QStringLiteral("|*."));
    EXPECT_EQ(AttachmentExtension(QStringLiteral("a.b.JPG")), QStringLiteral("JPG"));
    EXPECT_EQ(AttachmentExtension(QStringLiteral("README")), QString());
}

TEST(AttachmentFiles, AFileTypeIconIsAReadableSixteenPixelIconAndTheSameTypeGivesTheSameBytes)
{
    struct Case {
        QString name;
        QByteArray content;
    } cases[] = {{QStringLiteral("бележка.txt"), "бележка"},
                 {QStringLiteral("offer.pdf"), "%PDF-1.4\n"},
                 {QStringLiteral("photo.png"), PicturePlaceholder(4, 4)},
                 {QStringLiteral("archive.zip"), QByteArray()},
                 {QStringLiteral("README"), QByteArray()}};
    QSet<QByteArray> kinds;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray icon = FileTypeIconIco(c.name, c.content);
        EXPECT_TRUE(IsReadableIco(icon));
        ASSERT_GT(icon.size(), 8);
        EXPECT_EQ(int(uchar(icon[6])), 16);   // the icon directory's width and height
        EXPECT_EQ(int(uchar(icon[7])), 16);
        // Nothing but the picture goes into the bytes: made again, they are the same.
        EXPECT_EQ(FileTypeIconIco(c.name, c.content), icon);
        kinds.insert(icon);
    }
    EXPECT_GE(kinds.size(), 3);   // the types' families look different
}

namespace {
class AttachmentsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("attachments"));
        ASSERT_TRUE(files.isValid());
    }
    // The fixed filter an item's card gives the attached-files screen (its document type 1).
    static Variant restrictOf(const QString &id, bool withType = true)
    {
        TVariantArray rows{VarArrayOf({Variant(QStringLiteral("dv_AttachedFiles.Document_id")), Variant("="),
                                       Variant(id), Variant(withType ? QStringLiteral("AND") : QString())})};
        if (withType)
            rows.append(VarArrayOf({Variant(QStringLiteral("dv_AttachedFiles.DocumentType")), Variant("="), Variant(1),
                                    Variant(QString())}));
        return VarArrayOf(rows);
    }
    TfBrAttachedFiles *openFiles(const QString &id, bool withType = true)
    {
        EXPECT_EQ(RequestForm(2990, {so_Normal}, Variant::Null(), restrictOf(id, withType)), 0);
        return FindOpenScreen<TfBrAttachedFiles>();
    }
    QTemporaryDir files;
};
}   // namespace

TEST_F(AttachmentsTest, AFileIsStoredReadBackByteForByteAndOpenedThroughTheDesktopHandler)
{
    login("DEMO", "demo");
    const QString source = files.filePath(QStringLiteral("данни.bin"));
    writeFile(source, binaryBytes());
    TfBrAttachedFiles *f = openFiles(QStringLiteral("A-1002"));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->cdsMaster->RecordCount(), 0);
    // The insert appends a row with the record's type and id and asks for the file at once.
    ui.ExpectOpenFile(source);
    f->acInsertRecord->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(f->cdsMaster->FieldByName("Document_id")->AsString(), "A-1002");
    EXPECT_EQ(f->cdsMaster->FieldByName("DocumentType")->AsInteger(), 1);
    EXPECT_EQ(f->cdsMaster->FieldByName("FileName")->AsString(), "данни.bin");
    f->acSave->Execute();
    ASSERT_TRUE(f->pblSuccessSave) << f->pblSaveError.toStdString();
    f->Close();
    FreeScreens();

    // Read back: the same bytes, the name, a readable icon and the row's image index after the design-time ones.
    f = openFiles(QStringLiteral("A-1002"));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(f->cdsMaster->FieldByName("FileContent")->AsBytes(), binaryBytes());
    EXPECT_EQ(f->cdsMaster->FieldByName("FileName")->AsString(), "данни.bin");
    EXPECT_TRUE(IsReadableIco(f->cdsMaster->FieldByName("IconData")->AsBytes()));
    EXPECT_EQ(f->cdsMaster->FieldByName("IconIndex")->AsInteger(), TfBrAttachedFiles::prPreloadedIcons);
    EXPECT_TRUE(f->imgPreview->PictureData().isEmpty());   // not a picture

    // Opened: written into the private folder and handed to the desktop as its file address.
    const QString path = f->OpenCurrentFile();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(AttachmentSessionFolder()).absoluteFilePath());
    EXPECT_EQ(readFile(path), binaryBytes());
    const QList<TShownItem> urls = ui.ShownOf(TShownKind::Url);
    ASSERT_FALSE(urls.isEmpty());
    EXPECT_EQ(urls.last().Text, QUrl::fromLocalFile(path).toString());

    // A stored name that climbs out or is absolute is written inside the private folder all the same.
    for (const QString &hostile : {QStringLiteral("../../../../tmp/escape.sh"), QStringLiteral("/etc/cron.d/x")}) {
        f->cdsMaster->Edit();
        f->cdsMaster->FieldByName("FileName")->SetAsString(hostile);
        f->cdsMaster->Post();
        const QString written = f->OpenCurrentFile();
        EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(AttachmentSessionFolder()).absoluteFilePath());
        EXPECT_EQ(ui.ShownOf(TShownKind::Url).last().Text, QUrl::fromLocalFile(written).toString());
    }
    f->acCancel->Execute();
}

TEST_F(AttachmentsTest, PicturesShowInThePreviewAndFilesSaveUnderTheStoredExtension)
{
    login("DEMO", "demo");
    // A picture: an icon the icon writer makes is as good a picture as any.
    const QByteArray picture = FileTypeIconIco(QStringLiteral("a.png"));
    const QString source = files.filePath(QStringLiteral("знак.ico"));
    writeFile(source, picture);
    TfBrAttachedFiles *f = openFiles(QStringLiteral("A-2001"));
    ASSERT_NE(f, nullptr);
    ui.ExpectOpenFile(source);
    f->acInsertRecord->Execute();
    EXPECT_EQ(f->imgPreview->PictureData(), picture);
    // Cancelling the dialog on a new row leaves the row without a file, in insert.
    f->cdsMaster->Cancel();
    ui.ExpectOpenFile(QString());
    f->acInsertRecord->Execute();
    EXPECT_EQ(f->cdsMaster->State(), dsInsert);
    EXPECT_TRUE(f->cdsMaster->FieldByName("FileContent")->IsNull());
    EXPECT_TRUE(f->imgPreview->PictureData().isEmpty());
    EXPECT_TRUE(f->OpenCurrentFile().isEmpty());   // nothing to open
    f->cdsMaster->Cancel();

    // The demo's text file of item A-1001, saved: a chosen name with the stored extension in other letters is
    // written with the stored one.
    f->Close();
    FreeScreens();
    f = openFiles(QStringLiteral("A-1001"));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->cdsMaster->RecordCount(), 1);
    const QString chosen = files.filePath(QStringLiteral("копие.TXT"));
    ui.ExpectSaveFile(chosen);
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    f->miSaveFileClick(f);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(readFile(files.filePath(QStringLiteral("копие.txt"))),
              f->cdsMaster->FieldByName("FileContent")->AsBytes());
    EXPECT_EQ(ui.ShownOf(TShownKind::SaveFile).last().File.Filter, QStringLiteral("TXT|*.txt"));
    // A folder that cannot be written: the failure is said.
    ui.ExpectSaveFile(files.filePath(QStringLiteral("няма/такава/папка.txt")));
    ui.ExpectMessage(mrOk, QStringLiteral("не може"));
    f->miSaveFileClick(f);
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(AttachmentsTest, TheGridShowsTheRowsIconsAsPicturesAndAPictureThatDoesNotDecodeIsSaid)
{
    login("DEMO", "demo");
    const QByteArray png = PicturePlaceholder(20, 10);
    const QString picture = files.filePath(QStringLiteral("знак.png"));
    const QString text = files.filePath(QStringLiteral("бележка.txt"));
    writeFile(picture, png);
    writeFile(text, "бележка");
    TfBrAttachedFiles *f = openFiles(QStringLiteral("A-3002"));
    ASSERT_NE(f, nullptr);
    // The grid shows its three picture columns from the screen's image list; the glyphs come first.
    for (const char *field : {"IconIndex", "PreviewFile", "SaveFile"})
        EXPECT_EQ(ImageColumnList(f, f->dbgMaster->ControlType(QString::fromLatin1(field))), f->ilAttImages) << field;
    EXPECT_EQ(ImageColumnList(f, f->dbgMaster->ControlType(QStringLiteral("FileName"))), nullptr);
    EXPECT_TRUE(f->dbgMaster->CellsReadOnly(QStringLiteral("IconIndex")));
    ASSERT_EQ(f->ilAttImages->Count(), TfBrAttachedFiles::prPreloadedIcons);
    // A file added shows its icon at once, before it is saved: the row takes the next image index.
    int added = 0;
    for (const QString &file : {picture, text}) {
        SCOPED_TRACE(file.toStdString());
        ui.ExpectOpenFile(file);
        f->acInsertRecord->Execute();
        EXPECT_EQ(f->imgPreview->PictureData(), file == picture ? png : QByteArray());
        const QByteArray icon = f->cdsMaster->FieldByName("IconData")->AsBytes();
        ASSERT_TRUE(IsReadableIco(icon));
        EXPECT_EQ(f->cdsMaster->FieldByName("IconIndex")->AsInteger(), TfBrAttachedFiles::prPreloadedIcons + added);
        EXPECT_EQ(f->ilAttImages->Count(), TfBrAttachedFiles::prPreloadedIcons + added + 1);
        EXPECT_EQ(f->ilAttImages->PictureData(TfBrAttachedFiles::prPreloadedIcons + added), icon);
        f->acSave->Execute();
        ASSERT_TRUE(f->pblSuccessSave) << f->pblSaveError.toStdString();
        ++added;
    }
    // Every row shows the icon it holds (the one being edited: its new one).
    auto iconsMatchRows = [f](const char *when) {
        for (int row = 0; row < f->cdsMaster->DisplayRecordCount(); ++row) {
            const TDataSet::TDisplayRowScope scope(f->cdsMaster, row);
            const int index = f->cdsMaster->FieldByName("IconIndex")->AsInteger();
            EXPECT_EQ(f->ilAttImages->PictureData(index), f->cdsMaster->FieldByName("IconData")->AsBytes())
                << when << ", row " << row;
        }
    };
    iconsMatchRows("saved");
    // Another file read into a row that has its icon: the new icon at the row's own index, the other row's kept.
    ASSERT_TRUE(f->cdsMaster->Locate(QStringLiteral("FileName"), Variant(QStringLiteral("знак.png"))));
    const int own = f->cdsMaster->FieldByName("IconIndex")->AsInteger();
    const int other = own == TfBrAttachedFiles::prPreloadedIcons ? own + 1 : TfBrAttachedFiles::prPreloadedIcons;
    const QByteArray ownBefore = f->ilAttImages->PictureData(own), otherBefore = f->ilAttImages->PictureData(other);
    ui.ExpectOpenFile(text);
    f->miLoadFileClick(nullptr);
    EXPECT_EQ(f->cdsMaster->FieldByName("FileName")->AsString(), QStringLiteral("бележка.txt"));
    EXPECT_EQ(f->cdsMaster->FieldByName("IconIndex")->AsInteger(), own);
    EXPECT_EQ(f->ilAttImages->Count(), TfBrAttachedFiles::prPreloadedIcons + 2);
    EXPECT_EQ(f->ilAttImages->PictureData(own), f->cdsMaster->FieldByName("IconData")->AsBytes());
    iconsMatchRows("read into a row");
    EXPECT_NE(f->ilAttImages->PictureData(own), ownBefore);
    EXPECT_EQ(f->ilAttImages->PictureData(other), otherBefore);
    f->cdsMaster->Cancel();
    f->Close();
    FreeScreens();

    // Read again: one icon a row, each at the index its row names, the very bytes the row holds.
    f = openFiles(QStringLiteral("A-3002"));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->cdsMaster->RecordCount(), 2);
    EXPECT_EQ(f->ilAttImages->Count(), TfBrAttachedFiles::prPreloadedIcons + 2);
    EXPECT_EQ(f->ilAttImages->IconName(0), QStringLiteral("document-open"));
    EXPECT_EQ(f->ilAttImages->IconName(1), QStringLiteral("document-save"));
    QSet<int> indexes;
    for (f->cdsMaster->First(); !f->cdsMaster->Eof(); f->cdsMaster->Next()) {
        const int index = f->cdsMaster->FieldByName("IconIndex")->AsInteger();
        indexes.insert(index);
        const QByteArray icon = f->cdsMaster->FieldByName("IconData")->AsBytes();
        EXPECT_TRUE(IsReadableIco(icon));
        EXPECT_EQ(f->ilAttImages->PictureData(index), icon);
    }
    EXPECT_EQ(indexes, (QSet<int>{2, 3}));
    // A refresh loads the icons again, not once more.
    f->acRefresh->Execute();
    EXPECT_EQ(f->ilAttImages->Count(), TfBrAttachedFiles::prPreloadedIcons + 2);

    // Bytes that are no picture of the kind the name says: the preview is cleared and the reader's error shown.
    const QString broken = files.filePath(QStringLiteral("счупен.jpg"));
    const QByteArray notAJpeg("\xff\xd8 not a jpeg at all");
    writeFile(broken, notAJpeg);
    ui.ExpectOpenFile(broken);
    ui.ExpectMessage(mrOk, QStringLiteral("„счупен.jpg“ не може да бъде показан като картина JPG"));
    f->acInsertRecord->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_TRUE(f->imgPreview->PictureData().isEmpty());
    EXPECT_EQ(f->cdsMaster->FieldByName("FileContent")->AsBytes(), notAJpeg);   // the bytes are kept
    f->cdsMaster->Cancel();
}

TEST_F(AttachmentsTest, OnlyTheWholeFixedFilterGivesNewRowsTheirRecord)
{
    login("DEMO", "demo");
    TfBrAttachedFiles *f = openFiles(QStringLiteral("A-1002"), false);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->pblDefaultValues.isEmpty());
    f->Close();
    FreeScreens();
    f = openFiles(QStringLiteral("A-1002"), true);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->pblDefaultValues.size(), 2);
    EXPECT_EQ(f->pblDefaultValues[0].FieldName, "DocumentType");
    EXPECT_EQ(VarToStr(f->pblDefaultValues[1].Value), "A-1002");
}

// The preview's width is written and read only while the user keeps window sizes.
TEST_F(AttachmentsTest, ThePreviewWidthIsKeptOnlyWhileWindowSizesAre)
{
    login("DEMO", "demo");
    const bool before = IniOptions.FormSize;
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "sizes kept" : "sizes not kept");
        IniOptions.FormSize = on;
        TfBrAttachedFiles *f = openFiles(QStringLiteral("A-1001"));
        ASSERT_NE(f, nullptr);
        f->pSideHolder->SetWidth(on ? 260 : 300);
        f->Close();
        FreeScreens();
        f = openFiles(QStringLiteral("A-1001"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->pSideHolder->Width(), on ? 260 : 220);
        f->Close();
        FreeScreens();
    }
    IniOptions.FormSize = before;
}

TEST_F(AttachmentsTest, ACommentKeepsItsUploadedFileAndSavesItBack)
{
    login("DEMO", "demo");
    const Variant restrict = VarArrayOf({VarArrayOf({Variant(QStringLiteral("N_CommentLine.TableRow_Id")), Variant("="),
                                                     Variant(QStringLiteral("A-1001")), Variant(QString())})});
    TDefaultValues defaults{TDefaultValue{QStringLiteral("TableRow_Id"), Variant(QStringLiteral("A-1001")), 0, false}};
    EXPECT_EQ(RequestForm(1190, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr, defaults), 0);
    auto *list = FindOpenScreen<TfBrComments>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->cdsMaster->RecordCount(), 2);
    ASSERT_TRUE(list->cdsMaster->Locate("Description", QStringLiteral("Качество")));
    list->acShowCard->Execute();
    auto *card = FindOpenScreen<TfEdComment>();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(card->cdsMaster->FieldByName("Description")->AsString(), "Качество");
    EXPECT_EQ(card->acUploadFile->Hint(), "Прикачи файл");
    EXPECT_EQ(card->acDownloadFile->Hint(), "Запази прикачен файл");

    const QString source = files.filePath(QStringLiteral("протокол.bin"));
    writeFile(source, binaryBytes());
    ui.ExpectOpenFile(source);
    card->acUploadFile->Execute();
    EXPECT_EQ(card->cdsMaster->FieldByName("UploadedFileName")->AsString(), "протокол.bin");
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave) << card->pblSaveError.toStdString();
    const QString id = card->cdsMaster->FieldByName("Id")->AsString();
    FreeScreens();

    // Read back through a fresh card, then saved to disk byte for byte.
    const Variant one = VarArrayOf(
        {VarArrayOf({Variant(QStringLiteral("N_CommentLine.Id")), Variant("="), Variant(id), Variant(QString())})});
    EXPECT_EQ(RequestForm(1191, {so_Normal, so_Card}, one), 0);
    card = FindOpenScreen<TfEdComment>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->FieldByName("UploadedFile")->AsBytes(), binaryBytes());
    const QString target = files.filePath(QStringLiteral("свален.bin"));
    ui.ExpectSaveFile(target);
    card->acDownloadFile->Execute();
    EXPECT_EQ(readFile(target), binaryBytes());
}

}   // namespace AttachmentsTestUnit
