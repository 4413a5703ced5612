#include "PathAnimation.h"
#include "Control.h"
#include "PathData.h"
#include <cmath>
#include <numbers>

// --- TSpline ---------------------------------------------------------------------------------

TSpline::TSpline(const QVector<TPointF> &Points) : m_points(Points), m_second(Points.size(), TPointF())
{
    const qsizetype n = m_points.size();
    if (n < 3)
        return;
    // Unit spacing: M[i-1] + 4 M[i] + M[i+1] = 6 (P[i+1] - 2 P[i] + P[i-1]) for the inner points,
    // M = 0 at both ends; solved forwards and back (the system is tridiagonal).
    QVector<double> upper(n, 0.0);
    QVector<TPointF> rhs(n, TPointF());
    for (qsizetype i = 1; i < n - 1; ++i) {
        const TPointF d = 6 * (m_points[i + 1] - 2 * m_points[i] + m_points[i - 1]);
        const double pivot = 4 - (i > 1 ? upper[i - 1] : 0.0);
        upper[i] = 1 / pivot;
        rhs[i] = (d - (i > 1 ? rhs[i - 1] : TPointF())) / pivot;
    }
    for (qsizetype i = n - 2; i >= 1; --i)
        m_second[i] = rhs[i] - upper[i] * m_second[i + 1];
}

TPointF TSpline::PointAt(double Parameter) const
{
    const qsizetype n = m_points.size();
    if (n == 0)
        return {};
    if (n == 1)
        return m_points.first();
    // The piece of the two points around Parameter; the end pieces also serve beyond the ends.
    const qsizetype i = std::clamp<qsizetype>(qsizetype(std::floor(Parameter)), 0, n - 2);
    const double u = Parameter - double(i);
    const double v = 1 - u;
    return v * m_points[i] + u * m_points[i + 1] + ((v * v * v - v) * m_second[i] + (u * u * u - u) * m_second[i + 1]) / 6;
}

// --- TePathAnimation -------------------------------------------------------------------------

TePathAnimation::TePathAnimation(TComponent *AOwner) : TeAnimation(AOwner), FPath(new TPathData(this)) {}

TePathAnimation::~TePathAnimation() = default;

void TePathAnimation::SetPath(TPathData *Value)
{
    FPath->Assign(Value);
}

void TePathAnimation::SetStartPoint()
{
    if (!FMovedObj)
        return;
    FObjectStartPoint = FMovedObj->Position()->Point() + TPointF(FOffsetX, FOffsetY);
}

void TePathAnimation::Start()
{
    FSpline.reset();
    // The figures one after another; a closed figure ends on its first point again.
    FPolygon.clear();
    for (const TPolygon &figure : FPath->FlattenToPolygons(0.25))
        FPolygon += figure;
    FSpline = std::make_unique<TSpline>(FPolygon);
    FMovedObj = qobject_cast<TControl *>(GetRefControl());
    if (FMovedObj && !FPath->IsEmpty())
        FStartPoint = FObjectStartPoint;
    TeAnimation::Start();
}

void TePathAnimation::ApplyProgress()
{
    if (FPolygon.isEmpty() || !FMovedObj || !FSpline)
        return;
    TPosition *position = FMovedObj->Position();
    const TPointF old = position->Point();
    const float t = NormalizedTime();
    const TPointF on = FSpline->PointAt(double(t) * double(FPolygon.size() - 1));
    position->SetX(FStartPoint.x() + on.x() + FOffsetX);
    position->SetY(FStartPoint.y() + on.y() + FOffsetY);
    if (!FRotate || t == 0 || t == 1)
        return;
    // Turned only by a move along both axes: a frame that moves along one axis alone (a
    // straight piece) keeps the angle the object has.
    const TPointF now = position->Point();
    const double dx = now.x() - old.x();
    const double dy = now.y() - old.y();
    if (dx == 0 || dy == 0)
        return;
    const double theta = std::acos(dy / std::hypot(dx, dy)) * 180 / std::numbers::pi;
    FMovedObj->SetRotationAngle((dx < 0 ? theta : -theta) + (Inverse() ? 180 : 0));
}
