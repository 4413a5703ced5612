#pragma once
// TReportGate: the rate rule of an object's report lines for events caused from outside (a peer
// that does not answer, refuses or sends what cannot be used, a device or a server that is gone, a
// request naming tags nobody has). Such events may come every cycle or by the thousand, and a line
// for each would fill the error alarm's short history and push out every earlier line. So, per
// object and kind: the first line at once, then at most one line per period (TReportThrottle),
// carrying the count of the events since the last line. Lines held back are written once their
// period has ended, by a thread of the gates, so the count of a burst that stopped is not lost.
//
// The gate rules only the line: whatever else an event drives (an LED, an error counter, the next
// retry) is the caller's and happens for every event.
//
// Hooks, process-wide: the period (default 10 s) and the clock, so that a test can shorten the one
// and drive the other; FlushDue writes every line that is due by that clock now.
//
// Threads: Report from any thread; held lines are written on the gates' thread (Write must be
// safe there: an alarm is a thread-safe sink). The destructor waits for a write of its own gate
// that is under way, serving the synchronous calls queued for the UI thread when it runs there.
#include "ReportThrottle.h"
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

class TReportGate
{
public:
    using TClock = TReportThrottle::TClock;
    using TWrite = std::function<void(const QString &Line)>;
    static constexpr std::chrono::milliseconds DefaultPeriod = TReportThrottle::DefaultPeriod;

    explicit TReportGate(TWrite Write);
    ~TReportGate();
    TReportGate(const TReportGate &) = delete;
    TReportGate &operator=(const TReportGate &) = delete;

    // Writes Text now, or holds it back; Count events of Kind arrive together.
    void Report(const QString &Kind, const QString &Text, int Count = 1);

    static void SetPeriod(std::chrono::milliseconds Period);
    static std::chrono::milliseconds Period();
    // Empty: the steady clock.
    static void SetClock(std::function<TClock::time_point()> Now);
    static TClock::time_point Now();
    // Writes, on the calling thread, the held lines of every gate whose period has ended.
    static void FlushDue();

private:
    friend class TReportGateFlusher;
    // The held lines whose period has ended, written; answers when this gate is due next.
    std::optional<TClock::time_point> WriteDue(TClock::time_point Now);

    const TWrite FWrite;
    TReportThrottle FThrottle;
};

// The gate of an object that reports from outside rarely, or never (most objects): made by the
// first report, with the Write given then. A pointer's room until then. Report from any thread.
class TReportGateSlot
{
public:
    TReportGateSlot() = default;
    ~TReportGateSlot() { delete FGate.load(); }
    TReportGateSlot(const TReportGateSlot &) = delete;
    TReportGateSlot &operator=(const TReportGateSlot &) = delete;

    void Report(const QString &Kind, const QString &Text, const TReportGate::TWrite &Write, int Count = 1);

private:
    std::atomic<TReportGate *> FGate{nullptr};
};
