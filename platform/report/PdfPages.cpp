/*
 * Turns a PDF into a report document by rendering its pages one by one to PNG pictures, each
 * filling a report page of the same physical size. The checks run from cheap to costly: file,
 * signature, parsing, password, page count, then the rendering itself. Pages gather in a local
 * document that is moved to the caller only after the last one succeeded, so a failure halfway
 * through leaves the caller's document as it was.
 */
#include "platform/report/PdfPages.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <poppler-qt6.h>

namespace PdfPages {

namespace {
// Poppler's own diagnostics of a damaged file would go to the program's output; the caller gets one message.
void quiet(const QString &, const QVariant &) {}
}   // namespace

bool Load(const QString &FileName, TReportDocument &Doc, QString *Error, double Dpi)
{
    const QString name = QFileInfo(FileName).fileName();
    // Returning the result of this lambda both fills the optional message and ends Load with
    // false.
    auto fail = [&](const QString &why) {
        if (Error) *Error = QStringLiteral("Файлът \"%1\" не може да бъде показан: %2").arg(name, why);
        return false;
    };
    QFile file(FileName);
    if (!file.exists()) return fail(QStringLiteral("няма такъв файл."));
    if (file.size() > MaxFileSize) return fail(QStringLiteral("файлът е по-голям от %1 MB.").arg(MaxFileSize >> 20));
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF-")) return fail(QStringLiteral("файлът не е PDF документ."));
    // A function-local static runs its initializer once, so the handler is installed on the first
    // call that gets this far; the comma operator only supplies the value true.
    static const bool quieted = (Poppler::setDebugErrorFunction(quiet, QVariant()), true);
    Q_UNUSED(quieted);
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes);
    if (!pdf) return fail(QStringLiteral("PDF документът е повреден."));
    if (pdf->isLocked()) return fail(QStringLiteral("PDF документът е защитен с парола."));
    const int count = pdf->numPages();
    if (count < 1) return fail(QStringLiteral("PDF документът няма страници."));
    if (count > MaxPages) return fail(QStringLiteral("PDF документът има повече от %1 страници.").arg(MaxPages));
    pdf->setRenderHint(Poppler::Document::Antialiasing);
    pdf->setRenderHint(Poppler::Document::TextAntialiasing);

    TReportDocument doc;
    doc.Title = name;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Poppler::Page> page = pdf->page(i);
        if (!page) return fail(QStringLiteral("страница %1 не може да бъде прочетена.").arg(i + 1));
        const QSizeF points = page->pageSizeF();   // 1/72 inch
        if (points.width() <= 0 || points.height() <= 0)
            return fail(QStringLiteral("страница %1 няма размер.").arg(i + 1));
        // The resolution sets only the pixel count: a page 595 points wide gives about 1240 pixels
        // at 150 dpi.
        const QImage image = page->renderToImage(Dpi, Dpi);
        if (image.isNull()) return fail(QStringLiteral("страница %1 не може да бъде изобразена.").arg(i + 1));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return fail(QStringLiteral("страница %1 не може да бъде изобразена.").arg(i + 1));
        TReportPage out;
        // Points become inches here, independent of Dpi: 595 points are about 8.26 inches.
        out.Width = points.width() / 72.0;
        out.Height = points.height() / 72.0;
        TPageItem item;
        item.Kind = TPageItemKind::Image;
        item.Box = QRectF(0, 0, out.Width, out.Height);
        item.Image = png;
        item.KeepAspect = true;
        out.Items.push_back(std::move(item));
        doc.Pages.push_back(std::move(out));
    }
    Doc = std::move(doc);
    return true;
}

}   // namespace PdfPages
