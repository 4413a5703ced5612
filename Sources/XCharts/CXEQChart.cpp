/*
 * Draws an equalizer-style chart in which each value fills its column either as stacked segments
 * or as one smooth bar, with an optional mark at the value's high. The values hold two numbers,
 * the value and its high, kept so that the high is never below the value when one of them changes.
 * PrepareCanvas walks the visible index range, computes each column in axis units and passes it to
 * DrawEQValue, which picks DrawSegments or a smooth fill. The canvas fill colour carries state
 * between these steps: PrepareValueCanvas sets it and the drawing methods read it as the upper
 * colour. Min and Max fix the value axis and the colour scale, whatever the data.
 */
#include "CXEQChart.h"
#include "CXCanvasHelper.h"
#include "CXChartPanel.h"
#include "CXSplines.h"
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <cmath>
#include <cstdint>

// ---- TCXEQChartValue ----

TCXEQChartValue::TCXEQChartValue(TCollection *Collection) : TCXBarChartValue(Collection)
{
    // A value without a value list gets its two slots, value and high, here; DoValueChanged needs
    // both to keep them in order.
    if (!ChartValues())
        FValues.resize(2);
}

void TCXEQChartValue::DoValueChanged(int Dimension)
{
    // The number just set wins and the other follows. With value 40 and high 50, setting the value
    // to 70 lifts the high to 70; setting the high to 30 instead pulls the value down to 30.
    if (FValues.size() >= 2) {
        if (Dimension == 0 && FValues[0] > FValues[1])
            FValues[1] = FValues[0];
        else if (Dimension == 1 && FValues[0] > FValues[1])
            FValues[0] = FValues[1];
    }
    TCXBarChartValue::DoValueChanged(Dimension);
}

// ---- TCXEQChartValues ----

TCXEQChartValues::TCXEQChartValues(TCXCustomChart *AOwner, TValueClass ValueClass)
    : TCXBarChartValues(AOwner, ValueClass)
{
    SetDimensions(2, 0, -1);
}

TCXEQChart *TCXEQChartValues::Owner() const
{
    return qobject_cast<TCXEQChart *>(TCXChartValues::Owner());
}

TCXEQChartValue *TCXEQChartValues::Add(double Value, const QString &Caption, TAlphaColor Color)
{
    // A new value starts with its high equal to itself.
    return Add(Value, Value, Caption, Color);
}

TCXEQChartValue *TCXEQChartValues::Add(double Value, double High, const QString &Caption, TAlphaColor Color)
{
    return static_cast<TCXEQChartValue *>(TCXChartValues::Add(TCXChartValueTypeArray{Value, High}, Caption, Color));
}

void TCXEQChartValues::ResetHigh()
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->ResetHigh();
}

double TCXEQChartValues::GetAxisMaximum(int Dimension) const
{
    // The value dimension ends at the chart's Max, not at the largest value. The other one ends
    // half a category past the last index, so the outer column fits: 7 values run from -0.5 to
    // 6.5.
    const TCXEQChart *chart = Owner();
    if (chart && Dimension < 2)
        return Dimension == chart->GetDimensionCount() ? chart->Max() : Count() - 1 + 0.5;
    return TCXBarChartValues::GetAxisMaximum(Dimension);
}

double TCXEQChartValues::GetAxisMinimum(int Dimension) const
{
    const TCXEQChart *chart = Owner();
    if (chart && Dimension < 2)
        return Dimension == chart->GetDimensionCount() ? chart->Min() : -0.5;
    return TCXBarChartValues::GetAxisMinimum(Dimension);
}

// ---- TCXEQChart ----

TCXEQChart::TCXEQChart(TComponent *AOwner) : TCXCustomBarChart(AOwner)
{
    UseValues(std::make_unique<TCXEQChartValues>(this));
    FBarSizePct = 95;
}

void TCXEQChart::Assign(const TPersistent *Source)
{
    // Copies the fields directly, so the setters' DoChanged calls and their Min/Max adjustment
    // don't run on half-copied state. A source of another class skips this block and goes straight
    // to the base.
    if (auto *src = qobject_cast<const TCXEQChart *>(Source)) {
        FStyle = src->FStyle;
        FOrientation = src->FOrientation;
        FSubdivisions = src->FSubdivisions;
        FSpacing = src->FSpacing;
        FMax = src->FMax;
        FMin = src->FMin;
        FMaxColor = src->FMaxColor;
        FMinColor = src->FMinColor;
        FEQOptions = src->FEQOptions;
    }
    TCXCustomBarChart::Assign(Source);
}

void TCXEQChart::SetStyle(TEQChartStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    DoChanged();
}

void TCXEQChart::SetSubdivisions(int Value)
{
    if (Value == FSubdivisions)
        return;
    // At least 1, because DrawSegments divides by this number.
    FSubdivisions = Value > 0 ? Value : 1;
    DoChanged();
}

void TCXEQChart::SetSpacing(int Value)
{
    if (Value == FSpacing)
        return;
    FSpacing = std::max(Value, 0);
    DoChanged();
}

void TCXEQChart::SetMin(double Value)
{
    if (Value == FMin)
        return;
    FMin = Value;
    // Keeps Min <= Max by dragging the other bound along: with 0..100, setting Min to 120 makes
    // Max 120 too. PrepareCanvas draws nothing while the two are equal.
    if (FMax < FMin)
        FMax = FMin;
    DoChanged();
}

void TCXEQChart::SetMax(double Value)
{
    if (Value == FMax)
        return;
    FMax = Value;
    if (FMin > FMax)
        FMin = FMax;
    DoChanged();
}

void TCXEQChart::SetMinColor(TAlphaColor Value)
{
    if (Value == FMinColor)
        return;
    FMinColor = Value;
    DoChanged();
}

void TCXEQChart::SetMaxColor(TAlphaColor Value)
{
    if (Value == FMaxColor)
        return;
    FMaxColor = Value;
    DoChanged();
}

void TCXEQChart::SetEQOptions(const TEQOptions &Value)
{
    if (Value == FEQOptions)
        return;
    FEQOptions = Value;
    DoChanged();
}

void TCXEQChart::PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value)
{
    // The fill colour is set after the brush is applied, since it replaces the brush's own. A null
    // Value applies the attributes only.
    ApplyCanvasAttributes(Canvas, FBrush.get(), FPen.get(), FFont.get());
    if (Value)
        Canvas.Fill()->SetColor(FOptions.Contains(TChartOption::coColorEachPoint) ? Value->Color() : FMaxColor);
}

void TCXEQChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXEQChartValues *values = Values();
    values->BeginUpdate();
    // Ends the update on every exit, so BeginUpdate stays paired even if adding a value throws.
    const auto end = qScopeGuard([values] { values->EndUpdate(); });
    for (int i = 0; i < 7; ++i)
        values->Add(RandomSource ? RandomSource(100) : QRandomGenerator::global()->bounded(100), QString(), 0);
}

TAlphaColor TCXEQChart::ColorAt(double V, TAlphaColor Stop) const
{
    // Outside Min..Max the colour stays at the nearer end rather than wrapping round.
    const double t = std::clamp((V - FMin) / (FMax - FMin), 0.0, 1.0);
    // Interpolates each of the four 8-bit channels, alpha included, on its own. With Min 0 and Max
    // 100, V = 25 gives t = 0.25, so a channel going from 0 to 200 becomes 50.
    TAlphaColor c = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((FMinColor >> shift) & 0xFF), b = int((Stop >> shift) & 0xFF);
        c |= TAlphaColor(uint8_t(a + int(std::trunc((b - a) * t)))) << shift;
    }
    return c;
}

void TCXEQChart::DrawSegments(TCanvas &Canvas, TRectF &ARect, const TRectF &ChartRect, double V, TAlphaColor Color,
                              float AOpacity)
{
    const bool gradient = FEQOptions.Contains(TEQOption::eqoGradient);
    int8_t steps[4] = {0, 0, 0, 0};
    TAlphaColor fill = Canvas.Fill()->Color();
    if (gradient) {
        if (!FOptions.Contains(TChartOption::coColorEachPoint))
            Color = FMaxColor;
        for (int k = 0; k < 4; ++k) {
            const int shift = 8 * k;
            // The step is minimum minus end colour, so subtracting it moves towards the end
            // colour. A channel going from 0 to 100 in 10 subdivisions has step -10 and is painted
            // 0, 10, ... 90.
            steps[k] = int8_t((int((FMinColor >> shift) & 0xFF) - int((Color >> shift) & 0xFF)) / FSubdivisions);
        }
        fill = FMinColor;
    }
    // Spacing is the percentage of a segment left blank at its upper end. For 0..100 with 10
    // subdivisions and spacing 10, seg is 10 and lit is 9, so the first segment covers 0 to 9.
    const double seg = (FMax - FMin) / FSubdivisions, lit = seg * (100 - FSpacing) / 100;
    const double off = GetAdjOffsetVertical();
    const TChartAxis *h = HorizontalAxis(), *v = VerticalAxis();
    const TRectF plot = ARect; // the category extent
    double lo = FMin;
    for (int n = 0; n < FSubdivisions; ++n) {
        double hi = lo + lit;
        // With eqoPartial the segment containing V stops at V: for V = 34 the one starting at 30
        // ends at 34 instead of 39.
        if (FEQOptions.Contains(TEQOption::eqoPartial) && V < hi)
            hi = V;
        // The normal style paints each segment up to V. The other segmented style skips those V
        // has already passed: with segments of 10 and V = 37 only the one starting at 30 is
        // painted.
        if (FStyle == TEQChartStyle::eqNormal || V < lo + seg) {
            TRectF r = plot;
            if (IsVertical()) {
                const double bottom = v->AxisToPixel(lo + off, ChartRect), next = v->AxisToPixel(lo + off + seg, ChartRect);
                double top = v->AxisToPixel(hi + off, ChartRect);
                // Pixel rounding or zero spacing can make the segment touch the next one; giving
                // up one pixel keeps them apart.
                if (top == next)
                    top += 1;
                r = MakeRectF(plot.left(), top, plot.right(), bottom);
            } else {
                const double left = h->AxisToPixel(lo + off, ChartRect), next = h->AxisToPixel(lo + off + seg, ChartRect);
                double right = h->AxisToPixel(hi + off, ChartRect);
                if (right == next)
                    right -= 1;
                r = MakeRectF(left, plot.top(), right, plot.bottom());
            }
            Canvas.Fill()->SetColor(fill);
            TCXCanvasHelper::FillRectangle(Canvas, r, AOpacity);
            // Hands the last painted segment back to the caller; PrepareCanvas places the label by
            // it.
            ARect = r;
        }
        lo += seg;
        if (gradient) {
            TAlphaColor next = 0;
            for (int k = 0; k < 4; ++k) {
                const int shift = 8 * k;
                next |= TAlphaColor(uint8_t(int((fill >> shift) & 0xFF) - steps[k])) << shift;
            }
            fill = next;
        }
        // Tested after lo has advanced, so the segment containing V is painted before the loop
        // ends. A V exactly on a boundary goes on into the next segment.
        if (V < lo)
            break;
    }
}

void TCXEQChart::DrawHighMark(TCanvas &Canvas, TRectF ARect, const TRectF &ChartRect, double High)
{
    // Reads the current fill as the upper end of the colour scale, so the caller must set it to
    // the value's colour first. The mark itself is one pixel thick.
    Canvas.Fill()->SetColor(ColorAt(High, Canvas.Fill()->Color()));
    if (IsVertical()) {
        const double bottom = VerticalAxis()->AxisToPixel(High, ChartRect);
        ARect = MakeRectF(ARect.left(), bottom, ARect.right(), bottom + 1);
    } else {
        const double left = HorizontalAxis()->AxisToPixel(High, ChartRect);
        ARect = MakeRectF(left, ARect.top(), left + 1, ARect.bottom());
    }
    TCXCanvasHelper::FillRectangle(Canvas, ARect, 1);
}

void TCXEQChart::DrawEQValue(TCanvas &Canvas, TRectF &ARect, const TRectF &ChartRect, TCXEQChartValue *Value)
{
    const float opacity = float(Opacity() * Value->Opacity());
    bool defaultDraw = true;
    if (OnCustomDrawValue) {
        // The handler gets a copy, so changes it makes to the rectangle don't reach the drawing
        // below.
        TRectF r = ARect;
        OnCustomDrawValue(this, Canvas, r, Value, defaultDraw);
    }
    if (!defaultDraw)
        return;
    if (FStyle != TEQChartStyle::eqSmooth) {
        DrawSegments(Canvas, ARect, ChartRect, Value->Value(), Value->Color(), opacity);
        return;
    }
    // An inverted axis or a value below the foot can swap the edges; the smooth fill gets them in
    // ascending order.
    const TRectF r = MakeRectF(std::min(ARect.left(), ARect.right()), std::min(ARect.top(), ARect.bottom()),
                               std::max(ARect.left(), ARect.right()), std::max(ARect.top(), ARect.bottom()));
    if (!FEQOptions.Contains(TEQOption::eqoGradient)) {
        DrawShapeStyle(Canvas, r, nullptr, TCXShapeStyle::ssRectangle, true, 0xFFD3D3D3, 0xFF000000, 3, opacity);
        return;
    }
    // The gradient ends in the colour belonging to the value, not the full upper colour, so a
    // half-height column shows only the lower half of the colour scale.
    const TAlphaColor c = ColorAt(Value->Value(), Canvas.Fill()->Color());
    // The minimum colour belongs at the column's foot. On a normal vertical axis the foot is at
    // the bottom, so that colour comes second; on a normal horizontal axis the foot is at the
    // left, so it comes first.
    const bool lowFirst = IsVertical() ? VerticalAxis()->Options().Contains(TAxisOption::axInverted)
                                       : !HorizontalAxis()->Options().Contains(TAxisOption::axInverted);
    const TColors colors = lowFirst ? TColors{FMinColor, c} : TColors{c, FMinColor};
    FillMultiColorGradient(Canvas, r, colors, 1, 1, IsVertical(), opacity);
}

void TCXEQChart::PrepareCanvas(TCanvas &Canvas, const TRectF &R)
{
    // Equal bounds would make ColorAt divide by zero, and the axes are dereferenced below.
    if (FValues->Count() == 0 || !HorizontalAxis() || !VerticalAxis() || FMax == FMin)
        return;
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, nullptr);
    // Half a column's width in category units: 95 percent gives 0.475, so column 3 spans 2.525 to
    // 3.475.
    const double o = GetAdjOrigin(), off = GetAdjOffsetVertical(), half = FBarSizePct / 200.0;
    const TChartAxis *H = HorizontalAxis(), *V = VerticalAxis();
    const TChartAxis *cat = CategoryAxis();
    // The pixel distance between neighbouring categories; at 40 pixels and 95 percent the bar is
    // 38 pixels wide.
    const double u = cat->AxisToPixel(1, R) - cat->AxisToPixel(0, R);
    FBarSize = float(u * FBarSizePct / 100.0);
    // Grouped columns are measured from the origin; EQ charts do not add up other charts' values.
    const double base = FGroupStyle == TCXGroupStyle::gsNone ? 0 : o;
    const double foot = FGroupStyle == TCXGroupStyle::gsNone ? off + o : o + off;
    // The index range is clamped to the values present, so a range reaching past the list doesn't
    // index outside it.
    const int last = std::min(FLastIndex, FValues->Count() - 1);
    for (int i = std::max(FFirstIndex, 0); i <= last; ++i) {
        TCXEQChartValue *value = Values()->Items(i);
        if (!value->Visible() || value->Opacity() == 0)
            continue;
        const double v = value->Value();
        TRectF r = IsVertical() ? MakeRectF(H->AxisToPixel(i - half, R), V->AxisToPixel(base + off + v, R),
                                            H->AxisToPixel(i + half, R), V->AxisToPixel(foot, R))
                                : MakeRectF(H->AxisToPixel(base + off + v, R), V->AxisToPixel(i - half, R),
                                            H->AxisToPixel(FGroupStyle == TCXGroupStyle::gsNone ? off : o + off, R),
                                            V->AxisToPixel(i + half, R));
        if (value->Scale() != 1)
            r = ExpandRectF(r, r.width() * (value->Scale() - 1), r.height() * (value->Scale() - 1));
        // The shadow is painted first so that the column covers it. Its rectangle is taken from r
        // before r moves to the non-shadow position, and the gradient option returns when this
        // block ends.
        if (!FOptions.Contains(TChartOption::coHideShadow) && FPanel && FPanel->ChartShadow()->Visible()) {
            // The shadow is one colour.
            QScopedValueRollback<TEQOptions> options(FEQOptions, FEQOptions - TEQOptions{TEQOption::eqoGradient});
            const TCXChartShadow *shadow = FPanel->ChartShadow();
            ApplyCanvasAttributes(Canvas, shadow->Brush(), shadow->Pen(), nullptr);
            TRectF s = shadow->ShadowRect(r, false, &Canvas);
            DrawEQValue(Canvas, s, R, value);
            r = shadow->NonShadowRect(r, false, &Canvas);
        }
        // Must follow the shadow block, which leaves the shadow's brush and pen on the canvas.
        PrepareValueCanvas(Canvas, value);
        // DrawEQValue may shrink r to the last painted segment; the high mark needs the column's
        // full extent across the categories.
        TRectF column = r;
        DrawEQValue(Canvas, r, R, value);
        if (FEQOptions.Contains(TEQOption::eqoDrawHigh)) {
            Canvas.Fill()->SetColor(GetColor(value));
            DrawHighMark(Canvas, column, R, value->High());
        }
        if (!FOptions.Contains(TChartOption::coLabelEachPoint))
            continue;
        const QString text = FormatValue(value, FValueLabelStyle);
        // For the segmented styles r is now the last painted segment, so the label follows the lit
        // end. It is then moved up by one text line on a vertical chart, or sideways by one
        // character on a horizontal one.
        r.setBottom(r.top() + Canvas.TextHeight(text));
        r = MakeRectF(r.left() - (u / 2 - 2), r.top(), r.right() + (u / 2 - 2), r.bottom());
        if (IsVertical())
            r.translate(0, -Canvas.TextHeight(QStringLiteral("W")));
        else
            r.translate(Canvas.TextWidth(QStringLiteral("W")), Canvas.TextHeight(QStringLiteral("W")) / 2);
        DrawLabel(Canvas, value, r.center().x(), r.center().y());
    }
}

void TCXEQChart::DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    // Segments are placed by axis position and would ignore the glyph's rectangle, so only the
    // smooth style is drawn here; the base class draws the others.
    auto *eq = qobject_cast<const TCXEQChartValue *>(Value);
    if (!eq || FStyle != TEQChartStyle::eqSmooth) {
        TCXCustomBarChart::DrawGlyph(Canvas, Value, R);
        return;
    }
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, Value);
    TRectF r = R;
    // The const_cast is needed because DrawEQValue passes the value on to OnCustomDrawValue as
    // non-const, which means a handler can also be called for glyphs.
    DrawEQValue(Canvas, r, R, const_cast<TCXEQChartValue *>(eq));
}
