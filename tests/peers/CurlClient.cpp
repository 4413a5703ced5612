#include "CurlClient.h"
#include "PeerProcess.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QTimer>
#include <chrono>

CurlRun RunCurl(const QStringList &Arguments, int TimeoutMs)
{
    CurlRun Run;
    PeerProcess Curl(QStringLiteral("curl"), QStringList{QStringLiteral("-s"), QStringLiteral("-S")} + Arguments, {}, true);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (Curl.Running() && std::chrono::steady_clock::now() < Deadline) {
        // Serve the UI thread's queue between looks, blocked in an event loop for a few ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        Curl.ReadStdout(0);
        QEventLoop Loop;
        QTimer::singleShot(3, &Loop, &QEventLoop::quit);
        Loop.exec();
    }
    if (!Curl.Running())
        Run.ExitCode = Curl.ExitCode();
    Run.Output = Curl.ReadStdout(0);
    return Run;
}

namespace {

// Each head of the output ("-i" prints the head of every reply, 100 Continue included) and where
// the last one ends.
QList<QByteArray> Heads(const QByteArray &Output, qsizetype &BodyStart)
{
    QList<QByteArray> List;
    qsizetype At = 0;
    BodyStart = 0;
    while (Output.mid(At, 5) == "HTTP/") {
        const qsizetype End = Output.indexOf("\r\n\r\n", At);
        if (End < 0)
            break;
        List.append(Output.mid(At, End - At));
        At = End + 4;
        BodyStart = At;
    }
    return List;
}

} // namespace

int CurlStatus(const QByteArray &Output)
{
    qsizetype Body = 0;
    QList<QByteArray> List = Heads(Output, Body);
    // A 100 Continue is not the reply.
    while (List.size() > 1 && List.first().split(' ').value(1) == "100")
        List.removeFirst();
    return List.isEmpty() ? 0 : List.first().split(' ').value(1).toInt();
}

QByteArray CurlBody(const QByteArray &Output)
{
    qsizetype Body = 0;
    Heads(Output, Body);
    return Output.mid(Body);
}

QByteArray CurlHeader(const QByteArray &Output, const QByteArray &Name)
{
    qsizetype Body = 0;
    const QList<QByteArray> List = Heads(Output, Body);
    if (List.isEmpty())
        return {};
    for (const QByteArray &Line : List.last().split('\n')) {
        const qsizetype Colon = Line.indexOf(':');
        if (Colon > 0 && Line.left(Colon).trimmed().compare(Name, Qt::CaseInsensitive) == 0)
            return Line.mid(Colon + 1).trimmed();
    }
    return {};
}
