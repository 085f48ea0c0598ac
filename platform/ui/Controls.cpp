/*
 * Holds the state of the headless controls and turns user input into calls of their event
 * handlers. A property setter stores the new value first and then reports it through Changed, so
 * whoever is told reads the new state. Parents keep two lists, children and tab order, which
 * SetParent updates through RemoveControl and InsertControl. A key passes through DispatchKeyDown,
 * and the headless keyboard applies to EditChar what the answer leaves over. Dragging shares one
 * session: BeginDrag fills it, StartPending starts the drag, MoveTo follows the mouse and Finish
 * clears it. Handlers may free controls, so the key and drag code holds weak references and tests
 * them after calls.
 */
#include "platform/ui/Controls.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ScreenOrigin.h"

#include <algorithm>

void TFont::Assign(const TFont &o)
{
    // Writes the fields directly instead of through the setters, so a copy of four properties
    // gives one notification, even when nothing differs. The owner and OnChange stay those of this
    // font.
    m_name = o.m_name;
    m_size = o.m_size;
    m_color = o.m_color;
    m_style = o.m_style;
    changed();
}

void TFont::changed()
{
    // A font whose owner is null or not a control tells only its OnChange handler. The sender is
    // null because TFont is not a TObject.
    if (auto c = dynamic_cast<TControl *>(m_owner)) c->NotifyChanged(pcFont);
    OnChange(nullptr);
}

TControl::TControl(TComponent *AOwner) : TComponent(AOwner), m_font(this) {}

TControl::~TControl()
{
    // The action keeps a list of its clients, so the control must leave it before it is gone. If
    // the action went first, Notification has already cleared the pointer and this step is
    // skipped.
    if (m_action) {
        m_action->RemoveClient(this);
        m_action = nullptr;
    }
    if (m_parent) m_parent->RemoveControl(this);
}

void TControl::SetParent(TWinControl *parent)
{
    if (parent == m_parent) return;
    if (parent == this) throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    // Walks up from the new parent. A loop in the parent chain would make walks such as Showing
    // and GetParentForm run forever.
    for (TWinControl *p = parent; p; p = p->Parent())
        if (p == this)
            throw EInvalidOperation(QStringLiteral("A control cannot have one of its children as its parent"));
    // The old parent lets go first, because InsertControl overwrites m_parent without looking at
    // its old value. The control lands at the end of the new parent's child and tab lists; a null
    // parent just leaves it detached.
    if (m_parent) m_parent->RemoveControl(this);
    if (parent) parent->InsertControl(this);
    Changed(pcParent);
}

bool TControl::Showing() const
{
    for (const TControl *c = this; c; c = c->m_parent)
        if (!c->m_visible) return false;
    return true;
}

void TControl::SetVisible(bool v)
{
    if (m_visible == v) return;
    m_visible = v;
    if (!v) {
        // Tells the form that this control can no longer hold the focus. m_visible is already
        // false here, so code run by the form sees the new state. A form is not told about itself.
        if (TCustomForm *f = GetParentForm(this); f && f != this) f->FocusLost(this);
    }
    VisibleChanged();
    Changed(pcVisible);
}

void TControl::SetEnabled(bool v)
{
    if (m_enabled == v) return;
    m_enabled = v;
    if (!v) {
        if (TCustomForm *f = GetParentForm(this); f && f != this) f->FocusLost(this);
    }
    EnabledChanged();
    Changed(pcEnabled);
}

void TControl::SetText(const QString &v)
{
    if (m_text == v) return;
    m_text = v;
    Changed(pcCaption);
}

void TControl::SetHint(const QString &v)
{
    if (m_hint == v) return;
    m_hint = v;
    Changed(pcHint);
}

void TControl::SetColor(TColor c)
{
    if (m_color == c) return;
    m_color = c;
    Changed(pcColor);
}

void TControl::SetAlign(TAlign a)
{
    if (m_align == a) return;
    m_align = a;
    Changed(pcAlign);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == m_left && top == m_top && width == m_width && height == m_height) return;
    // Compared before the fields are overwritten. A move from (0, 0, 100, 20) to (5, 0, 100, 20)
    // reports pcBounds but does not run OnResize; a new width or height does both.
    bool resized = width != m_width || height != m_height;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    Changed(pcBounds);
    if (resized && OnResize) {
        TDispatchGuard g(this);
        OnResize(this);
    }
}

void TControl::Resized(int width, int height)
{
    SetBounds(m_left, m_top, width, height);
}

namespace {
TScreenOriginHook &screenOriginHook()
{
    static TScreenOriginHook hook = nullptr;
    return hook;
}
}   // namespace

TScreenOriginHook SetScreenOriginHook(TScreenOriginHook hook)
{
    // The old hook is returned so that a caller can put it back later.
    const TScreenOriginHook previous = screenOriginHook();
    screenOriginHook() = hook;
    return previous;
}

bool ScreenOriginOf(const TControl *control, TPoint &origin)
{
    const TScreenOriginHook hook = screenOriginHook();
    // False, when there is no hook, no control or the hook declines, tells ClientToScreen to add
    // up the positions itself.
    return hook && control && hook(control, origin);
}

TPoint TControl::ClientToScreen(const TPoint &p) const
{
    if (TPoint origin; ScreenOriginOf(this, origin)) return TPoint{origin.X + p.X, origin.Y + p.Y};
    TPoint out = p;
    // Without an answer from the hook, each level adds its own offset. Point (1, 1) of a control
    // at (10, 5) in a panel at (20, 30) on a form at (100, 200) becomes (131, 236).
    for (const TControl *c = this; c; c = c->m_parent) {
        out.X += c->m_left;
        out.Y += c->m_top;
    }
    return out;
}

TPoint TControl::ScreenToClient(const TPoint &p) const
{
    // The mapping is a pure shift, so the screen position of the control's own (0, 0) is enough to
    // reverse it, with or without the hook.
    const TPoint origin = ClientToScreen(TPoint{});
    return TPoint{p.X - origin.X, p.Y - origin.Y};
}

void TControl::SetPopupMenu(TPopupMenu *menu)
{
    if (m_popupMenu == menu) return;
    // The free notification moves along with the pointer: it is what lets Notification clear
    // m_popupMenu when the menu is destroyed.
    if (m_popupMenu) m_popupMenu->RemoveFreeNotification(this);
    m_popupMenu = menu;
    if (menu) menu->FreeNotification(this);
    Changed(pcPopupMenu);
}

void TControl::SetAction(TBasicAction *action)
{
    if (m_action == action) return;
    if (m_action) {
        m_action->RemoveClient(this);
        m_action->RemoveFreeNotification(this);
    }
    // Must be set before ActionChanged, which reads the caption and the other properties from
    // m_action. Clearing the action leaves the control with the values it last took over.
    m_action = action;
    if (action) {
        action->AddClient(this);
        action->FreeNotification(this);
        ActionChanged();
    }
    Changed(pcAction);
}

void TControl::ActionChanged()
{
    // Only a TCustomAction has these properties; a plainer action is linked but changes nothing
    // here. The action's values replace the control's own.
    auto a = dynamic_cast<TCustomAction *>(m_action);
    if (!a) return;
    SetCaption(a->Caption());
    SetHint(a->Hint());
    SetEnabled(a->Enabled());
    SetVisible(a->Visible());
}

void TControl::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == m_popupMenu) {
        m_popupMenu = nullptr;
        Changed(pcPopupMenu);
    }
    // The action is on its way out, so it is only forgotten; RemoveClient is not called on it.
    // ~TControl then finds null and leaves it alone.
    if (component == m_action) m_action = nullptr;
}

void TControl::Click()
{
    if (!m_enabled) return;
    DoClick();
}

void TControl::DoClick()
{
    TDispatchGuard g(this);
    // The control's own handler, unless it is the action's handler; else the action.
    if (OnClick && (!m_action || OnClick != m_action->OnExecute))
        OnClick(this);
    else if (m_action)
        m_action->Execute();
    else
        OnClick(this);
}

void TControl::DblClick()
{
    if (!m_enabled) return;
    TDispatchGuard g(this);
    OnDblClick(this);
}

void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y)
{
    if (!m_enabled) return;
    TDispatchGuard g(this);
    OnMouseDown(this, b, s, x, y);
}

void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y)
{
    if (!m_enabled) return;
    TDispatchGuard g(this);
    OnMouseUp(this, b, s, x, y);
}

void TControl::MouseMove(TShiftState s, int x, int y)
{
    // Unlike the presses and clicks, moving, entering and leaving are reported for a disabled
    // control too.
    TDispatchGuard g(this);
    OnMouseMove(this, s, x, y);
}

void TControl::MouseEnter()
{
    TDispatchGuard g(this);
    OnMouseEnter(this);
}

void TControl::MouseLeave()
{
    TDispatchGuard g(this);
    OnMouseLeave(this);
}

// --- TWinControl ---

TWinControl::TWinControl(TComponent *AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    // Children go with their parent, whoever owns them.
    while (!m_controls.isEmpty()) {
        TControl *c = m_controls.last();
        // Detached before it is freed, so the child's destructor finds no parent and does not call
        // back into this list. It also shortens the list, which ends the loop.
        RemoveControl(c);
        FreeComponentNow(c);
    }
}

void TWinControl::InsertControl(TControl *c)
{
    // The caller must have detached c from any former parent. Only windowed children enter the tab
    // list, so its indexes differ from those of m_controls.
    m_controls.append(c);
    c->m_parent = this;
    if (auto w = dynamic_cast<TWinControl *>(c)) m_tabList.append(w);
    Changed(pcChildren);
}

void TWinControl::RemoveControl(TControl *c)
{
    // c may be half destroyed (its own destructor calls this): compare pointers only.
    if (TCustomForm *f = GetParentForm(this)) f->FocusLost(c);
    // Each entry is converted to TControl rather than c cast down: once the TWinControl part of c
    // is destroyed, a dynamic_cast would give null and a dead pointer would stay in the list.
    // Running backwards keeps the remaining indexes valid after a removal.
    for (int i = int(m_tabList.size()) - 1; i >= 0; --i)
        if (static_cast<TControl *>(m_tabList[i]) == c) m_tabList.removeAt(i);
    m_controls.removeOne(c);
    c->m_parent = nullptr;
    if (!Destroying()) Changed(pcChildren);
}

bool TWinControl::ContainsControl(const TControl *c) const
{
    // Starts at c itself, so a control contains itself; null is contained in nothing.
    for (const TControl *p = c; p; p = p->Parent())
        if (p == this) return true;
    return false;
}

int TWinControl::TabOrder() const
{
    return Parent() ? int(Parent()->m_tabList.indexOf(const_cast<TWinControl *>(this))) : 0;
}

void TWinControl::SetTabOrder(int order)
{
    TWinControl *p = Parent();
    if (!p) return;
    int cur = int(p->m_tabList.indexOf(this));
    if (cur < 0) return;
    // Out-of-range positions go to the nearest end: with three windowed children, 10 becomes 2 and
    // -5 becomes 0. The check above also ensures the list is not empty, so the upper bound is at
    // least 0.
    order = std::clamp(order, 0, int(p->m_tabList.size()) - 1);
    p->m_tabList.move(cur, order);
    Changed(pcTabOrder);
}

QList<TWinControl *> TWinControl::TabList() const
{
    return m_tabList;
}

bool TWinControl::CanFocus() const
{
    TCustomForm *f = GetParentForm(this);
    if (!f || !f->Visible()) return false;
    // One hidden or disabled container is enough to refuse the focus, so an enabled edit on a
    // disabled panel cannot take it.
    for (const TControl *c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() const
{
    TCustomForm *f = GetParentForm(this);
    return f && f->ActiveControl() == this;
}

void TWinControl::SetFocus()
{
    TCustomForm *f = GetParentForm(this);
    if (f == this) {
        f->BringToFront();
        return;
    }
    // CanFocus is also false for a control that lies on no form, so f is not null in the call
    // below.
    if (!CanFocus()) throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    f->SetActiveControl(this);
}

TWinControl *TWinControl::FindNextControl(TWinControl *cur, bool goForward, bool checkTabStop, bool checkParent) const
{
    // Depth-first list of windowed descendants in tab order.
    QList<TWinControl *> all;
    // A container comes before its own children, and those before its next sibling. The lambda is
    // a std::function because it has to call itself by name.
    std::function<void(const TWinControl *)> collect = [&](const TWinControl *w) {
        for (TWinControl *c : w->m_tabList) {
            all.append(c);
            collect(c);
        }
    };
    collect(this);
    if (all.isEmpty()) return nullptr;
    // Is -1 when cur is null or not a descendant; the search then starts at the first control, or
    // at the last when going backwards.
    int start = int(all.indexOf(cur));
    int n = int(all.size());
    for (int step = 1; step <= n; ++step) {
        // Adding n * 2 keeps the sum positive before the remainder is taken. With n = 4, going
        // forward from 3 gives (3 + 1 + 8) % 4 = 0 and going back from 0 gives (0 - 1 + 8) % 4 =
        // 3.
        int i = start < 0 ? (goForward ? step - 1 : n - step) : (start + (goForward ? step : -step) + n * 2) % n;
        TWinControl *c = all[i];
        // After a full round the search is back at cur, which is not offered as its own successor:
        // the result is null when no other control qualifies.
        if (c == cur && start >= 0) break;
        if (checkTabStop && !c->TabStop()) continue;
        if (checkParent && c->Parent() != this) continue;
        if (c->CanFocus()) return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl *cur, bool goForward, bool checkTabStop)
{
    if (TWinControl *next = FindNextControl(cur, goForward, checkTabStop, false)) next->SetFocus();
}

void TWinControl::SelectFirst()
{
    TCustomForm *f = GetParentForm(this);
    if (!f) return;
    TWinControl *c = FindNextControl(nullptr, true, true, false);
    if (!c) c = FindNextControl(nullptr, true, false, false);
    if (c) f->SetActiveControl(c);
}

void TWinControl::DoEnter()
{
    OnEnter(this);
}
void TWinControl::DoExit()
{
    OnExit(this);
}

void TWinControl::KeyDown(Word &key, TShiftState shift)
{
    TCustomForm *f = GetParentForm(this);
    // The form sees the key before the control and stops it by setting it to 0. The test f != this
    // keeps a previewing form from calling itself without end.
    if (f && f != this && f->KeyPreview()) {
        f->KeyDown(key, shift);
        if (key == 0) return;
    }
    OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(QChar &key)
{
    TCustomForm *f = GetParentForm(this);
    if (f && f != this && f->KeyPreview()) {
        f->KeyPress(key);
        if (key.isNull()) return;
    }
    OnKeyPress(this, key);
}

void TWinControl::KeyUp(Word &key, TShiftState shift)
{
    TCustomForm *f = GetParentForm(this);
    if (f && f != this && f->KeyPreview()) {
        f->KeyUp(key, shift);
        if (key == 0) return;
    }
    OnKeyUp(this, key, shift);
}

namespace {
TButton *findButton(TWinControl *root, bool cancel)
{
    // Searches depth first in child order, not tab order, and takes the first match. Showing rules
    // out buttons on hidden pages or panels.
    for (int i = 0; i < root->ControlCount(); ++i) {
        TControl *c = root->Controls(i);
        if (auto b = dynamic_cast<TButton *>(c)) {
            if ((cancel ? b->Cancel() : b->Default()) && b->Showing() && b->Enabled()) return b;
        }
        if (auto w = dynamic_cast<TWinControl *>(c))
            if (TButton *b = findButton(w, cancel)) return b;
    }
    return nullptr;
}
}   // namespace

bool TWinControl::WantsKey(Word, TShiftState) const
{
    return false;
}

bool TWinControl::EditsWithKey(Word, TShiftState) const
{
    return true;
}

TKeyAnswer TWinControl::DispatchKeyDown(Word key, TShiftState shift, QChar ch)
{
    TDispatchGuard g(this);
    // Any handler below may free this control. Members must not be touched after such a call until
    // self has been tested.
    TWeak<TWinControl> self(this);
    TCustomForm *f = GetParentForm(this);
    const TKeyAnswer consumed{true, QChar()};
    try {
        if (key) {
            if (f && f->IsShortCut(key, shift)) return consumed;
            if (!self) return consumed;
            // Tab with Ctrl or Alt is not a focus move and goes on to KeyDown. When the form
            // itself has the key, the search gets nullptr and starts at an end of the tab order.
            // The key is consumed even if no other control can take the focus.
            if (f && key == VK_TAB && !(shift & (ssCtrl | ssAlt)) && !WantsKey(key, shift)) {
                f->SelectNext(this == f ? nullptr : this, !(shift & ssShift), true);
                return consumed;
            }
            if (f && key == VK_RETURN && shift == 0) {
                // Enter on a focused button clicks that button, elsewhere the default button.
                if (auto b = dynamic_cast<TButton *>(this)) {
                    b->Click();
                    return consumed;
                }
            }
            // Comes after the test for a focused button, which would otherwise lose its Enter to
            // the default button. If no matching button is found, the key goes on to KeyDown.
            if (f && (key == VK_ESCAPE || key == VK_RETURN) && shift == 0 && !WantsKey(key, shift)) {
                if (TButton *b = findButton(f, key == VK_ESCAPE)) {
                    b->Click();
                    return consumed;
                }
            }
            // Handlers get a copy. Setting it to 0 consumes the key; the steps below go on testing
            // the original code.
            Word k = key;
            KeyDown(k, shift);
            if (!self || k == 0) return consumed;
            // Space clicks a focused button, check box or radio button (the check box's click toggles it).
            if (key == VK_SPACE && shift == 0 &&
                (dynamic_cast<TButton *>(this) || dynamic_cast<TCustomCheckBox *>(this) ||
                 dynamic_cast<TRadioButton *>(this))) {
                // Runs after KeyDown, so a handler can stop the click by clearing the key.
                // Returning here also means that this space does not reach KeyPress.
                Click();
                return consumed;
            }
        }
        if (!ch.isNull()) {
            // ch is the local copy, so a character replaced by a handler is what the answer below
            // carries.
            KeyPress(ch);
            if (!self || ch.isNull()) return consumed;
        }
        // Asked only after KeyPress, so OnKeyPress still sees a character that the control's
        // editing refuses. Key 0, a character without a key code, skips the question.
        if (key && !EditsWithKey(key, shift)) return consumed;
        return TKeyAnswer{false, ch};
    } catch (...) {
        Application()->HandleException(self.get());
        return consumed;
    }
}

void TWinControl::DispatchKeyUp(Word key, TShiftState shift)
{
    TDispatchGuard g(this);
    TWeak<TWinControl> self(this);
    try {
        Word k = key;
        KeyUp(k, shift);
    } catch (...) {
        Application()->HandleException(self.get());
    }
}

namespace {
// The character a key types on the headless keyboard (null: none; letters are typed with TypeChar).
QChar keyChar(Word key, TShiftState shift)
{
    // Shift alone does not suppress the character, but Ctrl or Alt does: Ctrl+Enter types nothing.
    if (shift & (ssCtrl | ssAlt)) return QChar();
    switch (key) {
    case VK_RETURN:
        return QChar(u'\r');
    case VK_BACK:
        return QChar(u'\b');
    case VK_ESCAPE:
        return QChar(0x1B);
    case VK_SPACE:
        return QChar(u' ');
    case VK_TAB:
        return QChar(u'\t');
    default:
        return QChar();
    }
}
}   // namespace

void TWinControl::PressKey(Word key, TShiftState shift)
{
    TWeak<TWinControl> self(this);
    // Taken before the dispatch, because a handler may close the form or free this control.
    TWeak<TCustomForm> form(GetParentForm(this));
    const TKeyAnswer a = DispatchKeyDown(key, shift, keyChar(key, shift));
    if (!a.Consumed && !a.Char.isNull() && self) {
        TDispatchGuard g(this);
        try {
            EditChar(a.Char);
        } catch (...) {
            Application()->HandleException(self.get());
        }
    }
    // The key is released where the focus is now (Tab moved it, a handler may have).
    TWinControl *up = self.get();
    if (TCustomForm *f = form.get(); f && f->Visible() && f->ActiveControl())
        up = f->ActiveControl();
    else if (f && f->Visible())
        up = f;
    if (up) up->DispatchKeyUp(key, shift);
}

void TWinControl::TypeChar(QChar ch)
{
    TWeak<TWinControl> self(this);
    // Key 0 skips shortcuts, focus moves, button clicks and KeyDown, so the character goes
    // straight to KeyPress.
    const TKeyAnswer a = DispatchKeyDown(0, 0, ch);
    if (a.Consumed || a.Char.isNull() || !self) return;
    TDispatchGuard g(this);
    try {
        EditChar(a.Char);
    } catch (...) {
        Application()->HandleException(self.get());
    }
}

TCustomForm *GetParentForm(const TControl *c)
{
    // Passes over forms that have a parent and returns the one at the top of the chain.
    for (const TControl *p = c; p; p = p->Parent())
        if (auto f = dynamic_cast<const TCustomForm *>(p)) {
            // An embedded form belongs to the form it lies on.
            if (!p->Parent()) return const_cast<TCustomForm *>(f);
        }
    // Reached when the top of the chain is not a form, for example a form placed on a panel
    // without a parent. The nearest form is the answer then.
    for (const TControl *p = c; p; p = p->Parent())
        if (auto f = dynamic_cast<const TCustomForm *>(p)) return const_cast<TCustomForm *>(f);
    return nullptr;
}

// ---- dragging ----------------------------------------------------------------------------------------------------

TDragObject::~TDragObject() = default;

namespace {
// The one drag of the program. pending is set while the drag waits for the mouse, source once it
// has started. The weak references turn null when a control is freed in the middle of a drag.
struct TDragSession {
    TWeak<TControl> pending;   // waits for the mouse to move
    int threshold = -1;
    TWeak<TControl> source;   // the drag under way
    // Made by the OnStartDrag handler and not deleted here.
    TDragObject *object = nullptr;
    TWeak<TControl> target;   // the control under the mouse
    int x = 0, y = 0;
    bool accepted = false;
};
TDragSession &session()
{
    static TDragSession s;
    return s;
}
// Runs one handler of the drag; a failure goes to the application and the drag goes on.
template <class F> void guarded(TControl *c, F &&f)
{
    try {
        f();
    } catch (...) {
        Application()->HandleException(c);
    }
}
}   // namespace

void TControl::BeginDrag(bool Immediate, int Threshold)
{
    TDragSession &s = session();
    // A request during a running drag is ignored, while one made during another's wait replaces
    // it.
    if (s.source) return;   // one drag at a time
    s.pending = this;
    s.threshold = Threshold;
    if (Immediate) dragging::StartPending();
}

bool TControl::Dragging() const
{
    return session().source.get() == this;
}

void TControl::EndDrag(bool Drop)
{
    if (Dragging() || dragging::PendingControl() == this) dragging::Finish(Drop);
}

void TControl::DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept)
{
    Accept = false;
    if (!OnDragOver) return;
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject *Source, int X, int Y)
{
    OnDragDrop(this, Source, X, Y);
}

namespace dragging {

TControl *SourceControl()
{
    return session().source.get();
}

TObject *Source()
{
    // Null once the dragged control has been freed, even if a drag object was made.
    TDragSession &s = session();
    if (!s.source) return nullptr;
    return s.object ? static_cast<TObject *>(s.object) : static_cast<TObject *>(s.source.get());
}

TControl *PendingControl()
{
    return session().pending.get();
}

int PendingThreshold()
{
    return session().threshold;
}

void MousePressed(TControl *Control)
{
    if (Control && Control->DragMode() == dmAutomatic && Control->Enabled() && !session().source)
        Control->BeginDrag(false);
}

bool StartPending()
{
    TDragSession &s = session();
    TControl *c = s.pending.get();
    s.pending = nullptr;
    if (!c || s.source) return false;
    // Set before OnStartDrag runs, so Dragging() is already true inside the handler.
    s.source = c;
    s.object = nullptr;
    s.target = nullptr;
    s.accepted = false;
    TDragObject *object = nullptr;
    guarded(c, [&] { c->OnStartDrag(c, object); });
    s.object = object;
    return true;
}

bool MoveTo(TControl *Target, int X, int Y)
{
    TDragSession &s = session();
    if (!s.source) return false;
    TControl *before = s.target.get();
    if (before && before != Target) {
        bool ignored = false;
        // The control being left gets its last position from s.x and s.y, which are in its own
        // coordinates; X and Y belong to the new target. They are therefore stored only
        // afterwards.
        guarded(before, [&] { before->DragOver(Source(), s.x, s.y, dsDragLeave, ignored); });
    }
    s.target = Target;
    s.x = X;
    s.y = Y;
    s.accepted = false;
    // The source is tested again because the leave handler may have freed it or ended the drag.
    if (Target && s.source) {
        bool accept = false;
        const TDragState state = before == Target ? dsDragMove : dsDragEnter;
        guarded(Target, [&] { Target->DragOver(Source(), X, Y, state, accept); });
        // The answer counts only if Target is still the current one; its handler may have freed it
        // or finished the drag.
        s.accepted = accept && s.target.get() == Target;
    }
    return s.accepted;
}

TControl *Target()
{
    return session().target.get();
}

bool Accepted()
{
    return session().accepted;
}

void Finish(bool Drop)
{
    TDragSession &s = session();
    s.pending = nullptr;
    TControl *source = s.source.get();
    if (!source) {
        s = TDragSession();
        return;
    }
    // The drag is over before its last handlers run: they may start another one.
    TObject *dragged = Source();
    // What the last handlers need is copied out before the session is cleared, weakly for the
    // controls, since each handler may free them.
    TWeak<TControl> target(s.target.get());
    const bool accepted = s.accepted;
    const int x = s.x, y = s.y;
    TWeak<TControl> from(source);
    s = TDragSession();
    if (TControl *t = target.get()) {
        bool ignored = false;
        guarded(t, [&] { t->DragOver(dragged, x, y, dsDragLeave, ignored); });
    }
    // Tested after the leave call, which the target gets even when a drop follows and which may
    // have destroyed it.
    const bool dropped = Drop && accepted && target;
    if (dropped) {
        TControl *t = target.get();
        guarded(t, [&] { t->DragDrop(dragged, x, y); });
    }
    if (TControl *f = from.get()) {
        // A drop at (12, 7) reports the target with 12 and 7; a cancelled or refused one reports
        // nullptr with 0 and 0. If the drop handler freed the target, the position is still passed
        // but the target is null.
        TObject *on = dropped && target ? target.get() : nullptr;
        guarded(f, [&] { f->OnEndDrag(f, on, dropped ? x : 0, dropped ? y : 0); });
    }
}

}   // namespace dragging
