/*
 * Writes a sample report as PDF, HTML and plain text and checks the resulting files. sample lays
 * out two pages through TBaseReport, which fills the document it was given. Tests that use
 * ReportRenderers() by index rely on 0 being PDF, 1 HTML and 2 text, an order the first test pins
 * down. PDF files are examined through helpers such as PdfText and PdfFonts, the other two are
 * read back as UTF-8.
 */
#include "platform/report/RvSystem.h"

#include "PdfTools.h"
#include "platform/report/ReportBase.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

namespace ReportRenderersTestUnit {

// Gives empty bytes when the file cannot be opened, so a missing file shows up as a failed
// comparison in the caller.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two pages: texts placed out of reading order, a table cell with lines, fonts of several families.
TReportDocument sample()
{
    TReportDocument doc;
    doc.Title = QStringLiteral("Проба & <тест>");
    TBaseReport r(doc);
    r.SetFont(QStringLiteral("Arial"), 10);
    r.NewLine();
    r.PrintLeft(QStringLiteral("дясно"), 5.0);   // drawn before the left text of the same line
    r.PrintLeft(QStringLiteral("ляво"), 0.5);
    r.NewLine();
    r.SetFont(QStringLiteral("Courier New"), 10);
    r.SetTab(0.5, TTabJustify::Right, 1.5, 3, 15, 10);
    r.PrintTab(QStringLiteral("1 234,50"));
    r.SetFont(QStringLiteral("Times New Roman"), 12);
    // Added last but placed near the top of the page, so it comes first in reading order. The tags
    // and the entity are literal characters that must reach each output as text.
    r.TextAt(QRectF(0.5, 0.2, 7, 0.2), QStringLiteral("Заглавие <b>&amp;</b>"), TReportAlign::Center);
    r.NewPage();
    r.SetFont(QStringLiteral("Arial"), 10);
    r.PrintLeft(QStringLiteral("Втора страница"), 0.5);
    r.PrintFooter(QStringLiteral("Page: 2"), TTabJustify::Right);
    return doc;
}

TEST(ReportRenderers, ListsPdfHtmlAndTextInThatOrder)
{
    const auto &list = ReportRenderers();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Filter, QStringLiteral("PDF файлове (*.pdf)|*.pdf"));
    EXPECT_TRUE(list[1].Filter.endsWith(QStringLiteral("|*.html")));
    EXPECT_TRUE(list[2].Filter.endsWith(QStringLiteral("|*.txt")));
    for (const auto &r : list) EXPECT_TRUE(bool(r.Write));
}

TEST(ReportRenderers, PdfEmbedsItsFontsAndKeepsTheCyrillicText)
{
    auto folder = MakeTestFolder(QStringLiteral("render-pdf"));
    const QString file = folder->filePath(QStringLiteral("sample.pdf"));
    QString error;
    ASSERT_TRUE(ReportRenderers()[0].Write(sample(), file, error)) << error.toStdString();
    EXPECT_EQ(PdfPageCount(file), 2);

    const QStringList fonts = PdfFonts(file);
    ASSERT_FALSE(fonts.isEmpty());
    bool sans = false, mono = false;
    for (const QString &line : fonts) {
        // name type encoding emb sub uni object ID: every font embedded
        const QStringList cols = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 7) << line.toStdString();
        // Counted from the end because a type such as CID TrueType contains a space. The object ID
        // takes two columns, so going backwards come generation, number, uni, sub and then emb as
        // the fifth.
        EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << line.toStdString();
        // DejaVuSans is also the start of DejaVuSansMono, so without the second condition a mono
        // font alone would satisfy the sans check.
        sans |= line.contains(QStringLiteral("DejaVuSans")) && !line.contains(QStringLiteral("Mono"));
        mono |= line.contains(QStringLiteral("DejaVuSansMono"));
    }
    EXPECT_TRUE(sans);
    EXPECT_TRUE(mono);   // Courier New stands in as DejaVu Sans Mono

    const QStringList pages = PdfText(file).split(u'\f');
    // A form feed after the last page would leave an extra empty piece, so only a minimum of two
    // is required.
    ASSERT_GE(pages.size(), 2);
    const QString first = pages[0];
    EXPECT_TRUE(first.contains(QStringLiteral("Заглавие <b>&amp;</b>")));
    EXPECT_TRUE(first.contains(QStringLiteral("1 234,50")));
    // The right-hand text was drawn first, at 5.0 inches, and the left-hand one second, at 0.5.
    // The match shows that the extracted text follows position and not drawing order.
    const QRegularExpression sameLine(QStringLiteral("ляво\\s+дясно"));
    EXPECT_TRUE(sameLine.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Втора страница")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page: 2")));
    EXPECT_FALSE(first.contains(QStringLiteral("Втора страница")));
}

TEST(ReportRenderers, PdfTextKeepsPlainLettersWhereAFontHasLigatures)
{
    auto folder = MakeTestFolder(QStringLiteral("render-ligatures"));
    const QString file = folder->filePath(QStringLiteral("letters.pdf"));
    TReportDocument doc;
    {
        TBaseReport r(doc);
        for (const char *family : {"Arial", "Times New Roman", "Courier New"}) {
            r.SetFont(QString::fromLatin1(family), 11);
            r.NewLine();
            r.PrintLeft(QStringLiteral("office fluffy affine official"), 0.5);
        }
    }
    QString error;
    ASSERT_TRUE(ReportRenderers()[0].Write(doc, file, error)) << error.toStdString();
    const QString text = PdfText(file);
    // One full line is expected for each family. U+FB00 to U+FB04 are the single characters for
    // ff, fi, fl, ffi and ffl, and any of them in the extracted text would defeat a search for
    // words such as "office".
    EXPECT_EQ(text.count(QStringLiteral("office fluffy affine official")), 3) << text.toStdString();
    for (const QChar ligature : {QChar(0xFB00), QChar(0xFB01), QChar(0xFB02), QChar(0xFB03), QChar(0xFB04)})
        EXPECT_FALSE(text.contains(ligature)) << text.toStdString();
}

TEST(ReportRenderers, PdfPagesKeepTheirOrientation)
{
    TReportDocument doc;
    doc.Pages.resize(2);
    doc.Pages[1].Width = 11.69;
    doc.Pages[1].Height = 8.27;
    for (auto &page : doc.Pages) {
        TPageItem t;
        t.Box = QRectF(1, 1, 3, 0.3);
        t.Text = QStringLiteral("x");
        page.Items.push_back(t);
    }
    auto folder = MakeTestFolder(QStringLiteral("render-orient"));
    const QString file = folder->filePath(QStringLiteral("o.pdf"));
    QString error;
    ASSERT_TRUE(WriteReportFile(doc, file, error)) << error.toStdString();
    // Given a page range, pdfinfo prints a size line for each page. Without one it would report a
    // single size and the second page would go unchecked.
    const QString info =
        RunTool(QStringLiteral("pdfinfo"),
                {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("2"), file});
    const QRegularExpression size(QStringLiteral("Page\\s+(\\d) size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    auto it = size.globalMatch(info);
    std::vector<std::pair<double, double>> sizes;
    while (it.hasNext()) {
        const auto m = it.next();
        sizes.emplace_back(m.captured(2).toDouble(), m.captured(3).toDouble());
    }
    ASSERT_EQ(sizes.size(), 2u) << info.toStdString();
    // PDF sizes are in points, 72 to the inch: 8.27 inches is 595.44 and 11.69 is 841.68. The
    // slack takes in rounding to whole points.
    EXPECT_NEAR(sizes[0].first, 8.27 * 72, 1.5);
    EXPECT_NEAR(sizes[0].second, 11.69 * 72, 1.5);
    EXPECT_NEAR(sizes[1].first, 11.69 * 72, 1.5);
    EXPECT_NEAR(sizes[1].second, 8.27 * 72, 1.5);
}

TEST(ReportRenderers, TextGivesEachPagesLinesInReadingOrderSeparatedByFormFeeds)
{
    auto folder = MakeTestFolder(QStringLiteral("render-txt"));
    const QString file = folder->filePath(QStringLiteral("s.txt"));
    QString error;
    ASSERT_TRUE(ReportRenderers()[2].Write(sample(), file, error)) << error.toStdString();
    const QString text = QString::fromUtf8(readAll(file));
    // Texts on one line are joined by a space, each line ends with a newline, and the form feed
    // stands between the pages but not after the last.
    EXPECT_EQ(text, QStringLiteral("Заглавие <b>&amp;</b>\nляво дясно\n1 234,50\n\fВтора страница\nPage: 2\n"));
}

TEST(ReportRenderers, HtmlPlacesTheTextsAbsolutelyAndEscapesThem)
{
    auto folder = MakeTestFolder(QStringLiteral("render-html"));
    const QString file = folder->filePath(QStringLiteral("s.html"));
    QString error;
    ASSERT_TRUE(ReportRenderers()[1].Write(sample(), file, error)) << error.toStdString();
    const QString html = QString::fromUtf8(readAll(file));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Проба &amp; &lt;тест&gt;</title>")));
    // The ampersand of the entity already in the text is escaped as well, so a browser shows the
    // text as written instead of a bare ampersand.
    EXPECT_TRUE(html.contains(QStringLiteral("Заглавие &lt;b&gt;&amp;amp;&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_EQ(html.count(QStringLiteral("class=\"p\"")), 2);
    EXPECT_LT(html.indexOf(QStringLiteral("ляво")), html.indexOf(QStringLiteral("Втора страница")));
    EXPECT_TRUE(html.contains(QStringLiteral("left:0.5000in;")));
    EXPECT_EQ(html.count(QStringLiteral("<line ")), 4);   // the cell's box
}

TEST(ReportRenderers, AnEmptyDocumentWritesNoFile)
{
    auto folder = MakeTestFolder(QStringLiteral("render-empty"));
    for (const auto &r : ReportRenderers()) {
        // section takes the part after the bar and mid drops the star, so a filter ending in
        // "|*.pdf" gives the file name e.pdf.
        const QString file = folder->filePath(QStringLiteral("e") + r.Filter.section(u'|', 1).mid(1));
        QString error;
        // A snapshot may have no pages, but writing such a document out is an error and must not
        // leave an empty file behind.
        EXPECT_FALSE(r.Write(TReportDocument(), file, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(file));
    }
}

}   // namespace ReportRenderersTestUnit
