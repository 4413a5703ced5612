/*
 * Builds, transforms and queries vector paths, together with the matrix arithmetic they need. A
 * path is one flat list of tagged points: the drawing methods append to it, shapes are composed
 * from moves, lines and cubic curves, and a curve takes three consecutive entries. Curves stay
 * curves until Flatten rewrites the list as lines or FlattenToPolygon samples them into a separate
 * polygon, on which the visibility tests run. The last MoveTo is remembered as the figure's start,
 * so it has to come before the lines that ClosePath is to close.
 */
#include "pdfGraphicsPath.h"
#include "Exception.h"
#include "Rounding.h"
#include <cmath>

namespace {
constexpr double kDegToRad = 0.017453292519943295;
// Handle length, as a fraction of the radius, with which one cubic curve approximates a quarter
// circle: 4/3 * (sqrt(2) - 1).
constexpr float kEllipseK = 0.5522847771644592f;
// Lower bound for the divisor in CurveSteps, so that a zero, negative or tiny flatness cannot
// divide by zero or ask for a huge number of points.
constexpr float kMinFlatness = 0.05f;

float Dist(const TPointF &A, const TPointF &B) { return float(std::hypot(B.x() - A.x(), B.y() - A.y())); }
} // namespace

// --- matrix ---

TpdfGraphicsVector TpdfGraphicsMatrix::M(int Row) const
{
    switch (Row) {
    case 0: return {m11, m12, m13};
    case 1: return {m21, m22, m23};
    default: return {m31, m32, m33};
    }
}

TpdfGraphicsMatrix TpdfGraphicsMatrix::Identity()
{
    TpdfGraphicsMatrix m;
    m.m11 = m.m22 = m.m33 = 1;
    return m;
}

// The angle is in radians, whereas AddArc takes degrees. The point (1, 0) goes to (cos, sin), so a
// positive angle turns the x axis towards the y axis, which looks clockwise where y grows
// downwards.
TpdfGraphicsMatrix TpdfGraphicsMatrix::CreateRotation(float AAngle)
{
    TpdfGraphicsMatrix m = Identity();
    m.m11 = std::cos(AAngle);
    m.m12 = std::sin(AAngle);
    m.m21 = -std::sin(AAngle);
    m.m22 = std::cos(AAngle);
    return m;
}

TpdfGraphicsMatrix TpdfGraphicsMatrix::CreateScaling(float AScaleX, float AScaleY)
{
    TpdfGraphicsMatrix m = Identity();
    m.m11 = AScaleX;
    m.m22 = AScaleY;
    return m;
}

TpdfGraphicsMatrix TpdfGraphicsMatrix::CreateTranslation(float ADeltaX, float ADeltaY)
{
    TpdfGraphicsMatrix m = Identity();
    m.m31 = ADeltaX;
    m.m32 = ADeltaY;
    return m;
}

float TpdfGraphicsMatrix::Determinant() const
{
    return m11 * (m22 * m33 - m32 * m23) - m12 * (m21 * m33 - m31 * m23) + m13 * (m21 * m32 - m31 * m22);
}

// The cofactors are stored already transposed, so Inverse has nothing left to do but scale them by
// 1 / determinant.
TpdfGraphicsMatrix TpdfGraphicsMatrix::Adjoint() const
{
    TpdfGraphicsMatrix r;
    r.m11 = m22 * m33 - m23 * m32;
    r.m12 = -(m12 * m33 - m13 * m32);
    r.m13 = m12 * m23 - m13 * m22;
    r.m21 = -(m21 * m33 - m23 * m31);
    r.m22 = m11 * m33 - m13 * m31;
    r.m23 = -(m11 * m23 - m13 * m21);
    r.m31 = m21 * m32 - m22 * m31;
    r.m32 = -(m11 * m32 - m12 * m31);
    r.m33 = m11 * m22 - m12 * m21;
    return r;
}

TpdfGraphicsMatrix TpdfGraphicsMatrix::Inverse() const
{
    const float det = Determinant();
    // A matrix that flattens the plane has no inverse; the caller gets the identity without any
    // error. Otherwise, scaling by 2 and 4 has determinant 8 and the adjoint diagonal 4, 2, 8,
    // which gives 0.5, 0.25, 1.
    if (std::abs(det) < 1e-40f)
        return Identity();
    const float f = 1 / det;
    TpdfGraphicsMatrix r = Adjoint();
    for (float *v : {&r.m11, &r.m12, &r.m13, &r.m21, &r.m22, &r.m23, &r.m31, &r.m32, &r.m33})
        *v *= f;
    return r;
}

// QTransform uses row vectors too, with the translation in its third row, so the cells carry over
// without transposing.
QTransform TpdfGraphicsMatrix::ToTransform() const { return QTransform(m11, m12, m13, m21, m22, m23, m31, m32, m33); }

TpdfGraphicsMatrix TpdfGraphicsMatrix::FromTransform(const QTransform &T)
{
    TpdfGraphicsMatrix m;
    m.m11 = float(T.m11()), m.m12 = float(T.m12()), m.m13 = float(T.m13());
    m.m21 = float(T.m21()), m.m22 = float(T.m22()), m.m23 = float(T.m23());
    m.m31 = float(T.m31()), m.m32 = float(T.m32()), m.m33 = float(T.m33());
    return m;
}

// The product applies A first and B second. Scaling by 2 times a translation by (10, 0) sends (1,
// 0) to (12, 0); in the opposite order it ends at (22, 0).
TpdfGraphicsMatrix operator*(const TpdfGraphicsMatrix &A, const TpdfGraphicsMatrix &B)
{
    TpdfGraphicsMatrix r;
    r.m11 = A.m11 * B.m11 + A.m12 * B.m21 + A.m13 * B.m31;
    r.m12 = A.m11 * B.m12 + A.m12 * B.m22 + A.m13 * B.m32;
    r.m13 = A.m11 * B.m13 + A.m12 * B.m23 + A.m13 * B.m33;
    r.m21 = A.m21 * B.m11 + A.m22 * B.m21 + A.m23 * B.m31;
    r.m22 = A.m21 * B.m12 + A.m22 * B.m22 + A.m23 * B.m32;
    r.m23 = A.m21 * B.m13 + A.m22 * B.m23 + A.m23 * B.m33;
    r.m31 = A.m31 * B.m11 + A.m32 * B.m21 + A.m33 * B.m31;
    r.m32 = A.m31 * B.m12 + A.m32 * B.m22 + A.m33 * B.m32;
    r.m33 = A.m31 * B.m13 + A.m32 * B.m23 + A.m33 * B.m33;
    return r;
}

// The point is taken as the row (x, y, 1) and the third column is ignored: there is no perspective
// division, so the result is right for affine matrices.
TPointF operator*(const TPointF &P, const TpdfGraphicsMatrix &M)
{
    return TPointF(P.x() * M.m11 + P.y() * M.m21 + M.m31, P.x() * M.m12 + P.y() * M.m22 + M.m32);
}

TpdfGraphicsMatrix GraphicsIdentityMatrix() { return TpdfGraphicsMatrix::Identity(); }

TPointF GraphicsTransformPoint(const TPointF &P, const TpdfGraphicsMatrix &M) { return P * M; }

// --- path ---

TpdfGraphicsPath::TpdfGraphicsPath(QObject *Owner) : TPersistent(Owner) {}

void TpdfGraphicsPath::Assign(const TPersistent *Source)
{
    if (auto *path = qobject_cast<const TpdfGraphicsPath *>(Source)) {
        m_points = path->m_points;
        return;
    }
    TPersistent::Assign(Source);
}

void TpdfGraphicsPath::MoveTo(const TPointF &P)
{
    m_points.append({TpdfGraphicsPathPointKind::gppMoveTo, false, P});
    // ClosePath goes back to this point, and LineTo compares its end with it to recognise a figure
    // closed by an ordinary line.
    m_start = P;
}

void TpdfGraphicsPath::LineTo(const TPointF &P)
{
    m_points.append({TpdfGraphicsPathPointKind::gppLineTo, false, P});
    if (P == m_start)
        Clippable = true;
}

void TpdfGraphicsPath::CurveTo(const TPointF &ControlPoint1, const TPointF &ControlPoint2, const TPointF &EndPoint)
{
    // Control, control, end, all of the same kind: the flattening methods read the three as a
    // group and skip the other two, so they must stay adjacent and in this order.
    m_points.append({TpdfGraphicsPathPointKind::gppCurveTo, false, ControlPoint1});
    m_points.append({TpdfGraphicsPathPointKind::gppCurveTo, false, ControlPoint2});
    m_points.append({TpdfGraphicsPathPointKind::gppCurveTo, false, EndPoint});
}

void TpdfGraphicsPath::QuadCurveTo(const TPointF &ControlPoint, const TPointF &EndPoint)
{
    const TPointF l = LastPoint();
    // Raises the quadratic curve to an identical cubic by moving each end two thirds of the way to
    // the control point. From (0, 0) with control (3, 3) and end (6, 0) the handles are (2, 2) and
    // (4, 2). On an empty path the start counts as (0, 0).
    CurveTo(l / 3 + 2 * ControlPoint / 3, 2 * ControlPoint / 3 + EndPoint / 3, EndPoint);
}

void TpdfGraphicsPath::SmoothCurveTo(const TPointF &ControlPoint2, const TPointF &EndPoint)
{
    TPointF first = ControlPoint2;
    if (Count() >= 3) {
        const TPointF l = m_points.last().Point;
        const TPointF q = m_points.at(Count() - 2).Point;
        // Mirrors the point before the last one through the last, so the tangent continues across
        // the joint: with (8, 3) followed by (10, 0) the new handle is (12, -3). With fewer than
        // three points there is nothing to mirror and ControlPoint2 serves as both handles.
        first = 2 * l - q;
    }
    CurveTo(first, ControlPoint2, EndPoint);
}

void TpdfGraphicsPath::ClosePath()
{
    // The start point is stored with the close entry, so LastPoint reports the figure's start
    // right after closing.
    m_points.append({TpdfGraphicsPathPointKind::gppClose, false, m_start});
    Clippable = true;
}

void TpdfGraphicsPath::AddLine(const TPointF &StartPoint, const TPointF &EndPoint)
{
    // On a path that already has points the line is joined to them by a connecting segment instead
    // of opening a new figure.
    if (Count() > 0)
        LineTo(StartPoint);
    else
        MoveTo(StartPoint);
    LineTo(EndPoint);
}

void TpdfGraphicsPath::AddRectangle(const TRectF &ARect)
{
    MoveTo(ARect.topLeft());
    LineTo(ARect.topRight());
    LineTo(ARect.bottomRight());
    LineTo(ARect.bottomLeft());
    ClosePath();
    Clippable = true;
}

void TpdfGraphicsPath::AddEllipse(const TRectF &ARect)
{
    const double l = ARect.left(), t = ARect.top(), r = ARect.right(), b = ARect.bottom();
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    const double k = kEllipseK;
    // Starts at the middle of the left side and runs by way of the top, right and bottom back to
    // it. For a rectangle from (0, 0) to (20, 10) the first handle is at (0, 5 - 0.5523 * 5),
    // about (0, 2.24).
    MoveTo(TPointF(l, cy));
    CurveTo(TPointF(l, cy - k * ry), TPointF(cx - k * rx, t), TPointF(cx, t));
    CurveTo(TPointF(cx + k * rx, t), TPointF(r, cy - k * ry), TPointF(r, cy));
    CurveTo(TPointF(r, cy + k * ry), TPointF(cx + k * rx, b), TPointF(cx, b));
    CurveTo(TPointF(cx - k * rx, b), TPointF(l, cy + k * ry), TPointF(l, cy));
    // CurveTo does not set this flag, and no close entry is added, so it has to be set here.
    Clippable = true;
}

void TpdfGraphicsPath::AddPolygon(const TpdfGraphicsPathPolygon &APolygon)
{
    for (const TPointF &p : APolygon)
        LineTo(p);
}

void TpdfGraphicsPath::AddPath(const TpdfGraphicsPath &APath) { m_points.append(APath.m_points); }

// Splits the arc into pieces of about a quarter turn at most, one cubic curve for each. Angles are
// in degrees, a negative sweep runs backwards, and a sweep beyond a full turn is cut to one. A
// sweep of practically zero adds nothing, not even a starting point.
void TpdfGraphicsPath::AddArc(const TPointF &Center, const TPointF &Radius, float StartAngle, float SweepAngle)
{
    constexpr double twoPi = 2 * M_PI;
    constexpr double maxSweep = double(float(twoPi)); // the bounds as 32-bit floats
    double s = StartAngle * kDegToRad;
    s -= std::trunc(s / twoPi) * twoPi;
    const double w = std::clamp(SweepAngle * kDegToRad, -maxSweep, maxSweep);
    if (std::abs(w) < 1e-10)
        return;
    const double quarter = w < 0 ? -M_PI / 2 : M_PI / 2;
    // Turns a unit circle point by the angle first and stretches it by the radii afterwards, so
    // with unequal radii the angles are those of the circle before stretching.
    auto onEllipse = [&](double x, double y, double angle) {
        return TPointF(Center.x() + Radius.x() * (x * std::cos(angle) - y * std::sin(angle)),
                       Center.y() + Radius.y() * (x * std::sin(angle) + y * std::cos(angle)));
    };
    double covered = 0;
    bool first = true;
    bool last = false;
    while (!last) {
        double piece;
        // A full quarter as long as it ends more than 0.01 short of the sweep.
        if (w > 0 ? covered + quarter < w - 0.01 : covered + quarter > w + 0.01) {
            // A sweep of 200 degrees gives pieces of 90, 90 and 20. One of 90.3 degrees exceeds
            // the quarter by only about 0.005 radians, so it becomes a single piece rather than a
            // quarter and a sliver.
            piece = quarter;
        } else {
            piece = w - covered;
            last = true;
        }
        const double phi = s + covered;
        // The piece is built symmetrically about the x axis, from -h to h, and then turned into
        // place by rot. The handles lie on the end tangents at a distance u / n; for a quarter
        // turn c = n = 0.7071 and u = 0.3905, giving 0.5523, the same ratio as kEllipseK.
        const double h = piece / 2, c = std::cos(h), n = std::sin(h);
        const double u = (1 - c) * 4 / 3;
        const double n2 = n - u * c / n;
        const double rot = phi + h;
        const TPointF p0 = onEllipse(c, -n, rot), p1 = onEllipse(c + u, -n2, rot), p2 = onEllipse(c + u, n2, rot),
                      p3 = onEllipse(c, n, rot);
        if (first) {
            if (Count() > 0)
                LineTo(p0);
            else
                MoveTo(p0);
            first = false;
        }
        CurveTo(p1, p2, p3);
        covered += piece;
    }
}

void TpdfGraphicsPath::ApplyMatrix(const TpdfGraphicsMatrix &AMatrix)
{
    for (TpdfGraphicsPathPoint &p : m_points)
        if (p.Kind != TpdfGraphicsPathPointKind::gppClose)
            p.Point = p.Point * AMatrix;
}

TpdfGraphicsPathPoint TpdfGraphicsPath::GetPoint(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return m_points.at(AIndex);
}

TPointF TpdfGraphicsPath::LastPoint() const { return m_points.isEmpty() ? TPointF(0, 0) : m_points.last().Point; }

TRectF TpdfGraphicsPath::GetBounds() const
{
    // Control points count as well, so the box encloses a curve but may be larger than it.
    if (m_points.isEmpty())
        return TRectF(0, 0, 0, 0);
    double l = 65535, t = 65535, r = -65535, b = -65535;
    for (const TpdfGraphicsPathPoint &p : m_points) {
        if (p.Kind == TpdfGraphicsPathPointKind::gppClose)
            continue;
        l = std::min(l, p.Point.x());
        r = std::max(r, p.Point.x());
        t = std::min(t, p.Point.y());
        b = std::max(b, p.Point.y());
    }
    // Keeps the box from having no width or height: a level line at y = 5 gets the bottom 5.001.
    if (std::abs(r - l) <= 0.001)
        r = l + 0.001;
    if (std::abs(b - t) <= 0.001)
        b = t + 0.001;
    return TRectF(QPointF(l, t), QPointF(r, b));
}

bool TpdfGraphicsPath::IsPointVisible(const TPointF &P) const
{
    TpdfGraphicsPathPolygon polygon;
    FlattenToPolygon(polygon, 0.25f);
    return PolygonContainsPoint(P, polygon);
}

bool TpdfGraphicsPath::IsRectVisible(const TRectF &R) const
{
    TpdfGraphicsPathPolygon polygon;
    FlattenToPolygon(polygon, 0.25f);
    return PolygonHasVertexInRect(polygon, R);
}

TPointF TpdfGraphicsPath::PointOnBezier(const TPointF &StartPoint, float AX, float BX, float CX, float AY, float BY,
                                        float CY, float T)
{
    const float t2 = T * T;
    const float t3 = t2 * T;
    return TPointF(AX * t3 + BX * t2 + CX * T + float(StartPoint.x()), AY * t3 + BY * t2 + CY * T + float(StartPoint.y()));
}

TpdfGraphicsPathPolygon TpdfGraphicsPath::CreateBezier(const TpdfGraphicsPathCubicBezier &Bezier, int PointCount)
{
    TpdfGraphicsPathPolygon result;
    if (PointCount <= 0)
        return result;
    if (PointCount == 1)
        return {Bezier[0]};
    // Coefficients of the curve as a cubic polynomial in t, worked out once for all samples; the
    // start point is the constant term.
    const float cx = float(3 * (Bezier[1].x() - Bezier[0].x()));
    const float bx = float(3 * (Bezier[2].x() - Bezier[1].x())) - cx;
    const float ax = float(Bezier[3].x() - Bezier[0].x()) - cx - bx;
    const float cy = float(3 * (Bezier[1].y() - Bezier[0].y()));
    const float by = float(3 * (Bezier[2].y() - Bezier[1].y())) - cy;
    const float ay = float(Bezier[3].y() - Bezier[0].y()) - cy - by;
    // Both ends are included, so 5 points lie at t = 0, 0.25, 0.5, 0.75 and 1. The case of one
    // point is handled above because it would divide by zero here.
    const float step = 1.0f / float(PointCount - 1);
    float t = 0;
    result.reserve(PointCount);
    for (int i = 0; i < PointCount; ++i) {
        result.append(PointOnBezier(Bezier[0], ax, bx, cx, ay, by, cy, t));
        t += step;
    }
    return result;
}

int TpdfGraphicsPath::CurveSteps(const TpdfGraphicsPathCubicBezier &Bezier, float Flatness)
{
    const TpdfGraphicsPathPolygon samples = CreateBezier(Bezier, 6);
    float length = 0;
    for (int i = 1; i < samples.size(); ++i)
        length += Dist(samples[i - 1], samples[i]);
    return int(RoundHalfEven(length / std::max(Flatness, kMinFlatness)));
}

void TpdfGraphicsPath::Flatten(float Flatness)
{
    if (m_points.isEmpty())
        return;
    // MoveTo, LineTo and ClosePath append to m_points, so the old list must be set aside and the
    // member emptied before they rebuild it.
    const TpdfGraphicsPathPoints copy = m_points;
    m_points.clear();
    TPointF current;
    for (int i = 0; i < copy.size(); ++i) {
        const TpdfGraphicsPathPoint &p = copy[i];
        switch (p.Kind) {
        case TpdfGraphicsPathPointKind::gppMoveTo:
            MoveTo(p.Point);
            current = p.Point;
            break;
        case TpdfGraphicsPathPointKind::gppLineTo:
            LineTo(p.Point);
            current = p.Point;
            break;
        case TpdfGraphicsPathPointKind::gppClose: ClosePath(); break;
        case TpdfGraphicsPathPointKind::gppCurveTo: {
            if (i + 2 >= copy.size())
                return; // a curve cut short has no end point
            const TpdfGraphicsPathCubicBezier curve{current, p.Point, copy[i + 1].Point, copy[i + 2].Point};
            const int n = CurveSteps(curve, Flatness);
            if (n > 1) {
                for (const TPointF &q : CreateBezier(curve, n))
                    LineTo(q);
            } else {
                LineTo(curve[3]);
            }
            current = curve[3];
            i += 2;
            break;
        }
        }
    }
}

void TpdfGraphicsPath::FlattenToPolygon(TpdfGraphicsPathPolygon &Polygon, float Flatness) const
{
    Polygon.clear();
    // Drops a point that lies within 0.001 of the previous one on both axes, such as the first
    // sample of a curve, which repeats the current point.
    auto add = [&Polygon](const TPointF &P) {
        if (Polygon.isEmpty() || std::abs(P.x() - Polygon.last().x()) > 0.001 || std::abs(P.y() - Polygon.last().y()) > 0.001)
            Polygon.append(P);
    };
    TPointF current, figureStart;
    for (int i = 0; i < m_points.size(); ++i) {
        const TpdfGraphicsPathPoint &p = m_points[i];
        switch (p.Kind) {
        case TpdfGraphicsPathPointKind::gppMoveTo:
            add(p.Point);
            current = figureStart = p.Point;
            break;
        case TpdfGraphicsPathPointKind::gppLineTo:
            add(p.Point);
            current = p.Point;
            break;
        // Uses the start tracked in this loop, because ApplyMatrix leaves the point stored in a
        // close entry untransformed.
        case TpdfGraphicsPathPointKind::gppClose: add(figureStart); break;
        case TpdfGraphicsPathPointKind::gppCurveTo: {
            if (i + 2 >= m_points.size())
                return;
            const TpdfGraphicsPathCubicBezier curve{current, p.Point, m_points[i + 1].Point, m_points[i + 2].Point};
            const int n = CurveSteps(curve, Flatness);
            if (n > 1) {
                for (const TPointF &q : CreateBezier(curve, n))
                    add(q);
            } else {
                add(current);
                add(curve[3]);
            }
            current = curve[3];
            i += 2;
            break;
        }
        }
    }
}

// --- free functions ---

TRectF GraphicsModifyRect(const TRectF &R, TpdfGraphicsModifyRectMode Mode)
{
    using M = TpdfGraphicsModifyRectMode;
    // Per mode: the half-pixel shift of Left, Top, Right, Bottom.
    static constexpr float shifts[][4] = {
        {0, 0, 0, 0},        {-.5f, -.5f, .5f, .5f}, {.5f, .5f, -.5f, -.5f}, {.5f, -.5f, .5f, .5f},
        {-.5f, .5f, .5f, .5f}, {.5f, .5f, .5f, -.5f}, {.5f, .5f, .5f, .5f},   {.5f, -.5f, .5f, -.5f},
        {-.5f, -.5f, -.5f, -.5f}, {-.5f, .5f, -.5f, .5f}, {-.5f, -.5f, .5f, -.5f}, {-.5f, -.5f, -.5f, .5f},
    };
    if (Mode == M::gcrmNone)
        return R;
    // The mode's numeric value picks the row, so the table must keep the order of the enumeration.
    // Coordinates lose their fraction towards zero before the shift: with the second row, left
    // 10.7 becomes 9.5 and right 30.9 becomes 30.5.
    const float *s = shifts[int(Mode)];
    return TRectF(QPointF(std::trunc(R.left()) + s[0], std::trunc(R.top()) + s[1]),
                  QPointF(std::trunc(R.right()) + s[2], std::trunc(R.bottom()) + s[3]));
}

TPointF GraphicsModifyPoint(const TPointF &P, TpdfGraphicsModifyPointMode Mode)
{
    using M = TpdfGraphicsModifyPointMode;
    const double x = std::trunc(P.x()), y = std::trunc(P.y());
    switch (Mode) {
    case M::gcpmLeftUp: return TPointF(x - 0.5, y - 0.5);
    case M::gcpmRightDown: return TPointF(x + 0.5, y + 0.5);
    case M::gcpmLeftDown: return TPointF(x - 0.5, y + 0.5);
    case M::gcpmRightUp: return TPointF(x + 0.5, y - 0.5);
    case M::gcpmNone: break;
    }
    // Without a mode the point comes back with its fraction intact; gcpmLeftDown would turn (3.7,
    // 4.2) into (2.5, 4.5).
    return P;
}

bool PolygonHasVertexInRect(const TpdfGraphicsPathPolygon &Polygon, const TRectF &R)
{
    // Tests vertices, not edges: a side that merely crosses the rectangle does not count. The
    // right and bottom borders are outside.
    for (const TPointF &p : Polygon)
        if (R.left() <= p.x() && p.x() < R.right() && R.top() <= p.y() && p.y() < R.bottom())
            return true;
    return false;
}

bool PolygonContainsPoint(const TPointF &P, const TpdfGraphicsPathPolygon &Polygon)
{
    if (Polygon.isEmpty())
        return false;
    double minX = Polygon[0].x(), maxX = minX, minY = Polygon[0].y(), maxY = minY;
    for (const TPointF &q : Polygon) {
        minX = std::min(minX, q.x());
        maxX = std::max(maxX, q.x());
        minY = std::min(minY, q.y());
        maxY = std::max(maxY, q.y());
    }
    const double x = P.x(), y = P.y();
    if (x < minX || x > maxX || y < minY || y > maxY)
        return false;
    bool inside = false;
    // Even-odd rule: each edge crossed by a ray running right from the point flips the result.
    // Since j starts at the last vertex, the polygon is closed implicitly. In a square from 0 to
    // 10 the point (5, 5) crosses just the side at x = 10 and is inside.
    for (qsizetype i = 0, j = Polygon.size() - 1; i < Polygon.size(); j = i++) {
        const TPointF &pi = Polygon[i], &pj = Polygon[j];
        if (pj.y() == pi.y())
            continue;
        // The strict comparison at both ends lets a ray through a vertex count once where the
        // outline passes from above to below it, instead of twice.
        if ((y < pi.y()) != (y < pj.y()) && x < (pj.x() - pi.x()) * (y - pi.y()) / (pj.y() - pi.y()) + pi.x())
            inside = !inside;
    }
    return inside;
}
