// The inspector bar: panels with a caption, each holding items of a property type (integer, float, text, ...).
// Several panels may be open at once. Items are plain data the screens fill; the bar tells its peer of changes.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"

#include <memory>

class TInspectorBar;
class TInspectorPanel;

enum TPropertyType { ptInteger, ptFloat, ptText, ptBoolean, ptDate, ptTime, ptColor, ptValues, ptCustom, ptButton };

class CORVAN_UI_API TInspectorItem {
public:
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &c);
    TPropertyType PropertyType() const { return m_type; }
    void SetPropertyType(TPropertyType t);
    int IntValue() const { return m_int; }
    void SetIntValue(int v);
    const QString &TextValue() const { return m_text; }
    void SetTextValue(const QString &v);
    bool BoolValue() const { return m_bool; }
    void SetBoolValue(bool v);
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    // The value is shown only; the user cannot edit it in place.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);
    // The text shown when the mouse rests on the item's row.
    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &v);
    intptr_t Tag() const { return m_tag; }
    void SetTag(intptr_t t) { m_tag = t; }
    TInspectorPanel *Panel() const { return m_panel; }
    int Index() const;

private:
    friend class TInspectorPanel;
    void changed();
    TInspectorPanel *m_panel = nullptr;
    QString m_caption;
    TPropertyType m_type = ptText;
    int m_int = 0;
    QString m_text;
    QString m_hint;
    bool m_bool = false;
    bool m_visible = true;
    bool m_readOnly = false;
    intptr_t m_tag = 0;
};

class CORVAN_UI_API TInspectorPanel {
public:
    ~TInspectorPanel();
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &c);
    // The panel's number (its position when added).
    int Index() const;
    int ItemCount() const { return int(m_items.size()); }
    TInspectorItem *Items(int index) const { return m_items.value(index); }
    TInspectorItem *AddItem(const QString &caption = {}, TPropertyType type = ptText);
    void DeleteItem(int index);
    void ClearItems();
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int h);
    int CaptionWidth() const { return m_captionWidth; }
    void SetCaptionWidth(int w);
    bool Open() const { return m_open; }
    void SetOpen(bool v);
    TColor CaptionColor() const { return m_captionColor; }
    void SetCaptionColor(TColor c)
    {
        m_captionColor = c;
        changed();
    }
    // The panel's background runs from the start colour to the end colour.
    TColor GradientStart() const { return m_gradientStart; }
    void SetGradientStart(TColor c)
    {
        m_gradientStart = c;
        changed();
    }
    TColor GradientEnd() const { return m_gradientEnd; }
    void SetGradientEnd(TColor c)
    {
        m_gradientEnd = c;
        changed();
    }
    // Each item's value is drawn in a box of its own.
    bool EditBox() const { return m_editBox; }
    void SetEditBox(bool v)
    {
        m_editBox = v;
        changed();
    }
    TFont *Font() { return &m_font; }
    TFont *CaptionFont() { return &m_captionFont; }
    TInspectorBar *Bar() const { return m_bar; }

    // Internal.
    void changed();

private:
    friend class TInspectorBar;
    friend class TInspectorItem;
    explicit TInspectorPanel(TInspectorBar *bar);
    TInspectorBar *m_bar;
    QString m_caption;
    QList<TInspectorItem *> m_items;
    int m_itemHeight = 20;
    int m_captionWidth = 100;
    bool m_open = true;
    TColor m_captionColor = clBtnFace;
    TColor m_gradientStart = clWhite;
    TColor m_gradientEnd = clBtnFace;
    bool m_editBox = true;
    TFont m_font;
    TFont m_captionFont;
};

enum TInspectorMode { imSinglePanelActive, imMultiPanelActive };

using TInspectorItemEvent = TEvent<void(TObject *Sender, TInspectorPanel *Panel, TInspectorItem *Item)>;

class CORVAN_UI_API TInspectorBar : public TCustomControl {
public:
    explicit TInspectorBar(TComponent *AOwner);
    ~TInspectorBar() override;
    int PanelCount() const { return int(m_panels.size()); }
    TInspectorPanel *Panels(int index) const { return m_panels.value(index); }
    TInspectorPanel *AddPanel(const QString &caption = {});
    void DeletePanel(int index);
    void ClearPanels();
    TInspectorMode Mode() const { return m_mode; }
    void SetMode(TInspectorMode m)
    {
        m_mode = m;
        Changed(pcLayout);
    }
    int CaptionHeight() const { return m_captionHeight; }
    void SetCaptionHeight(int h)
    {
        m_captionHeight = h;
        Changed(pcLayout);
    }
    TFont *PanelCaptionFont() { return &m_panelCaptionFont; }
    TFont *ItemFont() { return &m_itemFont; }

    // How a renderer lays out an item's row: this much room left of the caption column, between it and the value,
    // and right of the value; and the room a vertical scroll bar of the bar may take.
    static constexpr int RowIndent = 8, RowGap = 6, RowEnd = 4, ScrollRoom = 18;
    // Makes each panel's caption column as wide as its widest shown caption in the item font (never narrower than
    // it is), and answers the width the bar needs to show every caption beside a value as wide as Value.
    int FitCaptions(const QString &Value);

    // A click on an item's row (the user's, or a program's through ItemClick): OnItemClick with its panel.
    TInspectorItemEvent OnItemClick;
    void ItemClick(TInspectorItem *Item);

    // Internal.
    int IndexOf(const TInspectorPanel *p) const { return int(m_panels.indexOf(const_cast<TInspectorPanel *>(p))); }
    void NotifyChanged(TPeerChange what) { Changed(what); }

private:
    QList<TInspectorPanel *> m_panels;
    TInspectorMode m_mode = imMultiPanelActive;
    int m_captionHeight = 22;
    TFont m_panelCaptionFont;
    TFont m_itemFont;
};
