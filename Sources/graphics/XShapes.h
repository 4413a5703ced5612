#pragma once
// The basic shapes of a scheme: rectangle, circle, line, ellipse, pie, arc and callout rectangle.
// Each is the framework shape of the same kind with the design-object layer on top: its design
// data and inspector rows, the look of a new object placed from the palette (IDDoAfterNew) and its
// run-start step (the arrow cursor; the arc keeps the designer's cursor). Everything they show is
// set through the shapes' published properties; they have no value of their own.
//
// The circle stays square: every change of size takes the smaller side for both. While it is
// being read from a project text the rule waits, and Loaded applies it once, so the size lines of
// a stored circle are read as they were written.
//
// UI thread only.
#include "ShapeDesign.h"
#include "Shapes.h"

class TXRectangle : public TRectangle, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(double XRadius READ XRadius WRITE SetXRadius)
    Q_PROPERTY(double YRadius READ YRadius WRITE SetYRadius)
    Q_PROPERTY(TCorners Corners READ Corners WRITE SetCorners)
    Q_PROPERTY(UiTypes::TCornerType CornerType READ CornerType WRITE SetCornerType)
    Q_PROPERTY(TSides Sides READ Sides WRITE SetSides)
public:
    explicit TXRectangle(TComponent *AOwner = nullptr);

    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    void IDDoAfterNew() override;
    void IRAfterRun() override;
};

class TXCircle : public TCircle, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
public:
    explicit TXCircle(TComponent *AOwner = nullptr);

    // The smaller side of Value becomes both sides.
    void SetBoundsRect(const TRectF &Value) override;
    void Loaded() override;

    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtProportional}; }
    void IDDoAfterNew() override;
    void IRAfterRun() override;

protected:
    void Resize() override;

private:
    void MakeSquare();
};

class TXLine : public TLine, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(UiTypes::TLineType LineType READ LineType WRITE SetLineType)
public:
    explicit TXLine(TComponent *AOwner = nullptr);

    void IDDoAfterNew() override;
    void IRAfterRun() override;
};

class TXEllipse : public TEllipse, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
public:
    explicit TXEllipse(TComponent *AOwner = nullptr);

    void IDDoAfterNew() override;
    void IRAfterRun() override;
};

class TXPie : public TPie, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(double StartAngle READ StartAngle WRITE SetStartAngle)
    Q_PROPERTY(double EndAngle READ EndAngle WRITE SetEndAngle)
public:
    explicit TXPie(TComponent *AOwner = nullptr);

    void IDDoAfterNew() override;
    void IRAfterRun() override;
};

class TXArc : public TArc, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(double StartAngle READ StartAngle WRITE SetStartAngle)
    Q_PROPERTY(double EndAngle READ EndAngle WRITE SetEndAngle)
public:
    explicit TXArc(TComponent *AOwner = nullptr);

    void IDDoAfterNew() override;
};

// A callout rectangle that can hide itself while the scheme runs (RunVisible).
class TXCalloutRect : public TCalloutRectangle, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(UiTypes::TAlignLayout Align READ Align WRITE SetAlign)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(TPosition *RotationCenter READ RotationCenter WRITE SetRotationCenter)
    Q_PROPERTY(TPosition *Scale READ Scale WRITE SetScale)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(TBounds *Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(double XRadius READ XRadius WRITE SetXRadius)
    Q_PROPERTY(double YRadius READ YRadius WRITE SetYRadius)
    Q_PROPERTY(TCorners Corners READ Corners WRITE SetCorners)
    Q_PROPERTY(UiTypes::TCornerType CornerType READ CornerType WRITE SetCornerType)
    Q_PROPERTY(TSides Sides READ Sides WRITE SetSides)
    Q_PROPERTY(double CalloutWidth READ CalloutWidth WRITE SetCalloutWidth)
    Q_PROPERTY(double CalloutLength READ CalloutLength WRITE SetCalloutLength)
    Q_PROPERTY(UiTypes::TCalloutPosition CalloutPosition READ CalloutPosition WRITE SetCalloutPosition)
    Q_PROPERTY(double CalloutOffset READ CalloutOffset WRITE SetCalloutOffset)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
public:
    explicit TXCalloutRect(TComponent *AOwner = nullptr);

    bool RunVisible() const { return FRunVisible; }
    void SetRunVisible(bool Value) { FRunVisible = Value; }

    void IDDoAfterNew() override;
    void IRAfterRun() override;

private:
    bool FRunVisible = true;
};
