// The report page view: a control that shows one page of a report document at a zoom factor, with a shadow under
// the page, a blank margin around it and two scroll bars over what does not fit. The model keeps the current page,
// the zoom and both scroll positions; the renderer paints the page and tells the model the size of the area it has
// for the page (SetViewport), the wheel and the mouse drags.
//
// Scroll ranges are the whole page area in pixels (page, margins and shadow); a scroll position is kept within
// 0 .. range - viewport, so asking for "range - 1" scrolls to the end.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/report/ReportPages.h"
#include "platform/ui/Controls.h"

#include <memory>

class CORVAN_UI_API TReportPreview : public TCustomControl {
public:
    explicit TReportPreview(TComponent *AOwner);
    ~TReportPreview() override;

    // The document shown (shared with whoever made it); none shows an empty area. Setting it shows page 1.
    void SetDocument(std::shared_ptr<const TReportDocument> Doc);
    const std::shared_ptr<const TReportDocument> &Document() const { return m_doc; }
    int PageCount() const;
    // 1-based; 0 without pages. A page out of range is taken as the nearest page there is.
    int CurrentPage() const { return m_page; }
    void SetCurrentPage(int Page);
    // The page shown, or nullptr.
    const TReportPage *Page() const;

    // Zoom in percent (100: one inch is PixelsPerInch pixels), kept within MinZoom..MaxZoom.
    double ZoomFactor() const { return m_zoom; }
    void SetZoomFactor(double Zoom);
    void ZoomIn() { SetZoomFactor(m_zoom + ZoomInc); }
    void ZoomOut() { SetZoomFactor(m_zoom - ZoomInc); }
    // The zoom that fits the page's width, or the whole page, into the viewport (margins included).
    void ZoomPageWidth();
    void ZoomPage();
    static constexpr double MinZoom = 10.0;
    static constexpr double MaxZoom = 1000.0;
    static constexpr double ZoomInc = 10.0;
    static constexpr int PixelsPerInch = 96;

    // The drawing: the shadow's depth in pixels and the blank margin around the page in percent of the page's
    // shown width (on each side).
    int ShadowDepth = 2;
    double MarginPercent = 5.0;
    // Where the page lies in the page area (before scrolling), in pixels.
    TRect PageRect() const;
    int MarginPixels() const;

    // The size the renderer has for the page area (the control's own size until it says otherwise).
    void SetViewport(int Width, int Height);
    int ViewportWidth() const;
    int ViewportHeight() const;

    // Scroll bars: range is the page area's size, position within 0 .. range - viewport.
    int HorzRange() const;
    int VertRange() const;
    int HorzPos() const { return m_hpos; }
    int VertPos() const { return m_vpos; }
    int HorzMax() const;
    int VertMax() const;
    void SetHorzPos(int Pos);
    void SetVertPos(int Pos);
    // One line step of the scroll bars.
    static constexpr int LineIncrement = 16;

    // Navigation keys of the page area: Page Up/Down, Home/End, Up/Down (alone or with Ctrl) and Left/Right (with
    // Ctrl: one line, with Ctrl+Shift: a viewport's width). True when the key was taken.
    bool ScrollKey(Word Key, TShiftState Shift);
    // The wheel: Lines line steps within the page (none when below 1), down for Delta <= 0, up for a positive one.
    void WheelScroll(int Delta, int Lines);
    // Dragging the page with a mouse button held: the press remembers the point and both positions, every move
    // scrolls by the pointer's displacement from it.
    void DragStart(int X, int Y);
    void DragTo(int X, int Y);
    void DragEnd() { m_dragging = false; }
    bool Dragging() const { return m_dragging; }

    // After the page shown or its page count changed, and after the zoom changed.
    TNotifyEvent OnPageChange;
    TNotifyEvent OnZoomChange;

private:
    void scrollLinesDown(int Lines);
    void scrollLinesUp(int Lines);
    void fire(const TNotifyEvent &E);

    std::shared_ptr<const TReportDocument> m_doc;
    int m_page = 0;
    double m_zoom = 100.0;
    int m_vpw = -1, m_vph = -1;
    int m_hpos = 0, m_vpos = 0;
    bool m_dragging = false;
    int m_dragX = 0, m_dragY = 0, m_dragH = 0, m_dragV = 0;
};
