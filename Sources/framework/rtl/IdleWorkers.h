#pragma once
// TIdleWorkers: the idle workers of a pool that grows under load and shrinks when idle, woken
// last-idle-first.
//
// With one condition variable for all of them, a trickle of work after a burst wakes the idle
// workers in turn, so none of them ever stays idle long enough to retire and the pool keeps its
// peak size for good. Woken in the reverse order they went idle, the same few workers serve the
// trickle and the others reach their idle time.
//
// Every call is made with the pool's own mutex held (the one passed to Wait). A worker's entry
// lives on its own stack, so it is notified under that mutex, never after it is let go.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class TIdleWorkers
{
public:
    // Waits until WakeOne picks this worker or WakeAll is called (true), or until Timeout passes
    // unpicked (false: the worker retires). Lock holds the pool's mutex.
    bool Wait(std::unique_lock<std::mutex> &Lock, std::chrono::milliseconds Timeout)
    {
        TEntry self;
        m_waiting.push_back(&self);
        const bool woken = self.wake.wait_for(Lock, Timeout, [&self] { return self.woken; });
        if (!woken)
            m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), &self));
        return woken;
    }

    // Wakes the worker that went idle last; false when none waits.
    bool WakeOne()
    {
        if (m_waiting.empty())
            return false;
        TEntry *last = m_waiting.back();
        m_waiting.pop_back();
        last->woken = true;
        last->wake.notify_one();
        return true;
    }

    void WakeAll()
    {
        while (WakeOne()) {
        }
    }

    // Workers waiting and not yet picked.
    int Count() const { return int(m_waiting.size()); }

private:
    struct TEntry
    {
        std::condition_variable wake;
        bool woken = false;
    };
    std::vector<TEntry *> m_waiting;
};
