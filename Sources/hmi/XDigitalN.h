#pragma once
// TXDigitalN: a number shown as a row of seven-segment digits over the rectangle's own fill and
// stroke. Every character of the formatted number takes one cell: at least Digits digits before
// the decimal separator (leading zeros drawn dimmed), exactly DecimalDigits after it, a minus
// sign as the lit middle segment and the separator as a dot in a cell of its own. Unlit segments
// stay faintly visible at DigitOpacity.
//
// A value written from outside (links, tags, logic, scripts, IRSetLinkToValue) is read as a
// number and shown; a text that does not read as one is reported (OperatorValue.h) and the
// number shown stays. There is no range. The display is an indicator: it runs no links of its
// own. UI thread only.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Shapes.h"
#include "XLangEvent.h"

class TBlinkHint;
class TXAlarm;
Q_MOC_INCLUDE("XAlarm.h")

class TXDigitalN : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TCorners Corners READ Corners WRITE SetCorners)
    Q_PROPERTY(UiTypes::TCornerType CornerType READ CornerType WRITE SetCornerType)
    Q_PROPERTY(double XRadius READ XRadius WRITE SetXRadius)
    Q_PROPERTY(double YRadius READ YRadius WRITE SetYRadius)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(int Digits READ Digits WRITE SetDigits)
    Q_PROPERTY(int DecimalDigits READ DecimalDigits WRITE SetDecimalDigits)
    Q_PROPERTY(quint32 ValueColor READ ValueColor WRITE SetValueColor)
    Q_PROPERTY(double DigitOpacity READ DigitOpacity WRITE SetDigitOpacity)
    Q_PROPERTY(float MarginHorizontal READ MarginHorizontal WRITE SetMarginHorizontal)
    Q_PROPERTY(float MarginVertical READ MarginVertical WRITE SetMarginVertical)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXLangEvent OnRangeError READ OnRangeError WRITE SetOnRangeError STORED false)
    Q_PROPERTY(TPosition *position READ Position WRITE SetPosition)
public:
    // No display has more cells than this; longer formats (absurd Digits or DecimalDigits) are
    // cut to it when drawn, the properties keep what was set.
    static constexpr int MaxCellDigits = 512;

    explicit TXDigitalN(TComponent *AOwner = nullptr);
    ~TXDigitalN() override;

    QVariant Value() const { return FValue; }
    void SetValue(const QVariant &AValue);
    int Digits() const { return FDigits; }
    // Below 1 becomes 1.
    void SetDigits(int Value);
    int DecimalDigits() const { return FDecimalDigits; }
    void SetDecimalDigits(int Value);
    TAlphaColor ValueColor() const { return FValueColor; }
    void SetValueColor(TAlphaColor Value);
    double DigitOpacity() const { return FDigitOpacity; }
    void SetDigitOpacity(double Value);
    float MarginHorizontal() const { return FMarginHorizontal; }
    void SetMarginHorizontal(float Value);
    float MarginVertical() const { return FMarginVertical; }
    void SetMarginVertical(float Value);
    TXAlarm *AlarmError() const { return FAlarmError; }
    void SetAlarmError(TXAlarm *Value);
    TXLangEvent OnRangeError() const { return FOnRangeError.Get(); }
    void SetOnRangeError(const TXLangEvent &Value) { FOnRangeError.Set(Value); }

    TBlinkHint *MaxErrorBlinkHint() const { return FMaxErrorBlinkHint; }
    // The characters of the digit row, one per cell, in the current format settings.
    QString DisplayText() const;
    void ReportValueError(const QString &Message);

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterNew() override;
    // The designer's context menu: the child classes the allowed-children map gives the display.
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *) override {}
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return FValue; }

protected:
    void Paint() override;
    void Resize() override;

private:
    void PaintDigit(TCanvas &Canvas, int Digit, double X, double Y, double W, double H, bool Dimmed) const;
    void PaintPoint(TCanvas &Canvas, double X, double W, double H) const;

    TXAlarm *FAlarmError = nullptr;
    TXEventField FOnRangeError;
    TBlinkHint *FMaxErrorBlinkHint = nullptr;
    TDesignImplClass *FDsignImplObject;
    double FDigitOpacity = 0.1;
    int FDecimalDigits = 0;
    int FDigits = 4;
    TAlphaColor FValueColor = 0;
    double FValue = 0;
    float FMarginHorizontal = 0;
    float FMarginVertical = 0;
};
