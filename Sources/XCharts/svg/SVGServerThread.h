#pragma once
// The SVG worker thread and its job lists: one worker per threaded SVG image control loads and
// paints the jobs (SVGServerJob.h) that the control queues, and hands each finished job back to
// the UI thread.
//
// Threads and locks. The UI thread queues jobs into Jobs and takes finished ones out of
// OutJobs; the worker takes jobs out of Jobs and appends to OutJobs. Each list has one lock,
// held only while its list is read or changed: never while a job runs, is freed or handed over,
// and never one inside the other. The worker never waits for the UI thread: a finished job is
// appended to OutJobs and OnJobComplete is posted (TDispatcher::Post) for the target object,
// which is held weakly, so a posting that arrives after the target is gone is dropped. The
// target owns the thread: it is destroyed, and the thread with it, only after the thread was
// stopped, so a posting that runs finds the thread alive.
//
// The loop, until termination is requested (Step is one pass, tests drive it on their own):
// 1. pick a job (PickSVGJob);
// 2. none: sleep until a job is queued or termination is requested, and pick again (an idle
//    worker costs nothing: the list tells the worker when a job comes);
// 3. run it, unless termination was requested;
// 4. termination requested by then (before or during the run, which it cuts short): the job is
//    freed, never handed back;
// 5. otherwise append it to OutJobs and post OnJobComplete.
// The jobs it runs share the worker's copy of the last loaded document (TSVGWorkerCopy), which
// only this thread touches. Destroying the thread requests termination, wakes the wait, waits
// for the loop to end and frees every job left in Jobs and OutJobs. The worker runs at a lower priority than the
// program (NiceIncrement added to its nice value).
#include "BaseThread.h"
#include "SVGServerJob.h"

#include <QList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

class QObject;

// A list of jobs behind one lock, duplicates allowed; it never owns or frees the jobs in it.
class TSVGJobList
{
public:
    using TList = QList<TSVGServerJob *>;

    // The list, reachable while the returned object lives and holds the lock.
    class TLocked
    {
    public:
        TList &operator*() const { return FList; }
        TList *operator->() const { return &FList; }

        // Lets the lock go; a list left with jobs tells its owner.
        ~TLocked();
        TLocked(const TLocked &) = delete;
        TLocked &operator=(const TLocked &) = delete;

    private:
        friend class TSVGJobList;
        explicit TLocked(TSVGJobList &List) : FOwner(List), FLock(List.FLock), FList(List.FList) {}
        TSVGJobList &FOwner;
        std::unique_lock<std::mutex> FLock;
        TList &FList;
    };

    TLocked LockList() { return TLocked(*this); }
    // Takes the lock itself.
    void Add(TSVGServerJob *Job);
    int Count();
    // Empties the list and gives its jobs to the caller.
    TList TakeAll();
    // Called, without the lock, whenever the list is let go with jobs in it (the worker's input
    // list wakes the worker). Set before any other thread uses the list.
    void SetOnJobs(std::function<void()> Handler) { FOnJobs = std::move(Handler); }

private:
    std::mutex FLock;
    TList FList;
    std::function<void()> FOnJobs;
};

// The two list policies. Both free the jobs they take out, after the lock is released.
//
// Queuing: with a job, the run of jobs of its class (or a descendant) at the end of the list is
// taken out and the job appended; without one every queued job is taken out.
void QueueSVGJob(TSVGJobList &Jobs, TSVGServerJob *Job);
// The worker's pick: the oldest job, replaced by the newest queued job on the same document
// (the same document key); the jobs on that document queued between them are dropped unrun.
// Null when the list is empty.
std::unique_ptr<TSVGServerJob> PickSVGJob(TSVGJobList &Jobs);

class TSVGServerThread : public TBaseThread
{
public:
    // The idle wait has no need of a time-out (queuing wakes it); this one only bounds it.
    static constexpr std::chrono::milliseconds IdleTimeout{std::chrono::hours(1)};
    static constexpr int NiceIncrement = 5;
    static constexpr int NoNice = std::numeric_limits<int>::min();

    // Target: the object finished jobs are handed to (without one they stay in OutJobs).
    explicit TSVGServerThread(const QObject *Target = nullptr);
    ~TSVGServerThread() override;

    TSVGJobList &Jobs() { return FJobs; }
    TSVGJobList &OutJobs() { return FOutJobs; }

    // Runs on the UI thread, once per job appended to OutJobs, while the target exists. Set it
    // on the UI thread.
    std::function<void(TSVGServerThread *Sender)> OnJobComplete;

    enum class TStep { Idle, Ran, Stopped };
    // One pass of the loop (steps 1 and 3 to 5): Idle when there was no job, Stopped when
    // termination came before the job could be handed back, Ran otherwise.
    TStep Step();

    // The worker's nice value once it runs (NoNice before).
    int Nice() const { return FNice.load(); }

protected:
    void Execute() override;
    void TerminatedSet() override;
    // Step 2: blocks until a job is queued (or was since the last wait), termination is
    // requested or Timeout has passed.
    virtual void IdleWait(std::chrono::milliseconds Timeout);

private:
    void LowerPriority();

    const QObject *FTarget;
    TSVGJobList FJobs;
    TSVGJobList FOutJobs;
    TSVGWorkerCopy FWorkerCopy;
    std::mutex FWaitLock;
    std::condition_variable FWaitEvent;
    bool FWakeUp = false;     // under FWaitLock
    bool FJobsQueued = false; // under FWaitLock
    std::atomic<int> FNice{NoNice};
};
