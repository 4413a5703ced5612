#include "Dispatcher.h"
#include "ThreadTestSupport.h"
#include "TestSupport.h"
#include "WakeUps.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <thread>

namespace {

// Runs Body on a std::thread and joins it while serving, as the UI thread would.
void RunOnWorker(const std::function<void()> &Body)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        Body();
        done = true;
        TDispatcher::NotifyWaiters();
    });
    const bool ended = TDispatcher::WaitServing([&] { return done.load(); }, kGenerous);
    worker.join();
    ASSERT_TRUE(ended);
}

} // namespace

TEST(Dispatcher, CallsFromAWorkerRunOnTheUIThreadAndTheCallerWaits)
{
    ASSERT_TRUE(TDispatcher::IsUIThread());
    QObject target;
    std::thread::id ranOn;
    int value = 0;
    bool result = false;
    RunOnWorker([&] {
        EXPECT_FALSE(TDispatcher::IsUIThread());
        result = TDispatcher::Synchronize(&target, [&] {
            ranOn = std::this_thread::get_id();
            value = 42;
        });
        // The caller sees the call's effects once Synchronize returns.
        EXPECT_EQ(value, 42);
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // On the UI thread the call runs at once, inside Synchronize.
    bool ranNow = false;
    EXPECT_TRUE(TDispatcher::Synchronize(&target, [&] { ranNow = true; }));
    EXPECT_TRUE(ranNow);
}

TEST(Dispatcher, ExceptionsOfTheCallReachTheCaller)
{
    struct TCase
    {
        std::function<void()> thrower;
        QString expected;
        bool convertError;
    };
    const TCase cases[] = {
        {[] { throw EConvertError(QStringLiteral("'x' is not a number")); }, QStringLiteral("'x' is not a number"), true},
        {[] { throw std::runtime_error("device gone"); }, QStringLiteral("device gone"), false},
    };
    QObject target;
    for (const TCase &c : cases) {
        QString caught;
        bool convertError = false;
        RunOnWorker([&] {
            try {
                TDispatcher::Synchronize(&target, c.thrower);
            } catch (const EConvertError &e) {
                convertError = true;
                caught = e.Message();
            } catch (const std::exception &e) {
                caught = QString::fromUtf8(e.what());
            }
        });
        EXPECT_EQ(caught, c.expected);
        // The type survives the trip, so callers can tell failures apart.
        EXPECT_EQ(convertError, c.convertError);
    }
}

TEST(Dispatcher, CallWhoseTargetWasDestroyedMeanwhileIsDropped)
{
    // An LED switched off by a blink task after the LED itself is gone.
    auto led = std::make_unique<QObject>();
    const QObject *ledAddress = led.get();
    std::atomic<bool> switchedOff{false};
    std::atomic<int> result{-1};
    std::thread blink([&] {
        result = TDispatcher::Synchronize(ledAddress, [&] { switchedOff = true; }) ? 1 : 0;
    });
    ASSERT_TRUE(WaitWithoutServing([] { return TDispatcher::PendingCalls() == 1; }));
    led.reset();
    EXPECT_EQ(TDispatcher::ServePending(), 1);
    blink.join();
    EXPECT_FALSE(switchedOff);
    EXPECT_EQ(result, 0);

    // A null target never runs, on any thread.
    EXPECT_FALSE(TDispatcher::Synchronize(nullptr, [&] { switchedOff = true; }));
    EXPECT_FALSE(switchedOff);
}

TEST(Dispatcher, ServingWaitRunsSynchronousCallsOnly)
{
    // A timer and a posted call must not fire inside a serving wait (as inside a close phase).
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    std::atomic<bool> postedRan{false};
    std::atomic<int> served{0};
    QObject target;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        TDispatcher::Post(&target, [&] { postedRan = true; });
        for (int i = 0; i < 3; ++i)
            TDispatcher::Synchronize(&target, [&] { ++served; });
        done = true;
        TDispatcher::NotifyWaiters();
    });
    ASSERT_TRUE(TDispatcher::WaitServing([&] { return done.load(); }, kGenerous));
    worker.join();
    EXPECT_EQ(served, 3);
    EXPECT_FALSE(timerFired);
    EXPECT_FALSE(postedRan);

    // The event loop runs both.
    EXPECT_TRUE(WaitUntil([&] { return timerFired && postedRan; }));
}

TEST(Dispatcher, PostedCallsRunLaterOnTheEventLoopOrAreDropped)
{
    QObject keeper;
    auto gone = std::make_unique<QObject>();
    std::vector<int> order;
    // Posting from the UI thread also defers: nothing runs inside Post.
    EXPECT_TRUE(TDispatcher::Post(&keeper, [&] { order.push_back(1); }));
    EXPECT_TRUE(TDispatcher::Post(gone.get(), [&] { order.push_back(2); }));
    EXPECT_TRUE(TDispatcher::Post([&] { order.push_back(3); }));
    EXPECT_TRUE(order.empty());
    gone.reset();
    EXPECT_TRUE(WaitUntil([&] { return order.size() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));

    // RunOrPost runs at once on the UI thread and posts from a worker.
    bool now = false;
    EXPECT_TRUE(TDispatcher::RunOrPost(&keeper, [&] { now = true; }));
    EXPECT_TRUE(now);
    std::atomic<bool> fromWorker{false};
    std::atomic<bool> ranBeforeReturn{true};
    std::thread worker([&] {
        TDispatcher::RunOrPost(&keeper, [&] { fromWorker = true; });
        ranBeforeReturn = fromWorker.load();
    });
    worker.join();
    EXPECT_FALSE(ranBeforeReturn);
    EXPECT_TRUE(WaitUntil([&] { return fromWorker.load(); }));
}

TEST(Dispatcher, FailureOfAPostedCallIsReported)
{
    TCollectedErrors errors;
    QObject target;
    TDispatcher::Post(&target, [] { throw EPropertyError(QStringLiteral("Label1.Text: read only")); });
    EXPECT_TRUE(WaitUntil([&] { return !errors.Messages().isEmpty(); }));
    EXPECT_EQ(errors.Messages(), QStringList{QStringLiteral("Label1.Text: read only")});
}

TEST(Dispatcher, StopTokenWithdrawsACallThatHasNotStarted)
{
    QObject target;
    std::stop_source stop;
    std::atomic<bool> ran{false};
    std::atomic<bool> stopped{false};
    std::thread script([&] {
        try {
            TDispatcher::Synchronize(&target, [&] { ran = true; }, stop.get_token());
        } catch (const EThreadStopping &) {
            stopped = true;
        }
    });
    ASSERT_TRUE(WaitWithoutServing([] { return TDispatcher::PendingCalls() == 1; }));
    // Stopped from a third thread while the UI thread serves nothing.
    std::thread([&] { stop.request_stop(); }).join();
    script.join();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(ran);
    EXPECT_EQ(TDispatcher::PendingCalls(), 0);

    // A token stopped before the call refuses it at once.
    std::thread([&] {
        EXPECT_THROW(TDispatcher::Synchronize(&target, [&] { ran = true; }, stop.get_token()),
                     EThreadStopping);
    }).join();
    EXPECT_FALSE(ran);
}

TEST(Dispatcher, WaitServingOnAWorkerOnlyWaitsAndHonoursItsTimeout)
{
    std::atomic<bool> flag{false};
    std::atomic<bool> timedOut{false};
    std::atomic<bool> sawFlag{false};
    std::thread waiter([&] {
        timedOut = !TDispatcher::WaitServing([] { return false; }, std::chrono::milliseconds(20));
        sawFlag = TDispatcher::WaitServing([&] { return flag.load(); }, kGenerous);
    });
    flag = true;
    TDispatcher::NotifyWaiters();
    waiter.join();
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(sawFlag);
}

TEST(Dispatcher, ANotifiedWaitSleepsUntilANotificationOrACallToServe)
{
    using namespace std::chrono;
    const pid_t self = CurrentThreadTid();
    // Checking that nothing happens: a wait that looked every 10 ms would wake about fifty times.
    long before = ThreadWakeUps(self);
    EXPECT_FALSE(TDispatcher::WaitServing(TDispatcher::TWaitWake::Notified, [] { return false; }, milliseconds(500)));
    EXPECT_LE(ThreadWakeUps(self) - before, 5);
    // A notification after the condition turned true ends it, and a worker's call is served.
    std::atomic<bool> flag{false};
    std::atomic<bool> served{false};
    std::thread worker([&] {
        TDispatcher::Synchronize([&] { served = TDispatcher::IsUIThread(); });
        flag = true;
        TDispatcher::NotifyWaiters();
    });
    EXPECT_TRUE(TDispatcher::WaitServing(TDispatcher::TWaitWake::Notified, [&] { return flag.load(); }, kGenerous));
    worker.join();
    EXPECT_TRUE(served);
}

// A call that runs an event loop of its own (a modal window opened for a worker) does not hold up
// the calls that were queued behind it in the same wake: they run inside its loop.
TEST(Dispatcher, CallsQueuedBehindACallThatRunsItsOwnLoopAreServedInsideIt)
{
    QObject target;
    std::atomic<bool> secondRan{false};
    bool secondRanInsideFirst = false;
    auto first = [&] {
        QEventLoop loop;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(std::chrono::milliseconds(kGenerous));
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (secondRan)
                loop.quit();
        });
        check.start(5);
        loop.exec();
        secondRanInsideFirst = secondRan;
    };
    std::atomic<int> done{0};
    std::thread a([&] {
        TDispatcher::Synchronize(&target, first);
        ++done;
    });
    // The second call is queued only after the first, and both before the UI thread looks.
    ASSERT_TRUE(WaitWithoutServing([] { return TDispatcher::PendingCalls() == 1; }, kGenerous));
    std::thread b([&] {
        TDispatcher::Synchronize(&target, [&] { secondRan = true; });
        ++done;
    });
    ASSERT_TRUE(WaitWithoutServing([] { return TDispatcher::PendingCalls() == 2; }, kGenerous));
    EXPECT_TRUE(WaitUntil([&] { return done == 2; }, kGenerous));
    a.join();
    b.join();
    EXPECT_TRUE(secondRanInsideFirst);
}
