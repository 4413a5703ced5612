/*
 * Runs two background loops, polling and watchdog, each on its own thread that repeats a pause and
 * a step until terminated. Start creates whichever thread does not exist yet. The plain Stop
 * blocks until both are gone, while the other Stop requests the end and leaves the rest to
 * AwaitStop. FLock guards the two thread pointers.
 */
#include "ComunicatorThreads.h"
#include "BaseThread.h"
#include "StopWaits.h"

class TComunicatorThreads::TLoopThread : public TBaseThread
{
public:
    explicit TLoopThread(TLoop Loop) : FLoop(std::move(Loop)) {}
    // The wait has to happen here, because the running thread uses FLoop, which is destroyed right
    // after this body.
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
            // The pause comes first, so even the first step is delayed, and its length is asked
            // anew each round. Termination may arrive during the sleep, hence the second check.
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
    // A thread that already exists keeps its loop, and the one passed for it is dropped.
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
    // Done outside the lock, so a step that calls WakePolling or Terminate meanwhile cannot block
    // against this wait.
    TBaseThread::Free(WachDog);
    FWachDogRunning.store(false);
    TBaseThread::Free(Polling);
    FPollingRunning.store(false);
}

void TComunicatorThreads::Terminate()
{
    // The pointers and running flags stay, so Start makes no new threads until a Stop has removed
    // these.
    std::lock_guard guard(FLock);
    for (TLoopThread *Thread : {FWachDog.get(), FPolling.get()})
        if (Thread)
            Thread->Terminate();
}

void TComunicatorThreads::Stop(QObject *Owner, std::function<void()> After)
{
    TLoopThread *WachDog, *Polling;
    {
        std::lock_guard guard(FLock);
        WachDog = FWachDog.get();
        Polling = FPolling.get();
    }
    if (!WachDog && !Polling) {
        if (After)
            After();
        return;
    }
    for (TLoopThread *Thread : {WachDog, Polling})
        if (Thread)
            Thread->Terminate();
    // When this holds, the call ends with the termination request: After is not called and the
    // threads stay owned here.
    for (TLoopThread *Thread : {WachDog, Polling})
        if (Thread && RunsOnClosingThread(Thread->ThreadId()))
            return;
    AwaitStop(Owner, {[WachDog, Polling] {
                          return (!WachDog || WachDog->Finished()) && (!Polling || Polling->Finished());
                      },
                      {},
                      [this, WachDog, Polling, After = std::move(After)] {
                          // Only the threads this stop ended: a start since then made others.
                          std::unique_ptr<TLoopThread> EndedWachDog, EndedPolling;
                          {
                              std::lock_guard guard(FLock);
                              if (WachDog && FWachDog.get() == WachDog)
                                  EndedWachDog = std::move(FWachDog);
                              if (Polling && FPolling.get() == Polling)
                                  EndedPolling = std::move(FPolling);
                          }
                          // Each flag is cleared only together with its own thread, so one started
                          // meanwhile still counts as running.
                          if (EndedWachDog)
                              FWachDogRunning.store(false);
                          if (EndedPolling)
                              FPollingRunning.store(false);
                          TBaseThread::Free(EndedWachDog);
                          TBaseThread::Free(EndedPolling);
                          if (After)
                              After();
                      }});
}
