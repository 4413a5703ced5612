// API method calls per second of our web server against Debian's lighttpd serving a 16-byte file,
// both with a new connection per request ("Connection: close", as API replies close) from eight
// client threads on loopback. The method is a scripted one: every request gets a fresh copy of the
// method with its script, which writes the reply. The two are measured in turns (ours, lighttpd,
// ours, lighttpd), the better run of each counts, and every reply's status and body are checked.
// A last run of ours from one client thread gives the time of a single call.
// Usage: bench_http_api [N] (requests per run, default 4000). Last line: ratio=<ours/lighttpd>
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
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace HttpBench;
const std::string Reply = "pong-0123456789a"; // 16 bytes, the file lighttpd serves

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication App(argc, argv);
    const int N = argc > 1 ? std::max(Threads, std::atoi(argv[1])) : 4000;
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

    uint16_t Theirs = 0;
    const std::unique_ptr<PeerProcess> Lighttpd =
        StartLighttpd(Dir.path(), Dir.filePath(QStringLiteral("Html")),
                      QStringLiteral("mimetype.assign = (\"\" => \"text/html\")\n"), Theirs);
    if (!Lighttpd)
        return 1;

    const std::vector<std::string> Close{"Connection: close\r\n"};
    Rate(Ours, "/ping/x", N / 10, false, Close, Reply);
    Rate(Theirs, "/ping", N / 10, false, Close, Reply);
    double OursBest = 0, TheirsBest = 0;
    for (int Turn = 0; Turn < 2; ++Turn) {
        OursBest = std::max(OursBest, Rate(Ours, "/ping/x", N, false, Close, Reply));
        TheirsBest = std::max(TheirsBest, Rate(Theirs, "/ping", N, false, Close, Reply));
    }
    // One client, one call at a time: the time a single call takes.
    const double OneClient = Rate(Ours, "/ping/x", N / 4, false, Close, Reply, 1);
    Server->IRClose();
    Lighttpd->Kill();
    std::printf("requests: %d per run, a connection each, %d client threads\n", N, Threads);
    std::printf("ours (scripted API method): %.0f calls/s; one client alone: %.0f calls/s\n", OursBest, OneClient);
    std::printf("lighttpd (16-byte file):    %.0f requests/s\n", TheirsBest);
    std::printf("ratio=%.2f\n", OursBest / TheirsBest);
    return 0;
}
