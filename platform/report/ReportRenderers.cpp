// The file renderers: PDF (QPdfWriter, fonts embedded), HTML and plain text, and the snapshot file. Every file is
// written through QSaveFile: a temporary file in the target folder renamed over the target at the end, so a
// failure leaves no partial file and an existing file whole.
#include "platform/report/ReportPaint.h"
#include "platform/report/RvSystem.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <algorithm>

namespace {

QString cannotWrite(const QString &FileName, const QString &Why)
{
    return QStringLiteral("Файлът \"%1\" не може да бъде записан: %2").arg(QDir::toNativeSeparators(FileName), Why);
}

// An empty name is caught first to give its own message. On failure the caller must return without
// writing, as Error is already set.
bool openTarget(QSaveFile &File, QString &Error)
{
    if (File.fileName().isEmpty()) {
        Error = QStringLiteral("Не е посочено име на файл за справката.");
        return false;
    }
    if (!File.open(QIODevice::WriteOnly)) {
        Error = cannotWrite(File.fileName(), File.errorString());
        return false;
    }
    return true;
}

// The target is replaced only here. QSaveFile remembers an earlier write error and then makes
// commit fail, which also covers writers that do not check each write, such as the PDF one.
bool commitTarget(QSaveFile &File, QString &Error)
{
    if (!File.commit()) {
        Error = cannotWrite(File.fileName(), File.errorString());
        return false;
    }
    return true;
}

bool writeBytes(const QString &FileName, const QByteArray &Bytes, QString &Error)
{
    QSaveFile file(FileName);
    if (!openTarget(file, Error)) return false;
    // A short count or -1 both mean failure. The message is built before cancelWriting, while the
    // file still holds the error of the write.
    if (file.write(Bytes) != Bytes.size()) {
        Error = cannotWrite(FileName, file.errorString());
        file.cancelWriting();
        return false;
    }
    return commitTarget(file, Error);
}

bool hasPages(const TReportDocument &Doc, QString &Error)
{
    if (!Doc.Pages.empty()) return true;
    Error = QStringLiteral("Справката няма нито една страница.");
    return false;
}

// QPageLayout swaps width and height itself for Landscape, so the size is always handed over in
// portrait form. A page of 11.69 x 8.27 goes in as 8.27 x 11.69 plus Landscape and comes out wide
// again.
void setPdfPage(QPdfWriter &Writer, const TReportPage &Page)
{
    const bool landscape = Page.Width > Page.Height;
    const QSizeF size = landscape ? QSizeF(Page.Height, Page.Width) : QSizeF(Page.Width, Page.Height);
    Writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
}

bool writePdf(const TReportDocument &Doc, const QString &FileName, QString &Error)
{
    // Checked before the file is opened, so an empty report creates nothing, and Pages.front()
    // below has a page to return.
    if (!hasPages(Doc, Error)) return false;
    QSaveFile file(FileName);
    if (!openTarget(file, Error)) return false;
    {
        // The writer lives in its own block so that it is gone before commitTarget closes the file
        // it writes to.
        QPdfWriter writer(&file);
        // 720 dots per inch equals the unit PaintReportPage draws in, so its scale stays close to
        // 1: a page 8.27 inches wide is about 5954 dots.
        writer.setResolution(720);
        writer.setTitle(Doc.Title);
        writer.setCreator(QStringLiteral("Corvan"));
        // The first page's layout must be in place before begin, which starts that page. Later
        // pages get theirs just before newPage, because a layout set on the writer takes effect
        // with the next page started.
        setPdfPage(writer, Doc.Pages.front());
        QPainter painter;
        if (!painter.begin(&writer)) {
            Error = cannotWrite(FileName, QStringLiteral("PDF файлът не може да бъде започнат"));
            file.cancelWriting();
            return false;
        }
        for (size_t i = 0; i < Doc.Pages.size(); ++i) {
            if (i > 0) {
                setPdfPage(writer, Doc.Pages[i]);
                writer.newPage();
            }
            // The layout has no margins, so width and height cover the whole sheet. They are read
            // again for each page because sizes may differ within one report.
            PaintReportPage(painter, Doc.Pages[i], QRectF(0, 0, writer.width(), writer.height()));
        }
        // Ending the painter makes the writer finish the PDF, so it has to happen before the
        // commit.
        painter.end();
    }
    return commitTarget(file, Error);
}

// The texts of a page in reading order: texts whose boxes overlap by half a line form one line, left to right.
QStringList pageLines(const TReportPage &Page)
{
    std::vector<const TPageItem *> texts;
    for (const TPageItem &item : Page.Items)
        if (item.Kind == TPageItemKind::Text && !item.Text.isEmpty()) texts.push_back(&item);
    // Sorting by vertical centre puts texts of different heights on one line next to each other.
    // The sort is stable, so equal centres keep the order of Items.
    std::stable_sort(texts.begin(), texts.end(), [](const TPageItem *a, const TPageItem *b) {
        return a->Box.normalized().center().y() < b->Box.normalized().center().y();
    });
    QStringList lines;
    size_t i = 0;
    while (i < texts.size()) {
        const QRectF first = texts[i]->Box.normalized();
        // The limit comes from the line's first text alone, so a slowly falling row of texts
        // cannot chain into one line. A box from 1.00 to 1.20 has its centre at 1.10 and its limit
        // at 1.20: a centre at 1.15 joins, one at 1.25 starts a new line. The least height of 0.02
        // keeps the limit below the first text's own centre, so j moves on even for a flat box and
        // the outer loop ends.
        const double limit = first.center().y() + std::max(first.height(), 0.02) / 2;
        size_t j = i;
        while (j < texts.size() && texts[j]->Box.normalized().center().y() < limit) ++j;
        std::vector<const TPageItem *> line(texts.begin() + i, texts.begin() + j);
        std::stable_sort(line.begin(), line.end(),
                         [](const TPageItem *a, const TPageItem *b) { return a->Box.left() < b->Box.left(); });
        QStringList parts;
        for (const TPageItem *t : line) parts << t->Text;
        lines << parts.join(u' ');
        i = j;
    }
    return lines;
}

bool writeText(const TReportDocument &Doc, const QString &FileName, QString &Error)
{
    if (!hasPages(Doc, Error)) return false;
    QStringList pages;
    // Two pages with the texts a and b give "a\n\fb\n". A page without texts still adds its
    // newline and so keeps its place between the form feeds.
    for (const TReportPage &page : Doc.Pages) pages << pageLines(page).join(u'\n') + u'\n';
    return writeBytes(FileName, pages.join(u'\f').toUtf8(), Error);
}

// CSS wants alpha as a fraction from 0 to 1: 0x80ff0000 becomes rgba(255,0,0,0.502).
QString cssColor(uint32_t Argb)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg((Argb >> 16) & 0xff)
        .arg((Argb >> 8) & 0xff)
        .arg(Argb & 0xff)
        .arg(double((Argb >> 24) & 0xff) / 255.0, 0, 'f', 3);
}

// QString::number ignores the locale, so the decimal separator is the point CSS needs: 8.27 gives
// "8.2700in".
QString inches(double V)
{
    return QString::number(V, 'f', 4) + QStringLiteral("in");
}

// CSS rejects negative sizes, so the box is normalized first: left 3 with width -2 is placed at
// left 1 with width 2.
QString placed(const QRectF &Box)
{
    const QRectF b = Box.normalized();
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(inches(b.left()), inches(b.top()), inches(b.width()), inches(b.height()));
}

QString htmlItem(const TPageItem &I)
{
    switch (I.Kind) {
    case TPageItemKind::Text: {
        const char *align = I.Align == TReportAlign::Center ? "center"
            : I.Align == TReportAlign::Right                ? "right"
                                                            : "left";
        QString family = I.Font.Name;
        // The name goes inside a quoted CSS string within a quoted attribute, so everything but
        // word characters, spaces and hyphens is removed. A quote left in would end the string
        // early.
        family.remove(QRegularExpression(QStringLiteral("[^\\w \\-]")));
        QString style = placed(I.Box) + QStringLiteral("font-family:'") + family + QStringLiteral("';font-size:") +
            QString::number(I.Font.Size) + QStringLiteral("pt;color:") + cssColor(I.Color) +
            QStringLiteral(";text-align:") + QLatin1String(align) + u';';
        if (I.Font.Bold) style += QStringLiteral("font-weight:bold;");
        if (I.Font.Italic) style += QStringLiteral("font-style:italic;");
        if (I.Font.Underline) style += QStringLiteral("text-decoration:underline;");
        // Without word wrap the text must stay on one line, and runs of spaces keep their width
        // instead of collapsing to one.
        if (!I.WordWrap) style += QStringLiteral("white-space:pre;");
        // Both values go through one arg call, which fills the markers in a single pass. With two
        // chained calls a "%2" inside the style would be taken for a marker.
        return QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>").arg(style, I.Text.toHtmlEscaped());
    }
    case TPageItemKind::Line:
        // The page's lines are drawn by one SVG over the whole page (htmlLines).
        return QString();
    case TPageItemKind::Rect: {
        // The border counts as part of the box. Otherwise a frame of 2 pt would make the rectangle
        // 4 pt wider and higher than the item.
        QString style = placed(I.Box) + QStringLiteral("box-sizing:border-box;");
        if (I.Fill) style += QStringLiteral("background:%1;").arg(cssColor(I.FillColor));
        if (I.LineWidth > 0) style += QStringLiteral("border:%1pt solid %2;").arg(I.LineWidth).arg(cssColor(I.Color));
        return QStringLiteral("<div class=\"r\" style=\"%1\"></div>").arg(style);
    }
    case TPageItemKind::Image: {
        QString style =
            placed(I.Box) + (I.KeepAspect ? QStringLiteral("object-fit:contain;") : QStringLiteral("object-fit:fill;"));
        // The item stores no picture type, so it is read from the leading bytes. The picture then
        // goes into the page as a data URL, which keeps the HTML a single file.
        const char *type = I.Image.startsWith("\x89PNG") ? "image/png"
            : I.Image.startsWith("\xff\xd8")             ? "image/jpeg"
            : I.Image.startsWith("BM")                   ? "image/bmp"
                                                         : "application/octet-stream";
        return QStringLiteral("<img class=\"i\" style=\"%1\" src=\"data:%2;base64,%3\" alt=\"\">")
            .arg(style, QLatin1String(type), QString::fromLatin1(I.Image.toBase64()));
    }
    }
    return QString();
}

// Line ends are taken from the box as it stands, not normalized. A line from (3,1) to (1,2) would
// otherwise turn into the opposite diagonal, from (1,1) to (3,2).
QString htmlLines(const TReportPage &Page)
{
    QString svg;
    for (const TPageItem &I : Page.Items) {
        if (I.Kind != TPageItemKind::Line) continue;
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6pt\"/>\n")
                   .arg(inches(I.Box.left()), inches(I.Box.top()), inches(I.Box.right()), inches(I.Box.bottom()),
                        cssColor(I.Color), QString::number(I.LineWidth));
    }
    return svg.isEmpty() ? svg : QStringLiteral("<svg class=\"l\">\n") + svg + QStringLiteral("</svg>\n");
}

bool writeHtml(const TReportDocument &Doc, const QString &FileName, QString &Error)
{
    if (!hasPages(Doc, Error)) return false;
    // Only %1 is a marker for arg here: the percent signs in the style rules are followed by a
    // semicolon, not a digit. The class p is positioned, so the items' left and top count from
    // their own page's corner.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n<style>\n"
                                  "body{background:#888;margin:0;padding:0.2in}\n"
                                  ".p{position:relative;background:#fff;margin:0 auto 0.2in auto;overflow:hidden}\n"
                                  ".t,.r,.i{position:absolute;margin:0;padding:0;overflow:hidden;line-height:1.2}\n"
                                  ".t{display:flex;align-items:center}\n"
                                  ".l{position:absolute;left:0;top:0;width:100%;height:100%;overflow:visible}\n"
                                  "</style></head><body>\n")
                       .arg(Doc.Title.toHtmlEscaped());
    for (size_t i = 0; i < Doc.Pages.size(); ++i) {
        const TReportPage &page = Doc.Pages[i];
        html += QStringLiteral("<div class=\"p\" id=\"page%1\" style=\"width:%2;height:%3\">\n")
                    .arg(i + 1)
                    .arg(inches(page.Width), inches(page.Height));
        for (const TPageItem &item : page.Items)
            if (item.Kind != TPageItemKind::Line) html += htmlItem(item) + u'\n';
        // The SVG follows the other elements, so lines are drawn over them wherever they stood in
        // Items.
        html += htmlLines(page);
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body></html>\n");
    return writeBytes(FileName, html.toUtf8(), Error);
}

// The only writer without a page check: a document with no pages goes to Save as it is.
bool writeSnapshot(const TReportDocument &Doc, const QString &FileName, QString &Error)
{
    return writeBytes(FileName, ReportSnapshot::Save(Doc), Error);
}

}   // namespace

// Each entry pairs a dialog filter with its writer. WriteReportFile takes the extension from the
// part after the bar, so that part must stay a single "*.ext" pattern in lower case.
const std::vector<TReportRenderer> &ReportRenderers()
{
    static const std::vector<TReportRenderer> renderers = {
        {QStringLiteral("PDF файлове (*.pdf)|*.pdf"), writePdf},
        {QStringLiteral("HTML файлове (*.html)|*.html"), writeHtml},
        {QStringLiteral("Текстови файлове (*.txt)|*.txt"), writeText},
    };
    return renderers;
}

bool WriteReportFile(const TReportDocument &Doc, const QString &FileName, QString &Error)
{
    // Only what follows the last dot counts, in any case: "a.b.PDF" gives "pdf". A name without an
    // extension matches no entry and ends in the error below.
    const QString ext = QFileInfo(FileName).suffix().toLower();
    // Snapshot and "htm" files are handled before the table, since it has no entry for either.
    if (ext == ReportSnapshot::Extension()) return writeSnapshot(Doc, FileName, Error);
    if (ext == QLatin1String("htm")) return writeHtml(Doc, FileName, Error);
    for (const TReportRenderer &r : ReportRenderers()) {
        const QString pattern = r.Filter.section(u'|', 1);
        if (pattern == QStringLiteral("*.") + ext) return r.Write(Doc, FileName, Error);
    }
    Error = QStringLiteral("Справката не може да бъде записана във файл \"%1\": непознат вид файл (познати са .pdf, "
                           ".html, .txt и .ndr).")
                .arg(QDir::toNativeSeparators(FileName));
    return false;
}
