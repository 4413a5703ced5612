// The alarm sink fed by several worker threads at once.
#include "../AlarmFixtures.h"
#include "XLangEvent.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST_F(AlarmSink, WorkerThreadsLoseNoTextAndShowOnTheUIThread)
{
    TRecordingAlarm Alarm;
    // Atomic, because the OnAlarm handler runs on the worker threads, several of them possibly at
    // once.
    std::atomic<int> Fired{0};
    std::atomic<bool> FiredOnUI{false};
    Alarm.SetOnAlarm(TXLangEvent(nullptr, [&] {
        ++Fired;
        if (TDispatcher::IsUIThread())
            FiredOnUI = true;
    }));
    constexpr int Threads = 4, PerThread = 25;
    std::atomic<int> Done{0};
    std::vector<std::thread> Workers;
    for (int t = 0; t < Threads; ++t)
        Workers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i)
                Alarm.SetSystemText(QStringLiteral("W%1:%2").arg(t).arg(i));
            ++Done;
            TDispatcher::NotifyWaiters();
        });
    // Showing needs the UI thread, so this thread has to keep serving until every worker has
    // counted itself done; only then is it free to join them.
    TDispatcher::WaitServing([&] { return Done == Threads; });
    for (auto &W : Workers)
        W.join();

    EXPECT_EQ(Alarm.Count(), Threads * PerThread);
    EXPECT_EQ(Fired, Threads * PerThread);
    // The two halves run on different threads: the event fires on the worker that sent the text,
    // while showing takes place on the UI thread.
    EXPECT_FALSE(FiredOnUI);
    EXPECT_FALSE(Alarm.OffUIThread);
    // Showings are not merged: 4 threads with 25 texts each give 100 of them.
    EXPECT_EQ(Alarm.Shown.size(), size_t(Threads * PerThread));
    EXPECT_EQ(Alarm.History().size(), TXAlarm::HistoryLimit);
    // The last showing saw the final count.
    EXPECT_EQ(Alarm.Shown.back().Count, Threads * PerThread);
}

} // namespace
