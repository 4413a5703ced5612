/*
 * Runs queued jobs one at a time on a worker of lowered priority. Raw job pointers travel through
 * two locked lists and ownership goes with them: whoever takes a job out must free it or pass it
 * on. Letting go of a list that still holds jobs calls its handler, which for the input list sets
 * a flag and wakes the idle wait.
 */
#include "SVGServerThread.h"

#include "Dispatcher.h"

#include <cerrno>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void FreeJobs(const TSVGJobList::TList &Jobs) { qDeleteAll(Jobs); }

} // namespace

// ---- TSVGJobList ----

TSVGJobList::TLocked::~TLocked()
{
    // Emptiness is read while the lock is still held, and the handler runs after it is released,
    // because the handler takes the wait's lock. A pick that leaves jobs behind also counts, so
    // the next idle wait may return at once for one extra pass.
    const bool jobs = !FList.isEmpty();
    FLock.unlock();
    if (jobs && FOwner.FOnJobs)
        FOwner.FOnJobs();
}

void TSVGJobList::Add(TSVGServerJob *Job)
{
    {
        std::lock_guard lock(FLock);
        FList.append(Job);
    }
    if (FOnJobs)
        FOnJobs();
}

int TSVGJobList::Count()
{
    std::lock_guard lock(FLock);
    return int(FList.size());
}

TSVGJobList::TList TSVGJobList::TakeAll()
{
    std::lock_guard lock(FLock);
    return std::exchange(FList, {});
}

// ---- the policies ----

void QueueSVGJob(TSVGJobList &Jobs, TSVGServerJob *Job)
{
    TSVGJobList::TList removed;
    {
        const TSVGJobList::TLocked list = Jobs.LockList();
        // Only the tail is replaced: a paint job queued after load, paint, paint leaves load and
        // the new paint, while a load job queued after load, paint removes nothing.
        while (!list->isEmpty() && (!Job || list->last()->metaObject()->inherits(Job->metaObject())))
            removed.append(list->takeLast());
        if (Job)
            list->append(Job);
    }
    FreeJobs(removed);
}

std::unique_ptr<TSVGServerJob> PickSVGJob(TSVGJobList &Jobs)
{
    std::unique_ptr<TSVGServerJob> job;
    TSVGJobList::TList dropped;
    {
        const TSVGJobList::TLocked list = Jobs.LockList();
        if (list->isEmpty())
            return nullptr;
        job.reset(list->takeFirst());
        const quint64 key = job->DocumentKey();
        bool replaced = false;
        // Going backwards, the first match is the newest, and taking an item out does not shift
        // those still to visit. With keys 7, 8, 7, 7 the last job is run, the first and third are
        // dropped and 8 stays queued.
        for (qsizetype i = list->size() - 1; i >= 0; --i) {
            if (list->at(i)->DocumentKey() != key)
                continue;
            if (!replaced) {
                dropped.append(job.release());
                job.reset(list->takeAt(i));
                replaced = true;
            } else {
                dropped.append(list->takeAt(i));
            }
        }
    }
    FreeJobs(dropped);
    return job;
}

// ---- TSVGServerThread ----

TSVGServerThread::TSVGServerThread(const QObject *Target) : FTarget(Target)
{
    FJobs.SetOnJobs([this] {
        {
            std::lock_guard lock(FWaitLock);
            FJobsQueued = true;
        }
        FWaitEvent.notify_all();
    });
}

TSVGServerThread::~TSVGServerThread()
{
    TerminateAndWait();
    FreeJobs(FJobs.TakeAll());
    FreeJobs(FOutJobs.TakeAll());
}

TSVGServerThread::TStep TSVGServerThread::Step()
{
    std::unique_ptr<TSVGServerJob> job = PickSVGJob(FJobs);
    if (!job)
        return TStep::Idle;
    if (!Terminated()) {
        job->Interrupted = [this] { return Terminated(); };
        job->WorkerCopy = &FWorkerCopy;
        job->Execute();
        // Both refer to this thread, and the job may outlive it once handed over.
        job->Interrupted = nullptr;
        job->WorkerCopy = nullptr;
    }
    if (Terminated())
        return TStep::Stopped;
    FOutJobs.Add(job.release());
    if (FTarget)
        TDispatcher::Post(FTarget, [this] {
            if (OnJobComplete)
                OnJobComplete(this);
        });
    return TStep::Ran;
}

void TSVGServerThread::Execute()
{
    LowerPriority();
    while (!Terminated())
        if (Step() == TStep::Idle)
            IdleWait(IdleTimeout);
}

void TSVGServerThread::TerminatedSet()
{
    {
        std::lock_guard lock(FWaitLock);
        FWakeUp = true;
    }
    FWaitEvent.notify_all();
}

void TSVGServerThread::IdleWait(std::chrono::milliseconds Timeout)
{
    std::unique_lock lock(FWaitLock);
    // The flags are tested before sleeping, so a job queued between the empty pick and this wait
    // is not missed. FWakeUp is never reset: after termination no wait blocks again.
    FWaitEvent.wait_for(lock, Timeout, [this] { return FWakeUp || FJobsQueued; });
    FJobsQueued = false;
}

void TSVGServerThread::LowerPriority()
{
    // On Linux a thread id names one thread of the process: only the worker is lowered.
    const id_t self = id_t(gettid());
    // A nice value of -1 is legal and also the error result, so only errno tells them apart.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, nice + NiceIncrement);
    FNice.store(getpriority(PRIO_PROCESS, self));
}
