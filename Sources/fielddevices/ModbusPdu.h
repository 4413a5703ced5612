#pragma once
// The protocol data unit of the Modbus functions the masters speak (1, 2, 3, 4, 5, 6 and 16),
// apart from any transport: building a request and checking and decoding a reply. The TCP
// master wraps it in the MBAP header, the RTU masters in a slave address and a CRC.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ModbusPdu {

// Largest request PDU: function 16 with MaxWriteRegisters registers.
constexpr size_t MaxRequestSize = 6 + 2 * 123;
// Largest PDU a reply may carry (function code and 252 data bytes).
constexpr size_t MaxReplySize = 253;
constexpr uint16_t MaxReadBits = 250;
constexpr uint16_t MaxReadRegisters = 125;
// Function 16 carries its byte count in one byte and the PDU is at most 253 bytes.
constexpr uint16_t MaxWriteRegisters = 123;

bool IsSupportedFunction(uint8_t Function);
// Requests above the read limits ask for the limit (250 bits, 125 registers).
uint16_t ClampQuantity(uint8_t Function, uint16_t Quantity);

// Writes the request PDU (function, address, quantity or value, and for function 16 the byte
// count and the values) into Pdu and returns its length. Quantity is already clamped; Data
// entries that are missing are sent as 0. Function 5 sends 0xFF00 for a non-zero Data[0].
size_t BuildRequest(uint8_t *Pdu, uint8_t Function, uint16_t Address, uint16_t Quantity,
                    std::span<const uint16_t> Data);

enum class TReplyStatus {
    Ok,            // the request's function; read data decoded into Data
    Exception,     // the request's exception form; ExceptionCode holds the device's code
    WrongFunction, // another function code
    Malformed,     // lengths or byte count do not fit the request
};

// Checks and decodes a reply PDU (function code first) to a request of Function and the
// clamped Quantity. Reads fill at most Quantity and at most Data.size() entries.
TReplyStatus DecodeReply(const uint8_t *Pdu, size_t Size, uint8_t Function, uint16_t Quantity,
                         std::span<uint16_t> Data, uint8_t &ExceptionCode);

// " Illegal Function.", " Illegal Address." ... for a device's exception code.
QString ExceptionText(uint8_t Code);

} // namespace ModbusPdu
