/*
 * Limits how often report lines are written and writes the held ones later. Report asks the gate's
 * throttle: a line it returns is written at once on the caller's thread, otherwise the gate is
 * entered with the flusher under its next due time. The flusher's single thread sleeps until the
 * earliest time, has the due gates write through WriteDue and enters them again while they hold
 * lines. The flusher, the period and the clock are shared by the whole process, and FLock is not
 * held while lines are written.
 */
#include "ReportGate.h"
#include "Dispatcher.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<qint64> g_periodMs{TReportGate::DefaultPeriod.count()};
std::atomic<bool> g_clockSet{false};
std::mutex g_clockLock;
std::function<TReportGate::TClock::time_point()> g_clock;

} // namespace

// The gates that hold lines, by the time their next line is due, and the thread that writes those
// lines then. A gate being written is marked busy, so that its destructor can wait for the write.
class TReportGateFlusher
{
public:
    using TClock = TReportGate::TClock;

    static TReportGateFlusher &Instance()
    {
        static TReportGateFlusher Flusher;
        return Flusher;
    }

    ~TReportGateFlusher()
    {
        {
            std::lock_guard Guard(FLock);
            FStop = true;
        }
        FWake.notify_all();
        if (FThread.joinable())
            FThread.join();
    }

    void Due(TReportGate *Gate, TClock::time_point When)
    {
        {
            std::lock_guard Guard(FLock);
            auto [At, New] = FDue.try_emplace(Gate, When);
            // A gate has one entry, for its earliest line: entered for 12 s and then for 9 s it
            // moves to 9 s, while 15 s changes nothing.
            if (!New && When < At->second)
                At->second = When;
            // Started by the first held line; the test runs under FLock, so two reports cannot
            // start two threads.
            if (!FThread.joinable() && !FStop)
                FThread = std::thread([this] { Run(); });
        }
        FWake.notify_all();
    }

    void Forget(TReportGate *Gate)
    {
        const auto Idle = [this, Gate] {
            std::lock_guard Guard(FLock);
            // Repeated at each look, because a write ending meanwhile may have entered the gate
            // again.
            FDue.erase(Gate);
            return FBusy.find(Gate) == FBusy.end();
        };
        // A write under way may itself be waiting for the UI thread, so blocking that thread here
        // could deadlock.
        if (TDispatcher::IsUIThread())
            TDispatcher::WaitServing(Idle);
        else {
            std::unique_lock Guard(FLock);
            FDue.erase(Gate);
            FIdle.wait(Guard, [&] { return FBusy.find(Gate) == FBusy.end(); });
        }
    }

    void Wake() { FWake.notify_all(); }

    void FlushDue()
    {
        const TClock::time_point Now = TReportGate::Now();
        std::vector<TReportGate *> Gates;
        {
            std::lock_guard Guard(FLock);
            for (auto It = FDue.begin(); It != FDue.end();) {
                if (It->second <= Now) {
                    Gates.push_back(It->first);
                    // Marked in the same locked step that takes the gate off the due list. It is a
                    // count, as FlushDue may run on two threads and both may be writing for one
                    // gate.
                    ++FBusy[It->first];
                    It = FDue.erase(It);
                } else {
                    ++It;
                }
            }
        }
        // FLock is free here, since a Write that reports again can come back through Due, which
        // locks it.
        for (TReportGate *Gate : Gates) {
            std::optional<TClock::time_point> Next;
            try {
                Next = Gate->WriteDue(Now);
            } catch (...) {
                // A line that cannot be written (the program is ending) is not written later.
            }
            {
                std::lock_guard Guard(FLock);
                if (--FBusy[Gate] == 0)
                    FBusy.erase(Gate);
                if (Next) {
                    auto [At, New] = FDue.try_emplace(Gate, *Next);
                    if (!New && *Next < At->second)
                        At->second = *Next;
                }
            }
            // Forget waits in two ways, on FIdle or, on the UI thread, in the dispatcher; both
            // need waking.
            FIdle.notify_all();
            TDispatcher::NotifyWaiters();
        }
    }

private:
    TReportGateFlusher() = default;

    void Run()
    {
        std::unique_lock Guard(FLock);
        while (!FStop) {
            if (FDue.empty()) {
                FWake.wait(Guard);
                continue;
            }
            // The map is ordered by gate address, not by time, so the earliest entry has to be
            // searched for.
            TClock::time_point Earliest = FDue.begin()->second;
            for (const auto &[Gate, When] : FDue)
                Earliest = std::min(Earliest, When);
            // The clock may be a test's: the wait is its distance in real time, then a new look.
            const TClock::time_point Now = TReportGate::Now();
            if (Earliest > Now) {
                FWake.wait_for(Guard, Earliest - Now);
                continue;
            }
            Guard.unlock();
            FlushDue();
            Guard.lock();
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::map<TReportGate *, TClock::time_point> FDue;
    std::map<TReportGate *, int> FBusy;
    bool FStop = false;
    std::thread FThread;
};

TReportGate::TReportGate(TWrite Write) : FWrite(std::move(Write)) {}

TReportGate::~TReportGate()
{
    TReportGateFlusher::Instance().Forget(this);
}

void TReportGate::Report(const QString &Kind, const QString &Text, int Count)
{
    FThrottle.SetPeriod(Period());
    const QString Line = FThrottle.Note(Kind, Text, Now(), Count);
    if (!Line.isNull()) {
        FWrite(Line);
        return;
    }
    if (const std::optional<TClock::time_point> When = FThrottle.NextDue())
        TReportGateFlusher::Instance().Due(this, *When);
}

std::optional<TReportGate::TClock::time_point> TReportGate::WriteDue(TClock::time_point Now)
{
    for (const QString &Line : FThrottle.TakeDue(Now))
        FWrite(Line);
    return FThrottle.NextDue();
}

void TReportGate::SetPeriod(std::chrono::milliseconds Period)
{
    g_periodMs.store(Period.count());
}

std::chrono::milliseconds TReportGate::Period()
{
    return std::chrono::milliseconds(g_periodMs.load());
}

void TReportGate::SetClock(std::function<TClock::time_point()> Now)
{
    {
        std::lock_guard Guard(g_clockLock);
        g_clock = std::move(Now);
        g_clockSet.store(bool(g_clock));
    }
    // The thread's current wait was measured by the old clock and has to be worked out anew.
    TReportGateFlusher::Instance().Wake();
}

TReportGate::TClock::time_point TReportGate::Now()
{
    if (!g_clockSet.load())
        return TClock::now();
    // The clock function runs under this lock, so it must not call Now or SetClock. It is tested
    // again because it may have been removed since the flag was read.
    std::lock_guard Guard(g_clockLock);
    return g_clock ? g_clock() : TClock::now();
}

void TReportGate::FlushDue()
{
    TReportGateFlusher::Instance().FlushDue();
}

void TReportGateSlot::Report(const QString &Kind, const QString &Text, const TReportGate::TWrite &Write, int Count)
{
    // Write counts only in the call that makes the gate; later calls use the one stored then.
    TReportGate *Gate = FGate.load(std::memory_order_acquire);
    if (!Gate) {
        auto *Made = new TReportGate(Write);
        if (FGate.compare_exchange_strong(Gate, Made, std::memory_order_acq_rel))
            Gate = Made;
        else
            delete Made; // another thread made it first: Gate holds that one
    }
    Gate->Report(Kind, Text, Count);
}
