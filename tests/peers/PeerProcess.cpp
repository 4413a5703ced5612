/*
 * Starts a child program with posix_spawnp and follows it through m_pid, which is -1 whenever
 * there is no child left to collect. Collect is where an ended child is reaped: Running calls it
 * without blocking, Kill calls it blocking, and WaitForFinished and the destructor reach it
 * through those two. Kept output flows through a non-blocking pipe into m_output, which ReadStdout
 * fills and returns.
 */
#include "PeerProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

PeerProcess::PeerProcess(const QString &Program, const QStringList &Arguments, const QString &StdinFile,
                         bool KeepStdout)
{
    // argv holds bare pointers into these arrays, so texts must be complete before the pointers
    // are taken and must live until the spawn call returns.
    std::vector<QByteArray> texts{Program.toLocal8Bit()};
    for (const QString &argument : Arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray input = StdinFile.isEmpty() ? QByteArrayLiteral("/dev/null") : StdinFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 0, input.constData(), O_RDONLY, 0);
    int pipeFds[2] = {-1, -1};
    if (KeepStdout) {
        // Both ends close in the child at exec; the dup2 copy at descriptor 1 does not carry the
        // flag, so the child keeps just that one.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (KeepStdout) {
        ::close(pipeFds[1]);
        m_stdout = pipeFds[0];
        ::fcntl(m_stdout, F_SETFL, O_NONBLOCK);
    }
    if (rc != 0) {
        // posix_spawnp returns its error number and may leave the pid undefined, so the pid is
        // reset.
        m_pid = -1;
        throw std::runtime_error("cannot start " + Program.toStdString());
    }
}

PeerProcess::~PeerProcess()
{
    Kill();
    if (m_stdout >= 0)
        ::close(m_stdout);
}

void PeerProcess::Collect(bool Block)
{
    if (m_pid < 0)
        return;
    int status = 0;
    // With WNOHANG the result is 0 while the child still runs, and m_pid stays as it is.
    const pid_t rc = ::waitpid(m_pid, &status, Block ? 0 : WNOHANG);
    if (rc == m_pid) {
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Once the child is reaped the system may reuse its number, so it must not be signalled
        // again.
        m_pid = -1;
    }
}

bool PeerProcess::Running()
{
    Collect(false);
    return m_pid >= 0;
}

bool PeerProcess::WaitForFinished(int Ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (Running()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Keep the pipe drained, so a talkative program never blocks on a full pipe.
        ReadStdout(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void PeerProcess::Kill()
{
    if (m_pid < 0)
        return;
    ::kill(m_pid, SIGKILL);
    // SIGKILL also ends a child frozen by SIGSTOP, so this wait does not hang on a paused one.
    Collect(true);
}

QByteArray PeerProcess::ReadStdout(int Ms)
{
    if (m_stdout < 0)
        return m_output;
    pollfd p{m_stdout, POLLIN, 0};
    if (Ms > 0)
        ::poll(&p, 1, Ms);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
        if (n > 0) {
            m_output.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // An empty pipe (EAGAIN) or its end stops the loop; the caller gets everything collected
        // since the start, not just the new part.
        break;
    }
    return m_output;
}

void PeerProcess::Signal(int Number)
{
    if (m_pid > 0)
        ::kill(m_pid, Number);
}
