// TShape: a drawn rectangle, square, rounded rectangle or square, ellipse or circle with its fill and outline
// colours; like every graphic control it takes the mouse's clicks (OnClick, OnDblClick, OnMouseDown/Up).
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class CORVAN_UI_API TShape : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    TShapeType Shape() const { return m_shape; }
    void SetShape(TShapeType s)
    {
        m_shape = s;
        Changed(pcLayout);
    }
    // The fill (Brush.Color) and the outline (Pen.Color, Pen.Width; a width below 0 counts as 0).
    TColor BrushColor() const { return m_brushColor; }
    void SetBrushColor(TColor c)
    {
        m_brushColor = c;
        Changed(pcLayout);
    }
    TColor PenColor() const { return m_penColor; }
    void SetPenColor(TColor c)
    {
        m_penColor = c;
        Changed(pcLayout);
    }
    int PenWidth() const { return m_penWidth; }
    void SetPenWidth(int w)
    {
        m_penWidth = w < 0 ? 0 : w;
        Changed(pcLayout);
    }

private:
    TShapeType m_shape = stRectangle;
    TColor m_brushColor = clWhite;
    TColor m_penColor = clBlack;
    int m_penWidth = 1;
};
