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
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/epoll.h>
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

enum class TReply { Partial, Right, Wrong };

// Whether Buffer holds a whole reply: Right when its status is 200 and its body is Body (any body
// when Body is empty), Wrong otherwise (also without a Content-Length); a whole reply is taken
// out of Buffer.
inline TReply ParseReply(std::string &Buffer, const std::string &Body)
{
    const size_t HeadEnd = Buffer.find("\r\n\r\n");
    if (HeadEnd == std::string::npos)
        return TReply::Partial;
    const size_t LengthAt = Buffer.find("Content-Length: ");
    if (LengthAt == std::string::npos || LengthAt > HeadEnd)
        return TReply::Wrong;
    const size_t Total = HeadEnd + 4 + size_t(std::atol(Buffer.c_str() + LengthAt + 16));
    if (Buffer.size() < Total)
        return TReply::Partial;
    const bool Ok = Buffer.compare(9, 3, "200") == 0;
    const bool Right = Body.empty() || Buffer.compare(HeadEnd + 4, Total - HeadEnd - 4, Body) == 0;
    Buffer.erase(0, Total);
    return Ok && Right ? TReply::Right : TReply::Wrong;
}

// One request on Fd and its whole reply (Buffer keeps what came after it); false when the
// connection failed, the status is not 200, or the body is not Body (when Body is not empty).
inline bool Exchange(int Fd, const std::string &Request, std::string &Buffer, const std::string &Body = {})
{
    if (!PeerSocket::WriteAll(Fd, reinterpret_cast<const uint8_t *>(Request.data()), int(Request.size())))
        return false;
    char Chunk[16384];
    for (;;) {
        if (const TReply Reply = ParseReply(Buffer, Body); Reply != TReply::Partial)
            return Reply == TReply::Right;
        const ssize_t N = ::recv(Fd, Chunk, sizeof Chunk, 0);
        if (N <= 0)
            return false;
        Buffer.append(Chunk, size_t(N));
    }
}

// Serves the UI thread until every client thread finished, then gives Count requests' rate since
// Start; exits the program when any of them failed.
inline double RunOut(std::vector<std::thread> &Clients, const std::atomic<int> &Finished, Clock::time_point Start,
                     const std::atomic<int> &Failures, int Count, const std::string &Path)
{
    ServeUntil([&] { return Finished.load() == int(Clients.size()); });
    for (std::thread &C : Clients)
        C.join();
    const double Seconds = std::chrono::duration<double>(Clock::now() - Start).count();
    if (Failures.load()) {
        std::fprintf(stderr, "%d of %d requests for %s failed\n", Failures.load(), Count, Path.c_str());
        std::exit(1);
    }
    return Count / Seconds;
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
    return RunOut(Clients, Finished, Start, Failures, Count, Path);
}

// Requests per second of Count GETs of Path, each on a new connection ("Connection: close" goes
// with every request), over Connections connections at a time driven by LoopThreads epoll loops,
// as wrk drives them; every reply's status is 200 and its body Body (when not empty). Exits the
// program when a request fails.
inline double RateConnections(uint16_t Port, const std::string &Path, int Count, const std::string &Body = {},
                              int Connections = Threads, int LoopThreads = 4)
{
    const std::string Request = "GET " + Path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::atomic<int> Next{0};
    std::atomic<int> Failures{0};
    std::atomic<int> Finished{0};
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    struct TConnection
    {
        int Fd = -1;
        size_t Sent = 0;
        std::string Buffer;
    };
    const auto Start = Clock::now();
    std::vector<std::thread> Loops;
    for (int L = 0; L < LoopThreads; ++L)
        Loops.emplace_back([&, L] {
            const int Epoll = ::epoll_create1(EPOLL_CLOEXEC);
            std::vector<TConnection> Mine(size_t(Connections / LoopThreads + (L < Connections % LoopThreads ? 1 : 0)));
            int Open = 0;
            // Starts the next request on C, if any is left.
            auto Begin = [&](TConnection &C) {
                if (Next.fetch_add(1) >= Count)
                    return;
                C.Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                const int One = 1;
                ::setsockopt(C.Fd, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
                C.Sent = 0;
                C.Buffer.clear();
                if (::connect(C.Fd, reinterpret_cast<sockaddr *>(&Address), sizeof Address) != 0 && errno != EINPROGRESS) {
                    Failures.fetch_add(1);
                    ::close(C.Fd);
                    C.Fd = -1;
                    return;
                }
                epoll_event E{};
                E.events = EPOLLOUT | EPOLLIN;
                E.data.ptr = &C;
                ::epoll_ctl(Epoll, EPOLL_CTL_ADD, C.Fd, &E);
                ++Open;
            };
            auto End = [&](TConnection &C, bool Right) {
                if (!Right)
                    Failures.fetch_add(1);
                ::close(C.Fd); // leaves the epoll set with it
                C.Fd = -1;
                --Open;
                Begin(C);
            };
            for (TConnection &C : Mine)
                Begin(C);
            epoll_event Events[64];
            char Chunk[16384];
            while (Open > 0) {
                const int N = ::epoll_wait(Epoll, Events, 64, 1000);
                for (int I = 0; I < N; ++I) {
                    TConnection &C = *static_cast<TConnection *>(Events[I].data.ptr);
                    if (C.Sent < Request.size()) {
                        const ssize_t W = ::send(C.Fd, Request.data() + C.Sent, Request.size() - C.Sent, MSG_NOSIGNAL);
                        if (W < 0 && errno != EAGAIN) {
                            End(C, false);
                            continue;
                        }
                        C.Sent += size_t(std::max<ssize_t>(W, 0));
                        if (C.Sent == Request.size()) {
                            epoll_event E{};
                            E.events = EPOLLIN;
                            E.data.ptr = &C;
                            ::epoll_ctl(Epoll, EPOLL_CTL_MOD, C.Fd, &E);
                        }
                        continue;
                    }
                    const ssize_t R = ::recv(C.Fd, Chunk, sizeof Chunk, 0);
                    if (R < 0 && errno == EAGAIN)
                        continue;
                    if (R > 0)
                        C.Buffer.append(Chunk, size_t(R));
                    const TReply Reply = ParseReply(C.Buffer, Body);
                    if (Reply != TReply::Partial)
                        End(C, Reply == TReply::Right);
                    else if (R <= 0)
                        End(C, false);
                }
            }
            ::close(Epoll);
            Finished.fetch_add(1);
        });
    return RunOut(Loops, Finished, Start, Failures, Count, Path);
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
