/*
 * Holds the state and behaviour of the standard controls; nothing here draws. Setters update a
 * field and report it through Changed, while methods that stand for user input, such as SelectItem
 * or ClickItem, first check that the control may react and then raise events. The combo box and
 * the list boxes mark chosen, selected or checked items by flags on the items themselves, and find
 * the chosen index again from them when the items change. Handlers may free the control that calls
 * them, hence the weak pointers tested after a call.
 */
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"

#include <algorithm>

// --- TCustomLabel ---

TCustomLabel::TCustomLabel(TComponent *AOwner) : TGraphicControl(AOwner) {}
TCustomLabel::~TCustomLabel() = default;

void TCustomLabel::SetFocusControl(TWinControl *c)
{
    if (m_focusControl) m_focusControl->RemoveFreeNotification(this);
    m_focusControl = c;
    if (c) c->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent *component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == m_focusControl) m_focusControl = nullptr;
}

// --- TCustomEdit ---

TCustomEdit::TCustomEdit(TComponent *AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    SetColor(clWindow);
}

void TCustomEdit::SetText(const QString &v)
{
    // Cut before comparing: with a maximum of 3 and "abc" present, setting "abcd" is no change and
    // raises no OnChange. A maximum of 0 means no limit.
    QString t = m_maxLength > 0 ? v.left(m_maxLength) : v;
    if (t == Text()) return;
    TWinControl::SetText(t);
    m_selStart = qMin(m_selStart, int(t.size()));
    m_selLength = 0;
    m_modified = true;
    Change();
}

void TCustomEdit::Change()
{
    TDispatchGuard g(this);
    OnChange(this);
}

void TCustomEdit::SetReadOnly(bool v)
{
    if (m_readOnly == v) return;
    m_readOnly = v;
    Changed(pcReadOnly);
}

// Setting the start drops the selection, so set it before the length.
void TCustomEdit::SetSelStart(int s)
{
    m_selStart = qBound(0, s, int(Text().size()));
    m_selLength = 0;
    Changed(pcSelection);
}

void TCustomEdit::SetSelLength(int n)
{
    // Limited to what follows the start: in "hello" with the start at 3, a length of 10 becomes 5
    // - 3 = 2.
    m_selLength = qBound(0, n, int(Text().size()) - m_selStart);
    Changed(pcSelection);
}

void TCustomEdit::SelectAll()
{
    m_selStart = 0;
    m_selLength = int(Text().size());
    Changed(pcSelection);
}

// Works at the end of the text wherever the selection is: backspace removes the last character, a
// printable one is appended, and other control codes are ignored.
void TCustomEdit::EditChar(QChar ch)
{
    if (EffectiveReadOnly()) return;
    if (ch == QChar(u'\b')) {
        if (!Text().isEmpty()) SetText(Text().left(Text().size() - 1));
    } else if (ch.unicode() >= 32) {
        SetText(Text() + ch);
    }
}

// --- TCustomMemo ---

TCustomMemo::TCustomMemo(TComponent *AOwner) : TCustomEdit(AOwner)
{
    // Text and lines mirror each other, and m_syncing marks an update that is only the echo of the
    // other side. A change of the lines rebuilds the text here; one made by SetText returns at
    // once instead of writing the text back.
    m_lines.OnChange = [this] {
        if (m_syncing) return;
        m_syncing = true;
        QString t = m_lines.ToStringList().join(QStringLiteral("\r\n"));
        TCustomEdit::SetText(t);
        m_syncing = false;
        Changed(pcItems);
    };
}

void TCustomMemo::SetText(const QString &v)
{
    TCustomEdit::SetText(v);
    if (m_syncing) return;
    m_syncing = true;
    // Text() rather than v, since the base may have cut it to the maximum length.
    m_lines.SetText(Text());
    m_syncing = false;
}

bool TCustomMemo::WantsKey(Word key, TShiftState shift) const
{
    if (key == VK_RETURN) return m_wantReturns;
    if (key == VK_TAB) return m_wantTabs;
    return TCustomEdit::WantsKey(key, shift);
}

bool TCustomMemo::EditsWithKey(Word key, TShiftState shift) const
{
    // Ctrl+Enter edits even when plain Enter is not wanted, a case WantsKey does not make.
    if (key == VK_RETURN) return m_wantReturns || (shift & ssCtrl);
    if (key == VK_TAB) return m_wantTabs;
    return TCustomEdit::EditsWithKey(key, shift);
}

void TCustomMemo::EditChar(QChar ch)
{
    if (EffectiveReadOnly()) return;
    // Return and tab lie below 32 and would be dropped by the inherited method. The pair matches
    // the separator used to join the lines.
    if (ch == QChar(u'\r'))
        SetText(Text() + QStringLiteral("\r\n"));
    else if (ch == QChar(u'\t'))
        SetText(Text() + ch);
    else
        TCustomEdit::EditChar(ch);
}

// --- TButton ---

TButton::TButton(TComponent *AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
}

void TButton::Click()
{
    if (!Enabled()) return;
    TDispatchGuard g(this);
    // Set before the inherited click, so that code run by the click can still replace the result.
    if (TCustomForm *f = GetParentForm(this)) f->SetModalResult(m_modalResult);
    TWinControl::Click();
}

// --- TCustomCheckBox ---

TCustomCheckBox::TCustomCheckBox(TComponent *AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
}

void TCustomCheckBox::SetState(TCheckBoxState s)
{
    if (s == m_state) return;
    m_state = s;
    Changed(pcChecked);
    StateChanged();
    // Outside ActionChanged, a change of state counts as a click, also when the program makes it.
    // A handler that sets the state again changes it but, with m_clicking set, raises no second
    // click.
    if (!m_clicking) {
        m_clicking = true;
        // The handler may free the box, so the flag is reset only if the box still exists.
        TWeak<TCustomCheckBox> self(this);
        try {
            DoClick();
        } catch (...) {
            if (self) m_clicking = false;
            throw;
        }
        if (self) m_clicking = false;
    }
}

// With grayed allowed the cycle is unchecked, checked, grayed, unchecked. A grayed box goes to
// unchecked even when grayed is not allowed.
void TCustomCheckBox::Toggle()
{
    if (!Enabled()) return;
    switch (m_state) {
    case cbUnchecked:
        SetState(cbChecked);
        break;
    case cbChecked:
        SetState(m_allowGrayed ? cbGrayed : cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbUnchecked);
        break;
    }
}

void TCustomCheckBox::ActionChanged()
{
    TWinControl::ActionChanged();
    auto a = dynamic_cast<TCustomAction *>(Action());
    if (!a || m_clicking) return;
    // The box shows the action's state: that is no click (and must not run the action again).
    m_clicking = true;
    TWeak<TCustomCheckBox> self(this);
    try {
        SetChecked(a->Checked());
    } catch (...) {
        if (self) m_clicking = false;
        throw;
    }
    if (self) m_clicking = false;
}

void TCustomCheckBox::Click()
{
    // A user's click toggles; the state change fires OnClick.
    if (m_clicking) return;
    Toggle();
}

// --- TRadioButton ---

TRadioButton::TRadioButton(TComponent *AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
}

void TRadioButton::SetChecked(bool v)
{
    if (m_checked == v) return;
    m_checked = v;
    Changed(pcChecked);
    if (v) {
        if (TWinControl *p = Parent()) {
            // The others are cleared before the click, so the handler finds this one checked
            // alone. The nested calls pass false, hence they neither go on to further siblings nor
            // click.
            for (int i = 0; i < p->ControlCount(); ++i)
                if (auto r = dynamic_cast<TRadioButton *>(p->Controls(i)); r && r != this) r->SetChecked(false);
        }
        DoClick();
    }
}

void TRadioButton::Click()
{
    if (!Enabled()) return;
    if (!m_checked) SetChecked(true);
}

// --- TCustomComboBox ---

TCustomComboBox::TCustomComboBox(TComponent *AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    SetColor(clWindow);
    m_items.OnChange = [this] { ItemsChanged(); };
}

void TCustomComboBox::ItemsChanged()
{
    // The chosen item moves with the items; deleting it leaves none chosen.
    const int chosen = m_items.IndexOfFlag(ifChosen);
    if (chosen != m_itemIndex) {
        m_itemIndex = chosen;
        // An editable box keeps its text when the chosen item goes.
        if (chosen < 0 && m_style == csDropDownList) TWinControl::SetText(QString());
    }
    Changed(pcItems);
}

// Keeps the flag and m_itemIndex in agreement, leaving the item's other flags alone. The index
// must be in range, or negative for none.
void TCustomComboBox::markChosen(int index)
{
    m_items.ClearFlags(ifChosen);
    if (index >= 0) m_items.SetItemFlags(index, m_items.ItemFlags(index) | ifChosen);
    m_itemIndex = index;
}

void TCustomComboBox::SetItemIndex(int index)
{
    if (index < -1 || index >= m_items.Count()) index = -1;
    markChosen(index);
    // The inherited SetText, because the box's own looks the text up: it would call back here for
    // a drop-down list, and of two equal items it could choose the other.
    TWinControl::SetText(index >= 0 ? m_items.Strings(index) : QString());
    Changed(pcItemIndex);
}

void TCustomComboBox::SetText(const QString &v)
{
    int i = m_items.IndexOf(v);
    if (m_style == csDropDownList) {
        // Only an item's text can stand in a drop-down list.
        SetItemIndex(i);
        return;
    }
    markChosen(i);
    TWinControl::SetText(v);
    Changed(pcItemIndex);
}

void TCustomComboBox::Change()
{
    TDispatchGuard g(this);
    OnChange(this);
}

// Events come in the order OnChange, OnSelect, OnClick; picking the current item again skips
// OnChange. A handler may free the box, so self is tested before the next event.
void TCustomComboBox::SelectItem(int index)
{
    if (!Enabled() || m_readOnly || index < 0 || index >= m_items.Count()) return;
    TDispatchGuard g(this);
    TWeak<TCustomComboBox> self(this);
    bool changed = index != m_itemIndex;
    SetItemIndex(index);
    if (changed) Change();
    if (!self) return;
    OnSelect(this);
    if (!self) return;
    OnClick(this);
}

void TCustomComboBox::TypeText(const QString &text)
{
    if (!Enabled() || m_readOnly || m_style == csDropDownList) return;
    if (text == Text()) return;
    SetText(text);
    Change();
}

void TCustomComboBox::DropDown()
{
    if (!Enabled()) return;
    TDispatchGuard g(this);
    m_droppedDown = true;
    OnDropDown(this);
}

// Does not check Enabled(), so a list opened before the box was disabled can still close.
void TCustomComboBox::CloseUp()
{
    TDispatchGuard g(this);
    m_droppedDown = false;
    OnCloseUp(this);
}

// --- TCustomListBox ---

TCustomListBox::TCustomListBox(TComponent *AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    SetColor(clWindow);
    m_items.OnChange = [this] { ItemsChanged(); };
}

void TCustomListBox::ItemsChanged()
{
    // The chosen and selected items move with the items (a sorted list keeps itself in order).
    m_itemIndex = m_items.IndexOfFlag(ifChosen);
    Changed(pcItems);
}

void TCustomListBox::SetSorted(bool v)
{
    m_sorted = v;
    m_items.SetSorted(v);
}

void TCustomListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= m_items.Count()) index = -1;
    // Multiple selection keeps the other items selected: with 0 and 2 selected, index 1 leaves 0,
    // 1 and 2; in single selection only 1 remains.
    m_items.ClearFlags(m_multiSelect ? uint32_t(ifChosen) : uint32_t(ifChosen | ifSelected));
    m_itemIndex = index;
    if (index >= 0) m_items.SetItemFlags(index, m_items.ItemFlags(index) | ifChosen | ifSelected);
    Changed(pcItemIndex);
}

bool TCustomListBox::Selected(int index) const
{
    if (index < 0 || index >= m_items.Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items.ItemFlags(index) & ifSelected;
}

void TCustomListBox::SetSelected(int index, bool v)
{
    if (index < 0 || index >= m_items.Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    if (!m_multiSelect) {
        SetItemIndex(v ? index : (m_itemIndex == index ? -1 : m_itemIndex));
        return;
    }
    const uint32_t f = m_items.ItemFlags(index);
    m_items.SetItemFlags(index, v ? f | ifSelected : f & ~uint32_t(ifSelected));
    Changed(pcSelection);
}

int TCustomListBox::SelCount() const
{
    int n = 0;
    for (int i = 0; i < m_items.Count(); ++i)
        if (m_items.ItemFlags(i) & ifSelected) ++n;
    return n;
}

void TCustomListBox::ClearSelection()
{
    m_items.ClearFlags(ifChosen | ifSelected);
    m_itemIndex = -1;
    Changed(pcSelection);
}

void TCustomListBox::ClickItem(int index)
{
    if (!Enabled() || index < 0 || index >= m_items.Count()) return;
    TDispatchGuard g(this);
    SetItemIndex(index);
    OnClick(this);
}

// A handler decides alone, also for a negative To, and nothing is moved here. Without one, a
// negative To is refused; otherwise the item moves to To and is chosen there.
bool TCustomListBox::ItemDragOver(int From, int To)
{
    const int n = m_items.Count();
    if (!Enabled() || From < 0 || From >= n || To >= n) return false;
    TDispatchGuard g(this);
    bool accept = true;
    if (OnItemDragOver) {
        OnItemDragOver(this, From, To, accept);
        return accept;
    }
    if (To < 0) return false;
    if (To != From) m_items.Move(From, To);
    SetItemIndex(To);
    return true;
}

TListItemLook TCustomListBox::ItemLook(int index) const
{
    TListItemLook look;
    if (OnGetItemLook && index >= 0 && index < m_items.Count())
        OnGetItemLook(const_cast<TCustomListBox *>(this), index, look);
    return look;
}

// --- TCheckListBox ---

void TCheckListBox::ItemsChanged()
{
    // Check marks and disabled items are marked on the items: they move with them.
    TCustomListBox::ItemsChanged();
}

// A grayed item counts as not checked, so ClickCheck turns it to checked.
bool TCheckListBox::Checked(int index) const
{
    return State(index) == cbChecked;
}
void TCheckListBox::SetChecked(int index, bool v)
{
    SetState(index, v ? cbChecked : cbUnchecked);
}

TCheckBoxState TCheckListBox::State(int index) const
{
    if (index < 0 || index >= Items()->Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return TCheckBoxState((Items()->ItemFlags(index) & ifStateMask) >> ifStateShift);
}

void TCheckListBox::SetState(int index, TCheckBoxState s)
{
    if (index < 0 || index >= Items()->Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The old state bits are cleared first, or they would mix with the new ones; the other flags
    // survive.
    const uint32_t f = Items()->ItemFlags(index) & ~uint32_t(ifStateMask);
    Items()->SetItemFlags(index, f | (uint32_t(s) << ifStateShift));
    Changed(pcChecked);
}

bool TCheckListBox::ItemEnabled(int index) const
{
    // An index outside the list counts as enabled, whereas State throws.
    return index < 0 || index >= Items()->Count() || !(Items()->ItemFlags(index) & ifDisabled);
}

void TCheckListBox::SetItemEnabled(int index, bool v)
{
    if (index < 0 || index >= Items()->Count()) return;
    const uint32_t f = Items()->ItemFlags(index);
    Items()->SetItemFlags(index, v ? f & ~uint32_t(ifDisabled) : f | ifDisabled);
    Changed(pcState);
}

void TCheckListBox::ClickCheck(int index)
{
    if (!Enabled() || index < 0 || index >= Items()->Count() || !ItemEnabled(index)) return;
    TDispatchGuard g(this);
    SetChecked(index, !Checked(index));
    SetItemIndex(index);
    OnClickCheck(this);
}

// --- TCustomRadioGroup ---

TCustomRadioGroup::TCustomRadioGroup(TComponent *AOwner) : TCustomControl(AOwner)
{
    // Fewer items keep the last button chosen; a change of the items clicks no button.
    m_items.OnChange = [this] {
        // With the last of 4 chosen and 2 left, 3 becomes 1; an emptied list gives 0 - 1 = -1,
        // which is none.
        if (m_itemIndex >= m_items.Count()) m_itemIndex = m_items.Count() - 1;
        Changed(pcItems);
    };
}

void TCustomRadioGroup::SetItemIndex(int index)
{
    // Kept within the buttons: below -1 is none, beyond the last is the last.
    index = qBound(-1, index, m_items.Count() - 1);
    if (index == m_itemIndex) return;
    m_itemIndex = index;
    Changed(pcItemIndex);
    if (index >= 0) DoClick();   // the chosen button clicks; choosing none clicks nothing
}
