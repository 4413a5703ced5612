#include "ModBusRTU.h"
#include "SerialLinux.h"
#include <chrono>
#include <climits>
#include <cstring>

namespace {

// CRC-16 of Modbus RTU (reflected polynomial 0xA001, start 0xFFFF); the low byte goes first.
quint16 ModbusCrc(const char *Data, qsizetype Size)
{
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < Size; ++i) {
        crc ^= quint8(Data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

void AppendCrc(QByteArray &Frame)
{
    const quint16 crc = ModbusCrc(Frame.constData(), Frame.size());
    Frame.append(char(crc & 0xFF));
    Frame.append(char(crc >> 8));
}

bool CrcMatches(const QByteArray &Frame)
{
    if (Frame.size() < 3)
        return false;
    const quint16 crc = ModbusCrc(Frame.constData(), Frame.size() - 2);
    return quint8(Frame.at(Frame.size() - 2)) == (crc & 0xFF) && quint8(Frame.at(Frame.size() - 1)) == (crc >> 8);
}

void AppendWord(QByteArray &Frame, quint16 Value)
{
    Frame.append(char(Value >> 8));
    Frame.append(char(Value & 0xFF));
}

QString Hex(uint Value, int Digits)
{
    return QStringLiteral("%1").arg(Value, Digits, 16, QLatin1Char('0')).toUpper();
}

QString ExceptionText(quint8 Code)
{
    switch (Code) {
    case 1: return QStringLiteral(" Illegal Function.");
    case 2: return QStringLiteral(" Illegal Address.");
    case 3: return QStringLiteral(" Illegal Data Value.");
    case 7: return QStringLiteral(" Check Sum Error.");
    default: return QStringLiteral(" Illega Error.");
    }
}

// Modbus caps the registers of one write-multiple request at 123 (the byte count is one byte).
constexpr quint16 MaxWriteRegisters = 123;

quint16 ClampedCount(quint8 Function, quint16 Count)
{
    switch (Function) {
    case 1:
    case 2: return qMin<quint16>(Count, 250);
    case 3:
    case 4: return qMin<quint16>(Count, 125);
    default: return Count;
    }
}

bool Supported(quint8 Function)
{
    return (Function >= 1 && Function <= 6) || Function == 16;
}

quint32 Join(quint16 First, quint16 Second, TXRegsEndian Order)
{
    return Order == TXRegsEndian::LitleEndian ? (quint32(Second) << 16) | First : (quint32(First) << 16) | Second;
}

using Clock = std::chrono::steady_clock;

} // namespace

TModBusRTUClient::TModBusRTUClient(TComponent *AOwner) : TComponent(AOwner) {}

TModBusRTUClient::~TModBusRTUClient()
{
    Destroying();
    delete FUniSerialPort;
}

void TModBusRTUClient::PortCofigure(const QString &Port, int BaudRate, TParityBits ParityBits, TStopBits StopBits,
                                    TDataBits DataBits)
{
    delete FUniSerialPort;
    FUniSerialPort = nullptr;
    auto *port = new TSerialLinux(this);
    port->SetPort(Port);
    port->SetBaudRate(uint(BaudRate));
    port->SetParityBits(ParityBits);
    port->SetStopBit(StopBits);
    port->SetDataBits(DataBits);
    FUniSerialPort = port;
}

void TModBusRTUClient::PortOpen()
{
    if (FUniSerialPort)
        FUniSerialPort->Open();
}

void TModBusRTUClient::PortClose()
{
    if (FUniSerialPort)
        FUniSerialPort->Close();
}

bool TModBusRTUClient::PortIsConnected() const
{
    return FUniSerialPort && FUniSerialPort->Connected();
}

void TModBusRTUClient::EnumComPorts(QStringList &Ports) const
{
    TSerialLinux::EnumComPorts(Ports);
}

QString TModBusRTUClient::GetPortError(int ErrorCode)
{
    if (FUniSerialPort)
        return FUniSerialPort->ErrorToStr(ErrorCode);
    return TSerialLinux().ErrorToStr(ErrorCode);
}

int TModBusRTUClient::ExpectedReplyLength(quint8 Function, quint16 Count)
{
    switch (Function) {
    case 1:
    case 2: return (qMax<int>(Count, 1) + 7) / 8 + 5;
    case 3:
    case 4: return 2 * Count + 5;
    default: return 8;
    }
}

bool TModBusRTUClient::ExecuteRequest(quint8 Function, quint8 SlaveAdress, quint16 RegNo, quint16 Count,
                                      QList<quint16> &Data)
{
    if (!FUniSerialPort || !Supported(Function))
        return false;
    const quint16 quantity = ClampedCount(Function, Count);
    const QString description = QStringLiteral("(Slave Addr. 0x:%1 Function: 0x%2 Register Addr.: 0x%3 Registers Count: 0x%4) ")
                                    .arg(Hex(SlaveAdress, 2), Hex(Function, 2), Hex(RegNo, 4), Hex(quantity, 4));
    if (Function == 16 && quantity > MaxWriteRegisters) {
        FMBError = description + ExceptionText(3);
        return false;
    }

    QByteArray request;
    request.append(char(SlaveAdress));
    request.append(char(Function));
    AppendWord(request, quint16(RegNo + FBaseRegister));
    const quint16 first = Data.isEmpty() ? 0 : Data.first();
    switch (Function) {
    case 5: AppendWord(request, first ? 0xFF00 : 0x0000); break;
    case 6: AppendWord(request, first); break;
    case 16:
        AppendWord(request, quantity);
        request.append(char(2 * quantity));
        for (int i = 0; i < quantity; ++i)
            AppendWord(request, i < Data.size() ? Data.at(i) : 0);
        break;
    default: AppendWord(request, quantity); break;
    }
    AppendCrc(request);

    QByteArray reply;
    try {
        FUniSerialPort->ClearBuffer(true, true);
        FUniSerialPort->SetTransferTimeout(int(qMin<uint>(FWhileTimeOut, INT_MAX)));
        FUniSerialPort->Write(request.constData(), uint(request.size()));
        if (!ReceiveReply(reply, ExpectedReplyLength(Function, quantity), description))
            return false;
    } catch (const Exception &e) {
        FMBException = true;
        FMBError = description + QStringLiteral(" Exception:") + e.Message();
        return false;
    }

    // A reply is taken only when it is intact and answers this very request.
    if (!CrcMatches(reply)) {
        FMBError = description + ExceptionText(7);
        return false;
    }
    const quint8 address = quint8(reply.at(0));
    const quint8 function = quint8(reply.at(1));
    if (address == SlaveAdress && function == (Function | 0x80)) {
        FMBError = description + ExceptionText(quint8(reply.at(2)));
        return false;
    }
    const bool isRead = Function <= 4;
    if (address != SlaveAdress || function != Function
        || (isRead && quint8(reply.at(2)) != reply.size() - 5)) {
        FMBError = description + QStringLiteral(" Reply Error.");
        return false;
    }

    const auto *data = reinterpret_cast<const quint8 *>(reply.constData()) + 3;
    const int byteCount = quint8(reply.at(2));
    if (Function == 1 || Function == 2) {
        const int bits = qMin<qsizetype>(byteCount * 8, Data.size());
        for (int i = 0; i < bits; ++i)
            Data[i] = (data[i / 8] >> (i % 8)) & 1;
    } else if (Function == 3 || Function == 4) {
        const int words = qMin<qsizetype>(qMin(byteCount / 2, int(quantity)), Data.size());
        for (int i = 0; i < words; ++i)
            Data[i] = quint16((data[2 * i] << 8) | data[2 * i + 1]);
    }
    return true;
}

bool TModBusRTUClient::ReceiveReply(QByteArray &Reply, int Expected, const QString &Description)
{
    // Take the bytes as they come, so that the wait sleeps in poll() until the next ones arrive
    // and ends as soon as the reply is complete.
    const auto deadline = Clock::now() + std::chrono::milliseconds(FWhileTimeOut);
    const auto left = [&deadline] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return ms > 0 ? int(qMin<qint64>(ms, INT_MAX)) : 0;
    };
    Reply.resize(Expected);
    int received = 0;
    while (received < Expected) {
        if (!FUniSerialPort->WaitForInput(left())) {
            FMBError = Description + QStringLiteral(" Time Out:%1 ms. ").arg(FWhileTimeOut);
            return false;
        }
        // A port that is ready but counts nothing has failed: reading one byte surfaces its error.
        const int take = qBound(1, FUniSerialPort->InputCount(), Expected - received);
        FUniSerialPort->SetTransferTimeout(left());
        FUniSerialPort->Read(Reply.data() + received, uint(take));
        received += take;
        // An exception reply is complete at five bytes.
        if (received >= 2 && (quint8(Reply.at(1)) & 0x80) && Expected > 5) {
            Expected = 5;
            if (received > Expected)
                received = Expected;
        }
    }
    Reply.resize(Expected);
    return true;
}

bool TModBusRTUClient::ReadRegisters(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                                     QList<quint16> &RegisterData)
{
    QList<quint16> buffer(Blocks, 0);
    const bool ok = ExecuteRequest(quint8(RegFunction), SlaveAdress, RegNo, Blocks, buffer);
    RegisterData = buffer;
    return ok;
}

bool TModBusRTUClient::ReadUints16(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                                   QList<quint16> &RegisterData)
{
    return ReadRegisters(RegFunction, SlaveAdress, RegNo, Blocks, RegisterData);
}

bool TModBusRTUClient::ReadSints16(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                                   QList<qint16> &RegisterData)
{
    QList<quint16> buffer;
    const bool ok = ReadRegisters(RegFunction, SlaveAdress, RegNo, Blocks, buffer);
    RegisterData = QList<qint16>(Blocks, 0);
    if (ok)
        for (int i = 0; i < Blocks; ++i)
            RegisterData[i] = qint16(buffer.at(i));
    return ok;
}

bool TModBusRTUClient::ReadCoils(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                                 QList<bool> &RegisterData)
{
    QList<quint16> buffer;
    const bool ok = ReadRegisters(RegFunction, SlaveAdress, RegNo, Blocks, buffer);
    RegisterData = QList<bool>(Blocks, false);
    if (ok)
        for (int i = 0; i < Blocks; ++i)
            RegisterData[i] = buffer.at(i) == 1;
    return ok;
}

bool TModBusRTUClient::Read32(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                              QList<quint32> &Values, TXRegsEndian RegsEndian)
{
    QList<quint16> buffer;
    const bool ok = ReadRegisters(RegFunction, SlaveAdress, RegNo, quint16(2 * Blocks), buffer);
    Values = QList<quint32>(Blocks, 0);
    if (ok)
        for (int k = 0; k < Blocks; ++k)
            Values[k] = Join(buffer.at(2 * k), buffer.at(2 * k + 1), RegsEndian);
    return ok;
}

bool TModBusRTUClient::ReadUints32(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                                   QList<quint32> &RegisterData, TXRegsEndian RegsEndian)
{
    return Read32(RegFunction, SlaveAdress, RegNo, Blocks, RegisterData, RegsEndian);
}

bool TModBusRTUClient::ReadSints32(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                                   QList<qint32> &RegisterData, TXRegsEndian RegsEndian)
{
    QList<quint32> values;
    const bool ok = Read32(RegFunction, SlaveAdress, RegNo, Blocks, values, RegsEndian);
    RegisterData.resize(Blocks);
    for (int k = 0; k < Blocks; ++k)
        RegisterData[k] = qint32(values.at(k));
    return ok;
}

bool TModBusRTUClient::ReadFloats32(int RegFunction, quint8 SlaveAdress, quint16 RegNo, quint16 Blocks,
                                    QList<float> &RegisterData, TXRegsEndian RegsEndian)
{
    QList<quint32> values;
    const bool ok = Read32(RegFunction, SlaveAdress, RegNo, Blocks, values, RegsEndian);
    RegisterData.resize(Blocks);
    for (int k = 0; k < Blocks; ++k)
        std::memcpy(&RegisterData[k], &values.at(k), sizeof(float));
    return ok;
}

bool TModBusRTUClient::WriteCoil(int RegFunction, quint8 SlaveAdress, quint16 RegNo, bool Value)
{
    QList<quint16> data{quint16(Value ? 1 : 0)};
    return ExecuteRequest(quint8(RegFunction), SlaveAdress, RegNo, 1, data);
}

bool TModBusRTUClient::WriteRegister(quint8 SlaveAdress, quint16 RegNo, quint16 Value)
{
    QList<quint16> data{Value};
    return ExecuteRequest(6, SlaveAdress, RegNo, 1, data);
}

bool TModBusRTUClient::WriteRegisters(quint8 SlaveAdress, quint16 RegNo, const QList<quint16> &RegisterData)
{
    QList<quint16> data = RegisterData;
    return ExecuteRequest(16, SlaveAdress, RegNo, quint16(qMin<qsizetype>(data.size(), 0xFFFF)), data);
}

bool TModBusRTUClient::WriteSint16(quint8 SlaveAdress, quint16 RegNo, qint16 Value)
{
    return WriteRegisters(SlaveAdress, RegNo, {quint16(Value)});
}

bool TModBusRTUClient::Write32(quint8 SlaveAdress, quint16 RegNo, quint32 Value, TXRegsEndian RegsEndian)
{
    const quint16 low = quint16(Value & 0xFFFF), high = quint16(Value >> 16);
    return WriteRegisters(SlaveAdress, RegNo,
                          RegsEndian == TXRegsEndian::LitleEndian ? QList<quint16>{low, high} : QList<quint16>{high, low});
}

bool TModBusRTUClient::WriteUint32(quint8 SlaveAdress, quint16 RegNo, quint32 Value, TXRegsEndian RegsEndian)
{
    return Write32(SlaveAdress, RegNo, Value, RegsEndian);
}

bool TModBusRTUClient::WriteSint32(quint8 SlaveAdress, quint16 RegNo, qint32 Value, TXRegsEndian RegsEndian)
{
    return Write32(SlaveAdress, RegNo, quint32(Value), RegsEndian);
}

bool TModBusRTUClient::WriteFloat32(quint8 SlaveAdress, quint16 RegNo, float Value, TXRegsEndian RegsEndian)
{
    quint32 bits;
    std::memcpy(&bits, &Value, sizeof bits);
    return Write32(SlaveAdress, RegNo, bits, RegsEndian);
}
