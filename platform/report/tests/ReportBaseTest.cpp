/*
 * Drives TBaseReport as a printing routine would and inspects the TReportDocument it fills: pages,
 * and on them text, line and rectangle items with boxes in inches. A helper prints a whole grid
 * through the cursor calls (tabs, new lines, footers, page breaks), and two lookups find the
 * resulting items by kind or by text. The remaining tests use smaller call sequences for tabs,
 * fonts, page creation, aborting and unusable numbers. The report writes into a document owned by
 * the test, so the items can be examined while the report is still in use.
 */
#include "platform/report/ReportBase.h"

#include "platform/rtl/RtlException.h"
#include "testkit/Print.h"

#include <gtest/gtest.h>

namespace ReportBaseTestUnit {

// The pointers refer into page.Items, so they hold only until that page gains another item.
std::vector<const TPageItem *> itemsOf(const TReportPage &page, TPageItemKind kind)
{
    std::vector<const TPageItem *> out;
    for (const TPageItem &i : page.Items)
        if (i.Kind == kind) out.push_back(&i);
    return out;
}

// Returns the first text item that matches exactly, or null. The tests rely on both outcomes: null
// is how they show that a cell was left out or that a row is not on this page.
const TPageItem *textNamed(const TReportPage &page, const QString &text)
{
    for (const TPageItem &i : page.Items)
        if (i.Kind == TPageItemKind::Text && i.Text == text) return &i;
    return nullptr;
}

// One grid column: its header text, its width in inches and how its cells are justified.
struct TColumn {
    QString caption;
    double width;
    TTabJustify justify;
};

// A table drawn as the grid printing draws it: a title, column tabs from x = 0.15 (the column crossing the usable
// width narrowed to end there, later ones left out), a header row, rows broken into pages by line count, and the
// footers "Page: n" at every break and after the last row.
void printGrid(TBaseReport &r, const std::vector<TColumn> &columns, int rows, double usable, int linesPerPage)
{
    auto font = [&] { r.SetFont(QStringLiteral("Arial"), 8); };
    // The margins are set before the footers are printed because the footers are placed by them:
    // the page test expects the text to end 0.15 above the bottom edge and 0.19 from the right
    // one. The page number is read at the time of the call, so this has to run before NewPage.
    auto footers = [&] {
        r.SetFont(QStringLiteral("Arial"), 8);
        r.SetBottomMargin(0.15);
        r.SetLeftMargin(0.15);
        r.SetRightMargin(0.19);
        r.PrintFooter(QStringLiteral("Corvan"), TTabJustify::Left);
        r.PrintFooter(QStringLiteral("Page:%1").arg(r.CurrentPage()), TTabJustify::Right);
    };
    r.ClearTabs();
    r.NewLine();
    r.SetFont(QStringLiteral("Arial"), 18);
    r.PrintCenter(QStringLiteral("Номенклатура на стоките"), usable / 2);
    r.NewLine();
    font();
    r.NewLine();
    r.NewLine();
    double x = 0.15;
    int shown = 0;
    for (const TColumn &c : columns) {
        ++shown;
        // With the columns below, x runs 0.15, 1.15, 4.15, 6.65. In portrait the fourth column
        // would end at 6.65 + 2.0 = 8.65, past 8.0, so it gets the remaining 1.35 and the loop
        // stops with shown = 4. In landscape the limit is 11.5 and all five fit, the last ending
        // at 9.65.
        if (x + c.width > usable) {
            r.SetTab(x, c.justify, usable - x, 3.0, 15, 0);
            break;
        }
        r.SetTab(x, c.justify, c.width, 3.0, 15, 0);
        x += c.width;
    }
    // Captions and cells stop at shown, which matches the number of tabs set above.
    for (int i = 0; i < shown; ++i) r.PrintTab(columns[i].caption);
    font();
    for (int row = 1; row <= rows; ++row) {
        r.NewLine();
        font();
        for (int i = 0; i < shown; ++i) {
            // Checked before every cell, but the line number is expected to stand still along a
            // row, so a break falls before the row's first cell and its cells stay together. The
            // page test depends on this when it looks for a whole row on one page.
            if (r.LineNum() >= linesPerPage) {
                footers();
                r.SetFont(QStringLiteral("Arial"), 10);
                r.NewPage();
                r.NewLine();
                font();
                r.NewLine();
                font();
            }
            r.PrintTab(QStringLiteral("r%1c%2").arg(row).arg(i));
        }
    }
    // The loop prints footers only when it leaves a full page, so the last page, however few rows
    // it has, gets its footers here.
    r.NewLine();
    footers();
}

const std::vector<TColumn> kColumns = {
    {QStringLiteral("Код"), 1.0, TTabJustify::Right},
    {QStringLiteral("Име"), 3.0, TTabJustify::Left},
    {QStringLiteral("Цена"), 2.5, TTabJustify::Right},
    {QStringLiteral("Мярка"), 2.0, TTabJustify::Left},   // crosses 8.0 in portrait
    {QStringLiteral("Склад"), 1.0, TTabJustify::Left},
};

TEST(BaseReport, GridPrintingBreaksPagesByLineCountWithFootersOnEveryPage)
{
    // The first two cases run to several pages in either orientation; the third, with 3 rows, has
    // to stay on one page.
    const struct {
        bool landscape;
        double usable;
        int linesPerPage;
        int rows;
    } cases[] = {{false, 8.0, 69, 200}, {true, 11.5, 48, 120}, {false, 8.0, 69, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.landscape ? "landscape" : "portrait");
        TReportDocument doc;
        TBaseReport r(doc, c.landscape ? 11.69 : 8.27, c.landscape ? 8.27 : 11.69);
        printGrid(r, kColumns, c.rows, c.usable, c.linesPerPage);

        // Every row's cells are on exactly one page, in order, and every page has its footer.
        int row = 1;
        int maxRowsOnPage = 0;
        for (size_t p = 0; p < doc.Pages.size(); ++p) {
            const TReportPage &page = doc.Pages[p];
            EXPECT_EQ(page.Width, c.landscape ? 11.69 : 8.27);
            // Pages are indexed from 0 but numbered from 1, hence p + 1.
            const TPageItem *footer = textNamed(page, QStringLiteral("Page:%1").arg(p + 1));
            ASSERT_NE(footer, nullptr) << "page " << p + 1;
            EXPECT_EQ(footer->Align, TReportAlign::Right);
            EXPECT_NEAR(footer->Box.bottom(), page.Height - 0.15, 1e-9);
            EXPECT_NEAR(footer->Box.right(), page.Width - 0.19, 1e-9);
            ASSERT_NE(textNamed(page, QStringLiteral("Corvan")), nullptr);
            int onPage = 0;
            // The row counter lives outside the page loop, so each page must continue exactly
            // where the last one stopped. A missing row would stall the counter there, and the
            // final comparison with rows + 1 (201 for 200 rows) would fail.
            while (textNamed(page, QStringLiteral("r%1c0").arg(row))) {
                // Four is the number of columns shown in portrait; landscape shows a fifth, which
                // is not looked up here.
                for (int col = 0; col < 4; ++col) {
                    const TPageItem *cell = textNamed(page, QStringLiteral("r%1c%2").arg(row).arg(col));
                    ASSERT_NE(cell, nullptr) << row << "/" << col;
                    EXPECT_LT(cell->Box.bottom(), footer->Box.top()) << "row " << row << " runs into the footer";
                }
                ++row;
                ++onPage;
            }
            maxRowsOnPage = std::max(maxRowsOnPage, onPage);
            EXPECT_GT(onPage, 0) << "page " << p + 1;
        }
        EXPECT_EQ(row, c.rows + 1);
        EXPECT_LE(maxRowsOnPage, c.linesPerPage);
        if (c.rows <= 3) {
            EXPECT_EQ(doc.Pages.size(), 1u);
        } else {
            // Integer division gives the number of completely filled pages if nothing but rows
            // were printed: 200 / 69 = 2 and 120 / 48 = 2. The title, header and page-top lines
            // take room too, so at least three pages are expected.
            EXPECT_GT(doc.Pages.size(), size_t(c.rows / c.linesPerPage));
        }
        // The first page holds fewer rows than the next ones: the title and the header count too.
        if (doc.Pages.size() > 2) {
            // The comparison needs a third page, since that guarantees the second was filled up
            // and not simply the end of the report. The second count goes on from the first one's
            // last row.
            int first = 0, second = 0;
            while (textNamed(doc.Pages[0], QStringLiteral("r%1c0").arg(first + 1))) ++first;
            while (textNamed(doc.Pages[1], QStringLiteral("r%1c0").arg(first + second + 1))) ++second;
            EXPECT_LT(first, second);
        }
    }
}

TEST(BaseReport, TabsDrawTheirBoxLinesAndTheColumnCrossingTheEdgeIsNarrowed)
{
    TReportDocument doc;
    TBaseReport r(doc);
    printGrid(r, kColumns, 1, 8.0, 69);
    const TReportPage &page = doc.Pages.at(0);
    const TPageItem *code = textNamed(page, QStringLiteral("Код"));
    const TPageItem *unit = textNamed(page, QStringLiteral("Мярка"));
    ASSERT_TRUE(code && unit);
    EXPECT_EQ(textNamed(page, QStringLiteral("Склад")), nullptr);   // beyond the edge: not printed
    EXPECT_EQ(textNamed(page, QStringLiteral("r1c4")), nullptr);
    // The text sits inside its cell, 0.03 in (a margin of 3.0) from both sides, justified as asked.
    EXPECT_NEAR(code->Box.left(), 0.15 + 0.03, 1e-9);
    EXPECT_NEAR(code->Box.right(), 1.15 - 0.03, 1e-9);
    EXPECT_EQ(code->Align, TReportAlign::Right);
    // 6.65 is where the fourth column starts: 0.15 + 1.0 + 3.0 + 2.5.
    EXPECT_NEAR(unit->Box.left(), 6.65 + 0.03, 1e-9);
    EXPECT_NEAR(unit->Box.right(), 8.0 - 0.03, 1e-9);   // narrowed to end at 8.0
    EXPECT_EQ(unit->Font.Name, QStringLiteral("Arial"));
    EXPECT_EQ(unit->Font.Size, 8);

    // Each cell has the four sides of its box: 2 rows x 4 cells x 4 lines, all within the cells.
    const auto lines = itemsOf(page, TPageItemKind::Line);
    EXPECT_EQ(lines.size(), 2u * 4 * 4);
    const double cellTop = code->Box.top();
    const double cellBottom = code->Box.bottom();
    int verticalAt8 = 0, topEdges = 0;
    for (const TPageItem *l : lines) {
        // A line counts as vertical when its left and right are equal. The last column's right
        // side is the one lying at 8.0, once in the header and once in the data row, which makes
        // 2.
        if (l->Box.left() == l->Box.right() && std::abs(l->Box.left() - 8.0) < 1e-9) ++verticalAt8;
        // Header captions share their top with the cell box, so the horizontal lines at that
        // height are the top sides of the four header cells.
        if (l->Box.top() == l->Box.bottom() && std::abs(l->Box.top() - cellTop) < 1e-9) ++topEdges;
        EXPECT_GE(l->Box.left(), 0.15 - 1e-9);
        EXPECT_LE(std::max(l->Box.left(), l->Box.right()), 8.0 + 1e-9);
    }
    EXPECT_EQ(verticalAt8, 2);
    EXPECT_EQ(topEdges, 4);
    EXPECT_GT(cellBottom, cellTop);
}

TEST(BaseReport, BoxLineMaskShadeAndCellsBeyondTheTabs)
{
    // Each of the four low bits of the mask adds one side of the box: 5 is 4 + 1 and gives two
    // lines, 15 gives all four. In 31 the further bit, 16, adds no line.
    const struct {
        int mask;
        int lines;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {4, 1}, {8, 1}, {5, 2}, {15, 4}, {31, 4}};
    for (const auto &c : cases) {
        TReportDocument doc;
        TBaseReport r(doc);
        r.SetTab(1.0, TTabJustify::Center, 2.0, 10, c.mask, 20);
        r.PrintTab(QStringLiteral("a"));
        // One tab is set, so this second cell has no place to go and must leave no text, line or
        // shade behind.
        r.PrintTab(QStringLiteral("beyond the last tab"));
        const TReportPage &page = doc.Pages.at(0);
        EXPECT_EQ(itemsOf(page, TPageItemKind::Line).size(), size_t(c.lines)) << c.mask;
        const auto shades = itemsOf(page, TPageItemKind::Rect);
        ASSERT_EQ(shades.size(), 1u);
        EXPECT_TRUE(shades[0]->Fill);
        // A shade of 20 leaves 80 % of full brightness: 255 * 0.8 = 204, which is 0xcc in every
        // colour channel.
        EXPECT_EQ(shades[0]->FillColor, 0xffcccccc);   // 20 % grey
        EXPECT_EQ(textNamed(page, QStringLiteral("beyond the last tab")), nullptr);
        EXPECT_EQ(textNamed(page, QStringLiteral("a"))->Align, TReportAlign::Center);
    }
}

TEST(BaseReport, LinesFollowTheFontAndBreakAtTheBottomMargin)
{
    TReportDocument doc;
    TBaseReport r(doc);
    r.SetMargins(0.5, 1.0, 0.5, 1.0);
    r.SetFont(QStringLiteral("Courier New"), 12);
    r.PrintLeft(QStringLiteral("first"), 0.5);
    const double y1 = r.YPos();
    r.NewLine();
    // A line is 1.2 times the font size, and 72 points make an inch: 12 * 1.2 / 72 = 0.2 inch. The
    // 24-point line further down is 0.4 inch by the same sum.
    EXPECT_NEAR(r.YPos() - y1, 12 * 1.2 / 72, 1e-9);
    r.SetFont(QStringLiteral("Arial"), 24);
    r.NewLine();   // moves by the 12-point line it leaves
    EXPECT_EQ(r.LineNum(), 3);
    r.PrintRight(QStringLiteral("big"), 7.5);
    const TPageItem *big = textNamed(doc.Pages[0], QStringLiteral("big"));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Font.Size, 24);
    EXPECT_NEAR(big->Box.right(), 7.5, 1e-9);
    EXPECT_NEAR(big->Box.height(), 24 * 1.2 / 72, 1e-9);
    EXPECT_EQ(textNamed(doc.Pages[0], QStringLiteral("first"))->Font.Name, QStringLiteral("Courier New"));

    // Line after line until the bottom margin: a new page starts at line 1 at the top margin.
    int guard = 0;
    while (r.CurrentPage() == 1 && ++guard < 1000) r.NewLine();
    // The guard ends the loop after 1000 rounds, so a page that never turns shows up as a failure
    // here instead of a hanging test.
    EXPECT_EQ(r.CurrentPage(), 2);
    EXPECT_EQ(r.LineNum(), 1);
    // After the break the cursor stands one line below the top margin, 1.0 + 0.4 = 1.4, using the
    // font in force, not the one the report began with.
    EXPECT_NEAR(r.YPos(), 1.0 + 24 * 1.2 / 72, 1e-9);
    for (const TPageItem &i : doc.Pages[0].Items) EXPECT_LE(i.Box.bottom(), 11.69 - 1.0 + 1e-9);
}

TEST(BaseReport, NothingDrawnMakesNoPageAndNewPageKeepsEmptyPages)
{
    TReportDocument doc;
    {
        TBaseReport r(doc);
        r.NewLine();
        r.NewLine();
        // Moving the cursor creates no page. One comes into being with the first drawing or an
        // explicit NewPage, so a report that prints nothing leaves the document empty.
        EXPECT_TRUE(doc.Pages.empty());
        EXPECT_EQ(r.CurrentPage(), 1);
    }
    std::vector<int> started;
    TBaseReport r(doc);
    // The handler is attached after construction and still hears of page 1, so the start of a page
    // is announced when the page is made and not when the report is constructed.
    r.OnPageStart = [&](int page) { started.push_back(page); };
    // Leaving the untouched first page has to record it as empty, which puts the text on page 2.
    // The next two calls leave page 3 empty in the same way and bring the line to page 4.
    r.NewPage();
    r.TextAt(QRectF(1, 1, 2, 0.3), QStringLiteral("on page 2"));
    r.NewPage();
    r.NewPage();
    r.LineAt(1, 1, 2, 2);
    ASSERT_EQ(doc.Pages.size(), 4u);
    EXPECT_TRUE(doc.Pages[0].Items.empty());
    EXPECT_NE(textNamed(doc.Pages[1], QStringLiteral("on page 2")), nullptr);
    EXPECT_TRUE(doc.Pages[2].Items.empty());
    EXPECT_EQ(doc.Pages[3].Items.size(), 1u);
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3, 4}));
}

TEST(BaseReport, AbortEndsTheReportAtItsNextLineOrPage)
{
    TReportDocument doc;
    TBaseReport r(doc);
    r.PrintLeft(QStringLiteral("x"), 1);
    r.Abort();
    EXPECT_TRUE(r.Aborted());
    // Abort sets a state and does not throw by itself: drawing on the current line goes on, and
    // the exception comes from the next move to a line or page.
    r.PrintLeft(QStringLiteral("still on the line"), 2);
    EXPECT_THROW(r.NewLine(), EAbort);
    // The state outlasts the first exception, so a caller that swallows EAbort is stopped again at
    // the next step.
    EXPECT_THROW(r.NewPage(), EAbort);
}

TEST(BaseReport, BadNumbersDrawNothingAndDoNotBreakTheCursor)
{
    TReportDocument doc;
    TBaseReport r(doc, std::nan(""), -3);
    // A page size that is not a number or is negative is replaced by the default of 8.27 x 11.69,
    // each side on its own.
    EXPECT_EQ(r.PageWidth(), 8.27);
    EXPECT_EQ(r.PageHeight(), 11.69);
    r.SetFont(QStringLiteral("Arial"), std::nan(""));
    r.SetMargins(-1, std::nan(""), std::numeric_limits<double>::infinity(), -2);
    r.SetTab(std::nan(""), TTabJustify::Left, 1, 3, 15, 0);
    r.PrintTab(QStringLiteral("no tab"));
    r.TextAt(QRectF(std::nan(""), 0, 1, 1), QStringLiteral("nan"));
    r.LineAt(0, 0, std::numeric_limits<double>::infinity(), 1);
    r.ImageAt(QRectF(0, 0, 1, 1), QByteArray());
    // None of the refused calls may even create a page, let alone an item with a box that cannot
    // be drawn.
    EXPECT_TRUE(doc.Pages.empty());
    // Shows that the bad font size and margins did not reach the cursor: with a line height of
    // zero or NaN, 200 lines would never get past the bottom of page 1.
    for (int i = 0; i < 200; ++i) r.NewLine();
    EXPECT_GT(r.CurrentPage(), 1);
}

}   // namespace ReportBaseTestUnit
