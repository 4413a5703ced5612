/*
 * Converts between the bytes on the line and the values the masters work with. The functions keep
 * no state; CalcCRC16 alone depends on data, two tables computed at compile time. The unpacking
 * functions stop at the shorter of Count and Data, while the packing ones always write the full
 * Count and fill up with zeros.
 */
#include "ModbusUtils.h"

#include <array>

namespace {

// The two lookup tables of the serial-line CRC: for every index, the byte that is XORed into the
// running high byte and the byte that becomes the new low byte. Derived from the reflected
// polynomial 0xA001 at compile time; the values are those of the published tables.
struct TCrcTables
{
    std::array<uint8_t, 256> High{};
    std::array<uint8_t, 256> Low{};
};

constexpr TCrcTables MakeCrcTables()
{
    TCrcTables t;
    for (unsigned i = 0; i < 256; ++i) {
        // Each entry is the index shifted through eight steps. Index 1 ends at 0xC0C1, so High[1]
        // is 0xC1 and Low[1] is 0xC0: High takes the lower half because that byte goes first on
        // the line.
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        t.High[i] = uint8_t(crc & 0xFF);
        t.Low[i] = uint8_t(crc >> 8);
    }
    return t;
}

constexpr TCrcTables CrcTables = MakeCrcTables();

} // namespace

uint16_t CalcCRC16(const uint8_t *Buffer, size_t Length)
{
    uint8_t hi = 0xFF;
    uint8_t lo = 0xFF;
    for (size_t i = 0; i < Length; ++i) {
        const uint8_t index = hi ^ Buffer[i];
        // Uses the old lo, so it must come before the next line. For the single byte 0x00 the
        // index is 0xFF, both table entries are 0x40, and the result is 0xBF40.
        hi = lo ^ CrcTables.High[index];
        lo = CrcTables.Low[index];
    }
    return uint16_t(hi << 8 | lo);
}

uint16_t Swap16(uint16_t Value)
{
    return uint16_t(Value << 8 | Value >> 8);
}

void UnpackBits(const uint8_t *Buffer, size_t Count, std::span<uint16_t> Data)
{
    // Least significant bit first: entry 10 comes from bit 2 of byte 1.
    for (size_t i = 0; i < Count && i < Data.size(); ++i)
        Data[i] = (Buffer[i / 8] >> (i % 8)) & 1;
}

void PackBits(uint8_t *Buffer, size_t Count, std::span<const uint16_t> Data)
{
    for (size_t i = 0; i < Count; ++i) {
        // The first bit of each byte clears it, so the buffer need not be zeroed beforehand and
        // the unused bits of the last byte are 0.
        if (i % 8 == 0)
            Buffer[i / 8] = 0;
        if (i < Data.size() && Data[i] != 0)
            Buffer[i / 8] |= uint8_t(1u << (i % 8));
    }
}

void BytesToWords(const uint8_t *Buffer, size_t Count, std::span<uint16_t> Data)
{
    for (size_t i = 0; i < Count && i < Data.size(); ++i)
        Data[i] = uint16_t(Buffer[2 * i] << 8 | Buffer[2 * i + 1]);
}

void WordsToBytes(uint8_t *Buffer, size_t Count, std::span<const uint16_t> Data)
{
    for (size_t i = 0; i < Count; ++i) {
        // Missing entries become 0, so the bytes written always agree with the byte count in the
        // request.
        const uint16_t w = i < Data.size() ? Data[i] : 0;
        Buffer[2 * i] = uint8_t(w >> 8);
        Buffer[2 * i + 1] = uint8_t(w & 0xFF);
    }
}

QByteArray StrToBytes(const QString &Text)
{
    // Left uninitialized because the loop writes every byte.
    QByteArray bytes(Text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Text.size(); ++i)
        bytes[i] = char(Text[i].unicode() & 0xFF);
    return bytes;
}

QString BytesToStr(const uint8_t *Buffer, size_t Length)
{
    QString text(qsizetype(Length), Qt::Uninitialized);
    // Each byte becomes the character with the same code, with no text decoding, so 0x80 stays one
    // character and StrToBytes restores it exactly.
    for (size_t i = 0; i < Length; ++i)
        text[qsizetype(i)] = QChar(Buffer[i]);
    return text;
}

uint32_t RegsToUint32(uint16_t First, uint16_t Second, TXRegsEndian Endian)
{
    // Widened before the shift so the upper half is not shifted as a signed int. Registers 0x1234,
    // 0x5678 give 0x12345678 for BigEndian and 0x56781234 for LitleEndian.
    return Endian == TXRegsEndian::BigEndian ? uint32_t(First) << 16 | Second
                                             : uint32_t(Second) << 16 | First;
}

std::pair<uint16_t, uint16_t> Uint32ToRegs(uint32_t Value, TXRegsEndian Endian)
{
    const uint16_t high = uint16_t(Value >> 16);
    const uint16_t low = uint16_t(Value & 0xFFFF);
    return Endian == TXRegsEndian::BigEndian ? std::pair{high, low} : std::pair{low, high};
}
