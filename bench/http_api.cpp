// API method calls per second of our web server against Node.js answering the same 16-byte body
// from its http module, both with a new connection per request ("Connection: close", as API
// replies close) from eight client threads on loopback. The method is a scripted one: every
// request gets a fresh copy of the method with its script, which writes the reply. Debian's
// lighttpd serving the body as a file is a second line.
//
// The client is checked against wrk: both fetch lighttpd's file with the same eight connections,
// and ours must get at least 80 % of what wrk gets (client_check=<ours/wrk>), or the benchmark
// fails. Everything is measured in turns (ours, Node.js, lighttpd, lighttpd with wrk; twice), the
// better run of each counts, and every reply's status and body are checked (wrk's: no error and
// no status outside 2xx). A last run of ours from one client thread gives the time of one call.
// Usage: bench_http_api [N] (requests per run, default 20000). Last line: ratio=<ours/Node.js>
// (higher is better for us).
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "DataSourceRegistration.h"
#include "GlobalDataModule.h"
#include "HttpBench.h"
#include "LogicRegistration.h"
#include "NetworkRegistration.h"
#include "PeerProcess.h"
#include "PeerSocket.h"
#include "ProgramMode.h"
#include "UiRegistration.h"
#include "XEventCommad.h"
#include "XHTTPApiMethod.h"
#include "XHTTPServer.h"
#include "XValue.h"
#include "XScript.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace HttpBench;
const std::string Reply = "pong-0123456789a"; // 16 bytes: Node.js's body, the file lighttpd serves

// Node.js answering every request with Reply on a free loopback port (Port); null (and a line on
// stderr) when it does not start.
std::unique_ptr<PeerProcess> StartNode(uint16_t &Port)
{
    ::close(PeerSocket::ListenLoopback(Port));
    const QString Script = QStringLiteral("require('http').createServer((q, s) => s.end('%1')).listen(%2, '127.0.0.1')")
                               .arg(QString::fromStdString(Reply))
                               .arg(Port);
    auto Node = std::make_unique<PeerProcess>(QStringLiteral("node"), QStringList{QStringLiteral("-e"), Script});
    if (!ServeUntil([&] { return Listening(Port) || !Node->Running(); }, std::chrono::seconds(30)) || !Node->Running()) {
        std::fprintf(stderr, "node did not start\n");
        return nullptr;
    }
    return Node;
}

// wrk's requests per second for Path on Port over the client threads' number of connections, a
// new connection per request, for Seconds; 0 (and a line on stderr) when wrk failed or saw an
// error or a status outside 2xx.
double WrkRate(uint16_t Port, const std::string &Path, int Seconds)
{
    PeerProcess Wrk(QStringLiteral("wrk"),
                    {QStringLiteral("-t4"), QStringLiteral("-c%1").arg(Threads), QStringLiteral("-d%1s").arg(Seconds),
                     QStringLiteral("-H"), QStringLiteral("Connection: close"),
                     QStringLiteral("http://127.0.0.1:%1%2").arg(Port).arg(QString::fromStdString(Path))},
                    {}, true);
    Wrk.WaitForFinished((Seconds + 30) * 1000);
    const QByteArray Out = Wrk.ReadStdout();
    const QString Text = QString::fromUtf8(Out);
    const QRegularExpressionMatch Rate = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(Text);
    if (Wrk.ExitCode() != 0 || !Rate.hasMatch() || Text.contains(QLatin1String("Socket errors"))
        || Text.contains(QLatin1String("Non-2xx"))) {
        std::fprintf(stderr, "wrk failed:\n%s\n", Out.constData());
        return 0;
    }
    return Rate.captured(1).toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication App(argc, argv);
    const int N = argc > 1 ? std::max(Threads, std::atoi(argv[1])) : 20000;
    StartAsTheRunner();

    QTemporaryDir Dir;
    QDir(Dir.path()).mkpath(QStringLiteral("Html"));
    {
        QFile F(Dir.filePath(QStringLiteral("Html/ping")));
        F.open(QIODevice::WriteOnly);
        F.write(QByteArray::fromStdString(Reply));
    }
    SetProjectFolder(Dir.path() + QLatin1Char('/'));

    TComponent Owner;
    auto *Server = new TXHTTPServer(&Owner);
    Server->SetName(QStringLiteral("HTTPServer1"));
    Server->SetServerPort(0);
    auto *Ping = new TXHTTPApiMethod(&Owner);
    Ping->SetName(QStringLiteral("Ping"));
    Ping->SetAPIMethod(QStringLiteral("ping"));
    Ping->SetParent(Server);
    auto *Script = new TXScript(&Owner);
    Script->SetName(QStringLiteral("PingScript"));
    Script->SetScriptCode(QStringLiteral("begin Ping.Value := '%1'; end.").arg(QString::fromStdString(Reply)));
    Script->SetParent(Ping);
    auto *Ref = new TXObjectRef(&Owner);
    Ref->SetName(QStringLiteral("PingRef"));
    Ref->SetRefObject(Ping);
    Ref->SetParent(Script);
    auto *Command = new TXEventCommad(&Owner);
    Command->SetName(QStringLiteral("PingCommand"));
    Command->SetRefObject(Script);
    Command->SetRefCommand(QStringLiteral("Run"));
    Command->SetParent(Ping);
    Server->IRConnect();
    if (!Server->Active()) {
        std::fprintf(stderr, "our server did not start\n");
        return 1;
    }
    const uint16_t Ours = Server->ListeningPort();

    uint16_t NodePort = 0;
    const std::unique_ptr<PeerProcess> Node = StartNode(NodePort);
    uint16_t LighttpdPort = 0;
    const std::unique_ptr<PeerProcess> Lighttpd =
        StartLighttpd(Dir.path(), Dir.filePath(QStringLiteral("Html")),
                      QStringLiteral("mimetype.assign = (\"\" => \"text/html\")\n"), LighttpdPort);
    if (!Node || !Lighttpd)
        return 1;

    RateConnections(Ours, "/ping/x", N / 10, Reply);
    RateConnections(NodePort, "/ping", N / 10, Reply);
    RateConnections(LighttpdPort, "/ping", N / 10, Reply);
    double OursBest = 0, NodeBest = 0, LighttpdBest = 0, WrkBest = 0;
    for (int Turn = 0; Turn < 2; ++Turn) {
        OursBest = std::max(OursBest, RateConnections(Ours, "/ping/x", N, Reply));
        NodeBest = std::max(NodeBest, RateConnections(NodePort, "/ping", N, Reply));
        LighttpdBest = std::max(LighttpdBest, RateConnections(LighttpdPort, "/ping", N, Reply));
        const double Wrk = WrkRate(LighttpdPort, "/ping", 2);
        if (Wrk <= 0)
            return 1;
        WrkBest = std::max(WrkBest, Wrk);
    }
    // One client, one call at a time: the time a single call takes.
    const double OneClient = RateConnections(Ours, "/ping/x", N / 10, Reply, 1, 1);
    Server->IRClose();
    const double ClientCheck = LighttpdBest / WrkBest;
    std::printf("requests: %d per run, a connection each, %d connections at a time\n", N, Threads);
    std::printf("ours (scripted API method): %.0f calls/s; one client alone: %.0f calls/s\n", OursBest, OneClient);
    std::printf("Node.js (http module):      %.0f calls/s\n", NodeBest);
    std::printf("lighttpd (16-byte file):    %.0f requests/s; wrk got %.0f requests/s\n", LighttpdBest, WrkBest);
    std::printf("client_check=%.2f\n", ClientCheck);
    if (ClientCheck < 0.80) {
        std::fprintf(stderr, "the benchmark's client gets less than 80 %% of what wrk gets: its figures are not the servers'\n");
        return 1;
    }
    std::printf("ratio=%.2f\n", OursBest / NodeBest);
    return 0;
}
