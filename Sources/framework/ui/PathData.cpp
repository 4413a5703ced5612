/*
 * Keeps a vector path as one flat list of tagged points and converts it to and from SVG path text,
 * polygons and QPainterPath. Arcs, ellipses, quadratics and round corners are all turned into
 * cubics, and a cubic takes three entries in a row, so code that walks the list steps over them
 * together. SetData parses text with PathReader and feeds the same building methods that callers
 * use. Edits drop the cached painter path and give notice, which BeginUpdate and EndUpdate hold
 * back until the outermost pair ends. RectanglePath and ArcPath build figures from the same
 * helpers without a path object.
 */
#include "PathData.h"
#include <QFont>
#include <QHash>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Control distance of a cubic quarter circle of radius 1.
constexpr double kKappa = 0.5522847498307936;

// Projects p onto the line through a and b and clamps t, so a point beyond an end is measured to
// that end. For p (5,3) and the segment (0,0)-(4,0), t is 20/16, clamped to 1, and the distance is
// hypot(1,3), about 3.16. A segment of no length gives t = 0, the distance to a.
double DistanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, d) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Appends the flattened cubic (without its start point). The curve lies in the convex hull of
// its four points, so when both control points are within the tolerance of the chord segment,
// so is the whole curve.
void FlattenCubic(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3, double tol,
                  TPolygon &out, int depth = 0)
{
    // The depth limit bounds the work at 2^18 pieces even where the tolerance is not reached.
    // Either way p3 itself is appended, so the polyline ends exactly on the curve's end.
    if (depth >= 18 || (DistanceToSegment(p1, p0, p3) <= tol && DistanceToSegment(p2, p0, p3) <= tol)) {
        out.append(p3);
        return;
    }
    // Halves the curve at its middle by repeated midpoints: mid lies on the curve, and each half
    // is again a cubic. The first half must be flattened first, since both append to the same
    // polygon in drawing order.
    const QPointF p01 = (p0 + p1) / 2, p12 = (p1 + p2) / 2, p23 = (p2 + p3) / 2;
    const QPointF p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2;
    const QPointF mid = (p012 + p123) / 2;
    FlattenCubic(p0, p01, p012, mid, tol, out, depth + 1);
    FlattenCubic(mid, p123, p23, p3, tol, out, depth + 1);
}

// Reads SVG path syntax: numbers, flags and command letters with optional separators.
class PathReader
{
public:
    explicit PathReader(const QString &text) : s(text) {}

    void SkipSeparators()
    {
        while (i < s.size() && (s[i].isSpace() || s[i] == u','))
            ++i;
    }
    bool AtEnd()
    {
        SkipSeparators();
        return i >= s.size();
    }
    bool NextIsCommand()
    {
        SkipSeparators();
        return i < s.size() && QStringLiteral("MmLlHhVvCcSsQqTtAaZz").contains(s[i]);
    }
    bool NextIsNumber()
    {
        SkipSeparators();
        if (i >= s.size())
            return false;
        const QChar c = s[i];
        // Looks at the first character only: a lone "-" passes here and is then refused by Number.
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }
    // Does not check for the end of the text; call it only after NextIsCommand has returned true.
    QChar TakeCommand() { return s[i++]; }

    bool Number(double &out)
    {
        // Takes the longest run that still reads as one number, so separators may be missing:
        // "10-5" gives 10 and -5, and "1.5.5" gives 1.5 and .5 because a second dot ends the first
        // number. On failure the position returns to the number's start.
        SkipSeparators();
        const qsizetype start = i;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
            ++i;
        bool digits = false, dot = false;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c.isDigit()) {
                digits = true;
                ++i;
            } else if (c == u'.' && !dot) {
                dot = true;
                ++i;
            } else {
                break;
            }
        }
        if (!digits) {
            i = start;
            return false;
        }
        // An exponent only when digits follow; "1e" leaves the "e" unread.
        if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
            qsizetype j = i + 1;
            if (j < s.size() && (s[j] == u'-' || s[j] == u'+'))
                ++j;
            if (j < s.size() && s[j].isDigit()) {
                while (j < s.size() && s[j].isDigit())
                    ++j;
                i = j;
            }
        }
        bool ok = false;
        out = QStringView(s).mid(start, i - start).toDouble(&ok);
        // Refuses a value too large for a double, such as "1e999", so no infinite coordinate
        // enters the path. The out argument has already been written by then and must not be used
        // after a false return.
        if (!ok || !std::isfinite(out)) {
            i = start;
            return false;
        }
        return true;
    }

    bool Point(QPointF &out)
    {
        // When the second number fails, the first stays consumed and out is left as it was.
        double x, y;
        if (!Number(x) || !Number(y))
            return false;
        out = {x, y};
        return true;
    }

    // Arc flags are single digits that need no separator ("a5 5 0 1150 0").
    bool Flag(bool &out)
    {
        // In the example above, the two flags take one "1" each and leave "50" as the x of the end
        // point; Number would have swallowed 1150 whole.
        SkipSeparators();
        if (i < s.size() && (s[i] == u'0' || s[i] == u'1')) {
            out = s[i] == u'1';
            ++i;
            return true;
        }
        return false;
    }

private:
    // A reference, not a copy: the text must outlive the reader.
    const QString &s;
    qsizetype i = 0;
};

} // namespace

QString FormatPathNumber(double Value)
{
    // Anything smaller would round to zero at six decimals, and a tiny negative value would come
    // out as "-0".
    if (std::abs(Value) < 5e-7)
        return QStringLiteral("0");
    QString t = QString::number(Value, 'f', 6);
    // Trailing zeros are cut only behind a decimal point: 2.500000 becomes 2.5 and 3.000000
    // becomes 3.
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

TPathData::TPathData(QObject *Owner) : TPersistent(Owner) {}

// Where the next relative command starts from. After a close this is the figure's start, because
// the Close entry carries that point; on an empty path it is the origin.
TPointF TPathData::LastPoint() const
{
    return m_points.isEmpty() ? TPointF() : m_points.constLast().Point;
}

TPointF TPathData::FigureStart() const
{
    // The nearest MoveTo from the end begins the current figure. Lines drawn straight after a
    // close have no MoveTo of their own and find the earlier one, which is the point the close
    // returned to.
    for (qsizetype k = m_points.size() - 1; k >= 0; --k)
        if (m_points[k].Kind == TPathPointKind::MoveTo)
            return m_points[k].Point;
    return m_points.isEmpty() ? TPointF() : m_points.constFirst().Point;
}

void TPathData::Modified()
{
    // Dropped even while an update is open, so a painter path asked for in the middle of an update
    // shows the points as they are then.
    m_cacheValid = false;
    if (m_updating > 0) {
        m_pendingChange = true;
        return;
    }
    // DataChanged is a plain call that blocked signals would not stop, hence the test; the emit
    // below is silenced by Qt itself.
    if (!signalsBlocked())
        DataChanged();
    emit Changed();
}

void TPathData::EndUpdate()
{
    // Updates nest: only the call that brings the count to zero gives notice, once, and only if
    // something changed. A surplus EndUpdate does nothing. The pending mark is cleared before the
    // notice, so a listener that edits the path in turn can set it anew.
    if (m_updating > 0 && --m_updating == 0 && m_pendingChange) {
        m_pendingChange = false;
        if (!signalsBlocked())
            DataChanged();
        emit Changed();
    }
}

void TPathData::Add(TPathPointKind Kind, const TPointF &P)
{
    m_points.append({Kind, P});
    Modified();
}

void TPathData::Clear()
{
    m_points.clear();
    Modified();
}

void TPathData::MoveTo(const TPointF &P) { Add(TPathPointKind::MoveTo, P); }
void TPathData::MoveToRel(const TPointF &P) { Add(TPathPointKind::MoveTo, LastPoint() + P); }

void TPathData::LineTo(const TPointF &P)
{
    // A figure needs a start: a line on an empty path starts at the origin.
    if (m_points.isEmpty())
        m_points.append({TPathPointKind::MoveTo, TPointF()});
    // The start point above was appended without a notice of its own; this Add reports both.
    Add(TPathPointKind::LineTo, P);
}

void TPathData::LineToRel(const TPointF &P) { LineTo(LastPoint() + P); }
void TPathData::HLineTo(double X) { LineTo({X, LastPoint().y()}); }
void TPathData::HLineToRel(double DX) { LineTo(LastPoint() + QPointF(DX, 0)); }
void TPathData::VLineTo(double Y) { LineTo({LastPoint().x(), Y}); }
void TPathData::VLineToRel(double DY) { LineTo(LastPoint() + QPointF(0, DY)); }

void TPathData::CurveTo(const TPointF &C1, const TPointF &C2, const TPointF &End)
{
    // Holds the notice until all three points are in, so no listener meets a curve with one or two
    // of its entries.
    BeginUpdate();
    if (m_points.isEmpty())
        m_points.append({TPathPointKind::MoveTo, TPointF()});
    Add(TPathPointKind::CurveTo, C1);
    Add(TPathPointKind::CurveTo, C2);
    Add(TPathPointKind::CurveTo, End);
    EndUpdate();
}

void TPathData::CurveToRel(const TPointF &C1, const TPointF &C2, const TPointF &End)
{
    // Taken once, before anything is appended: all three points are relative to the start of the
    // curve, not to one another.
    const TPointF o = LastPoint();
    CurveTo(o + C1, o + C2, o + End);
}

void TPathData::SmoothCurveTo(const TPointF &C2, const TPointF &End)
{
    const TPointF cur = LastPoint();
    TPointF c1 = cur;
    const qsizetype n = m_points.size();
    // The entry before the end point is the previous curve's second control point. Mirroring it
    // about the current point makes the joint smooth: with that control at (8,0) and the current
    // point at (10,5), c1 is (12,10). With no curve before, c1 stays on the current point.
    if (n >= 3 && m_points[n - 1].Kind == TPathPointKind::CurveTo && m_points[n - 2].Kind == TPathPointKind::CurveTo)
        c1 = 2 * cur - m_points[n - 2].Point;
    CurveTo(c1, C2, End);
}

void TPathData::SmoothCurveToRel(const TPointF &C2, const TPointF &End)
{
    const TPointF o = LastPoint();
    SmoothCurveTo(o + C2, o + End);
}

void TPathData::QuadCurveTo(const TPointF &C, const TPointF &End)
{
    const TPointF s = LastPoint();
    // A cubic draws the same quadratic exactly when its controls lie two thirds of the way from
    // each end to C. From (0,0) over C (3,6) to (6,0) they are (2,4) and (4,4).
    CurveTo(s + 2.0 / 3.0 * (C - s), End + 2.0 / 3.0 * (C - End), End);
}

void TPathData::ClosePath()
{
    if (m_points.isEmpty())
        return;
    // The entry stores the start of the figure, which LastPoint relies on for what is drawn next.
    Add(TPathPointKind::Close, FigureStart());
}

namespace {

// Cubic pieces of at most 90 degrees of the ellipse about c with radii r, from angle a0 over
// sweep (radians); the start point is the caller's.
void AppendArcCurves(QVector<TPathPoint> &out, const QPointF &c, const QPointF &r, double a0, double sweep)
{
    if (std::abs(sweep) < 1e-12)
        return;
    // The small subtraction keeps rounding from adding a piece when the sweep is a whole number of
    // quarters: 270 degrees takes 3 pieces of 90, while 100 degrees takes 2 of 50.
    const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
    const double step = sweep / pieces;
    // For a quarter circle this is about 0.5523, the value of kKappa. A negative sweep makes k
    // negative too, which turns the control points the other way without a separate case.
    const double k = 4.0 / 3.0 * std::tan(step / 4); // control length of one piece on the unit circle
    double a = a0;
    for (int p = 0; p < pieces; ++p) {
        const double b = a + step;
        // The control points lie on the tangents at the two ends: forward from a by k, and back
        // from b by k. The radii stretch the unit circle into the ellipse.
        out.append({TPathPointKind::CurveTo,
                    {c.x() + r.x() * (std::cos(a) - k * std::sin(a)), c.y() + r.y() * (std::sin(a) + k * std::cos(a))}});
        out.append({TPathPointKind::CurveTo,
                    {c.x() + r.x() * (std::cos(b) + k * std::sin(b)), c.y() + r.y() * (std::sin(b) - k * std::cos(b))}});
        out.append({TPathPointKind::CurveTo, {c.x() + r.x() * std::cos(b), c.y() + r.y() * std::sin(b)}});
        a = b;
    }
}

} // namespace

// Angles are in degrees and grow from the positive x axis towards positive y. A new figure begins
// when the path is empty or just closed; otherwise a line joins the last point to the start of the
// arc, unless it is there already.
void TPathData::AddArc(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle)
{
    SweepAngle = std::clamp(SweepAngle, -360.0, 360.0);
    const double a0 = StartAngle * kPi / 180;
    const QPointF start(Center.x() + Radius.x() * std::cos(a0), Center.y() + Radius.y() * std::sin(a0));
    BeginUpdate();
    if (m_points.isEmpty() || m_points.constLast().Kind == TPathPointKind::Close)
        MoveTo(start);
    else if (LastPoint() != start)
        LineTo(start);
    // Writes into the list past Add, so Modified has to follow; inside the update it only marks
    // the change.
    AppendArcCurves(m_points, Center, Radius, a0, SweepAngle * kPi / 180);
    Modified();
    EndUpdate();
}

void TPathData::AddArcSvg(const TPointF &Radii, double XRotation, bool LargeArc, bool Sweep, const TPointF &To)
{
    const QPointF from = LastPoint();
    // An arc that ends where it starts does not determine an ellipse and adds nothing; a zero
    // radius below gives a straight line.
    if (from == To)
        return;
    double rx = std::abs(Radii.x()), ry = std::abs(Radii.y());
    if (rx == 0 || ry == 0) {
        LineTo(To);
        return;
    }
    const double phi = XRotation * kPi / 180, cs = std::cos(phi), sn = std::sin(phi);
    const double dx = (from.x() - To.x()) / 2, dy = (from.y() - To.y()) / 2;
    // Half the chord, seen from its midpoint and turned into the axes of the ellipse. The centre
    // is found in these axes and turned back afterwards.
    const double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
    const double l = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // The radii are too small to span the chord, so both grow by the same factor until they just
    // do. With radii 5 and a chord of 20, l is 4 and the radii become 10, which puts the centre on
    // the middle of the chord.
    if (l > 1) {
        rx *= std::sqrt(l);
        ry *= std::sqrt(l);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can leave num slightly below zero after the radii were enlarged; the max keeps the
    // root from giving NaN.
    double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Two ellipses of this size pass through both points, one centre on each side of the chord;
    // the sign of k picks the one the flags ask for. With radii 10, a small arc with Sweep set
    // from (0,0) to (10,10) has k = 1 and its centre at (0,10).
    if (LargeArc == Sweep)
        k = -k;
    const double cxp = k * rx * y1 / ry, cyp = -k * ry * x1 / rx;
    const double cx = cs * cxp - sn * cyp + (from.x() + To.x()) / 2;
    const double cy = sn * cxp + cs * cyp + (from.y() + To.y()) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) {
        const double a = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        return a;
    };
    const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry, vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
    const double theta = angle(1, 0, ux, uy);
    double delta = angle(ux, uy, vx, vy);
    // The angle comes back between minus and plus half a turn. Sweep decides the direction, so a
    // delta of the wrong sign goes the other way round: -90 degrees with Sweep set becomes 270.
    if (!Sweep && delta > 0)
        delta -= 2 * kPi;
    else if (Sweep && delta < 0)
        delta += 2 * kPi;

    // Build on the unrotated ellipse about the origin, then turn and move each point.
    QVector<TPathPoint> arc;
    AppendArcCurves(arc, {0, 0}, {rx, ry}, theta, delta);
    QTransform t;
    // Qt applies the step added last first: points are turned about the origin, then moved to the
    // centre.
    t.translate(cx, cy);
    t.rotateRadians(phi);
    for (TPathPoint &p : arc)
        p.Point = t.map(p.Point);
    if (!arc.isEmpty())
        arc.last().Point = To; // land exactly on the given end point
    if (m_points.isEmpty())
        m_points.append({TPathPointKind::MoveTo, from});
    m_points += arc;
    Modified();
}

void TPathData::AddEllipse(const TRectF &R)
{
    const double cx = R.center().x(), cy = R.center().y();
    const double c = kKappa * R.width() / 2, v = kKappa * R.height() / 2;
    BeginUpdate();
    // Runs from the left over the top, right and bottom, one cubic for each quarter.
    MoveTo({R.left(), cy});
    CurveTo({R.left(), cy - v}, {cx - c, R.top()}, {cx, R.top()});
    CurveTo({cx + c, R.top()}, {R.right(), cy - v}, {R.right(), cy});
    CurveTo({R.right(), cy + v}, {cx + c, R.bottom()}, {cx, R.bottom()});
    CurveTo({cx - c, R.bottom()}, {R.left(), cy + v}, {R.left(), cy});
    ClosePath();
    EndUpdate();
}

namespace {

// Builds entries without the notices of a TPathData: for figures made at every paint.
struct PointBuilder
{
    QVector<TPathPoint> &out;
    void MoveTo(const QPointF &p) { out.append({TPathPointKind::MoveTo, p}); }
    void LineTo(const QPointF &p) { out.append({TPathPointKind::LineTo, p}); }
    void CurveTo(const QPointF &a, const QPointF &b, const QPointF &c)
    {
        out.append({TPathPointKind::CurveTo, a});
        out.append({TPathPointKind::CurveTo, b});
        out.append({TPathPointKind::CurveTo, c});
    }
    void ClosePath(const QPointF &start) { out.append({TPathPointKind::Close, start}); }
};

void AppendRectangle(QVector<TPathPoint> &out, const TRectF &Rect, double XRadius, double YRadius, TCorners Corners,
                     TCornerType CornerType)
{
    const TRectF R = NormalizeRectF(Rect);
    // Capping at half the sides keeps neighbouring corners from overlapping: radii of 15 on a 100
    // by 20 rectangle become 15 and 10. If either is zero, every corner is drawn as its plain
    // vertex.
    const double rx = std::min(std::abs(XRadius), R.width() / 2), ry = std::min(std::abs(YRadius), R.height() / 2);
    if (rx <= 0 || ry <= 0)
        Corners = {};
    PointBuilder b{out};
    // The list may already hold other figures, so the close at the end must use the first point of
    // this one.
    const qsizetype first = out.size();
    // Each corner goes from the point on its incoming side to the point on its outgoing side,
    // clockwise from the top-left.
    struct CornerDef { TCorner corner; QPointF vertex, in, out; };
    const CornerDef defs[4] = {
        {TCorner::TopLeft, R.topLeft(), {0, ry}, {rx, 0}},
        {TCorner::TopRight, R.topRight(), {-rx, 0}, {0, ry}},
        {TCorner::BottomRight, R.bottomRight(), {0, -ry}, {-rx, 0}},
        {TCorner::BottomLeft, R.bottomLeft(), {rx, 0}, {0, -ry}},
    };
    bool start = true;
    auto to = [&](const QPointF &p) {
        if (start)
            b.MoveTo(p);
        else
            b.LineTo(p);
        start = false;
    };
    for (const CornerDef &d : defs) {
        if (!Corners.Contains(d.corner)) {
            to(d.vertex);
            continue;
        }
        // For the top-left corner at (0,0) with radii 4 and 3, the outline arrives at pa (0,3) and
        // leaves from pb (4,0). The cases below differ only in how they join these two.
        const QPointF pa = d.vertex + d.in, pb = d.vertex + d.out;
        to(pa);
        switch (CornerType) {
        case TCornerType::Bevel:
            b.LineTo(pb);
            break;
        case TCornerType::InnerLine:
            // A square notch: in to the point opposite the vertex, then out.
            b.LineTo(d.vertex + d.in + d.out);
            b.LineTo(pb);
            break;
        case TCornerType::InnerRound:
            // A quarter ellipse about the vertex itself, bulging inwards.
            b.CurveTo(pa + kKappa * d.out, pb + kKappa * d.in, pb);
            break;
        default:
            // Both control points are pulled towards the vertex, which bulges the corner outwards:
            // in the same example the first is about (0,1.34).
            b.CurveTo(pa - kKappa * d.in, pb - kKappa * d.out, pb);
            break;
        }
    }
    b.ClosePath(out[first].Point);
}

} // namespace

void TPathData::AddRectangle(const TRectF &R, double XRadius, double YRadius, TCorners Corners,
                             TCornerType CornerType)
{
    AppendRectangle(m_points, R, XRadius, YRadius, Corners, CornerType);
    Modified();
}

QPainterPath RectanglePath(const TRectF &R, double XRadius, double YRadius, TCorners Corners, TCornerType CornerType)
{
    QVector<TPathPoint> points;
    AppendRectangle(points, R, XRadius, YRadius, Corners, CornerType);
    return PointsToPainterPath(points);
}

QPainterPath ArcPath(const TPointF &Center, const TPointF &Radius, double StartAngle, double SweepAngle,
                     bool FromCenter, bool Closed)
{
    QVector<TPathPoint> points;
    const double a0 = StartAngle * kPi / 180;
    const QPointF start(Center.x() + Radius.x() * std::cos(a0), Center.y() + Radius.y() * std::sin(a0));
    // Starting at the centre gives a pie slice. Without it, closing the arc draws the chord
    // between its ends.
    if (FromCenter) {
        points.append({TPathPointKind::MoveTo, Center});
        points.append({TPathPointKind::LineTo, start});
    } else {
        points.append({TPathPointKind::MoveTo, start});
    }
    AppendArcCurves(points, Center, Radius, a0, std::clamp(SweepAngle, -360.0, 360.0) * kPi / 180);
    if (Closed)
        points.append({TPathPointKind::Close, points.constFirst().Point});
    return PointsToPainterPath(points);
}

void TPathData::AddPolygon(const TPolygon &Polygon, bool Closed)
{
    if (Polygon.isEmpty())
        return;
    BeginUpdate();
    MoveTo(Polygon.constFirst());
    for (qsizetype k = 1; k < Polygon.size(); ++k)
        LineTo(Polygon[k]);
    if (Closed)
        ClosePath();
    EndUpdate();
}

void TPathData::AddPath(const TPathData &Other)
{
    // Adding a path to itself or adding an empty one changes nothing and gives no notice.
    if (&Other == this || Other.IsEmpty())
        return;
    m_points += Other.m_points;
    Modified();
}

void TPathData::AddPainterPath(const QPainterPath &Path)
{
    BeginUpdate();
    TPointF start;
    // A QPainterPath has no close element, only a figure whose last point is back at its start.
    // This puts the Close entry back; a figure of a lone MoveTo is left alone.
    auto closeIfBack = [this, &start] {
        if (!m_points.isEmpty() && m_points.constLast().Kind != TPathPointKind::MoveTo
            && m_points.constLast().Kind != TPathPointKind::Close && m_points.constLast().Point == start)
            ClosePath();
    };
    for (int i = 0; i < Path.elementCount(); ++i) {
        const QPainterPath::Element e = Path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // Must run before start is overwritten, because it compares the finished figure with
            // its own start.
            closeIfBack();
            start = e;
            MoveTo(e);
            break;
        case QPainterPath::LineToElement:
            LineTo(e);
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < Path.elementCount()) {
                CurveTo(e, Path.elementAt(i + 1), Path.elementAt(i + 2));
                // The two elements after a curve element hold its second control point and its
                // end; they are used up here.
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    closeIfBack();
    EndUpdate();
}

void TextToPathData(TPathData *Path, const QFont &Font, const QString &Text, const TRectF &R)
{
    if (!Path || Text.isEmpty())
        return;
    QPainterPath outline;
    outline.addText(0, 0, Font, Text);
    const QRectF b = outline.boundingRect();
    // Only moves the text so that the middle of its outline meets the middle of R. It is not
    // scaled, so long text can reach beyond R.
    outline.translate(R.center() - b.center());
    Path->AddPainterPath(outline);
}

TRectF TPathData::GetBounds() const
{
    if (m_points.isEmpty())
        return {};
    double l = m_points[0].Point.x(), r = l, t = m_points[0].Point.y(), b = t;
    // Control points count as well, so the box can be larger than the drawn curve: a cubic (0,0),
    // (0,10), (10,10), (10,0) gives a height of 10 although the curve only reaches 7.5.
    for (const TPathPoint &p : m_points) {
        l = std::min(l, p.Point.x());
        r = std::max(r, p.Point.x());
        t = std::min(t, p.Point.y());
        b = std::max(b, p.Point.y());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

void TPathData::ApplyMatrix(const TMatrix &M)
{
    if (m_points.isEmpty())
        return;
    // Moving the control points along with the ends moves the whole curve. Close entries are
    // mapped too, so they stay on their figure's start.
    for (TPathPoint &p : m_points)
        p.Point = M.map(p.Point);
    Modified();
}

void TPathData::Translate(double DX, double DY) { ApplyMatrix(QTransform::fromTranslate(DX, DY)); }
void TPathData::Scale(double SX, double SY) { ApplyMatrix(QTransform::fromScale(SX, SY)); }

void TPathData::FitToRect(const TRectF &R)
{
    const TRectF b = GetBounds();
    if (m_points.isEmpty())
        return;
    // An axis without extent gets a huge factor so that the other axis decides; if neither has
    // one, the scale is 1. Bounds of 20 by 10 in a 100 by 100 rectangle give 5 and 10, so the path
    // becomes 100 by 50, centred.
    const double sx = b.width() > 0 ? R.width() / b.width() : 1e300;
    const double sy = b.height() > 0 ? R.height() / b.height() : 1e300;
    double s = std::min(sx, sy);
    if (s >= 1e300)
        s = 1;
    QTransform t;
    t.translate(R.center().x(), R.center().y());
    t.scale(s, s);
    t.translate(-b.center().x(), -b.center().y());
    ApplyMatrix(t);
}

void TPathData::FitToSize(double Width, double Height)
{
    const TRectF b = GetBounds();
    if (m_points.isEmpty())
        return;
    QTransform t;
    // Unlike FitToRect, each axis has its own factor, so proportions may change, and the top left
    // of the bounds lands on (0,0). An axis without extent keeps its size.
    t.scale(b.width() > 0 ? Width / b.width() : 1, b.height() > 0 ? Height / b.height() : 1);
    t.translate(-b.left(), -b.top());
    ApplyMatrix(t);
}

QVector<TPolygon> TPathData::FlattenToPolygons(double Flatness) const
{
    // A zero or negative tolerance would otherwise drive curves down to the depth limit of
    // FlattenCubic.
    Flatness = std::max(Flatness, 1e-4);
    QVector<TPolygon> result;
    TPolygon current;
    for (qsizetype k = 0; k < m_points.size(); ++k) {
        const TPathPoint &p = m_points[k];
        switch (p.Kind) {
        case TPathPointKind::MoveTo:
            // A move with nothing drawn after it yields no polygon.
            if (current.size() > 1)
                result.append(current);
            current = {p.Point};
            break;
        case TPathPointKind::LineTo:
            current.append(p.Point);
            break;
        case TPathPointKind::CurveTo:
            if (k + 2 < m_points.size()) {
                const QPointF start = current.isEmpty() ? QPointF() : current.constLast();
                if (current.isEmpty())
                    current.append(start);
                FlattenCubic(start, p.Point, m_points[k + 1].Point, m_points[k + 2].Point, Flatness, current);
                k += 2;
            }
            break;
        case TPathPointKind::Close:
            if (!current.isEmpty()) {
                // A closed polygon repeats its first point at the end. The next one starts from
                // that same point, so lines that follow a close without a move continue from
                // there.
                current.append(current.constFirst());
                result.append(current);
                current = {current.constFirst()};
            }
            break;
        }
    }
    if (current.size() > 1)
        result.append(current);
    return result;
}

void TPathData::Flatten(double Flatness)
{
    // Must be taken before the list is cleared below, since the polygons are computed from it.
    const QVector<TPolygon> polys = FlattenToPolygons(Flatness);
    // Keep the figures' closing entries as closes.
    QVector<bool> closed;
    {
        int figure = -1;
        for (const TPathPoint &p : m_points) {
            if (p.Kind == TPathPointKind::MoveTo)
                ++figure, closed.append(false);
            else if (p.Kind == TPathPointKind::Close && figure >= 0)
                closed[figure] = true, ++figure, closed.append(false);
        }
    }
    BeginUpdate();
    m_points.clear();
    int figure = 0;
    for (const TPolygon &poly : polys) {
        const bool isClosed = figure < closed.size() && closed[figure];
        m_points.append({TPathPointKind::MoveTo, poly.constFirst()});
        // The repeated last point of a closed polygon is left out, because the Close entry stands
        // for it.
        const qsizetype n = isClosed ? poly.size() - 1 : poly.size();
        for (qsizetype k = 1; k < n; ++k)
            m_points.append({TPathPointKind::LineTo, poly[k]});
        if (isClosed)
            m_points.append({TPathPointKind::Close, poly.constFirst()});
        ++figure;
    }
    Modified();
    EndUpdate();
}

QPainterPath PointsToPainterPath(const QVector<TPathPoint> &Points)
{
    QPainterPath path;
    // With the odd-even rule, a figure inside another one cuts a hole.
    path.setFillRule(Qt::OddEvenFill);
    for (qsizetype k = 0; k < Points.size(); ++k) {
        const TPathPoint &p = Points[k];
        switch (p.Kind) {
        case TPathPointKind::MoveTo: path.moveTo(p.Point); break;
        case TPathPointKind::LineTo: path.lineTo(p.Point); break;
        case TPathPointKind::CurveTo:
            if (k + 2 < Points.size()) {
                path.cubicTo(p.Point, Points[k + 1].Point, Points[k + 2].Point);
                k += 2;
            }
            break;
        case TPathPointKind::Close: path.closeSubpath(); break;
        }
    }
    return path;
}

QPainterPath TPathData::ToQPainterPath() const
{
    // Rebuilt only on the first call after a change, so repeated painting and hit tests share one
    // conversion.
    if (!m_cacheValid) {
        m_cache = PointsToPainterPath(m_points);
        m_cacheValid = true;
    }
    return m_cache;
}

bool TPathData::PointInPath(const TPointF &P) const
{
    // Tests the filled area: a point in a hole is outside, and an open figure counts as if closed.
    return ToQPainterPath().contains(P);
}

// Writes absolute M, L, C and Z only, so the text set is not returned letter for letter: "m1 1h4z"
// comes back as "M1,1 L5,1 Z " with its trailing space. Coordinates are rounded to six decimals.
QString TPathData::Data() const
{
    QString out;
    auto pt = [](const QPointF &p) { return FormatPathNumber(p.x()) + u',' + FormatPathNumber(p.y()); };
    for (qsizetype k = 0; k < m_points.size(); ++k) {
        const TPathPoint &p = m_points[k];
        switch (p.Kind) {
        case TPathPointKind::MoveTo: out += u'M' + pt(p.Point) + u' '; break;
        case TPathPointKind::LineTo: out += u'L' + pt(p.Point) + u' '; break;
        case TPathPointKind::CurveTo:
            if (k + 2 < m_points.size()) {
                out += u'C' + pt(p.Point) + u' ' + pt(m_points[k + 1].Point) + u' ' + pt(m_points[k + 2].Point) + u' ';
                k += 2;
            }
            break;
        case TPathPointKind::Close: out += QStringLiteral("Z "); break;
        }
    }
    return out;
}

void TPathData::SetData(const QString &Text)
{
    // The objects of a class draw the same few shapes: a text read once is not read again (per
    // thread; the result depends on the text alone).
    constexpr qsizetype MaxRemembered = 256, MaxRememberedLength = 4096;
    thread_local QHash<QString, QVector<TPathPoint>> read;
    BeginUpdate();
    // Set by hand because a remembered text, or one that yields no points, never reaches Modified.
    // The notice therefore comes for every call, even when the text is the same as before.
    m_pendingChange = true;
    m_cacheValid = false;
    if (auto known = read.constFind(Text); known != read.constEnd()) {
        // Copied before EndUpdate, whose listeners may call SetData again and change the table.
        m_points = *known;
        EndUpdate();
        return;
    }
    m_points.clear();
    PathReader r(Text);
    QChar cmd;
    QPointF lastQuad; // control point of the previous quadratic, for T
    bool prevQuad = false;
    while (!r.AtEnd()) {
        // Without a new letter the previous command repeats: "L1 1 2 2" draws two lines. Z cannot
        // repeat, as it reads no numbers and the loop would never advance.
        if (r.NextIsCommand()) {
            cmd = r.TakeCommand();
        } else if (cmd.isNull() || cmd == u'z' || cmd == u'Z' || !r.NextIsNumber()) {
            break; // no command to repeat, or text no command can read
        } else if (cmd == u'M') {
            cmd = u'L'; // repeated coordinates of a move are lines
        } else if (cmd == u'm') {
            cmd = u'l';
        }
        const bool rel = cmd.isLower();
        // Taken before the command adds points, since every relative coordinate of one command
        // counts from here.
        const QPointF o = LastPoint();
        bool ok = true, quad = false;
        QPointF p1, p2, p3;
        double v;
        switch (cmd.toUpper().unicode()) {
        case u'M':
            if ((ok = r.Point(p1)))
                rel ? MoveToRel(p1) : MoveTo(p1);
            break;
        case u'L':
            if ((ok = r.Point(p1)))
                rel ? LineToRel(p1) : LineTo(p1);
            break;
        case u'H':
            if ((ok = r.Number(v)))
                rel ? HLineToRel(v) : HLineTo(v);
            break;
        case u'V':
            if ((ok = r.Number(v)))
                rel ? VLineToRel(v) : VLineTo(v);
            break;
        case u'C':
            if ((ok = r.Point(p1) && r.Point(p2) && r.Point(p3)))
                rel ? CurveToRel(p1, p2, p3) : CurveTo(p1, p2, p3);
            break;
        case u'S':
            if ((ok = r.Point(p2) && r.Point(p3)))
                rel ? SmoothCurveToRel(p2, p3) : SmoothCurveTo(p2, p3);
            break;
        case u'Q':
            if ((ok = r.Point(p1) && r.Point(p3))) {
                if (rel)
                    p1 += o, p3 += o;
                QuadCurveTo(p1, p3);
                lastQuad = p1;
                quad = true;
            }
            break;
        case u'T':
            if ((ok = r.Point(p3))) {
                // Mirrors the previous control point about the current point. In "M0 0 Q5 10 10 0
                // T20 0" it is (15,-10). When the command before was neither Q nor T, the control
                // is the current point and the result is a straight line.
                p1 = prevQuad ? 2 * o - lastQuad : o;
                if (rel)
                    p3 += o;
                QuadCurveTo(p1, p3);
                lastQuad = p1;
                quad = true;
            }
            break;
        case u'A': {
            double rot;
            bool large, sweep;
            // The reads must keep this order, and the first failure skips the rest. Only the end
            // point is relative; radii, rotation and flags are not.
            if ((ok = r.Point(p1) && r.Number(rot) && r.Flag(large) && r.Flag(sweep) && r.Point(p3)))
                AddArcSvg(p1, rot, large, sweep, rel ? o + p3 : p3);
            break;
        }
        case u'Z':
            ClosePath();
            break;
        }
        // Updated after every command, so a line between Q and T makes T start without a mirrored
        // control point.
        prevQuad = quad;
        if (!ok)
            break; // a malformed number ends the reading; what came before stays
    }
    if (Text.size() <= MaxRememberedLength) {
        // A full table is emptied as a whole, which bounds its size without tracking which texts
        // are in use.
        if (read.size() >= MaxRemembered)
            read.clear();
        read.insert(Text, m_points);
    }
    EndUpdate();
}

void TPathData::Assign(const TPersistent *Source)
{
    auto *p = qobject_cast<const TPathData *>(Source);
    if (!p) {
        TPersistent::Assign(Source);
        return;
    }
    // Equal points give no notice; this also covers assigning a path to itself.
    if (p->m_points == m_points)
        return;
    m_points = p->m_points;
    Modified();
}
