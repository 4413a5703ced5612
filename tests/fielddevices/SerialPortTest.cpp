// The serial port object on a pseudo-terminal pair: how arriving bytes are cut into messages,
// what a written value puts on the line, and the connect reports.
#include "Dispatcher.h"
#include "PtyPair.h"
#include "WaitUntil.h"
#include "WakeUps.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "XSerialPort.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool Eventually(const std::function<bool()> &Condition, std::chrono::milliseconds Deadline = 10s)
{
    return TDispatcher::WaitServing(Condition, Deadline);
}

class SerialPortLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Port.SetPort(Pty.SlaveName());
        Port.SetAlarmError(&Errors);
        Port.SetAlarmInfo(&Infos);
        Port.SetActiveLed(&Led);
        Errors.SetOnAlarm(TXLangEvent(&Errors, [this] { Record(ErrorLines, Errors.Text()); }));
        Infos.SetOnAlarm(TXLangEvent(&Infos, [this] { Record(InfoLines, Infos.Text()); }));
        Port.SetOnReciveValue(TXLangEvent(&Port, [this] {
            std::lock_guard guard(Lock);
            Messages.append(Port.Value().toString());
            OnUiThread.append(TDispatcher::IsUIThread());
        }));
    }
    void TearDown() override { Port.IRClose(); }

    void Record(QStringList &Lines, const QString &Text)
    {
        std::lock_guard guard(Lock);
        Lines.append(Text);
    }
    QStringList Copy(const QStringList &Lines)
    {
        std::lock_guard guard(Lock);
        return Lines;
    }
    qsizetype MessageCount()
    {
        std::lock_guard guard(Lock);
        return Messages.size();
    }

    TPtyPair Pty;
    TXAlarm Errors;
    TXAlarm Infos;
    TXLedP Led;
    // Read by the receive thread until TearDown's IRClose: a member, not a local of the test.
    std::atomic<qint64> Clock{1000000};
    TXSerialPort Port;
    std::mutex Lock;
    QStringList Messages;
    QList<bool> OnUiThread;
    QStringList ErrorLines;
    QStringList InfoLines;
};

TEST_F(SerialPortLine, LinesAreCutAtTheLineEnd)
{
    Port.SetLineEnd(QStringLiteral("#13+#10"));
    Port.Connect();
    ASSERT_TRUE(Port.IsOpen());
    EXPECT_EQ(Copy(InfoLines), QStringList{Port.Name() + QStringLiteral(":Connect:") + Pty.SlaveName()
                                           + QStringLiteral(":9600: \"#13+#10\"")});
    EXPECT_EQ(Led.Value().toBool(), true);

    Pty.Send("AB\r\nCD\r\nE");
    ASSERT_TRUE(Eventually([&] { return MessageCount() >= 2; }));
    Pty.Send("\r\n\r\nXY\r\n");
    ASSERT_TRUE(Eventually([&] { return MessageCount() >= 4; }));
    // The remainder E waits for its line end; empty lines deliver nothing.
    EXPECT_EQ(Copy(Messages), (QStringList{"AB", "CD", "E", "XY"}));
    std::lock_guard guard(Lock);
    EXPECT_FALSE(OnUiThread.contains(true)) << "OnReciveValue runs on the receive thread";
}

TEST_F(SerialPortLine, ByCountWithInjectedClock)
{
    Port.SetClock([this] { return Clock.load(); });
    Port.IRSetReciveCount(8);
    Port.Connect();

    // Eight bytes in two bursts give one message.
    Pty.Send("1234");
    Pty.Send("5678");
    ASSERT_TRUE(Eventually([&] { return MessageCount() == 1; }));
    EXPECT_EQ(Copy(Messages).value(0), QStringLiteral("12345678"));

    // Nine bytes are never a message, however long they wait.
    Clock += 5000;
    Pty.Send("ABCDEFGHI");
    ASSERT_TRUE(Eventually([&] { return Port.BytesReceived() == 17; }));
    Clock += 500;
    // Five bytes (an exception reply) replace the stale nine and are delivered once the line
    // has been quiet for 100 ms, not before.
    Clock += 5000;
    Pty.Send("VWXYZ");
    ASSERT_TRUE(Eventually([&] { return Port.BytesReceived() == 22; }));
    Clock += 50;
    EXPECT_FALSE(Eventually([&] { return MessageCount() > 1; }, 200ms));
    Clock += 100;
    ASSERT_TRUE(Eventually([&] { return MessageCount() == 2; })) << Copy(Messages).join(",").toStdString() << " errors " << Copy(ErrorLines).join(",").toStdString();
    EXPECT_EQ(Copy(Messages).value(1), QStringLiteral("VWXYZ"));
}

TEST_F(SerialPortLine, AStaleUnfinishedLineIsReplaced)
{
    Port.SetClock([this] { return Clock.load(); });
    Port.SetLineEnd(QStringLiteral("#13+#10"));
    Port.Connect();
    Pty.Send("AB");
    ASSERT_TRUE(Eventually([&] { return Port.BytesReceived() == 2; }));
    Clock += 1500;
    Pty.Send("CD\r\n");
    ASSERT_TRUE(Eventually([&] { return MessageCount() == 1; }));
    EXPECT_EQ(Copy(Messages), QStringList{"CD"});
}

TEST_F(SerialPortLine, BurstWithoutLineEndOrCount)
{
    Port.Connect();
    Pty.Send(QByteArray("\x01\x03\x00\xFF", 4));
    ASSERT_TRUE(Eventually([&] { return MessageCount() == 1; }));
    EXPECT_EQ(Copy(Messages).value(0), QString::fromLatin1("\x01\x03\x00\xFF", 4));
}

TEST_F(SerialPortLine, WrittenValuesGoOutWithTheLineEnd)
{
    Port.SetLineEnd(QStringLiteral("#13+#10"));
    Port.Connect();
    Port.SetValue(QStringLiteral("AT"));
    Port.SetValue(QString());
    Port.SetValue(QString(QChar(0x0141)) + QStringLiteral("x"));
    Port.SetValue(QStringLiteral("second"));
    QByteArray Received;
    ASSERT_TRUE(Eventually([&] {
        Received += Pty.Receive(256, 10);
        return Received.size() >= 16;
    }));
    EXPECT_EQ(Received, QByteArray("AT\r\n\x41x\r\nsecond\r\n"));
    EXPECT_EQ(Port.ErrorCount(), 0);
}

TEST_F(SerialPortLine, ValueBeforeConnectIsIgnoredAndMissingPortReports)
{
    Port.SetValue(QStringLiteral("lost"));
    EXPECT_TRUE(Pty.Receive(16, 50).isEmpty());

    Port.SetPort(QStringLiteral("/dev/xs-no-such-port"));
    Led.SetValue(true);
    Port.Connect();
    EXPECT_FALSE(Port.IsOpen());
    EXPECT_EQ(Led.Value().toBool(), false);
    const QStringList Lines = Copy(ErrorLines);
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_TRUE(Lines[0].startsWith(Port.Name() + QLatin1Char(':'))) << Lines[0].toStdString();
    EXPECT_GT(Lines[0].size(), Port.Name().size() + 1) << "the backend's text follows the name";
    EXPECT_TRUE(Copy(InfoLines).isEmpty());
    // Closing twice is harmless.
    Port.IRClose();
    Port.IRClose();
    EXPECT_FALSE(Port.ReceiveThreadRunning());
}

TEST_F(SerialPortLine, AQuietLineCostsNoWakeUpsAndInputAfterTheQuietIsDelivered)
{
    Port.SetLineEnd(QStringLiteral("#13+#10"));
    const std::set<pid_t> Before = ProcessThreads();
    Port.Connect();
    ASSERT_TRUE(Port.IsOpen());
    std::map<pid_t, long> Woken;
    for (pid_t Tid : ProcessThreads())
        if (!Before.count(Tid))
            Woken[Tid] = ThreadWakeUps(Tid);
    ASSERT_FALSE(Woken.empty());
    // Checking that nothing happens: the watchdog ticks once a second; a receive thread that
    // looked at the line every 10 ms would wake a hundred times.
    std::this_thread::sleep_for(1s);
    long Total = 0;
    for (const auto &[Tid, Count] : Woken)
        Total += ThreadWakeUps(Tid) - Count;
    EXPECT_LE(Total, 5);
    Pty.Send("late\r\n");
    ASSERT_TRUE(Eventually([&] { return MessageCount() == 1; }));
    EXPECT_EQ(Copy(Messages), QStringList{"late"});
}

TEST_F(SerialPortLine, SecondConnectReportsReconnectAndKeepsThreads)
{
    Port.Connect();
    Port.Connect();
    EXPECT_TRUE(Port.ReceiveThreadRunning());
    EXPECT_TRUE(Port.WachDogRunning());
    const QStringList Lines = Copy(InfoLines);
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_TRUE(Lines[1].startsWith(Port.Name() + QStringLiteral(":Reconnect:"))) << Lines[1].toStdString();
    Pty.Send("ok");
    ASSERT_TRUE(Eventually([&] { return MessageCount() == 1; }));
}

// Reconnects on the UI thread while the device keeps talking and every delivery's handler calls
// the UI thread (as a link or a script does): the receive thread is caught inside such a call at
// the moment a reconnect replaces the line, and the reconnect must not wait for its hold on it.
TEST_F(SerialPortLine, ReconnectsOnTheUIThreadWhileDeliveriesWaitForIt)
{
    const TDeadlockGuard Guard("a serial port reconnect on the UI thread");
    std::atomic<int> Delivered{0};
    Port.SetOnReciveValue(TXLangEvent(&Port, [&] { TDispatcher::Synchronize([&] { ++Delivered; }); }));
    // The port is the fixture's: its threads end here, while the count they add to still exists.
    const auto Close = qScopeGuard([&] { Port.IRClose(); });
    Port.SetLineEnd(QStringLiteral("#13+#10"));
    Port.Connect();
    ASSERT_TRUE(Port.IsOpen());
    std::atomic<bool> Talking{true};
    std::thread Device([&] {
        while (Talking.load()) {
            Pty.Send("v\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    int Reconnects = 0;
    for (; Reconnects < 20; ++Reconnects) {
        const int Seen = Delivered.load();
        if (!Eventually([&] { return Delivered.load() > Seen; }))
            break;
        Port.Connect();
    }
    Talking = false;
    Device.join();
    EXPECT_EQ(Reconnects, 20) << "deliveries stopped after a reconnect";
    EXPECT_TRUE(Port.IsOpen());
    EXPECT_EQ(Copy(InfoLines).filter(QStringLiteral(":Reconnect:")).size(), Reconnects);
}

TEST(SerialPortWatchdog, ReopensTheLineOnceTheDeviceIsBack)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Link = Dir.filePath(QStringLiteral("ttyPORT0"));
    auto Pty = std::make_unique<TPtyPair>();
    Pty->PointLink(Link);

    std::mutex Lock;
    QStringList Errors, Infos;
    TXAlarm ErrorAlarm, InfoAlarm;
    TXSerialPort Port;
    ErrorAlarm.SetOnAlarm(TXLangEvent(&ErrorAlarm, [&] {
        std::lock_guard guard(Lock);
        Errors.append(ErrorAlarm.Text());
    }));
    InfoAlarm.SetOnAlarm(TXLangEvent(&InfoAlarm, [&] {
        std::lock_guard guard(Lock);
        Infos.append(InfoAlarm.Text());
    }));
    const auto Reconnects = [&] {
        std::lock_guard guard(Lock);
        return Infos.filter(QStringLiteral(":Reconnect:")).size();
    };
    const auto ErrorCount = [&] {
        std::lock_guard guard(Lock);
        return Errors.size();
    };
    Port.SetAlarmError(&ErrorAlarm);
    Port.SetAlarmInfo(&InfoAlarm);
    Port.SetPort(Link);
    Port.SetWachDogTick(5);
    Port.Connect();
    ASSERT_TRUE(Port.IsOpen());

    // The device goes away: the receive thread sees the hang-up as an error.
    Pty.reset();
    ASSERT_TRUE(Eventually([&] { return ErrorCount() > 0; }));
    EXPECT_EQ(Reconnects(), 0);

    // It comes back behind the same name: the watchdog reopens the line once.
    Pty = std::make_unique<TPtyPair>();
    Pty->PointLink(Link);
    ASSERT_TRUE(Eventually([&] { return Reconnects() == 1 && Port.IsOpen(); }));
    const int Checks = Port.WachDogChecks();
    ASSERT_TRUE(Eventually([&] { return Port.WachDogChecks() >= Checks + 3; }));
    EXPECT_EQ(Reconnects(), 1);
    Port.SetLineEnd(QStringLiteral("#13+#10"));
    Pty->Send("back\r\n");
    ASSERT_TRUE(Eventually([&] { return Port.Value().toString() == QStringLiteral("back"); }));
    Port.IRClose();
}

TEST(SerialPortObject, DefaultsLineEndAndShortInfo)
{
    TXSerialPort Port;
    EXPECT_EQ(Port.Port(), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(Port.BaudRate(), 9600u);
    EXPECT_TRUE(Port.AutoConnect());
    EXPECT_TRUE(Port.LineEnd().isEmpty());
    Port.IDDoAfterNew();
    EXPECT_EQ(Port.LineEnd(), QStringLiteral("#13+#10"));
    EXPECT_EQ(Port.IDGetShortInfo(), QStringLiteral("/dev/ttyS0:9600: \"#13+#10\""));
    EXPECT_TRUE(Port.IDGetClassType().Contains(TXClassType::ctSerial));
    EXPECT_FALSE(Port.IDClickPropertyButton(QStringLiteral("LineEnd")));
}

} // namespace
