/*
 * Supplies the neutral half of a serial port: it stores line settings, tracks a connected flag and
 * answers transfers with nothing done or nothing read. A backend overrides the virtual calls and
 * shares the two converters between text and bytes.
 */
#include "SerialBase.h"

TSerialBase::TSerialBase(TComponent *AOwner)
    : TComponent(AOwner), FPort(QStringLiteral("COM1")), FBaudRate(9600), FDataBits(TDataBits::dbEight),
      FParityBit(TParityBits::prNone), FStopBit(TStopBits::sbOneStopBit), FFlowControl(TFlowControl::CrNone)
{
}

TSerialBase::~TSerialBase()
{
    // A backend closes its own device in its destructor; here only the flag is left to clear.
    TSerialBase::Close();
}

void TSerialBase::SetBaudRate(uint Value) { FBaudRate = Value; }
void TSerialBase::SetParityBits(TParityBits Value) { FParityBit = Value; }
void TSerialBase::SetDataBits(TDataBits Value) { FDataBits = Value; }
void TSerialBase::SetStopBit(TStopBits Value) { FStopBit = Value; }
void TSerialBase::SetFlowControls(TFlowControl Value) { FFlowControl = Value; }
int TSerialBase::InputCount() { return 0; }
void TSerialBase::Open() { FConnected = true; }
void TSerialBase::Close() { FConnected = false; }
void TSerialBase::Write(const void *, uint) {}
void TSerialBase::Read(void *, uint) {}
void TSerialBase::ClearBuffer(bool, bool) {}
void TSerialBase::WriteStr(const QString &) {}
QString TSerialBase::ReadStr() { return QString(); }
QString TSerialBase::ErrorToStr(int) { return QString(); }
// InputCount is virtual, so a backend's count is used here; the base does not wait.
bool TSerialBase::WaitForInput(int) { return InputCount() > 0; }

QByteArray TSerialBase::StrToBytes(const QString &Str)
{
    QByteArray bytes(Str.size(), Qt::Uninitialized);
    // Higher bits are dropped: U+0141 becomes byte 0x41.
    for (qsizetype i = 0; i < Str.size(); ++i)
        bytes[i] = char(Str.at(i).unicode() & 0xFF);
    return bytes;
}

QString TSerialBase::BytesToStr(const char *Data, qsizetype Size)
{
    QString text(Size, Qt::Uninitialized);
    // Going through uchar stops sign extension: byte 0xE9 becomes U+00E9, not U+FFE9.
    for (qsizetype i = 0; i < Size; ++i)
        text[i] = QChar(ushort(uchar(Data[i])));
    return text;
}
