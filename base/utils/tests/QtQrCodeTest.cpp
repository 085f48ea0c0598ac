// QR code pictures: the bitmap GenerateQRCodeToStream draws is read back as an image and decoded by zbarimg.
#include "base/utils/uCorvanUtils.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace QtQrCodeTestUnit {

constexpr int kModule = 10;

// The text zbarimg reads from the picture, laid on a white page with a quiet zone of four modules.
QString decode(const QImage &code, const QString &folder)
{
    const int margin = 4 * kModule;
    QImage page(code.width() + 2 * margin, code.height() + 2 * margin, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int y = 0; y < code.height(); ++y)
        for (int x = 0; x < code.width(); ++x) page.setPixel(x + margin, y + margin, code.pixel(x, y));
    const QString file = folder + QStringLiteral("/code.png");
    if (!page.save(file, "PNG")) return QStringLiteral("<not saved>");
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    if (!p.waitForFinished(30000)) return QStringLiteral("<zbarimg did not finish>");
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);   // the byte-order mark the code carries
    return text;
}

TEST(QrCode, PictureDecodesBackToItsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cases[] = {
        QStringLiteral("https://corvan.example/doc?id=42"),
        QString::fromUtf8("Фактура № 0000001234 от 31.01.2024, сума 1 234,56 лв."),
        QString::fromUtf8("Ж"),
        QString::fromUtf8("Ред\nс нов ред и \"кавички\""),
        QString::fromUtf8("дълъг текст ").repeated(60),
    };
    for (const QString &text : cases) {
        const QByteArray bmp = GenerateQRCodeToStream(text);
        ASSERT_FALSE(bmp.isEmpty()) << text.toStdString();
        ASSERT_TRUE(bmp.startsWith("BM"));
        const QImage image = QImage::fromData(bmp, "BMP");
        ASSERT_FALSE(image.isNull()) << text.toStdString();
        // Square, whole modules of 10 x 10 pixels (21 + 4k modules a side), only black and white, and no quiet
        // zone: the finder pattern's dark corner is the first pixel.
        EXPECT_EQ(image.width(), image.height());
        EXPECT_EQ(image.width() % kModule, 0);
        EXPECT_EQ((image.width() / kModule - 21) % 4, 0);
        EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(image.width() - 1, 0), qRgb(0, 0, 0));
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 3) {
                const QRgb c = image.pixel(x, y);
                ASSERT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255));
                // Every pixel of a module has the module's colour.
                ASSERT_EQ(c, image.pixel(x - x % kModule, y - y % kModule));
            }
        EXPECT_EQ(decode(image, dir.path()), text);
    }
}

TEST(QrCode, EmptyOrTooLongTextGivesNoPicture)
{
    EXPECT_TRUE(GenerateQRCodeToStream(QString()).isEmpty());
    // A QR code holds at most 2953 bytes; Cyrillic letters take two bytes each in UTF-8.
    EXPECT_TRUE(GenerateQRCodeToStream(QString(1500, QChar(0x0416))).isEmpty());
    EXPECT_TRUE(GenerateQRCodeToStream(QString(3000, QLatin1Char('a'))).isEmpty());
    EXPECT_FALSE(GenerateQRCodeToStream(QString(1400, QChar(0x0416))).isEmpty());
}

}   // namespace QtQrCodeTestUnit
