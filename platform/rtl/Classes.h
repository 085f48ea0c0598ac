// TComponent: the root of the objects that own one another and are found by name (forms and their controls,
// datasets, data sources and fields).
//
// A component has an owner that frees it, owns other components (kept in creation order), carries a Name that is
// unique among the components of its owner (compared without regard to case, as component names always were) and
// a Tag. ClassName() and ClassParents() give the class name and the ancestor chain taken from the C++ type
// itself, so a screen class needs no registration macro for its captions to be found by class name.
//
// Lifetime rules that keep handlers safe:
// - Free() runs BeforeDestruction (a form's OnDestroy) and deletes the component; while one of its own handlers
//   (or a handler of a component it owns) is running, the free waits until that handler returns.
// - Free notifications: a component that keeps a pointer to another asks for FreeNotification and is told
//   (Notification with opRemove) before the other goes away. TWeak<T> is a pointer that becomes null instead.
//   A class whose destructor takes apart state that others observe calls BeginDestroy() first, so they are told
//   while it is still whole; otherwise they are told by TComponent's destructor. A receiver of the notification
//   only compares the pointer: the component is already being destroyed.
// - A renderer observes a component through a peer (IComponentPeer): the model reports each property change;
//   the model never depends on the renderer.
#pragma once

#include "platform/rtl/RtlExport.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <memory>
#include <typeinfo>

class TComponent;

CORVAN_RTL_EXCEPTION(EComponentError, Exception)
CORVAN_RTL_EXCEPTION(EClassNotFound, Exception)
CORVAN_RTL_EXCEPTION(EInvalidOperation, Exception)

enum TOperation { opInsert, opRemove };

// What changed on a component; the renderer's peer re-reads the named property from the model.
enum TPeerChange : int {
    pcName,
    pcVisible,
    pcEnabled,
    pcCaption,
    pcHint,
    pcColor,
    pcFont,
    pcAlign,
    pcBounds,
    pcParent,
    pcChildren,
    pcTabOrder,
    pcReadOnly,
    pcPopupMenu,
    pcFocus,
    pcItems,
    pcItemIndex,
    pcChecked,
    pcValue,
    pcSelection,
    pcWindowState,
    pcModal,
    pcCursor,
    pcData,
    pcColumns,
    pcImage,
    pcShortCut,
    pcAction,
    pcActivePage,
    pcCollapsed,
    pcLayout,
    pcState,
};

class CORVAN_RTL_API IComponentPeer {
public:
    virtual ~IComponentPeer() = default;
    virtual void Changed(TComponent *component, TPeerChange what) = 0;
    // The component is being destroyed; the peer must drop its pointer to it.
    virtual void Destroying(TComponent *component) = 0;
};

enum TComponentStateFlag : uint16_t {
    csLoading = 1,
    csDestroying = 2,
    csFreePending = 4,
    csUpdating = 8,
    csConstructed = 16,   // AfterConstruction has run (or is running)
};

class CORVAN_RTL_API TComponent : public TObject {
public:
    explicit TComponent(TComponent *AOwner);
    ~TComponent() override;
    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    TComponent *Owner() const { return m_owner; }
    const QString &Name() const { return m_name; }
    // Raises EComponentError for a name that is not an identifier or that another component of the same owner
    // already carries.
    virtual void SetName(const QString &name);
    intptr_t Tag() const { return m_tag; }
    void SetTag(intptr_t t) { m_tag = t; }
    uint16_t ComponentState() const { return m_state; }
    bool Destroying() const { return m_state & csDestroying; }

    int ComponentCount() const { return int(m_components.size()); }
    TComponent *Components(int index) const;
    int ComponentIndex() const;
    // The owned component with this name (case-insensitive), or nullptr.
    TComponent *FindComponent(const QString &name) const;
    void InsertComponent(TComponent *c);
    void RemoveComponent(TComponent *c);
    // Frees every owned component, the last created first.
    void DestroyComponents();

    // Class identity: the most derived class's name and its ancestors up to TObject, nearest first.
    QString ClassName() const;
    QStringList ClassParents() const;
    bool InheritsFrom(const QString &className) const;
    static QString ClassNameOf(const std::type_info &type);
    static QStringList ClassParentsOf(const std::type_info &type);

    void FreeNotification(TComponent *c);
    void RemoveFreeNotification(TComponent *c);

    // Runs BeforeDestruction and deletes the component, or defers that while one of its handlers runs.
    void Free();
    // Called once after construction, through Construct, by the creating code (class registry,
    // Application->CreateForm, New<T>); a form made on the stack or by a plain new gets it at its first use.
    virtual void AfterConstruction() {}
    // Runs AfterConstruction unless it has run (or is running) for this component; the one way to call it.
    void Construct();
    bool Constructed() const { return m_state & csConstructed; }
    // Called once before deletion (by Free, by the owner, by a deferred release).
    virtual void BeforeDestruction() {}

    IComponentPeer *Peer() const { return m_peer; }
    void SetPeer(IComponentPeer *peer) { m_peer = peer; }

    // Internal: handler bookkeeping (see TDispatchGuard) and the weak-pointer anchor.
    int BusyCount() const { return m_busy; }
    const std::shared_ptr<TComponent *> &WeakAnchor();

protected:
    virtual void Notification(TComponent *component, TOperation operation);
    // Marks the component as destroying, tells its peer and sends the free notifications now (see above).
    void BeginDestroy();
    void Changed(TPeerChange what)
    {
        if (m_peer) m_peer->Changed(this, what);
    }
    void SetComponentState(uint16_t flag, bool on)
    {
        m_state = on ? uint16_t(m_state | flag) : uint16_t(m_state & ~flag);
    }

private:
    friend class TDispatchGuard;
    friend CORVAN_RTL_API void FreeComponentNow(TComponent *c);
    TComponent *m_owner = nullptr;
    QString m_name;
    intptr_t m_tag = 0;
    uint16_t m_state = 0;
    int m_busy = 0;
    bool m_beforeDestructionDone = false;
    QList<TComponent *> m_components;
    QList<TComponent *> m_freeNotifies;
    IComponentPeer *m_peer = nullptr;
    std::shared_ptr<TComponent *> m_anchor;
};

// Reports an exception caught where it cannot be passed on (a free deferred until a handler returned). The
// screen layer installs its application's handler; without one the exception is dropped. The handler runs inside
// the catch block, so it can rethrow to look at the exception.
using TExceptionHandler = void (*)(TObject *Sender);
CORVAN_RTL_API TExceptionHandler
SetApplicationHandleException(TExceptionHandler handler);   // answers the previous handler
CORVAN_RTL_API void ApplicationHandleException(TObject *Sender);

// Frees a component at once, running BeforeDestruction first (used by owners and deferred releases).
CORVAN_RTL_API void FreeComponentNow(TComponent *c);

// Creates a component and runs AfterConstruction (a form's OnCreate).
template <class T, class... A> T *New(A &&...args)
{
    T *p = new T(std::forward<A>(args)...);
    p->Construct();
    return p;
}

// A pointer to a component that becomes null when the component is destroyed.
template <class T> class CORVAN_RTL_API TWeak {
public:
    TWeak() = default;
    TWeak(T *p) { reset(p); }
    void reset(T *p = nullptr)
    {
        if (p)
            m_anchor = static_cast<TComponent *>(p)->WeakAnchor();
        else
            m_anchor.reset();
    }
    T *get() const { return m_anchor && *m_anchor ? static_cast<T *>(*m_anchor) : nullptr; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T *() const { return get(); }

private:
    std::shared_ptr<TComponent *> m_anchor;
};

// Marks a component (and its owners) as running a handler for the guard's lifetime. A Free() asked for in the
// meantime is carried out when the last guard on the component ends.
class CORVAN_RTL_API TDispatchGuard {
public:
    explicit TDispatchGuard(TComponent *c);
    ~TDispatchGuard();
    TDispatchGuard(const TDispatchGuard &) = delete;
    TDispatchGuard &operator=(const TDispatchGuard &) = delete;

private:
    QList<TWeak<TComponent>> m_chain;
};

// The class registry: classes that can be created by name (exact, case-sensitive names).
using TComponentFactory = TComponent *(*)(TComponent *owner);
struct CORVAN_RTL_API TComponentClass {
    QString Name;
    TComponentFactory Create = nullptr;
    QStringList Parents;   // ancestor class names, nearest first
};
CORVAN_RTL_API void RegisterClass(const QString &name, TComponentFactory factory, const QStringList &parents = {});
template <class T> void RegisterComponentClass()
{
    RegisterClass(
        TComponent::ClassNameOf(typeid(T)), [](TComponent *o) -> TComponent * { return new T(o); },
        TComponent::ClassParentsOf(typeid(T)));
}
CORVAN_RTL_API void UnRegisterClass(const QString &name);
// nullptr when no class of that name is registered.
CORVAN_RTL_API const TComponentClass *GetClass(const QString &name);
// Raises EClassNotFound ("Class <name> not found") for a name that is not registered.
CORVAN_RTL_API const TComponentClass &FindClass(const QString &name);
// Creates a registered class with the owner and runs its AfterConstruction.
CORVAN_RTL_API TComponent *CreateComponentByClassName(const QString &name, TComponent *owner);
CORVAN_RTL_API bool IsValidIdent(const QString &name);
