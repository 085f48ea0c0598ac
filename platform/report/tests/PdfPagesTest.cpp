// PDF files read into report pages: a PDF the engine wrote comes back page by page at its page sizes, with what
// was drawn where it was drawn; files that are no readable PDF are refused with a message and leave the document
// as it was.
#include "platform/report/PdfPages.h"

#include "platform/report/RvSystem.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace PdfPagesTestUnit {

void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Page 1: A4 portrait with a black square in its top left inch; page 2: A5 landscape, blank.
TReportDocument twoPages()
{
    TReportDocument doc;
    TReportPage a4;
    TPageItem square;
    square.Kind = TPageItemKind::Rect;
    square.Box = QRectF(0.0, 0.0, 1.0, 1.0);
    square.Fill = true;
    square.FillColor = 0xff000000;
    a4.Items.push_back(square);
    doc.Pages.push_back(a4);
    TReportPage a5;
    a5.Width = 8.27;
    a5.Height = 5.83;
    TPageItem text;
    text.Box = QRectF(1, 1, 3, 0.5);
    text.Text = QStringLiteral("Товарителница");
    a5.Items.push_back(text);
    doc.Pages.push_back(a5);
    return doc;
}

TEST(PdfPagesTest, APdfComesBackPageByPageAtItsSizesWithWhatWasDrawn)
{
    const auto dir = MakeTestFolder(QStringLiteral("pdfpages"));
    const QString file = QDir(dir->path()).filePath(QStringLiteral("товарителница.pdf"));
    QString error;
    ASSERT_TRUE(WriteReportFile(twoPages(), file, error)) << error.toStdString();

    TReportDocument doc;
    ASSERT_TRUE(PdfPages::Load(file, doc, &error, 72.0)) << error.toStdString();
    EXPECT_EQ(doc.Title, QStringLiteral("товарителница.pdf"));
    ASSERT_EQ(doc.Pages.size(), 2u);
    EXPECT_NEAR(doc.Pages[0].Width, 8.27, 0.02);
    EXPECT_NEAR(doc.Pages[0].Height, 11.69, 0.02);
    EXPECT_NEAR(doc.Pages[1].Width, 8.27, 0.02);
    EXPECT_NEAR(doc.Pages[1].Height, 5.83, 0.02);
    for (const TReportPage &page : doc.Pages) {
        ASSERT_EQ(page.Items.size(), 1u);
        EXPECT_EQ(page.Items[0].Kind, TPageItemKind::Image);
        EXPECT_EQ(page.Items[0].Box, QRectF(0, 0, page.Width, page.Height));
    }
    // At 72 dpi one inch is 72 pixels: the square is black inside its inch and the page white beyond it.
    const QImage first = QImage::fromData(doc.Pages[0].Items[0].Image, "PNG");
    ASSERT_FALSE(first.isNull());
    EXPECT_NEAR(first.width(), 595, 2);
    EXPECT_NEAR(first.height(), 842, 2);
    EXPECT_EQ(QColor(first.pixel(36, 36)), QColor(Qt::black));
    EXPECT_EQ(QColor(first.pixel(144, 144)), QColor(Qt::white));
    const QImage second = QImage::fromData(doc.Pages[1].Items[0].Image, "PNG");
    EXPECT_EQ(QColor(second.pixel(36, 36)), QColor(Qt::white));
}

TEST(PdfPagesTest, AFileThatIsNoReadablePdfIsRefusedWithAMessageAndTheDocumentKept)
{
    const auto dir = MakeTestFolder(QStringLiteral("pdfpages-bad"));
    const QString good = QDir(dir->path()).filePath(QStringLiteral("good.pdf"));
    QString error;
    ASSERT_TRUE(WriteReportFile(twoPages(), good, error));
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray bytes = g.readAll();

    struct Case {
        const char *name;
        QByteArray bytes;   // null: no file at all
        const char *said;
    };
    const Case cases[] = {
        {"missing.pdf", QByteArray(), "няма такъв файл"},
        {"empty.pdf", QByteArray(""), "не е PDF документ"},
        {"page.html", QByteArray("<html><body>404</body></html>"), "не е PDF документ"},
        {"cut.pdf", bytes.left(40), "повреден"},
        {"noPages.pdf", QByteArray("%PDF-1.4\n%%EOF\n"), "повреден"},
    };
    for (const Case &c : cases) {
        const QString file = QDir(dir->path()).filePath(QString::fromLatin1(c.name));
        if (!c.bytes.isNull()) writeBytes(file, c.bytes);
        TReportDocument doc;
        doc.Title = QStringLiteral("kept");
        error.clear();
        EXPECT_FALSE(PdfPages::Load(file, doc, &error)) << c.name;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.name))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.said))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(doc.Title, QStringLiteral("kept"));
        EXPECT_TRUE(doc.Pages.empty());
    }
}

}   // namespace PdfPagesTestUnit
