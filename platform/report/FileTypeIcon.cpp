#include "platform/report/FileTypeIcon.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>

namespace {

// The colour of a type's family: pictures green, texts blue, documents red, archives orange, others grey.
QColor familyColor(const QMimeType &mime)
{
    const QString name = mime.name();
    if (name.startsWith(QLatin1String("image/"))) return QColor(0x2e, 0x7d, 0x32);
    if (name.startsWith(QLatin1String("text/"))) return QColor(0x15, 0x65, 0xc0);
    if (name == QLatin1String("application/pdf") || name.contains(QLatin1String("document")) ||
        name.contains(QLatin1String("msword")) || name.contains(QLatin1String("spreadsheet")) ||
        name.contains(QLatin1String("ms-excel")))
        return QColor(0xc6, 0x28, 0x28);
    if (name.contains(QLatin1String("zip")) || name.contains(QLatin1String("compressed")) ||
        name.contains(QLatin1String("archive")) || name.contains(QLatin1String("tar")))
        return QColor(0xef, 0x6c, 0x00);
    return QColor(0x61, 0x61, 0x61);
}

// A page with a folded corner and a band in the family's colour.
QImage drawnIcon(const QMimeType &mime)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QPolygon page({QPoint(2, 0), QPoint(10, 0), QPoint(14, 4), QPoint(14, 15), QPoint(2, 15)});
    p.setPen(QColor(0x42, 0x42, 0x42));
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.drawLine(10, 0, 10, 4);
    p.drawLine(10, 4, 14, 4);
    p.fillRect(QRect(4, 8, 9, 5), familyColor(mime));
    return image;
}

// An icon file holding the one 32-bit image (BGRA rows bottom-up, then an all-clear AND mask), written here byte
// for byte: the same picture gives the same bytes, and nothing but the picture goes into them.
QByteArray icoBytes(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const int pixelBytes = w * h * 4, maskBytes = ((w + 31) / 32) * 4 * h;
    const int dataSize = 40 + pixelBytes + maskBytes;
    QByteArray out;
    out.reserve(22 + dataSize);
    auto le16 = [&out](int v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto le32 = [&le16](int v) {
        le16(v & 0xffff);
        le16((v >> 16) & 0xffff);
    };
    le16(0), le16(1), le16(1);   // an icon file of one image
    out.append(char(w & 0xff)).append(char(h & 0xff)).append('\0').append('\0');
    le16(1), le16(32), le32(dataSize), le32(22);
    le32(40), le32(w), le32(2 * h), le16(1), le16(32), le32(0), le32(pixelBytes + maskBytes);
    le32(0), le32(0), le32(0), le32(0);
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            out.append(char(qBlue(line[x])))
                .append(char(qGreen(line[x])))
                .append(char(qRed(line[x])))
                .append(char(qAlpha(line[x])));
    }
    out.append(QByteArray(maskBytes, '\0'));
    return out;
}

}   // namespace

QByteArray FileTypeIconIco(const QString &FileName, const QByteArray &Content)
{
    const QMimeDatabase db;
    const QMimeType mime = Content.isEmpty() ? db.mimeTypeForFile(FileName, QMimeDatabase::MatchExtension)
                                             : db.mimeTypeForFileNameAndData(FileName, Content);
    QImage image;
    // The desktop's icon of the type, when a theme has one (only with a running application).
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QIcon icon = QIcon::fromTheme(mime.iconName());
        if (icon.isNull()) icon = QIcon::fromTheme(mime.genericIconName());
        if (!icon.isNull()) image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    if (image.isNull() || image.width() != 16) image = drawnIcon(mime);
    return icoBytes(image);
}

bool IsReadableIco(const QByteArray &Bytes)
{
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    return !reader.read().isNull();
}
