/*
 * Waits poll a condition against a deadline on the steady clock, so changes to the system time
 * cannot stretch or cut them. The serving waits first drain this thread's Qt events, then check,
 * then pause in a local event loop; the non-serving one sleeps, so queued calls stay queued. The
 * deadlock guard runs its own thread, because the guarded thread may be unable to act.
 */
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kStep{5};

// Blocks in a local event loop until an event arrives or Step passes: timers fire on time and a
// posted event ends the pause at once, unlike a sleep between two passes of processEvents.
void ServeFor(std::chrono::milliseconds Step)
{
    QEventLoop loop;
    QTimer::singleShot(Step, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

bool WaitUntil(const std::function<bool()> &Done, std::chrono::milliseconds Bound)
{
    const auto deadline = Clock::now() + Bound;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (Done())
            return true;
        // The cast drops fractions: with 0.9 ms left this is 0 and the wait ends. A Bound of 0
        // still gets one pass of events and one check.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds(0))
            return false;
        ServeFor(std::min(kStep, left));
    }
}

bool WaitWithoutServing(const std::function<bool()> &Done, std::chrono::milliseconds Bound)
{
    const auto deadline = Clock::now() + Bound;
    while (!Done()) {
        // Done is asked once more, since it may have turned true after the loop's check.
        if (Clock::now() >= deadline)
            return Done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void ServeEventsFor(std::chrono::milliseconds Duration)
{
    const auto end = Clock::now() + Duration;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left <= std::chrono::milliseconds(0))
            return;
        ServeFor(std::min(kStep, left));
    }
}

TDeadlockGuard::TDeadlockGuard(std::string What, std::chrono::milliseconds Bound)
{
    m_watch = std::thread([this, What = std::move(What), Bound] {
        std::unique_lock lock(m_lock);
        // The predicate covers a destructor that finished before this wait began, as well as
        // spurious wake-ups.
        if (m_done.wait_for(lock, Bound, [this] { return m_finished; }))
            return;
        std::fprintf(stderr, "Deadlock: %s (still waiting after %lld ms)\n", What.c_str(),
                     static_cast<long long>(Bound.count()));
        std::fflush(stderr);
        std::abort();
    });
}

TDeadlockGuard::~TDeadlockGuard()
{
    {
        std::lock_guard lock(m_lock);
        m_finished = true;
    }
    m_done.notify_all();
    // The thread uses this object's mutex and condition variable, so it must end before they are
    // destroyed.
    m_watch.join();
}
