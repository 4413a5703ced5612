#pragma once
// What the instruments and operator controls share in their design-interface answers: the
// design menu of the child classes the allowed-children map gives them (PopUpMenuForm.h), and the
// error-alarm reference that deleting the alarm clears.
#include "DesignTypes.h"
#include "PopUpMenuForm.h"
#include <QStringList>

class QObject;
class TComponent;
class TFmxObject;
class TXAlarm;
// Field becomes Value, and Value tells Control when it is freed.
void AssignErrorAlarm(TComponent *Control, TXAlarm *&Field, TXAlarm *Value);
// The alarm about to be deleted no longer receives Field's reports.
void ForgetDeletedAlarm(TXAlarm *&Field, QObject *Deleted, TXNotificationType NType);
