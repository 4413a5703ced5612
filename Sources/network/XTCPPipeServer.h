#pragma once
// TXTCPPipeServer: streams text lines to and from any number of TCP peers. Writing Value
// broadcasts the text followed by the line end to every connected peer (a peer that fails or
// does not read within 1000 ms is closed and reported; the others still receive it); every
// message a peer sends becomes Value: the value links run on the UI thread, then OnReciveValue
// fires on that peer's connection thread. Messages of different peers are delivered one at a
// time.
//
// Threads: Start, Stop and IRClose run on the UI thread (a Stop asked on a connection thread is
// posted there). Broadcasts may come from any thread.
#include "TcpTextServer.h"
#include "XTcpTextObject.h"

class TXTCPPipeServer : public TXTcpTextObject
{
    Q_OBJECT
    Q_PROPERTY(int ServerPort READ ServerPort WRITE SetServerPort)
    Q_PROPERTY(QString LineEnd READ LineEnd WRITE SetLineEnd)
    Q_PROPERTY(bool AutoStart READ AutoStart WRITE SetAutoStart)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(TXLangEvent OnReciveValue READ OnReciveValue WRITE SetOnReciveValue STORED false)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    // How long a broadcast waits for one peer to take the text.
    static constexpr int PeerWriteTimeout = 1000;

    explicit TXTCPPipeServer(TComponent *AOwner = nullptr);
    ~TXTCPPipeServer() override;

    int ServerPort() const { return FServerPort.load(); }
    void SetServerPort(int Value) { FServerPort.store(Value); }
    bool AutoStart() const { return FAutoStart.load(); }
    void SetAutoStart(bool Value) { FAutoStart.store(Value); }
    // Broadcasts (outside loading and designing); stored either way.
    void SetValue(const QVariant &Value) override;
    // The text last broadcast.
    QString OutValue() const;

    Q_INVOKABLE void Start();
    Q_INVOKABLE void Stop();
    bool Active() const { return FTCPServer.Active(); }
    // The port listened on (the one chosen when ServerPort is 0).
    quint16 ListeningPort() const { return FTCPServer.Port(); }
    int ConnectionCount() const { return int(FTCPServer.Connections().size()); }
    // The listener, for settings that apply from the next start (time-outs, limit, report period).
    TTcpTextServer &Listener() { return FTCPServer; }

    // IDesignInterface
    TXClassTypes IDGetClassType() override { return {TXClassType::ctServer, TXClassType::ctProtokol}; }
    // The port ": " and the line end in double quotes; the suffix of the reports.
    QString IDGetShortInfo() override;
    void IRConnect() override;
    void IRAfterRun() override { SetVisible(false); }
    void IRClose() override;

protected:
    // Also switches the LED off.
    void DoError(const QString &Value) override;

private:
    void Receive(const QString &Message);

    std::atomic<int> FServerPort{502};
    std::atomic<bool> FAutoStart{true};
    mutable std::mutex FOutLock;
    QString FOutValue;
    std::mutex FReceiveLock; // one peer's message at a time: value, links, event
    TTcpTextServer FTCPServer;
};
