// The roads of a value between two running schemes over each TCP carrier: a JT client in one
// scheme reads and writes a value of the other scheme's JT server over the pipe client and the
// pipe server, over the request client and a request server whose method holds the JT server,
// and over the pipe client and that request server; an LZ client reads and writes a raw peer over
// the pipe client. A value steps 200 times each way, each step set only after the previous one
// arrived, each within its deadline; a relay between client and server records the wire.
#include "PeerSocket.h"
#include "RecordingRelay.h"
#include "TestMainForm.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XJTClient.h"
#include "XLZClient.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XTCPPipeServer.h"
#include "XTCPServer.h"
#include "XValue.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int Steps = 200;
// A value that has not arrived by then is lost; a correct road takes a few milliseconds.
constexpr auto StepDeadline = 20s;

// One running scheme with its two alarms.
class TRunningScheme
{
public:
    explicit TRunningScheme(const QString &Objects)
    {
        FWindow = std::make_unique<TTestMainForm>();
        FWindow->loadScheme(QStringLiteral("object Main: TXScheme\n"
                                           "  AlarmError = ErrAlarm\n"
                                           "  AlarmInfo = InfoAlarm\n"
                                           "  object InfoAlarm: TXAlarm\n"
                                           "  end\n"
                                           "  object ErrAlarm: TXAlarm\n"
                                           "  end\n")
                            + Objects + QStringLiteral("end\n"));
        FScheme = FWindow->TestMainProject()->MainScene()->ActiveScheme();
    }

    template <class T>
    T *Find(const char *Name) const
    {
        return FScheme ? qobject_cast<T *>(FScheme->FindComponent(QString::fromLatin1(Name))) : nullptr;
    }
    QStringList Errors() const { return Find<TXAlarm>("ErrAlarm")->History(); }
    std::string ErrorText() const { return Errors().join(QLatin1Char('\n')).toStdString(); }

private:
    std::unique_ptr<TTestMainForm> FWindow;
    TXScheme *FScheme = nullptr;
};

using PeerSocket::FreePort;

QString ValueText(const TXValue *Value)
{
    return Value->Value().toString();
}

// The numbers a pattern's first group finds in the client's or the server's lines, in wire order.
std::vector<int> Numbers(const std::vector<TRecordingRelay::TLine> &Lines, bool FromClient, const char *Pattern)
{
    const QRegularExpression Expression(QString::fromLatin1(Pattern));
    std::vector<int> Found;
    for (const auto &Line : Lines)
        if (Line.FromClient == FromClient)
            if (const auto Match = Expression.match(QString::fromStdString(Line.Text)); Match.hasMatch())
                Found.push_back(Match.captured(1).toInt());
    return Found;
}

std::vector<int> Range(int First, int Count)
{
    std::vector<int> Values;
    for (int I = 0; I < Count; ++I)
        Values.push_back(First + I);
    return Values;
}

// Steps a value: Set(i) for i = First, First + 1, ..., each after Arrived(i) held for the one
// before; stops at the first step that misses its deadline or brings an error line.
::testing::AssertionResult Step(int First, const std::function<void(int)> &Set, const std::function<bool(int)> &Arrived,
                                const std::vector<const TRunningScheme *> &Schemes)
{
    for (int I = First; I < First + Steps; ++I) {
        Set(I);
        if (!WaitUntil([&] { return Arrived(I); }, StepDeadline))
            return ::testing::AssertionFailure() << "value " << I << " did not arrive";
        for (const TRunningScheme *Scheme : Schemes)
            if (!Scheme->Errors().isEmpty())
                return ::testing::AssertionFailure() << "at value " << I << ": " << Scheme->ErrorText();
    }
    return ::testing::AssertionSuccess();
}

const QString JtServerSide = QStringLiteral("  object JTServer1: TXJTServer\n"
                                            "    object A: TXRTag\n"
                                            "      RefObject = ValA\n"
                                            "      PropertyName = 'Value'\n"
                                            "    end\n"
                                            "    object ToCarrier: TXLinkToValue\n"
                                            "      ToObject = %1\n"
                                            "    end\n"
                                            "  end\n");

QString PipeServer()
{
    return QStringLiteral("  object PipeServer1: TXTCPPipeServer\n"
                          "    ServerPort = %1\n"
                          "    LineEnd = '#13+#10'\n"
                          "    object ToJTServer: TXLinkToValue\n"
                          "      ToObject = JTServer1\n"
                          "    end\n"
                          "  end\n")
        + JtServerSide.arg(QStringLiteral("PipeServer1"));
}

QString ServerMethod()
{
    QString Inner = JtServerSide.arg(QStringLiteral("Method1"));
    Inner.replace(QLatin1String("\n  "), QLatin1String("\n      "));
    return QStringLiteral("  object TCPServer1: TXTCPServer\n"
                          "    ServerPort = %1\n"
                          "    LineEnd = '#13+#10'\n"
                          "    object Method1: TXTCPServerMethod\n"
                          "      object ToJT: TXLinkToValue\n"
                          "        ToObject = JTServer1\n"
                          "      end\n    ")
        + Inner
        + QStringLiteral("    end\n"
                         "  end\n");
}

// The carrier of a client scheme, named Carrier1, to 127.0.0.1:%1, handing what it receives to
// the protocol client %2.
QString Carrier(const char *Class)
{
    return QStringLiteral("  object Carrier1: %1\n"
                          "    ServerIp = '127.0.0.1'\n"
                          "    ServerPort = %2\n"
                          "    TimeOut = 3000\n"
                          "    LineEnd = '#13+#10'\n"
                          "    object ToProtocol: TXLinkToValue\n"
                          "      ToObject = %3\n"
                          "    end\n"
                          "  end\n")
        .arg(QLatin1String(Class));
}

// A protocol client Class named Name with Settings, whose tag TagA (TagClass, remote name given by
// Remote) hands what it reads to ValB, and which talks through Carrier1.
QString ProtocolClient(const char *Class, const char *Name, const char *Settings, const char *TagClass,
                       const char *Remote)
{
    return QStringLiteral("  object ValB: TXValue\n"
                          "  end\n"
                          "  object %1: %2\n"
                          "    Delay = 0\n"
                          "    TimeOut = 3000\n"
                          "%3"
                          "    object TagA: %4\n"
                          "      %5\n"
                          "      object ToValB: TXLinkToValue\n"
                          "        ToObject = ValB\n"
                          "      end\n"
                          "    end\n"
                          "    object ToCarrier: TXLinkToValue\n"
                          "      ToObject = Carrier1\n"
                          "    end\n"
                          "  end\n")
        .arg(QLatin1String(Name), QLatin1String(Class), QLatin1String(Settings), QLatin1String(TagClass),
             QLatin1String(Remote));
}

// What the relay saw: one exchange at a time, the writes 201..400 once each and in order (the
// client's lines that Write matches), and read values that never went back (the server's lines
// that Read matches).
void ExpectWire(const TRecordingRelay &Relay, const char *Write, const char *Read)
{
    const auto Lines = Relay.Lines();
    EXPECT_EQ(Relay.Overlaps(), std::vector<std::string>());
    EXPECT_EQ(Numbers(Lines, true, Write), Range(1 + Steps, Steps));
    const std::vector<int> Values = Numbers(Lines, false, Read);
    EXPECT_TRUE(std::is_sorted(Values.begin(), Values.end()));
}

struct TJtCarrier
{
    const char *Name;
    QString (*Server)();
    const char *Client;
};

void PrintTo(const TJtCarrier &Carrier, std::ostream *Out)
{
    *Out << Carrier.Name;
}

class JtCarrierRoad : public ::testing::TestWithParam<TJtCarrier>
{
};

TEST_P(JtCarrierRoad, EveryValueArrivesInOrderOneExchangeAtATime)
{
    const TJtCarrier &C = GetParam();
    const uint16_t ServerPort = FreePort();
    TRunningScheme Server(QStringLiteral("  object ValA: TXValue\n  end\n") + C.Server().arg(ServerPort));
    auto *ValA = Server.Find<TXValue>("ValA");
    ASSERT_TRUE(ValA);
    ValA->SetValue(0);
    // The server listens from its connect phase on: the relay passes on only what it can reach.
    ASSERT_TRUE(WaitUntil([&] {
        const auto *Pipe = Server.Find<TXTCPPipeServer>("PipeServer1");
        const auto *Requests = Server.Find<TXTCPServer>("TCPServer1");
        return (Pipe && Pipe->Active()) || (Requests && Requests->Active());
    })) << Server.ErrorText();

    TRecordingRelay Relay(ServerPort, [](const std::string &) { return true; });
    TRunningScheme Client(Carrier(C.Client).arg(Relay.Port()).arg(QStringLiteral("JTClient1"))
                          + ProtocolClient("TXJTClient", "JTClient1", "", "TXJTTag", "RemoteRTagName = 'A'"));
    auto *ValB = Client.Find<TXValue>("ValB");
    auto *TagA = Client.Find<TXJTTag>("TagA");
    ASSERT_TRUE(ValB && TagA);
    ASSERT_TRUE(WaitUntil([&] { return ValueText(ValB) == QLatin1String("0"); }, StepDeadline))
        << Client.ErrorText() << Server.ErrorText();

    // Server to client: the server's value steps, the client's reads bring each step.
    EXPECT_TRUE(Step(
        1, [&](int I) { ValA->SetValue(I); }, [&](int I) { return ValueText(ValB) == QString::number(I); },
        {&Server, &Client}));
    // Client to server: the client's tag steps, each write reaches the server's value.
    EXPECT_TRUE(Step(
        1 + Steps, [&](int I) { TagA->SetValue(I); }, [&](int I) { return ValueText(ValA) == QString::number(I); },
        {&Server, &Client}));

    ExpectWire(Relay, R"re(^\{"SET":\{"A":"(\d+)"\}\}$)re", R"re(^\{"SET":\{"A":"(\d+)"\}\}$)re");
    EXPECT_TRUE(Server.Errors().isEmpty()) << Server.ErrorText();
    EXPECT_TRUE(Client.Errors().isEmpty()) << Client.ErrorText();
}

INSTANTIATE_TEST_SUITE_P(Carriers, JtCarrierRoad,
                         ::testing::Values(TJtCarrier{"PipeClientToPipeServer", PipeServer, "TXTCPPipeClient"},
                                           TJtCarrier{"TcpClientToServerMethod", ServerMethod, "TXTCPClient"},
                                           TJtCarrier{"PipeClientToServerMethod", ServerMethod, "TXTCPPipeClient"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// An LZ peer: "Temp=" is answered with "Temp=" and the value the test set; "Temp=<v>" is a write,
// recorded and not answered.
class TLzPeer
{
public:
    TLzPeer() : FListener(PeerSocket::ListenLoopback(FPort)), FThread([this] { Run(); }) {}
    ~TLzPeer()
    {
        FStop.Wake();
        FThread.join();
        ::close(FListener);
    }
    uint16_t Port() const { return FPort; }
    void SetValue(int Value) { FValue.store(Value); }
    int LastWrite() const { return FLastWrite.load(); }

private:
    void Run()
    {
        if (!PeerSocket::WaitReadable(FListener, FStop))
            return;
        const int Fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        std::string Pending;
        char Buffer[4096];
        while (PeerSocket::WaitReadable(Fd, FStop)) {
            const ssize_t Got = ::recv(Fd, Buffer, sizeof Buffer, 0);
            if (Got <= 0)
                break;
            Pending.append(Buffer, size_t(Got));
            for (size_t End; (End = Pending.find("\r\n")) != std::string::npos;) {
                const std::string Line = Pending.substr(0, End);
                Pending.erase(0, End + 2);
                if (Line == "Temp=") {
                    const std::string Reply = "Temp=" + std::to_string(FValue.load()) + "\r\n";
                    PeerSocket::WriteAll(Fd, reinterpret_cast<const uint8_t *>(Reply.data()), int(Reply.size()));
                } else if (Line.rfind("Temp=", 0) == 0) {
                    FLastWrite.store(std::stoi(Line.substr(5)));
                }
            }
        }
        ::close(Fd);
    }

    uint16_t FPort = 0;
    const int FListener;
    PeerSocket::WakePipe FStop;
    std::atomic<int> FValue{0};
    std::atomic<int> FLastWrite{-1};
    std::thread FThread;
};

TEST(LzCarrierRoad, OverThePipeClientEveryValueArrivesInOrderOneExchangeAtATime)
{
    TLzPeer Peer;
    // A read asks "Temp=" and waits; a write ("Temp=<v>") waits for nothing.
    TRecordingRelay Relay(Peer.Port(), [](const std::string &Line) { return Line == "Temp="; });
    TRunningScheme Client(Carrier("TXTCPPipeClient").arg(Relay.Port()).arg(QStringLiteral("LZClient1"))
                          + ProtocolClient("TXLZClient", "LZClient1",
                                           "    Separator = '='\n"
                                           "    AlarmError = ErrAlarm\n"
                                           "    AlarmInfo = InfoAlarm\n",
                                           "TXLZTag", "RemoteLZName = 'Temp'"));
    auto *ValB = Client.Find<TXValue>("ValB");
    auto *TagA = Client.Find<TXLZTag>("TagA");
    ASSERT_TRUE(ValB && TagA);
    ASSERT_TRUE(WaitUntil([&] { return ValueText(ValB) == QLatin1String("0"); }, StepDeadline)) << Client.ErrorText();

    EXPECT_TRUE(Step(
        1, [&](int I) { Peer.SetValue(I); }, [&](int I) { return ValueText(ValB) == QString::number(I); }, {&Client}));
    EXPECT_TRUE(Step(
        1 + Steps, [&](int I) { TagA->SetValue(I); }, [&](int I) { return Peer.LastWrite() == I; }, {&Client}));

    ExpectWire(Relay, R"re(^Temp=(\d+)$)re", R"re(^Temp=(\d+)$)re");
    EXPECT_TRUE(Client.Errors().isEmpty()) << Client.ErrorText();
}

} // namespace
