#pragma once
// TComunicatorThreads: the two worker threads of a communicator. The polling thread pauses and
// then runs one cycle; the watchdog pauses and then looks after the connection. The owner gives
// each its pause and its step and keeps its own state; this class only starts and stops them.
//
// Starting creates whichever thread is missing (a second start keeps the running ones).
// The owner's stop asks both threads to end at once and hands the wait for them to the close
// phase (StopWaits.h: all of a scheme's workers within one bound); once both have ended they are
// freed and After runs (closing what they used). Stop() without an owner (the destructor) ends
// the watchdog first (it reopens what the polling thread uses), then the polling thread, each
// completely. A stop on the UI thread serves the threads' synchronous calls while it waits, so a
// thread caught inside one still ends. The lock covers only taking and setting the references:
// no thread is waited for while it is held.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

class TComunicatorThreads
{
public:
    // Milliseconds to pause before each step; read again for every step, so a changed setting
    // takes effect from the next one.
    using TPause = std::function<int()>;
    // One step; Terminated lets a long step end early when a stop was asked for.
    using TStep = std::function<void(const std::function<bool()> &Terminated)>;
    struct TLoop
    {
        TPause Pause;
        TStep Step;
        // Called on the stopping thread when a stop is asked for, to cut short a step that waits
        // in something of its own (a line's input); may be empty.
        std::function<void()> Interrupt = {};
    };

    TComunicatorThreads();
    ~TComunicatorThreads();
    TComunicatorThreads(const TComunicatorThreads &) = delete;
    TComunicatorThreads &operator=(const TComunicatorThreads &) = delete;

    void Start(TLoop Polling, TLoop WachDog);
    void Stop(QObject *Owner, std::function<void()> After = {});
    // Asks both threads to end, without waiting (a stop that first cuts their I/O short).
    void Terminate();
    void Stop();
    // Ends the polling thread's pause now (or its next one): something it waits for has come.
    void WakePolling();

    bool PollingRunning() const { return FPollingRunning.load(); }
    bool WachDogRunning() const { return FWachDogRunning.load(); }

private:
    class TLoopThread;

    std::mutex FLock;
    std::unique_ptr<TLoopThread> FPolling;
    std::unique_ptr<TLoopThread> FWachDog;
    std::atomic<bool> FPollingRunning{false};
    std::atomic<bool> FWachDogRunning{false};
};
