#pragma once
// A value that one thread sets while others read it, guarded by a mutex of its own: Get() answers a
// copy taken under the lock, Set() replaces the value under it. For settings of threaded objects
// (an address, a client id, a file name) that the UI thread writes and worker threads read; values
// that must change together belong under one lock of their owner instead.
#include <mutex>
#include <utility>

template <class T>
class TLockedValue
{
public:
    TLockedValue() = default;
    explicit TLockedValue(T Value) : m_value(std::move(Value)) {}
    TLockedValue(const TLockedValue &) = delete;
    TLockedValue &operator=(const TLockedValue &) = delete;

    T Get() const
    {
        std::lock_guard Guard(m_lock);
        return m_value;
    }

    void Set(T Value)
    {
        std::lock_guard Guard(m_lock);
        m_value = std::move(Value);
    }

private:
    mutable std::mutex m_lock;
    T m_value{};
};
