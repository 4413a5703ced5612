#pragma once
// TXEditN: the operator's number field. The number is rounded to DecimalDigits places (halves to
// the even neighbour) and shown with the format settings. A number written from outside, or the
// operator's entry when Value is read, must lie within ValueMin..ValueMax: anything else (also a
// text that is not a number) brings back the last accepted number and is reported as
// Name " Range Error Min:" min " Max:" max " Cur:" text. An empty text empties the field and
// reads as 0. Enter commits (the links read Value, which is where the entry is checked); an
// emptied field is not committed: Enter or leaving it brings back the last accepted number.
//
// ValueMax, ValueMin and DecimalDigits are declared before Value, so a project text sets the
// range and the rounding before the number it holds.
#include "XEditBase.h"

class TBlinkHint;
Q_MOC_INCLUDE("XAlarm.h")

class TXEditN : public TXEditBase<TCustomEdit>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(double ValueMax READ ValueMax WRITE SetValueMax)
    Q_PROPERTY(double ValueMin READ ValueMin WRITE SetValueMin)
    Q_PROPERTY(int DecimalDigits READ DecimalDigits WRITE SetDecimalDigits)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool FocusEffect READ FocusEffect WRITE SetFocusEffect)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXLangEvent OnRangeError READ OnRangeError WRITE SetOnRangeError STORED false)
    Q_PROPERTY(bool Password READ Password WRITE SetPassword)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TCaret *Caret READ Caret WRITE SetCaret)
    Q_PROPERTY(EditTypes::TReturnKeyType ReturnKeyType READ ReturnKeyType WRITE SetReturnKeyType)
public:
    explicit TXEditN(TComponent *AOwner = nullptr);

    // Checks the shown text first (see above), then answers the number.
    QVariant Value() override;
    void SetValue(const QVariant &AValue) override;
    Q_INVOKABLE void Cancel() override;
    Q_INVOKABLE void Enter() { TXEditBase::Enter(); }

    double ValueMax() const { return FValueMax; }
    void SetValueMax(double Value) { FValueMax = Value; }
    double ValueMin() const { return FValueMin; }
    void SetValueMin(double Value) { FValueMin = Value; }
    int DecimalDigits() const { return FDecimalDigits; }
    // Takes effect with the next number.
    void SetDecimalDigits(int Value);
    // The number last accepted; Cancel brings it back.
    double OldValue() const { return FOldValue; }
    TBlinkHint *MaxErrorBlinkHint() const { return FMaxErrorBlinkHint; }

    TPelmarkTypes IDGetDesignType() override
    {
        return {TPelmarkType::dtValueIn, TPelmarkType::dtValueOut, TPelmarkType::dtEditValue};
    }
    QString IDGetShortInfo() override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override { TakeErrorAlarmIfNil(Value); }
    void IRSetInfoAlarmIfNil(TFmxObject *) override {}

protected:
    TKeyRoute KeyRoute(int Key, QChar KeyChar) const override;
    bool EntryHoldsNothing() const override { return Text().isEmpty(); }
    QVariant NewObjectValue() const override { return 0; }

private:
    void ApplyNumber(double Number);
    void Check(const QVariant &Offered);

    TBlinkHint *FMaxErrorBlinkHint = nullptr;
    int FDecimalDigits = 2;
    double FValueMin = 0;
    double FValueMax = 100;
    double FOldValue = 0;
    double FValue = 0;
};
