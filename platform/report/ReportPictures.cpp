/*
 * Turns encoded picture bytes into a QImage in memory to test, measure or re-encode them, and
 * draws a substitute PNG in the same form.
 */
#include "platform/report/ReportPictures.h"

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

bool PictureDecodes(const QByteArray &Bytes, QSize *Size)
{
    const QImage img = QImage::fromData(Bytes);
    if (Size) *Size = img.isNull() ? QSize() : img.size();
    return !img.isNull();
}

QByteArray PicturePlaceholder(int Width, int Height)
{
    // A QImage of zero size is null and cannot be painted, so each side is at least one pixel.
    QImage img(qMax(1, Width), qMax(1, Height), QImage::Format_RGB32);
    img.fill(QColor(0xee, 0xee, 0xee));
    QPainter p(&img);
    p.setPen(QColor(0x99, 0x99, 0x99));
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    p.drawLine(0, 0, img.width() - 1, img.height() - 1);
    p.drawLine(0, img.height() - 1, img.width() - 1, 0);
    p.end();
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

bool SavePictureAs(const QByteArray &Bytes, const QString &FileName, const char *Format)
{
    const QImage img = QImage::fromData(Bytes);
    return !img.isNull() && img.save(FileName, Format);
}
