/*
 * Builds the texts for refused values and sends each report to one receiver, the alarm before the
 * hint, followed by the script event.
 */
#include "OperatorValue.h"
#include "BlinkHint.h"
#include "NumberFormat.h"
#include "TextHelpers.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XLangEvent.h"

QString RangeErrorMessage(const QString &Name, bool AboveMax, double Limit, double Offered)
{
    // Name T1 with a maximum of 100 and an offered 120 gives "T1 Range Error. Max: 100
    // Current:120".
    return Name + (AboveMax ? QStringLiteral(" Range Error. Max: ") : QStringLiteral(" Range Error. Min: ")) +
           VarToStr(QVariant(Limit)) + QStringLiteral(" Current:") + FloatToStr(Offered);
}

QString ValueTypeErrorMessage(const QString &Name, const QString &Offered, TValueTypeMessageForm Form)
{
    const QString lead =
        Form == TValueTypeMessageForm::Wide ? QStringLiteral("  Value Type Error:  ") : QStringLiteral(" Value Type Error: ");
    return Name + lead + QLatin1Char('"') + ToPrintableText(Offered) + QLatin1Char('"');
}

bool SameValueText(const QVariant &Offered, const QVariant &Current)
{
    // Compared as text, so the number 5 and the string "5" count as the same value.
    return VarToStr(Offered) == VarToStr(Current);
}

void ReportOperatorValueError(TComponent *Control, TXAlarm *Alarm, TBlinkHint *Hint, const TXEventField &OnRangeError,
                              const QString &Message)
{
    if (!Control || Control->IsDesigning() || Control->IsLoading())
        return;
    if (Alarm)
        Alarm->SetSystemText(Control->Name() + QLatin1Char(':') + Message);
    else if (Hint)
        Hint->BlinkShow();
    // Fires even when there is neither an alarm nor a hint.
    OnRangeError.Fire();
}
