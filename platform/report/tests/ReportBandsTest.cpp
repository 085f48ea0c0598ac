/*
 * Runs print forms written as JSON through RunReport and compares the finished pages with figures
 * worked out independently in the tests. Each test loads a definition, fills a small in-memory
 * dataset, and inspects the texts, boxes and images of the resulting document; barcodes are read
 * back with an external decoder. The sales form, its dataset and the run helper are shared by
 * several tests, while the fault, sum and label tests bring their own forms. The fixture holds the
 * clock still, so printed dates can be compared as fixed text.
 */
#include "platform/report/ReportBands.h"

#include "FormTestData.h"
#include "platform/report/ReportPaint.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace ReportBandsTestUnit {

// Inches per millimetre: forms give their measures in millimetres while page item boxes are in
// inches, so 10 mm becomes about 0.394.
constexpr double kMm = 1 / 25.4;

// The encoded bytes are returned rather than the image, because the tests compare and embed the
// PNG itself.
QByteArray pngOf(int w, int h, QRgb color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A sales list: page header and footer ("n/N"), a title with a barcode, groups by category with a repeated
// header (showing its group's count before the records are known), the group's sum in its footer, and a summary
// with the report's sum, count and a logo.
QByteArray salesForm(const QByteArray &logo)
{
    // The only placeholder in the form is the logo's %1. Base64 text needs no escaping inside a
    // JSON string, so it can be put in directly.
    return QStringLiteral(R"({
  "format": "corvan-print-form", "version": 1, "name": "Sales",
  "reports": [{
    "name": "List", "description": "dscMaster;cdsMaster##dscDetail;cdsDetail",
    "page": {"size": "A4", "margins": [10, 10, 10, 10]},
    "bands": [
      {"kind": "pageHeader", "height": 10, "elements": [
        {"kind": "text", "name": "Heading", "x": 0, "y": 0, "width": 100, "height": 6, "text": "Продажби по групи"},
        {"kind": "data", "name": "Header", "x": 100, "y": 0, "width": 90, "height": 6, "param": "HEADER", "align": "right"}]},
      {"kind": "title", "height": 30, "elements": [
        {"kind": "data", "name": "Printed", "x": 0, "y": 0, "width": 60, "height": 6, "expr": "date"},
        {"kind": "barcode", "name": "DocCode", "x": 100, "y": 0, "width": 80, "height": 25, "symbology": "code128", "param": "DOCNO"}]},
      {"kind": "groupHeader", "groupField": "Category", "height": 8, "repeat": true, "elements": [
        {"kind": "data", "name": "Category", "x": 0, "y": 0, "width": 80, "height": 6, "field": "Category", "font": {"bold": true}},
        {"kind": "data", "name": "GroupCount", "x": 120, "y": 0, "width": 70, "height": 6, "expr": "count", "scope": "group"}]},
      {"kind": "detail", "view": "dscDetail", "height": 6, "elements": [
        {"kind": "data", "name": "Item", "x": 5, "y": 0, "width": 100, "height": 6, "field": "Name"},
        {"kind": "data", "name": "Amount", "x": 140, "y": 0, "width": 50, "height": 6, "field": "Amount", "format": "0.00", "align": "right"}]},
      {"kind": "groupFooter", "groupField": "Category", "height": 8, "elements": [
        {"kind": "line", "x": 140, "y": 0, "width": 50, "height": 0},
        {"kind": "data", "name": "GroupSum", "x": 140, "y": 1, "width": 50, "height": 6, "expr": "sum", "field": "Amount", "scope": "group", "format": "0.00", "align": "right"}]},
      {"kind": "summary", "height": 40, "elements": [
        {"kind": "data", "name": "Total", "x": 140, "y": 0, "width": 50, "height": 6, "expr": "sum", "field": "Amount", "format": "0.00"},
        {"kind": "data", "name": "Count", "x": 0, "y": 0, "width": 50, "height": 6, "expr": "count"},
        {"kind": "image", "name": "Logo", "x": 0, "y": 10, "width": 30, "height": 20, "data": "%1"}]},
      {"kind": "pageFooter", "height": 10, "elements": [
        {"kind": "data", "name": "PageNo", "x": 150, "y": 2, "width": 40, "height": 6, "expr": "page", "align": "right"}]}
    ]}]})")
        .arg(QString::fromLatin1(logo.toBase64()))
        .toUtf8();
}

// Category A: 20 records, B: 50, C: 15; amounts in thousandths, so the sums are rounded at the end.
struct Sales {
    // These counts must agree with category(): indexes 0 to 19 are A, 20 to 69 are B and 70 to 84
    // are C, which makes the 85 rows of make()'s default. The expected sums walk the rows by these
    // counts.
    static constexpr int kCounts[3] = {20, 50, 15};
    static QString category(int i)
    {
        // Rows are already in category order, so each group is one unbroken stretch. Every index
        // from 70 up is C, also in the large run.
        return i < 20 ? QStringLiteral("A") : (i < 70 ? QStringLiteral("B") : QStringLiteral("C"));
    }
    // Row 0 gives 5 thousandths, printed from 0.005, and row 1 gives 12. Amounts finer than a cent
    // make rounding each record before adding differ from rounding the finished sum.
    static qint64 mills(int i) { return qint64(i) * 7 + 5; }
    // The row count is a parameter so that the same fields serve an empty report and one of 100000
    // records.
    static std::unique_ptr<TClientDataSet> make(int rows = 85)
    {
        return MakeFormDataSet(
            QStringLiteral("cdsDetail"),
            {{QStringLiteral("Category"), TFieldType::ftWideString, 10},
             {QStringLiteral("Name"), TFieldType::ftWideString, 40},
             {QStringLiteral("Amount"), TFieldType::ftFloat}},
            rows, [](TDataSet &ds, int i) {
                ds.FieldByName(QStringLiteral("Category"))->SetAsString(category(i));
                // Names count from 1 while rows count from 0, so row 20, the first of group B, is
                // item 21. The tests use these numbers to tell which group a printed line belongs
                // to.
                ds.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Стока %1").arg(i + 1));
                ds.FieldByName(QStringLiteral("Amount"))->SetAsFloat(double(mills(i)) / 1000.0);
            });
    }
};

// Mills summed as integers and rounded half up to cents, then written as the form's "0.00" writes it.
QString centsText(qint64 mills)
{
    // Adding 5 before the integer division rounds halves up: 15825 thousandths become 1583 cents,
    // written as 15.83. This holds for sums from zero up, since integer division truncates toward
    // zero.
    const qint64 cents = (mills + 5) / 10;
    return FormatFloat(QStringLiteral("0.00"), double(cents) / 100.0);
}

// Ok starts false and the document empty, so a result can be taken for a success only when
// RunReport says so.
struct RunResult {
    TReportDocument Doc;
    QString Error;
    bool Ok = false;
};

// Runs the definition's first report into a fresh document. The dataset is only borrowed, so the
// caller must keep it alive for the call.
RunResult run(const TReportDefinition &def, TDataSet *detail, std::map<QString, QString> params = {})
{
    TReportData data;
    data.Resolve = [detail](const QString &view) -> TDataSet * {
        // Just one view name is connected; any other name gets null.
        return view == QLatin1String("dscDetail") ? detail : nullptr;
    };
    data.Params = std::move(params);
    RunResult r;
    r.Ok = RunReport(def, 0, data, r.Doc, r.Error);
    return r;
}

// Looks for the whole text, not a part of it, and gives the first match or null. The pointer leads
// into the page's own items, so it is good only while that page lives unchanged.
const TPageItem *findItem(const TReportPage &page, const QString &text)
{
    for (const TPageItem &it : page.Items)
        if (it.Kind == TPageItemKind::Text && it.Text == text) return &it;
    return nullptr;
}

class ReportBands : public ::testing::Test {
protected:
    // The clock stands at noon on 9 March 2026, the half being half a day, so a "date" element
    // prints 09.03.2026 on whatever day the tests run.
    void SetUp() override { SetFixedNow(EncodeDate(2026, 3, 9) + 0.5); }
    // Clearing the fixed time keeps it from leaking into tests that run later in the same process.
    void TearDown() override { ClearFixedNow(); }
};

// Checks one grouped report from several sides: page breaks, repeated headers, totals, image and
// barcode. The record count is chosen so that group B has to cross a page.
TEST_F(ReportBands, GroupedListBreaksPagesWithHeadersFootersAndExactSums)
{
    const QByteArray logo = pngOf(40, 20, qRgb(200, 30, 30));
    TReportDefinition def;
    QString error;
    ASSERT_TRUE(def.Load(salesForm(logo), error)) << error.toStdString();
    auto ds = Sales::make();
    // The cursor is put in the middle so that a run which left it at the first or last record
    // would be noticed. The same run must still print from record 1.
    ds->SetRecNo(17);
    const RunResult r = run(def, ds.get(),
                            {{QStringLiteral("HEADER"), QStringLiteral("Склад 1")},
                             {QStringLiteral("DOCNO"), QStringLiteral("SL-2026-0042")}});
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(ds->RecNo(), 17) << "the run leaves the dataset's cursor where it was";

    const auto &pages = r.Doc.Pages;
    const int n = int(pages.size());
    ASSERT_GE(n, 3);
    // With a sheet 297 mm high and margins of 10, printing may reach 287 mm. The 10 mm page footer
    // takes the end of that, so other bands must stop at 277 mm.
    const double pageBottom = (297.0 - 10.0) * kMm;
    const double footerTop = (297.0 - 10.0 - 10.0) * kMm;
    QStringList items;
    for (int p = 0; p < n; ++p) {
        SCOPED_TRACE(p + 1);
        const QStringList texts = PageTexts(pages[size_t(p)]);
        EXPECT_TRUE(texts.contains(QStringLiteral("Продажби по групи")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Склад 1")));
        // The page number text carries the final page total, so even page 1 must show the count
        // that is known only after the last page.
        const TPageItem *no = findItem(pages[size_t(p)], QStringLiteral("%1/%2").arg(p + 1).arg(n));
        ASSERT_NE(no, nullptr) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_GE(no->Box.top(), footerTop - 1e-9);
        for (const TPageItem &it : pages[size_t(p)].Items) {
            EXPECT_LE(it.Box.bottom(), pageBottom + 1e-9);
            // The number is told apart by its address, not its text, as it is the one item allowed
            // below the footer line. The small tolerance absorbs rounding from the conversion to
            // inches.
            if (&it != no) {
                EXPECT_LE(it.Box.bottom(), footerTop + 1e-9) << it.Text.toStdString();
            }
        }
        for (const QString &t : texts)
            if (t.startsWith(QStringLiteral("Стока "))) items << t;
    }
    // Every record once, in order.
    ASSERT_EQ(items.size(), 85);
    // Comparing by position catches a record that is lost, doubled or out of order at a page
    // break, where the count alone could still be right.
    for (int i = 0; i < 85; ++i) EXPECT_EQ(items[i], QStringLiteral("Стока %1").arg(i + 1));

    // Group B runs over a page break and its header is printed again above its records on the next page.
    int firstB = -1, lastB = -1;
    // firstB becomes the page of item 21, where group B begins, and lastB the last page holding
    // any of items 21 to 70.
    for (int p = 0; p < n; ++p) {
        const QStringList t = PageTexts(pages[size_t(p)]);
        if (t.contains(QStringLiteral("Стока 21")) && firstB < 0) firstB = p;
        for (int i = 21; i <= 70; ++i)
            if (t.contains(QStringLiteral("Стока %1").arg(i))) lastB = p;
    }
    ASSERT_GE(firstB, 0);
    // Without a break inside the group the check of the repeated header below would prove nothing,
    // so this stops the test.
    ASSERT_GT(lastB, firstB);
    for (int p = firstB; p <= lastB; ++p) {
        const QStringList t = PageTexts(pages[size_t(p)]);
        // indexOf on the list matches whole texts, so this finds the header's category and not a
        // text that merely contains the letter.
        const int header = int(t.indexOf(QStringLiteral("B")));
        ASSERT_GE(header, 0) << "page " << p + 1;
        // Group A may end on the page where B begins, and its items then stand above B's header.
        // Only numbers 21 to 70 are therefore considered; mid(6) skips the word and its space.
        const auto firstItem = std::find_if(t.begin(), t.end(), [](const QString &s) {
            const int no = s.startsWith(QStringLiteral("Стока ")) ? s.mid(6).toInt() : 0;
            return no >= 21 && no <= 70;
        });
        ASSERT_NE(firstItem, t.end());
        EXPECT_LT(header, int(firstItem - t.begin()));
        // The count in the header is the whole group's, also where it is repeated.
        EXPECT_EQ(t.value(header + 1), QStringLiteral("50"));
    }

    // Sums: each group's and the report's, exact and rounded once.
    QStringList all;
    for (const TReportPage &p : pages) all += PageTexts(p);
    qint64 total = 0;
    int start = 0;
    // In thousandths the groups add up to 1430, 15825 and 8160, printed as 1.43, 15.83 and 8.16.
    // The total of 25415 is rounded on its own to 25.42, not added from the rounded groups.
    for (int g = 0; g < 3; ++g) {
        qint64 sum = 0;
        for (int i = start; i < start + Sales::kCounts[g]; ++i) sum += Sales::mills(i);
        start += Sales::kCounts[g];
        total += sum;
        EXPECT_TRUE(all.contains(centsText(sum))) << centsText(sum).toStdString();
    }
    const QStringList last = PageTexts(pages.back());
    EXPECT_TRUE(last.contains(centsText(total)));
    EXPECT_TRUE(last.contains(QStringLiteral("85")));
    EXPECT_TRUE(PageTexts(pages.front()).contains(QStringLiteral("09.03.2026")));

    // The summary's image and the title's barcode.
    bool logoFound = false;
    // Equal bytes show that the logo reaches the page as it was given in the form, without being
    // encoded again.
    for (const TPageItem &it : pages.back().Items)
        logoFound = logoFound || (it.Kind == TPageItemKind::Image && it.Image == logo);
    EXPECT_TRUE(logoFound);
    QByteArray code;
    // The barcode is the only image on the first page: the logo belongs to the summary, and the
    // run was already shown to have at least three pages.
    for (const TPageItem &it : pages.front().Items)
        if (it.Kind == TPageItemKind::Image) code = it.Image;
    EXPECT_EQ(DecodeBarcodes(code, QStringLiteral("title")), QStringList{QStringLiteral("SL-2026-0042")});
}

TEST_F(ReportBands, ReportWithoutRecordsPrintsTitleAndSummaryOnly)
{
    TReportDefinition def;
    QString error;
    ASSERT_TRUE(def.Load(salesForm(pngOf(4, 4, qRgb(0, 0, 0))), error)) << error.toStdString();
    auto ds = Sales::make(0);
    // HEADER is left out of the parameters, and the run is still expected to succeed.
    const RunResult r = run(def, ds.get(), {{QStringLiteral("DOCNO"), QStringLiteral("X1")}});
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    ASSERT_EQ(r.Doc.Pages.size(), 1u);
    const QStringList t = PageTexts(r.Doc.Pages[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("09.03.2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("1/1")));
    // Either decimal separator is accepted for the sum of no records.
    EXPECT_TRUE(t.contains(QStringLiteral("0.00")) || t.contains(QStringLiteral("0,00")));
    // The list is searched for a whole text, so the "0.00" of the sum cannot pass for the count.
    EXPECT_TRUE(t.contains(QStringLiteral("0")));
    for (const QString &s : t) EXPECT_FALSE(s.startsWith(QStringLiteral("Стока "))) << s.toStdString();
    // A is the first category of the usual data, so its absence shows that no group header was
    // printed for an empty dataset.
    EXPECT_FALSE(t.contains(QStringLiteral("A")));
}

TEST_F(ReportBands, SavedAndLoadedFormPrintsTheSamePages)
{
    TReportDefinition def;
    QString error;
    ASSERT_TRUE(def.Load(salesForm(pngOf(16, 8, qRgb(0, 90, 0))), error)) << error.toStdString();
    TReportDefinition again;
    ASSERT_TRUE(again.Load(def.Save(), error)) << error.toStdString();
    // Saving the reloaded form must give the same bytes, so repeated saving does not let a form
    // drift.
    EXPECT_EQ(again.Save(), def.Save());
    auto ds = Sales::make();
    const std::map<QString, QString> params = {{QStringLiteral("DOCNO"), QStringLiteral("R-1")}};
    const RunResult a = run(def, ds.get(), params);
    // Both runs share one dataset, so the second depends on the first not having used up or moved
    // the records.
    const RunResult b = run(again, ds.get(), params);
    ASSERT_TRUE(a.Ok && b.Ok) << a.Error.toStdString() << b.Error.toStdString();
    // The snapshots already compare the whole documents. As EXPECT does not stop the test, the
    // loops below go on to show which page and item differ.
    EXPECT_EQ(ReportSnapshot::Save(a.Doc), ReportSnapshot::Save(b.Doc));
    ASSERT_EQ(a.Doc.Pages.size(), b.Doc.Pages.size());
    for (size_t p = 0; p < a.Doc.Pages.size(); ++p) {
        const auto &x = a.Doc.Pages[p].Items, &y = b.Doc.Pages[p].Items;
        // Equal sizes are asserted first because the inner loop indexes both lists with one
        // counter.
        ASSERT_EQ(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i].Kind, y[i].Kind);
            EXPECT_EQ(x[i].Box, y[i].Box);
            EXPECT_EQ(x[i].Text, y[i].Text);
            EXPECT_EQ(x[i].Font, y[i].Font);
            EXPECT_EQ(x[i].Image, y[i].Image);
        }
    }
}

TEST_F(ReportBands, LargeRunPrintsEveryRecordAndCountsThem)
{
    const QByteArray form = R"({"format": "corvan-print-form", "version": 1, "name": "Big",
      "reports": [{"name": "All", "page": {"size": "A4", "margins": [10, 10, 10, 10]}, "bands": [
        {"kind": "detail", "view": "dscDetail", "height": 5, "elements": [
          {"kind": "data", "x": 0, "y": 0, "width": 100, "height": 5, "field": "Name"},
          {"kind": "data", "x": 100, "y": 0, "width": 50, "height": 5, "field": "Amount", "format": "0.000"}]},
        {"kind": "summary", "height": 10, "elements": [
          {"kind": "data", "name": "Count", "x": 0, "y": 0, "width": 50, "height": 5, "expr": "count"},
          {"kind": "data", "name": "Sum", "x": 50, "y": 0, "width": 80, "height": 5, "expr": "sum", "field": "Amount", "format": "0.000"}]},
        {"kind": "pageFooter", "height": 7, "elements": [
          {"kind": "data", "x": 0, "y": 0, "width": 50, "height": 5, "expr": "page"}]}]}]})";
    TReportDefinition def;
    QString error;
    ASSERT_TRUE(def.Load(form, error)) << error.toStdString();
    constexpr int kRows = 100000;
    auto ds = Sales::make(kRows);
    const RunResult r = run(def, ds.get());
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    // 277 - 7 mm of room a page, 5 mm a record.
    const int perPage = int((277.0 - 7.0) / 5.0 + 1e-9);
    // The first part rounds up: 100000 records at 54 a page need 1852 pages. One more is added
    // when the last page is full or has less than the summary's 10 mm left. Here 46 records take
    // 230 of 270 mm, so 40 mm remain and the count stays 1852.
    const int pages = (kRows + perPage - 1) / perPage +
        ((kRows % perPage) == 0 || (277.0 - 7.0 - (kRows % perPage) * 5.0) < 10.0 ? 1 : 0);
    EXPECT_EQ(int(r.Doc.Pages.size()), pages);
    // The sum is 35000150000 thousandths, past what 32 bits hold, so it is kept in a 64-bit
    // integer. It should print as 35000150 with three zero decimals.
    qint64 mills = 0;
    for (int i = 0; i < kRows; ++i) mills += Sales::mills(i);
    const QStringList last = PageTexts(r.Doc.Pages.back());
    EXPECT_TRUE(last.contains(QString::number(kRows)));
    EXPECT_TRUE(last.contains(FormatFloat(QStringLiteral("0.000"), double(mills) / 1000.0)));
    // arg() replaces both markers with the same number, giving 1852/1852 for the last page's
    // footer.
    EXPECT_TRUE(last.contains(QStringLiteral("%1/%1").arg(pages)));
}

// A run that meets a fault stops with a message naming the place and outputs nothing.
TEST_F(ReportBands, RunFaultsNameTheElementAndOutputNothing)
{
    struct Case {
        const char *Detail;   // the detail band's view and elements
        const char *Expected;
    };
    // The cases go from the band to single elements: a view with no dataset, a field that does not
    // exist, an image that cannot be read and a code its symbology cannot hold. The messages count
    // bands and records from 1.
    const Case cases[] = {
        {R"("view": "dscDetail2", "elements": [{"kind": "data", "name": "Item", "x": 0, "y": 0, "width": 50, "height": 5, "field": "Name"}])",
         "form Faults: report Main, band #1 detail: no dataset is connected to the data view \"dscDetail2\""},
        {R"("view": "dscDetail", "elements": [{"kind": "data", "name": "Price", "x": 0, "y": 0, "width": 50, "height": 5, "field": "Price"}])",
         "form Faults: report Main, band #1 detail, element Price: the data view \"dscDetail\" has no field \"Price\""},
        {R"("view": "dscDetail", "elements": [{"kind": "image", "name": "Photo", "x": 0, "y": 0, "width": 50, "height": 5, "field": "Photo"}])",
         "form Faults: report Main, band #1 detail, element Photo: the image in the field \"Photo\" cannot be read "
         "(record 2)"},
        {R"("view": "dscDetail", "elements": [{"kind": "barcode", "name": "Code", "x": 0, "y": 0, "width": 50, "height": 5, "symbology": "ean13", "field": "Code"}])",
         "form Faults: report Main, band #1 detail, element Code: the code \"12A\" cannot be printed"},
    };
    const QByteArray good = pngOf(3, 3, qRgb(1, 2, 3));
    auto ds = MakeFormDataSet(
        QStringLiteral("cds"),
        {{QStringLiteral("Name"), TFieldType::ftWideString, 20},
         {QStringLiteral("Photo"), TFieldType::ftBlob},
         {QStringLiteral("Code"), TFieldType::ftWideString, 20}},
        2, [&](TDataSet &d, int i) {
            d.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("n%1").arg(i));
            // Record 1 is good and record 2 is damaged, so the fault comes up after printing has
            // begun. The escape ends before the P, which is no hexadecimal digit.
            d.FieldByName(QStringLiteral("Photo"))->SetAsBytes(i == 0 ? good : QByteArray("\x89PNG broken"));
            // The first code is a full EAN-13 number with a matching check digit; the second is
            // too short and contains a letter.
            d.FieldByName(QStringLiteral("Code"))
                ->SetAsString(i == 0 ? QStringLiteral("4006381333931") : QStringLiteral("12A"));
        });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Expected);
        const QByteArray form = QStringLiteral(R"({"format": "corvan-print-form", "version": 1, "name": "Faults",
          "reports": [{"name": "Main", "description": "dscDetail2;cdsOther", "bands": [{"kind": "detail", "height": 5, %1}]}]})")
                                    .arg(QString::fromUtf8(c.Detail))
                                    .toUtf8();
        TReportDefinition def;
        QString error;
        // Loading has to succeed in every case, which shows that these faults appear only when the
        // report is run.
        ASSERT_TRUE(def.Load(form, error)) << error.toStdString();
        TReportData data;
        data.Resolve = [&ds](const QString &v) -> TDataSet * {
            return v == QLatin1String("dscDetail") ? ds.get() : nullptr;
        };
        TReportDocument out;
        // The document starts with one blank page, so the checks at the end can tell an untouched
        // document from one that was cleared or added to.
        out.Pages.resize(1);
        EXPECT_FALSE(RunReport(def, 0, data, out, error));
        // Only the start of the message is compared, leaving room for details after the expected
        // text.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.Expected))) << error.toStdString();
        EXPECT_EQ(out.Pages.size(), 1u);
        EXPECT_TRUE(out.Pages[0].Items.empty());
    }
}

// A sum that would leave the range it keeps exactly stops the run with the element and the record, never printing
// a wrong figure; a sum inside it prints exactly.
TEST_F(ReportBands, ASumBeyondItsExactRangeIsAFaultNotAFigure)
{
    const QByteArray form = R"({"format": "corvan-print-form", "version": 1, "name": "Sums",
      "reports": [{"name": "Main", "bands": [
        {"kind": "detail", "view": "dscDetail", "height": 5, "elements": [
          {"kind": "data", "x": 0, "y": 0, "width": 50, "height": 5, "field": "Amount"}]},
        {"kind": "summary", "height": 10, "elements": [
          {"kind": "data", "name": "Sum", "x": 50, "y": 0, "width": 80, "height": 5, "expr": "sum", "field": "Amount", "format": "0.00"}]}]}]})";
    TReportDefinition def;
    QString error;
    ASSERT_TRUE(def.Load(form, error)) << error.toStdString();
    // %1 is the record at which the sum leaves its range. Two amounts of 9e36 have 37 digits each,
    // but together they make 1.8e37 with 38, so record 2 is named.
    const QString beyond = QStringLiteral(
        "form Sums: report Main, band #2 summary, element Sum: the sum of the field \"Amount\" passes the 37 digits a "
        "sum keeps exactly (record %1)");
    // The value's own text comes first in the message.
    const QString inexact =
        QStringLiteral("\" of the field \"Amount\" is not a number a sum keeps exactly (record %1)");
    // Failures come in three kinds: a running sum with too many digits, a single amount that
    // cannot be kept exactly, and a sum that is exact but too long for its format. Adding 1e-18
    // and 1e21 spans 40 digit places and must fail in either order. With 1234567890123.46 the
    // format's 15 digits are just enough, while 123456789012345.99 has 17.
    struct Case {
        QList<double> Amounts;
        QString Expected;   // the error (for a value: its end), or "=" and the printed sum
    } cases[] = {
        {{12.345, -2.345}, "=10.00"},
        {{1234567890123.45, 0.01}, "=1234567890123.46"},
        {{9999999999999.99, 0.01}, "=10000000000000.00"},
        {{123456789012345.0, 0.99},
         "form Sums: report Main, band #2 summary, element Sum: the sum 123456789012345.99 has more than the 15 digits "
         "the format \"0.00\" writes exactly"},
        {{9e36, 9e36}, beyond.arg(2)},
        {{-9e36, -9e36, 5}, beyond.arg(2)},
        {{1e-18, 1e21}, beyond.arg(2)},
        {{1e21, 1e-18}, beyond.arg(2)},
        {{1, 1e300}, inexact.arg(2)},
        {{-1e300}, inexact.arg(1)},
    };
    for (const Case &c : cases) {
        QStringList texts;
        for (double a : c.Amounts) texts << QString::number(a);
        SCOPED_TRACE(texts.join(u' ').toStdString());
        auto ds = MakeFormDataSet(
            QStringLiteral("cds"), {{QStringLiteral("Amount"), TFieldType::ftFloat}}, int(c.Amounts.size()),
            [&](TDataSet &d, int i) { d.FieldByName(QStringLiteral("Amount"))->SetAsFloat(c.Amounts[i]); });
        const RunResult r = run(def, ds.get());
        // The equals sign marks a case that must succeed, and mid(1) drops it to leave the printed
        // sum.
        if (c.Expected.startsWith(u'=')) {
            ASSERT_TRUE(r.Ok) << r.Error.toStdString();
            EXPECT_TRUE(PageTexts(r.Doc.Pages.back()).contains(c.Expected.mid(1)))
                << PageTexts(r.Doc.Pages.back()).join(u'|').toStdString();
        } else {
            EXPECT_FALSE(r.Ok);
            // An expected text that begins with a quotation mark is only the end of the message,
            // since the amount's own spelling comes before it. Start and end are then checked
            // separately.
            if (c.Expected.startsWith(u'"'))
                EXPECT_TRUE(r.Error.startsWith(
                                QStringLiteral("form Sums: report Main, band #2 summary, element Sum: the value \"")) &&
                            r.Error.endsWith(c.Expected))
                    << r.Error.toStdString();
            else
                EXPECT_EQ(r.Error, c.Expected);
            // The detail lines before the fault must not be handed out either.
            EXPECT_TRUE(r.Doc.Pages.empty());
        }
    }
}

// A label sheet: three labels across, rows down, as many labels as each record's quantity, each with its code.
TEST_F(ReportBands, LabelSheetPrintsCopiesAcrossAndDown)
{
    const QByteArray form = R"({"format": "corvan-print-form", "version": 1, "name": "Labels",
      "reports": [{"name": "Sheet", "page": {"size": "A4", "margins": [10, 10, 10, 10]}, "bands": [
        {"kind": "detail", "view": "dscDetail", "height": 30, "columns": 3, "columnWidth": 60, "columnGap": 5,
         "rowGap": 2, "copiesField": "Qty", "elements": [
          {"kind": "data", "name": "Name", "x": 2, "y": 1, "width": 56, "height": 5, "field": "Name"},
          {"kind": "barcode", "name": "Code", "x": 2, "y": 7, "width": 56, "height": 22, "symbology": "ean13", "field": "Code"}]}]}]})";
    TReportDefinition def;
    QString error;
    ASSERT_TRUE(def.Load(form, error)) << error.toStdString();
    const QStringList codes = {QStringLiteral("4006381333931"), QStringLiteral("5901234123457"),
                               QStringLiteral("9780201379624"), QStringLiteral("4003994155486"),
                               QStringLiteral("8711253001202")};
    // The third record asks for no labels and must leave no gap, so the sheet holds seven: records
    // 1, 1, 2, 4, 4, 4 and 5.
    const int qty[] = {2, 1, 0, 3, 1};
    auto ds =
        MakeFormDataSet(QStringLiteral("cdsLabels"),
                        {{QStringLiteral("Name"), TFieldType::ftWideString, 20},
                         {QStringLiteral("Code"), TFieldType::ftWideString, 13},
                         {QStringLiteral("Qty"), TFieldType::ftInteger}},
                        5, [&](TDataSet &d, int i) {
                            d.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Етикет %1").arg(i + 1));
                            d.FieldByName(QStringLiteral("Code"))->SetAsString(codes[i]);
                            d.FieldByName(QStringLiteral("Qty"))->SetAsInteger(qty[i]);
                        });
    const RunResult r = run(def, ds.get());
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    ASSERT_EQ(r.Doc.Pages.size(), 1u);
    // The pointers lead into the result's page, so r has to stay alive and unchanged while they
    // are used.
    std::vector<const TPageItem *> names, images;
    for (const TPageItem &it : r.Doc.Pages[0].Items) {
        if (it.Kind == TPageItemKind::Text) names.push_back(&it);
        if (it.Kind == TPageItemKind::Image) images.push_back(&it);
    }
    QStringList expected;
    QStringList expectedCodes;
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < qty[i]; ++c) {
            expected << QStringLiteral("Етикет %1").arg(i + 1);
            expectedCodes << codes[i];
        }
    ASSERT_EQ(int(names.size()), expected.size());
    // Each label adds one text and one image, so equal counts let the same index address both
    // parts of a label.
    ASSERT_EQ(images.size(), names.size());
    for (int k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(names[size_t(k)]->Text, expected[k]);
        const int col = k % 3, row = k / 3;
        // Labels repeat every 65 mm across, 60 of width plus 5 of gap, and every 32 mm down, 30
        // plus 2. Label 4 is in column 1 of row 1, so with the element's own offsets its text
        // starts 77 mm from the left and 43 mm from the top.
        EXPECT_NEAR(names[size_t(k)]->Box.left(), (10 + col * 65 + 2) * kMm, 1e-9);
        EXPECT_NEAR(names[size_t(k)]->Box.top(), (10 + row * 32 + 1) * kMm, 1e-9);
        // The index in the tag gives each label its own image file, and the decoder must find
        // exactly one code in it.
        EXPECT_EQ(DecodeBarcodes(images[size_t(k)]->Image, QStringLiteral("label%1").arg(k)),
                  QStringList{expectedCodes[k]});
    }
}

// The label sheet painted as a printer would see it: every label's code decodes from the page image.
TEST_F(ReportBands, PaintedLabelSheetDecodesEveryLabel)
{
    const QByteArray form = R"({"format": "corvan-print-form", "version": 1, "name": "Labels",
      "reports": [{"name": "Sheet", "page": {"size": "A4", "margins": [8, 8, 8, 8]}, "bands": [
        {"kind": "detail", "view": "dscDetail", "height": 34, "columns": 3, "columnWidth": 62, "columnGap": 2,
         "rowGap": 4, "copiesField": "Qty", "elements": [
          {"kind": "data", "x": 2, "y": 1, "width": 58, "height": 5, "field": "Name"},
          {"kind": "barcode", "x": 4, "y": 7, "width": 54, "height": 26, "symbology": "code128", "field": "Code"}]}]}]})";
    TReportDefinition def;
    QString error;
    ASSERT_TRUE(def.Load(form, error)) << error.toStdString();
    // Nine labels fill three rows of three, so codes at both sides and in the middle of the sheet
    // are covered.
    const int qty[] = {1, 2, 1, 3, 2};
    auto ds =
        MakeFormDataSet(QStringLiteral("cdsLabels"),
                        {{QStringLiteral("Name"), TFieldType::ftWideString, 20},
                         {QStringLiteral("Code"), TFieldType::ftWideString, 20},
                         {QStringLiteral("Qty"), TFieldType::ftInteger}},
                        5, [&](TDataSet &d, int i) {
                            d.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Артикул %1").arg(i + 1));
                            // These codes contain letters and a hyphen, which Code 128 can hold
                            // and EAN-13 cannot.
                            d.FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("ART-%1").arg(1000 + i));
                            d.FieldByName(QStringLiteral("Qty"))->SetAsInteger(qty[i]);
                        });
    const RunResult r = run(def, ds.get());
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    ASSERT_EQ(r.Doc.Pages.size(), 1u);
    const TReportPage &page = r.Doc.Pages[0];
    constexpr double kDpi = 200;
    // Page sizes are in inches, so multiplying by dots per inch gives the pixels.
    QImage img(int(page.Width * kDpi), int(page.Height * kDpi), QImage::Format_RGB32);
    // A new QImage has undefined contents, and the codes need a white ground around their bars.
    img.fill(Qt::white);
    {
        // The block ends the painter before the image is read, so all drawing is finished by then.
        QPainter painter(&img);
        PaintReportPage(painter, page, QRectF(0, 0, img.width(), img.height()));
    }
    // Each label cut out of the page image on its own: across, then down.
    QStringList expected;
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < qty[i]; ++c) expected << QStringLiteral("ART-%1").arg(1000 + i);
    // About 7.87 pixels to a millimetre at 200 dots per inch.
    const double px = kDpi / 25.4;
    for (int k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        const int col = k % 3, row = k / 3;
        // The steps are 64 mm across and 38 mm down, label size plus gap. Label 4 thus starts at
        // 72 and 46 mm, which is pixel 566 and 362, and is 488 by 267 pixels large. Cutting out
        // one label at a time ties each decoded code to its place, whatever order the decoder
        // would report codes in.
        const QRect cell(int((8 + col * 64) * px), int((8 + row * 38) * px), int(62 * px), int(34 * px));
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.copy(cell).save(&buf, "PNG"));
        EXPECT_EQ(DecodeBarcodes(png, QStringLiteral("labelcell%1").arg(k)), QStringList{expected[k]});
    }
}

}   // namespace ReportBandsTestUnit
