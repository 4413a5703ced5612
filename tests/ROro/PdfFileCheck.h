#pragma once
// Written PDF files checked with the tools: saved into a folder and passed through qpdf --check
// (clean, no warnings), and the output of poppler's and qpdf's readers.
#include "ToolRun.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Saves the bytes as Name in the folder, checks them with qpdf and answers the path.
inline QString SaveCheckedPdf(const QTemporaryDir &Dir, const QByteArray &Bytes, const QString &Name)
{
    const QString path = Dir.filePath(Name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    file.close();
    const ToolRun check = Execute(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_FALSE(check.Output.contains(QStringLiteral("WARNING"))) << check.Output.toStdString();
    return path;
}

// The output of a tool that must succeed.
inline QString ToolOutput(const QString &Program, const QStringList &Arguments)
{
    const ToolRun run = Execute(Program, Arguments);
    EXPECT_EQ(run.ExitCode, 0) << Program.toStdString() << ": " << run.Output.toStdString();
    return run.Output;
}
