#include "ThreadTestSupport.h"
#include "TestSupport.h"
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TRunResult
{
    bool ended = false;
    bool exitedNormally = false;
    int exitCode = -1;
    std::string out;
};

// Runs the helper program with a bound, reading its standard output. A plain fork and exec:
// the child only execs, which ThreadSanitizer follows (QProcess's own spawning confuses it).
TRunResult RunHelper(const char *Mode)
{
    TRunResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execl(XS_SHUTDOWN_HELPER, XS_SHUTDOWN_HELPER, Mode, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    const auto deadline = std::chrono::steady_clock::now() + kGenerous;
    for (;;) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, 100) > 0) {
            char buffer[256];
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0)
                break; // end of output: the program is ending
            result.out.append(buffer, size_t(n));
        }
        if (std::chrono::steady_clock::now() > deadline)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return result;
        }
        usleep(10000);
    }
    result.ended = true;
    result.exitedNormally = WIFEXITED(status);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace

// The program must end although its workers wait for the UI thread: every call either ran or
// was refused as stopping, and each worker was refused once (that is how it ended).
TEST(Shutdown, EndsTheProgramWhileWorkersWaitInSynchronousCalls)
{
    const int workers = 5;
    for (const char *mode : {"quit", "return"}) {
        const TRunResult run = RunHelper(mode);
        ASSERT_TRUE(run.ended) << mode << ": the program did not end";
        EXPECT_TRUE(run.exitedNormally) << mode;
        EXPECT_EQ(run.exitCode, 0) << mode;
        const auto m = QRegularExpression(QStringLiteral("attempts=(\\d+) ran=(\\d+) refused=(\\d+)"))
                           .match(QString::fromStdString(run.out));
        ASSERT_TRUE(m.hasMatch()) << mode << ": " << run.out;
        const int attempts = m.captured(1).toInt(), ran = m.captured(2).toInt(), refused = m.captured(3).toInt();
        EXPECT_EQ(attempts, ran + refused) << mode;
        EXPECT_EQ(refused, workers) << mode;
        if (std::string(mode) == "quit")
            EXPECT_GE(ran, workers) << "the event loop served the waiting calls before quitting";
        else
            EXPECT_EQ(ran, 0);
    }
}
