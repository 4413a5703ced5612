// The wire client against a fake broker that records every byte and sends whatever a test gives
// it: the packets' bytes, the dispatch of the broker's packets on the UI thread, and bad input.
#include "Dispatcher.h"
#include "Exception.h"
#include "FakeMqttBroker.h"
#include "MqttPacket.h"
#include "PeerSocket.h"
#include "TdMqtt.h"
#include "WaitUntil.h"
#include "WakeUps.h"

#include <QRegularExpression>
#include <atomic>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> Parts)
{
    Bytes Out;
    for (const Bytes &Part : Parts)
        Out.insert(Out.end(), Part.begin(), Part.end());
    return Out;
}

Bytes ToBytes(const QByteArray &Data)
{
    return Bytes(Data.begin(), Data.end());
}

// What the handlers saw, in order, and whether each ran on the UI thread.
struct Recorder
{
    QStringList Events;
    bool AllOnUIThread = true;

    void Install(TTdMqtt &Client)
    {
        const auto Note = [this](const QString &Text) {
            AllOnUIThread = AllOnUIThread && TDispatcher::IsUIThread();
            Events << Text;
        };
        Client.SetOnConnAck([Note](TTdMqtt *, const QString &Text) { Note(QStringLiteral("connack:") + Text); });
        Client.SetOnPublish([Note](TTdMqtt *, const QString &Topic, const QString &Payload) {
            Note(QStringLiteral("publish:") + Topic + QLatin1Char('=') + Payload.left(20));
        });
        Client.SetOnSubAckEvent([Note](TTdMqtt *, int Id, int QoS) {
            Note(QStringLiteral("suback:%1,%2").arg(Id).arg(QoS));
        });
        Client.SetOnPingRespEvent([Note](TTdMqtt *) { Note(QStringLiteral("pingresp")); });
        Client.SetOnReport([Note](TTdMqtt *, const QString &Text) { Note(QStringLiteral("report:") + Text); });
    }
};

class TdMqttTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Client.SetHost(QStringLiteral("127.0.0.1"));
        Client.SetPort(Broker.Port());
        Client.SetClientID(QStringLiteral("abc"));
        Client.SetUser(QStringLiteral("u"));
        Client.SetPwd(QString());
        Client.SetTimeOut(300);
        Events.Install(Client);
    }

    // Connects and waits until the broker has the whole CONNECT; answers its bytes.
    Bytes Connect()
    {
        const int Index = Broker.Connections();
        Client.SetActive(true);
        EXPECT_TRUE(WaitUntil([&] { return Broker.Received(Index).size() >= 39; }));
        return Broker.Received(Index);
    }

    // Waits until the current connection has received Size bytes after Before; answers them.
    Bytes NextBytes(size_t Before, size_t Size)
    {
        const int Index = Broker.Connections() - 1;
        EXPECT_TRUE(WaitUntil([&] { return Broker.Received(Index).size() >= Before + Size; }));
        const Bytes All = Broker.Received(Index);
        return Bytes(All.begin() + qsizetype(Before), All.end());
    }

    bool WaitForEvent(const QString &Text)
    {
        return WaitUntil([&] { return Events.Events.contains(Text); });
    }

    FakeMqttBroker Broker;
    TTdMqtt Client;
    Recorder Events;
};

} // namespace

TEST(MqttPacket, RemainingLengthEncodesAsMqttDoes)
{
    const struct {
        uint32_t Length;
        Bytes Encoded;
    } Cases[] = {{0, {0x00}},       {127, {0x7F}},       {128, {0x80, 0x01}},
                 {321, {0xC1, 0x02}}, {16383, {0xFF, 0x7F}}, {268435455, {0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const auto &Case : Cases) {
        EXPECT_EQ(ToBytes(Mqtt::EncodeRemainingLength(Case.Length)), Case.Encoded) << Case.Length;
        // The reader takes the same bytes back, split after every byte.
        TMqttPacketReader Reader;
        Bytes Packet = Concat({{0x30}, Case.Encoded});
        uint32_t Decoded = 0;
        bool Seen = false;
        for (uint8_t Byte : Packet)
            Reader.Feed(std::span<const uint8_t>(&Byte, 1), [&](TMQTTMessage &&M) { Seen = true; Decoded = uint32_t(M.Data.size()); },
                        [](const QString &) {});
        if (Case.Length == 0) {
            EXPECT_TRUE(Seen);
            EXPECT_EQ(Decoded, 0u);
        }
    }
    EXPECT_THROW(Mqtt::BuildPublish(QString(65536, QLatin1Char('t')), QString()), EMqttError);
}

TEST_F(TdMqttTest, ConnectCarriesFlagsKeepAliveAndANewIdentifierPerConnection)
{
    const Bytes First = Connect();
    ASSERT_EQ(First.size(), 39u);
    const Bytes Head{0x10, 0x25, 0x00, 0x04, 'M', 'Q', 'T', 'T', 0x04, 0xC2, 0x00, 0x28, 0x00, 0x14};
    EXPECT_EQ(Bytes(First.begin(), First.begin() + 14), Head);
    EXPECT_EQ(Bytes(First.begin() + 34, First.end()), (Bytes{0x00, 0x01, 'u', 0x00, 0x00}));
    const QString Id1 = QString::fromLatin1(reinterpret_cast<const char *>(First.data() + 14), 20);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^abc\\.[0-9A-F]{16}$")).match(Id1).hasMatch()) << Id1.toStdString();
    EXPECT_TRUE(Client.Active());

    Client.SetActive(false);
    EXPECT_FALSE(Client.Active());
    const Bytes Second = Connect();
    ASSERT_EQ(Broker.Connections(), 2);
    const QString Id2 = QString::fromLatin1(reinterpret_cast<const char *>(Second.data() + 14), 20);
    EXPECT_TRUE(Id2.startsWith(QStringLiteral("abc.")));
    EXPECT_NE(Id1, Id2);
}

TEST_F(TdMqttTest, PublishSubscribeAndPingAreWrittenWhole)
{
    Connect();
    size_t At = 39;
    const struct {
        std::function<void()> Write;
        Bytes Expected;
    } Cases[] = {
        {[&] { EXPECT_TRUE(Client.MQTTPublish(QStringLiteral("a/b"), QStringLiteral("1"))); },
         {0x31, 0x06, 0x00, 0x03, 'a', '/', 'b', '1'}},
        {[&] { EXPECT_TRUE(Client.MQTTPublish(QStringLiteral("a/b"), QString())); },
         {0x31, 0x05, 0x00, 0x03, 'a', '/', 'b'}},
        {[&] { Client.MQTTSubscribe(QStringLiteral("a/#")); }, {0x82, 0x08, 0x00, 0x01, 0x00, 0x03, 'a', '/', '#', 0x00}},
        {[&] { Client.MQTTSubscribe(QStringLiteral("a/#")); }, {0x82, 0x08, 0x00, 0x02, 0x00, 0x03, 'a', '/', '#', 0x00}},
        {[&] { Client.MQTTPing(); }, {0xC0, 0x00}},
        // UTF-8 on the wire: "é" is two bytes, counted in both lengths.
        {[&] { EXPECT_TRUE(Client.MQTTPublish(QStringLiteral("\u00E9"), QStringLiteral("\u00E9"))); },
         {0x31, 0x06, 0x00, 0x02, 0xC3, 0xA9, 0xC3, 0xA9}},
    };
    for (const auto &Case : Cases) {
        Case.Write();
        EXPECT_EQ(NextBytes(At, Case.Expected.size()), Case.Expected);
        At += Case.Expected.size();
    }
    // The packet identifier carries on over connections.
    Client.SetActive(false);
    Connect();
    Client.MQTTSubscribe(QStringLiteral("x"));
    EXPECT_EQ(NextBytes(39, 8), (Bytes{0x82, 0x06, 0x00, 0x03, 0x00, 0x01, 'x', 0x00}));
}

TEST_F(TdMqttTest, PacketIdentifiersStartAgainAfter65534)
{
    Connect();
    for (int I = 1; I < 65534; ++I)
        Client.MQTTSubscribe(QStringLiteral("t"));
    EXPECT_EQ(Client.NextMessageID(), 65534);
    Client.MQTTSubscribe(QStringLiteral("t"));
    Client.MQTTSubscribe(QStringLiteral("t"));
    EXPECT_EQ(Client.NextMessageID(), 2);
    const Bytes Tail = NextBytes(39, 65535 * 8);
    ASSERT_EQ(Tail.size(), 65535u * 8);
    EXPECT_EQ(Bytes(Tail.end() - 16, Tail.end()),
              (Bytes{0x82, 0x06, 0xFF, 0xFE, 0x00, 0x01, 't', 0x00, 0x82, 0x06, 0x00, 0x01, 0x00, 0x01, 't', 0x00}));
}

TEST_F(TdMqttTest, BrokerPacketsReachTheirHandlersOnTheUIThreadInOrder)
{
    Connect();
    const struct {
        Bytes Packet;
        QString Event; // empty: the packet changes nothing
    } Cases[] = {
        {{0x20, 0x02, 0x00, 0x00}, QStringLiteral("connack:Connection accepted")},
        {{0x20, 0x02, 0x00, 0x05}, QStringLiteral("connack:Connection refused, not authorized")},
        {{0x20, 0x02, 0x00, 0x07}, QStringLiteral("connack:")},
        {{0x90, 0x03, 0x00, 0x05, 0x01}, QStringLiteral("suback:5,1")},
        {{0x90, 0x02, 0x00, 0x06}, QStringLiteral("suback:6,0")},
        {{0xD0, 0x00}, QStringLiteral("pingresp")},
        // Kinds the client never asks for are dropped and reported, each kind once in a period.
        {{0xB0, 0x02, 0x00, 0x01}, QStringLiteral("report:Unexpected UNSUBACK packet dropped.")},
        {{0x40, 0x02, 0x00, 0x01}, QStringLiteral("report:Unexpected PUBACK packet dropped.")},
        {{0x00, 0x00}, QStringLiteral("report:Unexpected reserved (0) packet dropped.")},
        {{0x30, 0x06, 0x00, 0x03, 'a', '/', 'b', '1'}, QStringLiteral("publish:a/b=1")},
        {{0x31, 0x05, 0x00, 0x03, 'a', '/', 'b'}, QStringLiteral("publish:a/b=")},
    };
    QStringList Expected, Again;
    Bytes All;
    for (const auto &Case : Cases) {
        All.insert(All.end(), Case.Packet.begin(), Case.Packet.end());
        Expected << Case.Event;
        // The second time within the period the reports are held back for a count line.
        if (!Case.Event.startsWith(QLatin1String("report:")))
            Again << Case.Event;
    }
    // One write for all of them, and each again in a write of its own.
    ASSERT_TRUE(Broker.Send(All));
    ASSERT_TRUE(WaitUntil([&] { return Events.Events.size() >= Expected.size(); }));
    for (const auto &Case : Cases)
        ASSERT_TRUE(Broker.Send(Case.Packet));
    ASSERT_TRUE(WaitUntil([&] { return Events.Events.size() >= Expected.size() + Again.size(); }));
    EXPECT_EQ(Events.Events, Expected + Again);
    EXPECT_TRUE(Events.AllOnUIThread);
}

TEST_F(TdMqttTest, AReaderWithNothingToReadSleepsUntilBytesOrTheEndOfItsConnection)
{
    const std::set<pid_t> Before = ProcessThreads();
    Connect();
    const pid_t Reader = StartedThread(Before);
    ASSERT_NE(Reader, 0);
    const long Woken = ThreadWakeUps(Reader);
    // Checking that nothing happens: a reader that looked up every read time-out (300 ms here)
    // would wake five times.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_LE(ThreadWakeUps(Reader) - Woken, 1);
    // It still hears what comes, and a close still ends it.
    ASSERT_TRUE(Broker.Send({0xD0, 0x00}));
    EXPECT_TRUE(WaitForEvent(QStringLiteral("pingresp")));
    Client.SetActive(false);
    Client.WaitForReaders();
    EXPECT_TRUE(WaitWithoutServing([&] { return ThreadWakeUps(Reader) < 0; }));
}

// The reader hands a message over without waiting for the UI thread to run it, so a message
// costs it one wake-up; it posts the next only after the last has run, and a stop while one is
// on its way ends the reader at once and delivers nothing more.
TEST_F(TdMqttTest, AReaderWakesOncePerMessageAndAStopDropsWhatIsOnItsWay)
{
    const std::set<pid_t> Before = ProcessThreads();
    Connect();
    const pid_t Reader = StartedThread(Before);
    ASSERT_NE(Reader, 0);
    constexpr int Messages = 40;
    const long Woken = ThreadWakeUps(Reader);
    for (int i = 1; i <= Messages; ++i) {
        ASSERT_TRUE(Broker.Send({0xD0, 0x00}));
        ASSERT_TRUE(WaitUntil([&] { return Events.Events.size() == qsizetype(i); }));
    }
    // A reader that waited for each delivery would wake twice per message.
    EXPECT_LE(ThreadWakeUps(Reader) - Woken, Messages * 3 / 2);

    // Two reads while the UI thread serves nothing: the first is on its way, the second waits.
    Events.Events.clear();
    TDeadlockGuard Guard("a stop while a delivery is on its way");
    for (const char Payload : {'a', 'b'}) {
        const long Now = ThreadWakeUps(Reader);
        ASSERT_TRUE(Broker.Send({0x30, 0x04, 0x00, 0x01, 'a', uint8_t(Payload)}));
        ASSERT_TRUE(WaitWithoutServing([&] { return ThreadWakeUps(Reader) > Now; }));
    }
    Client.SetActive(false);
    Client.WaitForReaders();
    ServeEventsFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(Events.Events.isEmpty()) << Events.Events.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(Events.AllOnUIThread);
}

TEST_F(TdMqttTest, BadInputIsReadPastOrEndsTheConnectionAndIsReported)
{
    Connect();
    const Bytes Next{0x30, 0x05, 0x00, 0x01, 'n', 'o', 'k'};
    // A topic length beyond the data: dropped; the stream stays in step.
    ASSERT_TRUE(Broker.Send(Concat({{0x30, 0x04, 0x00, 0x09, 'a', 'b'}, Next})));
    ASSERT_TRUE(WaitForEvent(QStringLiteral("publish:n=ok")));

    // A PUBLISH of 2 MiB: read past unkept and reported; what follows still arrives.
    const uint32_t Big = 2 * 1024 * 1024;
    Bytes Huge = Concat({{0x30}, ToBytes(Mqtt::EncodeRemainingLength(Big)), {0x00, 0x01, 'h'}});
    Huge.resize(Huge.size() + Big - 3, 'x');
    ASSERT_TRUE(Broker.Send(Concat({Huge, {0x30, 0x06, 0x00, 0x01, 'n', 'o', 'k', '2'}})));
    ASSERT_TRUE(WaitForEvent(QStringLiteral("publish:n=ok2")));
    EXPECT_TRUE(Events.Events.contains(QStringLiteral("report:Packet of 2097152 bytes dropped: larger than 1048576 bytes.")));
    EXPECT_FALSE(Events.Events.join(QLatin1Char(' ')).contains(QStringLiteral("publish:h")));

    // A packet in pieces with read time-outs (300 ms) between them arrives whole.
    ASSERT_TRUE(Broker.Send({0x30, 0x05, 0x00}));
    ServeEventsFor(std::chrono::milliseconds(700));
    ASSERT_TRUE(Broker.Send({0x01, 'p', 'o', 'k'}));
    ASSERT_TRUE(WaitForEvent(QStringLiteral("publish:p=ok")));
    EXPECT_TRUE(Client.Active());

    // A Remaining Length of five bytes: the stream cannot be followed, the connection ends.
    ASSERT_TRUE(Broker.Send({0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00}));
    ASSERT_TRUE(WaitForEvent(QStringLiteral("report:Malformed Remaining Length: connection closed.")));
    ASSERT_TRUE(WaitUntil([&] { return !Client.Active() && !Broker.ClientConnected(); }));
    EXPECT_FALSE(Client.MQTTPublish(QStringLiteral("a"), QStringLiteral("b")));

    // A new connection reads a fresh stream.
    Connect();
    ASSERT_TRUE(Broker.Send({0xD0, 0x00}));
    EXPECT_TRUE(WaitUntil([&] { return Events.Events.count(QStringLiteral("pingresp")) == 1; }));
}

TEST_F(TdMqttTest, ClosedConnectionsAndFailuresLeaveTheClientInactive)
{
    // Publishing without a connection writes nothing and raises nothing.
    EXPECT_FALSE(Client.MQTTPublish(QStringLiteral("a"), QStringLiteral("1")));
    EXPECT_FALSE(Client.Active());
    EXPECT_THROW(Client.MQTTPing(), Exception);
    EXPECT_THROW(Client.MQTTSubscribe(QStringLiteral("a")), Exception);
    EXPECT_EQ(Client.NextMessageID(), 1);

    // The broker going away is found by the reader.
    Connect();
    Broker.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return !Client.Active(); }));
    EXPECT_FALSE(Client.MQTTPublish(QStringLiteral("a"), QStringLiteral("1")));
    Connect();
    EXPECT_TRUE(Client.Active());
    EXPECT_EQ(Broker.Connections(), 2);

    // Nothing listens: opening raises the socket's message and leaves the client inactive.
    TTdMqtt Lonely;
    Lonely.SetHost(QStringLiteral("127.0.0.1"));
    {
        FakeMqttBroker Gone;
        Lonely.SetPort(Gone.Port());
    }
    Lonely.SetTimeOut(500);
    try {
        Lonely.SetActive(true);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Connection refused."));
    }
    EXPECT_FALSE(Lonely.Active());
}

TEST_F(TdMqttTest, AHandlerMayCloseAndReopenTheConnectionItCameFrom)
{
    int Reopened = 0;
    Client.SetOnPublish([&](TTdMqtt *Sender, const QString &, const QString &) {
        Sender->SetActive(false);
        Sender->SetActive(true);
        ++Reopened;
    });
    Connect();
    // Two packets in one read: the second belongs to the closed connection and is not delivered.
    ASSERT_TRUE(Broker.Send({0x30, 0x03, 0x00, 0x01, 'a', 0x30, 0x03, 0x00, 0x01, 'b'}));
    ASSERT_TRUE(WaitUntil([&] { return Reopened == 1 && Broker.Connections() == 2 && Client.Active(); }));
    ASSERT_TRUE(WaitUntil([&] { return Broker.Received(1).size() >= 39; }));
    ServeEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Reopened, 1);
    Client.WaitForReaders();
    EXPECT_TRUE(Client.Active());
}

// A broker that has stopped reading: a publish waiting for room holds up neither the questions
// about the connection (the watchdog's) nor a close, and the close ends the publish.
TEST(TdMqttStalledWrite, APublishWaitingForRoomHoldsUpNeitherTheWatchdogNorAClose)
{
    TDeadlockGuard Guard("a question or a close waited for a publish");
    uint16_t Port = 0;
    const int Listener = PeerSocket::ListenLoopback(Port);
    TTdMqtt Client;
    Client.SetHost(QStringLiteral("127.0.0.1"));
    Client.SetPort(Port);
    Client.SetTimeOut(3600 * 1000);
    Client.SetActive(true);
    const int Broker = ::accept(Listener, nullptr, nullptr);
    std::atomic<int> Published{-1};
    // Far more than the socket buffers hold: this publish cannot end while the broker sleeps.
    std::thread Publisher([&] {
        Published.store(Client.MQTTPublish(QStringLiteral("a"), QString(16 * 1024 * 1024, QLatin1Char('x'))) ? 1 : 0);
    });
    // Once more than the CONNECT has reached the broker, the publish has begun.
    ASSERT_TRUE(WaitWithoutServing([&] {
        int Pending = 0;
        return ::ioctl(Broker, FIONREAD, &Pending) == 0 && Pending > 100;
    }));
    EXPECT_TRUE(Client.Connected());
    EXPECT_TRUE(Client.Active());
    Client.SetActive(false);
    Publisher.join();
    EXPECT_EQ(Published.load(), 0);
    EXPECT_FALSE(Client.Active());
    Client.WaitForReaders();
    ::close(Broker);
    ::close(Listener);
}
