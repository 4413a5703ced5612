/*
 * Checks the helpers that turn Modbus values into line bytes and back: checksum, packed bits,
 * words, 32-bit register pairs and byte texts. Expected results are mostly fixed numbers, so an
 * error made alike in both directions still shows. Bits, words and texts are also converted back
 * and compared with their source.
 */
#include "ModbusUtils.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

TEST(ModbusUtils, Crc16MatchesTheStandardWithItsBytesExchanged)
{
    EXPECT_EQ(CalcCRC16(nullptr, 0), 0xFFFF);
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(CalcCRC16(check, sizeof check), Swap16(0x4B37)); // CRC-16/MODBUS check value
    // Read one holding register at 0 of slave 1: the line carries 84 0A after the six bytes.
    const uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(CalcCRC16(frame, sizeof frame), 0x840A);
}

TEST(ModbusUtils, BitsPackLeastSignificantFirstAndStayInBounds)
{
    const std::vector<uint16_t> bits = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1};
    uint8_t bytes[3] = {0xFF, 0xFF, 0xEE};
    // Entries 0, 2 and 3 give 1 + 4 + 8 = 0x0D, and entries 8 and 9 give 0x03. The 0xFF start
    // values show that zero bits are really cleared, and 0xEE that twelve bits touch two bytes
    // only.
    PackBits(bytes, 12, bits); // entries 10 and 11 are not there: they count as 0
    EXPECT_EQ(bytes[0], 0x0D);
    EXPECT_EQ(bytes[1], 0x03);
    EXPECT_EQ(bytes[2], 0xEE);

    // The start value 7 is no bit value, so an entry left unwritten would fail the comparison.
    std::vector<uint16_t> back(10, 7);
    UnpackBits(bytes, 16, back); // only as many as the array holds
    EXPECT_EQ(back, bits);
}

TEST(ModbusUtils, WordsTravelHighByteFirst)
{
    const std::vector<uint16_t> words = {0x1234, 0xABCD};
    uint8_t bytes[4];
    WordsToBytes(bytes, 2, words);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x12, 0x34, 0xAB, 0xCD}));
    std::vector<uint16_t> back(2);
    BytesToWords(bytes, 2, back);
    EXPECT_EQ(back, words);
}

TEST(ModbusUtils, WordOrderOf32BitValues)
{
    // LitleEndian takes the first register as the low word, BigEndian as the high word.
    EXPECT_EQ(RegsToUint32(0x5A5A, 0x0F0F, TXRegsEndian::LitleEndian), 0x0F0F5A5Au);
    EXPECT_EQ(RegsToUint32(0x5A5A, 0x0F0F, TXRegsEndian::BigEndian), 0x5A5A0F0Fu);
    EXPECT_EQ(Uint32ToRegs(0xAABBCCDD, TXRegsEndian::LitleEndian), (std::pair<uint16_t, uint16_t>(0xCCDD, 0xAABB)));
    EXPECT_EQ(Uint32ToRegs(0xAABBCCDD, TXRegsEndian::BigEndian), (std::pair<uint16_t, uint16_t>(0xAABB, 0xCCDD)));
}

TEST(ModbusUtils, ByteTextsHoldOneCharacterPerByte)
{
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = uint8_t(i);
    const QString text = BytesToStr(all.data(), all.size());
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0xFF].unicode(), 0xFF);
    const QByteArray bytes = StrToBytes(text);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), all);
    EXPECT_EQ(uint8_t(StrToBytes(QString(QChar(0x1234)))[0]), 0x34); // the low byte of the code
}
