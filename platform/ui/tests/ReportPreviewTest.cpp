// The report page view's model: pages, zoom, the scroll ranges and the navigation keys, wheel and drags.
#include "platform/ui/Forms.h"
#include "platform/ui/ReportPreview.h"

#include <gtest/gtest.h>

#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ReportPreviewTestUnit {

namespace {

// Builds documents of equal blank pages and drives a TReportPreview over them through its model
// calls, without painting or real input events. The View fixture gives each test a 400 x 300
// viewport and counts page and zoom notices. The tests then set a position, page or zoom, send a
// key, wheel step or drag, and compare the resulting scroll position with ranges the view itself
// reports. Positions are held between 0 and the range's maximum, and keys at a page's end turn the
// page where there is another one.
std::shared_ptr<TReportDocument> pages(int n, double w = 8.27, double h = 11.69)
{
    auto doc = std::make_shared<TReportDocument>();
    for (int i = 0; i < n; ++i) {
        TReportPage p;
        p.Width = w;
        p.Height = h;
        doc->Pages.push_back(p);
    }
    return doc;
}

// The handlers are attached after the document is set, so both counters start at 0 whatever
// loading announces. They capture this, so a View must stay where it was constructed and not be
// copied or moved.
struct View {
    explicit View(int n)
    {
        form = std::make_unique<TForm>(nullptr);
        view = new TReportPreview(form.get());
        view->SetParent(form.get());
        view->SetBounds(0, 0, 400, 300);
        view->SetDocument(pages(n));
        view->OnPageChange = TNotifyEvent([this](TObject *) { ++pageChanges; });
        view->OnZoomChange = TNotifyEvent([this](TObject *) { ++zoomChanges; });
    }
    std::unique_ptr<TForm> form;
    // Created with the form as its owner and parent, so it is not to be deleted here or used after
    // the form is gone.
    TReportPreview *view = nullptr;
    int pageChanges = 0;
    int zoomChanges = 0;
};

}   // namespace

TEST(ReportPreviewTest, AnA4PageAtFullSizeIsLaidOutWithItsMarginAndShadowAndScrollsWithinItsRange)
{
    View v(1);
    TReportPreview *p = v.view;
    EXPECT_EQ(p->PageCount(), 1);
    EXPECT_EQ(p->CurrentPage(), 1);
    const TRect r = p->PageRect();
    // 8.27 x 96 = 793.92, rounded to 794; the height is 11.69 x 96 = 1122.24, rounded to 1122.
    EXPECT_EQ(r.Width(), 794);     // 8.27 in at 96 pixels an inch
    EXPECT_EQ(r.Height(), 1122);   // 11.69 in
    EXPECT_EQ(r.Top, p->MarginPixels());
    EXPECT_EQ(p->MarginPixels(), 40);   // 5 % of the shown width
    // Top margin, page, 2 pixels of shadow and bottom margin: 1204 in all. Less the viewport
    // height of 300, the last scroll position is 904.
    EXPECT_EQ(p->VertRange(), 40 + 1122 + 2 + 40);
    EXPECT_EQ(p->VertMax(), p->VertRange() - 300);
    p->SetVertPos(100000);
    EXPECT_EQ(p->VertPos(), p->VertMax());
    p->SetVertPos(-5);
    EXPECT_EQ(p->VertPos(), 0);
}

TEST(ReportPreviewTest, ANarrowPageIsCentredInAWideViewport)
{
    View v(1);
    v.view->SetViewport(2000, 300);
    const TRect r = v.view->PageRect();
    // The shadow counts as part of what is centred: 2000 - 2 - 794 leaves 1204, so the page starts
    // at 602.
    EXPECT_EQ(r.Left, (2000 - 2 - 794) / 2);
    EXPECT_EQ(v.view->HorzMax(), 0);
}

// Where the view stands before the key: the top, the bottom or the middle of a page.
enum TAt { atTop, atMiddle, atBottom };
// Where the view should stand after the key. The line and view steps are relative to the starting
// position, while top and bottom refer to the page shown afterwards.
enum TExpectPos { posTop, posBottom, posSame, posPlusLine, posMinusLine, posPlusView, posMinusView };

// taken is the expected answer of ScrollKey: false means the key is left to the focused control,
// and the page and position must then be unchanged.
struct KeyCase {
    const char *name;
    int pageCount;
    int page;
    TAt at;
    Word key;
    TShiftState shift;
    bool taken;
    int expectPage;
    TExpectPos expectPos;
};

TEST(ReportPreviewTest, NavigationKeysScrollThePageAndTurnToTheNextOrPreviousAtItsEnds)
{
    const KeyCase cases[] = {
        {"one page: Page Down at the end stays on it at the bottom", 1, 1, atBottom, VK_NEXT, 0, true, 1, posBottom},
        {"Page Down in the middle scrolls a viewport down", 3, 1, atMiddle, VK_NEXT, 0, true, 1, posPlusView},
        {"Ctrl+Page Down too", 3, 1, atMiddle, VK_NEXT, ssCtrl, true, 1, posPlusView},
        {"Page Down at the bottom turns to the next page's top", 3, 1, atBottom, VK_NEXT, 0, true, 2, posTop},
        {"Page Down at the bottom of the last page stays there", 3, 3, atBottom, VK_NEXT, 0, true, 3, posBottom},
        {"Page Up at the top after page 1 goes to the previous page's bottom", 3, 2, atTop, VK_PRIOR, 0, true, 1,
         posBottom},
        {"Page Up at the top of page 1 stays at its top", 3, 1, atTop, VK_PRIOR, 0, true, 1, posTop},
        {"Page Up in the middle scrolls a viewport up", 3, 2, atMiddle, VK_PRIOR, 0, true, 2, posMinusView},
        {"Home scrolls to the top", 3, 2, atMiddle, VK_HOME, 0, true, 2, posTop},
        {"End scrolls to the bottom", 3, 2, atMiddle, VK_END, ssCtrl, true, 2, posBottom},
        {"Up scrolls one line", 3, 2, atMiddle, VK_UP, 0, true, 2, posMinusLine},
        {"Up at the top goes to the previous page's bottom", 3, 2, atTop, VK_UP, 0, true, 1, posBottom},
        {"Up at the top of page 1 stays", 3, 1, atTop, VK_UP, 0, true, 1, posTop},
        {"Down scrolls one line", 3, 1, atMiddle, VK_DOWN, 0, true, 1, posPlusLine},
        {"Down at the bottom goes to the next page's top", 3, 1, atBottom, VK_DOWN, 0, true, 2, posTop},
        {"Down at the bottom of the last page stays", 3, 3, atBottom, VK_DOWN, 0, true, 3, posBottom},
        {"Shift+Page Down is left to the focused control", 3, 1, atMiddle, VK_NEXT, ssShift, false, 1, posSame},
        {"Alt+Up is left to the focused control", 3, 1, atMiddle, VK_UP, ssAlt, false, 1, posSame},
        {"Left alone is left to the focused control", 3, 1, atMiddle, VK_LEFT, 0, false, 1, posSame},
        {"a letter is not a scroll key", 3, 1, atMiddle, 'A', 0, false, 1, posSame},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh view, so no page or position is inherited from the case before.
        View v(c.pageCount);
        TReportPreview *p = v.view;
        p->SetCurrentPage(c.page);
        // The page is set first, so VertMax is that of the page the key will act on. For these
        // pages the start is 0, 452 or 904.
        const int start = c.at == atTop ? 0 : c.at == atBottom ? p->VertMax() : p->VertMax() / 2;
        p->SetVertPos(start);
        // Every relative expectation below is counted from start, so a case is pointless if the
        // view did not take that position.
        ASSERT_EQ(p->VertPos(), start);
        EXPECT_EQ(p->ScrollKey(c.key, c.shift), c.taken);
        EXPECT_EQ(p->CurrentPage(), c.expectPage);
        int want = start;
        switch (c.expectPos) {
        case posTop:
            want = 0;
            break;
        case posBottom:
            // Asked after the key, so when the page has turned this is the bottom of the new page.
            want = p->VertMax();
            break;
        case posSame:
            want = start;
            break;
        case posPlusLine:
            want = start + TReportPreview::LineIncrement;
            break;
        case posMinusLine:
            want = start - TReportPreview::LineIncrement;
            break;
        case posPlusView:
            // From the middle this is 452 + 300 = 752 downwards and 452 - 300 = 152 upwards, both
            // within the range; min and max cover a page too short for a full step.
            want = std::min(p->VertMax(), start + 300);
            break;
        case posMinusView:
            want = std::max(0, start - 300);
            break;
        }
        EXPECT_EQ(p->VertPos(), want);
    }
}

TEST(ReportPreviewTest, CtrlArrowsScrollALineSidewaysAndCtrlShiftArrowsAViewportWithinTheRange)
{
    View v(1);
    TReportPreview *p = v.view;
    // The steps below move by a whole viewport width of 400, and the last one back from the end
    // would hit 0 on a shorter range.
    ASSERT_GT(p->HorzMax(), 400);
    EXPECT_TRUE(p->ScrollKey(VK_RIGHT, ssCtrl));
    EXPECT_EQ(p->HorzPos(), TReportPreview::LineIncrement);
    EXPECT_TRUE(p->ScrollKey(VK_RIGHT, ssCtrl | ssShift));
    EXPECT_EQ(p->HorzPos(), TReportPreview::LineIncrement + 400);
    // A second viewport step would pass the end, so it stops at HorzMax and is still reported as
    // taken.
    EXPECT_TRUE(p->ScrollKey(VK_RIGHT, ssCtrl | ssShift));
    EXPECT_EQ(p->HorzPos(), p->HorzMax());
    EXPECT_TRUE(p->ScrollKey(VK_LEFT, ssCtrl | ssShift));
    EXPECT_EQ(p->HorzPos(), p->HorzMax() - 400);
    // Shift without Ctrl is not a scroll combination, so the key is passed on.
    EXPECT_FALSE(p->ScrollKey(VK_RIGHT, ssShift));
}

TEST(ReportPreviewTest, TheWheelScrollsItsLinesWithinThePageAndNothingForFewerThanOne)
{
    View v(2);
    TReportPreview *p = v.view;
    // The sign of the first argument gives the direction, negative being down, and the second is
    // the number of lines.
    p->WheelScroll(-120, 3);
    EXPECT_EQ(p->VertPos(), 3 * TReportPreview::LineIncrement);
    // A delta of 0 scrolls down like a negative one; only a positive delta goes up.
    p->WheelScroll(0, 1);
    EXPECT_EQ(p->VertPos(), 4 * TReportPreview::LineIncrement);
    p->WheelScroll(120, 1);
    EXPECT_EQ(p->VertPos(), 3 * TReportPreview::LineIncrement);
    p->WheelScroll(-120, 0);
    EXPECT_EQ(p->VertPos(), 3 * TReportPreview::LineIncrement);
    p->SetVertPos(p->VertMax());
    // The wheel stops at the bottom although a second page follows, whereas the Down key would
    // turn to it there.
    p->WheelScroll(-120, 3);
    EXPECT_EQ(p->VertPos(), p->VertMax());
    EXPECT_EQ(p->CurrentPage(), 1);
}

TEST(ReportPreviewTest, DraggingMovesBothBarsByThePointersDisplacementFromThePress)
{
    View v(1);
    TReportPreview *p = v.view;
    p->SetHorzPos(100);
    p->SetVertPos(200);
    // The press records both the pointer and the scroll position. Each DragTo works from these:
    // 100 - (30 - 50) = 120 across and 200 - (10 - 50) = 240 down.
    p->DragStart(50, 50);
    p->DragTo(30, 10);   // left and up: the page moves with the pointer, so more of its right and bottom shows
    EXPECT_EQ(p->HorzPos(), 120);
    EXPECT_EQ(p->VertPos(), 240);
    // Still measured from the press at 50, 50 and not from the last move: 100 - 20 = 80 and 200 -
    // 40 = 160.
    p->DragTo(70, 90);
    EXPECT_EQ(p->HorzPos(), 80);
    EXPECT_EQ(p->VertPos(), 160);
    p->DragTo(5000, 5000);
    EXPECT_EQ(p->HorzPos(), 0);
    EXPECT_EQ(p->VertPos(), 0);
    p->DragEnd();
    // Were the drag still active, this would scroll to 200 - (0 - 50) = 250.
    p->DragTo(0, 0);
    EXPECT_EQ(p->VertPos(), 0);
}

TEST(ReportPreviewTest, ZoomIsKeptInItsLimitsFitsThePageAndTellsEveryChange)
{
    View v(2);
    TReportPreview *p = v.view;
    p->SetZoomFactor(150);
    EXPECT_DOUBLE_EQ(p->ZoomFactor(), 150.0);
    EXPECT_EQ(v.zoomChanges, 1);
    // Setting the zoom it already has is no change, so the counter stays at 1.
    p->SetZoomFactor(150);
    EXPECT_EQ(v.zoomChanges, 1);
    p->SetZoomFactor(5);
    EXPECT_DOUBLE_EQ(p->ZoomFactor(), TReportPreview::MinZoom);
    p->SetZoomFactor(1e9);
    EXPECT_DOUBLE_EQ(p->ZoomFactor(), TReportPreview::MaxZoom);
    p->ZoomPageWidth();
    EXPECT_EQ(p->HorzMax(), 0);
    // Pixel sizes are rounded, so the fitted range may miss the viewport width slightly: by up to
    // 1 above or 2 below.
    EXPECT_LE(p->HorzRange(), p->ViewportWidth() + 1);
    EXPECT_GE(p->HorzRange(), p->ViewportWidth() - 2);
    p->ZoomPage();
    EXPECT_EQ(p->VertMax(), 0);
    EXPECT_EQ(p->HorzMax(), 0);
    EXPECT_LE(p->VertRange(), p->ViewportHeight() + 1);
}

TEST(ReportPreviewTest, PagesOutOfRangeShowTheNearestAndADocumentWithoutPagesShowsNone)
{
    View v(3);
    TReportPreview *p = v.view;
    const int before = v.pageChanges;
    p->SetCurrentPage(7);
    EXPECT_EQ(p->CurrentPage(), 3);
    p->SetCurrentPage(-2);
    EXPECT_EQ(p->CurrentPage(), 1);
    // Two notices: from page 1 to 3, then from 3 back to 1. The clamped page counts, not the
    // number asked for.
    EXPECT_EQ(v.pageChanges, before + 2);
    p->SetDocument(pages(0));
    // Pages are numbered from 1, so 0 stands for no page, and Page() is then null.
    EXPECT_EQ(p->CurrentPage(), 0);
    EXPECT_EQ(p->Page(), nullptr);
    p->SetDocument(nullptr);
    EXPECT_EQ(p->PageCount(), 0);
    EXPECT_FALSE(p->ScrollKey(VK_LEFT, 0));
}

}   // namespace ReportPreviewTestUnit
