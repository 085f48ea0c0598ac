/*
 * Adds one file to a zip archive through minizip in a single call. The source is read whole into
 * memory before the archive is opened, so a source that cannot be opened leaves the archive
 * untouched. The entry is then opened, written and closed in that order, each step only if the one
 * before it succeeded.
 */
#include "base/utils/ZipArchive.h"

#include "platform/rtl/RtlException.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <minizip/zip.h>

void ZipAddFile(const QString &ArchiveFile, const QString &FileName, const QString &EntryName)
{
    QFile In(FileName);
    if (!In.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Файлът „%1“ не може да бъде прочетен").arg(FileName));
    const QByteArray Bytes = In.readAll();
    In.close();
    QString Name = EntryName.isEmpty() ? QFileInfo(FileName).fileName() : EntryName;
    Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QByteArray Path = QFile::encodeName(ArchiveFile);
    zipFile Zip =
        zipOpen64(Path.constData(), QFileInfo::exists(ArchiveFile) ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    if (!Zip) throw Exception(QStringLiteral("Архивът „%1“ не може да бъде записан").arg(ArchiveFile));
    zip_fileinfo Info{};
    const QDateTime Modified = QFileInfo(FileName).lastModified();
    Info.tmz_date.tm_sec = uInt(Modified.time().second());
    Info.tmz_date.tm_min = uInt(Modified.time().minute());
    Info.tmz_date.tm_hour = uInt(Modified.time().hour());
    Info.tmz_date.tm_mday = uInt(Modified.date().day());
    // minizip counts months from 0 while QDate counts them from 1, so March goes in as 2; the year
    // may stay in full.
    Info.tmz_date.tm_mon = uInt(Modified.date().month() - 1);
    Info.tmz_date.tm_year = uInt(Modified.date().year());
    // Names outside ASCII are stored in UTF-8 and say so (general purpose flag bit 11).
    const QByteArray Entry = Name.toUtf8();
    // A character outside ASCII takes more bytes in UTF-8 than units in a QString: four Cyrillic
    // letters give 8 against 4, while plain ASCII gives equal sizes.
    const bool Utf8 = Entry.size() != Name.size();
    bool Ok = zipOpenNewFileInZip4_64(Zip, Entry.constData(), &Info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                      0, 0, Utf8 ? (1 << 11) : 0, Bytes.size() >= 0xffffffffLL ? 1 : 0) == ZIP_OK;
    if (Ok) Ok = zipWriteInFileInZip(Zip, Bytes.constData(), unsigned(Bytes.size())) == ZIP_OK;
    if (Ok) Ok = zipCloseFileInZip(Zip) == ZIP_OK;
    // Closing comes even after a failed step, because it writes the archive's central directory
    // and releases the handle.
    const bool Closed = zipClose(Zip, nullptr) == ZIP_OK;
    if (!Ok || !Closed) throw Exception(QStringLiteral("Архивът „%1“ не може да бъде записан").arg(ArchiveFile));
}
