#pragma once
// Helpers of the threaded tests. Bounds are generous: they only keep a broken build from
// hanging, they never judge speed.
#include "Dispatcher.h"
#include "WaitUntil.h"
#include <chrono>
#include <QStringList>
#include <functional>
#include <mutex>
#include <thread>

inline constexpr std::chrono::seconds kGenerous{30};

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
