#pragma once
// TXArrow: a straight arrow between two points of a scheme. The arrow object is a small circle
// that marks the start; its child TXInPoint, a node like the path nodes, marks the end. An inner
// path (never stored) holds the drawing: a body bar and heads at the chosen ends, laid along the
// line from the start circle's centre to the end node's centre and coloured with copies of the
// arrow's Fill and Stroke.
//
// The drawing is rebuilt whenever one of its inputs changes (the end node's position or size, the
// arrow's size, LineWidth, HeadLength, HeadWidth, HeadType, Fill, Stroke) and after loading, so an
// end node moved by the designer, a value link, an animation or a script drags the arrow along.
// An end node on the start centre leaves the drawing as it was.
//
// The end node is owned by the arrow's owner (the scheme) and stored as the arrow's child; an
// arrow read from a text finds it when it is added (DoAddObject). Only the start circle's square
// takes hits. At run time the end node is not drawn, nor the start circle without
// RunNodeVisible. UI thread only.
#include "DesignTypes.h"
#include "PathShape.h"
#include "ShapeDesign.h"
#include "XPointTest.h"
#include "GuardedPtr.h"
#include <memory>

class TXInPoint;

class TXArrow : public TCircle, public TXGraphicsDesign
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(float LineWidth READ LineWidth WRITE SetLineWidth)
    Q_PROPERTY(float HeadLength READ HeadLength WRITE SetHeadLength)
    Q_PROPERTY(float HeadWidth READ HeadWidth WRITE SetHeadWidth)
    Q_PROPERTY(XDesign::TXHeadType HeadType READ HeadType WRITE SetHeadType)
    Q_PROPERTY(bool RunVisible READ RunVisible WRITE SetRunVisible)
    Q_PROPERTY(bool RunNodeVisible READ RunNodeVisible WRITE SetRunNodeVisible)
    // The circle's properties it publishes again.
    Q_PROPERTY(TBrush *Fill READ Fill WRITE SetFill)
    Q_PROPERTY(TStrokeBrush *Stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TControlSize *Size READ Size WRITE SetSize)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(double RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(double Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
    Q_PROPERTY(bool ClipChildren READ ClipChildren WRITE SetClipChildren)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
public:
    explicit TXArrow(TComponent *AOwner = nullptr);
    ~TXArrow() override;

    float LineWidth() const { return FLineWidth; }
    void SetLineWidth(float Value);
    float HeadLength() const { return FHeadLength; }
    void SetHeadLength(float Value);
    float HeadWidth() const { return FHeadWidth; }
    // Takes only a width larger than LineWidth.
    void SetHeadWidth(float Value);
    TXHeadType HeadType() const { return FHeadType; }
    void SetHeadType(TXHeadType Value);
    bool RunVisible() const { return FRunVisible; }
    void SetRunVisible(bool Value) { FRunVisible = Value; }
    bool RunNodeVisible() const { return FRunNodeVisible; }
    void SetRunNodeVisible(bool Value);

    TXInPoint *EndPoint() const { return FEndPoint; }
    TPath *ArrowPath() const { return FArrowPath.get(); }
    // Rebuilds the inner path from the start (X1, Y1) to the end (X2, Y2), local coordinates.
    void UpdateArrow(double X1, double Y1, double X2, double Y2);
    // The same from the start circle's centre to the end node's centre; nothing without an end.
    void RefreshArrow();

    TRectF PaintBoundsRect() const override;
    bool PointInObject(double X, double Y) const override;
    void Loaded() override;

    TXClassTypes IDGetClassType() override { return {TXClassType::ctComponent}; }
    TPelmarkTypes IDGetDesignType() override { return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate}; }
    void IDDoAfterNew() override;
    void IRAfterRun() override;

protected:
    void Paint() override;
    void Resize() override;
    void FillChanged() override;
    void StrokeChanged() override;
    void DoAddObject(TFmxObject *AObject) override;
    void DoRemoveObject(TFmxObject *AObject) override;

private:
    void SetEndPoint(TXInPoint *Value);
    std::unique_ptr<TPath> FArrowPath;
    TGuardedPtr<TXInPoint> FEndPoint;
    float FLineWidth = 2;
    float FHeadLength = 20;
    float FHeadWidth = 10;
    TXHeadType FHeadType = TXHeadType::arHeadEnd;
    bool FRunVisible = true;
    bool FRunNodeVisible = true;
};

// The end node of an arrow.
class TXInPoint : public TXPoint
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
public:
    explicit TXInPoint(TComponent *AOwner = nullptr);
    ~TXInPoint() override;

    // Whether the node is drawn (not while its arrow runs).
    bool Painted() const { return FPaint; }
    void SetPainted(bool Value);

    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject.get(); }
    TPelmarkTypes IDGetDesignType() override;
    void IDDoAfterMove() override;

protected:
    void Paint() override;

private:
    bool FPaint = true;
    std::unique_ptr<TDesignImplClass> FDsignImplObject;
};
