#pragma once
// Waiting for the workers of a scheme's objects when the run ends, within one bound.
//
// A close first asks everything to stop and only then waits: each object's IRClose (or any other
// stop of a worker: a communicator's StopPolling, a destructor) requests the stop of its thread or
// task and hands the wait to AwaitStop instead of waiting there. Inside a close phase the waits
// of all objects are gathered (TStopWaits) and waited for together, against the scheme's one
// bound (TXScheme::CloseBound, 5000 ms):
//   - at half the bound a worker still running is aborted (its Abort: the harder stop that also
//     ends a script's endless finally);
//   - at the bound a worker still running is reported on the scheme's error alarm as
//     "<Name>: did not stop within <bound> ms", and the close goes on without it.
// A wait outside a close phase is a batch of its own against the default bound, reported to the
// thread error handler.
//
// A worker that did not stop may still use its object and whatever it reaches, so its object is
// never freed under it: the scheme remembers it (TStopWaits::Stuck), and the scene keeps a scheme
// with such a worker until the worker has ended (at the latest, to the end of the process)
// instead of freeing it. A later close does not wait for it again.
//
// Threads: the waits run on the closing thread (the UI thread), serving the synchronous calls of
// the workers meanwhile (a finally block writing to a control). Stopped is asked on that thread.
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

struct TStopWait
{
    // True once nothing of the worker runs any more (the task ended, the thread returned).
    std::function<bool()> Stopped;
    // The harder stop at half the bound; may be empty.
    std::function<void()> Abort;
    // Runs on the waiting thread once Stopped (join the thread, free it); may be empty. Must be
    // safe to call more than once.
    std::function<void()> Finish;
};

// The default bound of a close, in milliseconds.
inline constexpr int kDefaultCloseBound = 5000;

class TStopWaits
{
public:
    struct TStuck
    {
        QPointer<QObject> Object;
        QString Name;
        std::function<bool()> Stopped;
    };

    // Gathers the waits handed to AwaitStop on this thread until Wait. Report receives the object
    // and the alarm text of a worker that did not stop; Skip (may be empty) answers whether an
    // object was already reported by an earlier close, so that it is not waited for again.
    TStopWaits(std::chrono::milliseconds Bound, std::function<void(QObject *, const QString &)> Report,
               std::function<bool(QObject *)> Skip = {});
    ~TStopWaits();
    TStopWaits(const TStopWaits &) = delete;
    TStopWaits &operator=(const TStopWaits &) = delete;

    void Add(QObject *Object, TStopWait Wait);
    // Waits for every gathered worker, aborting at half the bound and reporting at the bound;
    // ends the gathering. The workers that did not stop.
    std::vector<TStuck> Wait();

    // The batch gathering on this thread, or nullptr.
    static TStopWaits *Current();

private:
    struct TEntry
    {
        QPointer<QObject> Object;
        QString Name;
        TStopWait Wait;
        bool Done = false;
    };
    std::chrono::milliseconds m_bound;
    std::function<void(QObject *, const QString &)> m_report;
    std::function<bool(QObject *)> m_skip;
    std::vector<TEntry> m_entries;
    TStopWaits *m_outer = nullptr;
    bool m_gathering = true;
};

// Whether a worker on thread Worker cannot end before this thread returns: it is this thread
// (a script closing its own scheme), or it waits for the synchronous call this thread runs now.
// Such a worker is told to stop and not waited for.
bool RunsOnClosingThread(std::thread::id Worker);

// The stop of Object's worker was requested: the current close phase waits for it, or (outside
// one) this call waits for it now against the default bound.
void AwaitStop(QObject *Object, TStopWait Wait);
// The same wait, now, also inside a close phase: for a destructor, whose object is gone once it
// returns (a close phase may free objects: a scheme call's window closes with its project).
void WaitForStop(QObject *Object, TStopWait Wait);

// AwaitThreadStop: the owner's stop of a thread (BaseThread.h) with the wait handed to AwaitStop: Thread is asked to
// end at once; once it has ended the wait frees it, clears the reference (under Lock when the
// owner guards it with one) and runs After (what must follow the thread's end: closing what it
// used). A thread that cannot end before this thread returns (RunsOnClosingThread) is only asked
// to end. Nothing but After when Thread is empty. Owner keeps Thread alive meanwhile (the wait is
// dropped when Owner goes).
template <class T>
void AwaitThreadStop(QObject *Owner, std::unique_ptr<T> &Thread, std::function<void()> After = {},
                std::mutex *Lock = nullptr)
{
    T *Raw;
    {
        std::unique_lock<std::mutex> Guard;
        if (Lock)
            Guard = std::unique_lock<std::mutex>(*Lock);
        Raw = Thread.get();
    }
    if (!Raw) {
        if (After)
            After();
        return;
    }
    Raw->Terminate();
    if (RunsOnClosingThread(Raw->ThreadId()))
        return;
    AwaitStop(Owner, {[Raw] { return Raw->Finished(); }, {},
                      [&Thread, Raw, Lock, After = std::move(After)] {
                          std::unique_ptr<T> Ended;
                          {
                              std::unique_lock<std::mutex> Guard;
                              if (Lock)
                                  Guard = std::unique_lock<std::mutex>(*Lock);
                              if (Thread.get() == Raw)
                                  Ended = std::move(Thread);
                          }
                          T::Free(Ended);
                          if (After)
                              After();
                      }});
}
