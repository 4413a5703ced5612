#pragma once
// TBaseThread: the base of the long-running worker threads (polling threads, reconnect
// watchdogs, receive threads, the scope's sampling thread). It adds a wait that a stop request
// cuts short to a plain thread, so that an owner stopping its thread is held up only by the step
// of real work the thread is in. The wait sleeps on a condition variable that the stop request
// signals: a waiting thread costs nothing until its time is up or it is asked to stop (a machine
// hosting many runners, each with a few dozen such threads, pays for every wake-up).
//
// The owner's protocol:
//   start: FThread = TBaseThread::CreateRunning<TMyThread>(this);  (only while FThread is empty)
//   stop:  TBaseThread::Free(FThread);  (request termination, wait, free, clear the reference)
// The owner holds the only reference. The stop runs on the UI thread: waiting there keeps serving
// the thread's synchronous calls (TDispatcher::WaitServing), so a thread caught inside one ends.
// A stop that a worker asks for (an event handler on the thread itself) is posted with
// TDispatcher::RunOrPost: a thread cannot wait for itself.
//
// Why the thread does not start in the constructor: Execute is virtual, and a thread started by
// TBaseThread's constructor could call it before the descendant's constructor has finished (or
// call the pure base function). CreateRunning constructs the object completely, then starts it;
// Start can also be called by hand right after construction.
//
// Execute's loop runs while !Terminated(). An EThreadStopping escaping Execute ends the thread
// quietly; any other exception is kept (FatalException) and reported to the thread error
// handler.
//
// Destroying a running thread stops and waits for it first, but by then the descendant's own
// members are gone: a descendant whose Execute uses members of its own calls TerminateAndWait
// in its destructor (owners using Free never rely on this).
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

class TBaseThread
{
public:
    virtual ~TBaseThread();
    TBaseThread(const TBaseThread &) = delete;
    TBaseThread &operator=(const TBaseThread &) = delete;

    // Constructs a T (a descendant) from Args and starts it.
    template <class T, class... Args>
    static std::unique_ptr<T> CreateRunning(Args &&...args)
    {
        auto thread = std::make_unique<T>(std::forward<Args>(args)...);
        thread->Start();
        return thread;
    }
    // The owner's stop: terminate, wait, free and clear the reference. Nothing when it is empty.
    template <class T>
    static void Free(std::unique_ptr<T> &Thread)
    {
        if (!Thread)
            return;
        Thread->TerminateAndWait();
        Thread.reset();
    }

    // Starts Execute on a new thread; raises EThreadError when the thread was started before.
    void Start();
    // Asks the thread to end: Terminated() turns true and InterruptibleSleep returns.
    void Terminate();
    // The owner has news for the thread (a connection it waits for is up): its current wait
    // ends now, or, when it is not waiting, its next one does not sleep. Not a stop request.
    void Wake();
    bool Terminated() const { return m_terminated.load(std::memory_order_acquire); }
    // Waits until Execute has returned: on the UI thread while serving synchronous calls.
    // Returns at once for a thread never started; raises EThreadError when called by the thread
    // itself.
    void WaitFor();
    void TerminateAndWait();

    bool Started() const { return m_started.load(std::memory_order_acquire); }
    // The thread's id once started (empty before).
    std::thread::id ThreadId() const { return m_id.load(); }
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    // The exception that ended Execute, once Finished (null after a normal end or a stop).
    std::exception_ptr FatalException() const;

protected:
    TBaseThread() = default;

    virtual void Execute() = 0;
    // Waits Timeout milliseconds, or less when a stop is requested or Wake is called meanwhile:
    // either ends the wait at once. A wait begun after the request (or after a Wake it has not
    // seen yet) does not sleep at all. Zero or negative waits return at once. Only the thread
    // itself calls it.
    void InterruptibleSleep(int Timeout);
    // Called on the requesting thread when termination is requested: a descendant blocked in
    // something InterruptibleSleep does not cover (a socket read) can cut it short here.
    virtual void TerminatedSet() {}

private:
    void Run();

    std::thread m_thread;
    std::mutex m_joinMutex; // guards m_thread between Start and WaitFor
    std::atomic<std::thread::id> m_id{};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_terminated{false};
    std::mutex m_waitMutex; // orders a stop request or a wake against a wait about to sleep
    std::condition_variable m_stopRequested;
    bool m_wakePending = false; // under m_waitMutex
    std::atomic<bool> m_finished{false};
    std::exception_ptr m_fatal; // written before m_finished is set
};
