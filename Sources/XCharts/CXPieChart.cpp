/*
 * Draws a chart's values as slices of a pie or ring and keeps the settings that shape it. A
 * painting pass runs from PrepareCanvas through DrawSlices, which turns values into a running
 * angle, to DrawSlice, which places and paints one slice and answers its label point. GetDegrees
 * works out the same kind of angles for a single value, and GetSlicePath builds an outline from
 * them instead of painting. Both routes take their radii from GetRadii and their rectangle from
 * OriginRect.
 */
#include "CXPieChart.h"
#include "CXCanvasHelper.h"
#include "CXChartPanel.h"
#include "CXPathData.h"
#include "CXSplines.h"
#include "Rounding.h"
#include <cmath>

// ---- TCXPieChartValue ----

void TCXPieChartValue::SetExplode(double Value)
{
    // Negative input becomes 0. Narrowing to float before the comparison lets a repeated 0.1 match
    // the stored field and fire no change.
    const float v = float(std::max(Value, 0.0));
    if (v == FExplode)
        return;
    FExplode = v;
    SignalChange();
}

TCXPieChartValues *TCXPieChartValue::Collection() const
{
    return qobject_cast<TCXPieChartValues *>(ChartValues());
}

// Adds up the sweeps from the first value to this one, so the cost grows with the index. With
// values 1000, 3000, 500, 4000 and 1500 the sum is 10000, and the second value runs from 36 to 144
// degrees. Offset is not included; callers add it.
void TCXPieChartValue::GetDegrees(double &StartDegrees, double &EndDegrees) const
{
    // Set first, so that the early returns below leave both results defined.
    StartDegrees = EndDegrees = 0;
    const TCXChartValues *values = ChartValues();
    const int index = Index();
    if (!values || index < 0)
        return;
    const double sum = values->GetAbsSum(0);
    if (sum == 0 || !std::isfinite(sum))
        return;
    for (int i = 0; i <= index; ++i) {
        StartDegrees = EndDegrees;
        EndDegrees += values->Items(i)->GetDefaultValue() / sum * 360;
    }
}

double TCXPieChartValue::StartDegrees() const
{
    double s, e;
    GetDegrees(s, e);
    return s;
}

double TCXPieChartValue::EndDegrees() const
{
    double s, e;
    GetDegrees(s, e);
    return e;
}

TCXPieChart *TCXPieChartValues::Owner() const
{
    return qobject_cast<TCXPieChart *>(TCXChartValues::Owner());
}

// ---- TCXPieChart ----

TCXPieChart::TCXPieChart(TComponent *AOwner) : TCXChart(AOwner)
{
    FOrigin = std::make_unique<TPosition>(this);
    FOrigin->SetOnChanged([this] { DoChange(FOrigin.get()); });
    // Values() casts statically to TCXPieChartValues, so the list installed here must be of that
    // class.
    UseValues(std::make_unique<TCXPieChartValues>(this));
    SetOptions(FOptions + TChartOptions{TChartOption::coLabelEachPoint});
    FBrush->SetKind(TBrushKind::Solid);
    SetAxesHints(TAxisHints{TAxisHint::ahIgnoreCaptions});
    FInnerRadius = 0;
    FOuterRadius = 1;
}

void TCXPieChart::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXPieChart *>(Source)) {
        // Written as fields, because SetOuterRadius would clamp against the inner radius and
        // notify separately. A source of another class gets only the base assignment.
        FInnerRadius = src->FInnerRadius;
        FOuterRadius = src->FOuterRadius;
        FOffset = src->FOffset;
        FOrigin->Assign(src->FOrigin.get());
    }
    TCXChart::Assign(Source);
}

void TCXPieChart::SetOptions(const TChartOptions &Value)
{
    // Colour per point is added to whatever is asked for, so this setter can't turn it off.
    TCXChart::SetOptions(Value + TChartOptions{TChartOption::coColorEachPoint});
}

void TCXPieChart::SetOffset(int Value)
{
    if (Value == FOffset)
        return;
    // The remainder keeps its sign: 450 is stored as 90, and -450 as -90.
    FOffset = Value % 360;
    DoChanged();
}

void TCXPieChart::SetOuterRadius(double Value)
{
    // The outer radius stays between the inner radius and 1, the full half-size of the rectangle.
    const float v = float(std::clamp(Value, double(FInnerRadius), 1.0));
    if (v == FOuterRadius)
        return;
    FOuterRadius = v;
    DoChanged();
}

void TCXPieChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXPieChartValues *values = Values();
    values->BeginUpdate();
    try {
        values->Add(1000, QStringLiteral("Manufacturing"));
        values->Add(3000, QStringLiteral("Marketing"));
        values->Add(500, QStringLiteral("Research"));
        values->Add(4000, QStringLiteral("Development"));
        values->Add(1500, QStringLiteral("Purchases"));
    } catch (...) {
        // The update must be closed on the failing path too, or the count opened above would stay
        // unbalanced.
        values->EndUpdate();
        throw;
    }
    values->EndUpdate();
}

void TCXPieChart::PrepareCanvas(TCanvas &Canvas, const TRectF &ARect)
{
    TCXCanvasStateGuard guard(Canvas);
    TCXChart::PrepareCanvas(Canvas, ARect);
    TRectF r = ARect;
    if (!FOptions.Contains(TChartOption::coHideShadow) && FPanel && FPanel->ChartShadow()->Visible()) {
        const TCXChartShadow *shadow = FPanel->ChartShadow();
        ApplyCanvasAttributes(Canvas, shadow->Brush(), shadow->Pen(), FFont.get());
        const TRectF shadowRect = shadow->ShadowRect(ARect, true);
        r = shadow->NonShadowRect(ARect, true);
        // The shadow pass leaves out spValueColors, so each slice takes the shadow brush's colour.
        // It comes first so that the slices cover it.
        DrawSlices(Canvas, shadowRect, TSliceParts{TSlicePart::spSlice});
        PrepareValueCanvas(Canvas, nullptr);
    }
    DrawSlices(Canvas, r, TSliceParts{TSlicePart::spValueColors, TSlicePart::spSlice});
    // Labels get a pass of their own after all slices, so a later slice can't paint over an
    // earlier label.
    if (FOptions.Contains(TChartOption::coLabelEachPoint))
        DrawSlices(Canvas, r, TSliceParts{TSlicePart::spLabel});
}

void TCXPieChart::DrawSlices(TCanvas &Canvas, const TRectF &R, const TSliceParts &Parts)
{
    const double sum = FValues->GetAbsSum(0);
    if (SameValue(sum, 0.0) || !std::isfinite(sum))
        return;
    const TAlphaColor keep = Canvas.Fill()->Color();
    int first = FFirstIndex, last = FLastIndex;
    // The index range counts only for sorted values with a known first index; otherwise the whole
    // list is drawn.
    if (!FValues->Sorted() || first < 0) {
        first = 0;
        last = FValues->Count() - 1;
    }
    last = std::min(last, FValues->Count() - 1);
    double start = 0;
    for (int i = first; i <= last; ++i) {
        const TCXPieChartValue *v = Values()->Items(i);
        const double value = v->GetDefaultValue();
        if (!std::isfinite(value))
            continue; // a value with no size has no slice and takes no room
        const double end = start + value / sum * 360;
        if (v->Visible() && v->Opacity() != 0 && start != end) {
            Canvas.Fill()->SetColor(Parts.Contains(TSlicePart::spValueColors) ? v->Color() : keep);
            const TPointF p = DrawSlice(Canvas, R, start, end, v, Parts);
            if (Parts.Contains(TSlicePart::spLabel) && FOptions.Contains(TChartOption::coLabelEachPoint))
                DrawLabel(Canvas, v, p.x(), p.y());
        }
        // Hidden and fully transparent values advance the angle too, leaving a gap rather than
        // shifting the slices after them.
        start = end;
    }
}

void TCXPieChart::GetRadii(const TCXPieChartValue *, float &InnerRadius, float &OuterRadius) const
{
    InnerRadius = FInnerRadius;
    OuterRadius = FOuterRadius;
}

TRectF TCXPieChart::OriginRect(const TRectF &R) const
{
    // Origin is a fraction of the size: X of 0.25 moves a 200 wide rectangle by 50.
    TRectF r = R;
    if (FOrigin->X() != 0 || FOrigin->Y() != 0)
        OffsetRectF(&r, R.width() * FOrigin->X(), R.height() * FOrigin->Y());
    return r;
}

TPointF TCXPieChart::DrawSlice(TCanvas &Canvas, const TRectF &ARect, double StartAngle, double EndAngle,
                               const TCXPieChartValue *Value, const TSliceParts &Parts)
{
    float inner = 0, outer = 1;
    GetRadii(Value, inner, outer);
    TRectF r = OriginRect(ARect);
    const TPointF c = r.center();
    const double mid = (StartAngle + FOffset + (EndAngle - StartAngle) / 2) * M_PI / 180;
    const double rmid = inner + (outer - inner) / 2;
    // Taken before the explode and scale steps, so neither moves the label. The sine is subtracted
    // because canvas y grows downwards. For a slice from 36 to 144 degrees with no offset and
    // radii 0 and 1, the bisector is 90 degrees, and in a rectangle 100 high the point lies 25
    // above the centre.
    const TPointF p(c.x() + rmid * r.width() / 2 * std::cos(mid), c.y() - rmid * r.height() / 2 * std::sin(mid));
    const double e = Value->Explode();
    // The shift is cut to whole units towards zero: an explode of 10 at 45 degrees moves the slice
    // 7 right and 7 up.
    if (e > 0)
        OffsetRectF(&r, std::trunc(e * std::cos(mid)), std::trunc(-e * std::sin(mid)));
    if (Value->Scale() != 1)
        r = ExpandRectF(r, r.width() * (Value->Scale() - 1), r.height() * (Value->Scale() - 1));
    if (Parts.Contains(TSlicePart::spSlice)) {
        const double opacity = Opacity() * Value->Opacity();
        if (inner != 0)
            DrawDonutSegment(Canvas, r, StartAngle, EndAngle, FOffset, inner, outer, float(opacity));
        else
            TCXCanvasHelper::DrawPieScaled(Canvas, r, StartAngle, EndAngle, outer, FOffset, opacity);
    }
    return p;
}

std::unique_ptr<TCXPathData> TCXPieChart::GetSlicePath(const TRectF &ARect, const TCXPieChartValue *Value) const
{
    float inner = 0, outer = 1;
    GetRadii(Value, inner, outer);
    TRectF r = OriginRect(ARect);
    double start = 0, end = 0;
    Value->GetDegrees(start, end);
    if (Value->Scale() != 1)
        r = ExpandRectF(r, r.width() * (Value->Scale() - 1), r.height() * (Value->Scale() - 1));
    auto path = std::make_unique<TCXPathData>();
    // The segment is built around (0, 0) with 100 as the full radius. Angles and offset are
    // negated together, as the pie's angles grow counter-clockwise.
    AddPieSegment(*path, -start, -end, inner * 100, outer * 100, -FOffset);
    // Moves the circle into a 200 by 200 box, scales that box to the rectangle's size, then shifts
    // it into place. The point (100, 0) becomes (200, 100) and ends at the middle of the right
    // side.
    path->ApplyMatrix(MultiplyMatrix3x3(
        MultiplyMatrix3x3(TranslationMatrix(100, 100), ScalingMatrix(r.width() / 200, r.height() / 200)),
        TranslationMatrix(r.left(), r.top())));
    return path;
}
