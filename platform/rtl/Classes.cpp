/*
 * Keeps a tree of components that own one another, takes it down without leaving stale pointers,
 * and creates components from class names. Free, an owner's DestroyComponents and the end of a
 * TDispatchGuard delete through FreeComponentNow; the destructor then undoes the links to peer,
 * observers, children and owner in that order. These paths share m_state and m_busy, which keep a
 * component from being deleted twice or under a running handler. Class names and ancestors come
 * from the C++ runtime type data and are cached under a lock; the registry for creation by name is
 * a separate table.
 */
#include "platform/rtl/Classes.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <cxxabi.h>
#include <cstdlib>

namespace {

QString demangle(const std::type_info &t)
{
    int status = 0;
    char *d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    QString s = status == 0 && d ? QString::fromLatin1(d) : QString::fromLatin1(t.name());
    std::free(d);
    // Classes live in the global namespace; drop a namespace qualifier should one appear.
    int lt = s.indexOf(QLatin1Char('<'));
    // The search runs backwards from the first '<', so a qualifier inside template arguments does
    // not count: a::B<c::D> has lt 4, finds the '::' at 1 and becomes B<c::D>.
    int colon = s.lastIndexOf(QStringLiteral("::"), lt < 0 ? -1 : lt);
    if (colon >= 0) s = s.mid(colon + 2);
    return s;
}

// Walks the base classes depth first through the type records of the C++ ABI. A class without
// bases matches neither cast and ends its branch with false.
bool reaches(const std::type_info *t, const std::type_info &target, int depth = 0)
{
    if (*t == target) return true;
    if (depth > 64) return false;
    if (auto si = dynamic_cast<const abi::__si_class_type_info *>(t))
        return reaches(si->__base_type, target, depth + 1);
    if (auto vmi = dynamic_cast<const abi::__vmi_class_type_info *>(t)) {
        for (unsigned i = 0; i < vmi->__base_count; ++i)
            if (reaches(vmi->__base_info[i].__base_type, target, depth + 1)) return true;
    }
    return false;
}

// The parent class on the TObject line of a type: single inheritance, or the first base leading to TObject.
const std::type_info *parentOf(const std::type_info *t)
{
    if (auto si = dynamic_cast<const abi::__si_class_type_info *>(t)) return si->__base_type;
    if (auto vmi = dynamic_cast<const abi::__vmi_class_type_info *>(t)) {
        for (unsigned i = 0; i < vmi->__base_count; ++i)
            if (reaches(vmi->__base_info[i].__base_type, typeid(TObject))) return vmi->__base_info[i].__base_type;
    }
    return nullptr;
}

struct ClassCache {
    QMutex lock;
    QHash<const std::type_info *, QString> names;
    QHash<const std::type_info *, QStringList> parents;
};
ClassCache &cache()
{
    static ClassCache c;
    return c;
}

TExceptionHandler g_handleException = nullptr;

QHash<QString, TComponentClass> &registry()
{
    static QHash<QString, TComponentClass> r;
    return r;
}

}   // namespace

TComponent::TComponent(TComponent *AOwner)
{
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // A second run, after a derived destructor's own call, finds the peer cleared and reaches only
    // observers added since.
    BeginDestroy();
    DestroyComponents();
    if (m_owner) m_owner->RemoveComponent(this);
    // Cleared last, so a TWeak still answers this component while observers are told and children
    // are destroyed.
    if (m_anchor) *m_anchor = nullptr;
}

void TComponent::BeginDestroy()
{
    m_state |= csDestroying;
    if (m_peer) {
        IComponentPeer *p = m_peer;
        m_peer = nullptr;
        p->Destroying(this);
    }
    // Tell everyone who keeps a pointer to this component.
    while (!m_freeNotifies.isEmpty()) {
        // Each pair is unlinked on both sides before the call, so the receiver may change the
        // list, and its own later destruction does not come back to this component.
        TComponent *c = m_freeNotifies.takeLast();
        c->m_freeNotifies.removeAll(this);
        c->Notification(this, opRemove);
    }
}

TComponent *TComponent::Components(int index) const
{
    if (index < 0 || index >= m_components.size())
        throw EComponentError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_components[index];
}

int TComponent::ComponentIndex() const
{
    return m_owner ? int(m_owner->m_components.indexOf(const_cast<TComponent *>(this))) : -1;
}

TComponent *TComponent::FindComponent(const QString &name) const
{
    if (name.isEmpty()) return nullptr;
    for (TComponent *c : m_components)
        if (c->m_name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

bool IsValidIdent(const QString &name)
{
    if (name.isEmpty()) return false;
    for (int i = 0; i < name.size(); ++i) {
        QChar ch = name[i];
        bool ok = ch == QLatin1Char('_') || (ch.unicode() < 128 && ch.isLetter()) ||
            (i > 0 && ch.unicode() < 128 && ch.isDigit());
        if (!ok) return false;
    }
    return true;
}

void TComponent::SetName(const QString &name)
{
    if (name == m_name) return;
    if (!name.isEmpty() && !IsValidIdent(name))
        throw EComponentError(QStringLiteral("''%1'' is not a valid component name").arg(name));
    if (m_owner && !name.isEmpty()) {
        // The lookup ignores case, so renaming edit1 to Edit1 finds this very component and must
        // be let through.
        TComponent *other = m_owner->FindComponent(name);
        if (other && other != this)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
    }
    m_name = name;
    Changed(pcName);
}

void TComponent::InsertComponent(TComponent *c)
{
    if (!c || c->m_owner == this) return;
    // Checked before c leaves its old owner, so a clash throws with both owners unchanged.
    if (!c->m_name.isEmpty() && FindComponent(c->m_name))
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(c->m_name));
    if (c->m_owner) c->m_owner->RemoveComponent(c);
    m_components.append(c);
    c->m_owner = this;
}

void TComponent::RemoveComponent(TComponent *c)
{
    if (!c || c->m_owner != this) return;
    m_components.removeOne(c);
    c->m_owner = nullptr;
}

void TComponent::DestroyComponents()
{
    while (!m_components.isEmpty()) {
        TComponent *c = m_components.last();
        FreeComponentNow(c);   // its destructor removes it from the list
        // A component whose free runs further up the stack (its window still hiding) outlives this owner: it forgets
        // the owner, which its events and its destructor would otherwise reach after the owner is gone.
        if (!m_components.isEmpty() && m_components.last() == c) {
            m_components.removeLast();
            c->m_owner = nullptr;
        }
    }
}

QString TComponent::ClassNameOf(const std::type_info &type)
{
    ClassCache &cc = cache();
    QMutexLocker l(&cc.lock);
    auto it = cc.names.constFind(&type);
    if (it != cc.names.constEnd()) return *it;
    QString n = demangle(type);
    cc.names.insert(&type, n);
    return n;
}

QStringList TComponent::ClassParentsOf(const std::type_info &type)
{
    {
        // The lock covers only the lookup and, later, the insert: ClassNameOf in the loop takes
        // the same non-recursive mutex and would deadlock. Two threads may both work out a list;
        // the later insert stores an equal one.
        ClassCache &cc = cache();
        QMutexLocker l(&cc.lock);
        auto it = cc.parents.constFind(&type);
        if (it != cc.parents.constEnd()) return *it;
    }
    QStringList out;
    const std::type_info *t = parentOf(&type);
    while (t) {
        out << ClassNameOf(*t);
        if (*t == typeid(TObject)) break;
        t = parentOf(t);
    }
    ClassCache &cc = cache();
    QMutexLocker l(&cc.lock);
    cc.parents.insert(&type, out);
    return out;
}

QString TComponent::ClassName() const
{
    // While a constructor or destructor runs, typeid gives that constructor's or destructor's
    // class, so the most derived name shows only in between.
    return ClassNameOf(typeid(*this));
}
QStringList TComponent::ClassParents() const
{
    return ClassParentsOf(typeid(*this));
}

bool TComponent::InheritsFrom(const QString &className) const
{
    return ClassName() == className || ClassParents().contains(className);
}

// Links both ways, so whichever of the two goes first tells the other; the contains tests keep a
// repeated request from causing a second call.
void TComponent::FreeNotification(TComponent *c)
{
    if (!c || c == this) return;
    if (!m_freeNotifies.contains(c)) m_freeNotifies.append(c);
    if (!c->m_freeNotifies.contains(this)) c->m_freeNotifies.append(this);
}

void TComponent::RemoveFreeNotification(TComponent *c)
{
    if (!c) return;
    m_freeNotifies.removeAll(c);
    c->m_freeNotifies.removeAll(this);
}

void TComponent::Notification(TComponent *, TOperation) {}

const std::shared_ptr<TComponent *> &TComponent::WeakAnchor()
{
    // The cell is shared with the TWeak pointers and stays alive while one of them holds it, so
    // they can read the null that the destructor writes.
    if (!m_anchor) m_anchor = std::make_shared<TComponent *>(this);
    return m_anchor;
}

void FreeComponentNow(TComponent *c)
{
    if (!c || (c->m_state & csDestroying)) return;
    // Set before BeforeDestruction, so a Free() made from inside it returns at once instead of
    // deleting twice.
    c->m_state |= csDestroying;
    if (!c->m_beforeDestructionDone) {
        c->m_beforeDestructionDone = true;
        // BeforeDestruction runs ahead of delete because a virtual call from TComponent's
        // destructor would no longer reach the derived class. It may itself lead to the deletion,
        // which alive detects; if it throws, the component is still deleted before the exception
        // goes on.
        TWeak<TComponent> alive(c);
        try {
            c->BeforeDestruction();
        } catch (...) {
            if (alive) delete c;
            throw;
        }
        if (!alive) return;
    }
    delete c;
}

void TComponent::Construct()
{
    if (Constructed()) return;
    // Set first: a nested Construct() returns at once, and an AfterConstruction that throws is not
    // tried again.
    SetComponentState(csConstructed, true);
    AfterConstruction();
}

void TComponent::Free()
{
    if (m_state & (csDestroying | csFreePending)) return;
    if (m_busy > 0) {
        m_state |= csFreePending;
        return;
    }
    FreeComponentNow(this);
}

TDispatchGuard::TDispatchGuard(TComponent *c)
{
    // For an idle button owned by a form both counts go from 0 to 1, so a Free() of the form in
    // the button's handler waits too. The chain is recorded because owners may change before the
    // guard ends, and the same components must be counted down.
    for (TComponent *p = c; p; p = p->m_owner) {
        ++p->m_busy;
        m_chain.append(TWeak<TComponent>(p));
    }
}

TDispatchGuard::~TDispatchGuard()
{
    // Inner first: a pending free of a control runs before that of its form.
    QList<TComponent *> toFree;
    for (const TWeak<TComponent> &w : m_chain) {
        TComponent *p = w.get();
        if (!p) continue;
        // Under nested guards the count goes from 2 to 1 here, and the free is left to the outer
        // guard.
        if (--p->m_busy == 0 && (p->m_state & csFreePending)) toFree.append(p);
    }
    if (toFree.isEmpty()) return;
    QList<TWeak<TComponent>> weak;
    // Weak again, because freeing one entry can take later ones with it.
    for (TComponent *p : toFree) weak.append(TWeak<TComponent>(p));
    for (const TWeak<TComponent> &w : weak) {
        if (TComponent *p = w.get()) {
            p->SetComponentState(csFreePending, false);
            try {
                FreeComponentNow(p);
            } catch (...) {
                ApplicationHandleException(nullptr);
            }
        }
    }
}

void RegisterClass(const QString &name, TComponentFactory factory, const QStringList &parents)
{
    if (name.isEmpty() || !factory) throw EComponentError(QStringLiteral("Invalid class registration"));
    registry().insert(name, TComponentClass{name, factory, parents});
}

void UnRegisterClass(const QString &name)
{
    registry().remove(name);
}

const TComponentClass *GetClass(const QString &name)
{
    auto it = registry().constFind(name);
    // Points into the table, so it holds only until the next registration or removal.
    return it == registry().constEnd() ? nullptr : &*it;
}

const TComponentClass &FindClass(const QString &name)
{
    const TComponentClass *c = GetClass(name);
    if (!c) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(name));
    return *c;
}

TComponent *CreateComponentByClassName(const QString &name, TComponent *owner)
{
    TComponent *c = FindClass(name).Create(owner);
    try {
        c->Construct();
    } catch (...) {
        // Its destructor also takes the component out of the owner's list.
        FreeComponentNow(c);
        throw;
    }
    return c;
}

TExceptionHandler SetApplicationHandleException(TExceptionHandler handler)
{
    TExceptionHandler old = g_handleException;
    g_handleException = handler;
    return old;
}

void ApplicationHandleException(TObject *Sender)
{
    if (!g_handleException) return;
    try {
        g_handleException(Sender);
    } catch (...) {
        // The handler itself failed; a deferred free has nowhere else to report to.
    }
}
