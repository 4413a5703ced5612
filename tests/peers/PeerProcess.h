#pragma once
// A child program that a test or benchmark starts and stops: a broker, a command-line client.
// Started with posix_spawn, not QProcess: a thread-sanitised process that forks and runs code in
// the child before exec leaves the sanitizer with a wrong picture of every thread. Standard input
// comes from a file (or nothing), standard output can be kept, standard error is dropped.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

class PeerProcess
{
public:
    // Throws std::runtime_error when the program cannot be started.
    PeerProcess(const QString &Program, const QStringList &Arguments, const QString &StdinFile = {},
                bool KeepStdout = false);
    // Kills the program if it still runs and collects it.
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    bool Running();
    // Waits up to Ms for the program to end; true when it has.
    bool WaitForFinished(int Ms);
    // The exit code once it ended normally; -1 otherwise.
    int ExitCode() const { return m_exitCode; }
    void Kill();
    // Sends a signal (SIGSTOP, SIGCONT) to the running program.
    void Signal(int Number);
    // What the program wrote to its standard output so far (KeepStdout), waiting up to Ms for
    // something new.
    QByteArray ReadStdout(int Ms = 0);

private:
    void Collect(bool Block);

    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_exitCode = -1;
    QByteArray m_output;
};
