#pragma once
// TXSilentPort: the shared body of the port objects whose transport this build does not have
// (the USB-serial and Bluetooth ports). They keep the serial port object's shape, so that
// schemes load, save and link them, and a Modbus communicator can name them as its port, but
// they never open anything: written values are dropped, nothing is received and no value is
// ever delivered. Connect creates an idle watchdog and an idle receive thread once; both wait
// interruptibly, so IRClose ends them at once.
//
// Descendants publish the properties in their own order and answer the short information.
#include "ComunicatorThreads.h"
#include "PortObject.h"
#include "SerialTypes.h"

class TXSilentPort : public TXPortObject
{
    Q_OBJECT
public:
    explicit TXSilentPort(TComponent *AOwner = nullptr);
    ~TXSilentPort() override;

    // Always empty: nothing is received.
    QVariant Value() const { return QVariant(QString()); }
    // Dropped: there is no line to send on.
    void SetValue(const QVariant &) {}

    // The connect step (which opens nothing), then the two idle threads where they are missing.
    Q_INVOKABLE void Connect() override;
    // Nothing is ever received, so there is nothing to empty.
    Q_INVOKABLE void ClearInBuffer() {}

    bool ReceiveThreadRunning() const { return FThreads.PollingRunning(); }
    bool WachDogRunning() const { return FThreads.WachDogRunning(); }

    // IDesignInterface
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }
    // Ends the watchdog, then the receive thread, then switches the LED off; nothing fails.
    void IRClose() override;

protected:
    // The connect step of the descendant; nothing is opened.
    virtual void TestConnect() {}

private:
    TComunicatorThreads FThreads;
};

// A serial line behind a USB adapter of a mobile host. Linux opens USB adapters (ttyUSB, ttyACM)
// as serial devices through the serial port object; this object stays silent.
class TXUsbSerialPort : public TXSilentPort
{
    Q_OBJECT
    Q_PROPERTY(TXLangEvent OnReciveValue READ OnReciveValue WRITE SetOnReciveValue STORED false)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(uint BaudRate READ BaudRate WRITE SetBaudRate)
    Q_PROPERTY(SerialTypes::TParityBits ParityBits READ ParityBits WRITE SetParityBits)
    Q_PROPERTY(SerialTypes::TDataBits ByteSize READ ByteSize WRITE SetByteSize)
    Q_PROPERTY(SerialTypes::TStopBits StopBits READ StopBits WRITE SetStopBits)
    Q_PROPERTY(bool AutoConnect READ AutoConnect WRITE SetAutoConnect)
    Q_PROPERTY(QString LineEnd READ LineEnd WRITE SetLineEnd)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    explicit TXUsbSerialPort(TComponent *AOwner = nullptr) : TXSilentPort(AOwner) {}

    uint BaudRate() const { return FBaudRate; }
    void SetBaudRate(uint Value) { FBaudRate = Value; }
    TParityBits ParityBits() const { return FParityBits; }
    void SetParityBits(TParityBits Value) { FParityBits = Value; }
    TDataBits ByteSize() const { return FByteSize; }
    void SetByteSize(TDataBits Value) { FByteSize = Value; }
    TStopBits StopBits() const { return FStopBit; }
    void SetStopBits(TStopBits Value) { FStopBit = Value; }

    // BaudRate ": " and the line end in double quotes.
    QString IDGetShortInfo() override;

protected:
    void TestConnect() override;

private:
    uint FBaudRate = 9600;
    TDataBits FByteSize = TDataBits::dbEight;
    TParityBits FParityBits = TParityBits::prNone;
    TStopBits FStopBit = TStopBits::sbOneStopBit;
};

// A Bluetooth serial link to a paired device. Linux binds paired devices as RFCOMM terminals,
// which the serial port object opens; this object keeps its settings and stays silent.
class TXBlueToothPort : public TXSilentPort
{
    Q_OBJECT
    Q_PROPERTY(QString DeviceName READ DeviceName WRITE SetDeviceName)
    Q_PROPERTY(QString ServiceName READ ServiceName WRITE SetServiceName)
    Q_PROPERTY(QString ServiceGUI READ ServiceGUI WRITE SetServiceGUI)
    Q_PROPERTY(uint TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(bool AutoConnect READ AutoConnect WRITE SetAutoConnect)
    Q_PROPERTY(TXLangEvent OnReciveValue READ OnReciveValue WRITE SetOnReciveValue STORED false)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(QString LineEnd READ LineEnd WRITE SetLineEnd)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    explicit TXBlueToothPort(TComponent *AOwner = nullptr) : TXSilentPort(AOwner) {}

    QString DeviceName() const { return FDeviceName; }
    void SetDeviceName(const QString &Value) { FDeviceName = Value; }
    QString ServiceName() const { return FServiceName; }
    void SetServiceName(const QString &Value) { FServiceName = Value; }
    QString ServiceGUI() const { return FServiceGUI; }
    void SetServiceGUI(const QString &Value) { FServiceGUI = Value; }
    uint TimeOut() const { return FTimeOut; }
    void SetTimeOut(uint Value) { FTimeOut = Value; }

    // DeviceName ": " and the line end in double quotes.
    QString IDGetShortInfo() override;

private:
    QString FDeviceName = QStringLiteral("HC-05");
    QString FServiceName = QStringLiteral("SerialPort");
    QString FServiceGUI = QStringLiteral("{00001101-0000-1000-8000-00805f9b34fb}");
    uint FTimeOut = 3000;
};
