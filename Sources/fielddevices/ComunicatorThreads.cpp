#include "ComunicatorThreads.h"
#include "BaseThread.h"

class TComunicatorThreads::TLoopThread : public TBaseThread
{
public:
    explicit TLoopThread(TLoop Loop) : FLoop(std::move(Loop)) {}
    ~TLoopThread() override { TerminateAndWait(); }

protected:
    void TerminatedSet() override
    {
        if (FLoop.Interrupt)
            FLoop.Interrupt();
    }
    void Execute() override
    {
        const std::function<bool()> IsTerminated = [this] { return Terminated(); };
        while (!Terminated()) {
            InterruptibleSleep(FLoop.Pause());
            if (Terminated())
                break;
            FLoop.Step(IsTerminated);
        }
    }

private:
    TLoop FLoop;
};

TComunicatorThreads::TComunicatorThreads() = default;

TComunicatorThreads::~TComunicatorThreads()
{
    Stop();
}

void TComunicatorThreads::Start(TLoop Polling, TLoop WachDog)
{
    std::lock_guard guard(FLock);
    if (!FPolling) {
        FPolling = TBaseThread::CreateRunning<TLoopThread>(std::move(Polling));
        FPollingRunning.store(true);
    }
    if (!FWachDog) {
        FWachDog = TBaseThread::CreateRunning<TLoopThread>(std::move(WachDog));
        FWachDogRunning.store(true);
    }
}

void TComunicatorThreads::WakePolling()
{
    std::lock_guard guard(FLock);
    if (FPolling)
        FPolling->Wake();
}

void TComunicatorThreads::Stop()
{
    std::unique_ptr<TLoopThread> WachDog;
    std::unique_ptr<TLoopThread> Polling;
    {
        std::lock_guard guard(FLock);
        WachDog = std::move(FWachDog);
        Polling = std::move(FPolling);
    }
    TBaseThread::Free(WachDog);
    FWachDogRunning.store(false);
    TBaseThread::Free(Polling);
    FPollingRunning.store(false);
}
