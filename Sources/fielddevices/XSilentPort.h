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
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "SerialTypes.h"
#include "XFixedBase.h"
#include "XLangEvent.h"
#include <QVariant>
#include <atomic>
#include <mutex>

class TXAlarm;
class TXLedP;
Q_MOC_INCLUDE("XAlarm.h")
Q_MOC_INCLUDE("XLedP.h")

class TXSilentPort : public TXFixedBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
public:
    explicit TXSilentPort(TComponent *AOwner = nullptr);
    ~TXSilentPort() override;

    TXLangEvent OnReciveValue() const { return FOnReciveValue.Get(); }
    void SetOnReciveValue(const TXLangEvent &Value) { FOnReciveValue.Set(Value); }
    TXAlarm *AlarmError() const { return FAlarmError.load(); }
    void SetAlarmError(TXAlarm *Value);
    TXAlarm *AlarmInfo() const { return FAlarmInfo.load(); }
    void SetAlarmInfo(TXAlarm *Value);
    TXLedP *ActiveLed() const { return FActiveLed.load(); }
    void SetActiveLed(TXLedP *Value);
    bool AutoConnect() const { return FAutoConnect; }
    void SetAutoConnect(bool Value) { FAutoConnect = Value; }
    // Always empty: nothing is received.
    QVariant Value() const;
    // Dropped: there is no line to send on.
    void SetValue(const QVariant &) {}
    QString LineEnd() const;
    void SetLineEnd(const QString &Value);

    // The connect step (which opens nothing), then the two idle threads where they are missing.
    Q_INVOKABLE void Connect();
    Q_INVOKABLE void ClearInBuffer();

    int ErrorCount() const { return FErrorCount.load(); }
    int ReciveCount() const { return FReciveCount.load(); }
    bool ReceiveThreadRunning() const { return FThreads.PollingRunning(); }
    bool WachDogRunning() const { return FThreads.WachDogRunning(); }

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctSerial}; }
    TPelmarkTypes IDGetDesignType() override;
    void IDCreateLink(TFmxObject *Value) override;
    void IDDoAfterNew() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IRSetReciveCount(int value) override { FReciveCount.store(value); }
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    void IRInitialize() override {}
    void IRAfterRun() override { SetVisible(false); }
    void IRConnect() override;
    void IRClose() override;

protected:
    // The connect step of the descendant; nothing is opened.
    virtual void TestConnect() {}
    // The name, ":" and Value to AlarmError (outside designing and loading), and one more error.
    void DoError(const QString &Value);
    void SwitchLed(bool On);
    void AfterPaint() override;

private:
    TXEventField FOnReciveValue;
    std::atomic<TXAlarm *> FAlarmError{nullptr};
    std::atomic<TXAlarm *> FAlarmInfo{nullptr};
    std::atomic<TXLedP *> FActiveLed{nullptr};
    bool FAutoConnect = false;
    std::atomic<int> FErrorCount{0};
    std::atomic<int> FReciveCount{0};
    mutable std::mutex FStateLock;
    QString FLineEnd;
    QString FReplacedLineEnd;
    TComunicatorThreads FThreads;

protected:
    TDesignImplClass *FDsignImplObject;
    void ResetErrorCount() { FErrorCount.store(0); }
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
