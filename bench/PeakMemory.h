#pragma once
// The peak resident memory of the benchmark's own process, for a figure of one side's run: reset
// it, run the side, read it.
#include <QByteArray>
#include <QFile>

// The peak becomes the memory resident now (Linux: "5" to /proc/self/clear_refs).
inline void ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The peak resident memory (VmHWM) in MB; -1 when unknown.
inline double PeakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}
