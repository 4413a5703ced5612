#pragma once
// Runs one of the PDF tools the tests check files with (qpdf, poppler's utilities) and collects
// its exit code and its merged output; -1 when it does not start or end in time.
#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolRun
{
    int ExitCode = -1;
    QString Output;
};

inline ToolRun Execute(const QString &Program, const QStringList &Arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Program, Arguments);
    ToolRun run;
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000))
        return run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Output = QString::fromLocal8Bit(process.readAll());
    return run;
}
