#pragma once
// The JT protocol's communicator base and its tag (the messages are in JtMessage.h).
//
// TXProtocolJTComunicator: the base of the JT client and the JT server. Its alarms and LED are its
// own published references (cleared when their object goes); ToDevice queues a JT tag's write.
// Both sides take the scheme's alarms when none is set.
//
// TXJTTag: one reference tag of a remote JT server, mirrored by a JT client under the server's tag
// name (RemoteRTagName, set to the tag's Name when it is created in the designer). A JT tag placed
// in a JT server takes no part in the exchange. See TXPollTag for the value road and threads.
#include "XPollComunicator.h"
#include "XPollTag.h"

class TXJTTag;

class TXProtocolJTComunicator : public TXPollComunicator
{
    Q_OBJECT
    Q_PROPERTY(uint TransactionNo READ TransactionNo WRITE SetTransactionNo STORED false)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
    Q_PROPERTY(TXLedP *ActiveLed READ ActiveLed WRITE SetActiveLed)
public:
    explicit TXProtocolJTComunicator(TComponent *AOwner = nullptr);

    // Queues a write of Tag (first in, first out; a tag queued again moves to the end).
    virtual void ToDevice(TXJTTag *Tag);

    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;

protected:
    const QMetaObject &TagClass() const override;
};

class TXJTTag : public TXPollTag
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QString RemoteRTagName READ RemoteRTagName WRITE SetRemoteRTagName)
    Q_PROPERTY(XDesign::TXReadType ReadType READ ReadType WRITE SetReadType)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(TXLangEvent OnReadValue READ OnReadValue WRITE SetOnReadValue STORED false)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
public:
    explicit TXJTTag(TComponent *AOwner = nullptr);

    QString RemoteRTagName() const { return RemoteName(); }
    void SetRemoteRTagName(const QString &Value) { SetRemoteName(Value); }

    TXPollComunicator *Comunicator() const override;
    void QueueWrite() override;
};
