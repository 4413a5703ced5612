// Readings on the UI thread shared by the worker threads that ask for them at the same time:
// those that ask while a reading is queued share it, and nobody takes a reading that began
// before it asked, so every change made before a thread asked is in what it gets.
#include "Dispatcher.h"
#include "Exception.h"
#include "SharedCapture.h"
#include "WaitUntil.h"

#include <QObject>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

namespace {

const QString Key = QStringLiteral("PING");

TEST(SharedCapture, ThreadsAskingWhileAReadingIsQueuedShareIt)
{
    QObject Target;
    TSharedCapture<int> Share;
    int Version = 7; // changed on the UI thread only
    std::atomic<int> Readings{0}, Done{0};
    constexpr int Threads = 8;
    std::vector<int> Got(Threads, -1);
    std::vector<std::thread> Workers;
    for (int i = 0; i < Threads; ++i)
        Workers.emplace_back([&, i] {
            Got[size_t(i)] = *Share.Get(Key, &Target, [&] {
                ++Readings;
                return Version;
            });
            ++Done;
            TDispatcher::NotifyWaiters();
        });
    // This thread serves nothing yet: the first reading stays queued and the others join it.
    ASSERT_TRUE(WaitWithoutServing([&] { return Share.Sharing(Key) == Threads; }));
    ASSERT_TRUE(TDispatcher::WaitServing([&] { return Done == Threads; }, kWaitBound));
    for (std::thread &W : Workers)
        W.join();
    EXPECT_EQ(Readings, 1);
    for (int V : Got)
        EXPECT_EQ(V, 7);
    EXPECT_EQ(Share.Sharing(Key), 0);
}

TEST(SharedCapture, AThreadNeverTakesAReadingThatBeganBeforeItAsked)
{
    QObject Target;
    TSharedCapture<int> Share;
    int Version = 1;
    std::atomic<int> Readings{0}, Done{0};
    int First = -1, Second = -1;
    std::thread Late;
    auto Read = [&] {
        ++Readings;
        return Version;
    };
    std::thread Early([&] {
        First = *Share.Get(Key, &Target, [&] {
            const int Seen = Read();
            // While this reading runs, another thread asks; then the UI thread changes the value.
            Late = std::thread([&] {
                Second = *Share.Get(Key, &Target, Read);
                ++Done;
                TDispatcher::NotifyWaiters();
            });
            EXPECT_TRUE(WaitWithoutServing([&] { return Share.Sharing(Key) == 1; }));
            Version = 2;
            return Seen;
        });
        ++Done;
        TDispatcher::NotifyWaiters();
    });
    ASSERT_TRUE(TDispatcher::WaitServing([&] { return Done == 2; }, kWaitBound));
    Early.join();
    Late.join();
    EXPECT_EQ(First, 1);
    EXPECT_EQ(Second, 2);
    EXPECT_EQ(Readings, 2);
}

TEST(SharedCapture, AFailedReadingFailsEveryThreadThatSharedIt)
{
    QObject Target;
    TSharedCapture<int> Share;
    std::atomic<int> Failed{0}, Done{0};
    constexpr int Threads = 4;
    std::vector<std::thread> Workers;
    for (int i = 0; i < Threads; ++i)
        Workers.emplace_back([&] {
            try {
                Share.Get(Key, &Target, []() -> int { throw Exception(QStringLiteral("gone")); });
            } catch (const Exception &E) {
                Failed += E.Message() == QStringLiteral("gone");
            }
            ++Done;
            TDispatcher::NotifyWaiters();
        });
    ASSERT_TRUE(WaitWithoutServing([&] { return Share.Sharing(Key) == Threads; }));
    ASSERT_TRUE(TDispatcher::WaitServing([&] { return Done == Threads; }, kWaitBound));
    for (std::thread &W : Workers)
        W.join();
    EXPECT_EQ(Failed, Threads);
    // The next asker reads again.
    std::thread After([&] { EXPECT_EQ(*Share.Get(Key, &Target, [] { return 3; }), 3); ++Done; TDispatcher::NotifyWaiters(); });
    ASSERT_TRUE(TDispatcher::WaitServing([&] { return Done == Threads + 1; }, kWaitBound));
    After.join();
}

} // namespace
