/*
 * Filters the values offered to a gauge and routes the complaints about bad ones. OfferValue
 * passes the gauge's own value and range to the free function OfferGaugeValue, whose callback
 * leads back to ReportValueError. MoveLimit changes the range and pulls the value along through
 * the virtual SetValue, so the concrete gauge sees that change like any other.
 */
#include "GaugeValue.h"
#include "BlinkHint.h"
#include "LogChannel.h"
#include "NumberFormat.h"
#include "OperatorValue.h"
#include "Rounding.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XAlarm.h"
#include <cmath>

TGaugeOffer OfferGaugeValue(const QVariant &Offered, double &Value, double Min, double Max, const QString &Name,
                            const std::function<void(const QString &Message)> &Report)
{
    if (VarIsEmpty(Offered) || VarIsNull(Offered))
        return TGaugeOffer::Ignored;
    // A polled value that did not change costs two conversions and nothing else.
    if (SameValueText(Offered, QVariant(Value)))
        return TGaugeOffer::Ignored;
    double number = 0;
    // A NaN would fail both range comparisons below and be stored as the value, so only finite
    // numbers go on.
    if (!TryTextToFloat(Offered, number) || !std::isfinite(number)) {
        Report(ValueTypeErrorMessage(Name, VarToStr(Offered), TValueTypeMessageForm::Wide));
        return TGaugeOffer::Rejected;
    }
    // With a range of 0 to 100, an offered 120 stores 100 and then reports 120 against the
    // maximum; the result is still Taken.
    if (number > Max) {
        Value = Max;
        Report(RangeErrorMessage(Name, true, Max, number));
    } else if (number < Min) {
        Value = Min;
        Report(RangeErrorMessage(Name, false, Min, number));
    } else {
        Value = number;
    }
    return TGaugeOffer::Taken;
}

QString GaugeLabelText(double Value)
{
    const double r = RoundHalfEven(Value);
    // Beyond this bound the cast to qint64 could overflow, so the float text is used instead.
    // Ordinary values become whole numbers: 2.5 gives "2" and 3.5 gives "4".
    if (!std::isfinite(r) || std::fabs(r) > 9.0e18)
        return FloatToStr(r);
    return QString::number(qint64(r));
}

TGaugeValue::TGaugeValue(TFmxObject *Self) : FSelf(Self)
{
    if (auto *control = qobject_cast<TControl *>(Self))
        control->DeferPart(this, [this] { MakeWarningSign(); }, TControl::TDeferUntil::OnRequest);
    else
        MakeWarningSign();
}

TGaugeValue::~TGaugeValue()
{
    // The gauge's control part outlives this one.
    if (auto *control = qobject_cast<TControl *>(FSelf))
        control->CancelParts(this);
}

void TGaugeValue::MakeWarningSign()
{
    FMaxErrorBlinkHint = TBlinkHint::CreateMaxError(FSelf, TBlinkHint::WarningColor, TBlinkHint::WarningTimeOut);
    FMaxErrorBlinkHint->SetStored(false);
    // As the designer marks every helper of a designed gauge.
    if (FSelf->IsDesigning())
        FMaxErrorBlinkHint->SetState(TComponentStateFlag::csDesigning);
}

TBlinkHint *TGaugeValue::MaxErrorBlinkHint() const
{
    // The deferred callback runs MakeWarningSign, which fills the field returned below.
    if (!FMaxErrorBlinkHint)
        if (auto *control = qobject_cast<TControl *>(FSelf))
            control->MakeDeferredParts();
    return FMaxErrorBlinkHint;
}

void TGaugeValue::SetAlarmError(TXAlarm *Value)
{
    AssignErrorAlarm(FSelf, FAlarmError, Value);
}

void TGaugeValue::ReportValueError(const QString &Message)
{
    // The sign is made only for a report that shows it.
    const bool shown = !FAlarmError && !FSelf->IsDesigning() && !FSelf->IsLoading();
    ReportOperatorValueError(FSelf, FAlarmError, shown ? MaxErrorBlinkHint() : nullptr, FOnRangeError, Message);
}

TGaugeOffer TGaugeValue::OfferValue(const QVariant &Offered)
{
    return OfferGaugeValue(Offered, FValue, FValueMin, FValueMax, FSelf->Name(),
                           [this](const QString &Message) { ReportValueError(Message); });
}

// The limit is stored before SetValue runs, so the pulled value already lies on the new boundary
// when it is checked. Lowering the maximum from 100 to 50 with the value at 80 calls SetValue(50).
bool TGaugeValue::MoveLimit(bool Max, double NewLimit)
{
    double &limit = Max ? FValueMax : FValueMin;
    if (NewLimit == limit)
        return false;
    limit = NewLimit;
    if (Max ? FValue > NewLimit : FValue < NewLimit)
        SetValue(NewLimit);
    if (FSelf->IsDesigning())
        PostLogMessage(QStringLiteral("RPI"));
    return true;
}

QString TGaugeValue::RangeInfo() const
{
    return FloatToStr(FValueMin) + QStringLiteral("..") + FloatToStr(FValueMax);
}

void TGaugeValue::ForgetDeletedAlarm(QObject *CurrObject, TXNotificationType NType)
{
    ::ForgetDeletedAlarm(FAlarmError, CurrObject, NType);
}

// An object that is not a TXAlarm casts to null, which leaves the reference empty.
void TGaugeValue::SetErrorAlarmIfNil(TFmxObject *Alarm)
{
    if (!FAlarmError)
        SetAlarmError(qobject_cast<TXAlarm *>(Alarm));
}
