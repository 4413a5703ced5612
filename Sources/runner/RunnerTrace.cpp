/*
 * Appends trace lines to a file named by the environment and forwards new alarm lines into it.
 * WatchAlarm wraps an alarm's handler; each call compares the alarm's history with the last one
 * seen and writes the difference through NewLines and Write. Lines already in the history when the
 * watch begins are not written.
 */
#include "RunnerTrace.h"
#include "XAlarm.h"
#include "XLangEvent.h"
#include "XScheme.h"

#include <QFile>
#include <QtGlobal>
#include <algorithm>

std::shared_ptr<TRunnerTrace> TRunnerTrace::FromEnvironment()
{
    const QString FileName = qEnvironmentVariable(EnvironmentVariable);
    if (FileName.isEmpty())
        return nullptr;
    std::FILE *File = std::fopen(QFile::encodeName(FileName).constData(), "a");
    if (!File) {
        qWarning("runner: cannot open the trace file %s", qPrintable(FileName));
        return nullptr;
    }
    return std::make_shared<TRunnerTrace>(File);
}

TRunnerTrace::TRunnerTrace(std::FILE *File) : m_file(File) {}

TRunnerTrace::~TRunnerTrace()
{
    if (m_file)
        std::fclose(m_file);
}

void TRunnerTrace::Write(const QString &Line)
{
    // The line break is part of the same write under the lock, so lines from different threads
    // cannot mix.
    const QByteArray Bytes = Line.toUtf8() + '\n';
    std::lock_guard guard(m_lock);
    std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), m_file);
    std::fflush(m_file);
}

QStringList TRunnerTrace::NewLines(const QStringList &Before, const QStringList &Now)
{
    // The longest end of Before that starts Now is what both windows share.
    for (qsizetype Shared = std::min(Before.size(), Now.size()); Shared > 0; --Shared) {
        // With Before a, b, c and Now b, c, d, a shared length of 3 fails and 2 matches, leaving
        // d. With nothing shared, Now is returned whole.
        if (std::equal(Before.end() - Shared, Before.end(), Now.begin()))
            return Now.mid(Shared);
    }
    return Now;
}

void TRunnerTrace::WatchScheme(TXScheme *Scheme)
{
    if (!Scheme)
        return;
    WatchAlarm(Scheme->AlarmInfo());
    if (Scheme->AlarmError() != Scheme->AlarmInfo())
        WatchAlarm(Scheme->AlarmError());
}

void TRunnerTrace::WatchAlarm(TXAlarm *Alarm)
{
    if (!Alarm)
        return;
    struct TSeen
    {
        std::mutex Lock;
        QStringList Lines;
    };
    auto Seen = std::make_shared<TSeen>();
    Seen->Lines = Alarm->History();
    const TXLangEvent Previous = Alarm->OnAlarm();
    const QString Name = Alarm->Name();
    // A weak pointer, since the handler stays with the alarm and must not keep the file open; once
    // the trace is gone only the previous handler runs.
    std::weak_ptr<TRunnerTrace> Weak = weak_from_this();
    Alarm->SetOnAlarm(TXLangEvent(Alarm, [Alarm, Name, Seen, Weak, Previous] {
        // The history is read under the alarm's lock; lines from several threads at once are
        // each written once, in the alarm's own order.
        if (auto Trace = Weak.lock()) {
            std::lock_guard guard(Seen->Lock);
            const QStringList Now = Alarm->History();
            for (const QString &Line : NewLines(Seen->Lines, Now))
                Trace->Write(QStringLiteral("alarm ") + Name + QLatin1Char(' ') + Line.trimmed());
            Seen->Lines = Now;
        }
        Previous.Fire();
    }, Previous.MethodName()));
}
