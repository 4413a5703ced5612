// Synchronous calls per second from worker threads to the UI thread, with the UI thread in its
// event loop (the usual case while a run goes on) and in a serving wait (while it stops threads).
#include "Dispatcher.h"
#include <QApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

enum class TServedBy { EventLoop, ServingWait };

double CallsPerSecond(int Workers, TServedBy ServedBy, std::chrono::milliseconds Duration)
{
    QObject target;
    std::atomic<bool> stop{false};
    std::atomic<int> ended{0};
    long long calls = 0; // written on the UI thread only
    std::vector<std::thread> threads;
    for (int i = 0; i < Workers; ++i)
        threads.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed))
                TDispatcher::Synchronize(&target, [&] { ++calls; });
            ++ended;
            TDispatcher::NotifyWaiters();
        });

    const auto start = std::chrono::steady_clock::now();
    if (ServedBy == TServedBy::EventLoop) {
        QEventLoop loop;
        QTimer::singleShot(Duration, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        const auto end = start + Duration;
        TDispatcher::WaitServing([&] { return std::chrono::steady_clock::now() >= end; });
    }
    const long long counted = calls;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    stop = true;
    TDispatcher::WaitServing([&] { return ended.load() == Workers; });
    for (std::thread &t : threads)
        t.join();
    return double(counted) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const auto duration = std::chrono::milliseconds(1000);
    for (TServedBy servedBy : {TServedBy::EventLoop, TServedBy::ServingWait}) {
        for (int workers : {1, 4}) {
            const double rate = CallsPerSecond(workers, servedBy, duration);
            std::printf("sync_calls_per_s workers=%d served_by=%s: %.0f\n", workers,
                        servedBy == TServedBy::EventLoop ? "event_loop" : "serving_wait", rate);
        }
    }
    return 0;
}
