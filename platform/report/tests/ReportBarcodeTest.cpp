/*
 * Takes barcodes on a round trip: a symbology name becomes a kind, RenderBarcode turns the kind
 * and the data into PNG bytes, and DecodeBarcodes reads the picture back for comparison with the
 * expected text. A second test gives data that does not fit its symbology and expects a reason and
 * an empty picture instead. Both tests resolve the name first, because rendering takes the kind
 * and not the name.
 */
#include "platform/report/ReportBarcode.h"

#include "FormTestData.h"

#include <QtGui/QImage>
#include <gtest/gtest.h>

namespace ReportBarcodeTestUnit {

struct GoodCode {
    const char *Symbology;
    const char *Data;
    const char *Decoded;   // what a reader gets back (EAN-13 from 12 digits gains its check digit)
};

TEST(ReportBarcode, RenderedCodesDecodeToTheirData)
{
    const GoodCode cases[] = {
        {"code128", "CORVAN-12345/x", "CORVAN-12345/x"},
        {"ean13", "4006381333931", "4006381333931"},
        {"ean13", "400638133393", "4006381333931"},
        {"ean8", "96385074", "96385074"},
        {"code39", "ABC-123", "ABC-123"},
        {"qr", "https://example.org/doc?id=42", "https://example.org/doc?id=42"},
        {"QR", "Фактура № 1001", "Фактура № 1001"},
    };
    int n = 0;
    for (const GoodCode &c : cases) {
        SCOPED_TRACE(c.Data);
        TBarcodeKind kind;
        ASSERT_TRUE(BarcodeKindFromName(QString::fromLatin1(c.Symbology), kind));
        QByteArray png;
        QString error;
        ASSERT_TRUE(RenderBarcode(kind, QString::fromUtf8(c.Data), true, png, error)) << error.toStdString();
        QImage img;
        ASSERT_TRUE(img.loadFromData(png, "PNG"));
        EXPECT_GT(img.width(), 20);
        // The counter gives each decode a name of its own, good1 to good7.
        const QStringList decoded = DecodeBarcodes(png, QStringLiteral("good%1").arg(++n));
        EXPECT_EQ(decoded, QStringList{QString::fromUtf8(c.Decoded)});
    }
}

TEST(ReportBarcode, CodesASymbologyCannotHoldAreRefusedWithTheReason)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ean13", "4006381333932"},   // wrong check digit
        {"ean13", "40063813339A1"}, {"ean13", "123"}, {"ean8", "1234567890123"}, {"code39", "abc~"}, {"code128", ""},
    };
    for (const auto &[sym, data] : cases) {
        SCOPED_TRACE(data);
        TBarcodeKind kind;
        ASSERT_TRUE(BarcodeKindFromName(QString::fromLatin1(sym), kind));
        // Starts non-empty so that the emptiness check below proves a refused call clears the
        // buffer, not merely that it writes nothing to it.
        QByteArray png = "stale";
        QString error;
        EXPECT_FALSE(RenderBarcode(kind, QString::fromUtf8(data), true, png, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(png.isEmpty());
    }
    TBarcodeKind kind;
    EXPECT_FALSE(BarcodeKindFromName(QStringLiteral("pdf417x"), kind));
}

}   // namespace ReportBarcodeTestUnit
