// Event slots: comparable references to a handler.
//
// A slot holds a handler bound to a target object and a member function, or a free callable. Two slots compare
// equal when they name the same target and the same member function (or are copies of one callable slot), so
// code can save a handler, compare it with another, swap in its own and put the saved one back. An empty slot
// is "nil": calling it does nothing.
#pragma once

#include "platform/rtl/RtlExport.h"

#include <QtCore/QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace corvan_detail {
// Identity of a bound member function: the bytes of the member pointer (a code address, or the virtual slot,
// so an override named through the base or the derived class is the same method of the same target).
struct CORVAN_RTL_API MethodId {
    unsigned char bytes[16] = {};   // the member function pointer
    uint64_t serial = 0;            // for free callables: a unique number per bound callable
    bool operator==(const MethodId &o) const
    {
        return serial == o.serial && std::memcmp(bytes, o.bytes, sizeof bytes) == 0;
    }
};
CORVAN_RTL_API uint64_t NextCallableSerial();

// The code a member function pointer runs on an object (Itanium C++ ABI): its address, or, for a virtual one, the
// entry of the object's table, so the override that runs. `self` points to the member's class within the object.
inline const void *CodeOf(const void *self, const unsigned char *bytes)
{
    std::ptrdiff_t ptr = 0, adj = 0;
    std::memcpy(&ptr, bytes, sizeof ptr);
    std::memcpy(&adj, bytes + sizeof ptr, sizeof adj);
#if defined(__arm__) || defined(__aarch64__)
    const bool isVirtual = adj & 1;
    const std::ptrdiff_t offset = ptr;
    adj >>= 1;
#else
    const bool isVirtual = ptr & 1;
    const std::ptrdiff_t offset = ptr - 1;
#endif
    if (!isVirtual) return reinterpret_cast<const void *>(ptr);
    const char *object = static_cast<const char *>(self) + adj;
    const char *table = *reinterpret_cast<const char *const *>(object);
    return *reinterpret_cast<const void *const *>(table + offset);
}
}

template <class Sig> class TEvent;

template <class R, class... A> class TEvent<R(A...)> {
public:
    TEvent() = default;
    TEvent(std::nullptr_t) {}

    // A handler bound to a member function of target.
    template <class T, class C, class M, class = std::enable_if_t<std::is_base_of_v<C, T>>>
    TEvent(T *target, M C::*method)
        : m_target(static_cast<void *>(target)),
          m_fn([target, method](A... a) -> R { return (target->*method)(std::forward<A>(a)...); })
    {
        static_assert(sizeof(method) <= sizeof(m_id.bytes), "member pointer too large");
        std::memcpy(m_id.bytes, &method, sizeof(method));
        if constexpr (sizeof(method) == 2 * sizeof(std::ptrdiff_t))
            m_code = corvan_detail::CodeOf(static_cast<const C *>(target), m_id.bytes);
    }

    // A handler that is a free callable (a lambda, a function). Each such slot has its own identity; its copies
    // compare equal to it.
    template <class F,
              class = std::enable_if_t<std::is_invocable_r_v<R, F &, A...> && !std::is_same_v<std::decay_t<F>, TEvent>>>
    TEvent(F &&f) : m_fn(std::forward<F>(f))
    {
        m_id.serial = corvan_detail::NextCallableSerial();
    }

    explicit operator bool() const { return bool(m_fn); }
    // The code the handler runs (the override a virtual handler's target runs, as it was when bound); nullptr for a
    // free callable. Handlers of different targets that run one function have the same code.
    const void *Code() const { return m_code; }
    bool Assigned() const { return bool(m_fn); }
    void *Target() const { return m_target; }

    // Calls the handler; a nil slot does nothing (and answers a default value).
    R operator()(A... a) const
    {
        if (!m_fn) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R();
        }
        return m_fn(std::forward<A>(a)...);
    }

    bool operator==(const TEvent &o) const
    {
        if (!m_fn || !o.m_fn) return !m_fn && !o.m_fn;
        return m_target == o.m_target && m_id == o.m_id;
    }
    bool operator!=(const TEvent &o) const { return !(*this == o); }
    bool operator==(std::nullptr_t) const { return !m_fn; }
    bool operator!=(std::nullptr_t) const { return bool(m_fn); }

private:
    void *m_target = nullptr;
    const void *m_code = nullptr;
    corvan_detail::MethodId m_id;
    std::function<R(A...)> m_fn;
};

class TObject;
class TField;
class TDataSet;
class EDatabaseError;
class Variant;

enum TDataAction { daFail, daAbort, daRetry };

using TNotifyEvent = TEvent<void(TObject *Sender)>;
using TDataSetNotifyEvent = TEvent<void(TDataSet *DataSet)>;
using TFieldNotifyEvent = TEvent<void(TField *Sender)>;
using TFieldGetTextEvent = TEvent<void(TField *Sender, QString &Text, bool DisplayText)>;
using TFieldSetTextEvent = TEvent<void(TField *Sender, const QString &Text)>;
using TDataSetErrorEvent = TEvent<void(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)>;
// Before/AfterGetRecords of a client dataset: OwnerData travels with the fetch request.
using TRemoteEvent = TEvent<void(TObject *Sender, Variant &OwnerData)>;
