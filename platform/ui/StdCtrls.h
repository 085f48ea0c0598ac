// Standard controls: labels, edits, memos, buttons, check boxes, radio buttons, combo boxes, list boxes,
// check lists, group boxes and radio groups.
//
// Setting a value from code fires the change event as a user's change does (OnChange of edits, combo boxes and
// memos; OnClick of check boxes and radio buttons), as the classic controls do.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ItemList.h"

class CORVAN_UI_API TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent *AOwner);
    ~TCustomLabel() override;
    TWinControl *FocusControl() const { return m_focusControl; }
    void SetFocusControl(TWinControl *c);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v) { m_transparent = v; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool v) { m_autoSize = v; }
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v)
    {
        m_wordWrap = v;
        Changed(pcLayout);
    }
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment a)
    {
        m_alignment = a;
        Changed(pcLayout);
    }

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    TWinControl *m_focusControl = nullptr;
    bool m_transparent = false;
    bool m_autoSize = true;
    bool m_wordWrap = false;
    TAlignment m_alignment = taLeftJustify;
};

class CORVAN_UI_API TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};

class CORVAN_UI_API TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent *AOwner);
    void SetText(const QString &v) override;
    bool ReadOnly() const { return m_readOnly; }
    virtual void SetReadOnly(bool v);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int n) { m_maxLength = n; }
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar c)
    {
        m_passwordChar = c;
        Changed(pcState);
    }
    int SelStart() const { return m_selStart; }
    void SetSelStart(int s);
    int SelLength() const { return m_selLength; }
    void SetSelLength(int n);
    QString SelText() const { return Text().mid(m_selStart, m_selLength); }
    void SelectAll();
    void Clear() { SetText(QString()); }
    bool Modified() const { return m_modified; }
    void SetModified(bool v) { m_modified = v; }
    // The own ReadOnly (the data-aware edits add their field's and dataset's state).
    bool EffectiveReadOnly() const override { return m_readOnly; }
    TNotifyEvent OnChange;

protected:
    // Runs after the text changed: OnChange (the data-aware edits override it).
    virtual void Change();
    // Appends a printable character, Backspace deletes the last one; nothing when effectively read-only.
    void EditChar(QChar ch) override;

private:
    bool m_readOnly = false;
    bool m_modified = false;
    int m_maxLength = 0;
    QChar m_passwordChar;
    int m_selStart = 0;
    int m_selLength = 0;
};

class CORVAN_UI_API TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};

class CORVAN_UI_API TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent *AOwner);
    TItemList *Lines() { return &m_lines; }
    // The text is the lines joined with CR LF.
    void SetText(const QString &v) override;
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v)
    {
        m_wordWrap = v;
        Changed(pcLayout);
    }
    // Enter types a line break (on: the default) or clicks the default button (off; Ctrl+Enter still breaks
    // the line). Tab types a tab (on) or moves the focus (off: the default).
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool v) { m_wantReturns = v; }
    bool WantTabs() const { return m_wantTabs; }
    void SetWantTabs(bool v) { m_wantTabs = v; }
    bool WantsKey(Word key, TShiftState shift) const override;
    bool EditsWithKey(Word key, TShiftState shift) const override;

protected:
    // Enter adds a line break, Tab a tab (when wanted), other characters as an edit.
    void EditChar(QChar ch) override;

private:
    TItemList m_lines;
    bool m_syncing = false;
    bool m_wordWrap = true;
    bool m_wantReturns = true;
    bool m_wantTabs = false;
};

class CORVAN_UI_API TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
};

class CORVAN_UI_API TButton : public TWinControl {
public:
    explicit TButton(TComponent *AOwner);
    TModalResult ModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult r) { m_modalResult = r; }
    bool Default() const { return m_default; }
    void SetDefault(bool v)
    {
        m_default = v;
        Changed(pcState);
    }
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool v) { m_cancel = v; }
    // The caption breaks into lines at its words to fit the button; what does not fit ends in "…".
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v)
    {
        if (m_wordWrap == v) return;
        m_wordWrap = v;
        Changed(pcLayout);
    }
    // Sets the form's ModalResult to the button's, then the click handling.
    void Click() override;

private:
    bool m_wordWrap = false;
    TModalResult m_modalResult = mrNone;
    bool m_default = false;
    bool m_cancel = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class CORVAN_UI_API TCustomCheckBox : public TWinControl {
public:
    explicit TCustomCheckBox(TComponent *AOwner);
    bool Checked() const { return m_state == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return m_state; }
    // A change of state fires OnClick, as a click does.
    virtual void SetState(TCheckBoxState s);
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool v) { m_allowGrayed = v; }
    // The user clicked: the state moves on (unchecked, checked, grayed when allowed).
    void Toggle();
    void Click() override;
    // Takes the linked action's state too (Checked), without a click.
    void ActionChanged() override;

protected:
    virtual void StateChanged() {}

private:
    TCheckBoxState m_state = cbUnchecked;
    bool m_allowGrayed = false;
    bool m_clicking = false;
};

class CORVAN_UI_API TCheckBox : public TCustomCheckBox {
public:
    using TCustomCheckBox::TCustomCheckBox;
};

class CORVAN_UI_API TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent *AOwner);
    bool Checked() const { return m_checked; }
    // Checking a radio button unchecks the other radio buttons of its parent.
    void SetChecked(bool v);
    void Click() override;

private:
    bool m_checked = false;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class CORVAN_UI_API TCustomComboBox : public TWinControl {
public:
    explicit TCustomComboBox(TComponent *AOwner);
    TItemList *Items() { return &m_items; }
    const TItemList *Items() const { return &m_items; }
    int ItemIndex() const { return m_itemIndex; }
    // Selects an item from code: the text follows; no OnChange (as the classic combo box).
    void SetItemIndex(int index);
    void SetText(const QString &v) override;
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle s)
    {
        m_style = s;
        Changed(pcState);
    }
    int DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int n) { m_dropDownCount = n; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v)
    {
        m_readOnly = v;
        Changed(pcReadOnly);
    }
    bool EffectiveReadOnly() const override { return m_readOnly; }
    int SelStart() const { return m_selStart; }
    void SetSelStart(int s)
    {
        m_selStart = qBound(0, s, int(Text().size()));
        m_selLength = 0;
        Changed(pcSelection);
    }
    int SelLength() const { return m_selLength; }
    void SetSelLength(int n)
    {
        m_selLength = qBound(0, n, int(Text().size()) - m_selStart);
        Changed(pcSelection);
    }
    bool DroppedDown() const { return m_droppedDown; }

    // User actions: choose an item in the list (OnChange, OnSelect, OnClick), type a text (OnChange), open the
    // list (OnDropDown), close it (OnCloseUp).
    virtual void SelectItem(int index);
    void TypeText(const QString &text);
    virtual void DropDown();
    void CloseUp();

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    virtual void Change();
    virtual void ItemsChanged();

private:
    void markChosen(int index);
    TItemList m_items;   // the chosen item is marked on the item itself, so it follows its item
    int m_itemIndex = -1;
    TComboBoxStyle m_style = csDropDown;
    int m_dropDownCount = 8;
    bool m_readOnly = false;
    bool m_droppedDown = false;
    int m_selStart = 0;
    int m_selLength = 0;
};

class CORVAN_UI_API TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
};

// How the renderer draws one item of a list box, as OnGetItemLook tells it: on a background colour (clDefault:
// the list's own), and as a separator (a thin black line across the item, 14 pixels in from either side, at half
// its height, instead of its text and check box).
class TImageList;
struct TListItemLook {
    TColor Color = clDefault;
    bool Separator = false;
    TImageList *Images = nullptr;   // the picture drawn beside the text: Images' ImageIndex (not owned)
    int ImageIndex = -1;
};
using TGetItemLookEvent = TEvent<void(TObject *Sender, int Index, TListItemLook &Look)>;
// The item From, being dragged within its list, has reached the item To (-1: the mouse is over no item). Accept
// (true on entry) lets the drag go on with the dragged item standing at To; false ends the drag.
using TItemDragOverEvent = TEvent<void(TObject *Sender, int From, int To, bool &Accept)>;

class CORVAN_UI_API TCustomListBox : public TWinControl {
public:
    explicit TCustomListBox(TComponent *AOwner);
    TItemList *Items() { return &m_items; }
    const TItemList *Items() const { return &m_items; }
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool v) { m_multiSelect = v; }
    bool Selected(int index) const;
    void SetSelected(int index, bool v);
    int SelCount() const;
    void ClearSelection();
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool v);
    // User action: click an item (selection, then OnClick).
    void ClickItem(int index);
    // Items may be dragged out onto a control that takes drops (the renderer starts the drag when the mouse moves
    // with its button down on an item). DraggedItem is the item under way, -1 outside a drag.
    bool DragItems() const { return m_dragItems; }
    void SetDragItems(bool v)
    {
        m_dragItems = v;
        Changed(pcLayout);
    }
    int DraggedItem() const { return m_draggedItem; }
    void SetDraggedItem(int index) { m_draggedItem = index; }
    // Items may be reordered by dragging them within the list: while the mouse moves with its button down from
    // the item it was pressed on, every other item it reaches is handed to ItemDragOver.
    bool DragReorder() const { return m_dragReorder; }
    void SetDragReorder(bool v)
    {
        m_dragReorder = v;
        Changed(pcLayout);
    }
    // User action: the dragged item From reaches the item To (-1: none). OnItemDragOver decides; without a
    // handler the item moves to To and becomes the chosen item, and a drag over no item ends. False ends the drag.
    bool ItemDragOver(int From, int To);
    TItemDragOverEvent OnItemDragOver;
    // How the item is drawn (asked of OnGetItemLook whenever it is painted); RedrawItems paints the items again
    // when what the event answers has changed.
    virtual TListItemLook ItemLook(int index) const;
    void RedrawItems() { Changed(pcData); }
    TGetItemLookEvent OnGetItemLook;

protected:
    virtual void ItemsChanged();

private:
    bool m_dragItems = false;
    bool m_dragReorder = false;
    int m_draggedItem = -1;
    TItemList m_items;   // the chosen and selected items are marked on the items themselves
    int m_itemIndex = -1;
    bool m_multiSelect = false;
    bool m_sorted = false;
};

class CORVAN_UI_API TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
};

class CORVAN_UI_API TCheckListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
    bool Checked(int index) const;
    void SetChecked(int index, bool v);
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState s);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool v);
    // User action: toggles the check of an item and fires OnClickCheck.
    void ClickCheck(int index);
    TNotifyEvent OnClickCheck;

protected:
    void ItemsChanged() override;
};

class CORVAN_UI_API TGroupBox : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

class CORVAN_UI_API TCustomRadioGroup : public TCustomControl {
public:
    explicit TCustomRadioGroup(TComponent *AOwner);
    TItemList *Items() { return &m_items; }
    const TItemList *Items() const { return &m_items; }
    int ItemIndex() const { return m_itemIndex; }
    // A change of the chosen button fires OnClick.
    void SetItemIndex(int index);
    int Columns() const { return m_columns; }
    void SetColumns(int n)
    {
        m_columns = qMax(1, n);
        Changed(pcLayout);
    }

private:
    TItemList m_items;
    int m_itemIndex = -1;
    int m_columns = 1;
};

class CORVAN_UI_API TRadioGroup : public TCustomRadioGroup {
public:
    using TCustomRadioGroup::TCustomRadioGroup;
};
