/*
 * Keeps x/y values and paints them as joined segments, stair steps, curves or filled areas.
 * PrepareCanvas sets up the canvas and runs DrawLines once for the shadow, if one shows, and once
 * for the values. DrawLines hands the two curve styles to DrawCurve and walks the others value by
 * value, carrying the last pixel reached in lastX and lastY. ValuePoint turns a value into a
 * pixel, and one that is not finite gets no segment. Opaque segments of one colour collect in a
 * run, which may be thinned by ThinToPixelColumns and then SimplifyWithinColumns before it is
 * stroked.
 */
#include "CXLineChart.h"
#include "CXCanvasHelper.h"
#include "CXChartPanel.h"
#include "CXSplines.h"
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <limits>

namespace {

bool IsFinitePoint(const TPointF &P)
{
    return std::isfinite(P.x()) && std::isfinite(P.y());
}

// How far, in device pixels, dropping points within a pixel column may move a thinned line: the
// antialiased fringe then changes by a few levels at most.
constexpr double SimplifyTolerance = 1.0 / 16;
// Dense lines are thinned to the ends and extremes of columns that narrow: the points kept in a
// column can lie left or right of those dropped by up to its width, and on a steep or zigzagging
// line that moves the antialiased edge by as much (on quarter-pixel columns a noisy trend lost a
// visible part of its edge).
constexpr double ThinColumnsPerPixel = 1 / SimplifyTolerance;
// Qt's rasterizer slows down more than linearly with the size of one stroked path, so long runs go
// out in pieces of this many points. Pieces meet at a shared point where their round caps make
// the round join a single path would have.
constexpr qsizetype StrokePiecePoints = 32;

// The thinning columns of Canvas (sixteenths of a device pixel) as ScaleX * x + OffsetX, and the
// device pixels of one unit of y (PixelsY), for a raster device under a matrix without rotation or
// shear and a stroke at least a pixel wide; false otherwise (vector devices, recording canvases),
// where every point is drawn.
bool PixelColumnsOf(const TCanvas &Canvas, double &ScaleX, double &OffsetX, double &PixelsY)
{
    const QPainter *painter = Canvas.Painter();
    const QPaintDevice *device = painter ? painter->device() : nullptr;
    if (!device)
        return false;
    const int type = device->devType();
    if (type != QInternal::Image && type != QInternal::Pixmap && type != QInternal::Widget)
        return false;
    const QTransform m = painter->combinedTransform();
    // Rotation or shear would make a point's device column depend on y as well, and a zero m11
    // would put the whole line into one column.
    if (m.type() > QTransform::TxScale || m.m11() == 0)
        return false;
    const double ratio = device->devicePixelRatio();
    ScaleX = m.m11() * ratio * ThinColumnsPerPixel;
    OffsetX = m.dx() * ratio * ThinColumnsPerPixel;
    PixelsY = std::abs(m.m22()) * ratio;
    if (PixelsY == 0)
        return false;
    // ScaleX counts sixteenths of a pixel, so the pen's width is compared with 16 of them. Where
    // ScaleX is 16, a thickness of 2 gives 32 and passes, while 0.5 gives 8 and the line is drawn
    // with all its points.
    return Canvas.Stroke()->Thickness() * std::abs(ScaleX) >= ThinColumnsPerPixel;
}

// Scales Points about their mean when the value is scaled.
TCanvasPoints ScaledFor(const TCXChartValue *Value, const TCanvasPoints &Points)
{
    return Value->Scale() != 1 ? ScalePolygon(Points, Value->Scale(), Value->Scale()) : Points;
}

} // namespace

// ---- TCX2DChartValue ----

TCX2DChartValue::TCX2DChartValue(TCollection *Collection) : TCXChartValue(Collection)
{
    // A value outside a collection needs its own two slots, since X and Y read and write indexes 0
    // and 1.
    if (!ChartValues())
        FValues.resize(2);
}

TCX2DChartValues *TCX2DChartValue::Collection() const
{
    return qobject_cast<TCX2DChartValues *>(ChartValues());
}

double TCX2DChartValue::GetDefaultValue() const
{
    return ChartValues() ? TCXChartValue::GetDefaultValue() : GetValue(1);
}

void TCX2DChartValue::SetDefaultValue(double Value)
{
    if (ChartValues())
        TCXChartValue::SetDefaultValue(Value);
    else
        SetValue(1, Value);
}

// ---- TCX2DChartValues ----

TCX2DChartValues::TCX2DChartValues(TCXCustomChart *AOwner, TValueClass ValueClass)
    : TCXChartValues(AOwner, ValueClass)
{
    SetDimensions(2, 1, 0);
}

TCX2DChartValue *TCX2DChartValues::Add(double X, double Y, const QString &Caption, TAlphaColor Color)
{
    // Only X and Y: further dimensions keep what the new value starts with (a shape's size).
    TCXChartValueTypeArray numbers(std::max(FXDim, FYDim) + 1, 0.0);
    numbers[FXDim] = X;
    numbers[FYDim] = Y;
    return static_cast<TCX2DChartValue *>(TCXChartValues::Add(numbers, Caption, Color));
}

TCX2DChartValue *TCX2DChartValues::Add(double Value, const QString &Caption, TAlphaColor Color)
{
    // Sharing the largest X keeps the new value at the end of the X order. A largest X that is
    // infinite or NaN is replaced by 0, so the new value does not inherit it.
    const double x = Count() > 0 ? LargestX() : 0;
    return Add(std::isfinite(x) ? x : 0, Value, Caption, Color);
}

// ---- TCXCustomLineChart ----

void TCXCustomLineChart::ThinToPixelColumns(TPolygon &Points, double ScaleX, double OffsetX)
{
    const qsizetype n = Points.size();
    if (n <= 4)
        return;
    QPointF *p = Points.data();
    qsizetype out = 0;
    // Each pass of the loop takes one run of consecutive points in the same column. A run with the
    // y values 5, 9, 1, 4, 6 has its high at the second point and its low at the third, so 5, 9,
    // 1, 6 are written and the 4 goes. The strict comparisons below keep the earliest of equal
    // extremes.
    qsizetype start = 0;
    while (start < n) {
        const double column = std::floor(ScaleX * p[start].x() + OffsetX);
        qsizetype end = start + 1;
        qsizetype low = start, high = start;
        while (end < n && std::floor(ScaleX * p[end].x() + OffsetX) == column) {
            if (p[end].y() < p[low].y())
                low = end;
            if (p[end].y() > p[high].y())
                high = end;
            ++end;
        }
        if (end - start <= 4) {
            for (qsizetype k = start; k < end; ++k)
                p[out++] = p[k];
        } else {
            // Reading runs ahead of writing, so the kept points are still in place.
            const QPointF first = p[start], last = p[end - 1];
            const QPointF a = p[std::min(low, high)], b = p[std::max(low, high)];
            p[out++] = first;
            // An extreme that is also the run's first or last point must not be written twice. In
            // a flat run low and high both stay at the start, both tests fail, and just the first
            // and last points remain.
            if (std::min(low, high) != start)
                p[out++] = a;
            if (std::max(low, high) != end - 1 && low != high)
                p[out++] = b;
            p[out++] = last;
        }
        start = end;
    }
    Points.resize(out);
}

void TCXCustomLineChart::SimplifyWithinColumns(TPolygon &Points, double ScaleX, double OffsetX, double Tolerance)
{
    const qsizetype n = Points.size();
    if (n <= 2)
        return;
    QPointF *p = Points.data();
    auto column = [&](qsizetype i) { return std::floor(ScaleX * p[i].x() + OffsetX); };
    qsizetype out = 1;
    QPointF anchor = p[0];
    qsizetype i = 1;
    while (i < n) {
        // The chord from the anchor to the point after the dropped ones must keep each of them
        // within Tolerance: the slopes it may take narrow with every point dropped.
        qsizetype end = i;
        const double col = column(i);
        // The slopes from the anchor that pass within Tolerance of the points dropped so far. With
        // the anchor at (0, 0), a Tolerance of 0.0625 and a point at (0.25, 0.05), they run from
        // -0.05 to 0.45. If the next point is (0.5, 0), its chord has slope 0, so the point at
        // 0.25 can go.
        double low = -std::numeric_limits<double>::infinity(), high = std::numeric_limits<double>::infinity();
        double lastX = anchor.x();
        for (qsizetype k = i; k + 1 < n; ++k) {
            // Rising x keeps dx above zero for the divisions below, and the negated comparisons
            // also stop at a NaN. Just the points to be dropped have to share the column; the
            // point that ends the chord may lie in the next one. The k + 1 < n bound is what keeps
            // the last point.
            if (!(p[k].x() > lastX) || column(k) != col || !(p[k + 1].x() > p[k].x()))
                break;
            const double dx = p[k].x() - anchor.x();
            low = std::max(low, (p[k].y() - Tolerance - anchor.y()) / dx);
            high = std::min(high, (p[k].y() + Tolerance - anchor.y()) / dx);
            // The range only narrows, so once it is empty no later chord can fit either.
            if (low > high)
                break;
            // A chord that misses the range does not end the search, because a later point may
            // still fit. The last one that fits is kept in end; if none does, end stays at i and
            // that point is written unchanged.
            const double slope = (p[k + 1].y() - anchor.y()) / (p[k + 1].x() - anchor.x());
            if (slope >= low && slope <= high)
                end = k + 1;
            lastX = p[k].x();
        }
        // Writing stays behind reading: out <= end.
        anchor = p[end];
        p[out++] = anchor;
        i = end + 1;
    }
    Points.resize(out);
}

TCXCustomLineChart::TCXCustomLineChart(TComponent *AOwner) : TCXChart(AOwner)
{
    // The base made its pen before this class existed.
    FPen = CreatePen();
    // Set on the new pen, so that later changes to it reach DoChange.
    FPen->SetOnChanged([this] { DoChange(FPen.get()); });
    // Values() casts to TCX2DChartValues without a check, so a collection of that class has to be
    // in place.
    UseValues(std::make_unique<TCX2DChartValues>(this));
    FPen->SetThickness(2);
    EnforceSingleOption = true;
    FPen->SetJoin(TStrokeJoin::Round);
    FPen->SetCap(TStrokeCap::Round);
    TChartOptions o = FOptions;
    o.Exclude(TChartOption::coAllowSingleValue);
    FOptions = o;
    // Order by X matters beyond looks: segments join neighbours in the collection, and
    // SimplifyWithinColumns drops points just where x rises.
    FValues->SetSortByDimension(0);
    FValues->SetSorted(true);
}

std::unique_ptr<TStrokeBrush> TCXCustomLineChart::CreatePen() const
{
    return std::make_unique<TCXLineChartPen>(TBrushKind::Solid, 0xFFD3D3D3);
}

void TCXCustomLineChart::Assign(const TPersistent *Source)
{
    // The fields are written directly, without the DoChanged call their setters make. The base
    // part is assigned for any source, including one that is not a line chart.
    if (auto *src = qobject_cast<const TCXCustomLineChart *>(Source)) {
        FLineStyle = src->FLineStyle;
        FLineChartElements = src->FLineChartElements;
    }
    TCXChart::Assign(Source);
}

void TCXCustomLineChart::SetOptions(const TChartOptions &Value)
{
    TChartOptions v = Value;
    // The option is dropped silently while EnforceSingleOption is set, which the constructor does;
    // a derived class that can draw a single value has to clear the flag first.
    if (EnforceSingleOption)
        v.Exclude(TChartOption::coAllowSingleValue);
    TCXChart::SetOptions(v);
}

void TCXCustomLineChart::SetLineStyle(TLineChartStyle Value)
{
    if (Value == FLineStyle)
        return;
    FLineStyle = Value;
    DoChanged();
}

void TCXCustomLineChart::SetLineChartElements(const TBasicCharts &Value)
{
    if (Value == FLineChartElements)
        return;
    FLineChartElements = Value;
    DoChanged();
}

void TCXCustomLineChart::CreatePreviewValues()
{
    // Sample values must not mix with those being loaded.
    if (IsLoading())
        return;
    TCX2DChartValues *values = Values();
    values->BeginUpdate();
    try {
        values->Add(5, 13, QStringLiteral("Research"));
        values->Add(15, 75, QStringLiteral("Purchases"));
        values->Add(100, 200, QStringLiteral("Manufacturing"));
        values->Add(300, 100, QStringLiteral("Marketing"));
        values->Add(400, 500, QStringLiteral("Development"));
    } catch (...) {
        // EndUpdate has to match BeginUpdate on this path too, or the collection would stay in its
        // updating state after a failed Add.
        values->EndUpdate();
        throw;
    }
    values->EndUpdate();
}

TPointF TCXCustomLineChart::ValuePoint(const TCXChartValue *Value, const TRectF &R) const
{
    // The vertical offset is added in axis units, before the conversion to pixels. Both axes must
    // exist, which PrepareCanvas checks before it draws. The result need not be finite, so the
    // drawing methods test it.
    return TPointF(HorizontalAxis()->AxisToPixel(Value->GetValue(0), R),
                   VerticalAxis()->AxisToPixel(Value->GetValue(1) + GetAdjOffsetVertical(), R));
}

double TCXCustomLineChart::Baseline(const TRectF &R) const
{
    const TCXAxisGrid *grid = VerticalAxis()->Grid();
    return grid && grid->IsOriginVisible() ? VerticalAxis()->AxisToPixel(grid->Origin(), R) : R.bottom();
}

void TCXCustomLineChart::PrepareCanvas(TCanvas &Canvas, const TRectF &R)
{
    // One value gives no line, and a negative FFirstIndex means there is nothing to draw. The axes
    // are tested here because ValuePoint uses them unchecked.
    if (FValues->Count() < 2 || FFirstIndex < 0 || !HorizontalAxis() || !VerticalAxis())
        return;
    TCXCanvasStateGuard guard(Canvas);
    // The shadow goes first so that the line covers it. It has its own brush and pen, and
    // DrawLines leaves the canvas colours alone when told it is drawing a shadow;
    // PrepareValueCanvas then sets the canvas up for the values.
    if (!FOptions.Contains(TChartOption::coHideShadow) && FPanel && FPanel->ChartShadow()->Visible()) {
        const TCXChartShadow *shadow = FPanel->ChartShadow();
        ApplyCanvasAttributes(Canvas, shadow->Brush(), shadow->Pen(), nullptr);
        DrawLines(Canvas, shadow->ShadowRect(R, false, &Canvas), true);
    }
    PrepareValueCanvas(Canvas, nullptr);
    DrawLines(Canvas, R, false);
}

TCanvasPoints TCXCustomLineChart::GetSegmentPoints(const TPointF &P1, const TPointF &P2, const TRectF &R) const
{
    const bool area = FLineChartElements.Contains(TBasicChart::bcArea);
    const double base = area ? Baseline(R) : 0;
    TCanvasPoints points;
    // Five is the most a segment needs: an area in stair steps. From (10, 50) to (20, 30) over a
    // base of 100, lsStairStep gives (10, 100), (10, 50), (20, 50), (20, 30), (20, 100); the
    // inverted style has its corner at (10, 30) instead.
    points.reserve(5);
    if (area)
        points.append(TPointF(P1.x(), base));
    points.append(P1);
    if (FLineStyle == TLineChartStyle::lsStairStep)
        points.append(TPointF(P2.x(), P1.y()));
    else if (FLineStyle == TLineChartStyle::lsStairStepInverted)
        points.append(TPointF(P1.x(), P2.y()));
    points.append(P2);
    if (area)
        points.append(TPointF(P2.x(), base));
    return points;
}

void TCXCustomLineChart::DrawValueLabel(TCanvas &Canvas, const TCXChartValue *Value, const TPointF &P)
{
    // The height of a fixed letter, not of the label's own text, sets the distance, so that it
    // does not vary with the caption.
    DrawLabel(Canvas, Value, P.x(), P.y() - Canvas.TextHeight(QStringLiteral("W")));
}

void TCXCustomLineChart::DrawLineSegment(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R, double &LastX,
                                         double &LastY, bool IsShadow)
{
    if (!IsShadow)
        Canvas.Stroke()->SetColor(FOptions.Contains(TChartOption::coColorEachPoint) ? Value->Color()
                                                                                    : FPen->Color());
    const TPointF p2 = ValuePoint(Value, R);
    if (!IsFinitePoint(p2))
        return; // a value with no pixel is left out; the line goes on from the one before
    // A hidden or fully transparent value still moves LastX and LastY on, which leaves a gap in
    // the line. A value without a pixel does not, so there the line bridges from the point before
    // to the one after.
    if (Value->Visible() && Value->Opacity() > 0) {
        const TCanvasPoints points = ScaledFor(Value, GetSegmentPoints(TPointF(LastX, LastY), p2, R));
        DrawPolyLine(Canvas, points, int(points.size()) - 1, Opacity() * Value->Opacity());
        if (!IsShadow && FOptions.Contains(TChartOption::coLabelEachPoint))
            DrawValueLabel(Canvas, Value, p2);
    }
    LastX = p2.x();
    LastY = p2.y();
}

void TCXCustomLineChart::DrawAreaSegment(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R, double &LastX,
                                         double &LastY, bool IsShadow)
{
    if (!IsShadow) {
        Canvas.Stroke()->SetColor(FPen->Color());
        // A value's own colour goes to the fill here, while the outline keeps the pen's colour; in
        // DrawLineSegment it goes to the stroke.
        Canvas.Fill()->SetColor(FOptions.Contains(TChartOption::coColorEachPoint) ? Value->Color() : GetColor());
    }
    const TPointF p2 = ValuePoint(Value, R);
    if (!IsFinitePoint(p2))
        return;
    if (Value->Visible() && Value->Opacity() > 0) {
        const TCanvasPoints points = ScaledFor(Value, GetSegmentPoints(TPointF(LastX, LastY), p2, R));
        TCXCanvasHelper::DrawPolygonPath(Canvas, points, int(points.size()) - 1, Opacity() * Value->Opacity());
        if (!IsShadow && FOptions.Contains(TChartOption::coLabelEachPoint))
            DrawValueLabel(Canvas, Value, p2);
    }
    LastX = p2.x();
    LastY = p2.y();
}

// One path looks like separate segments only under these conditions. Translucent segments would
// show darker where their caps overlap, a dash pattern would start afresh at each segment, and
// only round caps meeting at a point make the same shape as a round join. The shadow flag is
// unused here but is there for overrides.
bool TCXCustomLineChart::CanStrokeAsOne(const TCanvas &Canvas, bool) const
{
    const TStrokeBrush *s = Canvas.Stroke();
    return Opacity() == 1 && s->Kind() == TBrushKind::Solid && s->Dash() == TStrokeDash::Solid &&
           s->Cap() == TStrokeCap::Round && s->Join() == TStrokeJoin::Round;
}

void TCXCustomLineChart::DrawLines(TCanvas &Canvas, const TRectF &R, bool IsShadow)
{
    const int last = std::min(FLastIndex, FValues->Count() - 1);
    if (FFirstIndex < 0 || FFirstIndex > last)
        return;
    const TCXChartValue *first = FValues->Items(FFirstIndex);
    const TPointF p = ValuePoint(first, R);
    if (FLineStyle == TLineChartStyle::lsCurveInterpolation || FLineStyle == TLineChartStyle::lsCurveApproximation) {
        DrawCurve(Canvas, R, IsShadow);
        return;
    }
    // The first value is drawn as a segment from its own pixel to itself, which is also how it
    // gets its label. Later segments start from lastX and lastY.
    double lastX = p.x(), lastY = p.y();
    if (IsFinitePoint(p))
        DrawLineSegment(Canvas, first, R, lastX, lastY, IsShadow);
    const bool line = FLineChartElements.Contains(TBasicChart::bcLine);
    const bool area = FLineChartElements.Contains(TBasicChart::bcArea);

    // Runs of opaque segments of one colour go out as one polyline; a label ends a run, so that
    // it still lies over the segments before it and under those after it.
    const bool batch = line && !area && CanStrokeAsOne(Canvas, IsShadow);
    const bool labels = !IsShadow && FOptions.Contains(TChartOption::coLabelEachPoint) && ValueLabelShow();
    const bool eachColor = FOptions.Contains(TChartOption::coColorEachPoint);
    // A dense trend puts many points on each pixel column; stroking them all is what a paint costs.
    double columnScale = 1, columnOffset = 0, pixelsY = 1;
    // When this is false the scale values are not used, so it does not matter what the call left
    // in them.
    const bool thin = batch && PixelColumnsOf(Canvas, columnScale, columnOffset, pixelsY);
    TPolygon run;
    // A straight segment adds one point and a stair step two, its corner and its end.
    if (batch)
        run.reserve(qsizetype(last - FFirstIndex + 2) * (FLineStyle == TLineChartStyle::lsStraight ? 1 : 2));
    TAlphaColor runColor = 0;
    // Strokes the collected run and empties it. A run of one point is just a start without a
    // segment, as is left after a label, and is discarded.
    auto flush = [&] {
        if (run.size() >= 2) {
            if (!IsShadow)
                Canvas.Stroke()->SetColor(runColor);
            if (thin) {
                ThinToPixelColumns(run, columnScale, columnOffset);
                // The first pass works in columns a sixteenth of a pixel wide; dividing by
                // ThinColumnsPerPixel makes them whole device pixels for the second. The tolerance
                // is turned from device pixels into canvas units of y: with two pixels to a unit,
                // 1/16 becomes 1/32.
                SimplifyWithinColumns(run, columnScale / ThinColumnsPerPixel, columnOffset / ThinColumnsPerPixel,
                                      SimplifyTolerance / pixelsY);
            }
            if (run.size() <= StrokePiecePoints)
                Canvas.DrawPolyline(run, 1);
            else {
                TPolygon piece;
                piece.reserve(StrokePiecePoints);
                // The step is one less than the piece size, so neighbours share a point. A run of
                // 40 points goes out as points 0 to 31 and 31 to 39. The bound stops before a
                // piece of a single point: 63 points end with the piece 31 to 62.
                for (qsizetype i = 0; i + 1 < run.size(); i += StrokePiecePoints - 1) {
                    piece.clear();
                    const qsizetype end = std::min(i + StrokePiecePoints, run.size());
                    for (qsizetype k = i; k < end; ++k)
                        piece.append(run[k]);
                    Canvas.DrawPolyline(piece, 1);
                }
            }
        }
        run.clear();
    };

    for (int k = FFirstIndex + 1; k <= last; ++k) {
        const TCXChartValue *v = FValues->Items(k);
        if (batch) {
            const TPointF p2 = ValuePoint(v, R);
            // Skipped without moving lastX and lastY, just as DrawLineSegment does, so the line
            // bridges the value.
            if (!IsFinitePoint(p2))
                continue;
            const TAlphaColor color = IsShadow ? Canvas.Stroke()->Color() : eachColor ? v->Color() : FPen->Color();
            // Anything translucent, scaled or hidden falls through to the slower path below, where
            // opacity and scale are applied to that segment alone.
            if (v->Visible() && v->Opacity() == 1 && v->Scale() == 1 && (color >> 24) == 0xFF) {
                if (run.isEmpty() || color != runColor) {
                    // The old run has to go out before runColor changes, since flush strokes with
                    // runColor. The new run starts at the point where the old one ended, which
                    // keeps the line joined.
                    flush();
                    run.append(TPointF(lastX, lastY));
                    runColor = color;
                }
                // The segment's points after its start, as GetSegmentPoints gives them for a line.
                if (FLineStyle == TLineChartStyle::lsStairStep)
                    run.append(TPointF(p2.x(), lastY));
                else if (FLineStyle == TLineChartStyle::lsStairStepInverted)
                    run.append(TPointF(lastX, p2.y()));
                run.append(p2);
                lastX = p2.x();
                lastY = p2.y();
                // A label that formats to nothing does not split the run. Otherwise the run is
                // stroked first, so the label lies over it, and p2 starts the next run so that the
                // line goes on from there.
                if (labels && !FormatValue(v, ValueLabelStyle()).isEmpty()) {
                    flush();
                    run.append(p2);
                    DrawValueLabel(Canvas, v, p2);
                }
                continue;
            }
            // Collected segments precede this value, so they must be painted before it to keep the
            // drawing order.
            flush();
        }
        // With both elements set the area is drawn and the line part is left to its outline.
        if (area)
            DrawAreaSegment(Canvas, v, R, lastX, lastY, IsShadow);
        else if (line)
            DrawLineSegment(Canvas, v, R, lastX, lastY, IsShadow);
    }
    // The last run is still pending here, and the closing segment must be painted after it.
    flush();
    if (FCloseLine && line)
        DrawLineSegment(Canvas, first, R, lastX, lastY, IsShadow);
}

void TCXCustomLineChart::GetChartPoints(TCanvasPoints &Points, const TRectF &R, int &FirstIdx, int &LastIdx) const
{
    FirstIdx = FFirstIndex;
    LastIdx = std::min(FLastIndex, FValues->Count() - 1);
    // With fewer than three values in the window, one neighbour on each side is taken in where it
    // exists, to give the curve its shape. In a collection of 10, the window 4 to 5 becomes 3 to
    // 6; with just two values it stays 0 to 1.
    if (LastIdx - FirstIdx < 2) {
        FirstIdx = std::max(0, FirstIdx - 1);
        LastIdx = std::min(FValues->Count() - 1, LastIdx + 1);
    }
    Points.clear();
    for (int i = FirstIdx; i <= LastIdx; ++i)
        Points.append(ValuePoint(FValues->Items(i), R));
    // The closing point is not counted in LastIdx, so Points may hold one more than the index
    // range.
    if (FCloseLine && !Points.isEmpty())
        Points.append(Points.first());
}

void TCXCustomLineChart::DrawCurve(TCanvas &Canvas, const TRectF &R, bool IsShadow)
{
    if (FLineChartElements.IsEmpty())
        return;
    if (!IsShadow)
        Canvas.Stroke()->SetColor(FPen->Color());
    TCanvasPoints points;
    int first = 0, last = -1;
    GetChartPoints(points, R, first, last);
    for (const TPointF &p : points)
        if (!IsFinitePoint(p))
            return; // a curve cannot pass through a point that has no pixel
    const bool labels = !IsShadow && FOptions.Contains(TChartOption::coLabelEachPoint);
    if (FLineStyle == TLineChartStyle::lsCurveApproximation) {
        // The approximation goes out as one spline, so the colour, opacity and scale of single
        // values play no part. Labels sit at the values' own pixels and cover the chart's window,
        // not the neighbours GetChartPoints may have added.
        DrawSpline(Canvas, points, true, false, false, 1, float(Opacity()));
        if (labels)
            for (int k = FFirstIndex; k <= std::min(FLastIndex, FValues->Count() - 1); ++k) {
                const TCXChartValue *v = FValues->Items(k);
                if (v->Visible())
                    DrawValueLabel(Canvas, v, ValuePoint(v, R));
            }
        return;
    }
    TCanvasPoints curve = CalcSplinePoints(points, false, false, 1);
    if (curve.isEmpty())
        return;
    const bool area = FLineChartElements.Contains(TBasicChart::bcArea);
    const double base = area ? Baseline(R) : 0;
    int i = 0;
    // The interpolated curve is cut at the values' points, so that each piece can take its value's
    // colour and opacity. The index k counts in the collection and i in points: with first at 3,
    // value 3 is points[0].
    for (int k = first; k <= last; ++k, ++i) {
        int j = 0;
        // For the first value the match is normally at once, giving a piece of one point. If a
        // point is not found, the search stops at the last index and the piece takes the rest of
        // the curve.
        while (j < curve.size() - 1 && !SamePointF(curve[j], points[i]))
            ++j;
        TCanvasPoints piece = curve.mid(0, j + 1);
        if (area) {
            // An area piece drops to the baseline at both ends, so it closes as a strip of its
            // own.
            piece.prepend(TPointF(curve[0].x(), base));
            piece.append(TPointF(curve[j].x(), base));
        }
        // Point j stays as the start of the rest, so the next piece joins this one. After the last
        // value, what remains is the stretch back to the first, drawn below when the line is
        // closed.
        curve = curve.mid(j);
        DrawCurveSegment(Canvas, FValues->Items(k), points[i], piece, IsShadow);
        if (k == last && FCloseLine)
            DrawCurveSegment(Canvas, FValues->Items(first), points[0], curve, IsShadow);
    }
}

void TCXCustomLineChart::DrawCurveSegment(TCanvas &Canvas, const TCXChartValue *Value, const TPointF &LabelPoint,
                                          const TCanvasPoints &Points, bool IsShadow)
{
    const bool area = FLineChartElements.Contains(TBasicChart::bcArea);
    const bool eachColor = FOptions.Contains(TChartOption::coColorEachPoint);
    // A plain line sets no colour here, because DrawCurve has already given the stroke the pen's
    // colour. The shadow keeps the colours it came with.
    if (!IsShadow) {
        if (area)
            Canvas.Fill()->SetColor(eachColor ? Value->Color() : GetColor());
        else if (eachColor)
            Canvas.Stroke()->SetColor(Value->Color());
    }
    // The caller has already cut this piece off the curve, so skipping it leaves a gap and the
    // next piece still starts in the right place.
    if (!Value->Visible() || Value->Opacity() <= 0)
        return;
    const TCanvasPoints points = ScaledFor(Value, Points);
    const double opacity = Opacity() * Value->Opacity();
    if (area)
        TCXCanvasHelper::DrawPolygonPath(Canvas, points, int(points.size()) - 1, opacity);
    else
        DrawPolyLine(Canvas, points, int(points.size()) - 1, opacity);
    if (!IsShadow && FOptions.Contains(TChartOption::coLabelEachPoint))
        DrawValueLabel(Canvas, Value, LabelPoint);
}

// ---- faces ----

TCXLineChart::TCXLineChart(TComponent *AOwner) : TCXCustomLineChart(AOwner)
{
    FLineChartElements = TBasicCharts{TBasicChart::bcLine};
}

void TCXLineChart::SetColor(TAlphaColor Value)
{
    // The line's colour is kept in the pen alone, where GetColor reads it. The change is reported
    // by the pen's handler from the base constructor, so nothing is called here.
    if (Value != FPen->Color())
        FPen->SetColor(Value);
}

TCXAreaChart::TCXAreaChart(TComponent *AOwner) : TCXCustomLineChart(AOwner)
{
    // Without bcLine, DrawLines does not batch: the values after the first are filled one by one
    // by DrawAreaSegment.
    FLineChartElements = TBasicCharts{TBasicChart::bcArea};
}
