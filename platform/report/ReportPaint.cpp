#include "platform/report/ReportPaint.h"

#include "platform/report/ReportFonts.h"

#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QTextLayout>
#include <QtGui/QTextOption>

#include <optional>

// Pages are drawn in a coordinate system of tenths of a point (1/720 inch) laid over the target rectangle, so
// fonts, lines and boxes keep their proportions on every device: a screen at any zoom, a printer, a PDF.
namespace {

constexpr double kUnitsPerInch = 720.0;
constexpr double kUnitsPerPoint = 10.0;

QRectF toUnits(const QRectF &Inches)
{
    return QRectF(Inches.x() * kUnitsPerInch, Inches.y() * kUnitsPerInch, Inches.width() * kUnitsPerInch,
                  Inches.height() * kUnitsPerInch);
}

QColor argb(uint32_t Value)
{
    return QColor::fromRgba(Value);
}

// The font of the last text drawn: pages set the same font for many texts in a row.
struct TFontCache {
    bool valid = false;
    TReportFont font;
    QFont qfont;
    std::optional<QFontMetricsF> metrics;
};

void drawText(QPainter &P, const TPageItem &I, TFontCache &Cache)
{
    const QRectF box = toUnits(I.Box).normalized();
    if (I.Text.isEmpty() || box.width() <= 0 || box.height() <= 0) return;
    if (!Cache.valid || !(Cache.font == I.Font)) {
        Cache.font = I.Font;
        Cache.qfont = ReportQFont(I.Font, kUnitsPerPoint);
        Cache.metrics.emplace(Cache.qfont);
        Cache.valid = true;
    }
    if (P.font() != Cache.qfont) P.setFont(Cache.qfont);
    P.setPen(argb(I.Color));
    const QFontMetricsF &fm = *Cache.metrics;
    int flags = I.Align == TReportAlign::Center ? Qt::AlignHCenter
        : I.Align == TReportAlign::Right        ? Qt::AlignRight
                                                : Qt::AlignLeft;
    flags |= box.height() > fm.height() ? Qt::AlignVCenter : Qt::AlignTop;
    if (I.WordWrap) flags |= Qt::TextWordWrap;
    // Clipping costs a clip path per item in a PDF: only a text that does not fit its box is clipped.
    const QRectF needed =
        I.WordWrap ? fm.boundingRect(box, flags, I.Text) : QRectF(0, 0, fm.horizontalAdvance(I.Text), fm.height());
    const bool clip = needed.width() > box.width() + 0.5 || needed.height() > box.height() + 0.5;
    if (clip) {
        P.save();
        P.setClipRect(box, Qt::IntersectClip);
    }
    P.drawText(box, flags, I.Text);
    if (clip) P.restore();
}

void drawLine(QPainter &P, const TPageItem &I)
{
    QPen pen(argb(I.Color));
    pen.setWidthF(std::max(0.0, I.LineWidth) * kUnitsPerPoint);
    pen.setCapStyle(Qt::FlatCap);
    P.setPen(pen);
    const QRectF b = toUnits(I.Box);
    P.drawLine(b.topLeft(), b.bottomRight());
}

void drawRect(QPainter &P, const TPageItem &I)
{
    const QRectF b = toUnits(I.Box).normalized();
    if (I.Fill) P.fillRect(b, argb(I.FillColor));
    if (I.LineWidth > 0) {
        QPen pen(argb(I.Color));
        pen.setWidthF(I.LineWidth * kUnitsPerPoint);
        pen.setJoinStyle(Qt::MiterJoin);
        P.setPen(pen);
        P.setBrush(Qt::NoBrush);
        P.drawRect(b);
    }
}

void drawImage(QPainter &P, const TPageItem &I)
{
    // Only the picture kinds a page holds are decoded (bytes from a snapshot file are outside input); an unreadable
    // picture draws nothing.
    const char *format = I.Image.startsWith("\x89PNG\r\n\x1a\n") ? "PNG"
        : I.Image.startsWith("\xff\xd8\xff")                     ? "JPEG"
        : I.Image.startsWith("BM")                               ? "BMP"
                                                                 : nullptr;
    QImage image;
    if (!format || !image.loadFromData(I.Image, format) || image.isNull()) return;
    QRectF b = toUnits(I.Box).normalized();
    if (I.KeepAspect && image.width() > 0 && image.height() > 0) {
        const QSizeF fitted = QSizeF(image.size()).scaled(b.size(), Qt::KeepAspectRatio);
        b = QRectF(b.x() + (b.width() - fitted.width()) / 2, b.y() + (b.height() - fitted.height()) / 2, fitted.width(),
                   fitted.height());
    }
    P.drawImage(b, image);
}

bool isFixedPitchName(const QString &Name)
{
    static const char *const kFixed[] = {"courier",        "mono",     "consolas", "fixed",
                                         "lucida console", "terminal", "fixedsys", "typewriter"};
    const QString lower = Name.toLower();
    for (const char *f : kFixed)
        if (lower.contains(QLatin1String(f))) return true;
    return false;
}

}   // namespace

QString ReportFontFamily(const QString &Name)
{
    static QMutex lock;
    static QSet<QString> installed;
    static bool loaded = false;
    {
        QMutexLocker guard(&lock);
        if (!loaded) {
            for (const QString &family : QFontDatabase::families()) installed.insert(family.toLower());
            loaded = true;
        }
        if (!Name.isEmpty() && installed.contains(Name.toLower())) return Name;
    }
    return isFixedPitchName(Name) ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans");
}

QFont ReportQFont(const TReportFont &Font, double UnitsPerPoint)
{
    QFont f(ReportFontFamily(Font.Name));
    f.setPixelSize(std::max(1, int(std::lround(Font.Size * UnitsPerPoint))));
    f.setBold(Font.Bold);
    f.setItalic(Font.Italic);
    f.setUnderline(Font.Underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // Every character is its own glyph: no ligature ("fi" stays two letters in a PDF's text and its search).
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

void PaintReportPage(QPainter &Painter, const TReportPage &Page, const QRectF &Target)
{
    if (Page.Width <= 0 || Page.Height <= 0 || Target.isEmpty()) return;
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, true);
    Painter.setRenderHint(QPainter::TextAntialiasing, true);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    Painter.translate(Target.topLeft());
    Painter.scale(Target.width() / (Page.Width * kUnitsPerInch), Target.height() / (Page.Height * kUnitsPerInch));
    TFontCache fonts;
    for (const TPageItem &item : Page.Items) {
        switch (item.Kind) {
        case TPageItemKind::Text:
            drawText(Painter, item, fonts);
            break;
        case TPageItemKind::Line:
            drawLine(Painter, item);
            break;
        case TPageItemKind::Rect:
            drawRect(Painter, item);
            break;
        case TPageItemKind::Image:
            drawImage(Painter, item);
            break;
        }
    }
    Painter.restore();
}
