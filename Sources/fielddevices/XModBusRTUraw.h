#pragma once
// TXModBusRTUraw: a Modbus RTU communicator without a line of its own. Each request frame is
// its Value (one character per byte) carried by its value links to a port object (a serial,
// USB-serial or Bluetooth port); the port's value links bring the reply back. A "Link Values"
// element joining the two announces the port at run start, and the port is then told how many
// bytes each reply has, so it delivers replies whole however they are split on the line.
//
// Threads: Start runs on the connect task or the UI thread (scripts); the polling thread waits
// 500 ms once, then runs a cycle every Delay + 10 ms while active. Link writes and the port's
// deliveries come on the UI thread; the in- and out-value are guarded. There is no watchdog: the
// port reopens its line by itself. IRClose (UI thread) ends the polling thread, cutting a wait
// for a reply short.
#include "XProtocolMComunicator.h"
#include <QPointer>
#include <QVariant>
#include <condition_variable>
#include <functional>
#include <memory>

class TModBusRTUraw;
class TRawPollingThread;

class TXModBusRTUraw : public TXProtocolMComunicator
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(bool AutoStart READ AutoStart WRITE SetAutoStart)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(int BaseRegister READ BaseRegister WRITE SetBaseRegister)
    Q_PROPERTY(int ReadTagCount READ ReadTagCount WRITE SetReadTagCount)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(int ComFaults READ ComFaults STORED false)
    Q_PROPERTY(uint TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(double MaxWidth READ MaxWidth WRITE SetMaxWidth)
    Q_PROPERTY(double MaxHeight READ MaxHeight WRITE SetMaxHeight)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    explicit TXModBusRTUraw(TComponent *AOwner = nullptr);
    ~TXModBusRTUraw() override;

    // The last reply.
    QVariant Value() const;
    // The next request (its text form).
    void SetValue(const QVariant &Value);
    bool AutoStart() const { return FAutoStart; }
    void SetAutoStart(bool Value) { FAutoStart = Value; }
    int BaseRegister() const { return FBaseRegister.load(); }
    void SetBaseRegister(int Value) { FBaseRegister.store(Value); }
    int Delay() const { return FDelay.load(); }
    // Negative values become 0.
    void SetDelay(int Value) { FDelay.store(std::max(Value, 0)); }
    uint TimeOut() const { return FTimeOut.load(); }
    // Values under 500 become 500.
    void SetTimeOut(uint Value) { FTimeOut.store(std::max(Value, 500u)); }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }

    // Opens (settings to the master, the start report, active), then starts the polling thread
    // when there is none.
    Q_INVOKABLE void Start();
    void Open();
    bool PollingThreadRunning() const;
    TModBusRTUraw *RTUClient() const { return FModBusRTUClient.get(); }
    // The announced port (empty until a "Link Values" element or a caller announces one).
    QObject *AnnouncedPort() const;

    // The master's side: the expected reply length to an announced port, emptying the in-value,
    // running the links, and waiting until Complete holds for the in-value (true, the reply in
    // Reply), the time-out passed or a stop was asked for (false).
    void SetReciveCount(int Count);
    void ClearInputBuffer();
    void RanAllLinks();
    bool WaitForReply(const std::function<bool(const QString &)> &Complete, uint TimeOutMs, QString &Reply);
    bool StopRequested() const { return FStopRequested.load(); }

    // IDesignInterface
    TPelmarkTypes IDGetDesignType() override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetLinkToObject(TFmxObject *Value) override;
    void IRSetLinkToValue(const QVariant &value) override;
    QVariant IRGetLinkToValue() override;
    void IRAfterConnect() override;
    void IRClose() override;

protected:
    TModbusMaster *Master() override;
    // The tag's RegDevice as a byte; raises the conversion's error when it is not a number.
    uint8_t DeviceAddress(TXPlcMTag *Tag) override;
    QString ReadErrorPrefix() const override { return QStringLiteral(" Read :"); }

private:
    friend class TRawPollingThread;

    // Stops the polling thread, cutting a reply wait short, and frees it.
    void EndPollingThread();
    // Tells the polling thread to end and cuts a reply wait short, without waiting.
    void AskPollingToStop();

    bool FAutoStart = true;
    std::atomic<int> FBaseRegister{0};
    std::atomic<int> FDelay{100};
    std::atomic<uint> FTimeOut{1000};
    QString FDescription;
    QString FComnnectMsg = QStringLiteral(" Start.");

    mutable std::mutex FValueLock; // the texts and the port below
    std::condition_variable FReplyArrived;
    QString FInValue;
    QString FOutValue;
    QPointer<QObject> FSerialiObj;
    std::atomic<bool> FStopRequested{false};

    mutable std::mutex FThreadLock;
    std::unique_ptr<TRawPollingThread> FRTUComunicationThread;
    std::unique_ptr<TModBusRTUraw> FModBusRTUClient;
};
