#pragma once
// TReportThrottle: the rate rule of a server's report lines. Refusals, evictions and time-outs are
// caused from outside and may come by the thousand; every one of them reported would fill the
// error alarm's short history and push out every earlier line. So the first event of a kind is
// reported at once, and afterwards at most one line per period: one that follows an event (the
// event's text with the count since the last line), or the count of the events held back once the
// period has ended (TakeDue, which the owner calls by NextDue).
//
// Thread-safe: any thread may note events.
#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>

class TReportThrottle
{
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds DefaultPeriod{10000};

    void SetPeriod(std::chrono::milliseconds Period);
    std::chrono::milliseconds Period() const;
    // The line to write now for an event of Kind, or a null string when it is held back. Count
    // events of the kind arrive together (a request naming a hundred unknown tags).
    QString Note(const QString &Kind, const QString &Text, TClock::time_point Now = TClock::now(), int Count = 1);
    // The lines of the events held back whose period has ended.
    QStringList TakeDue(TClock::time_point Now = TClock::now());
    // When TakeDue has a line next; none while nothing is held back.
    std::optional<TClock::time_point> NextDue() const;

private:
    struct TKind
    {
        TClock::time_point PeriodEnd;
        int Held = 0;
        QString LastText;
    };
    static QString WithCount(const QString &Text, int Count);

    mutable std::mutex FLock;
    std::chrono::milliseconds FPeriod = DefaultPeriod;
    std::map<QString, TKind> FKinds;
};
