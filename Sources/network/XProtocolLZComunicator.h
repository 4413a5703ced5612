#pragma once
// The LZ protocol's communicator base and its tag.
//
// TXProtocolLZComunicator: the base of the LZ client. Its state LED is StartLed; AlarmWork is kept
// with the project and cleared when its object goes, nothing else uses it. It takes no alarms from
// the scheme.
//
// TXLZTag: one value of a simple peer, named there by RemoteLZName, which holds only 0-9, A-Z, a-z
// and "_" (every other character becomes "_", also when a project is loaded). See TXPollTag for
// the value road and threads.
#include "XPollComunicator.h"
#include "XPollTag.h"

class TXLZTag;

class TXProtocolLZComunicator : public TXPollComunicator
{
    Q_OBJECT
    Q_PROPERTY(uint TransactionNo READ TransactionNo WRITE SetTransactionNo STORED false)
    Q_PROPERTY(TXLedP *StartLed READ StartLed WRITE SetStartLed)
    Q_PROPERTY(TXAlarm *AlarmWork READ AlarmWork WRITE SetAlarmWork)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
public:
    explicit TXProtocolLZComunicator(TComponent *AOwner = nullptr);

    TXLedP *StartLed() const { return FStartLed.load(); }
    void SetStartLed(TXLedP *Value) { FStartLed.store(Value); }
    TXAlarm *AlarmWork() const { return FAlarmWork.load(); }
    void SetAlarmWork(TXAlarm *Value) { FAlarmWork.store(Value); }

    // Queues a write of Tag (first in, first out; a tag queued again moves to the end).
    virtual void ToDevice(TXLZTag *Tag);
    TXLedP *StateLed() const override { return StartLed(); }

    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;

protected:
    const QMetaObject &TagClass() const override;

private:
    std::atomic<TXLedP *> FStartLed{nullptr};
    std::atomic<TXAlarm *> FAlarmWork{nullptr};
};

class TXLZTag : public TXPollTag
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QString RemoteLZName READ RemoteLZName WRITE SetRemoteLZName)
    Q_PROPERTY(XDesign::TXReadType ReadType READ ReadType WRITE SetReadType)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(TXLangEvent OnReadValue READ OnReadValue WRITE SetOnReadValue STORED false)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
public:
    explicit TXLZTag(TComponent *AOwner = nullptr);

    QString RemoteLZName() const { return RemoteName(); }
    void SetRemoteLZName(const QString &Value) { SetRemoteName(Value); }
    // Every character other than 0-9, A-Z and a-z becomes "_".
    void SetRemoteName(const QString &Value) override;

    TXPollComunicator *Comunicator() const override;
    void QueueWrite() override;
};
