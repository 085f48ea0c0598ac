/*
 * Runs user commands through actions that controls and menu items share, and groups them in lists.
 * A click or a matching shortcut leads to Execute, which first refreshes the action through
 * Update, then offers it to the list's OnExecute and finally to the action's own handler. Property
 * changes travel the other way, through NotifyClients to the linked clients. An action and its
 * list point at each other, and SetActionList and both destructors keep the two sides in step.
 * Handlers may free actions, so weak references are checked after they have run.
 */
#include "platform/ui/ActnList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

TBasicAction::TBasicAction(TComponent *AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction()
{
    // Linked controls learn of the removal through their free notification.
    m_clients.clear();
}

bool TBasicAction::Execute()
{
    // False means that no handler is assigned; true says only that one was called.
    if (!OnExecute) return false;
    TDispatchGuard g(this);
    OnExecute(this);
    return true;
}

bool TBasicAction::Update()
{
    if (!OnUpdate) return false;
    TDispatchGuard g(this);
    OnUpdate(this);
    return true;
}

void TBasicAction::AddClient(TComponent *c)
{
    if (!m_clients.contains(c)) m_clients.append(c);
}

void TBasicAction::RemoveClient(TComponent *c)
{
    m_clients.removeAll(c);
}

void TBasicAction::NotifyClients()
{
    Changed(pcState);
    // Walks a copy because a client's reaction may link or unlink clients. The check against the
    // live list skips those removed meanwhile, whose pointers may no longer be valid.
    const QList<TComponent *> clients = m_clients;
    for (TComponent *c : clients) {
        if (!m_clients.contains(c)) continue;
        if (auto ctl = dynamic_cast<TControl *>(c))
            ctl->ActionChanged();
        else if (auto mi = dynamic_cast<TMenuItem *>(c))
            mi->ActionChanged();
    }
}

TCustomAction::TCustomAction(TComponent *AOwner) : TBasicAction(AOwner) {}

TCustomAction::~TCustomAction()
{
    if (m_list) m_list->RemoveAction(this);
}

// Leaves the old list before joining the new one, so an action is never listed twice. Calling
// AddAction directly would not set m_list.
void TCustomAction::SetActionList(TActionList *list)
{
    if (m_list == list) return;
    if (m_list) m_list->RemoveAction(this);
    m_list = list;
    if (list) list->AddAction(this);
}

int TCustomAction::Index() const
{
    if (!m_list) return -1;
    for (int i = 0; i < m_list->ActionCount(); ++i)
        if (m_list->Actions(i) == this) return i;
    return -1;
}

// The equality test keeps an unchanged value from notifying clients again, which also ends loops
// where a client writes the same value back.
#define CORVAN_ACTION_SETTER(Name, field, type)                                                                        \
    void TCustomAction::Set##Name(type v)                                                                              \
    {                                                                                                                  \
        if (field == v) return;                                                                                        \
        field = v;                                                                                                     \
        NotifyClients();                                                                                               \
    }
CORVAN_ACTION_SETTER(Caption, m_caption, const QString &)
CORVAN_ACTION_SETTER(Hint, m_hint, const QString &)
CORVAN_ACTION_SETTER(Enabled, m_enabled, bool)
CORVAN_ACTION_SETTER(Visible, m_visible, bool)
CORVAN_ACTION_SETTER(ImageIndex, m_imageIndex, int)
CORVAN_ACTION_SETTER(ShortCut, m_shortCut, TShortCut)
#undef CORVAN_ACTION_SETTER

void TCustomAction::SetChecked(bool v)
{
    if (m_checked == v) return;
    m_checked = v;
    // Checking one action of a group unchecks the others of the same list.
    if (v && m_groupIndex > 0 && m_list) {
        // The new state is stored before this loop, and the nested calls pass false, so they do
        // not enter it themselves. Group 0 means no group. Checking B while A of the same group is
        // checked notifies A's clients first, then B's.
        for (int i = 0; i < m_list->ActionCount(); ++i) {
            TCustomAction *a = m_list->Actions(i);
            if (a != this && a->m_groupIndex == m_groupIndex) a->SetChecked(false);
        }
    }
    NotifyClients();
}

bool TCustomAction::Suspended() const
{
    // Both suspended states count, asSuspendedEnabled included.
    return m_list && m_list->State() != asNormal;
}

bool TCustomAction::Update()
{
    if (Suspended()) return false;
    TWeak<TCustomAction> self(this);
    bool handled = false;
    if (m_list) {
        TDispatchGuard g(m_list);
        m_list->OnUpdate(this, handled);
    }
    // The list's handler may have freed this action, so no member may be touched until the weak
    // reference has been tested.
    if (handled || !self) return handled;
    return TBasicAction::Update();
}

bool TCustomAction::Execute()
{
    if (Suspended()) return false;
    TWeak<TCustomAction> self(this);
    // Refreshing first makes the enabled test current: an OnUpdate that disables the action stops
    // the run here.
    Update();
    if (!self || !m_enabled) return false;
    // Flips before the handlers run, so they see the new checked state.
    if (m_autoCheck) SetChecked(!m_checked);
    bool handled = false;
    if (m_list) {
        TDispatchGuard g(m_list);
        m_list->OnExecute(this, handled);
    }
    // Tested before the weak reference, so a list handler that did the work and freed the action
    // still reports true.
    if (handled) return true;
    if (!self) return false;
    return TBasicAction::Execute();
}

bool TCustomAction::HandlesShortCut(TShortCut sc) const
{
    // Zero means no shortcut. Without this test a zero key would match each action that has none
    // assigned.
    return sc != 0 && (m_shortCut == sc || m_secondary.contains(sc));
}

TActionList::TActionList(TComponent *AOwner) : TComponent(AOwner) {}

TActionList::~TActionList()
{
    // DetachList only clears the back pointer. SetActionList(nullptr) would call RemoveAction and
    // change m_actions during the loop.
    for (TCustomAction *a : std::as_const(m_actions)) a->DetachList();
}

void TActionList::AddAction(TCustomAction *a)
{
    if (!m_actions.contains(a)) m_actions.append(a);
}

void TActionList::RemoveAction(TCustomAction *a)
{
    m_actions.removeAll(a);
}

TCustomAction *TActionList::FindAction(const QString &name) const
{
    for (TCustomAction *a : m_actions)
        if (a->Name().compare(name, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

bool TActionList::IsShortCut(Word key, TShiftState shift)
{
    if (m_state != asNormal) return false;
    TShortCut sc = ::ShortCut(key, shift);
    if (sc == 0) return false;
    // Matches are collected as weak references because a handler may free actions or change the
    // list. An action that does not run passes the key on: if the first match is disabled, the
    // second gets its turn.
    QList<TWeak<TCustomAction>> matches;
    for (TCustomAction *a : std::as_const(m_actions))
        if (a->HandlesShortCut(sc)) matches.append(a);
    for (const auto &a : matches)
        if (a && a->Execute()) return true;
    return false;
}

void TActionList::UpdateActions()
{
    if (m_state != asNormal) return;
    // The same kind of snapshot protects this loop. If a handler suspends the list midway, the
    // remaining actions return at once from their own Suspended test.
    QList<TWeak<TCustomAction>> all;
    for (TCustomAction *a : std::as_const(m_actions)) all.append(a);
    for (const auto &a : all)
        if (a) a->Update();
}
