#pragma once
// TLoginGuard: slows the guessing of passwords over the web server's Basic log-in. A peer address
// may fail FreeFailures times in a row; with every failure beyond, the next check of that
// address's credentials waits (FirstDelay, doubling with each further failure up to MaxDelay).
// A success forgets the address; other addresses are never slowed by it. The wait itself is the
// web server's to keep, without a thread (THttpServer::OnAdmit).
//
// Only requests that carry credentials are asked about and counted: a browser's first request,
// which has none, passes as it is and is challenged. While an address waits, one of its requests
// at a time is admitted when the wait ends: the others wait as if that one failed.
//
// At most MaxAddresses are kept (beyond, the one that failed longest ago is forgotten first), and
// an address that has not failed for ForgetAfter is forgotten. Thread-safe.
#include <QString>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>

class TLoginGuard
{
public:
    using TClock = std::chrono::steady_clock;
    struct TSettings
    {
        int FreeFailures = 5;
        std::chrono::milliseconds FirstDelay{1000};
        std::chrono::milliseconds MaxDelay{60000};
    };
    static constexpr size_t MaxAddresses = 10000;
    static constexpr std::chrono::minutes ForgetAfter{60};

    void SetSettings(const TSettings &Settings);
    TSettings Settings() const;

    // Before the credentials of a request from Address are checked: none when they may be now,
    // otherwise the time before which they must not.
    std::optional<TClock::time_point> Admit(const QString &Address, TClock::time_point Now = TClock::now());
    // The check failed: the failures of Address in a row now, and how long its next check waits
    // (zero while it is within its free failures).
    struct TFailure
    {
        int Failures = 0;
        std::chrono::milliseconds Delay{0};
    };
    TFailure Failed(const QString &Address, TClock::time_point Now = TClock::now());
    void Passed(const QString &Address);
    int Failures(const QString &Address) const;

private:
    struct TAddress
    {
        int Failures = 0;
        TClock::time_point NextCheck;
        TClock::time_point LastFailure;
    };
    std::chrono::milliseconds DelayAfter(int Failures) const;
    void ForgetLocked(TClock::time_point Now);

    mutable std::mutex FLock;
    TSettings FSettings;
    std::map<QString, TAddress> FAddresses;
};
