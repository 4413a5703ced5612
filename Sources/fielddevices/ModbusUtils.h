#pragma once
// Frame helpers shared by the Modbus masters (TCP and RTU): the RTU CRC, bit and word packing,
// byte texts (one character per byte) and the word order of 32-bit values.
#include "ModbusTypes.h"
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

// CRC-16/MODBUS with the byte that goes first on the line in the high half of the result: store
// the high byte first and the low byte second. An empty buffer gives 0xFFFF.
uint16_t CalcCRC16(const uint8_t *Buffer, size_t Length);

uint16_t Swap16(uint16_t Value);

// Entry i (i < Count, i < Data.size()) becomes 1 when bit i mod 8 of byte i div 8 is set, else 0.
void UnpackBits(const uint8_t *Buffer, size_t Count, std::span<uint16_t> Data);
// The reverse: Count bits, least significant first; entries beyond Data are taken as 0.
void PackBits(uint8_t *Buffer, size_t Count, std::span<const uint16_t> Data);
// Count words (at most Data.size()), two bytes each, high byte first.
void BytesToWords(const uint8_t *Buffer, size_t Count, std::span<uint16_t> Data);
void WordsToBytes(uint8_t *Buffer, size_t Count, std::span<const uint16_t> Data);

// One byte per character (the low byte of its code), and back.
QByteArray StrToBytes(const QString &Text);
QString BytesToStr(const uint8_t *Buffer, size_t Length);

// A 32-bit value from the two registers that hold it, in the order Endian gives, and back
// (first = the lower-numbered register).
uint32_t RegsToUint32(uint16_t First, uint16_t Second, TXRegsEndian Endian);
std::pair<uint16_t, uint16_t> Uint32ToRegs(uint32_t Value, TXRegsEndian Endian);
