#pragma once
// Runs one of the tools the tests check files with (qpdf, poppler's utilities, Preflight, zbar)
// and collects its exit code and its merged output; -1 when it does not start or end in time.
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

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

// A tool the tests need and the package that brings it: a missing one fails the test that wanted
// it, naming the package, rather than letting the check pass unseen.
inline bool HavePeer(const QString &Path, const char *Package)
{
    if (QFileInfo(Path).isAbsolute() ? QFileInfo::exists(Path) : !QStandardPaths::findExecutable(Path).isEmpty())
        return true;
    ADD_FAILURE() << Path.toStdString() << " is missing: install the package " << Package << " (scripts/setup)";
    return false;
}

// PDFBox's Preflight on a file: Valid when it exits 0 and calls the file a valid PDF/A-1b file;
// Output holds its findings otherwise.
struct PreflightVerdict
{
    bool Valid = false;
    QString Output;
};

inline PreflightVerdict Preflight(const QString &Pdf)
{
    PreflightVerdict verdict;
    const QString jars = QStringLiteral("/usr/share/java/");
    const struct
    {
        const char *Jar, *Package;
    } classPath[] = {{"preflight.jar", "libpdfbox2-java"},     {"pdfbox2.jar", "libpdfbox2-java"},
                     {"fontbox2.jar", "libpdfbox2-java"},      {"xmpbox.jar", "libpdfbox2-java"},
                     {"commons-logging.jar", "libcommons-logging-java"},
                     {"javax.activation.jar", "libactivation-java"}, {"jaxb-api.jar", "libjaxb-api-java"}};
    QStringList path;
    bool complete = HavePeer(QStringLiteral("java"), "default-jre-headless");
    for (const auto &entry : classPath) {
        path << jars + QLatin1String(entry.Jar);
        complete = HavePeer(path.last(), entry.Package) && complete;
    }
    if (!complete)
        return verdict;
    const ToolRun run = Execute(QStringLiteral("java"), {QStringLiteral("-cp"), path.join(QLatin1Char(':')),
                                                         QStringLiteral("org.apache.pdfbox.preflight.Validator_A1b"), Pdf});
    verdict.Output = run.Output;
    verdict.Valid = run.ExitCode == 0 && run.Output.contains(QStringLiteral("is a valid PDF/A-1b file"));
    return verdict;
}

// The texts zbar reads from the codes of a picture, one per code, in its order; empty when it
// finds none.
inline QStringList ReadCodes(const QString &Png)
{
    if (!HavePeer(QStringLiteral("zbarimg"), "zbar-tools"))
        return {};
    QProcess process;
    process.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), Png});
    if (!process.waitForFinished(120000))
        return {};
    // One code per line; a text of several lines does not occur in the tests.
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
