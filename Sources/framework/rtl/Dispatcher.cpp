#include "Dispatcher.h"
#include <utility>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

EThreadStopping::EThreadStopping() : Exception(QStringLiteral("The program is stopping.")) {}

namespace {

using Clock = std::chrono::steady_clock;
// How often a serving wait looks at a condition nobody signals.
constexpr auto kPollStep = std::chrono::milliseconds(10);

enum class TCallState { Queued, Running, Done, Dropped, Refused, Withdrawn };

struct TCall
{
    QPointer<QObject> target;
    bool hasTarget = false;
    std::function<void()> fn;
    TCallState state = TCallState::Queued;
    std::exception_ptr error;
    std::condition_variable finished; // the caller's wait, under TCore::mutex
    std::thread::id caller;           // the thread that made the call
};

// The maker of the synchronous call the UI thread runs now (the innermost one when a call's
// serving wait runs further calls). Only the UI thread reads or writes it.
thread_local std::thread::id t_synchronousCaller;
using TCallPtr = std::shared_ptr<TCall>;

// Lives on the UI thread; a posted event only tells it to look at the queues.
class TWaker : public QObject
{
public:
    bool event(QEvent *e) override;
};

struct TCore
{
    std::mutex mutex;
    std::condition_variable changed; // serving waits: a new call, or NotifyWaiters
    std::deque<TCallPtr> calls;      // synchronous calls, served by the event loop and serving waits
    std::deque<TCallPtr> posts;      // posted calls, served by the event loop only
    quint64 generation = 0;
    bool wakePending = false;
    TWaker *waker = nullptr;
    std::atomic<bool> shuttingDown{false};

    std::mutex handlerMutex;
    TThreadErrorHandler handler;
};

// Never destroyed: threads may still ask it for shutdown while static objects are torn down.
TCore &Core()
{
    static TCore *core = new TCore;
    return *core;
}

std::atomic<std::thread::id> g_uiThread{};

QEvent::Type WakeEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void WakeLocked(TCore &c)
{
    if (c.wakePending || !c.waker)
        return;
    c.wakePending = true;
    // Posting under our lock is safe: the UI thread never holds Qt's post queue lock while it
    // takes ours, and BeginShutdown (which takes ours) is then known to come after the post.
    QCoreApplication::postEvent(c.waker, new QEvent(WakeEventType()));
}

TCallPtr PopLocked(std::deque<TCallPtr> &queue)
{
    TCallPtr call = std::move(queue.front());
    queue.pop_front();
    call->state = TCallState::Running;
    return call;
}

TCallPtr TakeOne(std::deque<TCallPtr> TCore::*queue)
{
    TCore &c = Core();
    std::lock_guard lock(c.mutex);
    if ((c.*queue).empty())
        return {};
    return PopLocked(c.*queue);
}

// The same for the wake handler: when calls stay queued behind the one taken, a wake is left
// pending for them, so that a call that runs an event loop of its own (a modal window) does not
// keep them waiting until it returns.
TCallPtr TakeOneForWake(std::deque<TCallPtr> TCore::*queue)
{
    TCore &c = Core();
    std::lock_guard lock(c.mutex);
    if ((c.*queue).empty())
        return {};
    TCallPtr call = PopLocked(c.*queue);
    if (!c.calls.empty() || !c.posts.empty())
        WakeLocked(c);
    return call;
}

// Runs one call on the UI thread. A synchronous caller learns the outcome; a posted call's
// failure has nobody to go to and is reported.
void RunCall(TCall &call, bool posted)
{
    const bool gone = call.hasTarget && call.target.isNull();
    std::exception_ptr error;
    if (!gone) {
        const std::thread::id outer = t_synchronousCaller;
        t_synchronousCaller = posted ? std::thread::id() : call.caller;
        try {
            call.fn();
        } catch (...) {
            error = std::current_exception();
        }
        t_synchronousCaller = outer;
    }
    // The captures and the weak pointer die here, on the UI thread, not later on the caller's:
    // the target may be deleted on this thread right after the call.
    call.fn = nullptr;
    call.target.clear();
    if (posted) {
        if (error)
            ReportThreadError(ExceptionText(error));
        return;
    }
    TCore &c = Core();
    {
        std::lock_guard lock(c.mutex);
        // Hand the only reference over: the exception must be freed by the caller that catches
        // it, never later here, while the caller may still be reading it.
        call.error = std::move(error);
        call.state = gone ? TCallState::Dropped : TCallState::Done;
    }
    // After the lock is let go: a caller woken under it would only wait again, for the lock.
    // The call (and so its condition variable) lives on in the caller's reference and ours.
    call.finished.notify_all();
}

bool TWaker::event(QEvent *e)
{
    TCore &c = Core();
    bool wake;
    size_t calls = 0, posts = 0;
    {
        // The event came through Qt's own lock, which the thread sanitizer cannot see. The poster
        // made it while holding ours, so taking ours before reading it orders the two.
        std::lock_guard lock(c.mutex);
        wake = e->type() == WakeEventType();
        if (wake) {
            c.wakePending = false;
            calls = c.calls.size();
            posts = c.posts.size();
        }
    }
    if (!wake)
        return QObject::event(e);
    // Only what was queued when the event came: a worker that calls in a tight loop must not
    // keep the event loop from painting. Later calls have posted another wake.
    for (size_t i = 0; i < calls; ++i) {
        TCallPtr call = TakeOneForWake(&TCore::calls);
        if (!call)
            break;
        RunCall(*call, false);
    }
    for (size_t i = 0; i < posts; ++i) {
        TCallPtr call = TakeOneForWake(&TCore::posts);
        if (!call)
            break;
        RunCall(*call, true);
    }
    return true;
}

void DispatcherStartUp()
{
    g_uiThread.store(std::this_thread::get_id(), std::memory_order_release);
    auto *waker = new TWaker; // kept for the life of the process, like the queues
    {
        TCore &c = Core();
        std::lock_guard lock(c.mutex);
        c.waker = waker;
    }
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, waker,
                     [] { TDispatcher::BeginShutdown(); });
    qAddPostRoutine(&TDispatcher::BeginShutdown);
}

TCallPtr MakeCall(const QObject *target, bool hasTarget, std::function<void()> fn)
{
    auto call = std::make_shared<TCall>();
    call->target = const_cast<QObject *>(target);
    call->hasTarget = hasTarget;
    call->fn = std::move(fn);
    call->caller = std::this_thread::get_id();
    return call;
}

bool SynchronizeImpl(const QObject *target, bool hasTarget, std::function<void()> fn,
                     const std::stop_token *stop)
{
    if (hasTarget && !target)
        return false;
    if (TDispatcher::IsUIThread() || !TDispatcher::HasUIThread()) {
        fn();
        return true;
    }
    TCore &c = Core();
    TCallPtr call = MakeCall(target, hasTarget, std::move(fn));

    auto withdraw = [&c, call] {
        std::lock_guard lock(c.mutex);
        if (call->state != TCallState::Queued)
            return;
        auto it = std::find(c.calls.begin(), c.calls.end(), call);
        if (it != c.calls.end())
            c.calls.erase(it);
        call->state = TCallState::Withdrawn;
        call->finished.notify_all();
    };
    // Declared before the lock: its destructor may wait for a running withdraw, which needs the lock.
    std::optional<std::stop_callback<decltype(withdraw)>> onStop;
    if (stop)
        onStop.emplace(*stop, withdraw);

    std::unique_lock lock(c.mutex);
    if (c.shuttingDown.load() || call->state == TCallState::Withdrawn)
        throw EThreadStopping();
    c.calls.push_back(call);
    ++c.generation;
    c.changed.notify_all();
    WakeLocked(c);
    call->finished.wait(lock, [&] {
        return call->state != TCallState::Queued && call->state != TCallState::Running;
    });
    switch (call->state) {
    case TCallState::Done:
        if (call->error)
            std::rethrow_exception(std::exchange(call->error, nullptr));
        return true;
    case TCallState::Dropped:
        return false;
    default:
        throw EThreadStopping();
    }
}

bool PostImpl(const QObject *target, bool hasTarget, std::function<void()> fn)
{
    if (hasTarget && !target)
        return false;
    TCore &c = Core();
    TCallPtr call = MakeCall(target, hasTarget, std::move(fn));
    std::lock_guard lock(c.mutex);
    if (c.shuttingDown.load() || !c.waker)
        return false;
    c.posts.push_back(std::move(call));
    WakeLocked(c);
    return true;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(DispatcherStartUp)

bool TDispatcher::IsUIThread()
{
    return std::this_thread::get_id() == g_uiThread.load(std::memory_order_acquire);
}

bool TDispatcher::HasUIThread()
{
    return g_uiThread.load(std::memory_order_acquire) != std::thread::id();
}

std::thread::id TDispatcher::SynchronousCaller()
{
    return t_synchronousCaller;
}

bool TDispatcher::Synchronize(const QObject *Target, std::function<void()> Fn)
{
    return SynchronizeImpl(Target, true, std::move(Fn), nullptr);
}

bool TDispatcher::Synchronize(const QObject *Target, std::function<void()> Fn, std::stop_token Stop)
{
    return SynchronizeImpl(Target, true, std::move(Fn), &Stop);
}

void TDispatcher::Synchronize(std::function<void()> Fn)
{
    SynchronizeImpl(nullptr, false, std::move(Fn), nullptr);
}

bool TDispatcher::Post(const QObject *Target, std::function<void()> Fn)
{
    return PostImpl(Target, true, std::move(Fn));
}

bool TDispatcher::Post(std::function<void()> Fn)
{
    return PostImpl(nullptr, false, std::move(Fn));
}

bool TDispatcher::RunOrPost(const QObject *Target, std::function<void()> Fn)
{
    if (!IsUIThread())
        return Post(Target, std::move(Fn));
    if (!Target)
        return false;
    Fn();
    return true;
}

bool TDispatcher::WaitServing(const std::function<bool()> &Done, std::chrono::milliseconds Timeout)
{
    return WaitServing(TWaitWake::Polled, Done, Timeout);
}

bool TDispatcher::WaitServing(TWaitWake Wake, const std::function<bool()> &Done, std::chrono::milliseconds Timeout)
{
    const bool serve = IsUIThread();
    const bool polled = Wake == TWaitWake::Polled;
    const auto deadline = Timeout.count() < 0 ? Clock::time_point::max() : Clock::now() + Timeout;
    TCore &c = Core();
    for (;;) {
        quint64 generation;
        {
            std::lock_guard lock(c.mutex);
            generation = c.generation;
        }
        if (Done())
            return true;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        TCallPtr call;
        {
            std::unique_lock lock(c.mutex);
            const auto woken = [&] { return c.generation != generation || (serve && !c.calls.empty()); };
            if (polled && deadline - now > kPollStep)
                c.changed.wait_until(lock, now + kPollStep, woken);
            else if (deadline == Clock::time_point::max())
                c.changed.wait(lock, woken);
            else
                c.changed.wait_until(lock, deadline, woken);
            if (serve && !c.calls.empty())
                call = PopLocked(c.calls);
        }
        if (call)
            RunCall(*call, false);
    }
}

void TDispatcher::NotifyWaiters()
{
    TCore &c = Core();
    std::lock_guard lock(c.mutex);
    ++c.generation;
    c.changed.notify_all();
}

int TDispatcher::ServePending()
{
    if (!IsUIThread())
        return 0;
    size_t count;
    {
        TCore &c = Core();
        std::lock_guard lock(c.mutex);
        count = c.calls.size();
    }
    int served = 0;
    for (size_t i = 0; i < count; ++i) {
        TCallPtr call = TakeOne(&TCore::calls);
        if (!call)
            break;
        RunCall(*call, false);
        ++served;
    }
    return served;
}

int TDispatcher::PendingCalls()
{
    TCore &c = Core();
    std::lock_guard lock(c.mutex);
    return int(c.calls.size());
}

void TDispatcher::BeginShutdown()
{
    TCore &c = Core();
    std::deque<TCallPtr> dropped; // their captures die outside the lock
    {
        std::lock_guard lock(c.mutex);
        if (c.shuttingDown.exchange(true))
            return;
        for (const TCallPtr &call : c.calls) {
            call->state = TCallState::Refused;
            call->finished.notify_all();
        }
        c.calls.clear();
        dropped.swap(c.posts);
        ++c.generation;
        c.changed.notify_all();
    }
}

bool TDispatcher::IsShuttingDown()
{
    return Core().shuttingDown.load();
}

void SetThreadErrorHandler(TThreadErrorHandler Handler)
{
    TCore &c = Core();
    std::lock_guard lock(c.handlerMutex);
    c.handler = std::move(Handler);
}

void ReportThreadError(const QString &Message)
{
    TThreadErrorHandler handler;
    {
        TCore &c = Core();
        std::lock_guard lock(c.handlerMutex);
        handler = c.handler;
    }
    if (handler)
        handler(Message);
    else
        qWarning("%s", qPrintable(Message));
}

void GuardEventHandler(const std::function<void()> &F)
{
    try {
        F();
    } catch (...) {
        ReportThreadError(ExceptionText(std::current_exception()));
    }
}

bool GuardEventHandler(const std::function<bool()> &F, bool Fallback)
{
    try {
        return F();
    } catch (...) {
        ReportThreadError(ExceptionText(std::current_exception()));
        return Fallback;
    }
}

QString ExceptionText(const std::exception_ptr &E)
{
    if (!E)
        return QString();
    try {
        std::rethrow_exception(E);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}
