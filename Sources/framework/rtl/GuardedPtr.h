#pragma once
// TGuardedPtr<T>: a pointer to a QObject that reads as nullptr once the object is gone, with the
// interface of QPointer<T>. Unlike QPointer it hands back the very pointer it was given rather
// than casting the guarded QObject back to T on every read.
//
// Why: a component that goes broadcasts its removal from ~TComponent, when its own destructor and
// those of its derived classes have already run, and every reference to it is then read, compared
// and cleared (TComponent::Notification, ClearReferencesTo). At that moment the object is only a
// TComponent; a cast of it back to TXPath* (what QPointer<TXPath>::data() does) uses an object of
// the wrong dynamic type. Reading back the stored pointer is only a comparison of addresses.
//
// Not thread-safe, like QPointer: one thread owns the reference and the object it guards.
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <type_traits>
#include <utility>

template <class T>
class TGuardedPtr
{
    using Guard = std::conditional_t<std::is_const_v<T>, const QObject, QObject>;

public:
    using element_type = T;

    TGuardedPtr() noexcept = default;
    TGuardedPtr(std::nullptr_t) noexcept {}
    TGuardedPtr(T *Object) : m_guard(Object), m_object(Object) {}
    template <class X, std::enable_if_t<std::is_convertible_v<X *, T *>, bool> = true>
    TGuardedPtr(const TGuardedPtr<X> &Other) : TGuardedPtr(Other.data())
    {
    }

    TGuardedPtr &operator=(T *Object)
    {
        m_guard = Object;
        m_object = Object;
        return *this;
    }
    template <class X, std::enable_if_t<std::is_convertible_v<X *, T *>, bool> = true>
    TGuardedPtr &operator=(const TGuardedPtr<X> &Other)
    {
        return *this = Other.data();
    }

    T *data() const noexcept { return m_guard.isNull() ? nullptr : m_object; }
    T *get() const noexcept { return data(); }
    operator T *() const noexcept { return data(); }
    T *operator->() const noexcept { return data(); }
    T &operator*() const noexcept { return *data(); }
    bool isNull() const noexcept { return m_guard.isNull(); }

    void clear() noexcept
    {
        m_guard.clear();
        m_object = nullptr;
    }
    void swap(TGuardedPtr &Other) noexcept
    {
        m_guard.swap(Other.m_guard);
        std::swap(m_object, Other.m_object);
    }

private:
    QPointer<Guard> m_guard;
    T *m_object = nullptr;
};
