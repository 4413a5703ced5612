// Requests per second of our web server against Debian's lighttpd, both serving one 4 KiB file of
// one folder on loopback to eight client threads with a kept-alive connection each; the two are
// measured in turns (ours, lighttpd, ours, lighttpd) and the better run of each counts. It also
// prints the rate of API method calls (a fresh copy of the method per request; the connection
// closes after each reply, as API replies do).
// Usage: bench_http_server [N] (requests per file run, default 40000). Last line:
// ratio=<ours/lighttpd> for the file (higher is better for us).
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
#include "XHTTPApiMethod.h"
#include "XHTTPServer.h"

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
constexpr int FileBytes = 4096;

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication App(argc, argv);
    const int N = argc > 1 ? std::max(Threads, std::atoi(argv[1])) : 40000;
    StartAsTheRunner();

    QTemporaryDir Dir;
    QDir(Dir.path()).mkpath(QStringLiteral("Html"));
    {
        QFile F(Dir.filePath(QStringLiteral("Html/f.bin")));
        F.open(QIODevice::WriteOnly);
        F.write(QByteArray(FileBytes, 'x'));
    }
    SetProjectFolder(Dir.path() + QLatin1Char('/'));

    TComponent Owner;
    auto *Server = new TXHTTPServer(&Owner);
    Server->SetName(QStringLiteral("HTTPServer1"));
    Server->SetServerPort(0);
    Server->SetHTMLFolder(QStringLiteral("Html"));
    auto *Method = new TXHTTPApiMethod(&Owner);
    Method->SetName(QStringLiteral("HTTPApiMethod1"));
    Method->SetAPIMethod(QStringLiteral("api"));
    Method->SetParent(Server);
    Server->IRConnect();
    if (!Server->Active()) {
        std::fprintf(stderr, "our server did not start\n");
        return 1;
    }
    const uint16_t Ours = Server->ListeningPort();

    uint16_t Theirs = 0;
    const std::unique_ptr<PeerProcess> Lighttpd =
        StartLighttpd(Dir.path(), Dir.filePath(QStringLiteral("Html")),
                      QStringLiteral("server.max-keep-alive-requests = 1000000\n"
                                    "server.max-keep-alive-idle = 60\n"
                                    "mimetype.assign = (\".bin\" => \"application/octet-stream\")\n"), Theirs);
    if (!Lighttpd)
        return 1;

    // A warm-up of each, then the turns.
    Rate(Ours, "/f.bin", N / 10, true);
    Rate(Theirs, "/f.bin", N / 10, true);
    double OursBest = 0, TheirsBest = 0;
    for (int Turn = 0; Turn < 2; ++Turn) {
        OursBest = std::max(OursBest, Rate(Ours, "/f.bin", N, true));
        TheirsBest = std::max(TheirsBest, Rate(Theirs, "/f.bin", N, true));
    }
    const int Calls = std::max(Threads, N / 20);
    const double Api = Rate(Ours, "/api/x", Calls, false);

    Server->IRClose();
    Lighttpd->Kill();
    std::printf("file requests: %d of %d bytes, %d kept-alive client threads\n", N, FileBytes, Threads);
    std::printf("ours:     %.0f requests/s\n", OursBest);
    std::printf("lighttpd: %.0f requests/s\n", TheirsBest);
    std::printf("API method calls (a connection each): %d, %.0f calls/s\n", Calls, Api);
    std::printf("ratio=%.2f\n", OursBest / TheirsBest);
    return 0;
}
