#pragma once
// TXLabel: the value label an engineer places on a scheme. A rectangle that draws the text of
// its Value, which value links, tags, logic and scripts write; it keeps that text in step with
// its name while the text is still the name (renaming "Label1" to "Label2"), and decides what a
// pasted copy shows (ValueAfterPaste). UI thread only.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "Shapes.h"
#include <QVariant>

class TFont;

class TXLabel : public TRectangle, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TSides Sides READ Sides WRITE SetSides)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(UiTypes::TCornerType CornerType READ CornerType WRITE SetCornerType)
    Q_PROPERTY(TCorners Corners READ Corners WRITE SetCorners)
    Q_PROPERTY(double XRadius READ XRadius WRITE SetXRadius)
    Q_PROPERTY(double YRadius READ YRadius WRITE SetYRadius)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(XDesign::TXLabeValuelAfterPaste ValueAfterPaste READ ValueAfterPaste WRITE SetValueAfterPaste)
    Q_PROPERTY(UiTypes::TTextAlign TextAlignH READ TextAlignH WRITE SetTextAlignH)
    Q_PROPERTY(UiTypes::TTextAlign TextAlignV READ TextAlignV WRITE SetTextAlignV)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
public:
    explicit TXLabel(TComponent *AOwner = nullptr);
    ~TXLabel() override;

    QVariant Value() const { return FValue; }
    // Shown as its text; a value with the text already shown changes nothing (no repaint).
    void SetValue(const QVariant &Value);
    TXLabeValuelAfterPaste ValueAfterPaste() const { return FValueAfterPaste; }
    void SetValueAfterPaste(TXLabeValuelAfterPaste Value) { FValueAfterPaste = Value; }
    TTextAlign TextAlignH() const { return FTextAlignH; }
    void SetTextAlignH(TTextAlign Value);
    TTextAlign TextAlignV() const { return FTextAlignV; }
    void SetTextAlignV(TTextAlign Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TAlphaColor FontColor() const { return FFontColor; }
    void SetFontColor(TAlphaColor Value);
    TFont *Font() const { return FFont; }
    // Copies Value's settings.
    void SetFont(TFont *Value);

    // How often a new value was taken (and the label repainted).
    int ShownChanges() const { return FShownChanges; }

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    // Value input, except under a parent that hides its children's link points.
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterNew() override;
    void IDDoAfterPaste() override;
    void IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter) override;
    // A property whose name ends with "Value" is edited in the text editor ("Label Value Editor").
    bool IDClickPropertyButton(const QString &Value) override;
    void IRAfterRun() override { SetCursor(crArrow); }
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return FValue; }

protected:
    void Paint() override;
    void AfterPaint() override;

private:
    TAlphaColor FFontColor = 0xFF000000;
    QString FOldValue;
    QVariant FValue;
    TFont *FFont;
    bool FWordWrap = false;
    TTextAlign FTextAlignV = TTextAlign::Center;
    TTextAlign FTextAlignH = TTextAlign::Center;
    TXLabeValuelAfterPaste FValueAfterPaste = TXLabeValuelAfterPaste::apValueName;
    int FShownChanges = 0;
    TDesignImplClass *FDsignImplObject = nullptr;
};
