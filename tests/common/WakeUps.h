#pragma once
// Counting how often a thread wakes: the kernel counts in /proc every time a thread gave up its
// CPU to wait (voluntary context switches), and each such wait ends in a wake-up. A thread that
// waits for an event should not wake at all until the event comes; one that polls wakes at its
// polling rate. Involuntary switches (a running thread preempted) are left out: they count how
// busy the machine is, not how often the thread woke, and under load or the thread check's slower
// code they come in numbers. Linux only.
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/types.h>
#include <unistd.h>

// The kernel's id of the calling thread, for ThreadWakeUps.
inline pid_t CurrentThreadTid()
{
    return ::gettid();
}

// The wake-ups of thread Tid of this process so far; -1 when it is gone.
inline long ThreadWakeUps(pid_t Tid)
{
    std::ifstream Status("/proc/self/task/" + std::to_string(Tid) + "/status");
    if (!Status)
        return -1;
    long Total = 0;
    bool Found = false;
    for (std::string Line; std::getline(Status, Line);) {
        const std::string Key = "voluntary_ctxt_switches:";
        if (Line.rfind(Key, 0) == 0) {
            Total += std::stol(Line.substr(Key.size()));
            Found = true;
        }
    }
    return Found ? Total : -1;
}

// The kernel ids of this process's threads now: the difference of two calls finds the threads an
// object started meanwhile.
inline std::set<pid_t> ProcessThreads()
{
    std::set<pid_t> Tids;
    if (DIR *Dir = ::opendir("/proc/self/task")) {
        while (const dirent *Entry = ::readdir(Dir))
            if (Entry->d_name[0] != '.')
                Tids.insert(pid_t(std::stol(Entry->d_name)));
        ::closedir(Dir);
    }
    return Tids;
}

// The threads this process started since Before was taken (and still runs).
inline std::set<pid_t> StartedThreads(const std::set<pid_t> &Before)
{
    std::set<pid_t> Started = ProcessThreads();
    for (pid_t Tid : Before)
        Started.erase(Tid);
    return Started;
}

// The one thread this process started since Before was taken; 0 when it started none or several.
inline pid_t StartedThread(const std::set<pid_t> &Before)
{
    const std::set<pid_t> Started = StartedThreads(Before);
    return Started.size() == 1 ? *Started.begin() : 0;
}
