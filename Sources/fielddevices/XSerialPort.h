#pragma once
// TXSerialPort: a serial line as a scheme object. A value written to it (a link, a reference, a
// script, the logic language) is sent followed by its line end; what arrives is cut into
// messages and delivered as its value to its value links and then to OnReciveValue. Messages
// end at the line end when one is set; otherwise at an expected byte count (set by a linked
// Modbus communicator before each request) or after a short silence. A watchdog reopens the line
// when it is closed or a transfer on it failed.
//
// Threads: values are written on the UI thread; Connect may run on the connect task, the UI
// thread (scripts) or the watchdog. A reconnect takes the backend out under a lock and waits
// until no other thread holds it before it is closed, so nothing uses a closed backend; no lock
// is held while links run, the LED switches or a text is reported. The receive thread sleeps until
// input comes, a message falls due, a reconnect or a stop (or, without a line, until a connection
// attempt), and runs the links through synchronous calls to the UI thread, then fires
// OnReciveValue on itself. IRClose (UI thread) asks both threads to end and, once the close
// phase has seen them end, closes the line; it may be repeated.
#include "ComunicatorThreads.h"
#include "PortObject.h"
#include "SerialTypes.h"
#include <functional>
#include <memory>

class TSerialBase;

class TXSerialPort : public TXPortObject
{
    Q_OBJECT
    Q_PROPERTY(TXLangEvent OnReciveValue READ OnReciveValue WRITE SetOnReciveValue STORED false)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(QString Port READ Port WRITE SetPort)
    Q_PROPERTY(uint BaudRate READ BaudRate WRITE SetBaudRate)
    Q_PROPERTY(SerialTypes::TParityBits ParityBits READ ParityBits WRITE SetParityBits)
    Q_PROPERTY(SerialTypes::TDataBits DataBits READ DataBits WRITE SetDataBits)
    Q_PROPERTY(SerialTypes::TStopBits StopBits READ StopBits WRITE SetStopBits)
    Q_PROPERTY(bool AutoConnect READ AutoConnect WRITE SetAutoConnect)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(QString LineEnd READ LineEnd WRITE SetLineEnd)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    // The watchdog looks at the line on every this many ticks.
    static constexpr int WachDogCheckTicks = 11;
    // Bytes that come this long after the previous ones start a new message.
    static constexpr qint64 StaleMilliseconds = 1000;
    // Without a line end or count, a message ends after this much silence.
    static constexpr qint64 SilenceMilliseconds = 20;
    // With a count, a shorter message is delivered after this much silence (an exception reply).
    static constexpr qint64 ShortReplyMilliseconds = 100;

    explicit TXSerialPort(TComponent *AOwner = nullptr);
    ~TXSerialPort() override;

    QString Port() const;
    void SetPort(const QString &Value);
    uint BaudRate() const { return FBaudRate.load(); }
    void SetBaudRate(uint Value) { FBaudRate.store(Value); }
    TParityBits ParityBits() const { return FParityBits.load(); }
    void SetParityBits(TParityBits Value) { FParityBits.store(Value); }
    TDataBits DataBits() const { return FDataBits.load(); }
    void SetDataBits(TDataBits Value) { FDataBits.store(Value); }
    TStopBits StopBits() const { return FStopBits.load(); }
    void SetStopBits(TStopBits Value) { FStopBits.store(Value); }
    // The last delivered message.
    QVariant Value() const;
    // Outside designing and loading, with a backend: empties the received side, then sends the
    // text (one byte per character, its low byte) followed by the line end; an empty text sends
    // nothing. A failed write counts as an error and goes to AlarmError.
    void SetValue(const QVariant &Value);

    // Opens the line, then starts the watchdog and the receive thread where they are not running.
    Q_INVOKABLE void Connect() override;
    // Empties the value and the received text, and discards both queues of an open line.
    Q_INVOKABLE void ClearInBuffer();
    // (Re)opens the line with a new backend and reports the outcome.
    void TestConnect();

    // Bytes taken from the line since the object was created.
    qint64 BytesReceived() const { return FBytesReceived.load(); }
    bool IsOpen() const;
    bool ReceiveThreadRunning() const { return FThreads.PollingRunning(); }
    bool WachDogRunning() const { return FThreads.WachDogRunning(); }
    // The watchdog's tick in milliseconds (1000); taken from the next tick on.
    void SetWachDogTick(int Milliseconds) { FWachDogTick.store(std::max(Milliseconds, 1)); }
    // Checks the watchdog has made since the object was created.
    int WachDogChecks() const { return FWachDogChecks.load(); }
    // A monotonic clock in milliseconds for the message rules (tests fix it); null restores the
    // steady clock. Set before the receive thread starts.
    using TClock = std::function<qint64()>;
    void SetClock(TClock Clock);

    // IDesignInterface
    // Port ":" BaudRate ": " and the line end in double quotes.
    QString IDGetShortInfo() override;
    bool IDClickPropertyButton(const QString &Value) override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }
    void IRClose() override;

protected:
    void ReceiveRulesChanged() override;

private:
    // Closes the line and puts the LED out, once the threads have ended.
    void CloseLine();
    std::shared_ptr<TSerialBase> Backend() const;
    qint64 Now() const;
    // One pass of the receive thread; false when there is no open line (the thread then pauses).
    bool ReceiveStep();
    // How long the receive thread may wait for input before a message falls due.
    int InputWait() const;
    // Ends the receive thread's wait for input on the current line.
    void InterruptReceiveWait();
    void DeliverLines(const QString &Ending);
    void Deliver(const QString &Message);
    void WachDogStep(int &Ticks);

    std::atomic<uint> FBaudRate{9600};
    std::atomic<TParityBits> FParityBits{TParityBits::prNone};
    std::atomic<TDataBits> FDataBits{TDataBits::dbEight};
    std::atomic<TStopBits> FStopBits{TStopBits::sbOneStopBit};
    std::atomic<int> FWachDogTick{1000};
    std::atomic<int> FWachDogChecks{0};
    std::atomic<qint64> FBytesReceived{0};
    std::atomic<int> FReceivePause{0}; // the receive thread's next pause (1000 after a failure)

    mutable std::mutex FBackendLock; // FUniSerialPort only
    std::shared_ptr<TSerialBase> FUniSerialPort;
    std::mutex FConnectLock;         // one connect at a time
    std::mutex FIoLock;              // transfers and queue operations on a backend

    mutable std::mutex FStateLock;   // the texts below
    QString FPort;
    QString FComnnectMsg = QStringLiteral("Connect");
    QString FValue;
    QString FReciveBuffer;
    qint64 FLastReadTime = 0;
    TClock FClock;

    TComunicatorThreads FThreads;
};
