/*
 * Draws small pages onto an image in memory and checks the pixels that come out. paint turns a
 * page into an image, and the tests then compare two images, take the bounding box of the ink with
 * inked, or read single pixels. Expected positions follow from a 2 x 1 inch page, so an inch value
 * times 100 gives the pixel at scale 1. Text checks allow a few pixels of slack, because glyph
 * edges do not land exactly on the box.
 */
#include "platform/report/ReportPaint.h"

#include "platform/report/ReportFonts.h"
#include "testkit/Print.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace ReportPaintTestUnit {

// A page of 2 x 1 inches drawn at 100 pixels an inch.
constexpr int kDpi = 100;

TReportPage smallPage()
{
    TReportPage page;
    page.Width = 2;
    page.Height = 1;
    return page;
}

QImage paint(const TReportPage &page, double scale = 1.0)
{
    QImage image(int(page.Width * kDpi * scale), int(page.Height * kDpi * scale), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the fill is needed. White is also what inked takes for
    // no ink.
    image.fill(Qt::white);
    QPainter p(&image);
    // The target covers the whole image, so the scale reaches the drawing code only through the
    // image size: at scale 2 the small page becomes 400 x 200 pixels.
    PaintReportPage(p, page, QRectF(0, 0, image.width(), image.height()));
    p.end();
    return image;
}

TPageItem textItem(const QString &text, const QRectF &box, const QString &family = QStringLiteral("DejaVu Sans"))
{
    TPageItem item;
    item.Kind = TPageItemKind::Text;
    item.Text = text;
    item.Box = box;
    item.Font.Name = family;
    item.Font.Size = 14;
    return item;
}

// The bounding box of the pixels that are not white (an empty rect when there are none).
QRect inked(const QImage &image)
{
    // Uniting with a null rectangle gives the other one unchanged, so the first inked pixel needs
    // no special case.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) r |= QRect(x, y, 1, 1);
    return r;
}

TEST(ReportPaint, MissingFamiliesDrawAsDejaVu)
{
    const struct {
        const char *name;
        const char *drawnAs;
    } cases[] = {
        {"DejaVu Sans", "DejaVu Sans"},
        {"DejaVu Serif", "DejaVu Serif"},
        {"No Such Family 123", "DejaVu Sans"},
        {"", "DejaVu Sans"},
        {"Corvan Courier Missing", "DejaVu Sans Mono"},
        {"Missing Mono", "DejaVu Sans Mono"},
        {"Consolas Missing", "DejaVu Sans Mono"},
    };
    // In this table the missing names with Courier, Mono or Consolas in them fall back to DejaVu
    // Sans Mono and the rest to DejaVu Sans. An empty name counts as missing.
    for (const auto &c : cases)
        EXPECT_EQ(ReportFontFamily(QString::fromUtf8(c.name)), QString::fromUtf8(c.drawnAs)) << c.name;

    // A missing family is drawn exactly as its stand-in.
    TReportPage a = smallPage(), b = smallPage();
    a.Items.push_back(
        textItem(QStringLiteral("Фактура 12"), QRectF(0.1, 0.1, 1.8, 0.5), QStringLiteral("Missing Face")));
    b.Items.push_back(
        textItem(QStringLiteral("Фактура 12"), QRectF(0.1, 0.1, 1.8, 0.5), QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(paint(a), paint(b));
    TReportPage mono = smallPage();
    mono.Items.push_back(
        textItem(QStringLiteral("Фактура 12"), QRectF(0.1, 0.1, 1.8, 0.5), QStringLiteral("DejaVu Sans Mono")));
    // Gives the equality above its meaning: if the family made no visible difference, or nothing
    // were drawn, equal images would prove nothing.
    EXPECT_NE(paint(a), paint(mono));
}

TEST(ReportPaint, TextIsClippedToItsBox)
{
    TReportPage page = smallPage();
    const QRectF box(0.5, 0.3, 0.4, 0.4);
    page.Items.push_back(textItem(QStringLiteral("Много дълъг текст, който не се събира"), box));
    const QRect ink = inked(paint(page));
    ASSERT_FALSE(ink.isEmpty());
    // The same box in pixels, each inch value times 100. The check adds one pixel on each side for
    // smoothed glyph edges.
    const QRect boxPx(50, 30, 40, 40);
    EXPECT_TRUE(boxPx.adjusted(-1, -1, 1, 1).contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_GE(ink.width(), 36);   // the box is filled to its right edge
}

TEST(ReportPaint, AlignmentPlacesTheTextInItsBox)
{
    const QRectF box(0.1, 0.1, 1.8, 0.8);
    int lefts[3];
    const TReportAlign aligns[] = {TReportAlign::Left, TReportAlign::Center, TReportAlign::Right};
    for (int i = 0; i < 3; ++i) {
        TReportPage page = smallPage();
        TPageItem item = textItem(QStringLiteral("ABC"), box);
        item.Align = aligns[i];
        page.Items.push_back(item);
        const QRect ink = inked(paint(page));
        ASSERT_FALSE(ink.isEmpty());
        lefts[i] = ink.left();
        if (aligns[i] == TReportAlign::Right) {
            // The box runs from pixel 10 to 190, and QRect::right() is the last column inside,
            // hence 189. The middle is (10 + 190) / 2 = 100.
            EXPECT_NEAR(ink.right(), 189, 3);
        } else if (aligns[i] == TReportAlign::Center) {
            EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 100, 3);
        }
        EXPECT_NEAR((ink.top() + ink.bottom()) / 2.0, 50, 4);   // vertically centred in the tall box
    }
    EXPECT_NEAR(lefts[0], 10, 2);
    EXPECT_LT(lefts[0], lefts[1]);
    EXPECT_LT(lefts[1], lefts[2]);
}

TEST(ReportPaint, ShapesAndPicturesScaleWithTheTarget)
{
    TReportPage page = smallPage();
    TPageItem fill;
    fill.Kind = TPageItemKind::Rect;
    fill.Box = QRectF(0.2, 0.2, 0.4, 0.4);
    fill.Fill = true;
    fill.FillColor = 0xff00ff00;
    fill.LineWidth = 0;
    page.Items.push_back(fill);
    TPageItem line;
    line.Kind = TPageItemKind::Line;
    line.Box = QRectF(QPointF(1.0, 0.1), QPointF(1.0, 0.9));
    line.LineWidth = 2.0;
    line.Color = 0xff0000ff;
    page.Items.push_back(line);
    QImage red(4, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    red.save(&buf, "PNG");
    TPageItem picture;
    picture.Kind = TPageItemKind::Image;
    picture.Box = QRectF(1.2, 0.1, 0.6, 0.8);   // a 2:1 picture in a 3:4 box: centred vertically
    picture.Image = png;
    page.Items.push_back(picture);
    TPageItem broken = picture;
    broken.Image = QByteArray("not a picture");
    broken.Box = QRectF(0.1, 0.7, 0.2, 0.2);
    page.Items.push_back(broken);
    // A picture of a kind pages do not hold (here a PPM, which Qt could read) is not decoded either.
    TPageItem foreign = broken;
    foreign.Box = QRectF(0.7, 0.7, 0.2, 0.2);
    QByteArray xpm;
    QBuffer xpmBuf(&xpm);
    xpmBuf.open(QIODevice::WriteOnly);
    // Stops the test if Qt cannot write PPM here, since an empty buffer would draw nothing for the
    // wrong reason.
    ASSERT_TRUE(red.save(&xpmBuf, "PPM"));
    foreign.Image = xpm;
    page.Items.push_back(foreign);

    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage image = paint(page, scale);
        // Takes positions in page inches, so the same expectations serve both scales.
        auto at = [&](double x, double y) { return image.pixel(int(x * kDpi * scale), int(y * kDpi * scale)); };
        EXPECT_EQ(at(0.4, 0.4), qRgb(0, 255, 0));
        EXPECT_EQ(at(0.15, 0.4), qRgb(255, 255, 255));
        EXPECT_EQ(at(1.0, 0.5), qRgb(0, 0, 255));
        // The 2:1 picture fills the 0.6 inch width and is then 0.3 inch high, so in the box from
        // 0.1 to 0.9 it covers 0.35 to 0.65. The point at 0.5 is red and the one at 0.2 is still
        // white.
        EXPECT_EQ(at(1.5, 0.5), qRgb(255, 0, 0));
        EXPECT_EQ(at(1.5, 0.2), qRgb(255, 255, 255));   // above the kept aspect
        EXPECT_EQ(at(0.2, 0.8), qRgb(255, 255, 255));   // the unreadable picture draws nothing
        EXPECT_EQ(at(0.8, 0.8), qRgb(255, 255, 255));   // nor the one of a foreign kind
    }
}

}   // namespace ReportPaintTestUnit
