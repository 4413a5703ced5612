#include "IdModBusClient.h"
#include "ModbusPdu.h"

#include <algorithm>
#include <array>

namespace {

// MBAP header: transaction id, protocol id (0), length of what follows, unit id.
constexpr size_t HeaderSize = 7;
// The length field counts the unit id and the PDU: at least the unit id and a function code,
// at most the unit id and the largest PDU.
constexpr uint16_t MinLength = 2;
constexpr uint16_t MaxLength = 1 + ModbusPdu::MaxReplySize;
// A device answers in order, so only the last few requests can still be answered late; the
// bound keeps an id far off from passing for one of them.
constexpr int MaxLateAnswers = 16;

uint16_t Word(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

void PutWord(uint8_t *p, uint16_t w)
{
    p[0] = uint8_t(w >> 8);
    p[1] = uint8_t(w & 0xFF);
}

} // namespace

TIdModBusClient::TIdModBusClient()
{
    SetBaseRegister(-1);
    SetWhileTimeOut(5000);
    m_socket.SetPort(502);
}

TIdModBusClient::~TIdModBusClient() = default;

void TIdModBusClient::Connect()
{
    std::lock_guard lock(m_lock);
    m_socket.Connect();
    m_lastTransactionId.store(0);
    m_everConnected.store(true);
    m_unanswered = 0;
    m_outOfStep = false;
}

void TIdModBusClient::Disconnect()
{
    std::lock_guard lock(m_lock);
    m_socket.Disconnect();
}

void TIdModBusClient::CutShort()
{
    // The socket guards itself; a request holding m_lock sees its wait end.
    m_socket.Disconnect();
}

uint16_t TIdModBusClient::NextTransactionID()
{
    const uint16_t last = m_lastTransactionId.load();
    const uint16_t next = last == 0xFFFF ? 0 : uint16_t(last + 1);
    m_lastTransactionId.store(next);
    return next;
}

bool TIdModBusClient::IsLateAnswer(uint16_t Id, uint16_t Transaction) const
{
    const uint16_t back = uint16_t(Transaction - Id);
    return back >= 1 && back <= m_unanswered;
}

void TIdModBusClient::LoseStep()
{
    m_socket.DiscardInput();
    m_outOfStep = true;
    // The request got no answer of its own (yet): one that comes later is skipped.
    m_unanswered = uint16_t(std::min(m_unanswered + 1, MaxLateAnswers));
}

QString TIdModBusClient::RequestText(uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity)
{
    const auto hex = [](unsigned Value, int Digits) {
        return QString::number(Value, 16).toUpper().rightJustified(Digits, QLatin1Char('0'));
    };
    return QStringLiteral("( Function: 0x") + hex(FunctionCode, 2) + QStringLiteral(" Register: 0x") + hex(RegNo, 4)
        + QStringLiteral(" Registers Count: 0x") + hex(Quantity, 4) + QStringLiteral(") ");
}

bool TIdModBusClient::ExecuteRequestTo(uint8_t, uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity,
                                       std::span<uint16_t> Data)
{
    return ExecuteRequest(FunctionCode, RegNo, Quantity, Data);
}

bool TIdModBusClient::ExecuteRequest(uint8_t FunctionCode, uint16_t RegNo, uint16_t Quantity,
                                     std::span<uint16_t> Data)
{
    std::lock_guard lock(m_lock);
    if (!m_everConnected.load() || !ModbusPdu::IsSupportedFunction(FunctionCode))
        return false;
    if (!m_socket.Connected())
        throw ENotConnected();

    // Only failures need the description: build it then.
    const auto fail = [&](const QString &Reason) {
        SetMBError(RequestText(FunctionCode, RegNo, Quantity) + Reason);
        return false;
    };
    const uint16_t quantity = ModbusPdu::ClampQuantity(FunctionCode, Quantity);
    // The byte count would not fit its byte: refuse rather than send a frame that lies.
    if (FunctionCode == 16 && quantity > ModbusPdu::MaxWriteRegisters)
        return fail(QStringLiteral(" Too Many Registers."));

    std::array<uint8_t, HeaderSize + ModbusPdu::MaxRequestSize> request;
    const size_t pduSize = ModbusPdu::BuildRequest(request.data() + HeaderSize, FunctionCode,
                                                   LineAddress(RegNo), quantity, Data);
    const uint16_t transaction = NextTransactionID();
    PutWord(request.data(), transaction);
    PutWord(request.data() + 2, 0);
    PutWord(request.data() + 4, uint16_t(1 + pduSize));
    request[6] = UnitID();

    const uint32_t timeOut = WhileTimeOut();
    // Bytes of a frame cut short may still be buffered or on their way.
    const auto timedOut = [&] {
        LoseStep();
        return fail(QStringLiteral(" TimeOut:%1ms.").arg(timeOut));
    };
    const auto outOfStep = [&] {
        LoseStep();
        return fail(QStringLiteral(" Reply Error."));
    };
    std::array<uint8_t, HeaderSize - 1 + MaxLength> reply;
    try {
        if (m_outOfStep) {
            m_socket.DiscardInput();
            m_outOfStep = false;
        }
        m_socket.Write(request.data(), HeaderSize + pduSize);
        const auto deadline = TTcpClient::Clock::now() + std::chrono::milliseconds(timeOut);
        uint16_t length = 0;
        for (;;) {
            if (!m_socket.Peek(reply.data(), HeaderSize, deadline))
                return timedOut();
            length = Word(reply.data() + 4);
            if (Word(reply.data() + 2) != 0 || length < MinLength || length > MaxLength)
                return outOfStep();
            if (!m_socket.Peek(reply.data(), HeaderSize - 1 + length, deadline))
                return timedOut();
            m_socket.Consume(HeaderSize - 1 + length);
            const uint16_t id = Word(reply.data());
            if (id == transaction)
                break;
            if (!IsLateAnswer(id, transaction))
                return outOfStep();
        }
        m_unanswered = 0;
        // The unit id is not compared: devices asked as unit 255 may answer with their own id.
        uint8_t exceptionCode = 0;
        switch (ModbusPdu::DecodeReply(reply.data() + HeaderSize, length - 1u, FunctionCode, quantity, Data,
                                       exceptionCode)) {
        case ModbusPdu::TReplyStatus::Ok:
            return true;
        case ModbusPdu::TReplyStatus::Exception:
            return fail(ModbusPdu::ExceptionText(exceptionCode));
        case ModbusPdu::TReplyStatus::WrongFunction:
            return fail(QStringLiteral(" Result Function Error."));
        case ModbusPdu::TReplyStatus::Malformed:
            return fail(QStringLiteral(" Reply Error."));
        }
        return false;
    } catch (const EConnectionClosed &) {
        throw;
    } catch (const ENotConnected &) {
        throw;
    } catch (const ESocketError &e) {
        m_outOfStep = true;
        return fail(QStringLiteral(" Exception:") + e.Message());
    }
}
