// Controls of the screen model: TControl (visible, enabled, caption, hint, colour, font, align, bounds, parent,
// pop-up menu, action, mouse events) and TWinControl (children, tab order, focus, keys, enter/exit).
//
// The model is headless: nothing here draws. A renderer attaches a peer to each control of a window it shows
// and re-reads a property when told it changed. User input reaches the model through the same public entry
// points tests use: Click(), DblClick(), MouseEnter(), SetFocus(), the control's own setters (SetText on an edit
// fires OnChange as a typed change would) and, for keys, one route: DispatchKeyDown() when a key goes down
// (with the character it types) and DispatchKeyUp() when it is released. The renderer translates its key events
// into these two calls and does only what the answer says; PressKey() and TypeChar() are the headless
// keyboard (down, then up).
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/UiTypes.h"

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// A font description; each change is reported to the owning control.
class CORVAN_UI_API TFont {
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

// The model's answer to a key that went down. Consumed: the model used the key up (a shortcut, a move of the
// focus, a button clicked, a handler that cleared it, a key the control does not take); the renderer's widget
// must not see it. Otherwise the widget applies the key itself, typing Char (the character the key types,
// possibly replaced by an OnKeyPress handler; null: none).
struct CORVAN_UI_API TKeyAnswer {
    bool Consumed = false;
    QChar Char;
};

// Dragging one control onto another. A drag starts from a control whose DragMode is dmAutomatic when the mouse
// moves with the left button held after a press on it, or from BeginDrag (immediately, or once the mouse has moved
// Threshold pixels). The source's OnStartDrag may make a drag object (a node, an item of a list) that the targets
// get as Source; without one Source is the dragged control. Each control the mouse passes gets OnDragOver (State:
// entered, moved over, left; X, Y in the control's own coordinates), whose Accept says whether it would take the
// drop there; a control without OnDragOver takes none. Letting go over the control that accepted last runs its
// OnDragDrop; the source's OnEndDrag follows in every case, with that control as Target (nullptr when nothing took
// it, or the drag was cancelled). One drag at a time; a drag object stays its maker's.
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

class CORVAN_UI_API TDragObject : public TObject {
public:
    ~TDragObject() override;
};

class TControl;
using TDragOverEvent = TEvent<void(TObject *Sender, TObject *Source, int X, int Y, TDragState State, bool &Accept)>;
using TDragDropEvent = TEvent<void(TObject *Sender, TObject *Source, int X, int Y)>;
using TStartDragEvent = TEvent<void(TObject *Sender, TDragObject *&DragObject)>;
using TEndDragEvent = TEvent<void(TObject *Sender, TObject *Target, int X, int Y)>;

class CORVAN_UI_API TControl : public TComponent {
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
    void SetCursor(TCursor c)
    {
        if (m_cursor == c) return;
        m_cursor = c;
        Changed(pcCursor);
    }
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

    // Dragging (see TDragMode above).
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode m) { m_dragMode = m; }
    // Immediate: the drag starts now; otherwise once the mouse has moved Threshold pixels (-1: the system's
    // distance) with the button held.
    void BeginDrag(bool Immediate, int Threshold = -1);
    // This control's drag is under way.
    bool Dragging() const;
    // Ends this control's drag: dropped where the mouse is (Drop) or cancelled.
    void EndDrag(bool Drop);
    // The target's side: Accept starts false and turns true when OnDragOver is set, which decides.
    virtual void DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept);
    virtual void DragDrop(TObject *Source, int X, int Y);
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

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
    TDragMode m_dragMode = dmManual;
};

// The drag under way, as the renderer (and a headless test) drives it with the mouse.
namespace dragging {
// The dragged control (nullptr: no drag, or one still waiting for the mouse to move) and what targets get as
// Source (its drag object, else the control).
CORVAN_UI_API TControl *SourceControl();
CORVAN_UI_API TObject *Source();
// A drag asked for by BeginDrag(false) or a press on a dmAutomatic control that waits for the mouse to move.
CORVAN_UI_API TControl *PendingControl();
CORVAN_UI_API int PendingThreshold();
// A left press on the control: a dmAutomatic control's drag waits for the mouse (BeginDrag(false)).
CORVAN_UI_API void MousePressed(TControl *Control);
// The mouse moved far enough: the waiting drag starts (OnStartDrag). False when none waits.
CORVAN_UI_API bool StartPending();
// The mouse is over Target (nullptr: over nothing of the program) at X, Y of the target's coordinates: the
// targets left and entered are told, and the one under the mouse says whether it takes the drop. The answer.
CORVAN_UI_API bool MoveTo(TControl *Target, int X, int Y);
// The control under the mouse and whether it takes the drop, as the last MoveTo left them.
CORVAN_UI_API TControl *Target();
CORVAN_UI_API bool Accepted();
// The button let go (Drop) or the drag cancelled (Escape, the window lost): the end described above. A drag
// still waiting is forgotten.
CORVAN_UI_API void Finish(bool Drop);
}   // namespace dragging

// A control without a window of its own (labels, images, splitters): never focused, not in the tab order.
class CORVAN_UI_API TGraphicControl : public TControl {
public:
    using TControl::TControl;
};

class CORVAN_UI_API TWinControl : public TControl {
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
    void SetTabStop(bool v)
    {
        if (m_tabStop == v) return;
        m_tabStop = v;
        Changed(pcTabOrder);
    }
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

    // The one route of a key that goes down while this control has the focus, for the renderer and the
    // headless keyboard alike: form shortcuts (menus, pop-up menus, action lists); Tab and Shift+Tab move the
    // focus in tab order unless the control wants tabs; Enter on a focused button clicks it, elsewhere Enter
    // clicks the default button (not in a control that wants returns) and Escape the cancel button; then
    // OnKeyDown (the form's first with KeyPreview); Space then clicks a focused button, check box or radio
    // button; then the character the key types (ch; null for none, and
    // key 0 for a character without a key code) goes to OnKeyPress (the form's first with KeyPreview). A key
    // the control's own editing does not take (Enter in a memo without WantReturns) is consumed. Exceptions go
    // to the application's handler and consume the key.
    TKeyAnswer DispatchKeyDown(Word key, TShiftState shift, QChar ch = QChar());
    // The key was released: OnKeyUp (the form's first with KeyPreview), whatever the key-down did.
    void DispatchKeyUp(Word key, TShiftState shift);
    // The headless keyboard. PressKey: the key goes down here (typing the character of Enter, Backspace,
    // Escape, Space or a Tab the control wants, applied by the control's editing) and is released where the
    // focus is then. TypeChar: a character typed without a key code (OnKeyPress, then the control's editing).
    void PressKey(Word key, TShiftState shift = 0);
    void TypeChar(QChar ch);

    // Whether the control takes the key for itself instead of its dialog meaning: Tab moving the focus, Enter
    // and Escape clicking the default and cancel buttons (a memo wants returns, a grid tabs).
    virtual bool WantsKey(Word key, TShiftState shift) const;
    // Whether the control's own editing takes the key (the renderer's widget applies it): a memo without
    // WantReturns takes no line break.
    virtual bool EditsWithKey(Word key, TShiftState shift) const;
    // Read-only as the user sees it: the control's own ReadOnly and, for a data-aware control, a field or
    // dataset that cannot be modified. Controls that edit nothing are never read-only. The renderer's peers
    // obey this and nothing else; a change is reported as pcReadOnly.
    virtual bool EffectiveReadOnly() const { return false; }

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
    // The headless editing of a typed character (the renderer's widget does its own): edits append and delete.
    virtual void EditChar(QChar ch) {}
    void InsertControl(TControl *c);
    void RemoveControl(TControl *c);

private:
    QList<TControl *> m_controls;
    QList<TWinControl *> m_tabList;
    bool m_tabStop = false;
};

// A windowed control that paints itself (panels, grids).
class CORVAN_UI_API TCustomControl : public TWinControl {
public:
    using TWinControl::TWinControl;
};

// The form a control lies on (through its parents), or nullptr.
CORVAN_UI_API TCustomForm *GetParentForm(const TControl *c);
