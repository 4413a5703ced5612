#pragma once
// The resident memory of the benchmark's own process: its peak, for a figure of one side's run
// (reset it, run the side, read it), and what it is now.
#include <QByteArray>
#include <QFile>

// The peak becomes the memory resident now (Linux: "5" to /proc/self/clear_refs).
inline void ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A figure of /proc/self/status in KiB (Key: "VmHWM:", "VmRSS:"); -1 when unknown.
inline long StatusKiB(const char *Key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(Key))
            return line.mid(qsizetype(qstrlen(Key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The peak resident memory (VmHWM) in MB; -1 when unknown.
inline double PeakMemoryMB()
{
    const long kib = StatusKiB("VmHWM:");
    return kib < 0 ? -1 : kib / 1024.0;
}

// The resident memory now, in KiB; -1 when unknown.
inline long ResidentKiB()
{
    return StatusKiB("VmRSS:");
}
