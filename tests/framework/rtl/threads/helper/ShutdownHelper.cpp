// A program that ends while its workers wait in synchronous calls that the UI thread never
// serves: pool tasks, and a thread whose owner is freed with the program's static objects.
// Usage: threads_shutdown_helper quit|return
//   quit    ends through the event loop (quit, then leave main)
//   return  leaves main without running the event loop
// On a clean end it prints "attempts=<n> ran=<n> refused=<n>" after every worker has ended.
#include "BaseThread.h"
#include "Dispatcher.h"
#include "ThreadPool.h"
#include <QApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kTasks = 4;

std::atomic<int> g_attempts{0};
std::atomic<int> g_ran{0};
std::atomic<int> g_refused{0};

QObject *g_target = nullptr;

void CallLoop(const std::function<bool()> &Terminated)
{
    while (!Terminated()) {
        ++g_attempts;
        try {
            TDispatcher::Synchronize(g_target, [] { ++g_ran; });
        } catch (const EThreadStopping &) {
            ++g_refused;
            throw;
        }
    }
}

class TCaller : public TBaseThread
{
protected:
    void Execute() override
    {
        CallLoop([this] { return Terminated(); });
    }
};

// Constructed before main and so destroyed last, after the pool and the thread have ended.
struct TReport
{
    ~TReport()
    {
        std::printf("attempts=%d ran=%d refused=%d\n", g_attempts.load(), g_ran.load(), g_refused.load());
        std::fflush(stdout);
    }
} g_report;

// Freed with the static objects, after the application object: its destructor stops it.
std::unique_ptr<TCaller> g_thread;

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "quit") != 0 && std::strcmp(argv[1], "return") != 0)) {
        std::fprintf(stderr, "usage: %s quit|return\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    static QObject target; // outlives every worker
    g_target = &target;

    for (int i = 0; i < kTasks; ++i)
        TThreadPool::Default().Run([] { CallLoop([] { return false; }); });
    g_thread = TBaseThread::CreateRunning<TCaller>();

    // Every worker is now held in a call that nobody serves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (TDispatcher::PendingCalls() < kTasks + 1) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "workers did not start\n");
            return 3;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    if (std::strcmp(argv[1], "quit") == 0) {
        // The loop serves the waiting calls for a moment, then the program quits while the
        // workers keep calling.
        QTimer::singleShot(50, &app, &QCoreApplication::quit);
        return app.exec();
    }
    return 0;
}
