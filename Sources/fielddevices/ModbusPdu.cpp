/*
 * Builds request PDUs and checks reply PDUs without knowing about slave addresses, CRCs or
 * transports. A caller tests the function, clamps the quantity, and then passes that same quantity
 * to BuildRequest and DecodeReply, because the reply's length is judged against it. Neither
 * function reports an error text; ExceptionText supplies one for a code.
 */
#include "ModbusPdu.h"
#include "ModbusUtils.h"

namespace ModbusPdu {

bool IsSupportedFunction(uint8_t Function)
{
    switch (Function) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 16:
        return true;
    default:
        return false;
    }
}

uint16_t ClampQuantity(uint8_t Function, uint16_t Quantity)
{
    switch (Function) {
    case 1: case 2:
        return std::min(Quantity, MaxReadBits);
    case 3: case 4:
        return std::min(Quantity, MaxReadRegisters);
    // Function 16 passes unclamped, so the caller has to refuse more than MaxWriteRegisters
    // itself.
    default:
        return Quantity;
    }
}

size_t BuildRequest(uint8_t *Pdu, uint8_t Function, uint16_t Address, uint16_t Quantity,
                    std::span<const uint16_t> Data)
{
    // Bytes 3 and 4 hold the quantity, but for the single writes 5 and 6 they hold the value
    // instead.
    uint16_t field = Quantity;
    if (Function == 5)
        field = !Data.empty() && Data[0] != 0 ? 0xFF00 : 0x0000;
    else if (Function == 6)
        field = Data.empty() ? 0 : Data[0];
    // The size of Pdu is not checked: it needs room for 5 bytes, or 6 + 2 x Quantity for function
    // 16.
    Pdu[0] = Function;
    Pdu[1] = uint8_t(Address >> 8);
    Pdu[2] = uint8_t(Address & 0xFF);
    Pdu[3] = uint8_t(field >> 8);
    Pdu[4] = uint8_t(field & 0xFF);
    if (Function != 16)
        return 5;
    // Fits one byte up to 127 registers; the limit of 123 gives 246.
    Pdu[5] = uint8_t(2 * Quantity);
    WordsToBytes(Pdu + 6, Quantity, Data);
    return 6 + 2 * size_t(Quantity);
}

TReplyStatus DecodeReply(const uint8_t *Pdu, size_t Size, uint8_t Function, uint16_t Quantity,
                         std::span<uint16_t> Data, uint8_t &ExceptionCode)
{
    if (Size < 1)
        return TReplyStatus::Malformed;
    // An exception echoes the function with the top bit set, 0x83 for function 3. It must be
    // tested before the comparison below, which would report it as WrongFunction.
    if (Pdu[0] == (Function | 0x80)) {
        if (Size < 2)
            return TReplyStatus::Malformed;
        ExceptionCode = Pdu[1];
        return TReplyStatus::Exception;
    }
    if (Pdu[0] != Function)
        return TReplyStatus::WrongFunction;
    switch (Function) {
    case 1: case 2: {
        // Rounded up to whole bytes: 10 bits need 2, so the PDU must be exactly 4 bytes long.
        const size_t bytes = (size_t(Quantity) + 7) / 8;
        if (Size < 2 || Pdu[1] != bytes || Size != 2 + bytes)
            return TReplyStatus::Malformed;
        UnpackBits(Pdu + 2, Quantity, Data);
        return TReplyStatus::Ok;
    }
    case 3: case 4: {
        const size_t bytes = 2 * size_t(Quantity);
        // The device's byte count and the received length must both match, which also keeps
        // BytesToWords from reading past the reply.
        if (Size < 2 || Pdu[1] != bytes || Size != 2 + bytes)
            return TReplyStatus::Malformed;
        BytesToWords(Pdu + 2, Quantity, Data);
        return TReplyStatus::Ok;
    }
    default:
        // Writes: the device's echo carries nothing the caller needs.
        return TReplyStatus::Ok;
    }
}

QString ExceptionText(uint8_t Code)
{
    switch (Code) {
    case 1:
        return QStringLiteral(" Illegal Function.");
    case 2:
        return QStringLiteral(" Illegal Address.");
    case 3:
        return QStringLiteral(" Illegal Data Value.");
    // TModBusRTUraw also uses this code for a CRC mismatch it finds itself.
    case 7:
        return QStringLiteral(" Check Sum Error.");
    default:
        return QStringLiteral(" Illega Error.");
    }
}

} // namespace ModbusPdu
