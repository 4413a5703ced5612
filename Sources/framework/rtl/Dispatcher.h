#pragma once
// TDispatcher: the only road from a worker thread to the UI thread.
//
// Painting, value links, property writes on controls, timers and the prepare and close phases
// run on the UI thread. A worker hands such work over with Synchronize and waits for it; while
// the UI thread itself waits for a worker (stopping a thread, waiting for a pool task) it serves
// the queued synchronous calls, and only those, so neither side can hold the other up for good.
//
// The work travels through our own mutex-guarded queue; a posted Qt event only wakes the UI
// thread's event loop. The UI thread is the thread that created the application object. Without
// an application object there is no UI thread, and every call runs on its caller's thread.
//
// Rules for callers:
// - never call Synchronize while holding a lock that the UI thread may take;
// - a close or stop requested on a worker thread is posted (RunOrPost), never run synchronously;
// - EThreadStopping ends a thread's loop: it means the program is shutting down (or the caller
//   asked to stop), never that the call succeeded.
#include "Exception.h"
#include <QString>
#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

class QObject;

// A synchronous call that was refused because shutdown has begun (or cancelled by the caller's
// stop token before it ran). Thread loops treat it as termination.
class EThreadStopping : public Exception
{
public:
    EThreadStopping();
};

// Misuse of a thread: waiting for itself, starting twice.
class EThreadError : public Exception
{
public:
    using Exception::Exception;
};

class TDispatcher
{
public:
    static bool IsUIThread();
    // True while an application object exists (or existed): there is a UI thread to hand work to.
    static bool HasUIThread();

    // Runs Fn on the UI thread: at once when called there, otherwise queued, and the caller
    // waits until it has run. An exception of Fn is re-thrown to the caller. Target is held
    // weakly: when it is destroyed before the call runs (or is null), the call is dropped and
    // the result is false. Throws EThreadStopping when shutdown has begun before the call ran.
    static bool Synchronize(const QObject *Target, std::function<void()> Fn);
    // The same, and a stop requested on Stop before the call started withdraws it: the caller
    // gets EThreadStopping. A call that already started is waited for.
    static bool Synchronize(const QObject *Target, std::function<void()> Fn, std::stop_token Stop);
    // A call without a target object.
    static void Synchronize(std::function<void()> Fn);
    // On the UI thread while it runs a synchronous call: the thread that made the call (the
    // innermost one when calls run inside a serving wait); an empty id otherwise. A stop that
    // would wait for that thread (which waits for the call) knows to post itself instead.
    static std::thread::id SynchronousCaller();

    // Queues Fn for the UI thread's event loop and returns at once, also on the UI thread. Posted
    // calls never run inside a serving wait (a close posted during a close would run inside it).
    // Dropped when Target is gone by then; dropped when shutdown has begun (result false). An
    // exception of Fn is reported to the thread error handler.
    static bool Post(const QObject *Target, std::function<void()> Fn);
    static bool Post(std::function<void()> Fn);
    // Runs Fn at once on the UI thread, posts it from any other thread: the form of every close
    // and stop request that may come from a worker (a script closing its scheme, a tag event
    // stopping its own communicator).
    static bool RunOrPost(const QObject *Target, std::function<void()> Fn);

    // How a serving wait learns that its condition may have turned true.
    enum class TWaitWake {
        // Whoever makes the condition true calls NotifyWaiters afterwards: the wait sleeps until
        // a notification, a synchronous call to serve or its time-out, and costs nothing else.
        Notified,
        // Nobody promises to: the condition is also looked at again every few milliseconds.
        Polled,
    };
    // Waits until Done() answers true. On the UI thread it serves queued synchronous calls
    // meanwhile (never other events); elsewhere it only waits. Done is evaluated on the waiting
    // thread, without any lock of ours held, after every NotifyWaiters and every served call.
    // With a Timeout, returns false when it passed first.
    static bool WaitServing(TWaitWake Wake, const std::function<bool()> &Done,
                            std::chrono::milliseconds Timeout = std::chrono::milliseconds(-1));
    // The same for a condition nobody signals (Polled).
    static bool WaitServing(const std::function<bool()> &Done,
                            std::chrono::milliseconds Timeout = std::chrono::milliseconds(-1));
    static void NotifyWaiters();
    // Runs the synchronous calls queued now (UI thread only; elsewhere returns 0). Returns how many.
    static int ServePending();
    // How many synchronous calls wait to be served now.
    static int PendingCalls();

    // From now on calls that would have to wait for the UI thread are refused with
    // EThreadStopping, and the queued ones are refused at once. Called when the application's
    // event loop ends and when the application object is destroyed. Irreversible.
    static void BeginShutdown();
    static bool IsShuttingDown();
};

// Failures that no caller can receive (a posted call, a pool task whose error nobody asked for,
// a thread's run method) go to this handler. The default writes a warning; the core installs
// its log. The handler may be called on any thread.
using TThreadErrorHandler = std::function<void(const QString &Message)>;
void SetThreadErrorHandler(TThreadErrorHandler Handler);
void ReportThreadError(const QString &Message);
// The text of the exception in E, for reports ("Unknown exception" for a foreign type).
QString ExceptionText(const std::exception_ptr &E);
// Runs F, an event handler entered from the event loop (a timer tick, input, painting): an
// exception must not unwind through the event loop, so it is reported to the handler above and
// the program goes on. The second form returns F's answer, or Fallback after a failure.
void GuardEventHandler(const std::function<void()> &F);
bool GuardEventHandler(const std::function<bool()> &F, bool Fallback);
