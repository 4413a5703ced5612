/*
 * Carries out one Modbus request through the owner's value links instead of a line of its own.
 * ExecuteRequestTo builds the frame, lets the links carry it away as text, sleeps until the reply
 * text is complete, and checks it from the outside in: CRC, slave address, then the PDU. Every
 * failure after the function check leaves a text in MBError, except a stop request.
 */
#include "ModBusRTUraw.h"
#include "ModBusRTU.h"
#include "ModbusPdu.h"
#include "ModbusUtils.h"
#include "NumberFormat.h"
#include "XModBusRTUraw.h"
#include <array>

namespace {

// Slave address, largest PDU and two CRC bytes: 1 + 252 + 2 = 255.
constexpr size_t MaxRequestFrame = 1 + ModbusPdu::MaxRequestSize + 2;
// Slave address, function code, exception code and two CRC bytes.
constexpr int ExceptionReplyLength = 5;

} // namespace

TModBusRTUraw::TModBusRTUraw(TXModBusRTUraw *AOwner) : FOwner(AOwner) {}

QString TModBusRTUraw::RequestText(uint8_t SlaveAdress, uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity)
{
    return QStringLiteral("(Slave Addr 0x:%1 Function: 0x%2 Register: 0x%3 Length: 0x%4) ")
        .arg(IntToHex(SlaveAdress, 2), IntToHex(FunctionCode, 2), IntToHex(RegNo, 4), IntToHex(Quantity, 4));
}

bool TModBusRTUraw::ExecuteRequestTo(uint8_t SlaveAdress, uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity,
                                     std::span<uint16_t> Data)
{
    if (!ModbusPdu::IsSupportedFunction(FunctionCode))
        return false;
    // The request, the expected length and the decoding must all use this clamped value; 300
    // registers asked with function 3 become 125 in all three.
    const uint16_t quantity = ModbusPdu::ClampQuantity(FunctionCode, Quantity);
    const auto fail = [&](const QString &Reason) {
        SetMBError(RequestText(SlaveAdress, FunctionCode, RegNo, quantity) + Reason);
        return false;
    };
    // ClampQuantity leaves function 16 alone, so this check is what keeps BuildRequest inside the
    // fixed frame buffer.
    if (FunctionCode == 16 && quantity > ModbusPdu::MaxWriteRegisters)
        return fail(QStringLiteral(" Too Many Registers."));

    std::array<uint8_t, MaxRequestFrame> request;
    request[0] = SlaveAdress;
    size_t length = 1 + ModbusPdu::BuildRequest(request.data() + 1, FunctionCode, LineAddress(RegNo), quantity, Data);
    const uint16_t crc = CalcCRC16(request.data(), length);
    request[length++] = uint8_t(crc >> 8);
    request[length++] = uint8_t(crc & 0xFF);
    const int expected = TModBusRTUClient::ExpectedReplyLength(FunctionCode, quantity);

    // The order matters: the length is announced and old input dropped before the links run,
    // because clearing afterwards could wipe out a reply that has already arrived.
    FOwner->SetReciveCount(expected);
    FOwner->ClearInputBuffer();
    FOwner->SetValue(BytesToStr(request.data(), length));
    FOwner->RanAllLinks();

    QString text;
    const auto complete = [expected](const QString &Reply) {
        return Reply.size() >= expected
            || (Reply.size() >= ExceptionReplyLength && (Reply.at(1).unicode() & 0x80));
    };
    if (!FOwner->WaitForReply(complete, WhileTimeOut(), text)) {
        if (FOwner->StopRequested())
            return false;
        return fail(QStringLiteral(" Time Out:%1 ms. ").arg(WhileTimeOut()));
    }

    const QByteArray reply = StrToBytes(text);
    const auto *bytes = reinterpret_cast<const uint8_t *>(reply.constData());
    const size_t size = size_t(reply.size());
    if (CalcCRC16(bytes, size - 2) != uint16_t(bytes[size - 2] << 8 | bytes[size - 1]))
        return fail(ModbusPdu::ExceptionText(7));
    if (bytes[0] != SlaveAdress)
        return fail(QStringLiteral(" Reply Error."));
    uint8_t exceptionCode = 0;
    // Skips the slave address and leaves out the CRC: a 25-byte reply to 10 registers gives a PDU
    // of 22 bytes.
    switch (ModbusPdu::DecodeReply(bytes + 1, size - 3, FunctionCode, quantity, Data, exceptionCode)) {
    case ModbusPdu::TReplyStatus::Ok:
        return true;
    case ModbusPdu::TReplyStatus::Exception:
        return fail(ModbusPdu::ExceptionText(exceptionCode));
    case ModbusPdu::TReplyStatus::WrongFunction:
        return fail(QStringLiteral(" Result Function Error: "));
    case ModbusPdu::TReplyStatus::Malformed:
        return fail(QStringLiteral(" Reply Error."));
    }
    return false;
}
