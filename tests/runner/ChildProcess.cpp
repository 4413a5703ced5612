#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

TChildProcess::TChildProcess(const std::string &Program, const std::vector<std::string> &Arguments,
                             const std::vector<std::string> &Environment, const std::string &OutputFile,
                             const std::string &WorkDir)
{
    // Everything the child needs is prepared before fork: after it, only exec-safe calls.
    std::vector<std::string> Env;
    for (char **E = environ; *E; ++E)
        Env.emplace_back(*E);
    for (const std::string &Extra : Environment) {
        const std::string Name = Extra.substr(0, Extra.find('=') + 1);
        std::erase_if(Env, [&](const std::string &E) { return E.compare(0, Name.size(), Name) == 0; });
        Env.push_back(Extra);
    }
    std::vector<char *> Argv{const_cast<char *>(Program.c_str())};
    for (const std::string &A : Arguments)
        Argv.push_back(const_cast<char *>(A.c_str()));
    Argv.push_back(nullptr);
    std::vector<char *> Envp;
    for (std::string &E : Env)
        Envp.push_back(E.data());
    Envp.push_back(nullptr);

    const int Out = ::open(OutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Out < 0)
        throw std::runtime_error("cannot open " + OutputFile);
    m_pid = ::fork();
    if (m_pid == 0) {
        if (!WorkDir.empty() && ::chdir(WorkDir.c_str()) != 0)
            ::_exit(126);
        ::dup2(Out, 1);
        ::dup2(Out, 2);
        ::execve(Program.c_str(), Argv.data(), Envp.data());
        ::_exit(127);
    }
    ::close(Out);
    if (m_pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
}

TChildProcess::~TChildProcess()
{
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        int Status = 0;
        ::waitpid(m_pid, &Status, 0);
    }
}

bool TChildProcess::Running()
{
    if (m_reaped)
        return false;
    int Status = 0;
    if (::waitpid(m_pid, &Status, WNOHANG) == m_pid) {
        m_reaped = true;
        m_status = Status;
        return false;
    }
    return true;
}

bool TChildProcess::WaitExit(std::chrono::milliseconds Timeout, int &Status)
{
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (Running()) {
        if (std::chrono::steady_clock::now() >= Deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Status = m_status;
    return true;
}

int TChildProcess::Stop(int Signal)
{
    if (Running()) {
        ::kill(m_pid, Signal);
        int Status = 0;
        ::waitpid(m_pid, &Status, 0);
        m_reaped = true;
        m_status = Status;
    }
    return m_status;
}
