/*
 * Checks that a report document survives being saved to bytes and loaded back, and that bytes
 * which are not a whole, undamaged snapshot are refused. everyKind builds the shared sample and
 * expectSameItems compares two documents field by field, so a new field has to be added to both to
 * be covered. The header tests read and write single bytes at the published offsets, which pins
 * the layout as well as the round trip. The refusal tests spoil a good snapshot of the sample or
 * pass unrelated bytes.
 */
#include "platform/report/ReportPages.h"

#include "testkit/Print.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace ReportPagesTestUnit {

// One item of every kind with every field away from its default, on two pages of different sizes.
TReportDocument everyKind()
{
    TReportDocument doc;
    doc.Title = QStringLiteral("Справка за продажби");
    doc.Copies = 7;
    doc.Collate = false;
    doc.Duplex = TReportDuplex::On;

    TReportPage first;
    TPageItem text;
    text.Kind = TPageItemKind::Text;
    text.Box = QRectF(0.5, 0.75, 3.25, 0.2);
    text.Text = QStringLiteral("Клиент: „Бор“ ООД\tред 2");
    text.Font = TReportFont{QStringLiteral("Arial"), 11.5, true, true, true};
    text.Align = TReportAlign::Right;
    text.WordWrap = true;
    text.Color = 0xff102030;
    first.Items.push_back(text);

    TPageItem line;
    line.Kind = TPageItemKind::Line;
    // A line keeps its two end points as opposite corners of the box, so this one is 7.9 wide and
    // 0 high. Dropping empty boxes would lose it.
    line.Box = QRectF(QPointF(0.1, 1.0), QPointF(8.0, 1.0));
    line.LineWidth = 1.25;
    line.Color = 0x80ff0000;
    first.Items.push_back(line);

    TPageItem rect;
    rect.Kind = TPageItemKind::Rect;
    rect.Box = QRectF(1, 2, 3, 4);
    rect.Fill = true;
    rect.FillColor = 0xffdddddd;
    rect.LineWidth = 0;
    first.Items.push_back(rect);
    doc.Pages.push_back(first);

    TReportPage second;
    second.Width = 11.69;
    second.Height = 8.27;
    TPageItem image;
    image.Kind = TPageItemKind::Image;
    image.Box = QRectF(0.2, 0.3, 1.5, 0.5);
    // The explicit length is 8 signature bytes plus 21 characters of text. It need not be a real
    // picture, because the round trip only has to carry the bytes.
    image.Image = QByteArray("\x89PNG\r\n\x1a\n not really a picture", 29);
    image.KeepAspect = false;
    second.Items.push_back(image);
    doc.Pages.push_back(second);
    doc.Pages.push_back(TReportPage{});   // an empty page stays a page
    return doc;
}

// Leaves out Copies, Collate and Duplex, which the caller has to check. The size checks are fatal
// because the loops index both documents with the same counters. A fatal failure leaves only this
// function, so the calling test goes on.
void expectSameItems(const TReportDocument &a, const TReportDocument &b)
{
    EXPECT_EQ(a.Title, b.Title);
    ASSERT_EQ(a.Pages.size(), b.Pages.size());
    for (size_t p = 0; p < a.Pages.size(); ++p) {
        EXPECT_EQ(a.Pages[p].Width, b.Pages[p].Width);
        EXPECT_EQ(a.Pages[p].Height, b.Pages[p].Height);
        ASSERT_EQ(a.Pages[p].Items.size(), b.Pages[p].Items.size()) << "page " << p;
        for (size_t i = 0; i < a.Pages[p].Items.size(); ++i) {
            const TPageItem &x = a.Pages[p].Items[i], &y = b.Pages[p].Items[i];
            SCOPED_TRACE(testing::Message() << "page " << p << " item " << i);
            EXPECT_EQ(x.Kind, y.Kind);
            EXPECT_EQ(x.Box, y.Box);
            EXPECT_EQ(x.Text, y.Text);
            EXPECT_EQ(x.Font, y.Font);
            EXPECT_EQ(x.Align, y.Align);
            EXPECT_EQ(x.WordWrap, y.WordWrap);
            EXPECT_EQ(x.Color, y.Color);
            EXPECT_EQ(x.FillColor, y.FillColor);
            EXPECT_EQ(x.Fill, y.Fill);
            EXPECT_EQ(x.LineWidth, y.LineWidth);
            EXPECT_EQ(x.Image, y.Image);
            EXPECT_EQ(x.KeepAspect, y.KeepAspect);
        }
    }
}

TEST(ReportSnapshot, RoundTripKeepsEveryItemKindAndTheJobSettings)
{
    const TReportDocument doc = everyKind();
    const QByteArray bytes = ReportSnapshot::Save(doc);
    TReportDocument back;
    QString error;
    ASSERT_TRUE(ReportSnapshot::Load(bytes, back, &error)) << error.toStdString();
    expectSameItems(doc, back);
    EXPECT_EQ(back.Copies, 7);
    EXPECT_FALSE(back.Collate);
    EXPECT_EQ(back.Duplex, TReportDuplex::On);
    EXPECT_EQ(ReportSnapshot::Save(back), bytes);   // saving what was loaded gives the same bytes
}

// The duplex bytes are spelled out as numbers and not cast from the enum, so a reordered
// TReportDuplex that changed the stored form would fail here. Copies takes two bytes, low byte
// first: 3 is stored as 03 00 and 65535, the largest value, as ff ff.
TEST(ReportSnapshot, HeaderOffsetsHoldCopiesCollateAndDuplex)
{
    TReportDocument doc = everyKind();
    const struct {
        uint16_t copies;
        bool collate;
        TReportDuplex duplex;
        uint8_t duplexByte;
    } cases[] = {
        {1, true, TReportDuplex::Off, 0},
        {3, false, TReportDuplex::On, 1},
        {65535, true, TReportDuplex::Default, 2},
    };
    for (const auto &c : cases) {
        doc.Copies = c.copies;
        doc.Collate = c.collate;
        doc.Duplex = c.duplex;
        const QByteArray bytes = ReportSnapshot::Save(doc);
        EXPECT_EQ(uint8_t(bytes[ReportSnapshot::CollateOffset]), c.collate ? 1 : 0);
        EXPECT_EQ(uint8_t(bytes[ReportSnapshot::DuplexOffset]), c.duplexByte);
        EXPECT_EQ(qFromLittleEndian<uint16_t>(bytes.constData() + ReportSnapshot::CopiesOffset), c.copies);
    }
}

// Nothing else in the snapshot is adjusted after the patch, so Load has to accept changes at these
// three offsets. Putting them under an integrity check would break this.
TEST(ReportSnapshot, BytesChangedAtTheOffsetsReachTheLoadedDocument)
{
    QByteArray bytes = ReportSnapshot::Save(everyKind());
    const struct {
        uint8_t collate, duplex;
        uint16_t copies;
        bool wantCollate;
        TReportDuplex wantDuplex;
        uint16_t wantCopies;
    } cases[] = {
        {1, 0, 3, true, TReportDuplex::Off, 3},
        {0, 1, 12, false, TReportDuplex::On, 12},
        {5, 7, 258, true, TReportDuplex::Default, 258},   // any other duplex byte: the printer's default
        {0, 255, 0, false, TReportDuplex::Default, 1},    // no copies means one
    };
    // Each round overwrites all four bytes, so nothing carries over from the case before. 258 is
    // stored as 02 01 and would come back as 2 if only the low byte were read.
    for (const auto &c : cases) {
        bytes[ReportSnapshot::CollateOffset] = char(c.collate);
        bytes[ReportSnapshot::DuplexOffset] = char(c.duplex);
        qToLittleEndian<uint16_t>(c.copies, bytes.data() + ReportSnapshot::CopiesOffset);
        TReportDocument back;
        QString error;
        ASSERT_TRUE(ReportSnapshot::Load(bytes, back, &error)) << error.toStdString();
        EXPECT_EQ(back.Collate, c.wantCollate);
        EXPECT_EQ(back.Duplex, c.wantDuplex);
        EXPECT_EQ(back.Copies, c.wantCopies);
        EXPECT_EQ(back.Pages.size(), 3u);
    }
}

TEST(ReportSnapshot, DamagedOrForeignBytesAreRefusedAndLeaveTheDocumentAlone)
{
    const QByteArray good = ReportSnapshot::Save(everyKind());
    // Qt detaches a copied byte array at its first write, so good stays intact while the variants
    // are made from it.
    QByteArray flippedBody = good;
    flippedBody[good.size() - 3] = char(flippedBody[good.size() - 3] ^ 0x40);
    QByteArray newerVersion = good;
    newerVersion[8] = char(99);
    QByteArray morePages = good;
    // The sample has three pages, so a count of 4 promises one more than the bytes hold. The
    // offset 12 is written out here and in the next variant, and both must follow if the field
    // moves.
    qToLittleEndian<uint32_t>(4, morePages.data() + 12);
    QByteArray hugePages = good;
    // A loader that reserved room for this many pages before checking the count would ask for a
    // huge amount of memory.
    qToLittleEndian<uint32_t>(0x7fffffff, hugePages.data() + 12);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text file", QByteArray("Just some text that is long enough to pass the header size check.........")},
        {"pdf",
         QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n").leftJustified(200, ' ')},
        {"header only", good.left(64)},
        {"truncated", good.left(good.size() - 10)},
        {"appended", good + QByteArray("xx")},
        {"flipped body byte", flippedBody},
        {"newer version", newerVersion},
        {"page count beyond the body", morePages},
        {"absurd page count", hugePages},
    };
    for (const auto &c : cases) {
        TReportDocument doc;
        doc.Title = QStringLiteral("kept");
        QString error;
        EXPECT_FALSE(ReportSnapshot::Load(c.bytes, doc, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(doc.Title, QStringLiteral("kept")) << c.name;
        EXPECT_TRUE(doc.Pages.empty()) << c.name;
    }
}

// Cuts at every length from 0 to one byte short, so cuts inside a value are tried as well as those
// between values. Load is called without the error argument, which must stay optional.
TEST(ReportSnapshot, EveryTruncationOfAValidSnapshotIsRefused)
{
    const QByteArray good = ReportSnapshot::Save(everyKind());
    for (int n = 0; n < good.size(); ++n) {
        TReportDocument doc;
        EXPECT_FALSE(ReportSnapshot::Load(good.left(n), doc)) << n;
    }
}

TEST(ReportSnapshot, NoPagesIsAValidSnapshot)
{
    TReportDocument doc;
    TReportDocument back;
    // Two pages are put in first, so the empty result shows that Load replaces old content instead
    // of adding to it.
    back.Pages.resize(2);
    ASSERT_TRUE(ReportSnapshot::Load(ReportSnapshot::Save(doc), back));
    EXPECT_TRUE(back.Pages.empty());
    EXPECT_EQ(ReportSnapshot::Extension(), QStringLiteral("ndr"));
}

}   // namespace ReportPagesTestUnit
