/*
 * Ties the polling base to JT tags. A value set on a tag passes through its QueueWrite to
 * ToDevice, which a descendant may override, and on into the base's queue.
 */
#include "XProtocolJTComunicator.h"
#include "XAlarm.h"

TXProtocolJTComunicator::TXProtocolJTComunicator(TComponent *AOwner) : TXPollComunicator(AOwner) {}

void TXProtocolJTComunicator::ToDevice(TXJTTag *Tag)
{
    QueueWrite(Tag);
}

void TXProtocolJTComunicator::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already chosen is kept; an object of another class casts to null and leaves the
    // reference empty.
    if (!AlarmError())
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXProtocolJTComunicator::IRSetInfoAlarmIfNil(TFmxObject *Value)
{
    if (!AlarmInfo())
        SetAlarmInfo(qobject_cast<TXAlarm *>(Value));
}

const QMetaObject &TXProtocolJTComunicator::TagClass() const
{
    return TXJTTag::staticMetaObject;
}

TXJTTag::TXJTTag(TComponent *AOwner) : TXPollTag(AOwner) {}

TXPollComunicator *TXJTTag::Comunicator() const
{
    return qobject_cast<TXProtocolJTComunicator *>(Parent());
}

void TXJTTag::QueueWrite()
{
    // Under any other parent nothing is queued.
    if (auto *Owner = qobject_cast<TXProtocolJTComunicator *>(Parent()))
        Owner->ToDevice(this);
}
