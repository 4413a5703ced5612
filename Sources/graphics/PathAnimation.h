#pragma once
// TePathAnimation moves its reference object (Animation.h) along Path: the path is flattened into
// one polygon (its figures in order, curves within 0.25) when a run starts, and each frame places
// the object at the point of a spline through the polygon's points, at NormalizedTime x (points
// - 1) of the point index. The path's coordinates are added to a start point (0, 0 until
// SetStartPoint records one) and to OffsetX, OffsetY, in the coordinates of the object's parent.
// With Rotate the object turns in the direction of travel.
//
// Only a 2D control is moved; another reference object (a 3D object) is left where it is, and so
// is every object while the path has no points: the run goes on and fires its events. Eased times
// beyond 0 to 1 (the elastic and back curves) follow the spline's end pieces past their ends.
//
// UI thread only, as the engine.
#include "Animation.h"
#include "UiTypes.h"
#include "GuardedPtr.h"
#include <QVector>

class TPathData;

// A natural cubic spline through points over their index: at Parameter i it passes through point
// i, in x and in y apart; between two points it follows the cubic piece of the two, and before
// the first or after the last point the end pieces go on.
class TSpline
{
public:
    explicit TSpline(const QVector<TPointF> &Points);
    bool IsEmpty() const { return m_points.isEmpty(); }
    TPointF PointAt(double Parameter) const;

private:
    QVector<TPointF> m_points;
    // The second derivatives at the points; 0 at both ends.
    QVector<TPointF> m_second;
};

class TePathAnimation : public TeAnimation
{
    Q_OBJECT
    Q_PROPERTY(AnimationTypes::TAnimationType AnimationType READ AnimationType WRITE SetAnimationType)
    Q_PROPERTY(bool AutoReverse READ AutoReverse WRITE SetAutoReverse)
    Q_PROPERTY(double Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(double Duration READ Duration WRITE SetDuration)
    Q_PROPERTY(AnimationTypes::TInterpolationType Interpolation READ Interpolation WRITE SetInterpolation)
    Q_PROPERTY(bool Inverse READ Inverse WRITE SetInverse)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
    Q_PROPERTY(TPathData *Path READ Path WRITE SetPath)
    Q_PROPERTY(bool Rotate READ Rotate WRITE SetRotate)
    Q_PROPERTY(float OffsetX READ OffsetX WRITE SetOffsetX)
    Q_PROPERTY(float OffsetY READ OffsetY WRITE SetOffsetY)
public:
    explicit TePathAnimation(TComponent *AOwner = nullptr);
    ~TePathAnimation() override;

    TPathData *Path() const { return FPath; }
    // Copies Value's entries.
    void SetPath(TPathData *Value);
    bool Rotate() const { return FRotate; }
    void SetRotate(bool Value) { FRotate = Value; }
    float OffsetX() const { return FOffsetX; }
    void SetOffsetX(float Value) { FOffsetX = Value; }
    float OffsetY() const { return FOffsetY; }
    void SetOffsetY(float Value) { FOffsetY = Value; }

    // Records the moved object's position plus the offset as the origin of the following runs;
    // nothing before a run has taken its object.
    void SetStartPoint();
    // The polygon of the last Start.
    const QVector<TPointF> &Polygon() const { return FPolygon; }

    // Flattens the path, makes the spline, takes the moved object, then starts the run.
    void Start() override;

protected:
    void ApplyProgress() override;

private:
    TPathData *FPath;
    QVector<TPointF> FPolygon;
    TGuardedPtr<TControl> FMovedObj;
    TPointF FObjectStartPoint;
    TPointF FStartPoint;
    bool FRotate = false;
    std::unique_ptr<TSpline> FSpline;
    float FOffsetX = 0;
    float FOffsetY = 0;
};
