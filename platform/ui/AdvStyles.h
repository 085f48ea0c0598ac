// The look components of the office-style control pack: the form styler, the stylers of the office pager, tab
// set, toolbar and menus, and the tab appearance of the office pages. They draw nothing themselves; they carry
// the style number and the fonts the windows are tuned with.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"

class TAdvOfficePage;

// A style number of the pack (0 is its first style). Style 8 is the one that follows the system's theme.
using TTMSStyle = int;

// The style of one window: the toast and the settings dialog take theirs from it.
class CORVAN_UI_API TAdvFormStyler : public TComponent {
public:
    using TComponent::TComponent;
    TTMSStyle Style() const { return m_style; }
    void SetStyle(TTMSStyle s) { m_style = s; }
    // The window follows the system's theme.
    bool AutoThemeAdapt() const { return m_autoThemeAdapt; }
    void SetAutoThemeAdapt(bool v) { m_autoThemeAdapt = v; }

private:
    TTMSStyle m_style = 0;
    bool m_autoThemeAdapt = false;
};

// The font of an element that can follow the system font instead of its own.
class CORVAN_UI_API TFontAppearance {
public:
    explicit TFontAppearance(TComponent *owner) : m_font(owner) {}
    bool UseSystemFont() const { return m_useSystemFont; }
    void SetUseSystemFont(bool v) { m_useSystemFont = v; }
    TFont *Font() { return &m_font; }

private:
    TFont m_font;
    bool m_useSystemFont = true;
};

// How tabs are drawn: their font.
class CORVAN_UI_API TTabAppearance {
public:
    explicit TTabAppearance(TComponent *owner) : m_font(owner) {}
    TFont *Font() { return &m_font; }

private:
    TFont m_font;
};

class CORVAN_UI_API TAdvOfficePagerOfficeStyler : public TComponent {
public:
    explicit TAdvOfficePagerOfficeStyler(TComponent *AOwner) : TComponent(AOwner), m_tabs(this) {}
    TTabAppearance *TabAppearance() { return &m_tabs; }

private:
    TTabAppearance m_tabs;
};

class CORVAN_UI_API TAdvOfficeTabSetOfficeStyler : public TComponent {
public:
    explicit TAdvOfficeTabSetOfficeStyler(TComponent *AOwner) : TComponent(AOwner), m_tabs(this) {}
    TTabAppearance *TabAppearance() { return &m_tabs; }

private:
    TTabAppearance m_tabs;
};

// The tab appearance of one office page. It lives as a component owned by the page (made on first use), so it
// goes with the page.
CORVAN_UI_API TTabAppearance *OfficePageTabAppearance(TAdvOfficePage *Page);

class CORVAN_UI_API TAdvToolBarOfficeStyler : public TComponent {
public:
    explicit TAdvToolBarOfficeStyler(TComponent *AOwner) : TComponent(AOwner), m_buttons(this), m_font(this) {}
    TFontAppearance *ButtonAppearance() { return &m_buttons; }
    TFont *Font() { return &m_font; }

private:
    TFontAppearance m_buttons;
    TFont m_font;
};

class CORVAN_UI_API TAdvMenuOfficeStyler : public TComponent {
public:
    explicit TAdvMenuOfficeStyler(TComponent *AOwner)
        : TComponent(AOwner), m_font(this), m_menuFont(this), m_buttons(this), m_rootItem(this), m_selected(this)
    {}
    bool UseSystemFont() const { return m_useSystemFont; }
    void SetUseSystemFont(bool v) { m_useSystemFont = v; }
    // The font of the menu items.
    TFont *Font() { return &m_font; }
    // The second menu font (the bar's own).
    TFont *MenuFont() { return &m_menuFont; }
    TFontAppearance *ButtonAppearance() { return &m_buttons; }
    TFontAppearance *RootItem() { return &m_rootItem; }
    TFontAppearance *SelectedItem() { return &m_selected; }

private:
    bool m_useSystemFont = true;
    TFont m_font;
    TFont m_menuFont;
    TFontAppearance m_buttons;
    TFontAppearance m_rootItem;
    TFontAppearance m_selected;
};
