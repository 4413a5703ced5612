// The threaded server against raw loopback peers: line replies on many connections at once, the
// connection limit, peers that do not read, and a stop while handlers wait for the UI thread.
#include "Dispatcher.h"
#include "LineFramer.h"
#include "PeerSocket.h"
#include "TcpServer.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>
#include <latch>
#include <map>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Answers every line with "re:" and the line, on the connection it came from.
class LineEchoServer
{
public:
    LineEchoServer()
    {
        Server.OnConnect = [this](const TTcpConnectionPtr &C) {
            std::lock_guard lock(Mutex);
            Framers.emplace(C->Id(), TLineFramer("\r\n"));
            Peers.push_back(C->PeerIP());
        };
        Server.OnData = [this](const TTcpConnectionPtr &C, QByteArrayView Bytes) {
            QStringList Lines;
            {
                std::lock_guard lock(Mutex);
                Lines = Framers.at(C->Id()).Append(Bytes);
            }
            for (const QString &Line : Lines)
                C->Write((QStringLiteral("re:") + Line + QStringLiteral("\r\n")).toUtf8());
        };
        Server.OnDisconnect = [this](const TTcpConnectionPtr &C) {
            std::lock_guard lock(Mutex);
            Framers.erase(C->Id());
            ++Disconnects;
        };
        Server.OnReport = [this](const QString &Message) {
            std::lock_guard lock(Mutex);
            Rejections.push_back(Message);
        };
    }
    int RejectionCount()
    {
        std::lock_guard lock(Mutex);
        return int(Rejections.size());
    }

    std::mutex Mutex;
    std::map<quint64, TLineFramer> Framers;
    QStringList Peers;
    QStringList Rejections;
    int Disconnects = 0;
    TTcpServer Server;
};

bool HasIPv6Loopback()
{
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace

TEST(TcpServer, FreePortServesIPv4AndIPv6PeersWithTheirAddresses)
{
    LineEchoServer Echo;
    Echo.Server.Start();
    ASSERT_TRUE(Echo.Server.Active());
    const uint16_t Port = Echo.Server.Port();
    ASSERT_NE(Port, 0);
    std::string Line;
    {
        PeerSocket::LineClient Client(Port, "127.0.0.1");
        ASSERT_TRUE(Client.Send("PING\r\n"));
        ASSERT_TRUE(Client.ReadUntil("\r\n", Line));
        EXPECT_EQ(Line, "re:PING");
    }
    if (HasIPv6Loopback()) {
        PeerSocket::LineClient Client(Port, "::1");
        ASSERT_TRUE(Client.Send("V6\r\n"));
        ASSERT_TRUE(Client.ReadUntil("\r\n", Line));
        EXPECT_EQ(Line, "re:V6");
    }
    std::lock_guard lock(Echo.Mutex);
    ASSERT_GE(Echo.Peers.size(), 1);
    EXPECT_EQ(Echo.Peers[0], "127.0.0.1");
    if (Echo.Peers.size() > 1) {
        EXPECT_EQ(Echo.Peers[1], "::1");
    }
}

TEST(TcpServer, TwentyClientsAtOnceAreAnsweredInOrderOnTheirOwnConnections)
{
    LineEchoServer Echo;
    Echo.Server.Start();
    constexpr int Clients = 20, Lines = 50;
    std::vector<std::string> Failures(Clients);
    std::vector<std::thread> Threads;
    for (int c = 0; c < Clients; ++c)
        Threads.emplace_back([&, c] {
            PeerSocket::LineClient Client(Echo.Server.Port());
            std::string Burst;
            for (int i = 0; i < Lines; ++i)
                Burst += "c" + std::to_string(c) + "-" + std::to_string(i) + "\r\n";
            // Split in odd places, so that lines cross the segments.
            for (size_t At = 0; At < Burst.size(); At += 37)
                Client.Send(Burst.substr(At, 37));
            for (int i = 0; i < Lines; ++i) {
                std::string Line;
                const std::string Want = "re:c" + std::to_string(c) + "-" + std::to_string(i);
                if (!Client.ReadUntil("\r\n", Line) || Line != Want) {
                    Failures[c] = "wanted " + Want + ", got " + Line;
                    return;
                }
            }
        });
    for (std::thread &T : Threads)
        T.join();
    for (int c = 0; c < Clients; ++c)
        EXPECT_EQ(Failures[c], "") << "client " << c;
    Echo.Server.Stop();
    EXPECT_EQ(Echo.Server.ThreadCount(), 0);
    std::lock_guard lock(Echo.Mutex);
    EXPECT_EQ(Echo.Disconnects, Clients);
}

TEST(TcpServer, ConnectionsBeyondTheLimitAreClosedAndReportedUnderTheRateRule)
{
    LineEchoServer Echo;
    constexpr int Limit = 40, Peers = 60;
    Echo.Server.SetMaxConnections(Limit);
    Echo.Server.SetReportPeriod(300ms);
    Echo.Server.Start();
    std::vector<std::unique_ptr<PeerSocket::LineClient>> Clients;
    for (int i = 0; i < Peers; ++i)
        Clients.push_back(std::make_unique<PeerSocket::LineClient>(Echo.Server.Port()));
    // The first refusal at once, the other nineteen in one line when the period ends.
    ASSERT_TRUE(WaitWithoutServing([&] { return Echo.RejectionCount() == 2; }));
    EXPECT_EQ(Echo.Server.ConnectionCount(), Limit);
    {
        std::lock_guard lock(Echo.Mutex);
        EXPECT_EQ(Echo.Rejections[0], "Too Many Connections IP:127.0.0.1");
        EXPECT_EQ(Echo.Rejections[1], "Too Many Connections IP:127.0.0.1 (19 times since the last line)");
    }
    // The refused ones see their connection end; the others are served.
    for (auto &Client : Clients)
        Client->Send("x\r\n");
    int Closed = 0;
    std::string Line;
    for (auto &Client : Clients) {
        if (Client->ReadUntil("\r\n", Line))
            EXPECT_EQ(Line, "re:x");
        else
            ++Closed;
    }
    EXPECT_EQ(Closed, Peers - Limit);
    // Once some go, a new peer is served.
    Clients.resize(20);
    ASSERT_TRUE(WaitWithoutServing([&] { return Echo.Server.ConnectionCount() < Limit; }));
    PeerSocket::LineClient Late(Echo.Server.Port());
    ASSERT_TRUE(Late.Send("late\r\n"));
    ASSERT_TRUE(Late.ReadUntil("\r\n", Line));
    EXPECT_EQ(Line, "re:late");
    std::lock_guard lock(Echo.Mutex);
    EXPECT_EQ(Echo.Rejections.size(), 2);
}

// Waiting connections hold no thread, and a handler that waits holds up only its own connection.
TEST(TcpServer, WaitingConnectionsHoldNoThreadAndBusyOnesDoNotDelayOthers)
{
    LineEchoServer Echo;
    std::atomic<bool> Release{false};
    const auto Echoing = Echo.Server.OnData;
    Echo.Server.OnData = [&](const TTcpConnectionPtr &C, QByteArrayView Bytes) {
        if (Bytes.startsWith("hold"))
            while (!Release.load())
                std::this_thread::sleep_for(1ms);
        Echoing(C, Bytes);
    };
    Echo.Server.Start();
    std::vector<std::unique_ptr<PeerSocket::LineClient>> Clients;
    for (int i = 0; i < 300; ++i)
        Clients.push_back(std::make_unique<PeerSocket::LineClient>(Echo.Server.Port()));
    ASSERT_TRUE(WaitWithoutServing([&] { return Echo.Server.ConnectionCount() == 300; }));
    EXPECT_LT(Echo.Server.ThreadCount(), 40);
    ASSERT_TRUE(Clients[0]->Send("hold\r\n"));
    std::string Line;
    for (size_t i = 1; i < Clients.size(); ++i) {
        ASSERT_TRUE(Clients[i]->Send("n" + std::to_string(i) + "\r\n"));
        ASSERT_TRUE(Clients[i]->ReadUntil("\r\n", Line)) << i;
        EXPECT_EQ(Line, "re:n" + std::to_string(i));
    }
    Release.store(true);
    ASSERT_TRUE(Clients[0]->ReadUntil("\r\n", Line));
    EXPECT_EQ(Line, "re:hold");
    EXPECT_LT(Echo.Server.ThreadCount(), 40);
}

// After a burst, a light steady load is served by a few workers and the rest retire.
TEST(TcpServer, AfterABurstALightLoadLeavesTheSpareWorkersToRetire)
{
    LineEchoServer Echo;
    constexpr int Burst = 16;
    std::latch AllHeld(Burst);
    const auto Echoing = Echo.Server.OnData;
    Echo.Server.OnData = [&](const TTcpConnectionPtr &C, QByteArrayView Bytes) {
        if (Bytes.startsWith("hold")) {
            AllHeld.count_down();
            AllHeld.wait();
        }
        Echoing(C, Bytes);
    };
    Echo.Server.SetWorkerIdleTime(1s);
    Echo.Server.Start();
    std::vector<std::unique_ptr<PeerSocket::LineClient>> Clients;
    for (int i = 0; i < Burst; ++i) {
        Clients.push_back(std::make_unique<PeerSocket::LineClient>(Echo.Server.Port()));
        ASSERT_TRUE(Clients.back()->Send("hold\r\n"));
    }
    std::string Line;
    for (auto &Client : Clients) {
        ASSERT_TRUE(Client->ReadUntil("\r\n", Line));
        EXPECT_EQ(Line, "re:hold");
    }
    ASSERT_GT(Echo.Server.ThreadCount(), Burst);
    // A line every 10 ms: were idle workers woken in turn, each would be served within its idle
    // time and the pool would keep its peak for good.
    const auto Deadline = std::chrono::steady_clock::now() + 30s;
    int Sent = 0;
    while (Echo.Server.ThreadCount() > 3 && std::chrono::steady_clock::now() < Deadline) {
        ASSERT_TRUE(Clients[0]->Send("n" + std::to_string(Sent) + "\r\n"));
        ASSERT_TRUE(Clients[0]->ReadUntil("\r\n", Line));
        EXPECT_EQ(Line, "re:n" + std::to_string(Sent++));
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_LE(Echo.Server.ThreadCount(), 3);
}

// At the limit, the connection idle longest makes room for a newcomer; one marked busy does not.
TEST(TcpServer, EvictionClosesTheConnectionIdleLongest)
{
    LineEchoServer Echo;
    const auto Echoing = Echo.Server.OnData;
    Echo.Server.OnData = [&](const TTcpConnectionPtr &C, QByteArrayView Bytes) {
        C->SetIdle(!Bytes.startsWith("busy"));
        Echoing(C, Bytes);
    };
    Echo.Server.SetMaxConnections(3);
    Echo.Server.SetOverflow(TTcpServer::TOverflow::EvictIdle);
    Echo.Server.Start();
    const uint16_t Port = Echo.Server.Port();
    std::string Line;
    PeerSocket::LineClient Busy(Port);
    ASSERT_TRUE(Busy.Send("busy\r\n"));
    ASSERT_TRUE(Busy.ReadUntil("\r\n", Line));
    PeerSocket::LineClient Oldest(Port);
    ASSERT_TRUE(WaitWithoutServing([&] { return Echo.Server.ConnectionCount() == 2; }));
    std::this_thread::sleep_for(20ms); // an order of idleness the clock can tell
    PeerSocket::LineClient Newer(Port);
    ASSERT_TRUE(Newer.Send("a\r\n"));
    ASSERT_TRUE(Newer.ReadUntil("\r\n", Line));
    PeerSocket::LineClient Newcomer(Port);
    EXPECT_TRUE(Oldest.WaitClosed());
    ASSERT_TRUE(Newcomer.Send("b\r\n"));
    ASSERT_TRUE(Newcomer.ReadUntil("\r\n", Line));
    EXPECT_EQ(Line, "re:b");
    for (PeerSocket::LineClient *Kept : {&Busy, &Newer}) {
        ASSERT_TRUE(Kept->Send("c\r\n"));
        ASSERT_TRUE(Kept->ReadUntil("\r\n", Line));
        EXPECT_EQ(Line, "re:c");
    }
    // A worker writes the report: it may come a moment after the close.
    ASSERT_TRUE(WaitWithoutServing([&] { return Echo.RejectionCount() == 1; }));
    std::lock_guard lock(Echo.Mutex);
    ASSERT_EQ(Echo.Rejections.size(), 1);
    EXPECT_EQ(Echo.Rejections[0], "Idle Connection Closed For A Newcomer IP:127.0.0.1");
}

TEST(TcpServer, PeerThatDoesNotReadIsClosedWhenTheWriteWaitEnds)
{
    TTcpServer Server;
    Server.SetWriteTimeout(200);
    std::mutex Mutex;
    QString Failure;
    std::atomic<int> Disconnected{0};
    Server.OnData = [&](const TTcpConnectionPtr &C, QByteArrayView) {
        const QByteArray Block(1024 * 1024, 'w');
        try {
            for (int i = 0; i < 256; ++i)
                C->Write(Block);
        } catch (const ESocketError &E) {
            std::lock_guard lock(Mutex);
            Failure = E.Message();
        }
        EXPECT_FALSE(C->Connected());
        EXPECT_THROW(C->Write("more"), ENotConnected);
    };
    Server.OnDisconnect = [&](const TTcpConnectionPtr &) { Disconnected.fetch_add(1); };
    Server.Start();
    PeerSocket::LineClient Sleeper(Server.Port());
    ASSERT_TRUE(Sleeper.Send("go"));
    ASSERT_TRUE(WaitWithoutServing([&] { return Disconnected.load() == 1; }));
    std::lock_guard lock(Mutex);
    EXPECT_EQ(Failure, "Write timed out.");
}

// A close (an eviction on the poll thread, a stop, a handler's) ends a write that waits for room
// instead of waiting for that write's time-out.
TEST(TcpServer, ACloseEndsAWriteWaitingForRoom)
{
    TDeadlockGuard Guard("a close waited for a write");
    TTcpServer Server;
    Server.SetWriteTimeout(3600 * 1000);
    std::atomic<bool> Ended{false};
    Server.OnData = [&](const TTcpConnectionPtr &C, QByteArrayView) {
        // Far more than the socket buffers hold: this write cannot end while the peer sleeps.
        const QByteArray Block(64 * 1024 * 1024, 'w');
        try {
            C->Write(Block);
        } catch (const ESocketError &) {
            Ended.store(true);
        }
    };
    Server.Start();
    PeerSocket::LineClient Sleeper(Server.Port());
    ASSERT_TRUE(Sleeper.Send("go"));
    // The peer reads nothing; once bytes reach it, the write has begun.
    ASSERT_TRUE(WaitWithoutServing([&] {
        int Pending = 0;
        return ::ioctl(Sleeper.Fd(), FIONREAD, &Pending) == 0 && Pending > 0;
    }));
    const std::vector<TTcpConnectionPtr> Open = Server.Connections();
    ASSERT_EQ(Open.size(), 1u);
    Open.front()->Close();
    EXPECT_TRUE(WaitWithoutServing([&] { return Ended.load(); }));
    Server.Stop();
}

TEST(TcpServer, StopServesHandlersWaitingForTheUIThreadAndJoinsThemAll)
{
    TTcpServer Server;
    std::atomic<int> Served{0};
    std::atomic<int> StopRefused{0};
    Server.OnData = [&](const TTcpConnectionPtr &C, QByteArrayView) {
        try {
            Server.Stop();
        } catch (const EThreadError &) {
            StopRefused.fetch_add(1);
        }
        TDispatcher::Synchronize([&] {
            // The UI thread running a handler's call stands for the handler's thread.
            if (TDispatcher::IsUIThread() && Server.IsServerThread())
                Served.fetch_add(1);
        });
        if (C->Connected())
            C->Write("done\r\n");
    };
    Server.Start();
    const uint16_t Port = Server.Port();
    std::vector<std::unique_ptr<PeerSocket::LineClient>> Clients;
    for (int i = 0; i < 5; ++i) {
        Clients.push_back(std::make_unique<PeerSocket::LineClient>(Port));
        ASSERT_TRUE(Clients.back()->Send("x"));
    }
    // All five wait inside their synchronous call, which nobody serves yet.
    ASSERT_TRUE(WaitWithoutServing([] { return TDispatcher::PendingCalls() == 5; }));
    Server.Stop();
    EXPECT_FALSE(Server.Active());
    EXPECT_EQ(Served.load(), 5);
    EXPECT_EQ(StopRefused.load(), 5);
    EXPECT_EQ(Server.ThreadCount(), 0);
    EXPECT_EQ(Server.ConnectionCount(), 0);
    for (auto &Client : Clients)
        EXPECT_TRUE(Client->WaitClosed());

    // It comes back on the same port; a second server cannot take that port meanwhile.
    Server.SetPort(Port);
    Server.Start();
    EXPECT_EQ(Server.Port(), Port);
    TTcpServer Second;
    Second.SetPort(Port);
    try {
        Second.Start();
        FAIL() << "two servers on one port";
    } catch (const ESocketError &E) {
        EXPECT_EQ(E.Message(), "Address already in use.");
    }
    EXPECT_FALSE(Second.Active());
    PeerSocket::LineClient Again(Port);
    ASSERT_TRUE(Again.Send("y"));
    std::string Line;
    // The reply needs the synchronous call served: wait serving.
    std::thread Reader([&] { Again.ReadUntil("\r\n", Line); });
    ASSERT_TRUE(WaitUntil([&] { return Served.load() == 6; }));
    Reader.join();
    EXPECT_EQ(Line, "done");
}
