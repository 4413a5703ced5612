/*
 * Keeps an alarm reference from dangling: assigning asks the alarm for a free notification, and
 * the control's handling of that notification empties the field.
 */
#include "InstrumentDesign.h"
#include "XAlarm.h"

void AssignErrorAlarm(TComponent *Control, TXAlarm *&Field, TXAlarm *Value)
{
    Field = Value;
    if (Value)
        Value->FreeNotification(Control);
}

void ForgetDeletedAlarm(TXAlarm *&Field, QObject *Deleted, TXNotificationType NType)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && Deleted && Deleted == Field)
        Field = nullptr;
}
