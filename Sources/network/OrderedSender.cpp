/*
 * Sends queued values one at a time, in the order pushed, on a pool thread that exists only while
 * there is work. Push starts Drain when none is running, and Drain ends once the queue is empty;
 * FLock guards the queue and FRunning but is not held during a send.
 */
#include "OrderedSender.h"
#include "Dispatcher.h"

TOrderedSender::TOrderedSender(std::function<void(const QVariant &)> Send, int Limit)
    : FSend(std::move(Send)), FLimit(Limit)
{
}

TOrderedSender::~TOrderedSender()
{
    Clear();
    Wait();
}

bool TOrderedSender::Push(const QVariant &Value)
{
    std::lock_guard Guard(FLock);
    // The value being sent has already left the queue: with a limit of 2, one can be in flight and
    // two waiting before a push is refused.
    if (int(FQueue.size()) >= FLimit)
        return false;
    FQueue.push_back(Value);
    if (!FRunning) {
        FRunning = true;
        FWorker = TThreadPool::Default().Run([this] { Drain(); });
    }
    return true;
}

void TOrderedSender::Drain()
{
    for (;;) {
        QVariant Value;
        {
            std::lock_guard Guard(FLock);
            if (FQueue.empty()) {
                // Cleared under the same lock as the empty test, so a Push cannot slip in between
                // and leave its value without a worker.
                FRunning = false;
                return;
            }
            Value = std::move(FQueue.front());
            FQueue.pop_front();
        }
        try {
            FSend(Value);
        } catch (const EThreadStopping &) {
            std::lock_guard Guard(FLock);
            FQueue.clear();
            FRunning = false;
            throw;
        } catch (...) {
            ReportThreadError(ExceptionText(std::current_exception()));
        }
    }
}

void TOrderedSender::Clear()
{
    std::lock_guard Guard(FLock);
    FQueue.clear();
}

void TOrderedSender::Wait()
{
    TTask Worker;
    {
        std::lock_guard Guard(FLock);
        // The handle is copied so that the wait runs without the lock, which Drain needs to
        // finish.
        Worker = FWorker;
    }
    try {
        Worker.Wait();
    } catch (const std::exception &) {
        // The sends report their own failures; a stop at shutdown ends the wait as well.
    }
}

bool TOrderedSender::Idle() const
{
    std::lock_guard Guard(FLock);
    return FWorker.Finished();
}

int TOrderedSender::Waiting() const
{
    std::lock_guard Guard(FLock);
    return int(FQueue.size());
}
