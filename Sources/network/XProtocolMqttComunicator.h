#pragma once
// TXProtocolMqttComunicator: the base of the MQTT client: the communicators' collapsible panel
// (a blue gradient), its outlets and references, the tag list, the topic overview and the
// overridable ToDevice that a tag calls when its Value is written at run time. AlarmWork and
// StartLed are kept with the project; the client drives neither.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "DesignTypes.h"
#include "XBaseTagContiner.h"
#include <QList>
#include <atomic>

class TXMqttTag;

class TXProtocolMqttComunicator : public TXBaseTagContiner, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    Q_PROPERTY(uint TransactionNo READ TransactionNo STORED false)
    Q_PROPERTY(TXAlarm *AlarmWork READ AlarmWork WRITE SetAlarmWork)
    Q_PROPERTY(TXLedP *StartLed READ StartLed WRITE SetStartLed)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXAlarm *AlarmInfo READ AlarmInfo WRITE SetAlarmInfo)
public:
    explicit TXProtocolMqttComunicator(TComponent *AOwner = nullptr);
    ~TXProtocolMqttComunicator() override;

    // MQTT has no transactions.
    uint TransactionNo() const { return 0; }
    TXAlarm *AlarmWork() const { return FAlarmWork.load(); }
    void SetAlarmWork(TXAlarm *Value) { FAlarmWork.store(Value); }
    TXLedP *StartLed() const { return FStartLed.load(); }
    void SetStartLed(TXLedP *Value) { FStartLed.store(Value); }

    // Called by a tag whose Value was written at run time, on the writing thread.
    virtual void ToDevice(TXMqttTag *Tag) {}

    // The tag children in child order (UI thread).
    QList<TXMqttTag *> Tags() const;
    // The topic overview in the designer's list picker: each tag's topic with " <- " and its name.
    Q_INVOKABLE void MakeGroupTagTopic();

    // The caption in the header shows the name.
    void SetName(const QString &NewName) override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override;
    TPelmarkTypes IDGetDesignType() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDResize() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *Value) override;
    // The client and its tags are not shown at run time.
    void IRInitialize() override;

protected:
    TDesignImplClass *FDsignImplObject;

private:
    std::atomic<TXAlarm *> FAlarmWork{nullptr};
    std::atomic<TXLedP *> FStartLed{nullptr};
};
