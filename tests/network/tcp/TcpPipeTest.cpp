// The pipe server and the pipe client from project texts: broadcasts and received messages,
// load, a peer that stops reading, and a server that goes away and comes back.
#include "TcpProjectFixture.h"
#include "TestSupport.h"
#include "WakeUps.h"
#include "XTCPPipeClient.h"
#include "XTCPPipeServer.h"

#include <sys/socket.h>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;

class TcpPipe : public TcpProjectTest
{
protected:
    void StartServer()
    {
        Port = FreePort();
        Run(QStringLiteral("  object PipeServer1: TXTCPPipeServer\n"
                           "    ServerPort = %1\n"
                           "    LineEnd = '#13+#10'\n"
                           "    ActiveLed = Led1\n"
                           "  end\n")
                .arg(Port));
        Server = Find<TXTCPPipeServer>("PipeServer1");
        ASSERT_TRUE(Server);
        ASSERT_TRUE(WaitUntil([&] { return Server->Active(); })) << History(Errors).toStdString();
    }

    uint16_t Port = 0;
    TXTCPPipeServer *Server = nullptr;
};

// Reads lines on its own thread until told to stop.
struct Reader
{
    explicit Reader(uint16_t Port) : Client(Port) {}
    void Start()
    {
        Thread = std::thread([this] {
            std::string Line;
            while (Client.ReadUntil("\r\n", Line, 20000)) {
                std::lock_guard lock(Mutex);
                Lines.push_back(Line);
            }
        });
    }
    std::vector<std::string> Got()
    {
        std::lock_guard lock(Mutex);
        return Lines;
    }
    ~Reader()
    {
        ::shutdown(Client.Fd(), SHUT_RDWR);
        if (Thread.joinable())
            Thread.join();
    }
    PeerSocket::LineClient Client;
    std::mutex Mutex;
    std::vector<std::string> Lines;
    std::thread Thread;
};

} // namespace

TEST_F(TcpPipe, ServerBroadcastsToEveryPeerAndAPeerThatDoesNotReadIsClosedAndReported)
{
    StartServer();
    // Before any peer: stored, nothing sent, no error.
    Server->SetValue(QStringLiteral("nobody"));
    EXPECT_EQ(Server->OutValue(), "nobody");
    Reader A(Port), B(Port);
    PeerSocket::LineClient Sleeper(Port);
    ASSERT_TRUE(WaitUntil([&] { return Server->ConnectionCount() == 3; }));
    A.Start();
    B.Start();

    Server->SetValue(QStringLiteral("hello"));
    ASSERT_TRUE(WaitUntil([&] { return A.Got().size() == 1 && B.Got().size() == 1; }));
    EXPECT_EQ(A.Got()[0], "hello");
    // An empty broadcast sends nothing.
    Server->SetValue(QString());
    // A text larger than what the sleeper's buffers hold: its write waits 1000 ms, then the
    // sleeper is closed and reported; the readers still get it.
    const QString Big(16 * 1024 * 1024, QLatin1Char('b'));
    std::atomic<bool> Sent{false};
    std::thread Broadcaster([&] {
        Server->SetValue(Big);
        Sent.store(true);
    });
    EXPECT_TRUE(WaitUntil([&] { return Sent.load(); }, 60s));
    Broadcaster.join();
    EXPECT_TRUE(Reported(Errors, QStringLiteral("PipeServer1:Write timed out.:%1: \"#13+#10\"").arg(Port)))
        << History(Errors).toStdString();
    EXPECT_TRUE(Sleeper.WaitClosed());
    Server->SetValue(QStringLiteral("after"));
    ASSERT_TRUE(WaitUntil([&] { return A.Got().size() == 3 && B.Got().size() == 3; }));
    for (Reader *R : {&A, &B}) {
        EXPECT_EQ(R->Got()[1].size(), size_t(Big.size()));
        EXPECT_EQ(R->Got()[2], "after");
    }
    // The last received message is what Value reads, not the broadcast.
    EXPECT_EQ(Server->Value(), QVariant(QString()));
}

// A listening peer that never writes stays connected, while one that began a line and left it
// unfinished is closed at the message time-out.
TEST_F(TcpPipe, AListeningPeerIsKeptWhileAPartialLineIsClosed)
{
    StartServer();
    Server->Stop();
    Server->Listener().SetMessageTimeout(200);
    Server->Start();
    ASSERT_TRUE(WaitUntil([&] { return Server->Active(); }));
    Reader Listener(Port);
    Listener.Start();
    PeerSocket::LineClient Partial(Port);
    ASSERT_TRUE(WaitUntil([&] { return Server->ConnectionCount() == 2; }));
    ASSERT_TRUE(Partial.Send("x"));
    EXPECT_TRUE(WaitUntil([&] { return Partial.WaitClosed(0); }));
    EXPECT_TRUE(Reported(Errors, QStringLiteral("PipeServer1:Message Not Ended Within 200 ms IP:127.0.0.1")));
    Server->SetValue(QStringLiteral("still there"));
    EXPECT_TRUE(WaitUntil([&] { return Listener.Got() == std::vector<std::string>{"still there"}; }));
    EXPECT_EQ(Server->ConnectionCount(), 1);
    EXPECT_TRUE(LedOn());
}

TEST_F(TcpPipe, TwentyPeersOfFiftyLinesGiveAThousandSeparateMessages)
{
    StartServer();
    std::mutex Mutex;
    QStringList Messages;
    Server->SetOnReciveValue(TXLangEvent(nullptr, [&] {
        std::lock_guard lock(Mutex);
        Messages.append(Server->Value().toString());
    }));
    constexpr int Clients = 20, Lines = 50;
    std::vector<std::thread> Threads;
    for (int c = 0; c < Clients; ++c)
        Threads.emplace_back([&, c] {
            PeerSocket::LineClient Client(Port);
            std::string Burst;
            for (int i = 0; i < Lines; ++i)
                Burst += std::to_string(c) + "-" + std::to_string(i) + "\r\n";
            for (size_t At = 0; At < Burst.size(); At += 29)
                Client.Send(Burst.substr(At, 29));
        });
    for (std::thread &T : Threads)
        T.join();
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(Mutex);
        return Messages.size() == Clients * Lines;
    }));
    std::lock_guard lock(Mutex);
    // Each peer's messages arrive whole and in its order.
    for (int c = 0; c < Clients; ++c) {
        const QString Prefix = QString::number(c) + QLatin1Char('-');
        QStringList Own;
        for (const QString &M : Messages)
            if (M.startsWith(Prefix))
                Own.append(M);
        ASSERT_EQ(Own.size(), Lines) << c;
        for (int i = 0; i < Lines; ++i)
            EXPECT_EQ(Own[i], Prefix + QString::number(i));
    }
}

TEST_F(TcpPipe, ClientSendsReceivesAndReconnectsWhenTheServerComesBack)
{
    uint16_t ServerPort = 0;
    int Listener = PeerSocket::ListenLoopback(ServerPort);
    const std::set<pid_t> ThreadsBefore = ProcessThreads();
    Run(QStringLiteral("  object PipeClient1: TXTCPPipeClient\n"
                       "    ServerIp = '127.0.0.1'\n"
                       "    ServerPort = %1\n"
                       "    TimeOut = 1000\n"
                       "    LineEnd = '#13+#10'\n"
                       "    ActiveLed = Led1\n"
                       "  end\n")
            .arg(ServerPort));
    auto *Client = Find<TXTCPPipeClient>("PipeClient1");
    ASSERT_TRUE(Client);
    std::mutex Mutex;
    QStringList Received;
    Client->SetOnReciveValue(TXLangEvent(nullptr, [&] {
        std::lock_guard lock(Mutex);
        Received.append(Client->Value().toString());
    }));
    const auto Count = [&] {
        std::lock_guard lock(Mutex);
        return Received.size();
    };
    int Peer = -1;
    std::thread Acceptor([&] { Peer = ::accept(Listener, nullptr, nullptr); });
    ASSERT_TRUE(WaitUntil([&] { return LedOn(); })) << History(Errors).toStdString();
    Acceptor.join();
    // The LED goes on as the connection is made, before the connect starts the two threads.
    ASSERT_TRUE(WaitUntil([&] { return Client->WachDogRunning() && Client->ReceiveThreadRunning(); }));
    // Connected and quiet, the receive thread sleeps until bytes come and the watchdog until its
    // next look: checking that nothing happens, the threads the run started wake a few times at
    // most in a second (a receive thread that looked every 10 ms would wake a hundred times).
    {
        std::map<pid_t, long> Woken;
        for (pid_t Tid : ProcessThreads())
            if (!ThreadsBefore.count(Tid))
                Woken[Tid] = ThreadWakeUps(Tid);
        std::this_thread::sleep_for(1s);
        long Total = 0;
        for (const auto &[Tid, Before] : Woken)
            if (const long After = ThreadWakeUps(Tid); After >= 0)
                Total += After - Before;
        EXPECT_LE(Total, 5);
    }

    // Sent with the line end, without waiting for anything.
    Client->SetValue(QStringLiteral("X"));
    char Buffer[16] = {};
    ASSERT_TRUE(PeerSocket::ReadAll(Peer, reinterpret_cast<uint8_t *>(Buffer), 3));
    EXPECT_EQ(std::string(Buffer, 3), "X\r\n");
    // Two lines in one segment are two messages; the rest waits.
    ASSERT_TRUE(PeerSocket::WriteAll(Peer, reinterpret_cast<const uint8_t *>("A\r\nB\r\nC"), 7));
    ASSERT_TRUE(WaitUntil([&] { return Count() == 2; }));
    EXPECT_EQ(Client->Value(), QVariant(QStringLiteral("B")));

    // The server goes: the LED goes off; it comes back on the same port: the watchdog reconnects.
    ::close(Peer);
    ::close(Listener);
    ASSERT_TRUE(WaitUntil([&] { return !LedOn(); }));
    Listener = PeerSocket::ListenLoopback(ServerPort);
    std::thread Again([&] { Peer = ::accept(Listener, nullptr, nullptr); });
    EXPECT_TRUE(WaitUntil([&] { return LedOn(); }, 60s)) << History(Errors).toStdString();
    Again.join();
    ASSERT_TRUE(PeerSocket::WriteAll(Peer, reinterpret_cast<const uint8_t *>("D\r\n"), 3));
    ASSERT_TRUE(WaitUntil([&] { return Count() == 3; }));
    {
        std::lock_guard lock(Mutex);
        // "C" of the old connection is not carried over.
        EXPECT_EQ(Received, (QStringList{"A", "B", "D"}));
    }

    // The close ends both threads and the connection.
    Scheme->RunTimeCloseAll();
    EXPECT_FALSE(Client->WachDogRunning());
    EXPECT_FALSE(Client->ReceiveThreadRunning());
    EXPECT_FALSE(Client->Connected());
    ::close(Peer);
    ::close(Listener);
}
