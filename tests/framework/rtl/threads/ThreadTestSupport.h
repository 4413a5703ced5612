#pragma once
// Helpers of the threaded tests. Bounds are generous: they only keep a broken build from
// hanging, they never judge speed.
#include "Dispatcher.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <QStringList>
#include <functional>
#include <mutex>
#include <thread>

inline constexpr std::chrono::seconds kGenerous{30};

// Runs the UI thread's event loop (posted events, timers) until Done or the bound.
inline bool RunEventsUntil(const std::function<bool()> &Done,
                           std::chrono::milliseconds Bound = kGenerous)
{
    const auto deadline = std::chrono::steady_clock::now() + Bound;
    while (!Done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits without serving anything, until Done or the bound.
inline bool SpinUntil(const std::function<bool()> &Done, std::chrono::milliseconds Bound = kGenerous)
{
    const auto deadline = std::chrono::steady_clock::now() + Bound;
    while (!Done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Installs an error handler that collects reports for the life of a test.
class TCollectedErrors
{
public:
    TCollectedErrors()
    {
        SetThreadErrorHandler([this](const QString &Message) {
            std::lock_guard lock(m_mutex);
            m_messages << Message;
        });
    }
    ~TCollectedErrors() { SetThreadErrorHandler(nullptr); }
    QStringList Messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_messages;
};
