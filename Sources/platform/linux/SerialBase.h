#pragma once
// TSerialBase: the serial port as every user of a serial line sees it. The line settings are
// published; the transfer operations are virtual so that one backend per operating system can
// stand behind the same calls. The base itself talks to no device.
#include "Component.h"
#include "SerialTypes.h"
#include <QByteArray>
#include <QString>

class TSerialBase : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Port READ Port WRITE SetPort)
    Q_PROPERTY(uint BaudRate READ BaudRate WRITE SetBaudRate)
    Q_PROPERTY(SerialTypes::TParityBits ParityBits READ ParityBits WRITE SetParityBits)
    Q_PROPERTY(SerialTypes::TDataBits DataBits READ DataBits WRITE SetDataBits)
    Q_PROPERTY(SerialTypes::TStopBits StopBits READ StopBits WRITE SetStopBit)
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected)
    Q_PROPERTY(SerialTypes::TFlowControl FlowControls READ FlowControls WRITE SetFlowControls)
public:
    explicit TSerialBase(TComponent *AOwner = nullptr);
    ~TSerialBase() override;

    QString Port() const { return FPort; }
    void SetPort(const QString &Value) { FPort = Value; }
    uint BaudRate() const { return FBaudRate; }
    TParityBits ParityBits() const { return FParityBit; }
    TDataBits DataBits() const { return FDataBits; }
    TStopBits StopBits() const { return FStopBit; }
    bool Connected() const { return FConnected; }
    void SetConnected(bool Value) { FConnected = Value; }
    TFlowControl FlowControls() const { return FFlowControl; }

    virtual void SetBaudRate(uint Value);
    virtual void SetParityBits(TParityBits Value);
    virtual void SetDataBits(TDataBits Value);
    virtual void SetStopBit(TStopBits Value);
    virtual void SetFlowControls(TFlowControl Value);
    // Received bytes waiting to be read.
    virtual int InputCount();
    virtual void Open();
    virtual void Close();
    // Transfer exactly Size bytes; a backend raises when it cannot within TransferTimeout.
    virtual void Write(const void *Buffer, uint Size);
    virtual void Read(void *Buffer, uint Size);
    virtual void ClearBuffer(bool Input, bool Output);
    // Text forms: one character per byte, of the byte's code (0 to 255).
    virtual void WriteStr(const QString &Str);
    virtual QString ReadStr();
    // The text Open raises for a failure with this code.
    virtual QString ErrorToStr(int OpenErrorCode);

    // Blocks until input is waiting or Milliseconds pass; true when input is waiting. Callers
    // that wait for a reply use it instead of asking InputCount in a loop.
    virtual bool WaitForInput(int Milliseconds);
    // Ends a WaitForInput under way on another thread, which then answers false; when none is
    // under way, the next one does. Any thread may call it.
    virtual void InterruptWait() {}

    // How long Read and Write may wait, in milliseconds, for the rest of a transfer once it has
    // begun; 0 transfers only what can go at once. Not a line setting: the port's user sets it.
    int TransferTimeout() const { return FTransferTimeout; }
    void SetTransferTimeout(int Milliseconds) { FTransferTimeout = Milliseconds < 0 ? 0 : Milliseconds; }

protected:
    // Each character's low byte, in order.
    static QByteArray StrToBytes(const QString &Str);
    static QString BytesToStr(const char *Data, qsizetype Size);

    QString FPort;
    uint FBaudRate;
    TDataBits FDataBits;
    TParityBits FParityBit;
    TStopBits FStopBit;
    TFlowControl FFlowControl;
    bool FConnected = false;
    int FTransferTimeout = 0;
};
