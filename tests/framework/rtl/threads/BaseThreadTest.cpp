#include "BaseThread.h"
#include "Dispatcher.h"
#include "ThreadTestSupport.h"
#include "TestSupport.h"
#include <QObject>
#include <gtest/gtest.h>
#include <atomic>
#include <vector>

namespace {

// Records the steps of the wait instead of sleeping them.
class TStepThread : public TBaseThread
{
public:
    using TBaseThread::InterruptibleSleep;
    std::vector<int> steps;
    int terminateAfterStep = -1;

protected:
    void Execute() override {}
    void SleepStep(int Milliseconds) override
    {
        steps.push_back(Milliseconds);
        if (int(steps.size()) == terminateAfterStep)
            Terminate();
    }
};

class TSleeper : public TBaseThread
{
public:
    std::atomic<bool> sleeping{false};

protected:
    void Execute() override
    {
        sleeping = true;
        InterruptibleSleep(10000);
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

TEST(BaseThread, InterruptibleSleepWaitsInStepsOfTenAndStopsOnTermination)
{
    struct TCase
    {
        int timeout;
        bool terminatedBefore;
        int terminateAfterStep;
        std::vector<int> steps;
    };
    const TCase cases[] = {
        {25, false, -1, {10, 10, 5}},
        {10, false, -1, {10}},
        {3, false, -1, {3}},
        {0, false, -1, {}},
        {-5, false, -1, {}},
        {1000, true, -1, {}},         // asked to stop before: no sleep at all
        {1000, false, 2, {10, 10}},   // asked during a step: the wait ends after it
    };
    for (const TCase &c : cases) {
        TStepThread thread;
        thread.terminateAfterStep = c.terminateAfterStep;
        if (c.terminatedBefore)
            thread.Terminate();
        thread.InterruptibleSleep(c.timeout);
        EXPECT_EQ(thread.steps, c.steps) << "timeout " << c.timeout;
    }
}

TEST(BaseThread, StopEndsALongWaitEarly)
{
    auto thread = TBaseThread::CreateRunning<TSleeper>();
    ASSERT_TRUE(WaitWithoutServing([&] { return thread->sleeping.load(); }));
    const auto start = std::chrono::steady_clock::now();
    TBaseThread::Free(thread);
    EXPECT_EQ(thread, nullptr);
    // The wait was 10 s; a generous bound far below it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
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
