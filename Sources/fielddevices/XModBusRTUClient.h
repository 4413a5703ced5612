#pragma once
// TXModBusRTUClient: connects a project to the Modbus RTU devices on one serial line. Each tag's
// RegDevice is the slave address it is read from and written to. At run start it opens the port
// (on the connect task) when AutoStart is set; a polling thread then runs the communicator's
// cycle, and a watchdog that ticks every second looks at the line on every eleventh tick and
// reopens the port when it is closed or a request failed on it.
//
// Threads: Start may run on the connect task or the UI thread (scripts), TestOpen also on the
// watchdog. The master's own lock keeps a port replacement out of a request, so the polling
// thread never uses a port that is being replaced. IRClose (UI thread) stops the watchdog, then
// the polling thread, serving their synchronous calls while it waits.
#include "ComunicatorThreads.h"
#include "SerialTypes.h"
#include "XProtocolMComunicator.h"
#include <QStringList>
#include <functional>
#include <memory>

class TModBusRTUClient;

class TXModBusRTUClient : public TXProtocolMComunicator
{
    Q_OBJECT
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(int ReadTagCount READ ReadTagCount WRITE SetReadTagCount)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Port READ Port WRITE SetPort)
    Q_PROPERTY(int BaudRate READ BaudRate WRITE SetBaudRate)
    Q_PROPERTY(SerialTypes::TParityBits Parity READ Parity WRITE SetParity)
    Q_PROPERTY(SerialTypes::TStopBits StopBits READ StopBits WRITE SetStopBits)
    Q_PROPERTY(SerialTypes::TDataBits DataBits READ DataBits WRITE SetDataBits)
    Q_PROPERTY(uint TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(int ReconnectDelay READ ReconnectDelay WRITE SetReconnectDelay)
    Q_PROPERTY(int BaseRegister READ BaseRegister WRITE SetBaseRegister)
    Q_PROPERTY(bool AutoStart READ AutoStart WRITE SetAutoStart)
    Q_PROPERTY(int ComFaults READ ComFaults STORED false)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
public:
    // The watchdog looks at the line on every this many ticks.
    static constexpr int WachDogCheckTicks = 11;

    explicit TXModBusRTUClient(TComponent *AOwner = nullptr);
    ~TXModBusRTUClient() override;

    QString Port() const;
    void SetPort(const QString &Value);
    int BaudRate() const { return FBaudRate.load(); }
    // Values below 110 become 110.
    void SetBaudRate(int Value) { FBaudRate.store(std::max(Value, 110)); }
    TParityBits Parity() const { return FParity.load(); }
    void SetParity(TParityBits Value) { FParity.store(Value); }
    TStopBits StopBits() const { return FStopBits.load(); }
    void SetStopBits(TStopBits Value) { FStopBits.store(Value); }
    TDataBits DataBits() const { return FDataBits.load(); }
    void SetDataBits(TDataBits Value) { FDataBits.store(Value); }
    uint TimeOut() const { return FTimeOut.load(); }
    // Values below 500 become 500: the master's wait for a reply.
    void SetTimeOut(uint Value) { FTimeOut.store(std::max(Value, 500u)); }
    int Delay() const { return FDelay.load(); }
    // Negative values become 0; the polling cycle pauses Delay + 10 ms.
    void SetDelay(int Value) { FDelay.store(std::max(Value, 0)); }
    int ReconnectDelay() const { return FReconnectDelay.load(); }
    // Values below 2000 become 2000. Kept for the project file: the watchdog's period is its tick.
    void SetReconnectDelay(int Value) { FReconnectDelay.store(std::max(Value, 2000)); }
    int BaseRegister() const { return FBaseRegister.load(); }
    void SetBaseRegister(int Value) { FBaseRegister.store(Value); }
    bool AutoStart() const { return FAutoStart; }
    void SetAutoStart(bool Value) { FAutoStart = Value; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }

    // The watchdog's tick in milliseconds (1000); a check runs every WachDogCheckTicks ticks.
    // Taken from the next tick on.
    int WachDogTick() const { return FWachDogTick.load(); }
    void SetWachDogTick(int Milliseconds) { FWachDogTick.store(std::max(Milliseconds, 1)); }
    // Checks the watchdog has made since the communicator was created.
    int WachDogChecks() const { return FWachDogChecks.load(); }

    TModBusRTUClient *RTUClient() const { return FModBusRTUClient.get(); }
    bool PollingThreadRunning() const { return FThreads.PollingRunning(); }
    bool WachDogRunning() const { return FThreads.WachDogRunning(); }

    // Opens the port, then starts the watchdog and the polling thread where they are not running.
    Q_INVOKABLE void Start();
    // (Re)opens the port; a failure empties the write queue and goes to the error alarm.
    void TestOpen();
    // A fresh closed port object of the current settings, the reply wait and the base register.
    void ConfigureRtuClient();
    void ResponseError(const QString &error) { DoError(error); }

    // IDesignInterface
    QString IDGetShortInfo() override;
    // "Port" and "BaudRate" open the designer's list picker; without the designer's services the
    // buttons do nothing.
    bool IDClickPropertyButton(const QString &Value) override;
    void IRAfterConnect() override;
    void IRClose() override;

protected:
    TModbusMaster *Master() override;
    // The tag's RegDevice as a byte; raises the conversion's error when it is not a number.
    uint8_t DeviceAddress(TXPlcMTag *Tag) override;
    QString ReadErrorPrefix() const override { return QStringLiteral(" Read :"); }
    bool IdleCycleBetweenPasses() const override { return true; }

private:
    void WachDogStep(int &Ticks);

    mutable std::mutex FSettingsLock; // the texts below
    QString FComnnectMsg = QStringLiteral("Open");
    QString FPortNo;
    QString FDescription;

    std::atomic<int> FBaseRegister{0};
    bool FAutoStart = true;
    std::atomic<TParityBits> FParity{TParityBits::prNone};
    std::atomic<TStopBits> FStopBits{TStopBits::sbOneStopBit};
    std::atomic<TDataBits> FDataBits{TDataBits::dbEight};
    std::atomic<int> FBaudRate{9600};
    std::atomic<uint> FTimeOut{1000};
    std::atomic<int> FDelay{100};
    std::atomic<int> FReconnectDelay{2000};
    std::atomic<int> FWachDogTick{1000};
    std::atomic<int> FWachDogChecks{0};

    TComunicatorThreads FThreads;
    std::unique_ptr<TModBusRTUClient> FModBusRTUClient;
};
