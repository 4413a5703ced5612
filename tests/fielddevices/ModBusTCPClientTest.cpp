// The TCP communicator against a libmodbus server on loopback: writes and reads through the
// polling thread, the error texts, and the watchdog bringing a lost connection back.
#include "ReportRule.h"
#include "Dispatcher.h"
#include "IdModBusClient.h"
#include "ModbusTestServer.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "XModBusTCPClient.h"
#include "XPlcMTag.h"
#include "WakeUps.h"

#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// Waits, serving the polling thread's synchronous calls, until Condition holds (generous bound).
bool Eventually(const std::function<bool()> &Condition)
{
    return TDispatcher::WaitServing(Condition, 20s);
}

// Each test gets a fresh server, two alarms, a LED and a communicator already pointed at that
// server. A test adds its tags with Add, queues writes if it has some, and then calls Run. What
// the alarms report lands in ErrorLines and InfoLines, which the tests query through Count,
// ErrorsContain and InfosContain.
class TcpClientFixture : public ::testing::Test
{
protected:
    // These tests read the texts of the lines: each event gets its own.
    TEveryReportLine EveryLine;
    void SetUp() override
    {
        // The server starts first because the communicator's port is read back from it a few lines
        // below.
        Server.Start();
        Comm.SetName("TCP1");
        Comm.SetDeviceIp("127.0.0.1");
        Comm.SetDevicePort(Server.Port());
        Comm.SetUnitID(1);
        Comm.SetDelay(0);
        // This value comes back in an error text: the silent-server case expects "TimeOut:500ms.",
        // so the two have to change together.
        Comm.SetTimeOut(500);
        Comm.SetAlarmError(&Errors);
        Comm.SetAlarmInfo(&Infos);
        // The lines are recorded as they arrive, on the reporting thread, so that the test never
        // holds a copy of an alarm's history while a worker appends to it.
        Errors.SetOnAlarm(TXLangEvent(&Errors, [this] { Record(ErrorLines, Errors.Text()); }));
        Infos.SetOnAlarm(TXLangEvent(&Infos, [this] { Record(InfoLines, Infos.Text()); }));
    }
    // googletest also runs this after a failed ASSERT. The communicator is closed here while the
    // alarms, the LED and the server still exist, since members are destroyed only afterwards.
    void TearDown() override { Comm.IRClose(); }

    // Builds a tag with its complete addressing and hands it to the communicator as the last step.
    // Comm is passed to the constructor, and no test deletes a tag itself. The endian argument
    // matters for 32-bit types, which span two registers.
    TXPlcMTag *Add(TXRegType Type, TXModBusRegFunction Function, int Address,
                   TXRegsEndian Endian = TXRegsEndian::LitleEndian)
    {
        auto *Tag = new TXPlcMTag(&Comm);
        Tag->SetRegType(Type);
        Tag->SetRegFunction(Function);
        Tag->SetRegAddress(QString::number(Address));
        Tag->SetRegsEndian(Endian);
        Tag->SetParent(&Comm);
        return Tag;
    }
    void Run()
    {
        Comm.IRInitialize();
        Comm.Start();
    }
    // Runs on the reporting thread while the test thread reads the same lists, hence the lock that
    // Count and AllErrors take as well.
    void Record(QStringList &Lines, const QString &Text)
    {
        std::lock_guard guard(LinesLock);
        Lines.append(Text);
    }
    int Count(const QStringList &Lines, const QString &Text)
    {
        // filter matches substrings, so the result is the number of lines containing Text, not of
        // lines equal to it. Tests can therefore pass just the beginning of a message and leave
        // out its changing end.
        std::lock_guard guard(LinesLock);
        return int(Lines.filter(Text).size());
    }
    bool ErrorsContain(const QString &Text) { return Count(ErrorLines, Text) > 0; }
    bool InfosContain(const QString &Text) { return Count(InfoLines, Text) > 0; }
    QString AllErrors()
    {
        std::lock_guard guard(LinesLock);
        return ErrorLines.join('\n');
    }

    // Declared before the alarms and the communicator, so these three are destroyed after them: a
    // handler that still records a line finds the lock and the lists alive.
    std::mutex LinesLock;
    QStringList ErrorLines;
    QStringList InfoLines;

    // The tests keep valid addresses below 1000 and use 2000 and above where they want the server
    // to refuse a request.
    ModbusTestServer Server{1000};
    TXAlarm Errors;
    TXAlarm Infos;
    TXLedP Led;
    TXModBusTCPClient Comm;
};

// Splits a 32-bit value over two neighbouring registers. 0xAABBCCDD in little-endian order puts
// 0xCCDD at Address and 0xAABB at Address + 1; big-endian order exchanges the two words. The bytes
// within a word keep their order in both cases.
void Put32(ModbusTestServer &Server, int Address, uint32_t Value, TXRegsEndian Endian)
{
    const uint16_t Low = uint16_t(Value), High = uint16_t(Value >> 16);
    const bool Big = Endian == TXRegsEndian::BigEndian;
    Server.SetHoldingRegister(Address, Big ? High : Low);
    Server.SetHoldingRegister(Address + 1, Big ? Low : High);
}

constexpr auto Hold = TXModBusRegFunction::fnHoldingReg;

} // namespace

TEST_F(TcpClientFixture, ValuesArriveTypedInBothWordOrders)
{
    struct Expect
    {
        TXPlcMTag *Tag;
        QVariant Value;
    };
    QList<Expect> Expected;
    // Eight two-register values follow, at 10, 20 and so on up to 80. The step of ten keeps them
    // from overlapping.
    int Address = 10;
    for (TXRegsEndian Endian : {TXRegsEndian::LitleEndian, TXRegsEndian::BigEndian}) {
        Put32(Server, Address, 0xAABBCCDDu, Endian);
        Expected.append({Add(TXRegType::tgUint32, Hold, Address, Endian), QVariant(uint(0xAABBCCDDu))});
        Address += 10;
        // As a bit pattern this is 0xFFFE1DC0, so both words differ and a mistaken word order
        // gives another number.
        Put32(Server, Address, uint32_t(-123456), Endian);
        Expected.append({Add(TXRegType::tgSint32, Hold, Address, Endian), QVariant(-123456)});
        Address += 10;
        // -1.5f is 0xBFC00000. With the words exchanged it would read as 0x0000BFC0, a tiny
        // positive number.
        Put32(Server, Address, std::bit_cast<uint32_t>(-1.5f), Endian);
        Expected.append({Add(TXRegType::tgFloat32, Hold, Address, Endian), QVariant(-1.5f)});
        Address += 10;
        Put32(Server, Address, std::bit_cast<uint32_t>(1e-5f), Endian);
        Expected.append({Add(TXRegType::tgFloat32, Hold, Address, Endian), QVariant(1e-5f)});
        Address += 10;
    }
    // The register holds 65534 (0xFFFE), and the signed tag type has to turn that into -2.
    Server.SetHoldingRegister(200, uint16_t(-2));
    Expected.append({Add(TXRegType::tgSint16, Hold, 200), QVariant(-2)});
    Server.SetInputRegister(210, 4321);
    Expected.append({Add(TXRegType::tgUint16, TXModBusRegFunction::fnInputReg, 210), QVariant(4321u)});
    Server.SetCoil(220, true);
    Expected.append({Add(TXRegType::tgBoolean, TXModBusRegFunction::fnCoilBit, 220), QVariant(true)});
    Server.SetDiscreteInput(230, true);
    Expected.append({Add(TXRegType::tgBoolean, TXModBusRegFunction::fnInputBit, 230), QVariant(true)});

    Run();
    // Values are compared only after each tag has received something; before that a mismatch would
    // merely mean that the first pass is not finished.
    ASSERT_TRUE(Eventually([&] {
        for (const Expect &E : Expected)
            if (!E.Tag->FirstRecive())
                return false;
        return true;
    })) << AllErrors().toStdString();
    for (const Expect &E : Expected) {
        SCOPED_TRACE(E.Tag->RegAddress().toStdString());
        // The expected value's type picks the comparison: floats are allowed the few units of
        // rounding that EXPECT_FLOAT_EQ grants, the rest must be equal.
        if (E.Value.typeId() == QMetaType::Float)
            EXPECT_FLOAT_EQ(E.Tag->Value().toFloat(), E.Value.toFloat());
        else
            EXPECT_EQ(E.Tag->Value(), E.Value);
        EXPECT_FALSE(E.Tag->IsReadError());
    }
    EXPECT_EQ(Comm.ComFaults(), 0);
    // Exactly one connect line shows that the connection was made once and held for the whole run.
    EXPECT_EQ(Count(InfoLines, "TCP1:Connect 127.0.0.1 : "), 1);

    // The functions of the requests.
    QSet<int> Functions;
    // A set, because passes repeat and their number varies. In Modbus 1 reads coils, 2 discrete
    // inputs, 3 holding registers and 4 input registers, so the equality below also proves that
    // nothing was written.
    for (const auto &R : Server.Requests())
        Functions.insert(R.Function);
    EXPECT_EQ(Functions, (QSet<int>{1, 2, 3, 4}));
}

TEST_F(TcpClientFixture, WritesUseTheFunctionOfTheirType)
{
    auto *U16 = Add(TXRegType::tgUint16, Hold, 1);
    auto *S16 = Add(TXRegType::tgSint16, Hold, 2);
    auto *U32 = Add(TXRegType::tgUint32, Hold, 10, TXRegsEndian::BigEndian);
    auto *S32 = Add(TXRegType::tgSint32, Hold, 20);
    auto *F32 = Add(TXRegType::tgFloat32, Hold, 30, TXRegsEndian::BigEndian);
    auto *Coil = Add(TXRegType::tgBoolean, TXModBusRegFunction::fnCoilBit, 40);
    auto *BoolReg = Add(TXRegType::tgBoolean, Hold, 50);
    for (TXPlcMTag *Tag : {U16, S16, U32, S32, F32, Coil, BoolReg})
        Tag->SetReadType(TXReadType::rtNone);
    // Read a single time by design. It is checked at the end, after further passes have had the
    // chance to read it again.
    auto *OnTime = Add(TXRegType::tgUint16, Hold, 60);
    OnTime->SetReadType(TXReadType::rtOnTime);

    // Three values are set before the run starts, yet the expected list has one write for this
    // tag, with 7: the last value replaces those still waiting.
    U16->SetValue(1);
    U16->SetValue(2);
    U16->SetValue(7);
    S16->SetValue(-3);
    U32->SetValue("2864434397"); // 0xAABBCCDD
    S32->SetValue(-123456);
    F32->SetValue("-1.5");
    Coil->SetValue("TRUE");
    BoolReg->SetValue("TRUE");
    Run();
    // BoolReg was set last and the queue keeps its order, so its first counted write means that
    // the earlier ones have been handled too.
    ASSERT_TRUE(Eventually([&] { return BoolReg->WriteCount() == 1 && OnTime->ReadCount() >= 1; }))
        << AllErrors().toStdString();
    Coil->SetValue("FALSE");
    BoolReg->SetValue("FALSE");
    // Waiting beyond five passes gives the rtOnTime tag several chances to be read a second time
    // by mistake.
    ASSERT_TRUE(Eventually([&] { return BoolReg->WriteCount() == 2 && Comm.TransactionNo() > 5; }));

    struct Line
    {
        int Function, Address, Quantity;
        std::vector<uint16_t> Values;
    };
    QList<Line> Writes;
    int OnTimeReads = 0;
    for (const auto &R : Server.Requests()) {
        // The Modbus write functions: 5 sets one coil, 6 one register and 16 a block of registers.
        // Reads are left out, as their number depends on timing.
        if (R.Function == 5 || R.Function == 6 || R.Function == 16)
            Writes.append({R.Function, R.Address, R.Quantity, R.Values});
        if (R.Function == 3 && R.Address == 60)
            ++OnTimeReads;
    }
    // The order is that of the SetValue calls. The signed 16-bit tag goes out with function 16
    // even for one register, while the unsigned one uses 6. S32 is little-endian, so 0xFFFE1DC0
    // travels as 0x1DC0, 0xFFFE. On the wire a coil is 0xFF00 for on and 0x0000 for off; a boolean
    // in a holding register is plain 1 or 0.
    const QList<Line> Expected = {
        {6, 1, 1, {7}},
        {16, 2, 1, {uint16_t(-3)}},
        {16, 10, 2, {0xAABB, 0xCCDD}},
        {16, 20, 2, {uint16_t(uint32_t(-123456)), uint16_t(uint32_t(-123456) >> 16)}},
        {16, 30, 2, {0xBFC0, 0x0000}},
        {5, 40, 1, {0xFF00}},
        {6, 50, 1, {1}},
        {5, 40, 1, {0x0000}},
        {6, 50, 1, {0}},
    };
    // An ASSERT, because the loop below indexes Writes by the length of Expected.
    ASSERT_EQ(Writes.size(), Expected.size());
    for (int i = 0; i < Expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Writes[i].Function, Expected[i].Function);
        EXPECT_EQ(Writes[i].Address, Expected[i].Address);
        EXPECT_EQ(Writes[i].Quantity, Expected[i].Quantity);
        EXPECT_EQ(Writes[i].Values, Expected[i].Values);
    }
    EXPECT_EQ(OnTimeReads, 1);
    EXPECT_TRUE(U16->IsWrite());
    EXPECT_FALSE(U16->IsWriteError());
}

TEST_F(TcpClientFixture, FailuresReachTheErrorAlarmInTheSystemsWords)
{
    // Ten neighbouring tags and a limit of ten give one request, which the expected texts
    // describe: start 2000 is 0x07D0 and the count is 0x000A.
    Comm.SetReadTagCount(10);
    // Beyond the server's map.
    for (int i = 0; i < 10; ++i)
        Add(TXRegType::tgUint16, Hold, 2000 + i);
    Run();
    const QString Illegal = "TCP1: Read Error :( Function: 0x03 Register: 0x07D0 Registers Count: 0x000A)  Illegal Address.";
    ASSERT_TRUE(Eventually([&] { return ErrorsContain(Illegal); })) << AllErrors().toStdString();
    EXPECT_GE(Comm.ComFaults(), 1);
    EXPECT_TRUE(Comm.Tags()[0]->IsReadError());

    // The tags are still polled after an error, so changing the server's mode is enough to bring
    // out the next text; no restart is needed.
    Server.SetMode(ModbusTestServer::Mode::IllegalFunction);
    ASSERT_TRUE(Eventually([&] {
        return ErrorsContain("TCP1: Read Error :( Function: 0x03 Register: 0x07D0 Registers Count: 0x000A)  Illegal Function.");
    })) << AllErrors().toStdString();

    Server.SetMode(ModbusTestServer::Mode::Silent);
    ASSERT_TRUE(Eventually([&] {
        return ErrorsContain("TCP1: Read Error :( Function: 0x03 Register: 0x07D0 Registers Count: 0x000A)  TimeOut:500ms.");
    })) << AllErrors().toStdString();
}

TEST_F(TcpClientFixture, FailedWritesAreReportedAndDropped)
{
    auto *Beyond = Add(TXRegType::tgUint16, Hold, 3000);
    auto *Input = Add(TXRegType::tgUint16, TXModBusRegFunction::fnInputReg, 1);
    auto *Good = Add(TXRegType::tgUint16, Hold, 4);
    // With reading switched off, the requests the server sees come from the write queue alone,
    // which the check for address 1 at the end relies on.
    for (TXPlcMTag *Tag : {Beyond, Input, Good})
        Tag->SetReadType(TXReadType::rtNone);
    // The read-only error names the tag, so the tag needs a name before the run.
    Beyond->SetName("Beyond");
    Input->SetName("Input");
    Beyond->SetValue(1);
    Input->SetValue(2);
    Good->SetValue(3);
    Run();
    // The queue goes on after each failure.
    ASSERT_TRUE(Eventually([&] { return Good->WriteCount() == 1; })) << AllErrors().toStdString();
    EXPECT_EQ(Server.HoldingRegister(4), 3);
    EXPECT_TRUE(ErrorsContain("TCP1: Write :( Function: 0x06 Register: 0x0BB8 Registers Count: 0x0001)  Illegal Address."))
        << AllErrors().toStdString();
    // An input register cannot be written: nothing is sent for it.
    EXPECT_TRUE(ErrorsContain("TCP1: Write :Input Read Only Function.")) << AllErrors().toStdString();
    EXPECT_TRUE(Beyond->IsWriteError());
    EXPECT_TRUE(Input->IsWriteError());
    EXPECT_FALSE(Good->IsWriteError());
    // Failed writes leave the queue as well; they are not kept for another attempt. 3000, the
    // refused address, appears in the text above as 0x0BB8.
    EXPECT_TRUE(Comm.ToDeviceTagArray().isEmpty());
    for (const auto &R : Server.Requests())
        EXPECT_NE(R.Address, 1) << "nothing is sent for the input register";
}

TEST_F(TcpClientFixture, WatchdogBringsTheConnectionBack)
{
    auto *Tag = Add(TXRegType::tgUint16, Hold, 5);
    Server.SetHoldingRegister(5, 1);
    Comm.SetActiveLed(&Led);
    Run();
    // Checked without waiting: Start has made the connection and switched the LED by the time it
    // returns.
    EXPECT_EQ(Led.Value(), QVariant(true));
    ASSERT_TRUE(Eventually([&] { return Tag->Value() == QVariant(1u); }));
    EXPECT_TRUE(Comm.PollingThreadRunning());
    EXPECT_TRUE(Comm.WachDogRunning());

    Server.Stop();
    ASSERT_TRUE(Eventually([&] { return ErrorsContain("TCP1:Connection Closed."); })) << AllErrors().toStdString();
    // The watchdog's failed attempt names the object twice, then address and port.
    ASSERT_TRUE(Eventually([&] {
        return ErrorsContain(QStringLiteral("TCP1:TCP1 127.0.0.1:%1 ").arg(Comm.DevicePort()));
    })) << AllErrors().toStdString();
    EXPECT_FALSE(Comm.ActiveState());
    EXPECT_EQ(Led.Value(), QVariant(false));

    // The same port as before, because the communicator goes on trying the one it was given.
    Server.Start(uint16_t(Comm.DevicePort()));
    // A value other than the earlier 1, so that a leftover from before the break cannot satisfy
    // the wait below.
    Server.SetHoldingRegister(5, 2);
    ASSERT_TRUE(Eventually([&] { return InfosContain("TCP1: Reconnect 127.0.0.1 : "); }));
    ASSERT_TRUE(Eventually([&] { return Tag->Value() == QVariant(2u); }));
    EXPECT_TRUE(Comm.ActiveState());
    EXPECT_EQ(Led.Value(), QVariant(true));
}

TEST_F(TcpClientFixture, HandlersOnThePollingThreadMayWriteAndReport)
{
    // No lock of the communicator is held while a value is delivered: a handler that queues a
    // write and reports through the alarms goes through.
    auto *Source = Add(TXRegType::tgUint16, Hold, 1);
    auto *Target = Add(TXRegType::tgUint16, Hold, 2);
    // Target is only written, so its value comes from the handler and never from a read.
    Target->SetReadType(TXReadType::rtNone);
    Server.SetHoldingRegister(1, 5);
    Source->SetOnReadValue(TXLangEvent(Source, [&] {
        Target->SetValue(Source->Value().toUInt() + 1);
        Comm.DoInfo(QStringLiteral("copied"));
    }));
    Run();
    ASSERT_TRUE(Eventually([&] { return Server.HoldingRegister(2) == 6; }));
    // The device has the value before the polling thread counts the answered write.
    ASSERT_TRUE(Eventually([&] { return Target->WriteCount() >= 1u; }));
    // Source is polled in pass after pass with an unchanged 5, yet one line and one write are
    // expected: the handler ran a single time.
    EXPECT_EQ(Count(InfoLines, "TCP1:copied"), 1);
    EXPECT_EQ(Target->WriteCount(), 1u);
}

TEST_F(TcpClientFixture, ManyTagsEachGetTheirOwnValue)
{
    // The limit is set above 125, the most registers one Modbus read may carry. The 200
    // neighbouring registers must then be split over several requests, which the last loop checks.
    Comm.SetReadTagCount(200);
    QList<TXPlcMTag *> U16s, U32s;
    for (int i = 0; i < 200; ++i) {
        // Each register holds its address plus one, so a value handed to the neighbouring tag
        // would show up as off by one.
        Server.SetHoldingRegister(i, uint16_t(i + 1));
        U16s.append(Add(TXRegType::tgUint16, Hold, i));
    }
    for (int i = 0; i < 150; ++i) {
        Put32(Server, 300 + 2 * i, uint32_t(100000 + i), TXRegsEndian::LitleEndian);
        U32s.append(Add(TXRegType::tgUint32, Hold, 300 + 2 * i));
    }
    Run();
    ASSERT_TRUE(Eventually([&] { return Comm.TransactionNo() >= 1 && U32s.last()->FirstRecive(); }));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(U16s[i]->Value(), QVariant(uint(i + 1))) << i;
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(U32s[i]->Value(), QVariant(uint(100000 + i))) << i;
    for (const auto &R : Server.Requests())
        EXPECT_LE(R.Quantity, 125);
}

// The transactions are kept from pass to pass while nothing moves; a tag given another address
// or type while the run goes on, or a new read limit, is read as it is now from the next pass.
TEST_F(TcpClientFixture, AddressingChangedWhileRunningIsReadFromTheNextPass)
{
    // Register n holds 1000 + n, so a tag's value tells which address it was read from. Registers
    // 30 and 31 are then overwritten with the two words of 123456.
    for (int i = 0; i < 40; ++i)
        Server.SetHoldingRegister(i, uint16_t(1000 + i));
    Put32(Server, 30, 123456u, TXRegsEndian::LitleEndian);
    TXPlcMTag *A = Add(TXRegType::tgUint16, Hold, 0);
    TXPlcMTag *B = Add(TXRegType::tgUint16, Hold, 1);
    Run();
    ASSERT_TRUE(Eventually([&] { return B->Value() == QVariant(1001u); }));
    // Two passes rather than one: the pass under way when a setting changes may still use the old
    // addressing, but the one after it starts with the new.
    const auto AfterPasses = [&](uint Passes) {
        const uint Now = Comm.TransactionNo();
        return Eventually([&] { return Comm.TransactionNo() >= Now + Passes; });
    };
    B->SetRegAddress(QStringLiteral("20"));
    ASSERT_TRUE(AfterPasses(2));
    EXPECT_EQ(B->Value(), QVariant(1020u));
    // Type and address change in two steps while polling goes on, so a pass in between may read a
    // 32-bit value at 20. The wait that follows lets such a value be replaced.
    B->SetRegType(TXRegType::tgUint32);
    B->SetRegAddress(QStringLiteral("30"));
    ASSERT_TRUE(AfterPasses(2));
    EXPECT_EQ(B->Value(), QVariant(123456u));
    // Two neighbours in one request, then one request each once the limit is one tag.
    B->SetRegType(TXRegType::tgUint16);
    B->SetRegAddress(QStringLiteral("1"));
    ASSERT_TRUE(AfterPasses(2));
    // The log is emptied only after the change has settled, and two more passes refill it, so
    // back() is a request made with the new addressing.
    Server.ClearRequests();
    ASSERT_TRUE(AfterPasses(2));
    EXPECT_EQ(Server.Requests().back().Quantity, 2);
    Comm.SetReadTagCount(1);
    ASSERT_TRUE(AfterPasses(2));
    Server.ClearRequests();
    ASSERT_TRUE(AfterPasses(2));
    EXPECT_EQ(Server.Requests().back().Quantity, 1);
    EXPECT_EQ(A->Value(), QVariant(1000u));
}

TEST_F(TcpClientFixture, DelayedReadsReadANewTagAtOnceAndThenWaitTheirDelay)
{
    Server.SetHoldingRegister(1, 11);
    Server.SetHoldingRegister(2, 22);
    auto *ReadThenWait = Add(TXRegType::tgUint16, Hold, 1);
    auto *WaitThenRead = Add(TXRegType::tgUint16, Hold, 2);
    auto *Always = Add(TXRegType::tgUint16, Hold, 3);
    ReadThenWait->SetReadType(TXReadType::rtReadDelay);
    WaitThenRead->SetReadType(TXReadType::rtDelayRead);
    // A minute is longer than the 20 seconds Eventually allows, so the first wait succeeds only if
    // neither tag sits out its delay before the first read.
    for (TXPlcMTag *Tag : {ReadThenWait, WaitThenRead})
        Tag->SetDelay(60000);
    Run();
    // Not a minute after the start: in the first pass, and in the second for the type that skips it.
    ASSERT_TRUE(Eventually([&] { return ReadThenWait->Value() == QVariant(11u) && WaitThenRead->Value() == QVariant(22u); }))
        << AllErrors().toStdString();
    // Five more passes show the difference: the tag with the default read type counts at least
    // five reads, the delayed ones stay at one.
    const uint Passes = Comm.TransactionNo();
    ASSERT_TRUE(Eventually([&] { return Comm.TransactionNo() >= Passes + 5; }));
    EXPECT_EQ(ReadThenWait->ReadCount(), 1u);
    EXPECT_EQ(WaitThenRead->ReadCount(), 1u);
    EXPECT_GE(Always->ReadCount(), 5u);
}

// Without a connection the polling thread sleeps (only the watchdog wakes, every ReconnectDelay),
// and the watchdog's connect wakes it.
TEST_F(TcpClientFixture, WithoutADeviceOnlyTheWatchdogWakes)
{
    auto *Tag = Add(TXRegType::tgUint16, Hold, 5);
    Server.SetHoldingRegister(5, 7);
    // Stopped only now, because the communicator took its port from the running server in SetUp.
    // Register 5 keeps its 7 through the stop, as the last check shows.
    Server.Stop();
    // Taken before Run, so that the difference afterwards is the threads the run has started.
    const std::set<pid_t> Before = ProcessThreads();
    Run();
    ASSERT_TRUE(Comm.PollingThreadRunning());
    const std::set<pid_t> Started = StartedThreads(Before);
    ASSERT_GE(Started.size(), 2u); // the polling thread and the watchdog
    const auto WakeUps = [&] {
        long Sum = 0;
        // A negative reading counts as zero, so it cannot lower the sum and hide wake-ups of the
        // other threads.
        for (pid_t Tid : Started)
            Sum += std::max(ThreadWakeUps(Tid), 0L);
        return Sum;
    };
    // The baseline is taken after the start, which keeps the wake-ups of starting itself out of
    // the count.
    const long Woken = WakeUps();
    // Checking that nothing happens: a polling thread looking every Delay + 10 ms would wake a
    // hundred times.
    std::this_thread::sleep_for(1s);
    EXPECT_LE(WakeUps() - Woken, 5);
    Server.Start(uint16_t(Comm.DevicePort()));
    ASSERT_TRUE(Eventually([&] { return Tag->Value() == QVariant(7u); }));
}

TEST_F(TcpClientFixture, StartWithoutDeviceKeepsTryingAndStartAgainReconnects)
{
    Server.Stop();
    // With automatic starting off, the two calls below prepare the communicator but leave the
    // polling thread unstarted until Start.
    Comm.SetAutoStart(false);
    Comm.IRInitialize();
    Comm.IRAfterConnect();
    EXPECT_FALSE(Comm.PollingThreadRunning());
    // Start does not give up without a device: both threads run afterwards, and the failed connect
    // has been reported once.
    Comm.Start();
    EXPECT_TRUE(Comm.PollingThreadRunning());
    EXPECT_TRUE(Comm.WachDogRunning());
    EXPECT_EQ(Errors.Count(), 1);
    Server.Start(uint16_t(Comm.DevicePort()));
    // A second Start on running threads connects at once; the state is checked right after it,
    // with no wait for the watchdog.
    Comm.Start();
    EXPECT_TRUE(Comm.ActiveState());
    EXPECT_TRUE(InfosContain("TCP1: Reconnect 127.0.0.1 : "));
    EXPECT_EQ(Comm.TCPClient()->UnitID(), 1);
    // 511 does not fit the one byte a Modbus unit number has, and the client ends up with 255.
    // ConfigureModBusClient is called first to carry the setting over.
    Comm.SetUnitID(511);
    Comm.ConfigureModBusClient();
    EXPECT_EQ(Comm.TCPClient()->UnitID(), 255);
}
