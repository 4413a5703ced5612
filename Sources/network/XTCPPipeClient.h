#pragma once
// TXTCPPipeClient: streams text lines to and from a TCP server. Writing Value sends the text
// followed by the line end and returns at once; a receive thread cuts what arrives at the line
// end (TLineFramer) and delivers every message as Value: the value links run on the UI thread,
// then OnReciveValue fires on the receive thread. A watchdog reconnects while the connection is
// down; a value written meanwhile starts an attempt and is not sent.
//
// A line over 1 MiB is reported ("Message Too Long") and ends the connection.
#include "LineFramer.h"
#include "XTcpClientBase.h"

class TXTCPPipeClient : public TXTcpClientBase
{
    Q_OBJECT
    Q_PROPERTY(QString ServerIp READ ServerIp WRITE SetServerIp)
    Q_PROPERTY(int ServerPort READ ServerPort WRITE SetServerPort)
    Q_PROPERTY(uint TimeOut READ TimeOut WRITE SetTimeOut)
    Q_PROPERTY(int ReconnectDelay READ ReconnectDelay WRITE SetReconnectDelay)
    Q_PROPERTY(QString LineEnd READ LineEnd WRITE SetLineEnd)
    Q_PROPERTY(bool AutoConnect READ AutoConnect WRITE SetAutoConnect)
    Q_PROPERTY(bool IOInfo READ IOInfo WRITE SetIOInfo)
    Q_PROPERTY(bool IsRun READ IsRun STORED false)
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
    // Sleeps until bytes arrive and delivers the whole messages; without a connection it sleeps
    // until one is made.
    class TReciveThread : public TBaseThread
    {
    public:
        explicit TReciveThread(TXTCPPipeClient *Client) : FTCPClient(Client) {}
        ~TReciveThread() override { TerminateAndWait(); }

    protected:
        void Execute() override;
        void TerminatedSet() override;

    private:
        TXTCPPipeClient *FTCPClient;
    };

    explicit TXTCPPipeClient(TComponent *AOwner = nullptr);
    ~TXTCPPipeClient() override;

    bool ReceiveThreadRunning() const;

protected:
    void Send(const QVariant &Value) override;
    void StartThreads() override;
    void StopThreads() override;
    void ConnectionMade() override;
    void TerminateThreads() override;
    bool ThreadsEnded() const override;

private:
    // One pass of the receive thread; false when there is no connection.
    bool ReceiveStep(TLineFramer &Framer, quint64 &Generation);

    std::unique_ptr<TReciveThread> FReciveThread;
};
