#include "Dispatcher.h"
#include "ThreadPool.h"
#include "ThreadTestSupport.h"
#include "TestSupport.h"
#include <QObject>
#include <gtest/gtest.h>
#include <atomic>
#include <latch>
#include <vector>

TEST(ThreadPool, BlockedTasksDoNotStarveOthers)
{
    // More tasks than cores, each blocked until all of them have started: they can only all
    // finish when the pool grows past the number of cores.
    const int count = int(std::max(2u, std::thread::hardware_concurrency())) * 2 + 1;
    TThreadPool pool;
    std::latch allStarted(count);
    std::atomic<int> finished{0};
    std::atomic<int> gaveUp{0};
    std::vector<TTask> tasks;
    for (int i = 0; i < count; ++i)
        tasks.push_back(pool.Run([&] {
            allStarted.count_down();
            if (!WaitWithoutServing([&] { return allStarted.try_wait(); }))
                ++gaveUp;
            ++finished;
        }));
    for (const TTask &task : tasks)
        task.Wait();
    EXPECT_EQ(finished, count);
    EXPECT_EQ(gaveUp, 0);
    EXPECT_GE(pool.ThreadCount(), count);
}

TEST(ThreadPool, SleepingTasksAllFinish)
{
    const int count = int(std::max(2u, std::thread::hardware_concurrency())) * 3;
    std::atomic<int> finished{0};
    std::vector<TTask> tasks;
    for (int i = 0; i < count; ++i)
        tasks.push_back(TThreadPool::Default().Run([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ++finished;
        }));
    for (const TTask &task : tasks)
        EXPECT_TRUE(task.Wait(kGenerous));
    EXPECT_EQ(finished, count);
}

TEST(ThreadPool, TheBoundLimitsWorkersAndQueuedTasksStillRun)
{
    TThreadPool pool(2);
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::vector<TTask> tasks;
    for (int i = 0; i < 8; ++i)
        tasks.push_back(pool.Run([&] {
            const int now = ++running;
            int seen = most;
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --running;
        }));
    EXPECT_TRUE(pool.WaitIdle(kGenerous));
    for (const TTask &task : tasks)
        EXPECT_TRUE(task.Finished());
    EXPECT_LE(most, 2);
    EXPECT_LE(pool.ThreadCount(), 2);
}

TEST(ThreadPool, IdleWorkersRetire)
{
    TThreadPool pool(TThreadPool::DefaultMaxThreads, std::chrono::milliseconds(20));
    std::atomic<bool> release{false};
    std::vector<TTask> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.push_back(pool.Run([&] { WaitWithoutServing([&] { return release.load(); }); }));
    // Workers are counted while they work; a check after the tasks ended could already find
    // them retired on a slow machine.
    EXPECT_GT(pool.ThreadCount(), 0);
    release = true;
    for (const TTask &task : tasks)
        task.Wait();
    EXPECT_TRUE(WaitWithoutServing([&] { return pool.ThreadCount() == 0; }));
    // A retired pool takes work again.
    std::atomic<bool> ran{false};
    pool.Run([&] { ran = true; }).Wait();
    EXPECT_TRUE(ran);
}

TEST(ThreadPool, AfterABurstATrickleOfWorkLeavesTheSpareWorkersToRetire)
{
    // Sixteen workers from a burst, then a small task every 10 ms: were the idle workers woken in
    // turn, each would get a task well within its idle time and none would ever retire.
    TThreadPool pool(TThreadPool::DefaultMaxThreads, std::chrono::seconds(1));
    constexpr int Burst = 16;
    std::latch allStarted(Burst);
    std::vector<TTask> tasks;
    for (int i = 0; i < Burst; ++i)
        tasks.push_back(pool.Run([&] {
            allStarted.count_down();
            allStarted.wait();
        }));
    for (const TTask &task : tasks)
        task.Wait();
    ASSERT_GE(pool.ThreadCount(), Burst);
    const auto deadline = std::chrono::steady_clock::now() + kGenerous;
    while (pool.ThreadCount() > 2 && std::chrono::steady_clock::now() < deadline) {
        pool.Run([] {}).Wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_LE(pool.ThreadCount(), 2);
}

TEST(ThreadPool, FailuresAreReThrownToTheWaiterOrReported)
{
    TCollectedErrors errors;
    TThreadPool pool;

    // Waited for: the waiter gets the failure, nothing else is reported.
    TTask waited = pool.Run([] { throw EConvertError(QStringLiteral("bad register")); });
    EXPECT_THROW(waited.Wait(), EConvertError);
    waited = TTask();

    // Nobody asks: the failure is reported when the last handle goes.
    pool.Run([] { throw std::runtime_error("blink failed"); });
    TTask kept = pool.Run([] { throw EConvertError(QStringLiteral("late")); });
    EXPECT_TRUE(pool.WaitIdle(kGenerous));
    EXPECT_TRUE(WaitWithoutServing([&] { return errors.Messages().size() == 1; }));
    kept = TTask();

    // A task ended by a stop is no failure.
    pool.Run([] { throw EThreadStopping(); });
    EXPECT_TRUE(pool.WaitIdle(kGenerous));

    EXPECT_EQ(errors.Messages(), (QStringList{QStringLiteral("Task failed: blink failed"),
                                              QStringLiteral("Task failed: late")}));
}

TEST(ThreadPool, WaitingOnTheUIThreadServesTheTasksCalls)
{
    // The connect phase waits for the previous connect task, which may be inside a call to the
    // UI thread (a log line, an LED).
    QObject led;
    std::atomic<int> calls{0};
    TTask task = TThreadPool::Default().Run([&] {
        for (int i = 0; i < 5; ++i)
            TDispatcher::Synchronize(&led, [&] { ++calls; });
    });
    EXPECT_TRUE(task.Wait(kGenerous));
    EXPECT_EQ(calls, 5);
}

TEST(ThreadPool, DestroyingThePoolDropsTasksNotStartedAndWaitsForRunningOnes)
{
    QObject target;
    std::atomic<bool> started{false};
    std::atomic<bool> secondRan{false};
    TTask first, second;
    {
        TThreadPool pool(1);
        first = pool.Run([&] {
            started = true;
            // Still needs the UI thread while the pool is being destroyed there.
            TDispatcher::Synchronize(&target, [] {});
        });
        second = pool.Run([&] { secondRan = true; });
        ASSERT_TRUE(WaitWithoutServing([&] { return started.load(); }));
    }
    EXPECT_TRUE(first.Finished());
    EXPECT_NO_THROW(first.Wait());
    EXPECT_THROW(second.Wait(), EThreadStopping);
    EXPECT_FALSE(secondRan);
}
