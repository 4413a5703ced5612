/*
 * Counts events per kind and decides when a line for them may appear. Note returns a line at once
 * or holds the event; TakeDue later turns what is held into lines, and NextDue tells the owner
 * when to call it. One mutex guards the period and the kinds.
 */
#include "ReportThrottle.h"

void TReportThrottle::SetPeriod(std::chrono::milliseconds Period)
{
    std::lock_guard Guard(FLock);
    FPeriod = Period;
}

std::chrono::milliseconds TReportThrottle::Period() const
{
    std::lock_guard Guard(FLock);
    return FPeriod;
}

QString TReportThrottle::WithCount(const QString &Text, int Count)
{
    return Count > 1 ? Text + QStringLiteral(" (%1 times since the last line)").arg(Count) : Text;
}

QString TReportThrottle::Note(const QString &Kind, const QString &Text, TClock::time_point Now, int Events)
{
    std::lock_guard Guard(FLock);
    auto [At, New] = FKinds.try_emplace(Kind);
    TKind &K = At->second;
    if (!New && Now < K.PeriodEnd) {
        K.Held += Events;
        K.LastText = Text;
        return {};
    }
    // With a 10 s period, an event at 0 s is written; those at 3 s and 7 s make Held 2, and one at
    // 12 s is written with a count of 3.
    const int Count = K.Held + Events;
    K.Held = 0;
    K.LastText.clear();
    K.PeriodEnd = Now + FPeriod;
    return WithCount(Text, Count);
}

QStringList TReportThrottle::TakeDue(TClock::time_point Now)
{
    QStringList Lines;
    std::lock_guard Guard(FLock);
    for (auto &[Kind, K] : FKinds) {
        if (K.Held == 0 || Now < K.PeriodEnd)
            continue;
        Lines.append(WithCount(K.LastText, K.Held));
        K.Held = 0;
        K.LastText.clear();
        // The late line opens a period of its own, so an event right after it is held.
        K.PeriodEnd = Now + FPeriod;
    }
    return Lines;
}

std::optional<TReportThrottle::TClock::time_point> TReportThrottle::NextDue() const
{
    std::optional<TClock::time_point> Next;
    std::lock_guard Guard(FLock);
    for (const auto &[Kind, K] : FKinds)
        if (K.Held > 0 && (!Next || K.PeriodEnd < *Next))
            Next = K.PeriodEnd;
    return Next;
}
