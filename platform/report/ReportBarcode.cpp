#include "platform/report/ReportBarcode.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

#include <memory>
#include <zint.h>

namespace {

struct KindEntry {
    const char *Name;
    TBarcodeKind Kind;
    int Symbology;
    bool TwoD;
};

constexpr KindEntry kKinds[] = {
    {"code128", TBarcodeKind::Code128, BARCODE_CODE128, false},
    {"ean13", TBarcodeKind::Ean13, BARCODE_EANX, false},
    {"ean8", TBarcodeKind::Ean8, BARCODE_EANX, false},
    {"code39", TBarcodeKind::Code39, BARCODE_CODE39, false},
    {"qr", TBarcodeKind::Qr, BARCODE_QRCODE, true},
    {"datamatrix", TBarcodeKind::DataMatrix, BARCODE_DATAMATRIX, true},
};

const KindEntry &entryOf(TBarcodeKind kind)
{
    for (const KindEntry &k : kKinds)
        if (k.Kind == kind) return k;
    return kKinds[0];
}

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

}   // namespace

bool BarcodeKindFromName(const QString &Name, TBarcodeKind &Kind)
{
    for (const KindEntry &k : kKinds)
        if (Name.compare(QLatin1String(k.Name), Qt::CaseInsensitive) == 0) {
            Kind = k.Kind;
            return true;
        }
    return false;
}

QStringList BarcodeKindNames()
{
    QStringList l;
    for (const KindEntry &k : kKinds) l << QString::fromLatin1(k.Name);
    return l;
}

bool RenderBarcode(TBarcodeKind Kind, const QString &Data, bool ShowText, QByteArray &Png, QString &Error, int Scale)
{
    Png.clear();
    const KindEntry &k = entryOf(Kind);
    const QByteArray data = Data.toUtf8();
    if (data.isEmpty()) {
        Error = QStringLiteral("the code is empty");
        return false;
    }
    // EAN-13 takes 12 or 13 digits and EAN-8 7 or 8 (the last is the check digit, which must be right); the
    // library tells the two apart by length, so each kind keeps to its own.
    if (Kind == TBarcodeKind::Ean13 && data.size() != 12 && data.size() != 13) {
        Error = QStringLiteral("an EAN-13 code has 12 or 13 digits");
        return false;
    }
    if (Kind == TBarcodeKind::Ean8 && data.size() != 7 && data.size() != 8) {
        Error = QStringLiteral("an EAN-8 code has 7 or 8 digits");
        return false;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym) {
        Error = QStringLiteral("out of memory");
        return false;
    }
    sym->symbology = k.Symbology;
    // With the check digit given, the library checks it and keeps an EAN-8 an EAN-8.
    if ((Kind == TBarcodeKind::Ean13 && data.size() == 13) || (Kind == TBarcodeKind::Ean8 && data.size() == 8))
        sym->symbology = BARCODE_EANX_CHK;
    sym->input_mode = UNICODE_MODE;
    sym->scale = float(std::max(1, Scale)) / 2.0f;   // raster output draws a module as 2 pixels at scale 1
    sym->show_hrt = (ShowText && !k.TwoD) ? 1 : 0;
    sym->whitespace_width = k.TwoD ? 0 : 10;
    sym->whitespace_height = 0;
    if (k.TwoD) {
        sym->border_width = 4;   // the quiet zone
        sym->output_options = BARCODE_QUIET_ZONES;
    } else {
        sym->output_options = BARCODE_QUIET_ZONES;
    }
    const int rc = ZBarcode_Encode_and_Buffer(sym.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                              int(data.size()), 0);
    if (rc >= ZINT_ERROR) {
        Error = QString::fromUtf8(sym->errtxt);
        if (Error.isEmpty()) Error = QStringLiteral("the code cannot be encoded (%1)").arg(rc);
        return false;
    }
    if (!sym->bitmap || sym->bitmap_width <= 0 || sym->bitmap_height <= 0) {
        Error = QStringLiteral("the code gave no image");
        return false;
    }
    const int w = sym->bitmap_width, h = sym->bitmap_height;
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) memcpy(img.scanLine(y), sym->bitmap + size_t(y) * size_t(w) * 3, size_t(w) * 3);
    // Black and white only: a one-bit image keeps the PNG small (a report may hold thousands of codes).
    const QImage mono = img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    QBuffer buf(&Png);
    buf.open(QIODevice::WriteOnly);
    if (!mono.save(&buf, "PNG", 50)) {
        Png.clear();
        Error = QStringLiteral("the code's image cannot be written");
        return false;
    }
    Error.clear();
    return true;
}
