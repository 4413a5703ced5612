#pragma once
// How often the paint engine's worker threads ran: Qt's raster engine hands the spans of a large
// fill to the threads of its GUI thread pool ("Thread (pooled)"), which sleep between tasks. The
// count is the sum of their voluntary context switches (each task they take ends in one when they
// go back to sleep) plus the threads that appeared since the last count; a drawing that hands
// nothing over leaves it unchanged. A count starts once every pool thread sleeps, so that the
// last tasks of a drawing before it (a thread going back to sleep) are not counted. Linux only
// (it reads /proc/self/task).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <thread>

class TGuiPoolWakeups
{
public:
    TGuiPoolWakeups() : m_start(Quiet()) {}

    // Wake-ups since construction or the last Restart. A thread that retired meanwhile takes
    // its count with it: each thread is counted against its own start.
    long Count() const
    {
        long count = 0;
        const QHash<QString, long> now = Read();
        for (auto t = now.begin(); t != now.end(); ++t)
            count += m_start.contains(t.key()) ? t.value() - m_start.value(t.key()) : t.value() + 1;
        return count;
    }
    void Restart() { m_start = Quiet(); }

private:
    // The counts once every pool thread sleeps (within 10 s).
    static QHash<QString, long> Quiet()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!AllAsleep() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Read();
    }

    // The /proc folders of the pool's threads, by thread id.
    static QStringList PoolThreads()
    {
        QStringList threads;
        const QString tasks = QStringLiteral("/proc/self/task/");
        for (const QString &t : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks + t + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)"))
                threads << t;
        }
        return threads;
    }

    static bool AllAsleep()
    {
        const QString tasks = QStringLiteral("/proc/self/task/");
        for (const QString &t : PoolThreads()) {
            QFile stat(tasks + t + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // The state follows the parenthesised name.
            const QByteArray line = stat.readAll();
            const qsizetype at = line.lastIndexOf(") ");
            if (at >= 0 && at + 2 < line.size() && line.at(at + 2) != 'S')
                return false;
        }
        return true;
    }

    // Voluntary context switches of each pool thread, by thread id.
    static QHash<QString, long> Read()
    {
        QHash<QString, long> threads;
        const QString tasks = QStringLiteral("/proc/self/task/");
        for (const QString &t : PoolThreads()) {
            QFile status(tasks + t + QStringLiteral("/status"));
            if (!status.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:"))
                    threads.insert(t, line.mid(24).trimmed().toLong());
        }
        return threads;
    }

    QHash<QString, long> m_start;
};
