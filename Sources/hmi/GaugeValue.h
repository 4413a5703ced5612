#pragma once
// What the gauges share: how an offered value becomes the number they show (ignored when it
// is Null, Empty or the text already shown; reported when it does not read as a number; clamped
// to the range and reported when it lies outside, the maximum tested first), where the reports
// go (the error alarm, else the gauge's own warning sign; then OnRangeError), how a new limit
// pulls the value along, and the texts of their scales.
#include "DesignTypes.h"
#include "InstrumentDesign.h"
#include "XLangEvent.h"
#include <QString>
#include <QVariant>
#include <functional>

class TBlinkHint;
class TFmxObject;
class TXAlarm;

// More ticks than this cannot be told apart on any gauge; a larger scale is not drawn.
constexpr qint64 MaxGaugeScaleTicks = 10000;

enum class TGaugeOffer {
    Ignored,  // nothing changed and nothing was reported
    Rejected, // not a number: reported, the value kept
    Taken     // Value holds the offered number, clamped to the range (and reported when clamped)
};

// Offers a value to a gauge called Name that shows Value in Min..Max. Report receives the
// message of a bad value after Value was assigned.
TGaugeOffer OfferGaugeValue(const QVariant &Offered, double &Value, double Min, double Max, const QString &Name,
                            const std::function<void(const QString &Message)> &Report);
// A scale label: the value rounded to a whole number, halves to the even neighbour.
QString GaugeLabelText(double Value);

// The value, range and report route of a gauge control (Self), which derives from this beside
// its shape. UI thread only.
class TGaugeValue
{
public:
    virtual ~TGaugeValue();
    virtual void SetValue(const QVariant &AValue) = 0;
    QVariant Value() const { return FValue; }
    double ValueMax() const { return FValueMax; }
    double ValueMin() const { return FValueMin; }
    TXAlarm *AlarmError() const { return FAlarmError; }
    void SetAlarmError(TXAlarm *Value);
    TXLangEvent OnRangeError() const { return FOnRangeError.Get(); }
    void SetOnRangeError(const TXLangEvent &Value) { FOnRangeError.Set(Value); }
    // Made on first use (most gauges never show it), in the place among the gauge's children it
    // would have had when made with the gauge.
    TBlinkHint *MaxErrorBlinkHint() const;
    // Dropped while the gauge is designed or loading; else to the alarm or the warning sign,
    // then OnRangeError.
    void ReportValueError(const QString &Message);

protected:
    // Defers the gauge's warning sign (never stored) until it is asked for.
    explicit TGaugeValue(TFmxObject *Self);
    TGaugeOffer OfferValue(const QVariant &Offered);
    // Moves ValueMax (or ValueMin) to NewLimit; false when it is there already. A value beyond
    // the new limit is set to it through SetValue, without a report; in the designer the
    // inspector is told to show the changed value.
    bool MoveLimit(bool Max, double NewLimit);
    // Min ".." Max in the locale's float texts.
    QString RangeInfo() const;
    // The design-interface answers about the error alarm: deleting it empties the reference;
    // the scheme's alarm is taken only when none is set.
    void ForgetDeletedAlarm(QObject *CurrObject, TXNotificationType NType);
    void SetErrorAlarmIfNil(TFmxObject *Alarm);

    double FValue = 0;
    double FValueMax = 0;
    double FValueMin = 0;

private:
    void MakeWarningSign();
    TFmxObject *FSelf;
    TBlinkHint *FMaxErrorBlinkHint = nullptr;
    TXAlarm *FAlarmError = nullptr;
    TXEventField FOnRangeError;
};
