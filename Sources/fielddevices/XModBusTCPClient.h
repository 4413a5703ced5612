#pragma once
// TXModBusTCPClient: connects a project to one Modbus TCP device. At run start it connects (on
// the connect task) when AutoStart is set; a polling thread then runs the communicator's cycle
// and a watchdog reconnects every ReconnectDelay ms while the connection is down. Progress goes to
// the information alarm, failures to the error alarm.
//
// Threads: Start may run on the connect task, on the UI thread (scripts) and TestConnect on the
// watchdog; the master's own lock keeps a reconnect out of a request. IRClose (UI thread) stops
// the watchdog, then the polling thread, serving their synchronous calls while it waits.
#include "ComunicatorThreads.h"
#include "XProtocolMComunicator.h"
#include <memory>

class TIdModBusClient;

class TXModBusTCPClient : public TXProtocolMComunicator
{
    Q_OBJECT
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(int ReadTagCount READ ReadTagCount WRITE SetReadTagCount)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString DeviceIp READ DeviceIp WRITE SetDeviceIp)
    Q_PROPERTY(int DevicePort READ DevicePort WRITE SetDevicePort)
    Q_PROPERTY(int UnitID READ UnitID WRITE SetUnitID)
    Q_PROPERTY(int BaseRegister READ BaseRegister WRITE SetBaseRegister)
    Q_PROPERTY(uint TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(int ReconnectDelay READ ReconnectDelay WRITE SetReconnectDelay)
    Q_PROPERTY(bool AutoStart READ AutoStart WRITE SetAutoStart)
    Q_PROPERTY(int ComFaults READ ComFaults STORED false)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
public:
    explicit TXModBusTCPClient(TComponent *AOwner = nullptr);
    ~TXModBusTCPClient() override;

    QString DeviceIp() const;
    void SetDeviceIp(const QString &Value);
    int DevicePort() const { return FDevPort.load(); }
    void SetDevicePort(int Value) { FDevPort.store(Value); }
    int UnitID() const { return FUnitID.load(); }
    void SetUnitID(int Value) { FUnitID.store(Value); }
    int BaseRegister() const { return FBaseRegister.load(); }
    void SetBaseRegister(int Value) { FBaseRegister.store(Value); }
    uint TimeOut() const { return FTimeOut.load(); }
    // Values below 500 become 500.
    void SetTimeOut(uint Value) { FTimeOut.store(std::max(Value, 500u)); }
    int Delay() const { return FDelay.load(); }
    // Negative values become 0; the polling cycle pauses Delay + 10 ms.
    void SetDelay(int Value) { FDelay.store(std::max(Value, 0)); }
    int ReconnectDelay() const { return FReconnectDelay.load(); }
    // Values below 2000 become 2000.
    void SetReconnectDelay(int Value) { FReconnectDelay.store(std::max(Value, 2000)); }
    bool AutoStart() const { return FAutoStart; }
    void SetAutoStart(bool Value) { FAutoStart = Value; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &Value) { FDescription = Value; }

    TIdModBusClient *TCPClient() const { return FTCPClient.get(); }
    bool PollingThreadRunning() const { return FThreads.PollingRunning(); }
    bool WachDogRunning() const { return FThreads.WachDogRunning(); }

    // Connects, then starts the polling thread and the watchdog where they are not running.
    Q_INVOKABLE void Start();
    // (Re)connects the master; a failure empties the write queue and goes to the error alarm.
    void TestConnect();
    void ConfigureModBusClient();
    void ResponseError(const QString &error) { DoError(error); }

    // IDesignInterface
    QString IDGetShortInfo() override;
    void IRAfterConnect() override;
    void IRClose() override;

protected:
    TModbusMaster *Master() override;
    uint8_t DeviceAddress(TXPlcMTag *Tag) override;
    QString NewTagAddress() const override { return QStringLiteral("x1001"); }
    // Its expanded width becomes the current one.
    void BeforeRegisterWizard() override { SetMaxWidth(Width()); }
    void DoAddObject(TFmxObject *AObject) override;

private:
    mutable std::mutex FSettingsLock; // the texts below
    QString FComnnectMsg = QStringLiteral("Connect ");
    QString FDevIP = QStringLiteral("LocalHost");
    QString FDescription;

    std::atomic<int> FBaseRegister{0};
    bool FAutoStart = true;
    std::atomic<int> FDevPort{502};
    std::atomic<uint> FTimeOut{1000};
    std::atomic<int> FDelay{100};
    std::atomic<int> FUnitID{255};
    std::atomic<int> FReconnectDelay{2000};

    TComunicatorThreads FThreads;
    std::unique_ptr<TIdModBusClient> FTCPClient;
};
