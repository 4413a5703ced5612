#pragma once
// TXTCPClient: request/response exchanges of text lines with a TCP server. Writing Value sends
// the text followed by the line end and waits at most TimeOut ms for the answer, read up to the
// line end (with no line end: what the first read brings). A non-empty answer becomes Value,
// runs the value links and then fires OnReciveValue, on the exchange's pool thread; no answer
// reports "<Name>: Response Timeout " to the information alarm. Protocol objects without a
// socket of their own use it as their transport through value links.
//
// A written value finds the connection down: a connection attempt is made and the value is not
// sent. Exchanges run one at a time in write order (TXTcpClientBase).
#include "XTcpClientBase.h"

class TXTCPClient : public TXTcpClientBase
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
    explicit TXTCPClient(TComponent *AOwner = nullptr);
    ~TXTCPClient() override;

    // The text last sent.
    QString OutBuffer() const;

protected:
    void Send(const QVariant &Value) override;

private:
    mutable std::mutex FOutLock;
    QString FOutBuffer;
};
