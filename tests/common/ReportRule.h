#pragma once
// The rate rule of the report lines caused from outside (TReportGate) in tests: a test of the
// texts themselves sees every line (TEveryReportLine: the period 0), a test of the rule drives the
// rule's clock (TReportClock) and writes the held lines when it wants them (TReportGate::FlushDue).
#include "ReportGate.h"

#include <atomic>
#include <chrono>

class TEveryReportLine
{
public:
    TEveryReportLine() { TReportGate::SetPeriod(std::chrono::milliseconds(0)); }
    ~TEveryReportLine() { TReportGate::SetPeriod(TReportGate::DefaultPeriod); }
    TEveryReportLine(const TEveryReportLine &) = delete;
    TEveryReportLine &operator=(const TEveryReportLine &) = delete;
};

// The rule's clock while it lives, at the rule's usual period; it moves only by Advance.
class TReportClock
{
public:
    using TClock = TReportGate::TClock;

    TReportClock()
    {
        TReportGate::SetPeriod(TReportGate::DefaultPeriod);
        TReportGate::SetClock([this] { return Now(); });
    }
    ~TReportClock() { TReportGate::SetClock({}); }
    TReportClock(const TReportClock &) = delete;
    TReportClock &operator=(const TReportClock &) = delete;

    TClock::time_point Now() const { return TClock::time_point(TClock::duration(FNow.load())); }
    void Advance(std::chrono::milliseconds By) { FNow.fetch_add(std::chrono::duration_cast<TClock::duration>(By).count()); }

private:
    std::atomic<TClock::rep> FNow{TClock::now().time_since_epoch().count()};
};
