/*
 * Turns page size, zoom and viewport size into pixel geometry, and keeps the page number and both
 * scroll positions valid against it. Ranges and limits are worked out anew on each call from
 * PageRect, so a setter stores the new page, zoom or viewport first and limits the positions
 * afterwards. Keys, wheel and drags all end in SetHorzPos and SetVertPos, which limit and report
 * the move. Page and zoom changes call Changed first and then run the owner's event.
 */
#include "platform/ui/ReportPreview.h"

#include <algorithm>
#include <cmath>

TReportPreview::TReportPreview(TComponent *AOwner) : TCustomControl(AOwner)
{
    SetTabStop(true);
    SetColor(clGray);
}

TReportPreview::~TReportPreview() = default;

void TReportPreview::SetDocument(std::shared_ptr<const TReportDocument> Doc)
{
    m_doc = std::move(Doc);
    // OnPageChange runs below even when the number stays the same, unlike in SetCurrentPage, as
    // the page count may differ.
    m_page = PageCount() > 0 ? 1 : 0;
    m_hpos = m_vpos = 0;
    Changed(pcData);
    fire(OnPageChange);
}

int TReportPreview::PageCount() const
{
    return m_doc ? int(m_doc->Pages.size()) : 0;
}

void TReportPreview::SetCurrentPage(int Page)
{
    const int n = PageCount();
    // Without pages the limits 1 and n would be reversed, which std::clamp does not allow.
    const int page = n == 0 ? 0 : std::clamp(Page, 1, n);
    if (page == m_page) return;
    m_page = page;
    // The new page may be of another size: keep the positions within its ranges.
    m_hpos = std::min(m_hpos, HorzMax());
    m_vpos = std::min(m_vpos, VertMax());
    Changed(pcData);
    fire(OnPageChange);
}

const TReportPage *TReportPreview::Page() const
{
    // The pointer returned below leads into the document m_doc holds, so it must not outlive it.
    if (m_page < 1 || m_page > PageCount()) return nullptr;
    return &m_doc->Pages[size_t(m_page - 1)];
}

void TReportPreview::SetZoomFactor(double Zoom)
{
    // NaN compares false with both limits, so clamp would pass it on into the page geometry.
    if (!std::isfinite(Zoom)) return;
    const double zoom = std::clamp(Zoom, MinZoom, MaxZoom);
    if (zoom == m_zoom) return;
    m_zoom = zoom;
    m_hpos = std::min(m_hpos, HorzMax());
    m_vpos = std::min(m_vpos, VertMax());
    Changed(pcData);
    fire(OnZoomChange);
}

namespace {
// The page's size in inches (a document without pages counts as an A4 portrait page).
void pageInches(const TReportPage *p, double &w, double &h)
{
    w = p ? p->Width : 8.27;
    h = p ? p->Height : 11.69;
    if (w <= 0) w = 8.27;
    if (h <= 0) h = 11.69;
}
}   // namespace

void TReportPreview::ZoomPageWidth()
{
    double w, h;
    pageInches(Page(), w, h);
    // The shown width holds the page, its two margins and the shadow.
    const double avail = std::max(1, ViewportWidth() - ShadowDepth);
    // A page 10 inches wide with 5 percent margins needs 10 * 96 * 1.1 = 1056 pixels at 100
    // percent; a viewport 530 wide leaves 528, so the zoom is 50.
    SetZoomFactor(100.0 * avail / (w * PixelsPerInch * (1.0 + 2.0 * MarginPercent / 100.0)));
}

void TReportPreview::ZoomPage()
{
    double w, h;
    pageInches(Page(), w, h);
    const double k = 1.0 + 2.0 * MarginPercent / 100.0;
    const double byWidth = 100.0 * std::max(1, ViewportWidth() - ShadowDepth) / (w * PixelsPerInch * k);
    // The margin above and below is the same number of pixels as left and right.
    const double byHeight =
        100.0 * std::max(1, ViewportHeight() - ShadowDepth) / ((h + 2.0 * w * MarginPercent / 100.0) * PixelsPerInch);
    SetZoomFactor(std::min(byWidth, byHeight));
}

int TReportPreview::MarginPixels() const
{
    double w, h;
    pageInches(Page(), w, h);
    return int(std::lround(w * PixelsPerInch * m_zoom / 100.0 * MarginPercent / 100.0));
}

TRect TReportPreview::PageRect() const
{
    double w, h;
    pageInches(Page(), w, h);
    const int pw = int(std::lround(w * PixelsPerInch * m_zoom / 100.0));
    const int ph = int(std::lround(h * PixelsPerInch * m_zoom / 100.0));
    const int m = MarginPixels();
    // A page narrower than the viewport is centred.
    const int x = std::max(m, (ViewportWidth() - ShadowDepth - pw) / 2);
    // At 100 percent a 10 inch page is 960 wide with a margin of 48. A viewport of 1200 centres it
    // at (1200 - 2 - 960) / 2 = 119; one of 1000 would give 19, so the margin wins and x is 48.
    return {x, m, x + pw, m + ph};
}

void TReportPreview::SetViewport(int Width, int Height)
{
    // A negative stored size means that none was set, so negative input has to become 0.
    Width = std::max(0, Width);
    Height = std::max(0, Height);
    if (Width == m_vpw && Height == m_vph) return;
    m_vpw = Width;
    m_vph = Height;
    // Changed is not called here, so the caller has to read the positions again.
    m_hpos = std::min(m_hpos, HorzMax());
    m_vpos = std::min(m_vpos, VertMax());
}

int TReportPreview::ViewportWidth() const
{
    return m_vpw >= 0 ? m_vpw : Width();
}

int TReportPreview::ViewportHeight() const
{
    return m_vph >= 0 ? m_vph : Height();
}

int TReportPreview::HorzRange() const
{
    const TRect r = PageRect();
    // A page 960 wide in a viewport of 1000 gives 1008 + 2 + 48 = 1058, so HorzMax is 58.
    return r.Right + ShadowDepth + MarginPixels();
}

int TReportPreview::VertRange() const
{
    const TRect r = PageRect();
    return r.Bottom + ShadowDepth + MarginPixels();
}

int TReportPreview::HorzMax() const
{
    return std::max(0, HorzRange() - ViewportWidth());
}

int TReportPreview::VertMax() const
{
    return std::max(0, VertRange() - ViewportHeight());
}

void TReportPreview::SetHorzPos(int Pos)
{
    const int p = std::clamp(Pos, 0, HorzMax());
    if (p == m_hpos) return;
    m_hpos = p;
    Changed(pcValue);
}

void TReportPreview::SetVertPos(int Pos)
{
    const int p = std::clamp(Pos, 0, VertMax());
    if (p == m_vpos) return;
    m_vpos = p;
    Changed(pcValue);
}

bool TReportPreview::ScrollKey(Word Key, TShiftState Shift)
{
    const TShiftState mods = Shift & (ssShift | ssAlt | ssCtrl);
    const bool plain = mods == 0 || mods == ssCtrl;
    switch (Key) {
    case VK_PRIOR:
        if (!plain) return false;
        if (m_vpos == 0 && m_page > 1) {
            SetCurrentPage(m_page - 1);
            // VertRange has to be read after the page change; SetVertPos cuts the value to the new
            // page's VertMax.
            SetVertPos(VertRange() - 1);
        } else {
            SetVertPos(m_vpos - ViewportHeight());
        }
        return true;
    case VK_NEXT:
        if (!plain) return false;
        // A page that fits has VertMax 0, so Page Down turns it at once.
        if (m_vpos >= VertMax()) {
            if (m_page < PageCount()) {
                SetCurrentPage(m_page + 1);
                SetVertPos(0);
            } else {
                SetVertPos(VertRange() - 1);
            }
        } else {
            SetVertPos(m_vpos + ViewportHeight());
        }
        return true;
    case VK_HOME:
        if (!plain) return false;
        SetVertPos(0);
        return true;
    case VK_END:
        if (!plain) return false;
        SetVertPos(VertRange() - 1);
        return true;
    case VK_UP:
        if (!plain) return false;
        scrollLinesUp(1);
        return true;
    case VK_DOWN:
        if (!plain) return false;
        scrollLinesDown(1);
        return true;
    case VK_LEFT:
    case VK_RIGHT: {
        const int sign = Key == VK_LEFT ? -1 : 1;
        if (mods == ssCtrl) {
            SetHorzPos(m_hpos + sign * LineIncrement);
            return true;
        }
        if (mods == (ssCtrl | ssShift)) {
            SetHorzPos(m_hpos + sign * ViewportWidth());
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Turns back only when a step starts at the top: from position 10 one step stops at 0, and the
// next one turns the page.
void TReportPreview::scrollLinesUp(int Lines)
{
    for (int i = 0; i < Lines; ++i) {
        if (m_vpos == 0) {
            // Above the top: the previous page's bottom.
            if (m_page > 1) {
                SetCurrentPage(m_page - 1);
                SetVertPos(VertRange());
            }
            return;
        }
        SetVertPos(m_vpos - LineIncrement);
    }
}

// With VertMax 100, a step from 90 moves only 10 and turns the page at once, while one from 84
// moves the full 16 and stays.
void TReportPreview::scrollLinesDown(int Lines)
{
    for (int i = 0; i < Lines; ++i) {
        const int before = m_vpos;
        SetVertPos(m_vpos + LineIncrement);
        // The bar could not move a whole step: the end of the page is in view, so the next page follows.
        if (m_vpos - before < LineIncrement && m_page < PageCount()) {
            SetCurrentPage(m_page + 1);
            SetVertPos(0);
            return;
        }
    }
}

// Only the sign of Delta counts; three lines move 48 pixels.
void TReportPreview::WheelScroll(int Delta, int Lines)
{
    if (Lines < 1) return;
    // The wheel moves within the page; the keys turn the pages.
    SetVertPos(m_vpos + (Delta <= 0 ? 1 : -1) * Lines * LineIncrement);
}

void TReportPreview::DragStart(int X, int Y)
{
    m_dragging = true;
    m_dragX = X;
    m_dragY = Y;
    m_dragH = m_hpos;
    m_dragV = m_vpos;
}

// Each move is reckoned from the press, not from the previous move, so after running into a limit
// the page still lines up with the pointer when it comes back.
void TReportPreview::DragTo(int X, int Y)
{
    if (!m_dragging) return;
    // The page follows the pointer: moving it right or down shows more of the left or top.
    SetHorzPos(m_dragH - (X - m_dragX));
    SetVertPos(m_dragV - (Y - m_dragY));
}

void TReportPreview::fire(const TNotifyEvent &E)
{
    if (E) E(this);
}
