#pragma once
// Waiting in tests. A test waits for the condition it needs, never for a number of event-loop
// passes or a fixed time: a loaded machine runs timers, threads and peers late, and a pass of
// the event loop returns at once when nothing is pending. The bound is generous; it only keeps a
// broken build from hanging and never judges speed.
#include <chrono>
#include <functional>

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
