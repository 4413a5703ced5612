#pragma once
// TXEditD: the operator's date field. A value written from outside is read as a date with the
// format settings ("." and "/" both count as the date separator) or in the field's own display
// pattern, so a value the field wrote reads back; anything else is reported as
// Name ":" " \"" text "\" Invalid Date Format" and leaves the date as it was. An empty text empties
// the field. Value reads the shown date in Format, or in the settings' short form.
//
// DateFormatType is declared before Format: choosing the custom kind proposes a pattern, and a
// pattern the engineer edited afterwards is what a project text brings back.
#include "XEditBase.h"

Q_MOC_INCLUDE("XAlarm.h")

class TXEditD : public TXEditBase<TCustomDateEdit>
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(XDesign::TXDateFormatType DateFormatType READ DateFormatType WRITE SetDateFormatType)
    Q_PROPERTY(QString Format READ Format WRITE SetFormat)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool FocusEffect READ FocusEffect WRITE SetFocusEffect)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXLangEvent OnRangeError READ OnRangeError WRITE SetOnRangeError STORED false)
    Q_PROPERTY(EditTypes::TReturnKeyType ReturnKeyType READ ReturnKeyType WRITE SetReturnKeyType)
    Q_PROPERTY(EditTypes::TVirtualKeyboardType KeyboardType READ KeyboardType WRITE SetKeyboardType)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(bool TodayDefault READ TodayDefault WRITE SetTodayDefault)
public:
    explicit TXEditD(TComponent *AOwner = nullptr);

    QVariant Value() override;
    void SetValue(const QVariant &AValue) override;
    Q_INVOKABLE void Cancel() override;
    Q_INVOKABLE void Enter() { TXEditBase::Enter(); }
    // Empties the field.
    Q_INVOKABLE void Clear() { SetEmpty(); }

    TXDateFormatType DateFormatType() const { return FDateFormatType; }
    void SetDateFormatType(TXDateFormatType Value);
    // The date last written from outside; Cancel brings it back.
    TDateTime OldValue() const { return FOldValue; }

    TPelmarkTypes IDGetDesignType() override
    {
        return {TPelmarkType::dtValueIn, TPelmarkType::dtValueOut, TPelmarkType::dtEditValue};
    }
    // A dropped field also learns whether the inspector shows Format.
    void IDDoAfterNew() override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override { TakeErrorAlarmIfNil(Value); }
    void IRSetInfoAlarmIfNil(TFmxObject *) override {}

protected:
    TKeyRoute KeyRoute(int Key, QChar KeyChar) const override;
    QVariant NewObjectValue() const override { return 0; }
    void ApplyStyle() override;

private:
    TXDateFormatType FDateFormatType = TXDateFormatType::dfShort;
    TDateTime FOldValue;
};
