#pragma once
// TXMqttClient: binds its TXMqttTag children to the topics of an MQTT broker. Started (at the
// connect phase when AutoStart is set, or by Start), it connects through its own wire client,
// subscribes its subscribing tags' topics grouped into wildcard filters ("plant/#"), puts every
// received message into the tags of exactly that topic and publishes, retained, each tag value
// written at run time. A watchdog pings the broker while connected (at least every 20 s, half the
// keep-alive) and reconnects every ReconnectDelay + 10 ms while not. Progress goes to AlarmInfo
// when IOInfo is set, failures to AlarmError, the connection state to ActiveLed.
//
// Threads:
// - TestConnect runs on its caller's thread (the connect task, the watchdog, whoever calls Start),
//   one at a time; the UI thread waits for its turn while serving synchronous calls. The busy
//   cursor, the topics of the tags and the LED are handled on the UI thread.
// - Received messages, links and tag events run on the UI thread; publishing on the thread that
//   writes the tag.
// - IRClose (UI thread) stops the client, then ends the watchdog and the readers while serving
//   their synchronous calls. Stop and Start may be called from a handler of a received message:
//   neither waits for the reader that is running it.
// - A publish while stopped is dropped silently; while started but not connected, or when the
//   write fails, the error alarm gets the topic and " Not Published." once per tag and connection.
#include "XProtocolMqttComunicator.h"
#include "BaseThread.h"
#include "LockedValue.h"
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

class TTdMqtt;

class TXMqttClient : public TXProtocolMqttComunicator
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString DeviceIp READ DeviceIp WRITE SetDeviceIp)
    Q_PROPERTY(int DevicePort READ DevicePort WRITE SetDevicePort)
    Q_PROPERTY(QString ClientID READ ClientID WRITE SetClientID)
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
    Q_PROPERTY(QString UserPassword READ UserPassword WRITE SetUserPassword)
    Q_PROPERTY(uint TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(int ReconnectDelay READ ReconnectDelay WRITE SetReconnectDelay)
    Q_PROPERTY(bool AutoStart READ AutoStart WRITE SetAutoStart)
    Q_PROPERTY(bool AutoPing READ AutoPing WRITE SetAutoPing)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
public:
    // The watchdog of one client (the TCP clients' watchdog has the same name).
    class TWachDogThread : public TBaseThread
    {
    public:
        explicit TWachDogThread(TXMqttClient *MqttClient) : FMqttClient(MqttClient) {}
        ~TWachDogThread() override { TerminateAndWait(); }

    protected:
        void Execute() override;

    private:
        TXMqttClient *FMqttClient;
    };

    // The longest pause between two pings: half the 40-second keep-alive.
    static constexpr int MaxPingPeriod = 20000;
    // A broker that sends nothing for this long (one and a half keep-alives, pings unanswered
    // included) is taken for gone: the connection is closed, reported, the LED goes off, and the
    // watchdog connects again.
    static constexpr int DefaultSilenceTimeout = 60000;

    explicit TXMqttClient(TComponent *AOwner = nullptr);
    ~TXMqttClient() override;

    QString DeviceIp() const { return FDeviceIp.Get(); }
    void SetDeviceIp(const QString &Value) { FDeviceIp.Set(Value); }
    int DevicePort() const { return FDevicePort.load(); }
    void SetDevicePort(int Value) { FDevicePort.store(Value); }
    QString ClientID() const { return FClientID.Get(); }
    void SetClientID(const QString &Value) { FClientID.Set(Value); }
    QString UserName() const { return FUserName.Get(); }
    void SetUserName(const QString &Value) { FUserName.Set(Value); }
    // The protected form (see Credential.h); the setter takes a plain value too.
    QString UserPassword() const { return FUserPassword.Get(); }
    void SetUserPassword(const QString &Value);
    uint TimeOut() const { return FTimeOut.load(); }
    // Values of 500 or less become 500.
    void SetTimeOut(uint Value) { FTimeOut.store(std::max(Value, 500u)); }
    int ReconnectDelay() const { return FReconnectDelay.load(); }
    // Values below 2000 become 2000.
    void SetReconnectDelay(int Value) { FReconnectDelay.store(std::max(Value, 2000)); }
    bool AutoStart() const { return FAutoStart.load(); }
    void SetAutoStart(bool Value) { FAutoStart.store(Value); }
    // Kept with the project; the watchdog pings whatever it says.
    bool AutoPing() const { return FAutoPing.load(); }
    void SetAutoPing(bool Value) { FAutoPing.store(Value); }
    bool IOInfo() const { return FIOInfo.load(); }
    void SetIOInfo(bool Value) { FIOInfo.store(Value); }
    QString Description() const { return FDescription.Get(); }
    void SetDescription(const QString &Value) { FDescription.Set(Value); }

    TTdMqtt *MqttRawClient() const { return FMqttRawClient.get(); }
    // Started (by Start, until Stop).
    bool ActiveState() const { return FActiveState.load(); }
    int SilenceTimeout() const { return FSilenceTimeout.load(); }
    void SetSilenceTimeout(int Ms) { FSilenceTimeout.store(Ms < 50 ? 50 : Ms); }
    bool WachDogRunning() const;

    Q_INVOKABLE void Start();
    Q_INVOKABLE void Stop();
    // (Re)connects and subscribes; failures go to AlarmError. Never raises.
    void TestConnect();
    // Hands the settings and the handlers to the wire client.
    void ConfigureModBusClient();
    // The topic filters of the subscribing tags: each first level of a topic with a "/" after its
    // first character as "level/#" (at the front, in no defined order), then the other topics in
    // child order, each once.
    static QStringList TopicFilters(const QStringList &Topics);
    void ToDevice(TXMqttTag *Tag) override;

    // Adds a tag with the topic of the last one (the add-tag button).
    Q_INVOKABLE TXMqttTag *AddNewTag();

    // IDesignInterface
    QString IDGetShortInfo() override;
    void IRAfterConnect() override;
    void IRClose() override;

protected:
    void DoAddObject(TFmxObject *AObject) override;

private:
    // The watchdog found the broker silent: close, report, LED off; the watchdog reconnects.
    void BrokerSilent(int Silence);
    void Received(const QString &Topic, const QString &Payload);
    QStringList SubscribingTopics();
    void ShowBusyCursor(bool Busy);

    TLockedValue<QString> FDeviceIp{QStringLiteral("LocalHost")};
    TLockedValue<QString> FClientID{QStringLiteral("Dranvel")};
    TLockedValue<QString> FUserName;
    TLockedValue<QString> FUserPassword; // the protected form
    TLockedValue<QString> FDescription;
    std::atomic<int> FDevicePort{1883};
    std::atomic<uint> FTimeOut{1000};
    std::atomic<int> FReconnectDelay{2000};
    std::atomic<bool> FAutoStart{true};
    std::atomic<bool> FAutoPing{false};
    std::atomic<bool> FIOInfo{false};

    std::atomic<bool> FActiveState{false};
    std::atomic<int> FSilenceTimeout{DefaultSilenceTimeout};
    // Counts successful connections: a failed publish is reported once per tag and connection.
    std::atomic<int> FConnectionNo{0};
    std::mutex FTestConnectLock;
    mutable std::mutex FThreadLock; // FWachDogThread
    std::unique_ptr<TWachDogThread> FWachDogThread;
    std::unique_ptr<TTdMqtt> FMqttRawClient;
};
