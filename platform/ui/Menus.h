// Menus: menu items (caption, checked, enabled, visible, shortcut, hint, image, action, sub-items), main menus
// and pop-up menus (OnPopup before showing, PopupComponent).
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/UiTypes.h"

class TBasicAction;
class TMenu;

// A node of a menu tree. Its place in the tree (Parent) is separate from its owner as a component,
// yet destroying an item frees its sub-items whoever owns them. An item has at most one parent and
// must be removed from it before it is inserted elsewhere.
class CORVAN_UI_API TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent *AOwner);
    ~TMenuItem() override;

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &v);
    // A separator is marked by its caption alone, which must be exactly "-".
    bool IsLine() const { return m_caption == QLatin1String("-"); }
    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &v) { m_hint = v; }
    bool Checked() const { return m_checked; }
    void SetChecked(bool v);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    bool Visible() const { return m_visible; }
    void SetVisible(bool v);
    bool AutoCheck() const { return m_autoCheck; }
    // Makes Click toggle Checked, but only while no action is attached.
    void SetAutoCheck(bool v) { m_autoCheck = v; }
    bool RadioItem() const { return m_radio; }
    // Stores the mark only; siblings are unchecked at the next SetChecked(true), not here. The
    // same holds for SetGroupIndex.
    void SetRadioItem(bool v) { m_radio = v; }
    int GroupIndex() const { return m_group; }
    void SetGroupIndex(int g) { m_group = g; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int i)
    {
        m_imageIndex = i;
        Changed(pcImage);
    }
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut s);
    TBasicAction *Action() const { return m_action; }
    void SetAction(TBasicAction *a);
    // Copies caption, hint, enabled, visible, checked, shortcut and image from the action,
    // overwriting values set on the item. An action that is not a TCustomAction leaves the item
    // unchanged.
    void ActionChanged();

    int Count() const { return int(m_items.size()); }
    // Answers nullptr for an index out of range, which Delete relies on for its check.
    TMenuItem *Items(int index) const { return m_items.value(index); }
    TMenuItem *Parent() const { return m_parent; }
    int MenuIndex() const { return m_parent ? int(m_parent->m_items.indexOf(const_cast<TMenuItem *>(this))) : -1; }
    void Add(TMenuItem *item);
    void Insert(int index, TMenuItem *item);
    // Takes the item out without freeing it; an item that is not a direct sub-item is ignored.
    void Remove(TMenuItem *item);
    void Delete(int index);   // frees the item
    void Clear();             // frees every sub-item
    int IndexOf(const TMenuItem *item) const { return int(m_items.indexOf(const_cast<TMenuItem *>(item))); }
    TMenuItem *Find(const QString &caption) const;   // ignores "&", case-insensitive

    // Does nothing while the item is disabled.
    virtual void Click();
    TNotifyEvent OnClick;

    // Executes this item or a sub-item for a shortcut; true when one ran.
    bool DispatchShortCut(TShortCut sc);

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    QString m_caption, m_hint;
    bool m_checked = false, m_enabled = true, m_visible = true, m_autoCheck = false, m_radio = false;
    int m_group = 0, m_imageIndex = -1;
    // 0 means no shortcut.
    TShortCut m_shortCut = 0;
    // Not owned; set back to null by Notification when the action is freed.
    TBasicAction *m_action = nullptr;
    // Kept in step with the parent's m_items by Insert and Remove.
    TMenuItem *m_parent = nullptr;
    QList<TMenuItem *> m_items;
};

// Wraps a root item that has no owner and no parent; the visible entries are its sub-items.
class CORVAN_UI_API TMenu : public TComponent {
public:
    explicit TMenu(TComponent *AOwner);
    ~TMenu() override;
    TMenuItem *Items() const { return m_items; }
    bool IsShortCut(Word key, TShiftState shift);

private:
    // Created with the menu and freed by its destructor, which takes the whole tree along.
    TMenuItem *m_items;
};

class CORVAN_UI_API TMainMenu : public TMenu {
public:
    using TMenu::TMenu;
};

class CORVAN_UI_API TPopupMenu : public TMenu {
public:
    using TMenu::TMenu;
    // OnPopup, then the UI service shows the menu.
    virtual void Popup(int x, int y);
    TComponent *PopupComponent() const { return m_popupComponent; }
    // Records the component the menu is shown for, without owning it; the reference returns to
    // null when that component is freed.
    void SetPopupComponent(TComponent *c);
    bool AutoPopup() const { return m_autoPopup; }
    // Only stored here: Popup shows the menu whatever its value.
    void SetAutoPopup(bool v) { m_autoPopup = v; }
    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    TComponent *m_popupComponent = nullptr;
    bool m_autoPopup = true;
};

// A new item owned by owner, with caption, shortcut and click handler (the classic NewItem).
CORVAN_UI_API TMenuItem *NewItem(TComponent *owner, const QString &caption, TShortCut shortCut,
                                 const TNotifyEvent &onClick, const QString &name = {});
