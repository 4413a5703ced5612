/*
 * Runs a Modbus RTU master against libmodbus slaves and compares the two ends: what the master
 * decodes or reports, and what the peer holds or saw on the line. Peer and master share one path
 * in a temporary directory, which the peer takes first and the master then opens. Read tests fill
 * the peer's tables and check the master's vectors; write tests go the other way. A reply fault is
 * armed on the peer just before the request it is to spoil, so that order matters. Error texts are
 * compared literally, double spaces included. The last test needs no peer, since it opens a path
 * where nothing exists.
 */
#include "ModBusRTU.h"
#include "ModbusRtuPeer.h"
#include "Exception.h"
#include "SerialBase.h"
#include "TestSupport.h"
#include <QTemporaryDir>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>

namespace {

using TFault = TModbusRtuPeer::TFault;

// A master on a line with two slaves (addresses 1 and 2) answered by the libmodbus peer.
class RtuMaster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_link = m_dir.filePath(QStringLiteral("ttyRTU0"));
        // The peer must stand behind the path before Connect opens it; opening a path without a
        // device raises an exception, as OpenFailureRaisesThePortsText shows.
        m_peer = std::make_unique<TModbusRtuPeer>(m_link);
        m_peer->AddSlave(1);
        m_peer->AddSlave(2);
        Connect();
    }

    // Configures and opens the port; also called again after a lost line, so it must work on a
    // master that was already in use. A failed assertion returns from Connect alone: during SetUp
    // gtest then skips the test body, while a test that calls Connect itself runs on.
    void Connect()
    {
        m_master.PortCofigure(m_link, 19200, TParityBits::prNone, TStopBits::sbOneStopBit, TDataBits::dbEight);
        // Two seconds is ample for the peer's answers; tests that provoke silence lower it to 200
        // or 300 ms so that they don't wait that long.
        m_master.SetWhileTimeOut(2000);
        m_master.PortOpen();
        ASSERT_TRUE(m_master.PortIsConnected());
    }

    // Members are destroyed in reverse order, so the master goes first, then the peer, and the
    // directory holding their path last.
    QTemporaryDir m_dir;
    QString m_link;
    std::unique_ptr<TModbusRtuPeer> m_peer;
    TModBusRTUClient m_master;
};

// Copies the bytes instead of casting the pointer, which would break the aliasing rules. For
// example, -1.5f gives 0xBFC00000, so its high register is 0xBFC0 and its low register 0.
quint32 FloatBits(float Value)
{
    quint32 bits;
    std::memcpy(&bits, &Value, sizeof bits);
    return bits;
}

} // namespace

// Fills the tables of one slave, then reads them back through each typed call. The first argument
// of a read is the Modbus function: 1 coils, 2 discrete inputs, 3 holding registers, 4 input
// registers.
TEST_F(RtuMaster, ReadsEveryTypeFromEachSlave)
{
    for (const quint8 slave : {1, 2}) {
        SCOPED_TRACE(int(slave));
        const quint16 k = slave * 0x100; // the two slaves hold different values
        for (int i = 0; i < 10; ++i) {
            // Coils and discrete inputs follow different patterns (every third against every
            // second), so a read from the wrong table shows up.
            m_peer->SetCoil(slave, i, (i + slave) % 3 == 0);
            m_peer->SetDiscreteInput(slave, i, (i + slave) % 2 == 0);
            m_peer->SetInputRegister(slave, i, quint16(k + i));
        }
        m_peer->SetHolding(slave, 0, quint16(k + 0x11));
        m_peer->SetHolding(slave, 1, quint16(-5 - slave));
        m_peer->SetHolding(slave, 2, 0x5A5A); // 32-bit values start here: first register
        m_peer->SetHolding(slave, 3, quint16(0x0F0F + slave));
        // Gives 3.25 for slave 1 and 6.5 for slave 2. The high word goes to register 4, which is
        // why the read below asks for BigEndian.
        const quint32 pi = FloatBits(3.25f * slave);
        m_peer->SetHolding(slave, 4, quint16(pi >> 16));
        m_peer->SetHolding(slave, 5, quint16(pi & 0xFFFF));

        std::vector<bool> bits;
        ASSERT_TRUE(m_master.ReadCoils(1, slave, 0, 10, bits)) << m_master.MBError().toStdString();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(bits[i], (i + slave) % 3 == 0) << "coil " << i;
        ASSERT_TRUE(m_master.ReadCoils(2, slave, 0, 10, bits)) << m_master.MBError().toStdString();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(bits[i], (i + slave) % 2 == 0) << "input " << i;

        std::vector<uint16_t> words;
        ASSERT_TRUE(m_master.ReadUints16(4, slave, 0, 10, words)) << m_master.MBError().toStdString();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(words[i], k + i);
        ASSERT_TRUE(m_master.ReadRegisters(3, slave, 0, 1, words));
        EXPECT_EQ(words, std::vector<uint16_t>{quint16(k + 0x11)});

        std::vector<int16_t> signedWords;
        ASSERT_TRUE(m_master.ReadSints16(3, slave, 1, 1, signedWords));
        EXPECT_EQ(signedWords.at(0), -5 - slave);

        std::vector<uint32_t> u32;
        ASSERT_TRUE(m_master.ReadUints32(3, slave, 2, 1, u32, TXRegsEndian::LitleEndian));
        // LitleEndian takes the first register as the low word, BigEndian as the high word. For
        // slave 1, registers 0x5A5A and 0x0F10 give 0x0F105A5A here and 0x5A5A0F10 below.
        EXPECT_EQ(u32.at(0), (quint32(0x0F0F + slave) << 16) | 0x5A5A);
        ASSERT_TRUE(m_master.ReadUints32(3, slave, 2, 1, u32, TXRegsEndian::BigEndian));
        EXPECT_EQ(u32.at(0), 0x5A5A0000u | (0x0F0F + slave));

        std::vector<int32_t> s32;
        ASSERT_TRUE(m_master.ReadSints32(3, slave, 0, 1, s32, TXRegsEndian::LitleEndian));
        // Joins the two registers checked singly above: for slave 1, 0x0111 is the low word and
        // 0xFFFA (-6) the high word, so the result 0xFFFA0111 is negative and tests the sign as
        // well.
        EXPECT_EQ(s32.at(0), qint32((quint32(quint16(-5 - slave)) << 16) | quint16(k + 0x11)));

        std::vector<float> floats;
        ASSERT_TRUE(m_master.ReadFloats32(3, slave, 4, 1, floats, TXRegsEndian::BigEndian));
        EXPECT_EQ(floats.at(0), 3.25f * slave);
    }
}

TEST_F(RtuMaster, WritesEveryTypeToItsOwnSlave)
{
    for (const quint8 slave : {1, 2}) {
        SCOPED_TRACE(int(slave));
        const quint8 other = 3 - slave;
        // The offset is 0 for slave 1 and 40 for slave 2. Without it the second pass would find
        // the first pass's values in the other slave, and the checks that the other slave is
        // untouched would fail.
        const int b = 40 * (slave - 1); // each slave is written at its own registers
        ASSERT_TRUE(m_master.WriteCoil(5, slave, quint16(b + 7), true)) << m_master.MBError().toStdString();
        EXPECT_TRUE(m_peer->Coil(slave, b + 7));
        EXPECT_FALSE(m_peer->Coil(other, b + 7));
        ASSERT_TRUE(m_master.WriteCoil(5, slave, quint16(b + 7), false));
        EXPECT_FALSE(m_peer->Coil(slave, b + 7));
        // With function 6 the Boolean goes to a holding register as 1, not to the coil table, so
        // it is checked through Holding.
        ASSERT_TRUE(m_master.WriteCoil(6, slave, quint16(b + 8), true)); // a Boolean kept in a register
        EXPECT_EQ(m_peer->Holding(slave, b + 8), 1);

        ASSERT_TRUE(m_master.WriteRegister(slave, quint16(b + 10), 0xBEEF));
        EXPECT_EQ(m_peer->Holding(slave, b + 10), 0xBEEF);
        EXPECT_EQ(m_peer->Holding(other, b + 10), 0);
        ASSERT_TRUE(m_master.WriteRegisters(slave, quint16(b + 11), std::vector<uint16_t>{1, 2, 3}));
        // Looking at the last of the three registers (b + 11 to b + 13) proves that the whole
        // block arrived and not just its start.
        EXPECT_EQ(m_peer->Holding(slave, b + 13), 3);
        ASSERT_TRUE(m_master.WriteSint16(slave, quint16(b + 14), -2));
        EXPECT_EQ(m_peer->Holding(slave, b + 14), 0xFFFE);

        ASSERT_TRUE(m_master.WriteUint32(slave, quint16(b + 20), 0xAABBCCDD, TXRegsEndian::LitleEndian));
        EXPECT_EQ(m_peer->Holding(slave, b + 20), 0xCCDD);
        EXPECT_EQ(m_peer->Holding(slave, b + 21), 0xAABB);
        ASSERT_TRUE(m_master.WriteUint32(slave, quint16(b + 22), 0xAABBCCDD, TXRegsEndian::BigEndian));
        EXPECT_EQ(m_peer->Holding(slave, b + 22), 0xAABB);
        EXPECT_EQ(m_peer->Holding(slave, b + 23), 0xCCDD);
        ASSERT_TRUE(m_master.WriteSint32(slave, quint16(b + 24), -70000, TXRegsEndian::BigEndian));
        // -70000 is 0xFFFEEE90, so register b + 24 must hold 0xFFFE and b + 25 must hold 0xEE90.
        EXPECT_EQ((quint32(m_peer->Holding(slave, b + 24)) << 16) | m_peer->Holding(slave, b + 25), quint32(-70000));
        ASSERT_TRUE(m_master.WriteFloat32(slave, quint16(b + 26), -1.5f, TXRegsEndian::LitleEndian));
        EXPECT_EQ((quint32(m_peer->Holding(slave, b + 27)) << 16) | m_peer->Holding(slave, b + 26), FloatBits(-1.5f));
    }
}

// Checks the bytes that go out, the cut of long reads and the reply length the master computes in
// advance.
TEST_F(RtuMaster, RequestFramesAndReplyLengths)
{
    std::vector<uint16_t> words;
    ASSERT_TRUE(m_master.ReadRegisters(3, 1, 1, 1, words));
    // The bytes are slave 01, function 03, address 0001, count 0001, then the CRC with its low
    // byte first.
    EXPECT_EQ(m_peer->LastRequest(), QByteArray::fromHex("010300010001D5CA"));

    // The base is added to the address given by the caller: 1 + (-1) puts 0 into bytes 2 and 3 of
    // the frame. It is set back to 0 afterwards because the reads below count from 0.
    m_master.SetBaseRegister(-1);
    ASSERT_TRUE(m_master.ReadRegisters(3, 1, 1, 1, words));
    EXPECT_EQ(m_peer->LastRequest().mid(2, 2), QByteArray::fromHex("0000"));
    m_master.SetBaseRegister(0);

    // Larger reads are cut to what one reply can carry; the rest stays 0.
    m_peer->SetHolding(1, 124, 77);
    // Register 125 holds 88 in the slave, so the 0 expected at words[125] proves that it was not
    // fetched. The request asks for 0x7D = 125 registers, yet the vector keeps the 200 entries
    // asked for.
    m_peer->SetHolding(1, 125, 88);
    ASSERT_TRUE(m_master.ReadRegisters(3, 1, 0, 200, words)) << m_master.MBError().toStdString();
    EXPECT_EQ(m_peer->LastRequest().mid(4, 2), QByteArray::fromHex("007D"));
    ASSERT_EQ(words.size(), 200);
    EXPECT_EQ(words[124], 77);
    EXPECT_EQ(words[125], 0);

    // Reads take 5 bytes (address, function, byte count, CRC) plus data: 10 bits need 2 bytes, so
    // 7; 17 bits need 3, so 8; 125 registers need 250, so 255. A bit count of 0 is still given one
    // data byte. Replies to writes have a fixed 8 bytes.
    const struct
    {
        quint8 Function;
        quint16 Count;
        int Length;
    } lengths[] = {{1, 10, 7}, {1, 16, 7}, {1, 17, 8}, {2, 0, 6}, {3, 10, 25}, {4, 125, 255}, {5, 1, 8}, {6, 1, 8}, {16, 2, 8}};
    for (const auto &row : lengths)
        EXPECT_EQ(TModBusRTUClient::ExpectedReplyLength(row.Function, row.Count), row.Length)
            << int(row.Function) << "/" << row.Count;
}

// Every kind of failure makes the call return false and leaves a text that names the request. Bad
// replies, refusals and time-outs leave MBException false; it is a lost line that sets it.
TEST_F(RtuMaster, FaultyRepliesGiveTheirTexts)
{
    const QString read2 = QStringLiteral("(Slave Addr. 0x:01 Function: 0x03 Register Addr.: 0x0000 Registers Count: 0x0002) ");
    const struct
    {
        TFault Fault;
        QString Text;
    } rows[] = {
        {TFault::CorruptCrc, read2 + QStringLiteral(" Check Sum Error.")},
        {TFault::WrongAddress, read2 + QStringLiteral(" Reply Error.")},
        {TFault::WrongByteCount, read2 + QStringLiteral(" Reply Error.")},
    };
    std::vector<uint16_t> words;
    for (const auto &row : rows) {
        m_peer->FailNextReply(row.Fault);
        EXPECT_FALSE(m_master.ReadRegisters(3, 1, 0, 2, words));
        EXPECT_EQ(m_master.MBError(), row.Text);
        // After a failure the vector has the requested size and holds zeros, so values of an
        // earlier read can't be mistaken for new ones.
        EXPECT_EQ(words, std::vector<uint16_t>(2, 0));
        // The line is usable again for the next request.
        m_peer->SetHolding(1, 1, 42);
        ASSERT_TRUE(m_master.ReadRegisters(3, 1, 0, 2, words)) << m_master.MBError().toStdString();
        EXPECT_EQ(words.at(1), 42);
    }
    EXPECT_FALSE(m_master.MBException());

    // The device's own refusal: an address beyond its tables.
    EXPECT_FALSE(m_master.ReadRegisters(3, 2, 300, 2, words));
    EXPECT_EQ(m_master.MBError(),
              QStringLiteral("(Slave Addr. 0x:02 Function: 0x03 Register Addr.: 0x012C Registers Count: 0x0002)  Illegal Address."));

    // An address nobody answers.
    m_master.SetWhileTimeOut(200);
    // No slave has address 0x11, so the request runs into the 200 ms limit set above, and the text
    // repeats that limit.
    EXPECT_FALSE(m_master.WriteRegister(0x11, 0x1A, 5));
    EXPECT_EQ(m_master.MBError(),
              QStringLiteral("(Slave Addr. 0x:11 Function: 0x06 Register Addr.: 0x001A Registers Count: 0x0001)  Time Out:200 ms. "));
    EXPECT_FALSE(m_master.MBException());
}

TEST_F(RtuMaster, ReplyInPiecesIsCollected)
{
    m_peer->SetInputRegister(2, 3, 0x1234);
    // One register makes a reply of 7 bytes. The master has to go on collecting until it has them
    // all, instead of judging the first piece.
    m_peer->FailNextReply(TFault::Split);
    std::vector<uint16_t> words;
    ASSERT_TRUE(m_master.ReadRegisters(4, 2, 3, 1, words)) << m_master.MBError().toStdString();
    EXPECT_EQ(words.at(0), 0x1234);
}

TEST_F(RtuMaster, NoRequestReadsBytesOfAnEarlierReply)
{
    m_peer->SetHolding(1, 1, 42);
    std::vector<uint16_t> words;
    // A reply cut short: the time-out ends the wait, and its first bytes are not taken for the
    // start of the next reply.
    m_peer->FailNextReply(TFault::CutShort);
    m_master.SetWhileTimeOut(300);
    EXPECT_FALSE(m_master.ReadRegisters(3, 1, 0, 2, words));
    EXPECT_TRUE(m_master.MBError().endsWith(QStringLiteral(")  Time Out:300 ms. "))) << m_master.MBError().toStdString();
    m_master.SetWhileTimeOut(2000);
    ASSERT_TRUE(m_master.ReadRegisters(3, 1, 0, 2, words)) << m_master.MBError().toStdString();
    EXPECT_EQ(words.at(1), 42);

    // Stray bytes behind a good reply: the reply counts, the stray bytes are not the next one.
    m_peer->FailNextReply(TFault::TrailingBytes);
    ASSERT_TRUE(m_master.ReadRegisters(3, 1, 0, 2, words)) << m_master.MBError().toStdString();
    // The value changes from 42 to 43 so that a reply left over from the previous read would be
    // noticed.
    m_peer->SetHolding(1, 1, 43);
    ASSERT_TRUE(m_master.ReadRegisters(3, 1, 0, 2, words)) << m_master.MBError().toStdString();
    EXPECT_EQ(words.at(1), 43);
}

TEST_F(RtuMaster, RequestsThatAreNotSent)
{
    // The request count shows that a refusal happens before anything is put on the line; the error
    // text alone couldn't tell.
    const int before = m_peer->Requests();
    m_master.SetWhileTimeOut(200);
    std::vector<uint16_t> words{1};
    EXPECT_FALSE(m_master.ExecuteRequest(15, 1, 0, 1, words)); // not a function of this master
    EXPECT_EQ(m_master.MBError(), QString());

    // More registers than one request may carry would wrap the byte count: refused, not cut.
    EXPECT_FALSE(m_master.WriteRegisters(1, 0, std::vector<uint16_t>(124, 7)));
    EXPECT_TRUE(m_master.MBError().endsWith(QStringLiteral(" Too Many Registers.")));
    EXPECT_EQ(m_peer->Holding(1, 0), 0);
    // 123 registers are the most that function 16 may carry: 246 data bytes and 9 others make 255,
    // within the 256 bytes of an RTU frame, while 124 would make 257.
    ASSERT_TRUE(m_master.WriteRegisters(1, 0, std::vector<uint16_t>(123, 7))) << m_master.MBError().toStdString();
    EXPECT_EQ(m_peer->Holding(1, 122), 7);
    EXPECT_EQ(m_peer->Requests(), before + 1);

    TModBusRTUClient unconfigured;
    EXPECT_FALSE(unconfigured.ReadRegisters(3, 1, 0, 1, words));
    EXPECT_FALSE(unconfigured.PortIsConnected());
}

TEST_F(RtuMaster, DeviceThatGoesAwayAndComesBack)
{
    std::vector<uint16_t> words;
    ASSERT_TRUE(m_master.ReadRegisters(3, 1, 0, 1, words));

    m_peer->GoAway();
    EXPECT_FALSE(m_master.ReadRegisters(3, 1, 0, 1, words));
    EXPECT_TRUE(m_master.MBException());
    // The line is gone under the open descriptor: the port reports the system's error.
    EXPECT_EQ(m_master.MBError(), QStringLiteral("(Slave Addr. 0x:01 Function: 0x03 Register Addr.: 0x0000 "
                                                 "Registers Count: 0x0001)  Exception:Input/output error"));

    m_peer->ComeBack();
    m_peer->SetHolding(1, 0, 99);
    Connect();
    // The flag is cleared by hand after the reopening, so the last check shows that a good read
    // does not raise it again.
    m_master.SetMBException(false);
    ASSERT_TRUE(m_master.ReadRegisters(3, 1, 0, 1, words)) << m_master.MBError().toStdString();
    EXPECT_EQ(words.at(0), 99);
    EXPECT_FALSE(m_master.MBException());
}

TEST(RtuMasterPort, OpenFailureRaisesThePortsText)
{
    QTemporaryDir dir;
    TModBusRTUClient master;
    master.PortCofigure(dir.filePath(QStringLiteral("ttyMissing")), 9600, TParityBits::prEven, TStopBits::sbTwoStopBits,
                        TDataBits::dbSeven);
    // Configuring alone creates the port object, so its settings can be read before any attempt to
    // open it. They differ from those in Connect, which shows that each one is passed on.
    TSerialBase *port = master.SerialPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->BaudRate(), 9600u);
    EXPECT_EQ(port->ParityBits(), TParityBits::prEven);
    EXPECT_EQ(port->StopBits(), TStopBits::sbTwoStopBits);
    EXPECT_EQ(port->DataBits(), TDataBits::dbSeven);
    try {
        master.PortOpen();
        ADD_FAILURE() << "opened a missing device";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No such file or directory"));
    }
    EXPECT_FALSE(master.PortIsConnected());
    // Error 2 is ENOENT, the same system text that the exception above carries, here preceded by
    // the port's name and the number.
    EXPECT_EQ(master.GetPortError(2), QStringLiteral("Port %1 Error = 2  No such file or directory").arg(port->Port()));
}
