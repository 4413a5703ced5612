#include "BaseThread.h"
#include "Dispatcher.h"
#include <QString>
#include <QtGlobal>
#include <chrono>

TBaseThread::~TBaseThread()
{
    if (!Started())
        return;
    // Run still writes to the object after Execute returns, so it can never free itself.
    if (m_id.load() == std::this_thread::get_id())
        qFatal("A thread cannot free itself.");
    TerminateAndWait();
}

void TBaseThread::Start()
{
    std::lock_guard lock(m_joinMutex);
    if (m_started.exchange(true))
        throw EThreadError(QStringLiteral("Thread already started."));
    m_thread = std::thread([this] { Run(); });
    m_id.store(m_thread.get_id());
}

void TBaseThread::Terminate()
{
    {
        // Under the lock, so that a wait between its test and its sleep does not miss it.
        std::lock_guard lock(m_waitMutex);
        m_terminated.store(true, std::memory_order_release);
    }
    m_stopRequested.notify_all();
    TerminatedSet();
}

void TBaseThread::Wake()
{
    {
        std::lock_guard lock(m_waitMutex);
        m_wakePending = true;
    }
    m_stopRequested.notify_all();
}

void TBaseThread::WaitFor()
{
    if (!Started())
        return;
    if (m_id.load() == std::this_thread::get_id())
        throw EThreadError(QStringLiteral("A thread cannot wait for itself."));
    TDispatcher::WaitServing(TDispatcher::TWaitWake::Notified, [this] { return Finished(); });
    std::lock_guard lock(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

void TBaseThread::TerminateAndWait()
{
    Terminate();
    WaitFor();
}

std::exception_ptr TBaseThread::FatalException() const
{
    return Finished() ? m_fatal : nullptr;
}

void TBaseThread::InterruptibleSleep(int Timeout)
{
    if (Timeout <= 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Timeout);
    std::unique_lock lock(m_waitMutex);
    m_stopRequested.wait_until(lock, deadline, [this] { return Terminated() || m_wakePending; });
    m_wakePending = false;
}

void TBaseThread::Run()
{
    m_id.store(std::this_thread::get_id());
    try {
        Execute();
    } catch (const EThreadStopping &) {
        // Shutdown refused a call of the loop: that is the end of the loop, not a failure.
    } catch (...) {
        m_fatal = std::current_exception();
        ReportThreadError(QStringLiteral("Thread failed: ") + ExceptionText(m_fatal));
    }
    m_finished.store(true, std::memory_order_release);
    TDispatcher::NotifyWaiters();
}
