#pragma once
// TOrderedSender: the sends of one client object, on the default thread pool, one worker at a
// time, in the order they were written. A value written while the queue holds Limit values is
// refused (the caller reports "Send Queue Full" and drops it), so a peer that stalls cannot make
// the queue grow without bound.
//
// Threads: Push from any thread. Clear drops what waits; Wait waits for the running send (on the
// UI thread serving the synchronous calls it may be making). The destructor clears and waits.
#include "ThreadPool.h"
#include <QVariant>
#include <deque>
#include <functional>
#include <mutex>

class TOrderedSender
{
public:
    static constexpr int DefaultLimit = 1000;

    explicit TOrderedSender(std::function<void(const QVariant &)> Send, int Limit = DefaultLimit);
    ~TOrderedSender();
    TOrderedSender(const TOrderedSender &) = delete;
    TOrderedSender &operator=(const TOrderedSender &) = delete;

    // Queues Value; false (and nothing queued) when Limit values wait already.
    bool Push(const QVariant &Value);
    void Clear();
    // Until no send runs.
    void Wait();
    // No send runs now.
    bool Idle() const;
    int Waiting() const;

private:
    void Drain();

    const std::function<void(const QVariant &)> FSend;
    const int FLimit;
    mutable std::mutex FLock;
    std::deque<QVariant> FQueue;
    bool FRunning = false;
    TTask FWorker;
};
