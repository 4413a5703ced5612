#include "ThreadPool.h"
#include "Dispatcher.h"
#include "FreeMemory.h"
#include "IdleWorkers.h"
#include <QCoreApplication>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

struct TTaskState
{
    std::function<void()> work;
    std::exception_ptr error; // written before finished is set
    bool stopped = false;     // ended by EThreadStopping: not a failure
    std::atomic<bool> finished{false};
    std::atomic<bool> observed{false};

    ~TTaskState()
    {
        if (error && !stopped && !observed.load())
            ReportThreadError(QStringLiteral("Task failed: ") + ExceptionText(error));
    }

    void Finish(std::exception_ptr e, bool byStop)
    {
        work = nullptr;
        error = std::move(e);
        stopped = byStop;
        finished.store(true, std::memory_order_release);
        TDispatcher::NotifyWaiters();
    }
};

// Shared with the workers, so that a worker left running at the end of the process never
// touches freed memory.
struct TPoolCore
{
    std::mutex mutex;
    TIdleWorkers idleWorkers;        // workers waiting for tasks
    std::deque<std::shared_ptr<TTaskState>> queue;
    std::unordered_map<std::thread::id, std::thread> workers;
    std::vector<std::thread> retired; // ended workers, joined by the next Run or the destructor
    int threads = 0;
    int idle = 0;                     // workers waiting for a task
    int running = 0;                  // tasks being run
    bool stopping = false;
    int maxThreads;
    std::chrono::milliseconds idleTimeout;
};

namespace {

void RunTask(TTaskState &task)
{
    try {
        task.work();
        task.Finish(nullptr, false);
    } catch (const EThreadStopping &) {
        task.Finish(std::current_exception(), true);
    } catch (...) {
        task.Finish(std::current_exception(), false);
    }
}

void WorkerLoop(std::shared_ptr<TPoolCore> core)
{
    std::unique_lock lock(core->mutex);
    for (;;) {
        if (core->queue.empty()) {
            if (core->stopping)
                break;
            ++core->idle;
            const bool woken = core->idleWorkers.Wait(lock, core->idleTimeout);
            --core->idle;
            if (!woken)
                break; // idle too long
            continue; // a task, or the stop; another worker may have taken the task meanwhile
        }
        std::shared_ptr<TTaskState> task = std::move(core->queue.front());
        core->queue.pop_front();
        ++core->running;
        lock.unlock();
        RunTask(*task);
        task.reset(); // an unobserved failure is reported now, outside the pool's lock
        lock.lock();
        --core->running;
        if (core->running == 0 && core->queue.empty()) {
            lock.unlock();
            TDispatcher::NotifyWaiters();
            lock.lock();
        }
    }
    --core->threads;
    auto self = core->workers.find(std::this_thread::get_id());
    if (self != core->workers.end()) {
        core->retired.push_back(std::move(self->second));
        core->workers.erase(self);
    }
    const bool retiring = !core->stopping;
    lock.unlock();
    if (retiring)
        ReleaseFreeMemory();
    TDispatcher::NotifyWaiters();
}

void JoinAll(std::vector<std::thread> &threads)
{
    for (std::thread &t : threads)
        if (t.joinable())
            t.join();
    threads.clear();
}

} // namespace

bool TTask::Finished() const
{
    return !m_state || m_state->finished.load(std::memory_order_acquire);
}

void TTask::Wait() const
{
    Wait(std::chrono::milliseconds(-1));
}

bool TTask::Wait(std::chrono::milliseconds Timeout) const
{
    if (!m_state)
        return true;
    TTaskState *state = m_state.get();
    if (!TDispatcher::WaitServing(TDispatcher::TWaitWake::Notified, [state] { return state->finished.load(std::memory_order_acquire); },
                                  Timeout))
        return false;
    state->observed.store(true);
    if (state->error)
        std::rethrow_exception(state->error);
    return true;
}

std::exception_ptr TTask::Error() const
{
    if (!Finished() || !m_state)
        return nullptr;
    m_state->observed.store(true);
    return m_state->error;
}

TThreadPool::TThreadPool(int MaxThreads, std::chrono::milliseconds IdleTimeout)
    : m_core(std::make_shared<TPoolCore>())
{
    m_core->maxThreads = MaxThreads < 1 ? 1 : MaxThreads;
    m_core->idleTimeout = IdleTimeout;
}

TThreadPool::~TThreadPool()
{
    Shutdown(std::chrono::milliseconds(-1));
}

TThreadPool &TThreadPool::Default()
{
    // Its workers end when the application object goes (or, without one, when the pool is
    // destroyed at the end of the process): the dispatcher's shutdown begins first, so no worker
    // can be waiting for the UI thread any more. They must not outlive the application: what Qt
    // keeps per thread (a worker's font cache) is freed when the thread ends only while Qt's
    // thread storage still exists, and that goes with the other static objects.
    struct TDefaultPool : TThreadPool
    {
        ~TDefaultPool() { End(); }
        void End()
        {
            TDispatcher::BeginShutdown();
            // A task that ignores the shutdown must not keep the process alive for ever.
            Shutdown(std::chrono::seconds(10));
        }
    };
    static TDefaultPool pool;
    static const bool endsWithTheApplication = [] {
        qAddPostRoutine([] { pool.End(); });
        return true;
    }();
    Q_UNUSED(endsWithTheApplication)
    return pool;
}

TTask TThreadPool::Run(std::function<void()> Work)
{
    auto state = std::make_shared<TTaskState>();
    state->work = std::move(Work);
    std::vector<std::thread> retired;
    {
        std::lock_guard lock(m_core->mutex);
        retired.swap(m_core->retired);
        if (m_core->stopping) {
            state->observed = true;
            state->Finish(std::make_exception_ptr(EThreadStopping()), true);
            return TTask(state);
        }
        m_core->queue.push_back(state);
        if (int(m_core->queue.size()) > m_core->idle && m_core->threads < m_core->maxThreads) {
            try {
                std::thread worker(WorkerLoop, m_core);
                const std::thread::id id = worker.get_id();
                m_core->workers.emplace(id, std::move(worker));
                ++m_core->threads;
            } catch (...) {
                // No new worker: the task waits for a busy one, unless there is none at all.
                if (m_core->threads == 0) {
                    m_core->queue.pop_back();
                    throw;
                }
            }
        }
        m_core->idleWorkers.WakeOne();
    }
    JoinAll(retired);
    return TTask(state);
}

int TThreadPool::ThreadCount() const
{
    std::lock_guard lock(m_core->mutex);
    return m_core->threads;
}

int TThreadPool::MaxThreads() const
{
    return m_core->maxThreads;
}

bool TThreadPool::WaitIdle(std::chrono::milliseconds Timeout)
{
    TPoolCore *core = m_core.get();
    return TDispatcher::WaitServing(
        TDispatcher::TWaitWake::Notified,
        [core] {
            std::lock_guard lock(core->mutex);
            return core->queue.empty() && core->running == 0;
        },
        Timeout);
}

void TThreadPool::Shutdown(std::chrono::milliseconds Bound)
{
    std::deque<std::shared_ptr<TTaskState>> dropped;
    {
        std::lock_guard lock(m_core->mutex);
        if (m_core->stopping)
            return;
        m_core->stopping = true;
        dropped.swap(m_core->queue);
        m_core->idleWorkers.WakeAll();
    }
    for (auto &task : dropped)
        task->Finish(std::make_exception_ptr(EThreadStopping()), true);
    dropped.clear();

    TPoolCore *core = m_core.get();
    const bool ended = TDispatcher::WaitServing(
        TDispatcher::TWaitWake::Notified,
        [core] {
            std::lock_guard lock(core->mutex);
            return core->threads == 0;
        },
        Bound);

    std::vector<std::thread> threads;
    int left;
    {
        std::lock_guard lock(m_core->mutex);
        left = m_core->threads;
        threads.swap(m_core->retired);
        for (auto &[id, worker] : m_core->workers)
            threads.push_back(std::move(worker));
        m_core->workers.clear();
    }
    if (!ended) {
        ReportThreadError(QStringLiteral("%1 pool task(s) did not end at shutdown.")
                              .arg(left));
        for (std::thread &t : threads)
            t.detach();
        threads.clear();
    }
    JoinAll(threads);
}
