#include "BaseThread.h"
#include "Dispatcher.h"
#include "ThreadTestSupport.h"
#include "TestSupport.h"
#include "WakeUps.h"
#include <QObject>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Calls the wait on the test's own thread.
class TWaitCaller : public TBaseThread
{
public:
    using TBaseThread::InterruptibleSleep;

protected:
    void Execute() override {}
};

// Waits once, long, and tells when the wait ended and which kernel thread it is.
class TSleeper : public TBaseThread
{
public:
    std::atomic<bool> sleeping{false};
    std::atomic<pid_t> tid{0};
    std::atomic<std::chrono::steady_clock::rep> wokeAt{0};

protected:
    void Execute() override
    {
        tid = CurrentThreadTid();
        sleeping = true;
        InterruptibleSleep(60000);
        wokeAt = std::chrono::steady_clock::now().time_since_epoch().count();
    }
};

// The shape of a polling thread: every cycle hands a value to the UI thread.
class TLooper : public TBaseThread
{
public:
    explicit TLooper(QObject *Target) : m_target(Target) {}
    std::atomic<int> attempts{0};
    std::atomic<int> ran{0};
    std::atomic<int> refused{0};

protected:
    void Execute() override
    {
        while (!Terminated()) {
            ++attempts;
            try {
                TDispatcher::Synchronize(m_target, [this] { ++ran; });
            } catch (const EThreadStopping &) {
                ++refused;
                throw;
            }
        }
    }

private:
    QObject *m_target;
};

} // namespace

TEST(BaseThread, InterruptibleSleepLastsItsTimeUnlessAStopCameFirst)
{
    using namespace std::chrono;
    struct TCase
    {
        int timeout;
        bool terminatedBefore;
        milliseconds atLeast;
        milliseconds below; // far below what a wait of the full time would take
    };
    const TCase cases[] = {
        {25, false, milliseconds(25), seconds(20)},
        {0, false, milliseconds(0), milliseconds(500)},
        {-5, false, milliseconds(0), milliseconds(500)},
        {2000, true, milliseconds(0), milliseconds(1000)}, // asked to stop before: no sleep at all
    };
    for (const TCase &c : cases) {
        TWaitCaller thread;
        if (c.terminatedBefore)
            thread.Terminate();
        const auto start = steady_clock::now();
        thread.InterruptibleSleep(c.timeout);
        const auto took = steady_clock::now() - start;
        EXPECT_GE(took, c.atLeast) << "timeout " << c.timeout;
        EXPECT_LT(took, c.below) << "timeout " << c.timeout;
    }
}

TEST(BaseThread, AWaitingThreadDoesNotWakeUntilAStopRequestThenEndsAtOnce)
{
    using namespace std::chrono;
    // Three at once: the quickest end tells how soon a stop is seen even on a loaded machine.
    std::vector<std::unique_ptr<TSleeper>> threads;
    for (int i = 0; i < 3; ++i)
        threads.push_back(TBaseThread::CreateRunning<TSleeper>());
    for (auto &t : threads)
        ASSERT_TRUE(WaitWithoutServing([&] { return t->sleeping.load(); }));
    std::vector<long> before;
    for (auto &t : threads)
        before.push_back(ThreadWakeUps(t->tid));
    // Checking that nothing happens: a wait that polled would wake about a hundred times here.
    std::this_thread::sleep_for(seconds(1));
    for (size_t i = 0; i < threads.size(); ++i) {
        const long after = ThreadWakeUps(threads[i]->tid);
        ASSERT_GE(before[i], 0);
        EXPECT_LE(after - before[i], 3) << "thread " << i;
    }
    auto quickest = steady_clock::duration::max();
    for (auto &t : threads) {
        const auto asked = steady_clock::now();
        t->Terminate();
        ASSERT_TRUE(WaitWithoutServing([&] { return t->wokeAt.load() != 0; }));
        quickest = std::min(quickest, steady_clock::time_point(steady_clock::duration(t->wokeAt.load())) - asked);
        TBaseThread::Free(t);
    }
    EXPECT_LT(quickest, milliseconds(20));
}

TEST(BaseThread, AWakeEndsTheWaitItFindsOrTheNextOneOnceWithoutStoppingTheThread)
{
    using namespace std::chrono;
    TWaitCaller thread;
    // Given before the wait: the wait does not sleep, and the wake is used up.
    thread.Wake();
    auto start = steady_clock::now();
    thread.InterruptibleSleep(20000);
    EXPECT_LT(steady_clock::now() - start, seconds(10));
    start = steady_clock::now();
    thread.InterruptibleSleep(30);
    EXPECT_GE(steady_clock::now() - start, milliseconds(30));
    // Given during a wait, from another thread.
    std::thread waker([&] {
        std::this_thread::sleep_for(milliseconds(50));
        thread.Wake();
    });
    start = steady_clock::now();
    thread.InterruptibleSleep(20000);
    EXPECT_LT(steady_clock::now() - start, seconds(10));
    waker.join();
    EXPECT_FALSE(thread.Terminated());
}

TEST(BaseThread, UIThreadStopsWorkersThatCallItInALoopWithoutDeadlock)
{
    QObject target;
    std::vector<std::unique_ptr<TLooper>> threads;
    for (int i = 0; i < 3; ++i)
        threads.push_back(TBaseThread::CreateRunning<TLooper>(&target));
    // Each thread is calling before the stops begin: on a busy machine one may start late, while
    // the others already made hundreds of calls.
    auto eachRan = [&] {
        for (auto &t : threads)
            if (t->ran < 100)
                return false;
        return true;
    };
    ASSERT_TRUE(TDispatcher::WaitServing(eachRan, kGenerous));
    // One after the other, as owners with several threads do; the others keep calling meanwhile.
    for (auto &t : threads) {
        t->TerminateAndWait();
        EXPECT_TRUE(t->Finished());
        // Every call ran: none was lost or refused, since the program is not shutting down.
        EXPECT_EQ(t->attempts.load(), t->ran.load());
        EXPECT_EQ(t->refused.load(), 0);
        EXPECT_GT(t->ran.load(), 0);
        EXPECT_EQ(t->FatalException(), nullptr);
    }
}

namespace {

class TSelfStopper;

// An owner whose stop a worker may request (a tag event stopping its own communicator).
class TOwner : public QObject
{
public:
    std::unique_ptr<TSelfStopper> thread;
    std::atomic<bool> stopped{false};
    std::atomic<bool> threadReturned{false};
    std::atomic<bool> stopDoneWhenRequestReturned{true};
    bool returnedBeforeStopCompleted = false;

    void Start();
    void Stop()
    {
        TDispatcher::RunOrPost(this, [this] {
            TBaseThread::Free(thread);
            returnedBeforeStopCompleted = threadReturned;
            stopped = true;
        });
    }
};

class TSelfStopper : public TBaseThread
{
public:
    explicit TSelfStopper(TOwner *Owner) : m_owner(Owner) {}

protected:
    void Execute() override
    {
        m_owner->Stop();
        m_owner->stopDoneWhenRequestReturned = m_owner->stopped.load();
        // The cycle goes on, still calling the UI thread, until the posted stop arrives.
        while (!Terminated()) {
            TDispatcher::Synchronize(m_owner, [] {});
            InterruptibleSleep(5);
        }
        m_owner->threadReturned = true;
    }

private:
    TOwner *m_owner;
};

void TOwner::Start()
{
    if (!thread)
        thread = TBaseThread::CreateRunning<TSelfStopper>(this);
}

} // namespace

TEST(BaseThread, StopRequestedByTheThreadOnItsOwnOwnerIsPostedAndCompletesAfterItReturns)
{
    TOwner owner;
    owner.Start();
    ASSERT_TRUE(WaitUntil([&] { return owner.stopped.load(); }));
    // The request returned to the thread before anything was stopped; the stop then waited for
    // the thread to leave Execute.
    EXPECT_FALSE(owner.stopDoneWhenRequestReturned);
    EXPECT_TRUE(owner.returnedBeforeStopCompleted);
    EXPECT_EQ(owner.thread, nullptr);
}

TEST(BaseThread, FailuresOfExecuteAreKeptAndReportedButAStopIsNot)
{
    struct TThrower : TBaseThread
    {
        std::function<void()> body;
        void Execute() override { body(); }
    };
    struct TCase
    {
        std::function<void()> body;
        bool fatal;
    };
    const TCase cases[] = {
        {[] { throw EComponentError(QStringLiteral("port COM7 missing")); }, true},
        {[] { throw EThreadStopping(); }, false},
        {[] {}, false},
    };
    for (const TCase &c : cases) {
        TCollectedErrors errors;
        TThrower thread;
        thread.body = c.body;
        thread.Start();
        thread.WaitFor();
        EXPECT_EQ(thread.FatalException() != nullptr, c.fatal);
        EXPECT_EQ(errors.Messages(),
                  c.fatal ? QStringList{QStringLiteral("Thread failed: port COM7 missing")} : QStringList{});
    }
}

TEST(BaseThread, MisuseIsRefused)
{
    struct TSelfWaiter : TBaseThread
    {
        std::atomic<bool> refused{false};
        void Execute() override
        {
            try {
                WaitFor();
            } catch (const EThreadError &) {
                refused = true;
            }
        }
    };
    TSelfWaiter thread;
    thread.WaitFor(); // never started: returns at once
    thread.Start();
    EXPECT_THROW(thread.Start(), EThreadError);
    thread.WaitFor();
    EXPECT_TRUE(thread.refused);
}
