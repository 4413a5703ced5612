#pragma once
// TSharedCapture: worker threads that want the same thing read on the UI thread at the same time
// share one reading.
//
// A reading that had not begun when a thread asked for it shows every change the UI thread made
// before that thread asked, so the thread may take it as its own: under load, the requests for one
// method wait for one capture of its template instead of one each, and the UI thread, which
// serves them one after another, is not their bottleneck. A thread never joins a reading that has
// begun; it queues the next one.
//
// Threads: Get is called on worker threads. On the UI thread it reads at once and shares nothing
// (waiting there for a worker's reading would wait for itself). An exception of the reading
// (EThreadStopping during shutdown) reaches every thread that shares it.
#include "Dispatcher.h"
#include <QHash>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

template <class Result>
class TSharedCapture
{
public:
    // Read runs on the UI thread with Target (TDispatcher::Synchronize): a reading dropped
    // because Target went gives a default Result.
    std::shared_ptr<const Result> Get(const QString &Key, const QObject *Target, const std::function<Result()> &Read)
    {
        if (TDispatcher::IsUIThread())
            return std::make_shared<const Result>(Read());
        std::shared_ptr<TReading> Reading;
        bool Mine = false;
        {
            std::lock_guard Guard(FLock);
            if (auto It = FQueued.constFind(Key); It != FQueued.constEnd()) {
                Reading = *It;
                ++Reading->Askers;
            } else {
                Reading = std::make_shared<TReading>();
                FQueued.insert(Key, Reading);
                Mine = true;
            }
        }
        if (!Mine) {
            std::unique_lock Guard(FLock);
            FDone.wait(Guard, [&] { return Reading->Done; });
            if (Reading->Error)
                std::rethrow_exception(Reading->Error);
            return Reading->Value;
        }
        std::shared_ptr<const Result> Value;
        std::exception_ptr Error;
        try {
            auto Made = std::make_shared<Result>();
            TDispatcher::Synchronize(Target, [&] {
                Begin(Key, Reading);
                *Made = Read();
            });
            Value = std::move(Made);
        } catch (...) {
            Error = std::current_exception();
        }
        {
            std::lock_guard Guard(FLock);
            Withdraw(Key, Reading); // a reading that never began
            Reading->Value = Value;
            Reading->Error = Error;
            Reading->Done = true;
        }
        FDone.notify_all();
        if (Error)
            std::rethrow_exception(Error);
        return Value;
    }

    // How many threads wait for the queued reading of Key (0: none is queued).
    int Sharing(const QString &Key)
    {
        std::lock_guard Guard(FLock);
        auto It = FQueued.constFind(Key);
        return It == FQueued.constEnd() ? 0 : (*It)->Askers;
    }

private:
    struct TReading
    {
        int Askers = 1;
        bool Done = false;
        std::shared_ptr<const Result> Value;
        std::exception_ptr Error;
    };

    // From here on, a thread that asks needs a reading of its own.
    void Begin(const QString &Key, const std::shared_ptr<TReading> &Reading)
    {
        std::lock_guard Guard(FLock);
        Withdraw(Key, Reading);
    }
    void Withdraw(const QString &Key, const std::shared_ptr<TReading> &Reading)
    {
        if (auto It = FQueued.find(Key); It != FQueued.end() && *It == Reading)
            FQueued.erase(It);
    }

    std::mutex FLock;
    std::condition_variable FDone;
    QHash<QString, std::shared_ptr<TReading>> FQueued; // readings asked for that have not begun
};
