/*
 * Builds menus as trees of items under a hidden root that each menu creates, and runs an item's
 * command on a click or a matching shortcut. An item may mirror an action: SetAction registers it
 * as a client, and ActionChanged copies the action's properties through the ordinary setters.
 * Those setters mostly ignore equal values, so only real differences reach the peer. Handlers may
 * free menus or items, which is why dispatching uses guards and weak references.
 */
#include "platform/ui/Menus.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UIService.h"

TMenuItem::TMenuItem(TComponent *AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem()
{
    // Sub-items are part of the item: free those it holds (whoever owns them).
    while (!m_items.isEmpty()) {
        TMenuItem *c = m_items.takeLast();
        // Cleared first so that the sub-item's own destructor does not call Remove on this item,
        // which has already taken it off the list.
        c->m_parent = nullptr;
        FreeComponentNow(c);
    }
    if (m_parent) m_parent->Remove(this);
    if (m_action) m_action->RemoveClient(this);
}

void TMenuItem::SetCaption(const QString &v)
{
    if (m_caption == v) return;
    m_caption = v;
    Changed(pcCaption);
}

void TMenuItem::SetChecked(bool v)
{
    if (m_checked == v) return;
    m_checked = v;
    // Checking a radio item unchecks the checked radio siblings of the same group. The nested
    // calls pass false and so go no further. Unchecking one picks no replacement, so a group may
    // have none checked.
    if (v && m_radio && m_parent) {
        for (TMenuItem *s : std::as_const(m_parent->m_items))
            if (s != this && s->m_radio && s->m_group == m_group) s->SetChecked(false);
    }
    Changed(pcChecked);
}

void TMenuItem::SetEnabled(bool v)
{
    if (m_enabled == v) return;
    m_enabled = v;
    Changed(pcEnabled);
}

void TMenuItem::SetVisible(bool v)
{
    if (m_visible == v) return;
    m_visible = v;
    Changed(pcVisible);
}

void TMenuItem::SetShortCut(TShortCut s)
{
    if (m_shortCut == s) return;
    m_shortCut = s;
    Changed(pcShortCut);
}

void TMenuItem::SetAction(TBasicAction *a)
{
    if (m_action == a) return;
    if (m_action) {
        // Both registrations are undone before the pointer changes: one brings property updates,
        // the other tells Notification when the action is freed, so that m_action never dangles.
        // Setting a null action keeps the properties copied earlier.
        m_action->RemoveClient(this);
        m_action->RemoveFreeNotification(this);
    }
    m_action = a;
    if (a) {
        a->AddClient(this);
        a->FreeNotification(this);
        ActionChanged();
    }
    Changed(pcAction);
}

void TMenuItem::ActionChanged()
{
    auto a = dynamic_cast<TCustomAction *>(m_action);
    if (!a) return;
    SetCaption(a->Caption());
    SetHint(a->Hint());
    SetEnabled(a->Enabled());
    SetVisible(a->Visible());
    SetChecked(a->Checked());
    SetShortCut(a->ShortCut());
    SetImageIndex(a->ImageIndex());
}

void TMenuItem::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_action) m_action = nullptr;
}

void TMenuItem::Add(TMenuItem *item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem *item)
{
    if (!item || item == this) return;
    // Walks up from this item to the root, so an ancestor cannot be put below its own descendant.
    // Both refusals come before the list is touched.
    for (TMenuItem *p = this; p; p = p->m_parent)
        if (p == item) throw EInvalidOperation(QStringLiteral("A menu item cannot contain itself"));
    if (item->m_parent) throw EInvalidOperation(QStringLiteral("Menu inserted twice"));
    // The position is clamped: index 99 in a menu of three items appends at 3, and a negative one
    // inserts at 0.
    m_items.insert(qBound(0, index, Count()), item);
    item->m_parent = this;
    Changed(pcChildren);
}

void TMenuItem::Remove(TMenuItem *item)
{
    if (!item || item->m_parent != this) return;
    m_items.removeOne(item);
    item->m_parent = nullptr;
    if (!Destroying()) Changed(pcChildren);
}

void TMenuItem::Delete(int index)
{
    TMenuItem *item = Items(index);
    if (!item) throw EInvalidOperation(QStringLiteral("Menu index out of range"));
    // Taken out first, so the parent no longer lists the item when Free runs.
    Remove(item);
    item->Free();
}

void TMenuItem::Clear()
{
    while (!m_items.isEmpty()) Delete(Count() - 1);
}

TMenuItem *TMenuItem::Find(const QString &caption) const
{
    // Both captions lose their "&", so "open" finds "&Open". Only direct sub-items are searched.
    QString want = QString(caption).remove(QLatin1Char('&'));
    for (TMenuItem *i : m_items)
        if (QString(i->m_caption).remove(QLatin1Char('&')).compare(want, Qt::CaseInsensitive) == 0) return i;
    return nullptr;
}

void TMenuItem::Click()
{
    if (!m_enabled) return;
    TDispatchGuard g(this);
    // With an action attached, the checked state is not toggled here, since it is copied from the
    // action.
    if (m_autoCheck && !m_action) SetChecked(!m_checked);
    // An own handler wins over the action. One equal to the action's OnExecute does not count as
    // own, so the click goes through Execute instead.
    if (OnClick && (!m_action || OnClick != m_action->OnExecute))
        OnClick(this);
    else if (m_action)
        m_action->Execute();
}

bool TMenuItem::DispatchShortCut(TShortCut sc)
{
    // A disabled item also shuts off the shortcuts of everything below it; visibility is not
    // considered.
    if (!m_enabled) return false;
    // An item without a parent, such as a menu's root, is never clicked itself; only its sub-items
    // are tried.
    if (m_shortCut == sc && sc != 0 && m_parent) {
        Click();
        return true;
    }
    // The walk uses a copy with weak references, so it does not depend on the list or its items
    // outlasting a handler.
    QList<TWeak<TMenuItem>> items;
    for (TMenuItem *i : std::as_const(m_items)) items.append(i);
    for (const auto &i : items)
        if (i && i->DispatchShortCut(sc)) return true;
    return false;
}

TMenu::TMenu(TComponent *AOwner) : TComponent(AOwner), m_items(new TMenuItem(nullptr)) {}

TMenu::~TMenu()
{
    FreeComponentNow(m_items);
}

bool TMenu::IsShortCut(Word key, TShiftState shift)
{
    // Despite its name this runs the matching item. Zero is refused because it marks an item
    // without a shortcut.
    TShortCut sc = ::ShortCut(key, shift);
    return sc != 0 && m_items->DispatchShortCut(sc);
}

void TPopupMenu::Popup(int x, int y)
{
    TDispatchGuard g(this);
    // OnPopup may free this menu; the weak reference then reads null and nothing is shown.
    TWeak<TPopupMenu> self(this);
    OnPopup(this);
    if (self) UIService()->PopupMenu(this, x, y);
}

void TPopupMenu::SetPopupComponent(TComponent *c)
{
    if (m_popupComponent) m_popupComponent->RemoveFreeNotification(this);
    m_popupComponent = c;
    if (c) c->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent *component, TOperation operation)
{
    TMenu::Notification(component, operation);
    if (operation == opRemove && component == m_popupComponent) m_popupComponent = nullptr;
}

TMenuItem *NewItem(TComponent *owner, const QString &caption, TShortCut shortCut, const TNotifyEvent &onClick,
                   const QString &name)
{
    auto *i = new TMenuItem(owner);
    try {
        if (!name.isEmpty()) i->SetName(name);
    } catch (...) {
        // SetName can throw; the half-made item is deleted before the exception goes on to the
        // caller.
        delete i;
        throw;
    }
    i->SetCaption(caption);
    i->SetShortCut(shortCut);
    i->OnClick = onClick;
    return i;
}
