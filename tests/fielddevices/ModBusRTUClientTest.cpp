// The RTU communicator loaded from a project text and started by the scheme's run, against
// libmodbus slaves on a pseudo-terminal: typed reads and writes on two slaves, the error lines,
// and the watchdog reopening the port after the device went away and came back.
#include "ReportRule.h"
#include "ClassRegistry.h"
#include "CoreRegistration.h"
#include "CoreRegistries.h"
#include "FakeDesignerServices.h"
#include "Dispatcher.h"
#include "FieldDeviceRegistration.h"
#include "ModBusRTU.h"
#include "ModbusRtuPeer.h"
#include "SerialBase.h"
#include "Strings.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "ProgramMode.h"
#include "TestMainForm.h"
#include "TestSupport.h"
#include "UiRegistration.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "XModBusRTUClient.h"
#include "XPlcMTag.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <bit>
#include <memory>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using TFault = TModbusRtuPeer::TFault;

// Returns false if Condition has not come true within 20 seconds, so callers assert on the result.
// That bound has room for about 40 of the 500 ms reply time-outs that Load configures.
bool Eventually(const std::function<bool()> &Condition)
{
    return TDispatcher::WaitServing(Condition, 20s);
}

// One tag of the project text.
struct TTagLine
{
    QString Name;
    int Device;
    QString Type;
    QString Function;
    int Address;
    // Inserted verbatim, so each line brings its own six-space indentation and its line end.
    QString Extra = {}; // further property lines
};

// Builds a block indented to sit inside RTU1. Device fills %2 and Address %3, so {"Good", 1,
// "tgUint16", Hold, 0} gives RegDevice = '1' and RegAddress = '0'. Extra is appended after the
// substitution, just before the closing "end", so a percent sign in it would stay as it is.
QString TagText(const TTagLine &Tag)
{
    return QStringLiteral("    object %1: TXPlcMTag\n"
                          "      RegDevice = '%2'\n"
                          "      RegAddress = '%3'\n"
                          "      RegType = %4\n"
                          "      RegFunction = %5\n")
               .arg(Tag.Name)
               .arg(Tag.Device)
               .arg(Tag.Address)
               .arg(Tag.Type, Tag.Function)
        + Tag.Extra + QStringLiteral("    end\n");
}

// Each test sets up the slaves in Peer, calls Load to build and run a scheme on the same link,
// then changes tags or the peer and waits with Eventually for the workers to show the effect.
// Alarm lines arrive on other threads and are gathered under LinesLock.
class RtuCommunicator : public ::testing::Test
{
protected:
    // These tests read the texts of the lines: each event gets its own.
    TEveryReportLine EveryLine;
    // Runs once before the first test of the fixture. The classes must be registered before Load,
    // which creates objects from class names in a text.
    static void SetUpTestSuite()
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterCoreClasses();
        RegisterFieldDeviceClasses();
    }

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Link = Dir.filePath(QStringLiteral("ttyRTU0"));
        // The peer has to exist before Load, because the scheme's run opens this path as its
        // serial port.
        Peer = std::make_unique<TModbusRtuPeer>(Link);
        Peer->AddSlave(1);
        // Only devices 1 and 2 answer; a tag that addresses device 3 runs into the time-out.
        Peer->AddSlave(2);
    }

    // Left to the destructor, members would go in reverse order: the line lists and LinesLock
    // before Window. Ending the run here means that no alarm handler can still call Record on
    // destroyed members.
    void TearDown() override
    {
        // The run ends (close phase) before the peer goes.
        Window.reset();
        Peer.reset();
    }

    // Loads a scheme with the two alarms, an LED and the communicator RTU1 holding Tags; the
    // scheme's run opens the port and starts polling.
    void Load(const QList<TTagLine> &Tags, const QString &ExtraLines = QString())
    {
        // The scheme and RTU1 refer to the alarms and the LED by name. TimeOut = 500 also appears
        // in the expected time-out lines, so changing it here means changing those texts.
        QString Text = QStringLiteral("object Main: TXScheme\n"
                                      "  AlarmError = ErrAlarm\n"
                                      "  AlarmInfo = InfoAlarm\n"
                                      "  Width = 400\n"
                                      "  Height = 300\n"
                                      "  object InfoAlarm: TXAlarm\n"
                                      "  end\n"
                                      "  object ErrAlarm: TXAlarm\n"
                                      "  end\n"
                                      "  object Led1: TXLedP\n"
                                      "  end\n"
                                      "  object RTU1: TXModBusRTUClient\n"
                                      "    Port = '%1'\n"
                                      "    BaudRate = 19200\n"
                                      "    TimeOut = 500\n"
                                      "    Delay = 0\n"
                                      "    ActiveLed = Led1\n")
                           .arg(Link)
            + ExtraLines;
        // Tags follow ExtraLines because an object's own properties come before its nested objects
        // in the text.
        for (const TTagLine &Tag : Tags)
            Text += TagText(Tag);
        // Closes RTU1 and then Main.
        Text += QStringLiteral("  end\nend\n");

        Window = std::make_unique<TTestMainForm>();
        Window->loadScheme(Text);
        Scheme = Window->TestMainProject()->MainScene()->ActiveScheme();
        // A fatal failure returns from Load only, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(Scheme, nullptr);
        Comm = qobject_cast<TXModBusRTUClient *>(Scheme->FindComponent(QStringLiteral("RTU1")));
        Errors = qobject_cast<TXAlarm *>(Scheme->FindComponent(QStringLiteral("ErrAlarm")));
        Infos = qobject_cast<TXAlarm *>(Scheme->FindComponent(QStringLiteral("InfoAlarm")));
        Led = qobject_cast<TXLedP *>(Scheme->FindComponent(QStringLiteral("Led1")));
        ASSERT_TRUE(Comm && Errors && Infos && Led);
        // Lines are recorded on the reporting thread as they arrive, so that the test never
        // copies an alarm's history while a worker appends to it.
        Errors->SetOnAlarm(TXLangEvent(Errors, [this] { Record(ErrorLines, Errors->Text()); }));
        // The handlers are attached after loadScheme, so a line reported during loading is missing
        // from the lists. The text of the first opening is therefore read from the alarm itself.
        Infos->SetOnAlarm(TXLangEvent(Infos, [this] { Record(InfoLines, Infos->Text()); }));
        // Waits for the connecting to finish, so that tests can check the outcome of the opening
        // right after Load.
        Window->TestMainProject()->MainScene()->WaitConnectTask();
    }

    // Objects of a project text are owned by its scheme.
    TXPlcMTag *Tag(const QString &Name) const
    {
        auto *Found = qobject_cast<TXPlcMTag *>(Scheme->FindComponent(Name));
        // Not fatal, since a function that returns a value cannot use ASSERT.
        EXPECT_NE(Found, nullptr) << Name.toStdString();
        return Found;
    }

    // Called from whichever thread reports the line, while the test thread may be reading the same
    // list; both sides take LinesLock.
    void Record(QStringList &Lines, const QString &Text)
    {
        std::lock_guard guard(LinesLock);
        Lines.append(Text);
    }
    int Count(const QStringList &Lines, const QString &Text)
    {
        std::lock_guard guard(LinesLock);
        // Counts the lines that contain Text anywhere, case-sensitively; a line containing it
        // twice counts once.
        return int(Lines.filter(Text).size());
    }
    bool ErrorsContain(const QString &Text) { return Count(ErrorLines, Text) > 0; }
    // Joins the lines under the lock, so the result is a snapshot. It serves as the failure
    // message of the waits, and an empty result means that no error line was recorded.
    QString AllErrors()
    {
        std::lock_guard guard(LinesLock);
        return ErrorLines.join('\n');
    }

    QTemporaryDir Dir;
    QString Link;
    std::unique_ptr<TModbusRtuPeer> Peer;
    std::unique_ptr<TTestMainForm> Window;
    // This pointer and the four below point into the project held by Window and are dangling once
    // TearDown has reset it.
    TXScheme *Scheme = nullptr;
    TXModBusRTUClient *Comm = nullptr;
    TXAlarm *Errors = nullptr;
    TXAlarm *Infos = nullptr;
    TXLedP *Led = nullptr;

    // Guards ErrorLines and InfoLines.
    std::mutex LinesLock;
    QStringList ErrorLines;
    QStringList InfoLines;
};

const QString Hold = QStringLiteral("fnHoldingReg");
// Takes a tag out of polling, so its register changes on the slave only through a write.
const QString NoRead = QStringLiteral("      ReadType = rtNone\n");

// Splits Value over two registers. BigEndian puts the high word at the lower address: 0xA0B0C0D1
// at address 2 is stored as A0B0, C0D1 with it and as C0D1, A0B0 without it.
void Put32(TModbusRtuPeer &Peer, int Slave, int Address, uint32_t Value, bool BigEndian)
{
    const quint16 Low = quint16(Value), High = quint16(Value >> 16);
    Peer.SetHolding(Slave, Address, BigEndian ? High : Low);
    Peer.SetHolding(Slave, Address + 1, BigEndian ? Low : High);
}

// The inverse of Put32. The words are widened to uint32_t before the shift, so a high word such as
// 0xFEDC does not overflow a signed int.
uint32_t Get32(const TModbusRtuPeer &Peer, int Slave, int Address, bool BigEndian)
{
    const uint32_t First = Peer.Holding(Slave, Address), Second = Peer.Holding(Slave, Address + 1);
    return BigEndian ? (First << 16 | Second) : (Second << 16 | First);
}

} // namespace

// Covers each type first as a polled read and then as a write to registers of its own. Both slaves
// use the same addresses with different values, so an answer credited to the wrong device shows
// up.
TEST_F(RtuCommunicator, ReadsAndWritesEveryTypeOnTwoSlaves)
{
    // The same register numbers on both slaves, with values of their own.
    QList<TTagLine> Lines;
    for (int Slave : {1, 2}) {
        const QString S = QString::number(Slave);
        Peer->SetHolding(Slave, 0, quint16(100 * Slave));
        // Stored as the 16-bit pattern: -7 becomes 65529 for slave 1 and -14 becomes 65522 for
        // slave 2. The tag has to turn it back into a negative number.
        Peer->SetHolding(Slave, 1, quint16(-7 * Slave));
        // Above the largest signed 32-bit value, so treating the register pair as signed would be
        // noticed.
        Put32(*Peer, Slave, 2, 0xA0B0C0D0u + Slave, false);
        // -100000 is 0xFFFE7960; with the high word first, register 4 holds FFFE and register 5
        // holds 7960.
        Put32(*Peer, Slave, 4, uint32_t(-100000 * Slave), true);
        // The float's bits are stored unchanged: -1.25 is 0xBFA00000, so register 6 holds 0 and
        // register 7 holds BFA0.
        Put32(*Peer, Slave, 6, std::bit_cast<uint32_t>(-1.25f * Slave), false);
        Peer->SetInputRegister(Slave, 3, quint16(4000 + Slave));
        // Coil and discrete input have opposite states on each slave, and the two slaves are
        // opposite to each other, so swapping either the function or the device gives a wrong
        // value.
        Peer->SetCoil(Slave, 5, Slave == 1);
        Peer->SetDiscreteInput(Slave, 6, Slave == 2);
        Lines << TTagLine{"U16_" + S, Slave, "tgUint16", Hold, 0} << TTagLine{"S16_" + S, Slave, "tgSint16", Hold, 1}
              << TTagLine{"U32_" + S, Slave, "tgUint32", Hold, 2}
              << TTagLine{"S32_" + S, Slave, "tgSint32", Hold, 4, "      RegsEndian = BigEndian\n"}
              << TTagLine{"F32_" + S, Slave, "tgFloat32", Hold, 6}
              << TTagLine{"In_" + S, Slave, "tgUint16", "fnInputReg", 3}
              << TTagLine{"Coil_" + S, Slave, "tgBoolean", "fnCoilBit", 5}
              << TTagLine{"Bit_" + S, Slave, "tgBoolean", "fnInputBit", 6};
        // Written only.
        Lines << TTagLine{"WU16_" + S, Slave, "tgUint16", Hold, 20, NoRead}
              << TTagLine{"WS16_" + S, Slave, "tgSint16", Hold, 21, NoRead}
              << TTagLine{"WU32_" + S, Slave, "tgUint32", Hold, 22, NoRead}
              << TTagLine{"WS32_" + S, Slave, "tgSint32", Hold, 24, "      RegsEndian = BigEndian\n" + NoRead}
              << TTagLine{"WF32_" + S, Slave, "tgFloat32", Hold, 26, NoRead}
              << TTagLine{"WCoil_" + S, Slave, "tgBoolean", "fnCoilBit", 30, NoRead};
    }
    ASSERT_NO_FATAL_FAILURE(Load(Lines));
    EXPECT_EQ(Infos->Text(), QStringLiteral("RTU1:Open : ") + Link);
    EXPECT_EQ(Led->Value(), QVariant(true));

    const QStringList Read = {"U16_", "S16_", "U32_", "S32_", "F32_", "In_", "Coil_", "Bit_"};
    // Waits until each of the 16 polled tags, eight names on two slaves, has received once.
    // Comparing earlier could meet tags that have not been read yet.
    ASSERT_TRUE(Eventually([&] {
        for (int Slave : {1, 2})
            for (const QString &Name : Read)
                if (!Tag(Name + QString::number(Slave))->FirstRecive())
                    return false;
        return true;
    })) << AllErrors().toStdString();
    for (int Slave : {1, 2}) {
        SCOPED_TRACE(Slave);
        const QString S = QString::number(Slave);
        EXPECT_EQ(Tag("U16_" + S)->Value(), QVariant(uint(100 * Slave)));
        EXPECT_EQ(Tag("S16_" + S)->Value(), QVariant(-7 * Slave));
        EXPECT_EQ(Tag("U32_" + S)->Value(), QVariant(uint(0xA0B0C0D0u + Slave)));
        EXPECT_EQ(Tag("S32_" + S)->Value(), QVariant(-100000 * Slave));
        EXPECT_FLOAT_EQ(Tag("F32_" + S)->Value().toFloat(), -1.25f * Slave);
        EXPECT_EQ(Tag("In_" + S)->Value(), QVariant(uint(4000 + Slave)));
        EXPECT_EQ(Tag("Coil_" + S)->Value(), QVariant(Slave == 1));
        EXPECT_EQ(Tag("Bit_" + S)->Value(), QVariant(Slave == 2));
    }
    EXPECT_EQ(Comm->ComFaults(), 0);

    Peer->SetCoil(1, 30, true); // so that writing FALSE shows
    for (int Slave : {1, 2}) {
        const QString S = QString::number(Slave);
        // 50001 and 50002 do not fit a signed 16-bit number, so this needs the unsigned path.
        Tag("WU16_" + S)->SetValue(50000 + Slave);
        Tag("WS16_" + S)->SetValue(-300 * Slave);
        Tag("WU32_" + S)->SetValue(QString::number(0xFEDCBA00u + Slave));
        Tag("WS32_" + S)->SetValue(-70000 * Slave);
        // Gives the texts "1.5" and "2.5", which the check below compares bit for bit with Slave +
        // 0.5f.
        Tag("WF32_" + S)->SetValue(QStringLiteral("%1.5").arg(Slave));
        Tag("WCoil_" + S)->SetValue(Slave == 2 ? "TRUE" : "FALSE");
    }
    // The coil is the last write set for each slave. Waiting for it alone covers the other
    // registers because the writes go out in the order they were set.
    ASSERT_TRUE(Eventually([&] { return Tag("WCoil_1")->WriteCount() == 1 && Tag("WCoil_2")->WriteCount() == 1; }))
        << AllErrors().toStdString();
    for (int Slave : {1, 2}) {
        SCOPED_TRACE(Slave);
        EXPECT_EQ(Peer->Holding(Slave, 20), 50000 + Slave);
        // -300 is expected as its 16-bit pattern, 65236.
        EXPECT_EQ(Peer->Holding(Slave, 21), quint16(-300 * Slave));
        EXPECT_EQ(Get32(*Peer, Slave, 22, false), 0xFEDCBA00u + Slave);
        // -70000 is 0xFFFEEE90, so FFFE is expected in register 24 and EE90 in register 25.
        EXPECT_EQ(Get32(*Peer, Slave, 24, true), uint32_t(-70000 * Slave));
        EXPECT_EQ(Get32(*Peer, Slave, 26, false), std::bit_cast<uint32_t>(Slave + 0.5f));
        EXPECT_EQ(Peer->Coil(Slave, 30), Slave == 2);
    }
    EXPECT_EQ(AllErrors(), QString());
}

TEST_F(RtuCommunicator, FaultsGiveTheirLines)
{
    // Good is the only polled tag whose device answers. Silent is polled on the absent device 3,
    // WriteSilent is only written there, and Wide addresses device 258.
    ASSERT_NO_FATAL_FAILURE(Load({{"Good", 1, "tgUint16", Hold, 0}, {"Silent", 3, "tgUint16", Hold, 8},
          {"WriteSilent", 3, "tgUint16", Hold, 9, NoRead}, {"Wide", 258, "tgUint16", Hold, 10, NoRead}}));

    // Numbers in the line are hexadecimal, and function 0x03 is the read of holding registers.
    const QString Silent = QStringLiteral("RTU1: Read :(Slave Addr. 0x:03 Function: 0x03 Register Addr.: 0x0008 "
                                          "Registers Count: 0x0001)  Time Out:500 ms. ");
    ASSERT_TRUE(Eventually([&] { return ErrorsContain(Silent); })) << AllErrors().toStdString();
    EXPECT_TRUE(Tag("Silent")->IsReadError());

    // Only Good gets replies at this point, so the damaged one must belong to slave 1, register 0,
    // as the expected line says.
    Peer->FailNextReply(TFault::CorruptCrc);
    ASSERT_TRUE(Eventually([&] {
        return ErrorsContain(QStringLiteral("RTU1: Read :(Slave Addr. 0x:01 Function: 0x03 Register Addr.: 0x0000 "
                                            "Registers Count: 0x0001)  Check Sum Error."));
    })) << AllErrors().toStdString();

    Tag("WriteSilent")->SetValue(5);
    Tag("Wide")->SetValue(6); // a device number goes on the line as its low byte
    // A single register is written with function 0x06. Both outcomes are awaited together: the
    // time-out of one write and the completion of the other.
    ASSERT_TRUE(Eventually([&] {
        return ErrorsContain(QStringLiteral("RTU1: Write :(Slave Addr. 0x:03 Function: 0x06 Register Addr.: 0x0009 "
                                            "Registers Count: 0x0001)  Time Out:500 ms. "))
            && Tag("Wide")->WriteCount() == 1;
    })) << AllErrors().toStdString();
    EXPECT_TRUE(Tag("WriteSilent")->IsWriteError());
    // 258 is 0x102 and its low byte is 2, so the value arrives at slave 2.
    EXPECT_EQ(Peer->Holding(2, 10), 6);
    // The failed write has left the queue too; it is not kept for another try.
    EXPECT_EQ(Comm->ToDeviceTagArray(), QList<TXPlcMTag *>());
    // Faults of replies leave the port alone: nothing to reopen.
    EXPECT_FALSE(Comm->RTUClient()->MBException());
}

TEST_F(RtuCommunicator, WatchdogReopensOnceTheDeviceIsBack)
{
    Peer->SetHolding(1, 4, 11);
    ASSERT_NO_FATAL_FAILURE(Load({{"T", 1, "tgUint16", Hold, 4}}));
    Comm->SetWachDogTick(10); // a check every 110 ms
    ASSERT_TRUE(Eventually([&] { return Tag("T")->Value() == QVariant(11u); })) << AllErrors().toStdString();
    EXPECT_TRUE(Comm->PollingThreadRunning());
    EXPECT_TRUE(Comm->WachDogRunning());

    Peer->GoAway();
    // Losing the device shows as an input/output error on a read, unlike the time-out of a silent
    // slave. This is the kind of failure that leads to reopening.
    ASSERT_TRUE(Eventually([&] {
        return ErrorsContain(QStringLiteral("RTU1: Read :(Slave Addr. 0x:01 Function: 0x03 Register Addr.: 0x0004 "
                                            "Registers Count: 0x0001)  Exception:Input/output error"));
    })) << AllErrors().toStdString();
    // The watchdog tries again and again while the device is missing.
    ASSERT_TRUE(Eventually([&] { return Count(ErrorLines, QStringLiteral("RTU1:No such file or directory")) >= 2; }))
        << AllErrors().toStdString();
    // The LED named in ActiveLed follows the state of the line: off while the port is lost, on
    // again after the reopening.
    EXPECT_FALSE(Comm->ActiveState());
    EXPECT_EQ(Led->Value(), QVariant(false));

    // Changed while the device is away, so that seeing 22 proves a new read after the reopening
    // and not the old value 11.
    Peer->SetHolding(1, 4, 22);
    Peer->ComeBack();
    ASSERT_TRUE(Eventually([&] { return Tag("T")->Value() == QVariant(22u); })) << AllErrors().toStdString();
    // Exactly one reopening, although the watchdog failed at least twice before it.
    EXPECT_EQ(Count(InfoLines, QStringLiteral("RTU1: Reopen  : ") + Link), 1);
    EXPECT_TRUE(Comm->ActiveState());
    EXPECT_EQ(Led->Value(), QVariant(true));

    // A healthy line is left alone by the following checks.
    const int Checks = Comm->WachDogChecks();
    // Five more checks at 110 ms take a little over half a second, enough for a needless reopening
    // to show in the count below.
    ASSERT_TRUE(Eventually([&] { return Comm->WachDogChecks() >= Checks + 5; }));
    EXPECT_EQ(Count(InfoLines, QStringLiteral(" Reopen ")), 1);
    EXPECT_FALSE(Comm->RTUClient()->MBException());
}

TEST_F(RtuCommunicator, StartWithoutTheDeviceAndAgainWithIt)
{
    // With AutoStart off, loading opens nothing and polls nothing, so the test decides when Start
    // first meets the missing device.
    ASSERT_NO_FATAL_FAILURE(Load({{"T", 2, "tgUint16", Hold, 0}}, QStringLiteral("    AutoStart = False\n")));
    EXPECT_FALSE(Comm->PollingThreadRunning());
    EXPECT_EQ(Peer->Requests(), 0);

    Peer->GoAway();
    // Queued before Start, so that the failed opening finds a write waiting.
    Tag("T")->SetValue(3);
    Comm->Start();
    // Read without waiting: Start itself reports the failed opening before it returns. Polling and
    // watchdog still run afterwards, although the line is not active.
    EXPECT_EQ(Count(ErrorLines, QStringLiteral("RTU1:No such file or directory")), 1);
    EXPECT_TRUE(Comm->PollingThreadRunning());
    EXPECT_TRUE(Comm->WachDogRunning());
    EXPECT_FALSE(Comm->ActiveState());
    // A write waiting for a line that could not be opened is dropped.
    EXPECT_EQ(Comm->ToDeviceTagArray(), QList<TXPlcMTag *>());

    Peer->ComeBack();
    Peer->SetHolding(2, 0, 9);
    // A second Start while the threads are running opens the line again and reports "Reopen".
    Comm->Start();
    EXPECT_EQ(Count(InfoLines, QStringLiteral("RTU1: Reopen  : ") + Link), 1);
    EXPECT_TRUE(Comm->ActiveState());
    ASSERT_TRUE(Eventually([&] { return Tag("T")->Value() == QVariant(9u); })) << AllErrors().toStdString();
    // Still 9 and not 3, so the dropped write did not reach the device later.
    EXPECT_EQ(Peer->Holding(2, 0), 9);
    // Both threads have ended when this returns, as the two checks that follow do not wait.
    Comm->IRClose();
    EXPECT_FALSE(Comm->PollingThreadRunning());
    EXPECT_FALSE(Comm->WachDogRunning());
}

// Works on an object outside any scheme, without opening a port: it checks defaults and limits,
// then the way through text and back, and at last the transfer to the port object.
TEST(RtuCommunicatorSettings, DefaultsClampsAndText)
{
    // This test does not use the fixture, so it registers the classes itself; ComponentFromText
    // needs them to create the object.
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterCoreClasses();
    RegisterFieldDeviceClasses();
    TXModBusRTUClient Comm;
    EXPECT_EQ(Comm.Port(), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(Comm.ReadTagCount(), 100);
    EXPECT_EQ(Comm.WachDogTick(), 1000);
    Comm.SetName(QStringLiteral("RTU7"));
    // This value and the next three lie outside the accepted ranges: 50 becomes 110, a time-out of
    // 100 becomes 500, a reconnect delay of 0 becomes 2000, and a delay of -5 becomes 0.
    Comm.SetBaudRate(50);
    Comm.SetTimeOut(100);
    Comm.SetReconnectDelay(0);
    Comm.SetDelay(-5);
    EXPECT_EQ(Comm.BaudRate(), 110);
    EXPECT_EQ(Comm.TimeOut(), 500u);
    EXPECT_EQ(Comm.ReconnectDelay(), 2000);
    EXPECT_EQ(Comm.Delay(), 0);
    EXPECT_EQ(Comm.IDGetShortInfo(), QStringLiteral("/dev/ttyS0:110"));

    Comm.SetParity(TParityBits::prEven);
    Comm.SetStopBits(TStopBits::sbTwoStopBits);
    Comm.SetDataBits(TDataBits::dbSeven);
    const QString Text = ComponentToText(&Comm);
    for (const char *Line : {"Port = '/dev/ttyS0'", "BaudRate = 110", "Parity = prEven", "StopBits = sbTwoStopBits",
                             "DataBits = dbSeven", "TimeOut = 500", "Delay = 0", "ReconnectDelay = 2000",
                             "BaseRegister = 0", "AutoStart = True", "ReadTagCount = 100", "Description = ''"})
        EXPECT_TRUE(Text.contains(QLatin1String(Line))) << Line << "\n" << Text.toStdString();
    // The fault count belongs to a run and is not stored with the settings.
    EXPECT_FALSE(Text.contains(QStringLiteral("ComFaults")));

    // The caller owns the component that was read, hence the unique_ptr.
    std::unique_ptr<TComponent> Copy(ComponentFromText(Text));
    auto *Read = qobject_cast<TXModBusRTUClient *>(Copy.get());
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->Parity(), TParityBits::prEven);
    EXPECT_EQ(Read->StopBits(), TStopBits::sbTwoStopBits);
    EXPECT_EQ(Read->DataBits(), TDataBits::dbSeven);
    EXPECT_EQ(Read->BaudRate(), 110);

    // The settings reach a fresh port object.
    Comm.SetPort(QStringLiteral("/nonexistent/ttyX"));
    Comm.SetBaudRate(57600);
    // Hands the settings to the port object without opening it, so a path that does not exist will
    // do.
    Comm.ConfigureRtuClient();
    TSerialBase *Serial = Comm.RTUClient()->SerialPort();
    ASSERT_NE(Serial, nullptr);
    EXPECT_EQ(Serial->Port(), QStringLiteral("/nonexistent/ttyX"));
    EXPECT_EQ(Serial->BaudRate(), 57600u);
    EXPECT_EQ(Serial->ParityBits(), TParityBits::prEven);
    EXPECT_EQ(Comm.RTUClient()->WhileTimeOut(), 500u);
}

TEST(RtuCommunicatorCycle, OneIdleCycleBetweenPasses)
{
    // No port: every read fails at once, which is all the cycle count needs.
    TXModBusRTUClient Comm;
    // The three addresses lie far enough apart to form three groups, so one pass over the tags
    // needs three reads.
    for (int Address : {0, 5, 10}) {
        // Owned by Comm, which deletes the tags when it goes out of scope.
        auto *Tag = new TXPlcMTag(&Comm);
        Tag->SetRegDevice(QStringLiteral("1"));
        Tag->SetRegAddress(QString::number(Address));
        Tag->SetParent(&Comm);
    }
    Comm.PrepareFromDeviceTags(false);
    ASSERT_EQ(Comm.FromDeviceGroup().size(), 3);
    const auto Never = [] { return false; };
    for (int Cycle = 1; Cycle <= 8; ++Cycle) {
        Comm.ExecuteCycle(Never);
        // A pass takes four cycles, three reads and an idle one, and the number rises with the
        // fourth: cycles 1 to 3 give 0, 4 to 7 give 1, and 8 gives 2.
        EXPECT_EQ(Comm.TransactionNo(), uint(Cycle / 4)) << Cycle;
    }
    // Two passes with three failing reads each; the idle cycles add no faults.
    EXPECT_EQ(Comm.ComFaults(), 6);
}

TEST(RtuCommunicatorDesign, PortAndBaudRateButtons)
{
    // The registries are built for a program mode, so they are freed before the mode changes and
    // built again after it. The checks below are all EXPECT, so a failure still reaches the
    // restoring lines at the end.
    const TProgramMode Saved = ProgramMode();
    FreeCoreRegistries();
    SetProgramMode(TProgramMode::pmDesigner);
    BuildCoreRegistries();
    TXModBusRTUClient Comm;
    Comm.SetName(QStringLiteral("RTU1"));
    QString Caption;
    QStringList Shown;
    bool Sorted = true;
    TFakeDesignerServices Services;
    // Stands in for the selection dialog: it notes what was offered and answers with the last
    // entry. An empty list, possible for ports on a machine without any, is answered as a
    // cancelled choice.
    Services.SelectInLists.Answer = [&](const TSelectInListRequest &Request) -> std::optional<QString> {
        Caption = Request.Caption;
        Sorted = Request.Sorted;
        Shown.clear();
        for (const TSelectInListItem &Item : Request.Items)
            Shown.append(Item.Value);
        if (Shown.isEmpty())
            return std::nullopt;
        return Shown.last();
    };
    EXPECT_TRUE(Comm.IDClickPropertyButton(QStringLiteral("BaudRate")));
    EXPECT_EQ(Caption, QStringLiteral("RTU1.BaudRate"));
    EXPECT_FALSE(Sorted) << "the rates are listed in their own order";
    EXPECT_EQ(Shown.size(), BaudRateList()->Count());
    EXPECT_EQ(Shown.first(), QStringLiteral("300"));
    // The last rate offered is the one the fake chose, so it must now be the object's rate.
    EXPECT_EQ(Comm.BaudRate(), Shown.last().toInt());

    EXPECT_TRUE(Comm.IDClickPropertyButton(QStringLiteral("Port")));
    EXPECT_EQ(Caption, QStringLiteral("RTU1.Port"));
    // The port names depend on the machine, so only their length is checked, and the chosen port
    // only if there was one.
    for (const QString &Name : std::as_const(Shown))
        EXPECT_GT(Name.size(), 3);
    if (!Shown.isEmpty())
        EXPECT_EQ(Comm.Port(), Shown.last());
    // False tells the caller that this property has no button of its own.
    EXPECT_FALSE(Comm.IDClickPropertyButton(QStringLiteral("Delay")));

    // The designer's entries of the class.
    RegisterFieldDeviceClasses();
    // These entries are looked up after the class registration was repeated, because the
    // registries were rebuilt at the start of the test.
    EXPECT_EQ(ClassCaptionMap()->Values(QStringLiteral("TXModBusRTUClient")), QStringLiteral("ModBus RTU Client"));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXModBusRTUClient"), QStringLiteral("TXPlcMTag")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXModBusRTUClient"), QStringLiteral("TXAlarm")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXModBusRTUClient"), QStringLiteral("TXLabel")));
    EXPECT_GE(SpecialPropertyList()->IndexOf(QStringLiteral("TXModBusRTUClient.Port")), 0);
    EXPECT_GE(SpecialPropertyList()->IndexOf(QStringLiteral("TXModBusRTUClient.BaudRate")), 0);

    // Puts back the saved mode in the same order, free, set, build, so that later tests in this
    // process find registries matching it.
    FreeCoreRegistries();
    SetProgramMode(Saved);
    BuildCoreRegistries();
}
