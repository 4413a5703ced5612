#pragma once
// TXGaugeC: the dial instrument. A scale of numbered divisions and sub-divisions along an arc
// from FromAngle (ValueMin) to ToAngle (ValueMax), a unit text, a needle at Value and a centre
// cap, over the circle's own fill and stroke. Angles are degrees from the x axis, clockwise on
// the screen.
//
// A value written from outside (links, tags, logic, scripts, IRSetLinkToValue) is read as a
// number, clamped to the range and repainted; values that do not read or lie outside the range
// are reported (OperatorValue.h). The gauge is an indicator: it runs no links of its own.
//
// ValueMax and ValueMin are declared before Value, so a project text sets the range before the
// value and a stored value inside the stored range survives a reload. UI thread only.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Font.h"
#include "GaugeValue.h"
#include "Shapes.h"
#include "XLangEvent.h"
#include <QImage>
#include <memory>

class TBlinkHint;
class TXAlarm;
Q_MOC_INCLUDE("XAlarm.h")

class TXGaugeC : public TCircle, public TDesignInterfaceForwarder, public TGaugeValue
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
    Q_PROPERTY(TBounds *Padding READ Padding WRITE SetPadding)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(double ValueMax READ ValueMax WRITE SetValueMax)
    Q_PROPERTY(double ValueMin READ ValueMin WRITE SetValueMin)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(float FromAngle READ FromAngle WRITE SetFromAngle)
    Q_PROPERTY(float ToAngle READ ToAngle WRITE SetToAngle)
    Q_PROPERTY(int noOfDivisions READ NoOfDivisions WRITE SetNoOfDivisions)
    Q_PROPERTY(int noOfSubDivisions READ NoOfSubDivisions WRITE SetNoOfSubDivisions)
    Q_PROPERTY(QString ValueUnit READ ValueUnit WRITE SetValueUnit)
    Q_PROPERTY(bool ScaleVisible READ ScaleVisible WRITE SetScaleVisible)
    Q_PROPERTY(bool ValuesVisible READ ValuesVisible WRITE SetValuesVisible)
    Q_PROPERTY(quint32 ValuesColor READ ValuesColor WRITE SetValuesColor)
    Q_PROPERTY(bool ValueAround READ ValueAround WRITE SetValueAround)
    Q_PROPERTY(bool FontSizeAuto READ FontSizeAuto WRITE SetFontSizeAuto)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TBrush *CenterFill READ CenterFill WRITE SetCenterFill)
    Q_PROPERTY(TStrokeBrush *CenterStroke READ CenterStroke WRITE SetCenterStroke)
    Q_PROPERTY(TXAlarm *AlarmError READ AlarmError WRITE SetAlarmError)
    Q_PROPERTY(TXLangEvent OnRangeError READ OnRangeError WRITE SetOnRangeError STORED false)
    Q_PROPERTY(TPosition *position READ Position WRITE SetPosition)
public:
    explicit TXGaugeC(TComponent *AOwner = nullptr);
    ~TXGaugeC() override;

    void SetValue(const QVariant &AValue) override;
    void SetValueMax(double Value);
    void SetValueMin(double Value);
    float FromAngle() const { return FFromAngle; }
    void SetFromAngle(float Value);
    float ToAngle() const { return FToAngle; }
    void SetToAngle(float Value);
    int NoOfDivisions() const { return FNoOfDivisions; }
    void SetNoOfDivisions(int Value);
    int NoOfSubDivisions() const { return FNoOfSubDivisions; }
    void SetNoOfSubDivisions(int Value);
    QString ValueUnit() const { return FValueUnit; }
    void SetValueUnit(const QString &Value);
    bool ScaleVisible() const { return FScaleVisible; }
    void SetScaleVisible(bool Value);
    bool ValuesVisible() const { return FValuesVisible; }
    void SetValuesVisible(bool Value);
    TAlphaColor ValuesColor() const { return FValuesColor; }
    void SetValuesColor(TAlphaColor Value);
    bool ValueAround() const { return FValueAround; }
    void SetValueAround(bool Value);
    bool FontSizeAuto() const { return FFontSizeAuto; }
    void SetFontSizeAuto(bool Value);
    TFont *Font() const { return FFont; }
    void SetFont(TFont *Value) { FFont->Assign(Value); }
    TBrush *CenterFill() const { return FCenterFill; }
    void SetCenterFill(TBrush *Value);
    TStrokeBrush *CenterStroke() const { return FCenterStroke; }
    void SetCenterStroke(TStrokeBrush *Value);

    // The needle's angle in degrees for the current value; FromAngle when the range is empty.
    double NeedleAngle() const;
    // How often this gauge has made the picture of its dial (everything but needle and cap) and
    // of its cap. Gauges of one look at one size share them: the first makes them.
    int DialPictures() const { return FDialPictures; }
    int CapPictures() const { return FCapPictures; }
    // Off: every gauge draws its dial in place each paint, as on devices that take no pictures
    // (to compare the two). On by default.
    static void SetDialPictures(bool Enabled);

    void SetBoundsRect(const TRectF &Value) override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;
    void IDDoAfterNew() override;
    // The designer's context menu: the child classes the allowed-children map gives the gauge.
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
    void FillChanged() override;
    void StrokeChanged() override;

private:
    // What the dial's picture depends on besides the brushes and the font (FLookRevision).
    struct TDialKey
    {
        int Width = 0, Height = 0;
        double ScaleX = 0, ScaleY = 0, PhaseX = 0, PhaseY = 0, Opacity = 0;
        double ValueMin = 0, ValueMax = 0;
        float FromAngle = 0, ToAngle = 0;
        int Divisions = 0, SubDivisions = 0;
        QString Unit;
        bool ScaleVisible = false, ValuesVisible = false, ValueAround = false, FontSizeAuto = false;
        TAlphaColor ValuesColor = 0;
        quint64 Look = 0;
        bool operator==(const TDialKey &) const = default;
    };
    // The circle, the scale with its labels and the unit.
    void PaintDial(TCanvas &Canvas);
    // Blits the dial's picture, draws the needle and blits the cap's, each picture made anew when
    // what it shows changed; false where the device or transform asks for direct drawing
    // (rotation, shear, another paint engine, a group opacity).
    bool PaintFromPictures(TCanvas &Canvas, const QPointF &C, double W);
    void LookChanged();
    void PaintScale(TCanvas &Canvas, const QPointF &C, double W);
    void PaintNeedle(TCanvas &Canvas, const QPointF &C, double W);
    void PaintCenterCap(TCanvas &Canvas, const QPointF &C, double W);

    TFont *FFont;
    bool FValueAround = false;
    bool FFontSizeAuto = true;
    TDesignImplClass *FDsignImplObject;
    bool FScaleVisible = true;
    TAlphaColor FValuesColor = 0;
    TBrush *FCenterFill;
    TStrokeBrush *FCenterStroke;
    bool FValuesVisible = false;
    float FToAngle = 0;
    float FFromAngle = 0;
    int FNoOfDivisions = 0;
    int FNoOfSubDivisions = 0;
    QString FValueUnit;
    std::shared_ptr<const QImage> FDial;
    TDialKey FDialKey;
    std::shared_ptr<const QImage> FCap;
    TDialKey FCapKey;
    quint64 FLookRevision = 0;
    quint64 FCapRevision = 0;
    int FDialPictures = 0;
    int FCapPictures = 0;
};
