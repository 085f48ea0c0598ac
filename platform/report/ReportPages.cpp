/*
 * Turns a report document into one byte array and back. Save streams the title, pages and items
 * into a body, then builds the header from that finished body, since its size and hash go there.
 * Load goes the other way: it checks the header against the bytes at hand, then the hash, and only
 * then parses pages. writeItem and readItem, like the stream settings in Save and Load, must stay
 * mirror images, because the body carries no field names or tags.
 */
#include "platform/report/ReportPages.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtCore/QtEndian>
#include <cmath>
#include <cstring>

// The snapshot file: a fixed header of 64 bytes, then the body (the title and the pages) written with QDataStream
// in its Qt 6.4 format, little-endian.
//   0-7   magic "CRVNDR\r\n"
//   8-9   format version (16-bit LE)
//   10-11 header size (16-bit LE, 64)
//   12-15 page count (32-bit LE)
//   16-23 body size in bytes (64-bit LE)
//   24-43 SHA-1 of the body
//   44-52 zero
//   53    collate, 54 duplex, 55-56 copies (see the header)
//   57-63 zero
// The checksum covers the body only, so the print-job bytes of the header can be changed in place.
namespace {

constexpr char kMagic[8] = {'C', 'R', 'V', 'N', 'D', 'R', '\r', '\n'};
constexpr uint16_t kVersion = 1;
constexpr int kHeaderSize = 64;
constexpr int kVersionOffset = 8;
constexpr int kHeaderSizeOffset = 10;
constexpr int kPageCountOffset = 12;
constexpr int kBodySizeOffset = 16;
constexpr int kHashOffset = 24;
constexpr int kHashSize = 20;
// A drawn item's byte size is never below this, so a page count the body cannot hold is refused before anything
// is allocated for it.
constexpr int kMinItemBytes = 48;

// Pins the encoding of strings and byte arrays; without it a stream uses the default of the Qt it
// was built with, and files could differ between builds.
QDataStream::Version streamVersion()
{
    return QDataStream::Qt_6_4;
}

// T is named at each call because it sets how many bytes are written: kHeaderSize is an int but
// takes two bytes in the header. The offset is not checked here, so Bytes must already reach
// Offset + sizeof(T).
template <class T> void put(QByteArray &Bytes, int Offset, T Value)
{
    qToLittleEndian<T>(Value, Bytes.data() + Offset);
}

template <class T> T get(const QByteArray &Bytes, int Offset)
{
    return qFromLittleEndian<T>(Bytes.constData() + Offset);
}

void writeFont(QDataStream &S, const TReportFont &F)
{
    // One bit per style, so bold and underlined text gives 1 + 4 = 5.
    uint8_t flags = (F.Bold ? 1 : 0) | (F.Italic ? 2 : 0) | (F.Underline ? 4 : 0);
    S << F.Name << F.Size << flags;
}

void writeItem(QDataStream &S, const TPageItem &I)
{
    // Kind and alignment are stored as their enumerator numbers, so renumbering either enum
    // changes the meaning of saved files.
    S << uint8_t(I.Kind) << I.Box.x() << I.Box.y() << I.Box.width() << I.Box.height();
    uint8_t flags = (I.WordWrap ? 1 : 0) | (I.Fill ? 2 : 0) | (I.KeepAspect ? 4 : 0);
    S << uint8_t(I.Align) << flags << I.Color << I.FillColor << I.LineWidth;
    switch (I.Kind) {
    case TPageItemKind::Text:
        S << I.Text;
        writeFont(S, I.Font);
        break;
    case TPageItemKind::Image:
        S << I.Image;
        break;
    case TPageItemKind::Line:
    case TPageItemKind::Rect:
        break;
    }
}

bool isFinite(double V)
{
    return std::isfinite(V);
}

// Reads what writeItem wrote; false when the bytes cannot be an item.
bool readItem(QDataStream &S, TPageItem &I)
{
    uint8_t kind = 0, align = 0, flags = 0;
    double x = 0, y = 0, w = 0, h = 0;
    S >> kind >> x >> y >> w >> h >> align >> flags >> I.Color >> I.FillColor >> I.LineWidth;
    if (S.status() != QDataStream::Ok) return false;
    // The range check comes before the casts below and relies on Image and Right being the last
    // enumerators; one added after them would be refused here.
    if (kind > uint8_t(TPageItemKind::Image) || align > uint8_t(TReportAlign::Right)) return false;
    if (!isFinite(x) || !isFinite(y) || !isFinite(w) || !isFinite(h) || !isFinite(I.LineWidth)) return false;
    I.Kind = TPageItemKind(kind);
    I.Align = TReportAlign(align);
    I.Box = QRectF(x, y, w, h);
    I.WordWrap = flags & 1;
    I.Fill = flags & 2;
    I.KeepAspect = flags & 4;
    switch (I.Kind) {
    case TPageItemKind::Text: {
        uint8_t fontFlags = 0;
        S >> I.Text >> I.Font.Name >> I.Font.Size >> fontFlags;
        if (!isFinite(I.Font.Size)) return false;
        I.Font.Bold = fontFlags & 1;
        I.Font.Italic = fontFlags & 2;
        I.Font.Underline = fontFlags & 4;
        break;
    }
    case TPageItemKind::Image:
        S >> I.Image;
        break;
    case TPageItemKind::Line:
    case TPageItemKind::Rect:
        break;
    }
    // Catches a text, font or image cut short, since the status test above ran before the content
    // was read.
    return S.status() == QDataStream::Ok;
}

// Always returns false, so Load can report and leave in one statement; Error may be null.
bool refuse(QString *Error, const QString &Why)
{
    if (Error) *Error = QStringLiteral("Файлът не е моментна снимка на справка или е повреден: %1").arg(Why);
    return false;
}

}   // namespace

QString ReportSnapshot::Extension()
{
    return QStringLiteral("ndr");
}

QByteArray ReportSnapshot::Save(const TReportDocument &Doc)
{
    QByteArray body;
    {
        // The block ends the stream's life before the body is measured and hashed below.
        QDataStream s(&body, QIODevice::WriteOnly);
        s.setVersion(streamVersion());
        s.setByteOrder(QDataStream::LittleEndian);
        s.setFloatingPointPrecision(QDataStream::DoublePrecision);
        s << Doc.Title;
        for (const TReportPage &page : Doc.Pages) {
            s << page.Width << page.Height << quint32(page.Items.size());
            for (const TPageItem &item : page.Items) writeItem(s, item);
        }
    }
    QByteArray out(kHeaderSize, '\0');
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    put<uint16_t>(out, kVersionOffset, kVersion);
    put<uint16_t>(out, kHeaderSizeOffset, kHeaderSize);
    put<uint32_t>(out, kPageCountOffset, uint32_t(Doc.Pages.size()));
    // Taken from the finished body, without the header: a 100-byte body makes a 164-byte file.
    put<uint64_t>(out, kBodySizeOffset, uint64_t(body.size()));
    const QByteArray hash = QCryptographicHash::hash(body, QCryptographicHash::Sha1);
    std::memcpy(out.data() + kHashOffset, hash.constData(), kHashSize);
    out[CollateOffset] = char(Doc.Collate ? 1 : 0);
    // On is 1, Off is 0 and any other setting 2; Load reads every value but 0 and 1 as Default.
    out[DuplexOffset] = char(Doc.Duplex == TReportDuplex::On ? 1 : Doc.Duplex == TReportDuplex::Off ? 0 : 2);
    put<uint16_t>(out, CopiesOffset, Doc.Copies);
    out.append(body);
    return out;
}

bool ReportSnapshot::Load(const QByteArray &Bytes, TReportDocument &Doc, QString *Error)
{
    // The size test must come first: the header reads below, up to the copies field, all rely on
    // 64 bytes being there.
    if (Bytes.size() < kHeaderSize || std::memcmp(Bytes.constData(), kMagic, sizeof kMagic) != 0)
        return refuse(Error, QStringLiteral("липсва заглавната част"));
    const uint16_t version = get<uint16_t>(Bytes, kVersionOffset);
    if (version == 0 || version > kVersion)
        return refuse(Error, QStringLiteral("непозната версия %1 на формата").arg(version));
    if (get<uint16_t>(Bytes, kHeaderSizeOffset) != kHeaderSize)
        return refuse(Error, QStringLiteral("грешен размер на заглавната част"));
    const uint64_t bodySize = get<uint64_t>(Bytes, kBodySizeOffset);
    // An exact match is required, so both a truncated file and one with bytes appended are
    // refused.
    if (bodySize != uint64_t(Bytes.size() - kHeaderSize))
        return refuse(Error, QStringLiteral("файлът е непълен или има излишни байтове"));
    const QByteArray body = Bytes.mid(kHeaderSize);
    const QByteArray hash = QCryptographicHash::hash(body, QCryptographicHash::Sha1);
    if (std::memcmp(hash.constData(), Bytes.constData() + kHashOffset, kHashSize) != 0)
        return refuse(Error, QStringLiteral("контролната сума не съвпада"));
    const uint32_t pageCount = get<uint32_t>(Bytes, kPageCountOffset);
    // A page takes at least 20 bytes: two 8-byte doubles and a 4-byte item count. A 100-byte body
    // can thus claim at most 5 pages. The product is 64-bit so that a huge count cannot wrap, and
    // the test guards the reserve below.
    if (uint64_t(pageCount) * 20 > bodySize) return refuse(Error, QStringLiteral("грешен брой страници"));

    // Filled separately and moved into Doc at the very end, so a refused file leaves the caller's
    // document as it was.
    TReportDocument doc;
    QDataStream s(body);
    s.setVersion(streamVersion());
    s.setByteOrder(QDataStream::LittleEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    s >> doc.Title;
    doc.Pages.reserve(pageCount);
    for (uint32_t p = 0; p < pageCount; ++p) {
        TReportPage page;
        quint32 items = 0;
        s >> page.Width >> page.Height >> items;
        if (s.status() != QDataStream::Ok || !isFinite(page.Width) || !isFinite(page.Height) || page.Width <= 0 ||
            page.Height <= 0)
            return refuse(Error, QStringLiteral("страница %1 е повредена").arg(p + 1));
        // Bounds the resize below: with a 4800-byte body, a page claiming more than 100 items is
        // refused before they are allocated.
        if (uint64_t(items) * kMinItemBytes > bodySize)
            return refuse(Error, QStringLiteral("страница %1 е повредена").arg(p + 1));
        page.Items.resize(items);
        for (TPageItem &item : page.Items)
            if (!readItem(s, item)) return refuse(Error, QStringLiteral("страница %1 е повредена").arg(p + 1));
        doc.Pages.push_back(std::move(page));
    }
    // The page count lies outside the checksum; one set too low leaves bytes unread and is caught
    // here, while one too high fails inside the loop.
    if (s.status() != QDataStream::Ok || !s.atEnd())
        return refuse(Error, QStringLiteral("излишни данни след страниците"));

    doc.Collate = Bytes[CollateOffset] != 0;
    const uint8_t duplex = uint8_t(Bytes[DuplexOffset]);
    doc.Duplex = duplex == 1 ? TReportDuplex::On : duplex == 0 ? TReportDuplex::Off : TReportDuplex::Default;
    // A stored count of 0 loads as one copy.
    doc.Copies = std::max<uint16_t>(1, get<uint16_t>(Bytes, CopiesOffset));
    Doc = std::move(doc);
    return true;
}
