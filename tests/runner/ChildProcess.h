#pragma once
// A program started by a test and always ended with it: the destructor kills a process that is
// still running and reaps it, whatever the test did.
#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class TChildProcess
{
public:
    // Starts Program with Arguments in WorkDir (empty: the test's own), with the test's
    // environment plus Environment ("NAME=value"); stdout and stderr go to OutputFile. Throws
    // std::runtime_error when the process cannot be started.
    TChildProcess(const std::string &Program, const std::vector<std::string> &Arguments,
                  const std::vector<std::string> &Environment, const std::string &OutputFile,
                  const std::string &WorkDir = {});
    ~TChildProcess();
    TChildProcess(const TChildProcess &) = delete;
    TChildProcess &operator=(const TChildProcess &) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running();
    // Waits at most Timeout for the end; true when the process ended (its wait status in Status).
    bool WaitExit(std::chrono::milliseconds Timeout, int &Status);
    // Sends Signal to the process by its id and waits for its end; its wait status.
    int Stop(int Signal);

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
};
