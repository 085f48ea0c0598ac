// The bounds every workbook read by the client is held to, checked before the memory is taken: what a part of an
// .xlsx may inflate to, the cells a sheet may name and the size of an .xls. A file past them is refused with a
// message that says which bound it passed. Both workbook readers (the import's and the shared utilities') use them.
#pragma once

#include "platform/rtl/SysUtils.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QString>

#include <freexl.h>
#include <minizip/unzip.h>

namespace WorkbookLimits {

// The last row and column a sheet has.
constexpr qint64 kMaxRow = 1048576;
constexpr qint64 kMaxColumn = 16384;
// The cells the rows of a sheet may hold, the empty ones before a named cell counted too.
constexpr qint64 kMaxCells = 4000000;
// What one part of an .xlsx, and all parts read together, may inflate to.
constexpr qint64 kMaxPartBytes = 32LL * 1024 * 1024;
constexpr qint64 kMaxTotalBytes = 96LL * 1024 * 1024;
// The size of an .xls file.
constexpr qint64 kMaxXlsBytes = 64LL * 1024 * 1024;

inline QString megabytes(qint64 Bytes)
{
    return QString::number(Bytes / (1024 * 1024));
}

// The part of the zip, or empty when the zip has no such part. A part that says, or turns out, to inflate past
// kMaxPartBytes, or past what Budget leaves of kMaxTotalBytes, raises before it is read any further; a damaged part
// raises. Budget counts the bytes read so far.
inline QByteArray zipPart(unzFile Zip, const QString &Name, qint64 &Budget)
{
    if (unzLocateFile(Zip, Name.toUtf8().constData(), 0) != UNZ_OK) return QByteArray();
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(Zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw Exception(QStringLiteral("частта %1 на работната книга е повредена").arg(Name));
    const qint64 left = qMin<qint64>(kMaxPartBytes, kMaxTotalBytes - Budget);
    auto tooBig = [&] {
        return Exception(QStringLiteral("частта %1 на работната книга става по-голяма от %2 MB при разархивиране")
                             .arg(Name, megabytes(left == kMaxPartBytes ? kMaxPartBytes : kMaxTotalBytes)));
    };
    if (qint64(info.uncompressed_size) > left) throw tooBig();
    if (unzOpenCurrentFile(Zip) != UNZ_OK)
        throw Exception(QStringLiteral("частта %1 на работната книга не може да бъде отворена").arg(Name));
    QByteArray out;
    out.reserve(int(info.uncompressed_size));
    char buf[65536];
    int n = 0;
    // The size the zip states is not trusted: the reading stops at the bound whatever it said.
    while ((n = unzReadCurrentFile(Zip, buf, sizeof buf)) > 0) {
        if (out.size() + qint64(n) > left) {
            unzCloseCurrentFile(Zip);
            throw tooBig();
        }
        out.append(buf, n);
    }
    const int closed = unzCloseCurrentFile(Zip);
    if (n < 0 || closed != UNZ_OK)
        throw Exception(QStringLiteral("частта %1 на работната книга е повредена").arg(Name));
    Budget += out.size();
    return out;
}

// A cell reference ("C7") as its row and column from 0; -1 for a part that is missing. A reference past the sheet's
// last row or column raises.
inline void cellOf(QStringView Ref, qint64 &Row, qint64 &Column)
{
    qint64 c = 0, r = 0;
    int i = 0;
    bool letters = false, digits = false;
    for (; i < Ref.size() && Ref[i].isLetter(); ++i) {
        letters = true;
        c = c * 26 + (Ref[i].toUpper().unicode() - 'A' + 1);
        if (c > kMaxColumn) break;
    }
    for (; i < Ref.size() && Ref[i].isDigit() && r <= kMaxRow; ++i) {
        digits = true;
        r = r * 10 + (Ref[i].unicode() - '0');
    }
    if (c > kMaxColumn || r > kMaxRow)
        throw Exception(QStringLiteral("клетката %1 е извън листа (последната клетка на лист е XFD1048576)")
                            .arg(Ref.left(24).toString()));
    Column = letters ? c - 1 : -1;
    Row = digits && r > 0 ? r - 1 : -1;
}

// A row number of a sheet ("r" of a row) from 0; -1 without one. A row past the last raises.
inline qint64 rowOf(QStringView Text)
{
    qint64 r = 0;
    for (QChar ch : Text) {
        if (!ch.isDigit()) return -1;
        r = r * 10 + (ch.unicode() - '0');
        if (r > kMaxRow)
            throw Exception(QStringLiteral("ред %1 е извън листа (последният ред на лист е %2)")
                                .arg(Text.left(24).toString())
                                .arg(kMaxRow));
    }
    return r > 0 ? r - 1 : -1;
}

// Raises when Cells more cells than a sheet may hold would be taken.
inline void checkCells(qint64 Cells)
{
    if (Cells > kMaxCells) throw Exception(QStringLiteral("листът назовава повече от %1 клетки").arg(kMaxCells));
}

namespace detail {

// The little-endian number of Bytes bytes at At, 0 past the end.
inline quint64 le(const QByteArray &Data, qint64 At, int Bytes)
{
    quint64 v = 0;
    if (At < 0 || At + Bytes > Data.size()) return 0;
    for (int i = Bytes - 1; i >= 0; --i) v = (v << 8) | quint8(Data[At + i]);
    return v;
}

// The streams of a compound file (the container of an .xls), read only as far as needed to find the workbook
// stream's records. Every chain is followed at most as many steps as the file has sectors.
class TCompoundFile {
public:
    explicit TCompoundFile(const QByteArray &Data) : m_data(Data)
    {
        if (!m_data.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) fail();
        m_shift = int(le(m_data, 0x1E, 2));
        m_miniShift = int(le(m_data, 0x20, 2));
        if ((m_shift != 9 && m_shift != 12) || m_miniShift != 6) fail();
        m_sectorSize = qint64(1) << m_shift;
        m_sectors = qMax<qint64>(0, (m_data.size() + m_sectorSize - 1) / m_sectorSize - 1);
        m_cutoff = le(m_data, 0x38, 4);
        // The FAT's sectors: 109 in the header, the others in the chain of DIFAT sectors.
        QList<quint32> fatSectors;
        const quint64 fatCount = le(m_data, 0x2C, 4);
        for (int i = 0; i < 109 && quint64(fatSectors.size()) < fatCount; ++i)
            fatSectors << quint32(le(m_data, 0x4C + 4 * i, 4));
        quint32 dif = quint32(le(m_data, 0x44, 4));
        for (qint64 steps = 0; dif < 0xFFFFFFFA && quint64(fatSectors.size()) < fatCount; ++steps) {
            if (steps > m_sectors) fail();
            const qint64 at = offset(dif);
            for (qint64 i = 0; i < m_sectorSize / 4 - 1 && quint64(fatSectors.size()) < fatCount; ++i)
                fatSectors << quint32(le(m_data, at + 4 * i, 4));
            dif = quint32(le(m_data, at + m_sectorSize - 4, 4));
        }
        for (quint32 f : fatSectors) {
            const qint64 at = offset(f);
            for (qint64 i = 0; i < m_sectorSize / 4; ++i) m_fat << quint32(le(m_data, at + 4 * i, 4));
        }
    }
    // The workbook stream ("Workbook", or "Book" of older files).
    QByteArray workbook()
    {
        const QByteArray dir = chain(quint32(le(m_data, 0x30, 4)), m_fat, m_sectorSize, m_data, -1);
        QByteArray miniStream;
        for (qint64 at = 0; at + 128 <= dir.size(); at += 128) {
            const int nameBytes = int(le(dir, at + 0x40, 2));
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + at),
                                                    qBound(0, nameBytes / 2 - 1, 31));
            const int type = quint8(dir[at + 0x42]);
            const quint32 start = quint32(le(dir, at + 0x74, 4));
            const qint64 size = qint64(le(dir, at + 0x78, 4));
            if (type == 5) miniStream = chain(start, m_fat, m_sectorSize, m_data, size);
            if (type != 2 || (name != QLatin1String("Workbook") && name != QLatin1String("Book"))) continue;
            if (quint64(size) >= m_cutoff) return chain(start, m_fat, m_sectorSize, m_data, size);
            QList<quint32> miniFat;
            const QByteArray miniFatBytes = chain(quint32(le(m_data, 0x3C, 4)), m_fat, m_sectorSize, m_data, -1);
            for (qint64 i = 0; i + 4 <= miniFatBytes.size(); i += 4) miniFat << quint32(le(miniFatBytes, i, 4));
            return chain(start, miniFat, qint64(1) << m_miniShift, miniStream, size);
        }
        fail();
        return QByteArray();
    }

private:
    [[noreturn]] static void fail() { throw Exception(QStringLiteral("не е работна книга")); }
    qint64 offset(quint32 Sector) const
    {
        if (qint64(Sector) >= m_sectors) fail();
        return (qint64(Sector) + 1) * m_sectorSize;
    }
    // The sectors of a chain in Fat from Start, read from Source (the file, or the mini stream), cut to Size.
    QByteArray chain(quint32 Start, const QList<quint32> &Fat, qint64 SectorSize, const QByteArray &Source,
                     qint64 Size) const
    {
        QByteArray out;
        const bool inFile = &Source == &m_data;
        for (quint32 s = Start; s < 0xFFFFFFFA; s = s < quint32(Fat.size()) ? Fat[s] : 0xFFFFFFFE) {
            if (out.size() > m_data.size()) fail();   // a chain that loops
            const qint64 at = inFile ? offset(s) : qint64(s) * SectorSize;
            if (at >= Source.size()) fail();
            out += Source.mid(at, SectorSize);
            if (Size >= 0 && out.size() >= Size) break;
        }
        if (Size >= 0) out.truncate(Size);
        return out;
    }
    const QByteArray &m_data;
    int m_shift = 9, m_miniShift = 6;
    qint64 m_sectorSize = 512, m_sectors = 0;
    quint64 m_cutoff = 4096;
    QList<quint32> m_fat;
};

}   // namespace detail

// Raises unless the .xls file keeps to the bounds: its size, and the cells its sheets declare (the library takes
// the memory for all of them as soon as it opens the file), read from the workbook's own records first.
inline void checkXls(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) throw Exception(f.errorString());
    if (f.size() > kMaxXlsBytes)
        throw Exception(QStringLiteral("файлът е по-голям от %1 MB").arg(megabytes(kMaxXlsBytes)));
    const QByteArray data = f.readAll();
    detail::TCompoundFile file(data);
    const QByteArray book = file.workbook();
    // The records: type and length, then the body. A sheet's dimensions record says its last row and column.
    qint64 cells = 0;
    for (qint64 at = 0; at + 4 <= book.size();) {
        const quint64 type = detail::le(book, at, 2), length = detail::le(book, at + 2, 2);
        if (type == 0x0200) {
            const bool wide = length >= 14;
            const qint64 rows = qint64(detail::le(book, at + 4 + (wide ? 4 : 2), wide ? 4 : 2));
            const qint64 columns = qint64(detail::le(book, at + 4 + (wide ? 10 : 6), 2));
            if (rows > kMaxRow || columns > kMaxColumn)
                throw Exception(QStringLiteral("лист назовава %1 реда и %2 колони, повече от един лист побира")
                                    .arg(rows)
                                    .arg(columns));
            cells += rows * columns;
            if (cells > kMaxCells)
                throw Exception(QStringLiteral("листовете назовават повече от %1 клетки").arg(kMaxCells));
        }
        at += 4 + qint64(length);
    }
}

}   // namespace WorkbookLimits
