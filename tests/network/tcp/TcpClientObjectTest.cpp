// The request client from a project text against a scripted raw loopback peer: answers, answers
// in pieces, silence and answers without the line end; the clamps and the Modbus link.
#include "Dispatcher.h"
#include "PeerSocket.h"
#include "ReportRule.h"
#include "TcpProjectFixture.h"
#include "TestSupport.h"
#include "XTCPClient.h"
#include "XValue.h"

#include <thread>

namespace {

using namespace std::chrono_literals;

// Accepts one connection and answers each line by its text: "OK" with OK CR LF, "SPLIT" with
// "SP" and, 300 ms later, "LIT" CR LF, "NOEND" without a line end, "SILENT" not at all.
class ScriptedPeer
{
public:
    ScriptedPeer() : Listener(PeerSocket::ListenLoopback(Port))
    {
        Thread = std::thread([this] {
            Connection = ::accept(Listener, nullptr, nullptr);
            std::string Pending;
            char Buffer[256];
            for (;;) {
                if (!PeerSocket::WaitReadable(Connection, Wake))
                    return;
                const ssize_t n = ::recv(Connection, Buffer, sizeof Buffer, 0);
                if (n <= 0)
                    return;
                Pending.append(Buffer, size_t(n));
                for (size_t At; (At = Pending.find("\r\n")) != std::string::npos;) {
                    const std::string Line = Pending.substr(0, At);
                    Pending.erase(0, At + 2);
                    Answer(Line);
                }
            }
        });
    }
    ~ScriptedPeer()
    {
        Wake.Wake();
        Thread.join();
        if (Connection >= 0)
            ::close(Connection);
        ::close(Listener);
    }
    uint16_t Port = 0;

private:
    void Send(const std::string &Text)
    {
        PeerSocket::WriteAll(Connection, reinterpret_cast<const uint8_t *>(Text.data()), int(Text.size()));
    }
    void Answer(const std::string &Line)
    {
        if (Line == "OK") {
            Send("OK\r\n");
        } else if (Line == "SPLIT") {
            Send("SP");
            std::this_thread::sleep_for(300ms); // the peer's own pace, not a wait of the test
            Send("LIT\r\n");
        } else if (Line == "NOEND") {
            Send("NOEND");
        }
    }
    int Listener;
    int Connection = -1;
    PeerSocket::WakePipe Wake;
    std::thread Thread;
};

class TcpClientObject : public TcpProjectTest
{
protected:
    // These tests read the texts of the lines: each event gets its own.
    TEveryReportLine EveryLine;
    void Start(uint16_t Port)
    {
        Run(QStringLiteral("  object Value1: TXValue\n"
                           "  end\n"
                           "  object TCPClient1: TXTCPClient\n"
                           "    ServerIp = '127.0.0.1'\n"
                           "    ServerPort = %1\n"
                           "    TimeOut = 1000\n"
                           "    LineEnd = '#13+#10'\n"
                           "    ActiveLed = Led1\n"
                           "    object Link1: TXLinkToValue\n"
                           "      ToObject = Value1\n"
                           "    end\n"
                           "  end\n")
                .arg(Port));
        Client = Find<TXTCPClient>("TCPClient1");
        Target = Find<TXValue>("Value1");
        ASSERT_TRUE(Client && Target);
        Client->SetOnReciveValue(TXLangEvent(nullptr, [this] {
            // The links have run by now; the target belongs to the UI thread.
            QString Linked;
            TDispatcher::Synchronize([&] { Linked = Target->Value().toString(); });
            std::lock_guard lock(Mutex);
            Events.append(Client->Value().toString() + QLatin1Char('/') + Linked);
        }));
        ASSERT_TRUE(WaitUntil([&] { return LedOn(); })) << History(Errors).toStdString();
    }
    QStringList Got()
    {
        // Its own copy: a list shared with the one the client's thread appends to would be grown
        // under a reader that does not hold the lock.
        std::lock_guard lock(Mutex);
        QStringList Copy = Events;
        Copy.detach();
        return Copy;
    }
    // Writes Request and waits until its exchange has ended.
    void Exchange(const char *Request)
    {
        const int Before = Timeouts() + Got().size();
        Client->SetValue(QString::fromLatin1(Request));
        ASSERT_TRUE(WaitUntil([&] { return Timeouts() + Got().size() > Before && !Client->IsRun(); }));
    }
    int Timeouts() const { return Info->History().filter(QStringLiteral("TCPClient1:TCPClient1: Response Timeout ")).size(); }

    TXTCPClient *Client = nullptr;
    TXValue *Target = nullptr;
    std::mutex Mutex;
    QStringList Events;
};

} // namespace

TEST_F(TcpClientObject, AnswersBecomeTheValueAfterTheLinksAndTimeOutsAreReported)
{
    ScriptedPeer Peer;
    Start(Peer.Port);
    Exchange("OK");
    EXPECT_EQ(Got(), QStringList{"OK/OK"});
    EXPECT_EQ(Client->OutBuffer(), "OK");
    // An answer in two pieces 300 ms apart arrives whole.
    Exchange("SPLIT");
    EXPECT_EQ(Got().value(1), "SPLIT/SPLIT");
    // Silence, and an answer without the line end: the time-out report, Value empty, no links.
    Exchange("SILENT");
    Exchange("NOEND");
    EXPECT_EQ(Timeouts(), 2) << History(Info).toStdString();
    EXPECT_EQ(Client->Value(), QVariant(QString()));
    EXPECT_EQ(Got().size(), 2);
    EXPECT_EQ(Target->Value().toString(), "SPLIT");
    // Values written together leave in write order, one exchange at a time.
    for (const char *Request : {"OK", "SPLIT", "OK"})
        Client->SetValue(QString::fromLatin1(Request));
    ASSERT_TRUE(WaitUntil([&] { return Got().size() == 5 && !Client->IsRun(); }));
    EXPECT_EQ(Got().mid(2), (QStringList{"OK/OK", "SPLIT/SPLIT", "OK/OK"}));
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
}

// Disconnect (logic on the UI thread, the end of a run) ends an exchange that waits for its
// answer at once, without a report, instead of waiting for its time-out.
TEST_F(TcpClientObject, ADisconnectEndsAnExchangeWaitingForItsAnswer)
{
    TDeadlockGuard Guard("a disconnect waited for an exchange");
    ScriptedPeer Peer;
    Start(Peer.Port);
    Client->SetTimeOut(3600 * 1000);
    Client->SetValue(QStringLiteral("SILENT"));
    ASSERT_TRUE(WaitUntil([&] { return Client->IsRun(); }));
    Client->Disconnect();
    EXPECT_TRUE(WaitUntil([&] { return !Client->IsRun(); }));
    EXPECT_FALSE(Client->Connected());
    EXPECT_FALSE(LedOn());
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
    EXPECT_EQ(Timeouts(), 0);
}

TEST_F(TcpClientObject, RefusedConnectionIsReportedAndAValueThenIsNotSent)
{
    const uint16_t Closed = FreePort();
    Run(QStringLiteral("  object TCPClient1: TXTCPClient\n"
                       "    ServerIp = '127.0.0.1'\n"
                       "    ServerPort = %1\n"
                       "    LineEnd = '#13+#10'\n"
                       "  end\n")
            .arg(Closed));
    auto *C = Find<TXTCPClient>("TCPClient1");
    const QString Refused = QStringLiteral("TCPClient1:Connection refused.:127.0.0.1:%1: \"#13+#10\"").arg(Closed);
    ASSERT_TRUE(Reported(Errors, Refused)) << History(Errors).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return C->WachDogRunning(); }));
    C->SetValue(QStringLiteral("lost"));
    ASSERT_TRUE(WaitUntil([&] { return Errors->History().filter(Refused).size() >= 2 && !C->IsRun(); }));
    EXPECT_EQ(C->OutBuffer(), "");
}

TEST(TcpClientProperties, ClampsShortInfoAndTheModbusLink)
{
    TXTCPClient Client;
    Client.SetTimeOut(500);
    EXPECT_EQ(Client.TimeOut(), 1000u);
    Client.SetReconnectDelay(100);
    EXPECT_EQ(Client.ReconnectDelay(), 2000);
    Client.SetTimeOut(7000);
    EXPECT_EQ(Client.TimeOut(), 7000u);
    EXPECT_EQ(Client.ServerIp(), "LocalHost");
    EXPECT_EQ(Client.LineEnd(), "");
    Client.IDDoAfterNew();
    EXPECT_EQ(Client.ReplacedLineEnd(), "\r\n");
    EXPECT_EQ(Client.IDGetShortInfo(), "LocalHost:502: \"#13+#10\"");

    // Linked with a Modbus communicator: raw frames, port 502.
    class ModbusLike : public TXValue
    {
    public:
        TXClassTypes IDGetClassType() override { return {TXClassType::ctModBus}; }
    } Modbus;
    Client.SetServerPort(1502);
    Client.IDCreateLink(&Modbus);
    EXPECT_EQ(Client.LineEnd(), "");
    EXPECT_EQ(Client.ServerPort(), 502);
}
