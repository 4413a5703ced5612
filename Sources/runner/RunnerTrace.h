#pragma once
// The runner's trace: when the environment variable QUILLO_TRACE names a file, the start
// window's steps and every line that reaches the loaded scheme's alarms are appended to that
// file as they happen, one per line, so that a runner can be followed from outside (service
// scripts, tests). Without the variable nothing is written.
//
// Write is safe on any thread (alarm lines arrive from polling threads and tasks).
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <cstdio>

class TXAlarm;
class TXScheme;

class TRunnerTrace : public std::enable_shared_from_this<TRunnerTrace>
{
public:
    static constexpr const char *EnvironmentVariable = "QUILLO_TRACE";

    // The trace the environment asks for; nullptr when it asks for none or the file cannot be
    // opened (a warning says so).
    static std::shared_ptr<TRunnerTrace> FromEnvironment();

    explicit TRunnerTrace(std::FILE *File);
    ~TRunnerTrace();
    TRunnerTrace(const TRunnerTrace &) = delete;
    TRunnerTrace &operator=(const TRunnerTrace &) = delete;

    // Appends Line and flushes it.
    void Write(const QString &Line);
    // Follows the scheme's information and error alarms: each new history line is written as
    // "alarm <alarm name> <line>". The alarm's own OnAlarm handler keeps running after ours; an
    // event command that rebinds OnAlarm at run start ends the following.
    void WatchScheme(TXScheme *Scheme);
    void WatchAlarm(TXAlarm *Alarm);

    // The lines of Now that are not in Before, where Now is Before's sliding window moved on
    // (lines dropped at the front, new lines added at the end).
    static QStringList NewLines(const QStringList &Before, const QStringList &Now);

private:
    std::mutex m_lock;
    std::FILE *m_file;
};
