// The rate rule of the error lines caused from outside, with the rule's clock given: a server
// that refuses every attempt of a client (TCP, pipe, MQTT), and a JT or LZ client whose peer is
// gone, each give one line at once and, when the period ends, one line with the count of what was
// held back; the LED, the retries and the cycles go on for every event.
#include "ReportRule.h"
#include "TcpProjectFixture.h"
#include "XJTClient.h"
#include "XLZClient.h"
#include "XMqttClient.h"
#include "XTCPClient.h"
#include "XTCPPipeClient.h"

#include <QRegularExpression>
#include <functional>

namespace {

using namespace std::chrono_literals;

class OutsideLines : public TcpProjectTest
{
protected:
    // The error lines that contain Part.
    QStringList Lines(const QString &Part) const { return Errors->History().filter(Part); }
    // The count a line of the rule carries (0: none).
    static int HeldCount(const QString &Line)
    {
        static const QRegularExpression Count(QStringLiteral(R"( \((\d+) times since the last line\)$)"));
        const QRegularExpressionMatch Match = Count.match(Line);
        return Match.hasMatch() ? Match.captured(1).toInt() : 0;
    }
    // The period ends: what was held is written.
    void EndPeriod()
    {
        Clock.Advance(10s);
        TReportGate::FlushDue();
    }

    TReportClock Clock;
};

struct TRefusedCase
{
    const char *Name;
    const char *Class;
    const char *Object; // the client of Class %2, to the closed port %1; it never retries by itself
    const char *Line;   // its line, %1 the port
    // One more attempt, as a watchdog or a written value makes it.
    void (*Attempt)(TXScheme *Scheme);
};

template <class T>
void AttemptOf(TXScheme *Scheme)
{
    auto *Client = qobject_cast<T *>(Scheme->FindComponent(QStringLiteral("Client1")));
    ASSERT_TRUE(Client);
    Client->TestConnect();
}

void PrintTo(const TRefusedCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

class RefusedAttempts : public OutsideLines, public ::testing::WithParamInterface<TRefusedCase>
{
};

} // namespace

TEST_P(RefusedAttempts, GiveOneLineThenTheirCount)
{
    const TRefusedCase &C = GetParam();
    const uint16_t Closed = FreePort();
    Run(QString::fromLatin1(C.Object).arg(Closed).arg(QLatin1String(C.Class)));
    QString Line = QString::fromLatin1(C.Line);
    if (Line.contains(QLatin1String("%1")))
        Line = Line.arg(Closed);
    ASSERT_TRUE(WaitUntil([&] { return Lines(Line).size() == 1; })) << History(Errors).toStdString();
    for (int I = 0; I < 3; ++I)
        C.Attempt(Scheme);
    EXPECT_EQ(Lines(Line).size(), 1) << History(Errors).toStdString();
    EXPECT_FALSE(LedOn());
    EndPeriod();
    // The held line reaches the alarm through the UI thread, as every line does.
    ASSERT_TRUE(WaitUntil([&] { return Lines(Line).size() == 2; })) << History(Errors).toStdString();
    const QStringList After = Lines(Line);
    EXPECT_TRUE(After[1].endsWith(Line + QStringLiteral(" (3 times since the last line)"))) << After[1].toStdString();
    // Nothing more is held: the next period writes nothing.
    EndPeriod();
    EXPECT_EQ(Lines(Line).size(), 2);
}

// The two TCP text clients, of class %2.
constexpr const char *TcpTextClient = "  object Client1: %2\n"
                                      "    ServerIp = '127.0.0.1'\n"
                                      "    ServerPort = %1\n"
                                      "    ReconnectDelay = 3600000\n"
                                      "    LineEnd = '#13+#10'\n"
                                      "    ActiveLed = Led1\n"
                                      "  end\n";

INSTANTIATE_TEST_SUITE_P(
    Clients, RefusedAttempts,
    ::testing::Values(TRefusedCase{"TcpClient", "TXTCPClient", TcpTextClient,
                                   "Client1:Connection refused.:127.0.0.1:%1: \"#13+#10\"", AttemptOf<TXTCPClient>},
                      TRefusedCase{"PipeClient", "TXTCPPipeClient", TcpTextClient,
                                   "Client1:Connection refused.:127.0.0.1:%1: \"#13+#10\"", AttemptOf<TXTCPPipeClient>},
                      TRefusedCase{"MqttClient", "TXMqttClient",
                                   "  object Client1: %2\n"
                                   "    DeviceIp = '127.0.0.1'\n"
                                   "    DevicePort = %1\n"
                                   "    ReconnectDelay = 3600000\n"
                                   "    ActiveLed = Led1\n"
                                   "  end\n",
                                   "Client1:Connection refused.", AttemptOf<TXMqttClient>}),
    [](const auto &Info) { return std::string(Info.param.Name); });

// A JT or an LZ client over a pipe client whose server is gone: every cycle goes without a reply
// (and every request written makes the pipe client try again), yet each gives one line, then one
// count line.
TEST_F(OutsideLines, JtAndLzClientsWhosePeerIsGoneGiveOneLineThenTheirCount)
{
    struct Case
    {
        const char *Name;
        const char *Protocol; // to the pipe client Pipe1
        const char *Line;
    };
    const Case Cases[] = {
        {"JT",
         "  object Client1: TXJTClient\n"
         "    Delay = 0\n"
         "    TimeOut = 500\n"
         "    object TagA: TXJTTag\n"
         "      RemoteRTagName = 'A'\n"
         "    end\n"
         "    object ToPipe: TXLinkToValue\n"
         "      ToObject = Pipe1\n"
         "    end\n"
         "  end\n",
         "Client1:Client1 No Respond."},
        {"LZ",
         "  object Client1: TXLZClient\n"
         "    Delay = 0\n"
         "    TimeOut = 100\n"
         "    Separator = '='\n"
         "    AlarmError = ErrAlarm\n"
         "    object TagA: TXLZTag\n"
         "      RemoteLZName = 'Temp'\n"
         "    end\n"
         "    object ToPipe: TXLinkToValue\n"
         "      ToObject = Pipe1\n"
         "    end\n"
         "  end\n",
         "Client1:Temp No Respond "},
    };
    for (const Case &C : Cases) {
        const uint16_t Closed = FreePort();
        Run(QStringLiteral("  object Pipe1: TXTCPPipeClient\n"
                           "    ServerIp = '127.0.0.1'\n"
                           "    ServerPort = %1\n"
                           "    ReconnectDelay = 3600000\n"
                           "    LineEnd = '#13+#10'\n"
                           "  end\n")
                .arg(Closed)
            + QString::fromLatin1(C.Protocol));
        auto *Client = Find<TXPollComunicator>("Client1");
        ASSERT_TRUE(Client) << C.Name;
        const QString Refused = QStringLiteral("Pipe1:Connection refused.:127.0.0.1:%1").arg(Closed);
        ASSERT_TRUE(WaitUntil([&] { return Client->TransactionNo() >= 4; })) << C.Name;
        EXPECT_EQ(Lines(QString::fromLatin1(C.Line)).size(), 1) << C.Name << ": " << History(Errors).toStdString();
        EXPECT_EQ(Lines(Refused).size(), 1) << C.Name << ": " << History(Errors).toStdString();
        EndPeriod();
        for (const QString &Part : {QString::fromLatin1(C.Line), Refused}) {
            ASSERT_TRUE(WaitUntil([&] { return Lines(Part).size() == 2; })) << C.Name << ": " << History(Errors).toStdString();
            const QStringList After = Lines(Part);
            EXPECT_GE(HeldCount(After[1]), 3) << C.Name << ": " << After[1].toStdString();
        }
        Window.reset();
    }
}
