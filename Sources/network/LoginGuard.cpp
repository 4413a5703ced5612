/*
 * Keeps a record of consecutive log-in failures for each address and turns it into a time before
 * which the next check is refused. The caller asks Admit before checking credentials and reports
 * the outcome through Failed or Passed; only Failed creates records. The public methods take FLock
 * themselves, while DelayAfter and ForgetLocked rely on the caller holding it, since one thread
 * cannot lock a std::mutex twice.
 */
#include "LoginGuard.h"

#include <algorithm>

void TLoginGuard::SetSettings(const TSettings &Settings)
{
    std::lock_guard Guard(FLock);
    FSettings = Settings;
}

TLoginGuard::TSettings TLoginGuard::Settings() const
{
    std::lock_guard Guard(FLock);
    return FSettings;
}

// With the default settings failures 1 to 5 give no delay, the 6th gives 1 s, the 7th 2 s, the
// 11th 32 s, and the 12th would give 64 s but is cut to 60 s.
std::chrono::milliseconds TLoginGuard::DelayAfter(int Failures) const
{
    const int Beyond = Failures - FSettings.FreeFailures;
    if (Beyond <= 0)
        return std::chrono::milliseconds(0);
    // Doubling, without overflowing on the way to the cap.
    std::chrono::milliseconds Delay = FSettings.FirstDelay;
    for (int I = 1; I < Beyond && Delay < FSettings.MaxDelay; ++I)
        Delay *= 2;
    return std::min(Delay, FSettings.MaxDelay);
}

std::optional<TLoginGuard::TClock::time_point> TLoginGuard::Admit(const QString &Address, TClock::time_point Now)
{
    std::lock_guard Guard(FLock);
    const auto At = FAddresses.find(Address);
    if (At == FAddresses.end())
        return std::nullopt;
    TAddress &A = At->second;
    if (A.Failures < FSettings.FreeFailures)
        return std::nullopt;
    // With the defaults the fifth failure sets no delay, so the next request passes at once and
    // moves NextCheck 1 s on for those behind it.
    if (Now < A.NextCheck)
        return A.NextCheck;
    // This one is checked now: the next waits as if it failed, until its outcome is known.
    A.NextCheck = Now + DelayAfter(A.Failures + 1);
    return std::nullopt;
}

TLoginGuard::TFailure TLoginGuard::Failed(const QString &Address, TClock::time_point Now)
{
    std::lock_guard Guard(FLock);
    auto At = FAddresses.find(Address);
    if (At == FAddresses.end()) {
        if (FAddresses.size() >= MaxAddresses)
            ForgetLocked(Now);
        At = FAddresses.emplace(Address, TAddress{}).first;
    }
    TAddress &A = At->second;
    // A failure streak ends after a long enough pause.
    if (A.Failures > 0 && Now - A.LastFailure > ForgetAfter)
        A.Failures = 0;
    // The ceiling keeps the counter from overflowing under endless failures.
    A.Failures = std::min(A.Failures + 1, 1 << 20);
    A.LastFailure = Now;
    const std::chrono::milliseconds Delay = DelayAfter(A.Failures);
    A.NextCheck = Now + Delay;
    return {A.Failures, Delay};
}

void TLoginGuard::Passed(const QString &Address)
{
    std::lock_guard Guard(FLock);
    FAddresses.erase(Address);
}

int TLoginGuard::Failures(const QString &Address) const
{
    std::lock_guard Guard(FLock);
    const auto At = FAddresses.find(Address);
    return At == FAddresses.end() ? 0 : At->second.Failures;
}

void TLoginGuard::ForgetLocked(TClock::time_point Now)
{
    std::erase_if(FAddresses, [Now](const auto &Entry) { return Now - Entry.second.LastFailure > ForgetAfter; });
    // Usually the expired entries have made room; otherwise one is removed, so the insertion in
    // Failed never exceeds MaxAddresses.
    if (FAddresses.size() < MaxAddresses)
        return;
    // Still full: the address that failed longest ago goes.
    const auto Oldest = std::min_element(FAddresses.begin(), FAddresses.end(), [](const auto &A, const auto &B) {
        return A.second.LastFailure < B.second.LastFailure;
    });
    FAddresses.erase(Oldest);
}
