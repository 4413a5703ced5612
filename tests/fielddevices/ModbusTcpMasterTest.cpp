// The TCP master against a real libmodbus server on loopback.
#include "IdModBusClient.h"
#include "ModbusTestServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Request = ModbusTestServer::Request;

// A server that maps addresses 0 to 99 of each table, and a master connected to it by name.
class ModbusTcpMaster : public ::testing::Test
{
protected:
    // Connect comes last because it needs the port of a started server. With base register 0 the
    // register number given to the master is the address in the request, which the tests below
    // count on.
    void SetUp() override
    {
        server.Start();
        master.SetHost(QStringLiteral("LocalHost"));
        master.SetPort(server.Port());
        master.SetConnectTimeout(2000);
        master.SetWhileTimeOut(5000);
        master.SetBaseRegister(0);
        master.Connect();
    }

    // Returns the one request recorded since the last clear and empties the record, so each call
    // checks just the step before it. The list is copied before the clear, so the result stays
    // valid. With nothing recorded the count check fails and a default Request comes back, so
    // back() is not called on an empty list.
    Request OnlyRequest()
    {
        const auto requests = server.Requests();
        EXPECT_EQ(requests.size(), 1u);
        server.ClearRequests();
        return requests.empty() ? Request() : requests.back();
    }

    // Declared before the master, so the master is destroyed first, while the server still exists.
    // The framework builds a new fixture for each test, so registers and transaction ids don't
    // carry over.
    ModbusTestServer server{100};
    TIdModBusClient master;
};

} // namespace

TEST_F(ModbusTcpMaster, ReadsEveryTableAtTheLineAddress)
{
    // Each table gets its own pattern, so a read from the wrong table shows. From address 10 the
    // coils run 1, 0, 0 and the discrete inputs 1, 0, 1.
    for (int i = 0; i < 8; ++i) {
        server.SetHoldingRegister(10 + i, uint16_t(0x1000 + i));
        server.SetInputRegister(10 + i, uint16_t(0x2000 + i));
        server.SetCoil(10 + i, i % 3 == 0);
        server.SetDiscreteInput(10 + i, i % 2 == 0);
    }
    struct Case { int function; int baseRegister; std::vector<uint16_t> expected; };
    const Case cases[] = {
        {3, 0, {0x1000, 0x1001, 0x1002}},
        {4, 0, {0x2000, 0x2001, 0x2002}},
        {1, 0, {1, 0, 0}},
        {2, 0, {1, 0, 1}},
        {3, -1, {0x1001, 0x1002, 0x1003}}, // register 12 goes out as address 11
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        master.SetBaseRegister(c.baseRegister);
        // Base -1 is added to the register number: 12 - 1 = 11, and address 11 holds 0x1001, the
        // first value expected in that case.
        const uint16_t regNo = c.baseRegister == -1 ? 12 : 10;
        std::vector<uint16_t> data;
        ASSERT_TRUE(master.ReadRegisters(c.function, regNo, 3, data)) << master.MBError().toStdString();
        EXPECT_EQ(data, c.expected);
        const Request r = OnlyRequest();
        EXPECT_EQ(r.Function, c.function);
        EXPECT_EQ(r.Address, regNo + c.baseRegister);
        EXPECT_EQ(r.Quantity, 3);
        // No unit id is set on the master in this fixture, so 255 is the one it sends by default.
        EXPECT_EQ(r.Unit, 255);
    }
}

TEST_F(ModbusTcpMaster, TypedReadsOfBitsSignedAndFloatValues)
{
    server.SetCoil(0, true);
    server.SetCoil(2, true);
    server.SetHoldingRegister(0, 1);
    server.SetHoldingRegister(1, 2);
    std::vector<bool> bits;
    ASSERT_TRUE(master.ReadCoils(1, 0, 3, bits));
    EXPECT_EQ(bits, (std::vector<bool>{true, false, true}));
    // Registers 0 and 1 hold 1 and 2. The 2 must read as false, so a plain test for non-zero would
    // fail here.
    ASSERT_TRUE(master.ReadCoils(3, 0, 2, bits)); // on registers: true only for exactly 1
    EXPECT_EQ(bits, (std::vector<bool>{true, false}));

    // 0xFFFE is -2 in 16-bit two's complement: the bits are kept and only the type changes.
    server.SetHoldingRegister(5, 0xFFFE);
    std::vector<int16_t> signedValues;
    ASSERT_TRUE(master.ReadSints16(3, 5, 1, signedValues));
    EXPECT_EQ(signedValues, std::vector<int16_t>{-2});

    // Writes and reads back in the same word order, which proves only that the two directions
    // agree; the order on the wire is checked in the next test. The values take two registers
    // each, 20 to 21 and 22 to 23, so they don't overlap. -1.5 is exact in binary, so comparing
    // for equality is sound.
    for (TXRegsEndian order : {TXRegsEndian::LitleEndian, TXRegsEndian::BigEndian}) {
        ASSERT_TRUE(master.WriteFloat32(20, -1.5f, order));
        ASSERT_TRUE(master.WriteSint32(22, -100000, order));
        std::vector<float> floats;
        std::vector<int32_t> ints;
        ASSERT_TRUE(master.ReadFloats32(3, 20, 1, floats, order));
        ASSERT_TRUE(master.ReadSints32(3, 22, 1, ints, order));
        EXPECT_EQ(floats, std::vector<float>{-1.5f});
        EXPECT_EQ(ints, std::vector<int32_t>{-100000});
    }
}

TEST_F(ModbusTcpMaster, ThirtyTwoBitValuesInBothWordOrders)
{
    server.SetHoldingRegister(40, 0x5A5A);
    server.SetHoldingRegister(41, 0x0F0F);
    server.SetHoldingRegister(42, 0x1111);
    server.SetHoldingRegister(43, 0x2222);
    std::vector<uint32_t> values;
    // LitleEndian takes the first register as the low word: 0x5A5A then 0x0F0F gives 0x0F0F5A5A.
    // BigEndian takes it as the high word and gives 0x5A5A0F0F.
    ASSERT_TRUE(master.ReadUints32(3, 40, 2, values, TXRegsEndian::LitleEndian));
    EXPECT_EQ(values, (std::vector<uint32_t>{0x0F0F5A5A, 0x22221111}));
    // The count passed to the read is in values, not registers: two 32-bit values ask for four
    // registers.
    EXPECT_EQ(OnlyRequest().Quantity, 4);
    ASSERT_TRUE(master.ReadUints32(3, 40, 2, values, TXRegsEndian::BigEndian));
    EXPECT_EQ(values, (std::vector<uint32_t>{0x5A5A0F0F, 0x11112222}));
    // The BigEndian read was not taken by OnlyRequest, so it must be cleared here or the next call
    // would find two requests.
    server.ClearRequests();

    ASSERT_TRUE(master.WriteUint32(50, 0xAABBCCDD, TXRegsEndian::LitleEndian));
    EXPECT_EQ(OnlyRequest().Values, (std::vector<uint16_t>{0xCCDD, 0xAABB}));
    ASSERT_TRUE(master.WriteUint32(50, 0xAABBCCDD, TXRegsEndian::BigEndian));
    const Request r = OnlyRequest();
    EXPECT_EQ(r.Function, 16);
    EXPECT_EQ(r.Values, (std::vector<uint16_t>{0xAABB, 0xCCDD}));
    EXPECT_EQ(server.HoldingRegister(50), 0xAABB);
}

TEST_F(ModbusTcpMaster, WritesUseFunctionsFiveSixAndSixteen)
{
    // The first argument picks the write function. Function 5 carries a coil as 0xFF00 for on and
    // 0x0000 for off, while function 6 below writes a plain 1 to a register.
    ASSERT_TRUE(master.WriteCoil(5, 7, true));
    Request r = OnlyRequest();
    EXPECT_EQ(r.Function, 5);
    EXPECT_EQ(r.Values, std::vector<uint16_t>{0xFF00});
    EXPECT_TRUE(server.Coil(7));
    ASSERT_TRUE(master.WriteCoil(5, 7, false));
    EXPECT_EQ(OnlyRequest().Values, std::vector<uint16_t>{0x0000});
    EXPECT_FALSE(server.Coil(7));

    ASSERT_TRUE(master.WriteCoil(6, 8, true)); // a Boolean on a holding register
    EXPECT_EQ(OnlyRequest().Function, 6);
    EXPECT_EQ(server.HoldingRegister(8), 1);

    ASSERT_TRUE(master.WriteRegister(9, 0xBEEF));
    r = OnlyRequest();
    EXPECT_EQ(r.Function, 6);
    EXPECT_EQ(r.Address, 9);
    EXPECT_EQ(server.HoldingRegister(9), 0xBEEF);

    ASSERT_TRUE(master.WriteSint16(10, -1)); // one signed value still goes by function 16
    r = OnlyRequest();
    EXPECT_EQ(r.Function, 16);
    EXPECT_EQ(r.Quantity, 1);
    EXPECT_EQ(server.HoldingRegister(10), 0xFFFF);

    const std::vector<uint16_t> block = {1, 2, 3};
    ASSERT_TRUE(master.WriteRegisters(11, block));
    EXPECT_EQ(OnlyRequest().Values, block);
    EXPECT_EQ(server.HoldingRegister(13), 3);
}

TEST_F(ModbusTcpMaster, TransactionIdsStartAgainAfterEachConnect)
{
    // The ids count up from 1 within a connection. The server's record spans the reconnect, so the
    // third request shows the count back at 1.
    std::vector<uint16_t> data;
    ASSERT_TRUE(master.ReadRegisters(3, 0, 1, data));
    ASSERT_TRUE(master.ReadRegisters(3, 0, 1, data));
    master.Disconnect();
    master.Connect();
    ASSERT_TRUE(master.ReadRegisters(3, 0, 1, data));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Transaction, 1);
    EXPECT_EQ(requests[1].Transaction, 2);
    EXPECT_EQ(requests[2].Transaction, 1);
}

TEST(ModbusTcpMasterClamps, LargeReadsAskForTheLimit)
{
    // 300 addresses are mapped so that neither large read can fail for an illegal address; only
    // the master's own limits are at work.
    ModbusTestServer server(300);
    server.Start();
    TIdModBusClient master;
    master.SetHost(QStringLiteral("127.0.0.1"));
    master.SetPort(server.Port());
    master.SetBaseRegister(0);
    master.Connect();
    // Each register holds its address plus one, so none is zero. A zero at index 125 therefore
    // means that the register was not read, as the server holds 126 there.
    for (int i = 0; i < 300; ++i)
        server.SetHoldingRegister(i, uint16_t(i + 1));

    std::vector<uint16_t> data;
    ASSERT_TRUE(master.ReadRegisters(3, 0, 200, data)) << master.MBError().toStdString();
    ASSERT_EQ(data.size(), 200u);
    EXPECT_EQ(data[124], 125);
    EXPECT_EQ(data[125], 0); // beyond the request: left zero
    std::vector<bool> bits;
    // Bits are cut in the same way: 250 are requested, yet the result still has the 300 entries
    // the caller asked for.
    ASSERT_TRUE(master.ReadCoils(1, 0, 300, bits));
    EXPECT_EQ(bits.size(), 300u);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Quantity, 125);
    EXPECT_EQ(requests[1].Quantity, 250);

    // The largest write, 123 registers, goes whole (its request fills the frame to the last byte).
    std::vector<uint16_t> most(123);
    for (size_t i = 0; i < most.size(); ++i)
        most[i] = uint16_t(0x1100 + i);
    ASSERT_TRUE(master.WriteRegisters(0, most)) << master.MBError().toStdString();
    EXPECT_EQ(server.HoldingRegister(122), 0x1100 + 122);
    EXPECT_EQ(server.Requests().back().Values, most);
    server.ClearRequests();

    // Function 16 cannot carry more than 123 registers: refused, nothing sent.
    const std::vector<uint16_t> tooMany(124, 1);
    // Unlike a read, a write that is too long is not cut down. The text gives the full count asked
    // for, 0x007C = 124.
    EXPECT_FALSE(master.WriteRegisters(0, tooMany));
    EXPECT_EQ(master.MBError(), QStringLiteral("( Function: 0x10 Register: 0x0000 Registers Count: 0x007C)  Too Many Registers."));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ModbusTcpMaster, ErrorTextsDescribeTheRequest)
{
    std::vector<uint16_t> data;
    // 0x64 is 100, the first address past the mapped 0 to 99. The failed read still leaves ten
    // zeros in the result, so callers must go by the return value and not by the size.
    EXPECT_FALSE(master.ReadRegisters(3, 0x64, 10, data));
    EXPECT_EQ(master.MBError(), QStringLiteral("( Function: 0x03 Register: 0x0064 Registers Count: 0x000A)  Illegal Address."));
    EXPECT_EQ(data, std::vector<uint16_t>(10, 0));

    EXPECT_FALSE(master.ReadRegisters(4, 0, 0, data));
    EXPECT_EQ(master.MBError(), QStringLiteral("( Function: 0x04 Register: 0x0000 Registers Count: 0x0000)  Illegal Data Value."));

    // A success leaves the last failure's text in place.
    ASSERT_TRUE(master.ReadRegisters(3, 0, 1, data));
    // The text is therefore only meaningful right after a call that returned false.
    EXPECT_TRUE(master.MBError().endsWith(QStringLiteral("  Illegal Data Value.")));

    server.SetMode(ModbusTestServer::Mode::IllegalFunction);
    // Address 0x1F is mapped, so the refusal comes from the server's mode alone. A single register
    // write reports a count of 1.
    EXPECT_FALSE(master.WriteRegister(0x1F, 5));
    EXPECT_EQ(master.MBError(), QStringLiteral("( Function: 0x06 Register: 0x001F Registers Count: 0x0001)  Illegal Function."));

    server.SetMode(ModbusTestServer::Mode::Silent);
    master.SetWhileTimeOut(200);
    EXPECT_FALSE(master.ReadRegisters(3, 0xAB, 2, data));
    EXPECT_EQ(master.MBError(), QStringLiteral("( Function: 0x03 Register: 0x00AB Registers Count: 0x0002)  TimeOut:200ms."));
    // A time-out does not drop the connection, so a late answer can still arrive on it.
    EXPECT_TRUE(master.Connected());
}

TEST_F(ModbusTcpMaster, RequestsThatAreNeverSent)
{
    std::vector<uint16_t> data;
    ASSERT_FALSE(master.ReadRegisters(3, 0x64, 1, data)); // leaves a text behind
    const QString before = master.MBError();
    server.ClearRequests();
    EXPECT_FALSE(master.ReadRegisters(7, 0, 1, data));   // no such function
    EXPECT_FALSE(master.WriteCoil(0, 0, true));          // a tag function that cannot be written
    // The low byte of 0x103 is 3, so cutting the number to a byte would turn it into a valid
    // holding register read.
    EXPECT_FALSE(master.ReadRegisters(0x103, 0, 1, data)); // not even a byte
    EXPECT_EQ(master.MBError(), before);
    EXPECT_TRUE(server.Requests().empty());

    TIdModBusClient neverConnected;
    // A master that never connected returns false with no text, whereas one whose connection was
    // closed throws ENotConnected, as the last test shows.
    EXPECT_FALSE(neverConnected.ReadRegisters(3, 0, 1, data));
    EXPECT_TRUE(neverConnected.MBError().isEmpty());
}

TEST_F(ModbusTcpMaster, LateAnswerToATimedOutRequestIsSkipped)
{
    // The two registers differ so that a mix-up shows: taking the held answer for the second read
    // would give 111 instead of 555.
    server.SetHoldingRegister(0, 111);
    server.SetHoldingRegister(5, 555);
    server.SetMode(ModbusTestServer::Mode::Hold);
    master.SetWhileTimeOut(100);
    std::vector<uint16_t> data;
    EXPECT_FALSE(master.ReadRegisters(3, 0, 1, data));
    EXPECT_TRUE(master.MBError().endsWith(QStringLiteral("TimeOut:100ms.")));

    server.SetMode(ModbusTestServer::Mode::Answer); // the answer to the first read goes out now
    master.SetWhileTimeOut(5000);
    ASSERT_TRUE(master.ReadRegisters(3, 5, 1, data)) << master.MBError().toStdString();
    EXPECT_EQ(data, std::vector<uint16_t>{555});
    // One more read shows that the skipped answer left nothing behind that could shift later
    // replies.
    ASSERT_TRUE(master.ReadRegisters(3, 0, 1, data));
    EXPECT_EQ(data, std::vector<uint16_t>{111});
}

TEST_F(ModbusTcpMaster, ServerThatStopsClosesTheConnectionAndComesBack)
{
    std::vector<uint16_t> data;
    ASSERT_TRUE(master.ReadRegisters(3, 0, 1, data));
    server.Stop();
    try {
        // The first call after the stop throws EConnectionClosed and leaves the master
        // unconnected. Later reads throw ENotConnected, as a read does not reconnect by itself.
        master.ReadRegisters(3, 0, 1, data);
        FAIL() << "no exception from a closed connection";
    } catch (const EConnectionClosed &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connection Closed."));
    }
    EXPECT_FALSE(master.Connected());
    EXPECT_THROW(master.ReadRegisters(3, 0, 1, data), ENotConnected);
    EXPECT_THROW(master.Connect(), ESocketError);

    server.Restart();
    server.SetHoldingRegister(0, 42);
    // The port is not set again, so this relies on the restarted server listening on the same one.
    master.Connect();
    ASSERT_TRUE(master.ReadRegisters(3, 0, 1, data));
    EXPECT_EQ(data, std::vector<uint16_t>{42});
    // The count spans the restart: one connection from SetUp and one from here. The failed Connect
    // in between adds none.
    EXPECT_EQ(server.Accepted(), 2);
}
