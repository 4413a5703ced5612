/*
 * Exercises the blocking TCP client against a plain listening socket on loopback, driven by the
 * same test. The usual order is connect, accept, then send from the listener and read at the
 * client. Reads take a deadline, and what has arrived when it passes stays in the client's buffer
 * for the next call. A lost or closed connection is reported by exceptions. The last test shares
 * one client between a waiting reader thread and a writer.
 */
#include "PeerSocket.h"
#include "TcpClient.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A port on which nothing listens.
uint16_t ClosedPort()
{
    return PeerSocket::FreePort();
}

TSocketAddress AddressOf(const char *Host, uint16_t Port)
{
    const auto addresses = TTcpClient::Resolve(QString::fromLatin1(Host), Port);
    EXPECT_FALSE(addresses.empty());
    return addresses.front();
}

// A listening socket and the server side of the one connection made to it.
struct Listener
{
    uint16_t Port = 0;
    // ListenLoopback fills in Port through the reference, so Port must be declared before Fd:
    // members are initialized in that order.
    int Fd = PeerSocket::ListenLoopback(Port);
    // -1 until Accept has run; the destructor closes only a descriptor that is really there.
    int Client = -1;
    ~Listener()
    {
        if (Client >= 0)
            ::close(Client);
        ::close(Fd);
    }
    // Blocks until a connection is there, so the client has to connect first. That works because
    // the system completes a connect on a listening socket before it is accepted.
    void Accept() { Client = ::accept(Fd, nullptr, nullptr); }
    // The length comes from strlen, so Bytes cannot contain a NUL. Accept must have been called
    // before.
    void Send(const char *Bytes) { ASSERT_TRUE(PeerSocket::WriteAll(Client, reinterpret_cast<const uint8_t *>(Bytes), int(strlen(Bytes)))); }
};

} // namespace

TEST(TcpClient, ConnectTriesEveryAddressUntilOneAccepts)
{
    Listener listener;
    const uint16_t closed = ClosedPort();
    TTcpClient client;
    // The first two addresses are refused, and only the third has a listener. The peer address
    // checked below shows which one was taken.
    client.Connect({AddressOf("::1", closed), AddressOf("127.0.0.1", closed), AddressOf("127.0.0.1", listener.Port)});
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(client.PeerAddress(), QStringLiteral("127.0.0.1:%1").arg(listener.Port));
}

TEST(TcpClient, HostNameIsResolvedWithoutRegardToCase)
{
    Listener listener;
    TTcpClient client;
    client.SetHost(QStringLiteral("LocalHost"));
    client.SetPort(listener.Port);
    client.SetConnectTimeout(2000);
    client.Connect();
    EXPECT_TRUE(client.Connected());
}

TEST(TcpClient, RefusedConnectRaisesWithTheReason)
{
    TTcpClient client;
    client.SetHost(QStringLiteral("127.0.0.1"));
    client.SetPort(ClosedPort());
    try {
        client.Connect();
        FAIL() << "connected to a closed port";
    } catch (const ESocketError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connection refused."));
    }
    EXPECT_FALSE(client.Connected());
}

TEST(TcpClient, PeekWaitsForTheWholeMessageAndKeepsPartsOnTimeOut)
{
    Listener listener;
    TTcpClient client;
    client.Connect({AddressOf("127.0.0.1", listener.Port)});
    listener.Accept();
    listener.Send("abc");
    uint8_t buffer[5] = {};
    // Three of the five bytes are there when the time runs out: the answer is false, but they stay
    // buffered and count again in the next call.
    EXPECT_FALSE(client.Peek(buffer, 5, TTcpClient::Clock::now() + 50ms));
    EXPECT_EQ(client.InputBufferSize(), 3u);
    listener.Send("de");
    ASSERT_TRUE(client.Peek(buffer, 5, TTcpClient::Clock::now() + 5s));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 5), "abcde");
    // Peek itself removes nothing. Consuming 2 drops "ab", so the next Peek finds "cde" already in
    // the buffer.
    client.Consume(2);
    ASSERT_TRUE(client.Peek(buffer, 3, TTcpClient::Clock::now() + 5s));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 3), "cde");
}

TEST(TcpClient, PeerThatClosesRaisesConnectionClosedAndDisconnects)
{
    Listener listener;
    TTcpClient client;
    client.Connect({AddressOf("127.0.0.1", listener.Port)});
    listener.Accept();
    ::close(listener.Client);
    // Closed by hand above, so it must be forgotten here, or the destructor would close the same
    // number a second time.
    listener.Client = -1;
    uint8_t buffer[1];
    try {
        client.Peek(buffer, 1, TTcpClient::Clock::now() + 5s);
        FAIL() << "no exception";
    } catch (const EConnectionClosed &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connection Closed."));
    }
    EXPECT_FALSE(client.Connected());
    // The failed read has already disconnected the client, so the write is refused as not
    // connected.
    EXPECT_THROW(client.Write(buffer, 1), ENotConnected);
}

TEST(TcpClient, ReadUntilTakesTheAnswerPiecesAndLongAnswers)
{
    Listener listener;
    TTcpClient client;
    client.Connect({AddressOf("127.0.0.1", listener.Port)});
    listener.Accept();
    // Pieces: nothing before the terminator, what came stays buffered after a time-out.
    listener.Send("O");
    EXPECT_FALSE(client.ReadUntil("\r\n", TTcpClient::Clock::now() + 50ms));
    listener.Send("K\r");
    // The terminator itself arrives in two parts; a CR alone does not end the answer.
    EXPECT_FALSE(client.ReadUntil("\r\n", TTcpClient::Clock::now() + 50ms));
    listener.Send("\nNEXT\r\n");
    EXPECT_EQ(client.ReadUntil("\r\n", TTcpClient::Clock::now() + 5s), QByteArray("OK"));
    // Both answers came in with the last send, and each call hands out one of them without its
    // terminator.
    EXPECT_EQ(client.ReadUntil("\r\n", TTcpClient::Clock::now() + 5s), QByteArray("NEXT"));
    // Far beyond the peek buffer.
    const std::string Long(100000, 'L');
    listener.Send((Long + "\r\n").c_str());
    EXPECT_EQ(client.ReadUntil("\r\n", TTcpClient::Clock::now() + 5s), QByteArray::fromStdString(Long));
    // The limit: too much without the terminator raises.
    listener.Send(std::string(3000, 'M').c_str());
    // 3000 bytes without a terminator are over the limit of 1000 given here, so the call raises
    // instead of waiting for its deadline.
    EXPECT_THROW(client.ReadUntil("\r\n", TTcpClient::Clock::now() + 5s, 1000), ESocketError);
}

TEST(TcpClient, ReadBytesAndReadAvailable)
{
    Listener listener;
    TTcpClient client;
    client.Connect({AddressOf("127.0.0.1", listener.Port)});
    listener.Accept();
    // Silence until the deadline is no error: the result is empty and the connection stays usable.
    EXPECT_TRUE(client.ReadAvailable(TTcpClient::Clock::now() + 20ms).isEmpty());
    const std::string Block(10000, 'B');
    listener.Send(Block.c_str());
    EXPECT_EQ(client.ReadBytes(10000, TTcpClient::Clock::now() + 5s), QByteArray::fromStdString(Block));
    listener.Send("abc");
    // Unlike ReadAvailable, ReadBytes wants the full count. Its three bytes remain buffered, and
    // the next call gets them.
    EXPECT_FALSE(client.ReadBytes(4, TTcpClient::Clock::now() + 50ms));
    EXPECT_EQ(client.ReadAvailable(TTcpClient::Clock::now() + 5s), QByteArray("abc"));
}

// A receive thread waits for bytes on the connection that senders write to: its wait holds up
// neither a write nor a close, and a close ends the wait at once.
TEST(TcpClient, AWaitingReaderHoldsUpNeitherAWriterNorAClose)
{
    // Declared first and so destroyed last, the guard also covers the cleanup of the client and
    // the listener.
    TDeadlockGuard Guard("a reader's wait held up a writer or a close");
    Listener listener;
    TTcpClient client;
    client.Connect({AddressOf("127.0.0.1", listener.Port)});
    listener.Accept();
    std::atomic<int> Replies{0};
    std::atomic<bool> Ended{false};
    std::thread Reader([&] {
        try {
            // Without end: only the bytes or the close can end this wait.
            for (;;)
                Replies.fetch_add(int(client.ReadAvailable(TTcpClient::Clock::now() + 1h).size()));
        } catch (const ENotConnected &) {
            Ended.store(true);
        }
    });
    // The peer answers each byte, and the next is written while the reader waits for that answer.
    for (int I = 1; I <= 20; ++I) {
        const uint8_t Byte = 'p';
        client.Write(&Byte, 1);
        uint8_t Got = 0;
        ASSERT_TRUE(PeerSocket::ReadAll(listener.Client, &Got, 1));
        listener.Send("q");
        // The next byte is written only after the reader has counted this answer, so each of the
        // 20 rounds sends the reader back into a wait before or while the next write happens.
        ASSERT_TRUE(WaitWithoutServing([&] { return Replies.load() == I; }));
    }
    // The reader's deadline is an hour away, so only this close can end its wait, by making
    // ReadAvailable raise ENotConnected.
    client.Disconnect();
    // The thread uses client, Replies and Ended by reference, so it has to be finished before they
    // go.
    Reader.join();
    EXPECT_TRUE(Ended.load());
}
