#pragma once
// TThreadPool: the default thread pool, on std::thread.
//
// Work put on the pool blocks as often as it computes (the connect phase, an LED blink that
// sleeps a second, operator guards, blocks that run as tasks), so the pool does not stop at the
// number of cores: it adds a worker whenever a task finds every worker busy, up to a high bound,
// and a worker that stays idle for a while retires.
//
// A task's failure is never lost: TTask::Wait re-throws it, and a failure that nobody asked for
// by the time the last handle goes is reported to the thread error handler (Dispatcher.h).
// EThreadStopping ends a task quietly.
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

struct TTaskState;
struct TPoolCore;

// A handle on one task; copies share the task. An empty handle counts as finished.
class TTask
{
public:
    TTask() = default;

    bool IsValid() const { return bool(m_state); }
    bool Finished() const;
    // Waits until the task has ended (serving synchronous calls on the UI thread) and re-throws
    // its exception. A task dropped at shutdown before it started throws EThreadStopping.
    void Wait() const;
    // The same with a time-out; false when the task is still running.
    bool Wait(std::chrono::milliseconds Timeout) const;
    // The task's exception once it has ended (null when it succeeded); counts as asked for.
    std::exception_ptr Error() const;

private:
    friend class TThreadPool;
    explicit TTask(std::shared_ptr<TTaskState> State) : m_state(std::move(State)) {}
    std::shared_ptr<TTaskState> m_state;
};

class TThreadPool
{
public:
    static constexpr int DefaultMaxThreads = 256;

    explicit TThreadPool(int MaxThreads = DefaultMaxThreads,
                         std::chrono::milliseconds IdleTimeout = std::chrono::seconds(30));
    // Drops the tasks that have not started and waits for the running ones (serving synchronous
    // calls on the UI thread).
    ~TThreadPool();
    TThreadPool(const TThreadPool &) = delete;
    TThreadPool &operator=(const TThreadPool &) = delete;

    // The process's pool. When the application object goes (at the latest at the end of the
    // process) it begins the dispatcher's shutdown, so tasks blocked in synchronous calls are
    // refused and end, and then waits for its workers; tasks run after that end as stopped.
    static TThreadPool &Default();

    TTask Run(std::function<void()> Work);

    int ThreadCount() const;
    int MaxThreads() const;
    // Waits until no task is queued or running; false when Timeout passed first.
    bool WaitIdle(std::chrono::milliseconds Timeout = std::chrono::milliseconds(-1));

private:
    void Shutdown(std::chrono::milliseconds Bound);
    std::shared_ptr<TPoolCore> m_core;
};
