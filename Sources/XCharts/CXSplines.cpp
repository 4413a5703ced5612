/*
 * Turns control points into sampled curves, builds pie and ring outlines as paths, and paints
 * gradients of several colours. For a curve, CalcSplinePoints hands four neighbouring points at a
 * time to SampleSegment, which weighs them with SplineBasis. A donut is a pie segment built about
 * (0, 0) and then moved and scaled into its rectangle. No state is kept between calls, and the
 * fill colour that the strip gradient changes on the canvas is put back at the end.
 */
#include "CXSplines.h"
#include "CXCanvasHelper.h"
#include "CXPathData.h"
#include <QScopeGuard>
#include <cmath>

double SplineBasis(int Index, double T)
{
    // Within each family the four weights add up to 1 at every T. At T = 0 the B-spline gives 1/6,
    // 2/3, 1/6, 0, so the curve only passes near the second point; Catmull-Rom gives 0, 1, 0, 0
    // and goes through it.
    switch (Index) {
    case 0: return std::pow(1 - T, 3) / 6;
    case 1: return T * T * (T / 2 - 1) + 2.0 / 3.0;
    case 2: return T * (T * (1 - T) + 1) / 2 + 1.0 / 6.0;
    case 3: return T * T * T / 6;
    case 10: return -(1 - T) * (1 - T) * T / 2;
    case 11: return T * T * (3 * T - 5) / 2 + 1;
    case 12: return T * (T * (4 - 3 * T) + 1) / 2;
    case 13: return -(1 - T) * T * T / 2;
    default: return 0;
    }
}

namespace {

// Samples the segment from B to C with outer neighbours A and D.
void SampleSegment(TCanvasPoints &Out, const TPointF &A, const TPointF &B, const TPointF &C, const TPointF &D,
                   int Base, int Step)
{
    double d = std::hypot(C.x() - B.x(), C.y() - B.y());
    // Coinciding B and C would make the division below fail, so they count as one unit apart.
    if (d == 0)
        d = 1;
    // Never more than MaxSplineSamples samples, so the loop ends for any finite chord.
    const double dt = std::max(double(Step) / d, 1.0 / MaxSplineSamples);
    // A chord of 20 with Step 8 gives dt = 0.4 and samples at 0, 0.4 and 0.8; a chord shorter than
    // Step gives one sample, at B.
    for (double t = 0; t <= 1; t += dt) {
        const double b0 = SplineBasis(Base, t), b1 = SplineBasis(Base + 1, t), b2 = SplineBasis(Base + 2, t),
                     b3 = SplineBasis(Base + 3, t);
        Out.append(TPointF(float(b0 * A.x() + b1 * B.x() + b2 * C.x() + b3 * D.x()),
                           float(b0 * A.y() + b1 * B.y() + b2 * C.y() + b3 * D.y())));
    }
}

} // namespace

TCanvasPoints CalcSplinePoints(const TCanvasPoints &Points, bool Approximate, bool Closed, int Step)
{
    TCanvasPoints out;
    if (Points.size() < 2)
        return out;
    for (const QPointF &p : Points)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return out;
    // The first index of the chosen family in SplineBasis; SampleSegment adds 1 to 3 to it for the
    // other weights.
    const int base = Approximate ? 0 : 10;
    const int step = std::max(1, Step);
    if (Closed) {
        const qsizetype m = Points.size();
        // The remainder of a negative number is negative in C++, hence the second + m: for m = 4,
        // index -1 becomes 3 and index 5 becomes 1.
        auto q = [&](qsizetype i) { return Points[((i % m) + m) % m]; };
        for (qsizetype k = 0; k < m; ++k)
            SampleSegment(out, q(k - 1), q(k), q(k + 1), q(k + 2), base, step);
        return out;
    }
    TCanvasPoints q;
    q.reserve(Points.size() + 2);
    // Doubling the ends gives the first and last segments an outer neighbour. Three points become
    // five entries, and k runs over 1 and 2, one pass for each real segment.
    q << Points.first() << Points << Points.last();
    for (qsizetype k = 1; k + 2 < q.size(); ++k)
        SampleSegment(out, q[k - 1], q[k], q[k + 1], q[k + 2], base, step);
    return out;
}

void DrawSpline(TCanvas &Canvas, const TCanvasPoints &Points, bool Approximate, bool Closed, bool Filled, int Step,
                float Opacity)
{
    if (Opacity <= 0)
        return;
    const TCanvasPoints pts = CalcSplinePoints(Points, Approximate, Closed, Step);
    if (Filled)
        TCXCanvasHelper::DrawPolygonPath(Canvas, pts, int(pts.size()) - 1, Opacity);
    else
        DrawPolyLine(Canvas, pts, int(pts.size()) - 1, Opacity);
}

void AddFullCircle(TCXPathData &Path, double Radius, bool Sweep)
{
    // An arc that ends where it starts draws nothing in SVG, so the circle needs two halves. The
    // ends lie a full diameter apart, which leaves (0, 0) as the only possible centre.
    const TPointF bottom(0, Radius), top(0, -Radius);
    Path.MoveTo(bottom);
    Path.AddArcSvg(bottom, {Radius, Radius}, 0, true, Sweep, top);
    Path.AddArcSvg(top, {Radius, Radius}, 0, true, Sweep, bottom);
}

TCXPathData &AddPieSegment(TCXPathData &Path, double StartAngle, double EndAngle, double InnerRadius,
                           double OuterRadius, double AngleOffset)
{
    if (InnerRadius > OuterRadius)
        std::swap(InnerRadius, OuterRadius);
    const double a = (StartAngle + AngleOffset) * M_PI / 180, b = (EndAngle + AngleOffset) * M_PI / 180;
    auto at = [](double r, double x) { return TPointF(r * std::cos(x), r * std::sin(x)); };
    Path.BeginUpdate();
    const auto end = qScopeGuard([&] { Path.EndUpdate(); });
    // The limit is 0.0001 below two pi, so a turn that rounding leaves just short of 360 degrees
    // still becomes whole circles instead of an arc with almost equal ends.
    if (std::abs(b - a) >= 6.2830853071795865) {
        AddFullCircle(Path, OuterRadius, b >= a);
        if (InnerRadius > 0)
            AddFullCircle(Path, InnerRadius, b >= a);
    } else {
        Path.MoveTo(at(OuterRadius, a));
        Path.AddArcSvg(at(OuterRadius, a), {OuterRadius, OuterRadius}, 0, std::abs(b - a) > M_PI, b >= a,
                       at(OuterRadius, b));
        // With an inner radius of 0 this point is the centre, and closing the path draws the other
        // straight edge. Otherwise the inner arc runs back from b to a, so its sweep is the
        // reverse of the outer one.
        Path.LineTo(at(InnerRadius, b));
        if (InnerRadius > 0)
            Path.AddArcSvg(at(InnerRadius, b), {InnerRadius, InnerRadius}, 0, std::abs(a - b) > M_PI, !(b >= a),
                           at(InnerRadius, a));
    }
    Path.ClosePath();
    return Path;
}

void DrawDonutSegment(TCanvas &Canvas, const TRectF &R, double StartAngle, double EndAngle, int AngleOffset,
                      double InnerRatio, double OuterRatio, float Opacity)
{
    const TRectF r = NormalizeRectF(R);
    TCXPathData path;
    // The segment is built in a box 200 units wide about (0, 0), and negating the angles turns
    // clockwise into counter-clockwise. With R 50 wide at left 10, x = 100 moves to 200, scales to
    // 50 and lands at 60, the right edge.
    AddPieSegment(path, -StartAngle, -EndAngle, InnerRatio * 100, OuterRatio * 100, -AngleOffset);
    path.ApplyMatrix(MultiplyMatrix3x3(MultiplyMatrix3x3(TranslationMatrix(100, 100),
                                                         ScalingMatrix(r.width() / 200, r.height() / 200)),
                                       TranslationMatrix(r.left(), r.top())));
    path.FillPath(Canvas, Opacity);
    path.DrawPath(Canvas, Opacity);
}

void FillMultiColorGradient(TCanvas &Canvas, const TRectF &R, const TColors &Colors, int High, int Step,
                            bool Vertical, float Opacity)
{
    if (R.width() == 0 || R.height() == 0)
        return;
    const int last = std::min(High, int(Colors.size()) - 1);
    if (Step <= 1) {
        TCXCanvasHelper::FillGradient(Canvas, R, Colors, last, 0, {0, 0}, Vertical ? TPointF(0, 1) : TPointF(1, 0),
                                      true, Opacity);
        return;
    }
    if (last < 0)
        return;
    const TRectF r = NormalizeRectF(R);
    const int n = last + 1;
    const double span = Vertical ? r.height() : r.width();
    // An infinite start or span would keep the strip loop below from ever reaching its end.
    if (!std::isfinite(span) || !std::isfinite(Vertical ? r.top() : r.left()))
        return;
    // The distance from one colour to the next: three colours over 100 units lie 50 apart. The
    // lower limit of 1 also keeps the division in the loop away from zero.
    const double interval = std::max(1.0, span / std::max(1, n - 1));
    TAlphaColor from = Colors[0], to = n > 1 ? Colors[1] : Colors[0];
    auto channel = [](TAlphaColor c, int shift) { return double((c >> shift) & 0xFF); };
    // Channels are kept as fractions because the change per strip is often less than one whole
    // level, which integers would lose.
    double ch[4] = {channel(from, 24), channel(from, 16), channel(from, 8), channel(from, 0)};
    const TAlphaColor saved = Canvas.Fill()->Color();
    const auto restore = qScopeGuard([&] { Canvas.Fill()->SetColor(saved); });
    const double start = Vertical ? r.top() : r.left();
    const double stop = Vertical ? r.bottom() : r.right();
    double pos = start, boundary = interval;
    int index = n > 1 ? 1 : 0;
    while (pos <= stop) {
        Canvas.Fill()->SetColor(TAlphaColor(ColorChannel(ch[0])) << 24 | TAlphaColor(ColorChannel(ch[1])) << 16
                                | TAlphaColor(ColorChannel(ch[2])) << 8 | TAlphaColor(ColorChannel(ch[3])));
        TCXCanvasHelper::FillRectangle(Canvas,
                                       Vertical ? MakeRectF(r.left(), pos, r.right(), pos + Step)
                                                : MakeRectF(pos, r.top(), pos + Step, r.bottom()),
                                       Opacity);
        pos += Step;
        if (pos - start >= boundary) {
            boundary += interval;
            // The index stops at the last colour; from and to are then equal, so the channels no
            // longer change.
            index = std::min(index + 1, last);
            from = to;
            to = Colors[index];
        }
        for (int i = 0; i < 4; ++i) {
            const int shift = 24 - 8 * i;
            // With Step 10 and an interval of 50, each strip moves a channel by a fifth of the
            // difference between the two colours.
            ch[i] += (channel(to, shift) - channel(from, shift)) * Step / interval;
        }
    }
}
