#pragma once
// Helpers of the web server benchmarks: kept-alive HTTP/1.1 clients on raw sockets, several
// threads at once, while the main (UI) thread serves the synchronous calls of the server.
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "DataSourceRegistration.h"
#include "Dispatcher.h"
#include "GlobalDataModule.h"
#include "LogicRegistration.h"
#include "NetworkRegistration.h"
#include "PeerProcess.h"
#include "PeerSocket.h"
#include "ProgramMode.h"
#include "UiRegistration.h"

#include <QFile>
#include <QString>
#include <memory>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace HttpBench {

using Clock = std::chrono::steady_clock;
inline constexpr int Threads = 8;

// The registrations the web server needs, made as the runner makes them, and the runner's data
// module: containers show its pictures, in every request's copy too.
inline void StartAsTheRunner()
{
    SetProgramMode(TProgramMode::pmRunner);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterLogicClasses();
    RegisterDataSourceClasses();
    RegisterNetworkClasses();
    CreateGlobalDataModule();
}

// Serves the UI thread's queued calls until Done, or gives up after Bound.
inline bool ServeUntil(const std::function<bool()> &Done, std::chrono::seconds Bound = std::chrono::seconds(300))
{
    const auto Deadline = Clock::now() + Bound;
    while (!Done()) {
        if (Clock::now() > Deadline)
            return false;
        TDispatcher::WaitServing([] { return TDispatcher::PendingCalls() > 0; }, std::chrono::milliseconds(1));
        TDispatcher::ServePending();
    }
    return true;
}

inline int Connect(uint16_t Port)
{
    const int Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = htons(Port);
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(Fd, reinterpret_cast<sockaddr *>(&A), sizeof A) != 0) {
        ::close(Fd);
        return -1;
    }
    const int One = 1;
    ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
    return Fd;
}

inline bool Listening(uint16_t Port)
{
    const int Fd = Connect(Port);
    if (Fd < 0)
        return false;
    ::close(Fd);
    return true;
}

// One request on Fd and its whole reply (Buffer keeps what came after it); false when the
// connection failed, the status is not 200, or the body is not Body (when Body is not empty).
inline bool Exchange(int Fd, const std::string &Request, std::string &Buffer, const std::string &Body = {})
{
    if (!PeerSocket::WriteAll(Fd, reinterpret_cast<const uint8_t *>(Request.data()), int(Request.size())))
        return false;
    size_t HeadEnd;
    char Chunk[16384];
    while ((HeadEnd = Buffer.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t N = ::recv(Fd, Chunk, sizeof Chunk, 0);
        if (N <= 0)
            return false;
        Buffer.append(Chunk, size_t(N));
    }
    const bool Ok = Buffer.compare(9, 3, "200") == 0;
    const size_t LengthAt = Buffer.find("Content-Length: ");
    if (LengthAt == std::string::npos || LengthAt > HeadEnd)
        return false;
    const size_t Total = HeadEnd + 4 + size_t(std::atol(Buffer.c_str() + LengthAt + 16));
    while (Buffer.size() < Total) {
        const ssize_t N = ::recv(Fd, Chunk, sizeof Chunk, 0);
        if (N <= 0)
            return false;
        Buffer.append(Chunk, size_t(N));
    }
    const bool Right = Body.empty() || Buffer.compare(HeadEnd + 4, Total - HeadEnd - 4, Body) == 0;
    Buffer.erase(0, Total);
    return Ok && Right;
}

// Requests per second of Count GETs of Path spread over the client threads, thread T adding the
// header lines Headers[T % size] (none when empty); a new connection per request when KeepAlive
// is false; every reply's body is Body when that is not empty. Exits the program when a request
// fails. ClientThreads replaces the usual eight.
inline double Rate(uint16_t Port, const std::string &Path, int Count, bool KeepAlive,
                   const std::vector<std::string> &Headers = {}, const std::string &Body = {},
                   int ClientThreads = Threads)
{
    const int Threads = ClientThreads;
    std::atomic<int> Failures{0};
    std::atomic<int> Finished{0};
    const auto Start = Clock::now();
    std::vector<std::thread> Clients;
    for (int T = 0; T < Threads; ++T)
        Clients.emplace_back([&, T] {
            const int Mine = Count / Threads + (T < Count % Threads ? 1 : 0);
            const std::string Request = "GET " + Path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                        + (Headers.empty() ? std::string() : Headers[T % Headers.size()]) + "\r\n";
            int Fd = -1;
            std::string Buffer;
            for (int I = 0; I < Mine; ++I) {
                if (Fd < 0) {
                    Fd = Connect(Port);
                    Buffer.clear();
                }
                if (Fd < 0 || !Exchange(Fd, Request, Buffer, Body)) {
                    Failures.fetch_add(1);
                    if (Fd >= 0)
                        ::close(Fd);
                    Fd = -1;
                    continue;
                }
                if (!KeepAlive) {
                    ::close(Fd);
                    Fd = -1;
                }
            }
            if (Fd >= 0)
                ::close(Fd);
            Finished.fetch_add(1);
        });
    ServeUntil([&] { return Finished.load() == Threads; });
    for (std::thread &C : Clients)
        C.join();
    const double Seconds = std::chrono::duration<double>(Clock::now() - Start).count();
    if (Failures.load()) {
        std::fprintf(stderr, "%d of %d requests for %s failed\n", Failures.load(), Count, Path.c_str());
        std::exit(1);
    }
    return Count / Seconds;
}

// lighttpd serving DocumentRoot on a free loopback port (Port), its configuration and log in
// Folder, with the configuration lines Extra; null (and a line on stderr) when it does not start.
inline std::unique_ptr<PeerProcess> StartLighttpd(const QString &Folder, const QString &DocumentRoot,
                                                  const QString &Extra, uint16_t &Port)
{
    ::close(PeerSocket::ListenLoopback(Port));
    const QString Config = Folder + QStringLiteral("/lighttpd.conf");
    {
        QFile F(Config);
        F.open(QIODevice::WriteOnly);
        F.write(QStringLiteral("server.document-root = \"%1\"\n"
                               "server.bind = \"127.0.0.1\"\n"
                               "server.port = %2\n"
                               "server.errorlog = \"%3/lighttpd.log\"\n")
                    .arg(DocumentRoot)
                    .arg(Port)
                    .arg(Folder)
                    .toUtf8()
                + Extra.toUtf8());
    }
    auto Lighttpd = std::make_unique<PeerProcess>(QStringLiteral("lighttpd"),
                                                  QStringList{QStringLiteral("-D"), QStringLiteral("-f"), Config});
    if (!ServeUntil([&] { return Listening(Port) || !Lighttpd->Running(); }, std::chrono::seconds(30))
        || !Lighttpd->Running()) {
        std::fprintf(stderr, "lighttpd did not start\n");
        return nullptr;
    }
    return Lighttpd;
}

} // namespace HttpBench
