#pragma once
// Waiting in tests. A test waits for the condition it needs, never for a number of event-loop
// passes or a fixed time: a loaded machine runs timers, threads and peers late, and a pass of
// the event loop returns at once when nothing is pending. The bound is generous; it only keeps a
// broken build from hanging and never judges speed.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

inline constexpr std::chrono::seconds kWaitBound{30};

// Serves this thread's events (posted events, timers, the synchronous calls queued for the UI
// thread) until Done answers true or Bound has passed; between checks it really waits, blocked
// in the event loop until an event comes or a few milliseconds pass. Answers Done's last answer.
// Call it on the thread whose events the condition needs (the UI thread in most tests).
bool WaitUntil(const std::function<bool()> &Done, std::chrono::milliseconds Bound = kWaitBound);

// The same without serving anything: for waits on other threads while this thread's events and
// queued calls must stay unserved.
bool WaitWithoutServing(const std::function<bool()> &Done, std::chrono::milliseconds Bound = kWaitBound);

// Serves this thread's events for Duration of real time. Only for checks that something does
// not happen (no tick after a stop); a wait for something to happen is a WaitUntil.
void ServeEventsFor(std::chrono::milliseconds Duration);

// Ends the test program with a message when it is still alive Bound after its construction: a
// test of a wait that could deadlock holds one, so that a hang fails at once with its name
// instead of running into the test driver's time-out. The guarded thread may be stuck in any
// wait, which is why the program is ended rather than the test.
class TDeadlockGuard
{
public:
    explicit TDeadlockGuard(std::string What, std::chrono::milliseconds Bound = kWaitBound);
    ~TDeadlockGuard();
    TDeadlockGuard(const TDeadlockGuard &) = delete;
    TDeadlockGuard &operator=(const TDeadlockGuard &) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_watch;
};
