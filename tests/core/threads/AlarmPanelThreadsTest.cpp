// An alarm strip fed by eight worker threads at once.
#include "../AlarmPanelFixtures.h"
#include "Dispatcher.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

TEST(AlarmPanelThreads, EightThreadsAreAllCountedAndThePanelShowsTheLastText)
{
    // Declared before the panel, so the owner is destroyed after it.
    auto owner = std::make_unique<TComponent>();
    TAlarmPanel panel(owner.get());
    constexpr int Threads = 8, PerThread = 40;
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i)
                panel.Alarm->SetSystemText(QStringLiteral("Dev%1:line %2\n").arg(t).arg(i));
            // The count goes up before the waiters are woken; the other way round, the main thread
            // could check the old count and go back to waiting.
            ++done;
            TDispatcher::NotifyWaiters();
        });
    // The main thread serves the workers' calls until all have finished. Joining first would block
    // it while a worker may still need it.
    TDispatcher::WaitServing([&] { return done == Threads; });
    for (auto &w : workers)
        w.join();

    EXPECT_EQ(panel.Alarm->Count(), Threads * PerThread);
    const QStringList history = panel.Alarm->History();
    ASSERT_EQ(history.size(), TXAlarm::HistoryLimit);
    // The labels show the state after the last text, whichever thread sent it.
    EXPECT_EQ(panel.Counter->Value().toString(), QStringLiteral("<%1>").arg(Threads * PerThread));
    const QString shown = panel.Message->Value().toString();
    EXPECT_TRUE(shown.endsWith(QLatin1Char('.'))) << shown.toStdString();
    EXPECT_TRUE(history.last().endsWith(shown)) << history.last().toStdString();
    EXPECT_TRUE(panel.Message->IconImage()->Visible());
    EXPECT_TRUE(panel.Alarm->Visible());
    // Each thread's own texts keep their order in the history.
    for (int t = 0; t < Threads; ++t) {
        int last = -1;
        for (const QString &line : history) {
            const QString prefix = QStringLiteral("Dev%1:line ").arg(t);
            const int at = line.indexOf(prefix);
            if (at < 0)
                continue;
            // The history line ends with a full stop, which is cut off before the conversion:
            // "17." gives 17.
            const int n = line.mid(at + prefix.size()).chopped(1).toInt();
            EXPECT_GT(n, last);
            last = n;
        }
    }
}

} // namespace
