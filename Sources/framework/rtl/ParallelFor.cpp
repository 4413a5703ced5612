/*
 * Gives out indexes from one shared atomic counter, so a thread that finishes early takes the next
 * index instead of being bound to a fixed share.
 */
#include "ParallelFor.h"
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

void ParallelFor(int Count, const std::function<void(int Index)> &Body)
{
    if (Count <= 0)
        return;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;
    auto work = [&] {
        for (int i = next.fetch_add(1); i < Count && !failed.load(); i = next.fetch_add(1)) {
            try {
                Body(i);
            } catch (...) {
                std::lock_guard guard(errorLock);
                if (!error)
                    error = std::current_exception();
                failed.store(true);
            }
        }
    };
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread works too: 8 cores and Count 3 start two helpers.
    for (int i = 1; i < std::min(cores, Count); ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
    // After the joins no thread can still write error, so it is read without the lock.
    if (error)
        std::rethrow_exception(error);
}
