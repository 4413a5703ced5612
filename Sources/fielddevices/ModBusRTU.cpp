/*
 * Carries out Modbus RTU exchanges over a serial port object that the client creates and deletes
 * itself. PortCofigure has to come first, since it makes the port, and PortOpen follows it. A
 * request then builds address, PDU and checksum, sends them, collects the reply up to a deadline
 * and checks it before its data is accepted. FLock is held by the port methods and by a whole
 * request; it is not recursive, so code running under it must not call another method that takes
 * it.
 */
#include "ModBusRTU.h"
#include "ModbusPdu.h"
#include "ModbusUtils.h"
#include "SerialLinux.h"
#include <array>
#include <chrono>
#include <climits>

namespace {

using Clock = std::chrono::steady_clock;

// Slave address, the largest request PDU and the CRC.
constexpr size_t MaxRequestFrame = 1 + ModbusPdu::MaxRequestSize + 2;
// The longest reply: 125 registers.
constexpr int MaxReplyFrame = 2 * ModbusPdu::MaxReadRegisters + 5;
// Address, function code with its high bit set, exception code and two checksum bytes.
constexpr int ExceptionReplyLength = 5;

// Frame needs two spare bytes past Length, which grows by two. The high byte of CalcCRC16's result
// goes first; CrcMatches expects the same order, so change both together.
void AppendCrc(uint8_t *Frame, size_t &Length)
{
    const uint16_t crc = CalcCRC16(Frame, Length);
    Frame[Length++] = uint8_t(crc >> 8);
    Frame[Length++] = uint8_t(crc & 0xFF);
}

// Length must be at least 2, or the subtraction wraps around. The shortest reply passed here has 5
// bytes.
bool CrcMatches(const uint8_t *Frame, size_t Length)
{
    const uint16_t crc = CalcCRC16(Frame, Length - 2);
    return Frame[Length - 2] == uint8_t(crc >> 8) && Frame[Length - 1] == uint8_t(crc & 0xFF);
}

QString Hex(uint Value, int Digits)
{
    return QStringLiteral("%1").arg(Value, Digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TModBusRTUClient::TModBusRTUClient(TComponent *AOwner) : TComponent(AOwner)
{
    // The owner sets the reply wait before use.
    SetWhileTimeOut(0);
}

// Takes no lock, so no other thread may still be using the client. The port is deleted here, while
// the base parts of its owner still exist.
TModBusRTUClient::~TModBusRTUClient()
{
    Destroying();
    delete FUniSerialPort;
}

void TModBusRTUClient::PortCofigure(const QString &Port, int BaudRate, TParityBits ParityBits, TStopBits StopBits,
                                    TDataBits DataBits)
{
    std::lock_guard lock(FLock);
    delete FUniSerialPort;
    // Cleared before the new port is built, so that an exception on the way leaves no pointer to
    // the deleted one.
    FUniSerialPort = nullptr;
    auto *port = new TSerialLinux(this);
    port->SetPort(Port);
    port->SetBaudRate(uint(BaudRate));
    port->SetParityBits(ParityBits);
    port->SetStopBit(StopBits);
    port->SetDataBits(DataBits);
    FUniSerialPort = port;
}

// Without a port object this does nothing and raises nothing; PortIsConnected then answers false.
void TModBusRTUClient::PortOpen()
{
    std::lock_guard lock(FLock);
    if (FUniSerialPort)
        FUniSerialPort->Open();
}

void TModBusRTUClient::PortClose()
{
    std::lock_guard lock(FLock);
    if (FUniSerialPort)
        FUniSerialPort->Close();
}

bool TModBusRTUClient::PortIsConnected() const
{
    std::lock_guard lock(FLock);
    return FUniSerialPort && FUniSerialPort->Connected();
}

void TModBusRTUClient::EnumComPorts(QStringList &Ports) const
{
    TSerialLinux::EnumComPorts(Ports);
}

QString TModBusRTUClient::GetPortError(int ErrorCode)
{
    std::lock_guard lock(FLock);
    if (FUniSerialPort)
        return FUniSerialPort->ErrorToStr(ErrorCode);
    // Before the first PortCofigure a temporary port object supplies the text.
    return TSerialLinux().ErrorToStr(ErrorCode);
}

// Ten coils need (10 + 7) / 8 = 2 data bytes, 7 in all; ten registers need 2 * 10 + 5 = 25. The
// other functions get a fixed 8: address, function, two 16-bit fields and the checksum.
int TModBusRTUClient::ExpectedReplyLength(uint8_t FunctionCode, uint16_t Quantity)
{
    switch (FunctionCode) {
    case 1:
    case 2: return (qMax<int>(Quantity, 1) + 7) / 8 + 5;
    case 3:
    case 4: return 2 * Quantity + 5;
    default: return 8;
    }
}

QString TModBusRTUClient::RequestText(uint8_t SlaveAdress, uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity)
{
    return QStringLiteral("(Slave Addr. 0x:%1 Function: 0x%2 Register Addr.: 0x%3 Registers Count: 0x%4) ")
        .arg(Hex(SlaveAdress, 2), Hex(FunctionCode, 2), Hex(RegNo, 4), Hex(Quantity, 4));
}

bool TModBusRTUClient::ExecuteRequestTo(uint8_t SlaveAdress, uint8_t FunctionCode, uint16_t RegNo,
                                        uint16_t Quantity, std::span<uint16_t> Data)
{
    // Held through the wait for the reply too, so PortClose or PortIsConnected on another thread
    // can block until the request ends.
    std::lock_guard lock(FLock);
    if (!FUniSerialPort || !ModbusPdu::IsSupportedFunction(FunctionCode))
        return false;
    const uint16_t quantity = ModbusPdu::ClampQuantity(FunctionCode, Quantity);
    const auto fail = [&](const QString &Reason) {
        SetMBError(RequestText(SlaveAdress, FunctionCode, RegNo, quantity) + Reason);
        return false;
    };
    // The byte count would not fit its byte: refuse rather than send a frame that lies.
    if (FunctionCode == 16 && quantity > ModbusPdu::MaxWriteRegisters)
        return fail(QStringLiteral(" Too Many Registers."));

    std::array<uint8_t, MaxRequestFrame> request;
    request[0] = SlaveAdress;
    size_t length = 1 + ModbusPdu::BuildRequest(request.data() + 1, FunctionCode, LineAddress(RegNo), quantity, Data);
    AppendCrc(request.data(), length);

    std::array<uint8_t, MaxReplyFrame> reply;
    int replyLength = ExpectedReplyLength(FunctionCode, quantity);
    try {
        // RTU replies carry no transaction id, so leftover bytes of an earlier reply would be read
        // as the start of this one.
        FUniSerialPort->ClearBuffer(true, true);
        FUniSerialPort->SetTransferTimeout(int(qMin<uint32_t>(WhileTimeOut(), INT_MAX)));
        FUniSerialPort->Write(request.data(), uint(length));
        if (!ReceiveReply(reply.data(), replyLength))
            return fail(QStringLiteral(" Time Out:%1 ms. ").arg(WhileTimeOut()));
    } catch (const Exception &e) {
        // Set only when a port operation raises; a time-out or a bad reply leaves the flag as it
        // was.
        FMBException.store(true);
        return fail(QStringLiteral(" Exception:") + e.Message());
    }

    // A reply is taken only when it is intact and answers this very request.
    if (!CrcMatches(reply.data(), size_t(replyLength)))
        return fail(ModbusPdu::ExceptionText(7));
    if (reply[0] != SlaveAdress)
        return fail(QStringLiteral(" Reply Error."));
    uint8_t exceptionCode = 0;
    // Leaves out the address and the two checksum bytes: a 25-byte reply holds a 22-byte PDU.
    switch (ModbusPdu::DecodeReply(reply.data() + 1, size_t(replyLength - 3), FunctionCode, quantity, Data,
                                   exceptionCode)) {
    case ModbusPdu::TReplyStatus::Ok:
        return true;
    case ModbusPdu::TReplyStatus::Exception:
        return fail(ModbusPdu::ExceptionText(exceptionCode));
    case ModbusPdu::TReplyStatus::WrongFunction:
    case ModbusPdu::TReplyStatus::Malformed:
        return fail(QStringLiteral(" Reply Error."));
    }
    return false;
}

// Length comes in as the expected size and goes out as the actual one, which the caller needs for
// the checksum. The deadline covers the whole reply and is not extended when bytes arrive.
bool TModBusRTUClient::ReceiveReply(uint8_t *Reply, int &Length)
{
    // Take the bytes as they come, so that the wait sleeps in poll() until the next ones arrive
    // and ends as soon as the reply is complete.
    const auto deadline = Clock::now() + std::chrono::milliseconds(WhileTimeOut());
    const auto left = [&deadline] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return ms > 0 ? int(qMin<qint64>(ms, INT_MAX)) : 0;
    };
    int received = 0;
    // Here at least one byte is still missing, which keeps the bounds of take in order. With 10 of
    // 25 bytes received and 40 waiting, 15 are read.
    while (received < Length) {
        if (!FUniSerialPort->WaitForInput(left()))
            return false;
        // A port that is ready but counts nothing has failed: reading one byte surfaces its error.
        const int take = qBound(1, FUniSerialPort->InputCount(), Length - received);
        // Each read gets only the time that remains, not the full wait again.
        FUniSerialPort->SetTransferTimeout(left());
        FUniSerialPort->Read(Reply + received, uint(take));
        received += take;
        // An exception reply is complete at five bytes; what may follow it is not ours.
        if (received >= 2 && (Reply[1] & 0x80) && Length > ExceptionReplyLength) {
            // One read may already have gone past the exception reply: with 8 bytes received of 25
            // expected, both values become 5 and the loop ends. With 3 received, it goes on for
            // the last two.
            Length = ExceptionReplyLength;
            received = qMin(received, Length);
        }
    }
    return true;
}
