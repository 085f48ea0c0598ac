// Panels (plain, and the collapsible captioned panel), splitters, images and bevels.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"

#include <QtCore/QByteArray>

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class CORVAN_UI_API TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent *AOwner);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TBevelCut b)
    {
        m_bevelOuter = b;
        Changed(pcLayout);
    }
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut b)
    {
        m_bevelInner = b;
        Changed(pcLayout);
    }
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a)
    {
        m_alignment = a;
        Changed(pcLayout);
    }

    // Drops of something dragged out of a list box whose items go out by the toolkit's own drag (DragItems;
    // Source: that list box, its DraggedItem under way; X, Y: the panel's coordinates), told through the panel's
    // OnDragOver (moving over it) and OnDragDrop. Without OnDragDrop the panel takes no such drop; OnDragOver,
    // when set, may refuse one by clearing Accept. What the renderer asks while the drag moves over the panel,
    // and when it is let go there:
    bool TakesDrop(TObject *Source, int X, int Y)
    {
        if (!OnDragDrop) return false;
        bool accept = true;
        if (OnDragOver) OnDragOver(this, Source, X, Y, dsDragMove, accept);
        return accept;
    }
    void DropFrom(TObject *Source, int X, int Y)
    {
        if (TakesDrop(Source, X, Y)) OnDragDrop(this, Source, X, Y);
    }

private:
    TBevelCut m_bevelOuter = bvRaised;
    TBevelCut m_bevelInner = bvNone;
    TAlignment m_alignment = taCenter;
};

class CORVAN_UI_API TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
};

// A box whose children may reach beyond its area: the renderer scrolls it (the vertical bar appears when the
// children reach below its bottom, the horizontal one, when allowed, when they reach past its right side).
// Aligned children take the visible width.
class CORVAN_UI_API TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent *AOwner);
    bool Bordered() const { return m_bordered; }
    void SetBordered(bool v)
    {
        m_bordered = v;
        Changed(pcLayout);
    }
    bool HorzScrollBarVisible() const { return m_horzScrollBar; }
    void SetHorzScrollBarVisible(bool v)
    {
        m_horzScrollBar = v;
        Changed(pcLayout);
    }
    bool DoubleBuffered() const { return m_doubleBuffered; }
    void SetDoubleBuffered(bool v) { m_doubleBuffered = v; }
    // The lowest and the rightmost edge the shown children reach (the scrolled area's size).
    int ContentHeight() const;
    int ContentWidth() const;

private:
    bool m_bordered = true;
    bool m_horzScrollBar = true;
    bool m_doubleBuffered = false;
};

// The captioned panel that collapses to its caption bar. Collapsing keeps the expanded width and height, which
// come back on expanding; Width()/Height() give the current (collapsed or expanded) size.
class CORVAN_UI_API TAdvPanel : public TCustomPanel {
public:
    explicit TAdvPanel(TComponent *AOwner);
    // The caption bar's text (may hold simple HTML).
    const QString &CaptionText() const { return m_captionText; }
    void SetCaptionText(const QString &t)
    {
        m_captionText = t;
        Changed(pcCaption);
    }
    bool CaptionVisible() const { return m_captionVisible; }
    void SetCaptionVisible(bool v)
    {
        m_captionVisible = v;
        Changed(pcLayout);
    }
    int CaptionHeight() const { return m_captionHeight; }
    void SetCaptionHeight(int h)
    {
        m_captionHeight = h;
        Changed(pcLayout);
    }
    TFont *CaptionFont() { return &m_captionFont; }
    bool Collapsable() const { return m_collapsable; }
    void SetCollapsable(bool v) { m_collapsable = v; }
    // Drawn off-screen first, then shown at once (no flicker while its children paint).
    bool DoubleBuffered() const { return m_doubleBuffered; }
    void SetDoubleBuffered(bool v) { m_doubleBuffered = v; }
    bool MinMaxButton() const { return m_minMaxButton; }
    void SetMinMaxButton(bool v)
    {
        m_minMaxButton = v;
        Changed(pcLayout);
    }
    bool Collapsed() const { return m_collapsed; }
    void SetCollapsed(bool v);
    // The size the panel has when expanded.
    int FullWidth() const { return m_collapsed ? m_fullWidth : Width(); }
    int FullHeight() const { return m_collapsed ? m_fullHeight : Height(); }
    void SetFullWidth(int w);
    // User action: click on the caption bar (OnCaptionClick).
    void CaptionClick();
    TNotifyEvent OnCaptionClick;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnMaximize;

private:
    QString m_captionText;
    TFont m_captionFont;
    bool m_captionVisible = true;
    int m_captionHeight = 20;
    bool m_collapsable = true;
    bool m_minMaxButton = true;
    bool m_doubleBuffered = false;
    bool m_collapsed = false;
    int m_fullWidth = 0;
    int m_fullHeight = 0;
};

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

// A splitter resizes the control it lies against (on the side of its Align).
class CORVAN_UI_API TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent *AOwner);
    int MinSize() const { return m_minSize; }
    void SetMinSize(int n) { m_minSize = n; }
    TResizeStyle ResizeStyle() const { return m_resizeStyle; }
    void SetResizeStyle(TResizeStyle s) { m_resizeStyle = s; }
    // The control the splitter resizes: the sibling aligned on the same side, just before it.
    TControl *ResizeControl() const;
    // User action: drag by delta pixels; the resized control keeps at least MinSize. OnMoved afterwards.
    void Drag(int delta);
    TNotifyEvent OnMoved;

private:
    int m_minSize = 30;
    TResizeStyle m_resizeStyle = rsPattern;
};

class CORVAN_UI_API TAdvSplitter : public TSplitter {
public:
    using TSplitter::TSplitter;
};

// A picture: encoded image bytes (PNG, JPEG, BMP) or a file name; the renderer decodes it.
class CORVAN_UI_API TImage : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    const QByteArray &PictureData() const { return m_data; }
    void SetPictureData(const QByteArray &d)
    {
        m_data = d;
        m_file.clear();
        Changed(pcImage);
    }
    const QString &PictureFile() const { return m_file; }
    // Reads the file; raises EFOpenError when it cannot be read.
    void LoadFromFile(const QString &fileName);
    void Clear()
    {
        m_data.clear();
        m_file.clear();
        Changed(pcImage);
    }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool v)
    {
        m_stretch = v;
        Changed(pcLayout);
    }
    bool Proportional() const { return m_proportional; }
    void SetProportional(bool v)
    {
        m_proportional = v;
        Changed(pcLayout);
    }
    bool Center() const { return m_center; }
    void SetCenter(bool v)
    {
        m_center = v;
        Changed(pcLayout);
    }

private:
    QByteArray m_data;
    QString m_file;
    bool m_stretch = false;
    bool m_proportional = false;
    bool m_center = false;
};

class CORVAN_UI_API TBevel : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};
