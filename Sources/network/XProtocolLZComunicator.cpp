/*
 * Ties LZ tags to the communicator that is their parent, and clears that communicator's own
 * outlets when their objects are deleted. A tag's write goes from QueueWrite through the parent's
 * virtual ToDevice into the queue of the base class.
 */
#include "XProtocolLZComunicator.h"
#include "ReferenceTree.h"
#include "TextHelpers.h"
#include "XAlarm.h"
#include "XLedP.h"

TXProtocolLZComunicator::TXProtocolLZComunicator(TComponent *AOwner) : TXPollComunicator(AOwner) {}

void TXProtocolLZComunicator::ToDevice(TXLZTag *Tag)
{
    QueueWrite(Tag);
}

void TXProtocolLZComunicator::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    TXPollComunicator::IDDoNotification(CurrObject, NType, Parameter);
    if (NType != TXNotificationType::ntBeforeOtherDelete || !CurrObject)
        return;
    // Tested separately from the base's outlets, since both are private to this class.
    if (CurrObject == StartLed())
        SetStartLed(nullptr);
    if (CurrObject == AlarmWork())
        SetAlarmWork(nullptr);
}

void TXProtocolLZComunicator::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    TXPollComunicator::IDAddOnReferangesOnObject(Value);
    AddReferenceTreeItem(QStringLiteral("StartLed"), StartLed(), this, Value);
    AddReferenceTreeItem(QStringLiteral("AlarmWork"), AlarmWork(), this, Value);
}

const QMetaObject &TXProtocolLZComunicator::TagClass() const
{
    return TXLZTag::staticMetaObject;
}

TXLZTag::TXLZTag(TComponent *AOwner) : TXPollTag(AOwner) {}

void TXLZTag::SetRemoteName(const QString &Value)
{
    // "Pump 1.Run" is stored as "Pump_1_Run", so names that differ only in such characters become
    // equal.
    TXPollTag::SetRemoteName(ToIdentifier(Value));
}

TXPollComunicator *TXLZTag::Comunicator() const
{
    return qobject_cast<TXProtocolLZComunicator *>(Parent());
}

void TXLZTag::QueueWrite()
{
    // Under any other parent the cast gives null and the write is dropped silently.
    if (auto *Owner = qobject_cast<TXProtocolLZComunicator *>(Parent()))
        Owner->ToDevice(this);
}
