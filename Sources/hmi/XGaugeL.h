#pragma once
// TXGaugeL: the bar instrument, drawn like a tank or a thermometer. Its body is the path data
// (any closed outline, fitted to the gauge's size); the scale shape is the body shrunk by
// Offset; the pointer area fills the scale shape from its bottom up to the level of Value; a
// thin arrow may point at that level; ticks and numbered divisions run down the left side with
// ValueMax at the top.
//
// Values are taken, clamped and reported as the circular gauge takes them (GaugeValue.h,
// OperatorValue.h); the gauge is an indicator and runs no links of its own. The two shapes are
// rebuilt when the size, the value, the range or the outline change, never while painting.
//
// ValueMax and ValueMin are declared before Value, so a project text sets the range before the
// value. UI thread only.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Font.h"
#include "GaugeValue.h"
#include "PathShape.h"
#include "XLangEvent.h"

class TBlinkHint;
class TXAlarm;
Q_MOC_INCLUDE("XAlarm.h")

class TXGaugeL : public TPath, public TDesignInterfaceForwarder, public TGaugeValue
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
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
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double ValueMax READ ValueMax WRITE SetValueMax)
    Q_PROPERTY(double ValueMin READ ValueMin WRITE SetValueMin)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(int noOfDivisions READ NoOfDivisions WRITE SetNoOfDivisions)
    Q_PROPERTY(int noOfSubDivisions READ NoOfSubDivisions WRITE SetNoOfSubDivisions)
    Q_PROPERTY(int Offset READ Offset WRITE SetOffset)
    Q_PROPERTY(bool VertikalPointer READ VertikalPointer WRITE SetVertikalPointer)
    Q_PROPERTY(bool HorizontalPointer READ HorizontalPointer WRITE SetHorizontalPointer)
    Q_PROPERTY(bool ScaleVisible READ ScaleVisible WRITE SetScaleVisible)
    Q_PROPERTY(bool ValuesVisible READ ValuesVisible WRITE SetValuesVisible)
    Q_PROPERTY(quint32 ValuesColor READ ValuesColor WRITE SetValuesColor)
    Q_PROPERTY(bool ValueAround READ ValueAround WRITE SetValueAround)
    Q_PROPERTY(bool FontSizeAuto READ FontSizeAuto WRITE SetFontSizeAuto)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TBrush *ScaleFill READ ScaleFill WRITE SetScaleFill)
    Q_PROPERTY(TStrokeBrush *ScaleStroke READ ScaleStroke WRITE SetScaleStroke)
    Q_PROPERTY(TBrush *PointerFill READ PointerFill WRITE SetPointerFill)
    Q_PROPERTY(TStrokeBrush *PointerStroke READ PointerStroke WRITE SetPointerStroke)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXLangEvent OnRangeError READ OnRangeError WRITE SetOnRangeError STORED false)
    Q_PROPERTY(TPathData *data READ Data WRITE SetData)
    Q_PROPERTY(TPosition *position READ Position WRITE SetPosition)
public:
    // The constructed body: a tall rectangle.
    static const char *const DefaultOutline;
    static constexpr int MaxOffset = 30;
    static constexpr double DivTickWidth = 8;
    static constexpr double SubDivTickWidth = DivTickWidth * 0.6;

    explicit TXGaugeL(TComponent *AOwner = nullptr);
    ~TXGaugeL() override;

    void SetValue(const QVariant &AValue) override;
    void SetValueMax(double Value);
    void SetValueMin(double Value);
    int NoOfDivisions() const { return FNoOfDivisions; }
    void SetNoOfDivisions(int Value);
    int NoOfSubDivisions() const { return FNoOfSubDivisions; }
    void SetNoOfSubDivisions(int Value);
    int Offset() const { return FOffset; }
    // Clamped to 0..MaxOffset; the minimum size becomes 3 x Offset by 10 x Offset.
    void SetOffset(int Value);
    bool VertikalPointer() const { return FVPointer; }
    void SetVertikalPointer(bool Value);
    bool HorizontalPointer() const { return FHPointer; }
    void SetHorizontalPointer(bool Value);
    bool ScaleVisible() const { return FScaleVisible; }
    void SetScaleVisible(bool Value);
    bool ValuesVisible() const { return FValuesVisible; }
    void SetValuesVisible(bool Value) { FValuesVisible = Value; }
    TAlphaColor ValuesColor() const { return FValuesColor; }
    void SetValuesColor(TAlphaColor Value) { FValuesColor = Value; }
    bool ValueAround() const { return FValueAround; }
    void SetValueAround(bool Value);
    bool FontSizeAuto() const { return FFontSizeAuto; }
    void SetFontSizeAuto(bool Value) { FFontSizeAuto = Value; }
    TFont *Font() const { return FFont; }
    void SetFont(TFont *Value) { FFont->Assign(Value); }
    TBrush *ScaleFill() const { return FScaleFill; }
    void SetScaleFill(TBrush *Value) { FScaleFill->Assign(Value); }
    TStrokeBrush *ScaleStroke() const { return FScaleStroke; }
    void SetScaleStroke(TStrokeBrush *Value) { FScaleStroke->Assign(Value); }
    TBrush *PointerFill() const { return FPointerFill; }
    void SetPointerFill(TBrush *Value) { FPointerFill->Assign(Value); }
    TStrokeBrush *PointerStroke() const { return FPointerStroke; }
    void SetPointerStroke(TStrokeBrush *Value) { FPointerStroke->Assign(Value); }

    // The scale shape and the pointer area, in the gauge's coordinates.
    const TPathData &ScalePathData() const { return *FScalePathData; }
    const TPathData &PointerPathData() const { return *FPointerPathData; }
    // Where Value lies, in pixels down from the top of the scale area (height less 2 x Offset);
    // 0 for an empty range or a scale area without height.
    double Level() const;

    TRectF PaintBoundsRect() const override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    void IDSetPopUp(float PosX, float PosY) override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    void IDAddOnReferangesOnObject(TFmxObject *Value) override;
    void IRSetErrotAlarmIfNil(TFmxObject *Value) override;
    void IRSetInfoAlarmIfNil(TFmxObject *) override {}
    void IRAfterRun() override;
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return FValue; }

    void Loaded() override;

protected:
    void Paint() override;
    void Resize() override;

private:
    // The minimum size, then (unless loading) the scale shape and the pointer area.
    void ResizeStep();
    void RebuildScale();
    void RebuildPointer();
    void OutlineChanged();
    void PaintScale(TCanvas &Canvas);

    TPathData *FScalePathData;
    TPathData *FPointerPathData;
    TFont *FFont;
    bool FValueAround = false;
    int FOffset = 5;
    TBrush *FPointerFill;
    TStrokeBrush *FPointerStroke;
    TBrush *FScaleFill;
    TStrokeBrush *FScaleStroke;
    TAlphaColor FValuesColor = 0;
    bool FValuesVisible = false;
    bool FHPointer = false;
    bool FVPointer = false;
    bool FScaleVisible = false;
    int FNoOfDivisions = 10;
    int FNoOfSubDivisions = 4;
    bool FFontSizeAuto = true;
    TDesignImplClass *FDsignImplObject = nullptr;
    bool FInOutlineChange = false;
};
