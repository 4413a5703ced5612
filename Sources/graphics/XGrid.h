#pragma once
// TXGrid: a rectangle ruled with grid lines, a vertical and a horizontal line every
// GridFrequency units from the top-left corner; every GridMarks-th line (the first included) is a
// major line, drawn black, the others thin and grey. A frequency of zero or less draws no lines,
// and a direction that would take more than MaxGridLines lines draws none; GridMarks of zero or
// less makes every line minor. UI thread only.
#include "ShapeDesign.h"
#include "Shapes.h"

class TXGrid : public TRectangle, public TXGraphicsDesign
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
    Q_PROPERTY(float GridMarks READ GridMarks WRITE SetGridMarks)
    Q_PROPERTY(float GridFrequency READ GridFrequency WRITE SetGridFrequency)
public:
    static constexpr int MaxGridLines = 10000;

    explicit TXGrid(TComponent *AOwner = nullptr);

    float GridMarks() const { return FMarks; }
    void SetGridMarks(float Value);
    float GridFrequency() const { return FFrequency; }
    void SetGridFrequency(float Value);

    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }

protected:
    void Paint() override;

private:
    // Lines at i x GridFrequency for i from 0 while below Extent; Draw gets the position and
    // whether the line is major.
    template <typename F>
    void ForEachLine(double Extent, F &&Draw) const;

    float FMarks = 20;
    float FFrequency = 10;
};
