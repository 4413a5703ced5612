#pragma once
// TXTrackBar: the operator's slider. Values written from outside (links, tags, logic, scripts,
// IRSetLinkToValue) are read as numbers, clamped to ValueMin..ValueMax and reported when bad
// (OperatorValue.h); the operator moves the thumb by dragging it or with the keys, and the value
// is passed on - the value links run, then OnChangeValue - when the thumb is released or a
// navigation key comes up. Value reads the slider rounded to DecimalDigits places.
//
// From a key press until 500 ms after its release (or until a mouse button is released over
// the bar) values from outside are dropped, so that a device value still on its way does not
// overwrite what the operator has just entered. The guard is cleared by a pool task; all else
// runs on the UI thread.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "TrackBar.h"
#include "XLangEvent.h"
#include <atomic>
#include <memory>

class TBlinkHint;
class TPathData;
class TRectangle;
class TXAlarm;
Q_MOC_INCLUDE("XAlarm.h")

class TXTrackBar : public TTrackBar, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(float Frequency READ Frequency WRITE SetFrequency)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Tracking READ Tracking WRITE SetTracking)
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
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(double ValueMin READ ValueMin WRITE SetValueMin STORED false)
    Q_PROPERTY(double ValueMax READ ValueMax WRITE SetValueMax STORED false)
    Q_PROPERTY(int DecimalDigits READ DecimalDigits WRITE SetDecimalDigits)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(bool FocusEffect READ FocusEffect WRITE SetFocusEffect)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
    Q_PROPERTY(TXLangEvent OnRangeError READ OnRangeError WRITE SetOnRangeError STORED false)
public:
    static constexpr int MaxDecimalDigits = 37;
    // How long values from outside stay blocked after the operator let go of a key.
    static constexpr int GuardMilliseconds = 500;

    explicit TXTrackBar(TComponent *AOwner = nullptr);
    ~TXTrackBar() override;

    QVariant Value() const;
    void SetValue(const QVariant &AValue);
    double ValueMin() const { return Min(); }
    void SetValueMin(double Value);
    double ValueMax() const { return Max(); }
    void SetValueMax(double Value);
    int DecimalDigits() const { return FDecimalDigits; }
    // Clamped to 0..37.
    void SetDecimalDigits(int Value);
    TXAlarm *AlarmError() const { return FAlarmError; }
    void SetAlarmError(TXAlarm *Value);
    TBrush *Fill() const { return FFill; }
    void SetFill(TBrush *Value);
    TStrokeBrush *Stroke() const { return FStroke; }
    void SetStroke(TStrokeBrush *Value);
    bool FocusEffect() const { return FFocusEffect; }
    void SetFocusEffect(bool Value);
    TXLangEvent OnChangeValue() const { return FOnChangeValue.Get(); }
    void SetOnChangeValue(const TXLangEvent &Value) { FOnChangeValue.Set(Value); }
    TXLangEvent OnRangeError() const { return FOnRangeError.Get(); }
    void SetOnRangeError(const TXLangEvent &Value) { FOnRangeError.Set(Value); }

    TBlinkHint *MaxErrorBlinkHint() const { return FMaxErrorBlinkHint; }
    // Values from outside are dropped now.
    bool Guarded() const { return FStopSetValue->load(); }
    void ReportValueError(const QString &Message);

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    // The designer's context menu: an event command, a value link or a property reference.
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *) override {}
    void IRAfterRun() override {}
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }

protected:
    void ApplyStyle() override;
    void FreeStyle() override;
    void AfterPaint() override;
    void Resize() override;
    void KeyDown(int &Key, QChar &KeyChar, TShiftState Shift) override;
    void KeyUp(int &Key, QChar &KeyChar, TShiftState Shift) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;

private:
    void onThumpMouseUp();
    void Commit();
    void StartGuardRelease();
    void ApplyTrackLook();

    std::unique_ptr<TPathData> SelectPathData;
    std::unique_ptr<TStrokeBrush> SelectStroke;
    // Shared with the pool task that clears it, which may outlive the track bar.
    std::shared_ptr<std::atomic<bool>> FStopSetValue = std::make_shared<std::atomic<bool>>(false);
    TBlinkHint *FMaxErrorBlinkHint = nullptr;
    TXEventField FOnChangeValue;
    TXEventField FOnRangeError;
    TXAlarm *FAlarmError = nullptr;
    bool FFocusEffect = false;
    int FDecimalDigits = 2;
    TRectangle *FBackRect = nullptr;
    TBrush *FFill;
    TStrokeBrush *FStroke;
    TDesignImplClass *FDsignImplObject = nullptr;
};
