#pragma once
// The operator-value protocol shared by instruments and operator controls: the messages for an
// offered value that is out of range or not a number, and the one route every such report takes
// (the error alarm when one is set, the control's own warning sign otherwise, then OnRangeError).
#include <QString>
#include <QVariant>

class TComponent;
class TBlinkHint;
class TXAlarm;
class TXEventField;

enum class TValueTypeMessageForm { Wide, Narrow };

// Name " Range Error. Max: " limit " Current:" offered (" Min: " below the minimum).
QString RangeErrorMessage(const QString &Name, bool AboveMax, double Limit, double Offered);
// Name "  Value Type Error:  " (wide) or " Value Type Error: " (narrow), then the offered text in
// double quotes, control characters shown as ".".
QString ValueTypeErrorMessage(const QString &Name, const QString &Offered, TValueTypeMessageForm Form);
// The texts of two values are equal: setting the second would change nothing.
bool SameValueText(const QVariant &Offered, const QVariant &Current);
// The report of Control: dropped while it is designed or loading; else Name ":" Message to
// Alarm, or Hint shown when no alarm is set; then OnRangeError fires.
void ReportOperatorValueError(TComponent *Control, TXAlarm *Alarm, TBlinkHint *Hint, const TXEventField &OnRangeError,
                              const QString &Message);
