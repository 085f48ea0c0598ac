// Controls of the screen model: TControl (visible, enabled, caption, hint, colour, font, align, bounds, parent,
// pop-up menu, action, mouse events) and TWinControl (children, tab order, focus, keys, enter/exit).
//
// The model is headless: nothing here draws. A renderer attaches a peer to each control of a window it shows
// and re-reads a property when told it changed. User input reaches the model through the same public entry
// points tests use: Click(), DblClick(), MouseEnter(), KeyDown via PressKey(), SetFocus(), and the control's own
// setters (SetText on an edit fires OnChange as a typed change would).
#pragma once

#include "rtl/Classes.h"
#include "ui/UiTypes.h"

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// A font description; each change is reported to the owning control.
class TFont {
public:
    explicit TFont(TComponent *owner = nullptr) : m_owner(owner) {}
    const QString &Name() const { return m_name; }
    void SetName(const QString &v) { set(m_name, v); }
    int Size() const { return m_size; }
    void SetSize(int v) { set(m_size, v); }
    // Height in pixels at 96 dots per inch (negative: character height): -11 is size 8.
    int Height() const { return -(m_size * 96 + 36) / 72; }
    void SetHeight(int h) { SetSize(((h < 0 ? -h : h) * 72 + 48) / 96); }
    TColor Color() const { return m_color; }
    void SetColor(TColor v) { set(m_color, v); }
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles v) { set(m_style, v); }
    void Assign(const TFont &o);
    TNotifyEvent OnChange;

private:
    template <class T> void set(T &field, const T &v)
    {
        if (field == v) return;
        field = v;
        changed();
    }
    void changed();
    TComponent *m_owner;
    QString m_name = QStringLiteral("Segoe UI");
    int m_size = 8;
    TColor m_color = clWindowText;
    TFontStyles m_style = 0;
};

using TMouseEvent = TEvent<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject *Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TEvent<void(TObject *Sender, Word &Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject *Sender, QChar &Key)>;

class TControl : public TComponent {
public:
    explicit TControl(TComponent *AOwner);
    ~TControl() override;

    TWinControl *Parent() const { return m_parent; }
    virtual void SetParent(TWinControl *parent);

    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible with every parent visible.
    bool Showing() const;
    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool v);

    // Caption and Text are the same property of a control (the window text).
    const QString &Caption() const { return m_text; }
    void SetCaption(const QString &v) { SetText(v); }
    const QString &Text() const { return m_text; }
    virtual void SetText(const QString &v);

    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &v);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool v) { m_showHint = v; }
    TColor Color() const { return m_color; }
    void SetColor(TColor c);
    TFont *Font() { return &m_font; }
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool v) { m_parentFont = v; }
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign a);
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor c) { m_cursor = c; }
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int h) { m_helpContext = h; }

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int v) { SetBounds(v, m_top, m_width, m_height); }
    void SetTop(int v) { SetBounds(m_left, v, m_width, m_height); }
    void SetWidth(int v) { SetBounds(m_left, m_top, v, m_height); }
    void SetHeight(int v) { SetBounds(m_left, m_top, m_width, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return {m_left, m_top, m_left + m_width, m_top + m_height}; }
    // A point of the control's own area in screen coordinates and back: the positions of the control and of
    // its containers added up, the top-level form's Left/Top being its place on the screen (the model knows no
    // window frame, so a form's area starts at its Left/Top).
    TPoint ClientToScreen(const TPoint &p) const;
    TPoint ScreenToClient(const TPoint &p) const;

    TPopupMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(TPopupMenu *menu);
    TBasicAction *Action() const { return m_action; }
    void SetAction(TBasicAction *action);
    // The action changed one of its properties: take it over.
    virtual void ActionChanged();

    // User input entry points.
    virtual void Click();
    virtual void DblClick();
    void MouseDown(TMouseButton b, TShiftState s, int x, int y);
    void MouseUp(TMouseButton b, TShiftState s, int x, int y);
    void MouseMove(TShiftState s, int x, int y);
    void MouseEnter();
    void MouseLeave();
    // The renderer resized the control (user drag, splitter).
    void Resized(int width, int height);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;

    // Internal: a TWinControl reports its window-ness so the tab order skips graphic controls.
    virtual bool IsWindowed() const { return false; }
    void NotifyChanged(TPeerChange what) { Changed(what); }

protected:
    void Notification(TComponent *component, TOperation operation) override;
    // The click handling without the user's enabled check: a value changed from code (a check box's Checked,
    // a radio group's ItemIndex) clicks whether or not the control is enabled.
    void DoClick();
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}

private:
    friend class TWinControl;
    TWinControl *m_parent = nullptr;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_showHint = false;
    bool m_parentFont = true;
    QString m_text;
    QString m_hint;
    TColor m_color = clBtnFace;
    TFont m_font;
    TAlign m_align = alNone;
    TCursor m_cursor = crDefault;
    int m_helpContext = 0;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    TPopupMenu *m_popupMenu = nullptr;
    TBasicAction *m_action = nullptr;
};

// A control without a window of its own (labels, images, splitters): never focused, not in the tab order.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent *AOwner);
    ~TWinControl() override;

    int ControlCount() const { return int(m_controls.size()); }
    TControl *Controls(int index) const { return m_controls.value(index); }
    bool ContainsControl(const TControl *c) const;

    // Position among the parent's windowed children in the tab order (from 0).
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool v) { m_tabStop = v; }
    // Windowed children in tab order.
    QList<TWinControl *> TabList() const;

    bool CanFocus() const;
    bool Focused() const;
    // Raises EInvalidOperation ("Cannot focus a disabled or invisible window") when the control cannot take
    // the focus. The focus leaves the old control and the containers that do not hold the new one (OnExit,
    // innermost first), then enters the containers of the new one and the control (OnEnter, outermost first).
    // An OnExit may raise; the focus then stays where it was.
    void SetFocus();
    // The next (or previous) control in the tab order after cur within this control, wrapping around.
    TWinControl *FindNextControl(TWinControl *cur, bool goForward, bool checkTabStop, bool checkParent) const;
    void SelectNext(TWinControl *cur, bool goForward, bool checkTabStop);
    // Focuses the first control in tab order within this control (a tab stop; else any that can take it).
    void SelectFirst();

    // A key typed while this control has the focus: form shortcuts (menus, action lists), Tab, Enter on a
    // focused button (that button) and the default/cancel buttons, then OnKeyDown (form first with KeyPreview).
    void PressKey(Word key, TShiftState shift = 0);
    void TypeChar(QChar ch);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    bool IsWindowed() const override { return true; }

    // Internal: called by the form when the focus arrives or leaves (the classic enter/exit messages).
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(Word &key, TShiftState shift);
    virtual void KeyPress(QChar &key);
    virtual void KeyUp(Word &key, TShiftState shift);

protected:
    friend class TControl;
    void InsertControl(TControl *c);
    void RemoveControl(TControl *c);

private:
    QList<TControl *> m_controls;
    QList<TWinControl *> m_tabList;
    bool m_tabStop = false;
};

// A windowed control that paints itself (panels, grids).
class TCustomControl : public TWinControl {
public:
    using TWinControl::TWinControl;
};

// The form a control lies on (through its parents), or nullptr.
TCustomForm *GetParentForm(const TControl *c);
