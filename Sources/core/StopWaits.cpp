/*
 * Collects stop requests in a batch and waits for them together in two stages, with an abort
 * between. A thread-local pointer names the batch that is gathering; each batch remembers the one
 * before it, so batches nest and must end in reverse order. AwaitStop joins the current batch,
 * while WaitForStop opens one for a single object.
 */
#include "StopWaits.h"
#include "Dispatcher.h"
#include <QObject>

namespace {
thread_local TStopWaits *CurrentWaits = nullptr;
using Clock = std::chrono::steady_clock;
} // namespace

TStopWaits::TStopWaits(std::chrono::milliseconds Bound, std::function<void(QObject *, const QString &)> Report,
                       std::function<bool(QObject *)> Skip)
    : m_bound(Bound), m_report(std::move(Report)), m_skip(std::move(Skip)), m_outer(CurrentWaits)
{
    CurrentWaits = this;
}

TStopWaits::~TStopWaits()
{
    // After Wait the pointer is already restored; setting it again could displace a batch begun
    // since.
    if (m_gathering)
        CurrentWaits = m_outer;
}

TStopWaits *TStopWaits::Current() { return CurrentWaits; }

void TStopWaits::Add(QObject *Object, TStopWait Wait)
{
    if (!Object || (m_skip && m_skip(Object)))
        return;
    m_entries.push_back({Object, Object->objectName(), std::move(Wait)});
}

std::vector<TStopWaits::TStuck> TStopWaits::Wait()
{
    // Gathering ends before the waiting, so a stop requested by a call served meanwhile goes to
    // the outer batch or waits by itself and does not alter m_entries.
    if (m_gathering) {
        m_gathering = false;
        CurrentWaits = m_outer;
    }
    // An object gone meanwhile has nothing left to wait for (and its closures would use it).
    auto allStopped = [this] {
        bool all = true;
        for (TEntry &e : m_entries) {
            // Done is kept once set, so Stopped is not asked again; an empty Stopped counts as
            // done.
            if (!e.Done)
                e.Done = e.Object.isNull() || !e.Wait.Stopped || e.Wait.Stopped();
            all = all && e.Done;
        }
        return all;
    };
    const auto start = Clock::now();
    const auto half = m_bound / 2;
    if (!TDispatcher::WaitServing(allStopped, half)) {
        for (TEntry &e : m_entries)
            if (!e.Done && !e.Object.isNull() && e.Wait.Abort)
                e.Wait.Abort();
        // With a bound of 5000 ms the first stage takes up to 2500; if the aborts end at 2600,
        // 2400 remain. Slow aborts could make this negative, hence the max below.
        const auto left = m_bound - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        TDispatcher::WaitServing(allStopped, std::max(left, std::chrono::milliseconds(0)));
    }
    std::vector<TStuck> stuck;
    for (TEntry &e : m_entries) {
        if (e.Object.isNull())
            continue;
        // Finish also runs for workers that ended only after the abort, but not for objects
        // already gone.
        if (e.Done) {
            if (e.Wait.Finish)
                e.Wait.Finish();
            continue;
        }
        if (m_report)
            m_report(e.Object, QStringLiteral(" did not stop within %1 ms").arg(m_bound.count()));
        stuck.push_back({e.Object, e.Name, e.Wait.Stopped});
    }
    m_entries.clear();
    return stuck;
}

void AwaitStop(QObject *Object, TStopWait Wait)
{
    if (TStopWaits *Waits = TStopWaits::Current()) {
        Waits->Add(Object, std::move(Wait));
        return;
    }
    WaitForStop(Object, std::move(Wait));
}

void WaitForStop(QObject *Object, TStopWait Wait)
{
    TStopWaits Alone(std::chrono::milliseconds(kDefaultCloseBound), [](QObject *Obj, const QString &Text) {
        ReportThreadError(Obj->objectName() + QLatin1Char(':') + Text);
    });
    Alone.Add(Object, std::move(Wait));
    Alone.Wait();
}

bool RunsOnClosingThread(std::thread::id Worker)
{
    // A default id denotes no thread, so there is nothing that could be blocked by this one.
    if (Worker == std::thread::id())
        return false;
    return Worker == std::this_thread::get_id() || Worker == TDispatcher::SynchronousCaller();
}
