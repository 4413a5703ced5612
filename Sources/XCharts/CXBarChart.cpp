/*
 * Lays out and paints one bar per value, alone or piled on the other charts of a group.
 * PrepareCanvas derives the bar width and calls PaintBars, which walks FFirstIndex to FLastIndex,
 * gets each rectangle from GetValueRect and BarRect, and passes it to DrawValueShape.
 * CalcVisibleRange sets that index range and so has to run before painting. TCXBarChartValues
 * widens the axis ranges so that whole bars and the base line fit; setters that alter those ranges
 * mark the cached figures stale before they notify.
 */
#include "CXBarChart.h"
#include "CXAxisGrid.h"
#include "CXCanvasHelper.h"
#include "CXChartPanel.h"
#include "CXSplines.h"
#include <QScopeGuard>
#include <cmath>

namespace {

// Puts the corners in order, since a larger value usually has a smaller pixel y and a bar may lie
// on either side of its base line.
TRectF Normalized(double X1, double Y1, double X2, double Y2)
{
    return MakeRectF(std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2));
}

bool IsFiniteRect(const TRectF &R)
{
    return std::isfinite(R.left()) && std::isfinite(R.top()) && std::isfinite(R.right()) &&
           std::isfinite(R.bottom());
}

} // namespace

// ---- TCXBarChartValue ----

void TCXBarChartValue::SetImageIndex(int Value)
{
    if (Value == FImageIndex)
        return;
    FImageIndex = std::max(Value, -1);
    SignalChange();
}

void TCXBarChartValue::SetParentStyle(bool Value)
{
    if (Value == FParentStyle)
        return;
    FParentStyle = Value;
    SignalChange();
}

void TCXBarChartValue::SetStyle(TBarChartStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    FParentStyle = false;
    SignalChange();
}

void TCXBarChartValue::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXBarChartValue *>(Source)) {
        FImageIndex = src->FImageIndex;
        FParentStyle = src->FParentStyle;
        FStyle = src->FStyle;
    }
    TCXChartValue::Assign(Source);
}

// ---- TCXBarChartValues ----

TCXCustomBarChart *TCXBarChartValues::Owner() const
{
    return qobject_cast<TCXCustomBarChart *>(TCXChartValues::Owner());
}

TCXBarChartValue *TCXBarChartValues::Add(double Value, const QString &Caption, TAlphaColor Color, int ImageIndex)
{
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    auto *v = static_cast<TCXBarChartValue *>(TCXChartValues::Add(Value, Caption, Color));
    v->SetImageIndex(ImageIndex);
    return v;
}

// The orientation decides whether Dimension 0 or 1 carries the values, while the base class is
// asked for values as 0 and positions as 1. Vertical bars have a valueDim of 1, so Dimension 0
// takes the last position plus half a category: five bars end at 4.5.
double TCXBarChartValues::GetAxisMaximum(int Dimension) const
{
    const TCXCustomBarChart *chart = Owner();
    if (!chart)
        return TCXChartValues::GetAxisMaximum(Dimension);
    const int valueDim = chart->GetDimensionCount();
    if (Dimension != valueDim && Dimension < 2)
        return TCXChartValues::GetAxisMaximum(1) + 0.5;
    double m = TCXChartValues::GetAxisMaximum(Dimension == valueDim ? 0 : Dimension);
    // Keeps the base line in range: values topping out at -20 with an origin of 0 give a maximum
    // of 0. A 100 per cent stack spreads its shares over the whole axis and needs no such line.
    if (Dimension == valueDim && chart->GroupStyle() != TCXGroupStyle::gsStacked100)
        m = std::max(chart->GetAdjOrigin(), m);
    return m;
}

// Mirrors GetAxisMaximum: values of 20 to 80 with an origin of 0 give a minimum of 0.
double TCXBarChartValues::GetAxisMinimum(int Dimension) const
{
    const TCXCustomBarChart *chart = Owner();
    if (!chart)
        return TCXChartValues::GetAxisMinimum(Dimension);
    const int valueDim = chart->GetDimensionCount();
    if (Dimension != valueDim && Dimension < 2)
        return TCXChartValues::GetAxisMinimum(1) - 0.5;
    double m = TCXChartValues::GetAxisMinimum(Dimension == valueDim ? 0 : Dimension);
    if (Dimension == valueDim && chart->GroupStyle() != TCXGroupStyle::gsStacked100)
        m = std::min(chart->GetAdjOrigin(), m);
    return m;
}

// ---- TCXCustomBarChart ----

TCXCustomBarChart::TCXCustomBarChart(TComponent *AOwner) : TCXChart(AOwner)
{
    // Values() and the item accessors cast without checking, so the list must be a
    // TCXBarChartValues that creates TCXBarChartValue items.
    UseValues(std::make_unique<TCXBarChartValues>(this));
    FAxesHints = TAxisHints{TAxisHint::ahStackable};
}

void TCXCustomBarChart::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXCustomBarChart *>(Source)) {
        FUseOrigin = src->FUseOrigin;
        FBarSizePct = src->FBarSizePct;
        FBarStyle = src->FBarStyle;
        FOrientation = src->FOrientation;
    }
    TCXChart::Assign(Source);
}

void TCXCustomBarChart::SetBarSizePct(int Value)
{
    if (Value == FBarSizePct)
        return;
    FBarSizePct = std::clamp(Value, 1, 100);
    DoChanged();
}

void TCXCustomBarChart::SetBarStyle(TBarChartStyle Value)
{
    if (Value == FBarStyle)
        return;
    FBarStyle = Value;
    DoChanged();
}

void TCXCustomBarChart::SetOrientation(TBarOrientation Value)
{
    if (Value == FOrientation)
        return;
    // Stored before the loop because each sibling's setter loops over the same group; on reaching
    // this chart again it finds the value already equal and returns, which ends the recursion.
    FOrientation = Value;
    if (FPanel && FGroupStyle != TCXGroupStyle::gsNone)
        for (TCXCustomChart *c : *FPanel->Charts())
            if (auto *bar = qobject_cast<TCXCustomBarChart *>(c); bar && bar != this && bar->Group() == FGroup)
                bar->SetOrientation(Value);
    Values()->RangeChanged();
    DoValueChanged(nullptr);
}

void TCXCustomBarChart::SetUseOrigin(bool Value)
{
    if (Value == FUseOrigin)
        return;
    FUseOrigin = Value;
    Values()->RangeChanged();
    DoValueChanged(nullptr);
}

const TCXCustomChart *TCXCustomBarChart::GroupPrevious() const
{
    return FPanel && FGroupStyle != TCXGroupStyle::gsNone ? FPanel->Charts()->FindGroupPrevious(this) : nullptr;
}

// Goes back through the group until no earlier bar chart is found; that chart's settings decide,
// so the stack shares one base line. Without UseOrigin or a vertical axis the result is 0.
double TCXCustomBarChart::GetAdjOrigin() const
{
    if (auto *first = qobject_cast<const TCXCustomBarChart *>(GroupPrevious()))
        return first->GetAdjOrigin();
    return FUseOrigin && FVerticalAxis ? FVerticalAxis->Grid()->Origin() : 0;
}

double TCXCustomBarChart::GetAdjOffsetVertical() const
{
    if (auto *first = qobject_cast<const TCXCustomBarChart *>(GroupPrevious()))
        return first->GetAdjOffsetVertical();
    return TCXChart::GetAdjOffsetVertical();
}

TBarChartStyle TCXCustomBarChart::GetValueStyle(const TCXBarChartValue *Value) const
{
    return Value->ParentStyle() ? FBarStyle : Value->Style();
}

bool TCXCustomBarChart::UsesCaptionAxis(const TChartAxis *Axis) const
{
    if (!Axis)
        return false;
    const TChartAxisLocation l = Axis->Location();
    const bool side = l == TChartAxisLocation::caLeft || l == TChartAxisLocation::caRight;
    return IsVertical() ? !side : side;
}

// Index is updated in place and only moves down, to the last position not above Value but not
// below 0: 4 with a Value of 2.5 becomes 2. An axis that carries values formats the number and
// leaves Index alone.
QString TCXCustomBarChart::GetAxisCaption(const TChartAxis *Axis, int &Index, double Value) const
{
    if (Axis && !UsesCaptionAxis(Axis))
        return Axis->FormatValue(Value);
    while (Index > 0 && Value < Index)
        --Index;
    return Index >= 0 && Index < FValues->Count() ? FValues->Items(Index)->Caption() : QString();
}

void TCXCustomBarChart::AxisChanged(TChartAxis *Axis)
{
    if (Axis && Axis == CategoryAxis())
        CalcVisibleRange(Axis);
    if (!FPanel)
        Invalidate();
}

int TCXCustomBarChart::CalcVisibleRange(const TChartAxis *Axis)
{
    const int n = FValues->Count();
    if (!Axis)
        Axis = CategoryAxis();
    if (FValues->Sorted() && Axis) {
        // Truncation with the extra 1 keeps a bar that only partly reaches into view: a zoom of
        // 1.2 to 2.7 gives 1 to 3, as a bar at 3 may start at 2.65. A zoom of -0.5 to 4.5 gives 0
        // to 5, cut to 4 for five values.
        FFirstIndex = std::max(0, int(std::trunc(Axis->ZoomMinimum())));
        FLastIndex = int(std::trunc(Axis->ZoomMaximum() + 1));
        if (FLastIndex < 0)
            FLastIndex = -1;
        FLastIndex = std::min(FLastIndex, n - 1);
    } else {
        FFirstIndex = 0;
        FLastIndex = n - 1;
    }
    FVisibleCount = FLastIndex - FFirstIndex + 1;
    return FVisibleCount;
}

void TCXCustomBarChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXBarChartValues *values = Values();
    values->BeginUpdate();
    const auto end = qScopeGuard([values] { values->EndUpdate(); });
    values->Add(1000, QStringLiteral("Manufacturing"), 0, -1);
    values->Add(3000, QStringLiteral("Marketing"), 0, -1);
    values->Add(500, QStringLiteral("Research"), 0, -1);
    values->Add(4000, QStringLiteral("Development"), 0, -1);
    values->Add(1500, QStringLiteral("Purchases"), 0, -1);
}

TRectF TCXCustomBarChart::GetValueRect(const TRectF &ChartRect, const TCXBarChartValue *Value,
                                       const TCXCustomChart *GroupPrevious, double HalfWidth, double Origin,
                                       double Offset) const
{
    const int i = Value->Index();
    // c is what the earlier charts of the group have piled up at the same index. The total counts
    // only in a 100 per cent stack; elsewhere BarRect does not read it.
    const double c = GroupPrevious ? GroupPrevious->GetCumulativeValue(i, 0, metaObject()) : 0;
    const double total = FGroupStyle == TCXGroupStyle::gsStacked100 ? GetCumulativeTotal(i, 0, metaObject()) : 1;
    return BarRect(ChartRect, i, Value->GetDefaultValue(), c, total, HalfWidth, Origin, Offset);
}

TRectF TCXCustomBarChart::BarRect(const TRectF &ChartRect, double Position, double V, double Below, double Total,
                                  double HalfWidth, double Origin, double Offset) const
{
    const TChartAxis *cat = CategoryAxis(), *val = ValueAxis();
    const double c1 = cat->AxisToPixel(Position - HalfWidth, ChartRect);
    const double c2 = cat->AxisToPixel(Position + HalfWidth, ChartRect);
    double v1 = 0, v2 = 0;
    switch (FGroupStyle) {
    case TCXGroupStyle::gsNone:
        v1 = val->AxisToPixel(Offset + V, ChartRect);
        v2 = val->AxisToPixel(IsVertical() ? Offset + Origin : Offset, ChartRect);
        break;
    case TCXGroupStyle::gsStacked:
        // With V of 30 on a Below of 50 the bar runs from 50 to 80. At the bottom of the pile
        // Below is 0, so a higher origin takes over as its foot.
        v1 = val->AxisToPixel(Offset + V + Below, ChartRect);
        v2 = val->AxisToPixel(Offset + std::max(Below, Origin), ChartRect);
        break;
    case TCXGroupStyle::gsStacked100: {
        // A zero total cannot be divided by. The NaN edges make IsFiniteRect fail, and PaintBars
        // then skips the bar.
        if (Total == 0) // no share to show
            return MakeRectF(NAN, NAN, NAN, NAN);
        const double m = val->Minimum(), M = val->Maximum();
        // Shares are scaled to the axis range: on an axis from 0 to 100, V of 30 over a Below of
        // 50 with a Total of 200 fills 25 to 40.
        v1 = val->AxisToPixel(m + (M - m) * (V + Below) / Total, ChartRect);
        v2 = val->AxisToPixel(m + (M - m) * Below / Total, ChartRect);
        break;
    }
    }
    return IsVertical() ? Normalized(c1, v1, c2, v2) : Normalized(v1, c1, v2, c2);
}

void TCXCustomBarChart::DrawValueShape(TCanvas &Canvas, const TRectF &ARect, TCXBarChartValue *Value)
{
    // The handler works on a copy, and a change it makes to the rectangle also applies to the
    // default drawing. With a shadow shown, PaintBars calls this twice per bar, so the handler
    // runs twice too.
    TRectF r = ARect;
    bool defaultDraw = true;
    if (OnCustomDrawValue)
        OnCustomDrawValue(this, Canvas, r, Value, defaultDraw);
    if (!defaultDraw)
        return;
    const TBarChartStyle s = GetValueStyle(Value);
    const float opacity = float(Value->Opacity() * Opacity());
    switch (s) {
    case TBarChartStyle::bsGradientRect: {
        // Takes the colour from the canvas fill, so the caller must have set up the canvas for the
        // value or the shadow beforehand.
        const TColors colors{0x0000000F, Canvas.Fill()->Color()};
        FillMultiColorGradient(Canvas, r, colors, 1, 1, IsVertical(), opacity);
        break;
    }
    case TBarChartStyle::bsArrow: {
        double x1, y1, x2, y2, w;
        if (IsVertical()) {
            x1 = x2 = r.left() + (r.right() - r.left()) / 2;
            y1 = r.bottom();
            y2 = r.top();
            w = (r.right() - r.left()) * FBarSizePct / 100.0;
        } else {
            y1 = y2 = r.top() + (r.bottom() - r.top()) / 2;
            x1 = r.left();
            x2 = r.right();
            w = (r.bottom() - r.top()) * FBarSizePct / 100.0;
        }
        TCXCanvasHelper::DrawArrow(Canvas, x1, y1, x2, y2, w, QString(),
                                   TArrowOptions{TArrowOption::aoArrowAtEnd, TArrowOption::aoFillHead}, w / 2, opacity,
                                   0xFF000000);
        break;
    }
    // Plain styles are cast by number, so their order has to match TCXShapeStyle.
    default: {
        // No picture is ever handed to a bar: an image bar shows its frame.
        const TCXShapeStyle shape = s == TBarChartStyle::bsImage ? TCXShapeStyle::ssRectangle : TCXShapeStyle(int(s));
        DrawShapeStyle(Canvas, r, nullptr, shape, true, 0xFFD3D3D3, 0xFF000000, 3, opacity);
        break;
    }
    }
}

bool TCXCustomBarChart::ShadowShown() const
{
    return !FOptions.Contains(TChartOption::coHideShadow) && FPanel && FPanel->ChartShadow()->Visible();
}

void TCXCustomBarChart::PaintBars(TCanvas &Canvas, const TRectF &ChartRect, double HalfWidth, bool LabelByValue)
{
    const double origin = GetAdjOrigin(), off = GetAdjOffsetVertical();
    const TCXCustomChart *prev = GroupPrevious();
    const int last = std::min(FLastIndex, FValues->Count() - 1);
    for (int i = std::max(FFirstIndex, 0); i <= last; ++i) {
        TCXBarChartValue *value = Values()->Items(i);
        if (!value->Visible() || value->Opacity() == 0)
            continue;
        TRectF r = GetValueRect(ChartRect, value, prev, HalfWidth, origin, off);
        if (!IsFiniteRect(r))
            continue;
        if (value->Scale() != 1)
            r = ExpandRectF(r, std::abs(r.width()) * (value->Scale() - 1), std::abs(r.height()) * (value->Scale() - 1));
        if (ShadowShown()) {
            const TCXChartShadow *shadow = FPanel->ChartShadow();
            // The shadow goes first so the bar covers it. Both rectangles come from the same r,
            // which is therefore replaced only afterwards, and PrepareValueCanvas must follow to
            // set the value's own attributes.
            ApplyCanvasAttributes(Canvas, shadow->Brush(), shadow->Pen(), nullptr);
            DrawValueShape(Canvas, shadow->ShadowRect(r, false, &Canvas), value);
            r = shadow->NonShadowRect(r, false, &Canvas);
        }
        PrepareValueCanvas(Canvas, value);
        DrawValueShape(Canvas, r, value);
        if (!FOptions.Contains(TChartOption::coLabelEachPoint))
            continue;
        const QString text = FormatValue(value, FValueLabelStyle);
        if (text.isEmpty())
            continue;
        r = Normalized(r.left(), r.top(), r.right(), r.bottom());
        double x = r.center().x(), y = r.top() + Canvas.TextHeight(text) / 2;
        if (IsVertical()) {
            const double line = Canvas.TextHeight(QStringLiteral("W"));
            y -= line;
            // The plot ends at the tallest bar and clips what is drawn: a label that would stand
            // above it goes inside the top of its bar.
            if (y - line / 2 < ChartRect.top())
                y = r.top() + line / 2 + 2;
        } else
            x += Canvas.TextWidth(QStringLiteral("W"));
        if (LabelByValue)
            DrawLabel(Canvas, value, x, y);
        else
            DrawLabel(Canvas, text, x, y, 1);
    }
}

void TCXCustomBarChart::PrepareCanvas(TCanvas &Canvas, const TRectF &R)
{
    if (FValues->Count() == 0 || !HorizontalAxis() || !VerticalAxis())
        return;
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, nullptr);
    const TChartAxis *cat = CategoryAxis();
    // Pixels between two categories times the percentage: 60 at 70 per cent gives 42. PaintBars
    // wants half the width in category units, hence the division by 200, where 70 gives 0.35.
    FBarSize = float((cat->AxisToPixel(1, R) - cat->AxisToPixel(0, R)) * FBarSizePct / 100.0);
    PaintBars(Canvas, R, FBarSizePct / 200.0, false);
}

void TCXCustomBarChart::DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    auto *bar = qobject_cast<const TCXBarChartValue *>(Value);
    if (!bar) {
        TCXChart::DrawGlyph(Canvas, Value, R);
        return;
    }
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, Value);
    // R is drawn as given, with no layout. The const_cast is needed because the custom-draw event
    // takes a mutable value, so a handler can alter it here too.
    DrawValueShape(Canvas, R, const_cast<TCXBarChartValue *>(bar));
}
