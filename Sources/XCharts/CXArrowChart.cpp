/*
 * Stores arrows as chart values with four numbers and draws them through the pair of axes. The
 * values collection folds the end point into the X and Y extremes, so range code that asks it for
 * dimension 0 or 1 gets both ends. PrepareCanvas walks the index range set by CalcVisibleRange and
 * passes each drawable value to DrawArrowValue, which draws an optional shadow and then the arrow,
 * both through DrawArrowIn. The chart and arrow option sets share a caption flag, which the two
 * setters keep in step.
 */
#include "CXArrowChart.h"
#include "CXChartPanel.h"
#include <QScopeGuard>
#include <cmath>

// ---- TCXArrowChartValue ----

TCXArrowChartValue::TCXArrowChartValue(TCollection *Collection) : TCX2DChartValue(Collection)
{
    // A value created outside a collection must size its own storage, or EndX and EndY at indexes
    // 2 and 3 would have no slots.
    if (!ChartValues())
        FValues.resize(4);
}

// ---- TCXArrowChartValues ----

TCXArrowChartValues::TCXArrowChartValues(TCXCustomChart *AOwner, TValueClass ValueClass)
    : TCX2DChartValues(AOwner, ValueClass)
{
    // Four numbers per value: X is 0, Y is 1, EndX is 2 and EndY is 3. OtherEnd relies on this
    // order.
    SetDimensions(4, 1, 0);
}

namespace {

// The dimension holding the other end of an arrow for X and Y; -1 for the ends themselves.
int OtherEnd(int Dim)
{
    return Dim == 0 ? 2 : Dim == 1 ? 3 : -1;
}

} // namespace

double TCXArrowChartValues::GetItemMaxValue(const TCXChartValue *Item, int Dim) const
{
    // An arrow from X 55 to EndX -20 gives 55 here for dimension 0, and -20 in GetItemMinValue.
    // Dimensions 2 and 3 return their own number.
    const int other = OtherEnd(Dim);
    return other < 0 ? Item->GetValue(Dim) : std::max(Item->GetValue(Dim), Item->GetValue(other));
}

double TCXArrowChartValues::GetItemMinValue(const TCXChartValue *Item, int Dim) const
{
    const int other = OtherEnd(Dim);
    return other < 0 ? Item->GetValue(Dim) : std::min(Item->GetValue(Dim), Item->GetValue(other));
}

void TCXArrowChartValues::UpdateItemMetaData(int Flags, const TCXChartValue *Item, int Dim) const
{
    // Bits 1 and 2 store this item's extreme over both ends without comparing it to the stored
    // one, so choosing the item is up to the caller. Bits 4 and 8 go to the inherited code, with
    // the first two masked off so that it cannot overwrite these results.
    if (Flags & 1)
        FMinValue[Dim] = GetItemMinValue(Item, Dim);
    if (Flags & 2)
        FMaxValue[Dim] = GetItemMaxValue(Item, Dim);
    if (Flags & (4 | 8))
        TCX2DChartValues::UpdateItemMetaData(Flags & (4 | 8), Item, Dim);
}

double TCXArrowChartValues::LargestX() const
{
    // Only finite start points count, not EndX. With none present the result stays at minus
    // infinity, which callers must expect.
    double x = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < Count(); ++i)
        if (std::isfinite(Items(i)->X()))
            x = std::max(x, Items(i)->X());
    return x;
}

TCXArrowChartValue *TCXArrowChartValues::Add(double StartX, double StartY, double EndX, double EndY,
                                             const QString &Caption, TAlphaColor Color)
{
    return static_cast<TCXArrowChartValue *>(
        TCXChartValues::Add(TCXChartValueTypeArray{StartX, StartY, EndX, EndY}, Caption, Color));
}

// ---- TCXArrowChart ----

TCXArrowChart::TCXArrowChart(TComponent *AOwner) : TCXChart(AOwner)
{
    // Values() casts without a check, so the collection installed here must be a
    // TCXArrowChartValues.
    UseValues(std::make_unique<TCXArrowChartValues>(this));
    FOptions.Include(TChartOption::coHideShadow);
    FPen->SetJoin(TStrokeJoin::Round);
    FPen->SetCap(TStrokeCap::Round);
}

void TCXArrowChart::Assign(const TPersistent *Source)
{
    // A source of another class has neither field, so only the inherited part is copied.
    if (auto *src = qobject_cast<const TCXArrowChart *>(Source)) {
        FArrowOptions = src->FArrowOptions;
        FArrowHeadSize = src->FArrowHeadSize;
    }
    TCXChart::Assign(Source);
}

void TCXArrowChart::SetOptions(const TChartOptions &Value)
{
    if (Value == FOptions)
        return;
    // Writes the field directly instead of calling SetArrowOptions, which itself calls this
    // method. It comes before the inherited setter, so that one runs with the flags already
    // matching.
    if (Value.Contains(TChartOption::coLabelEachPoint))
        FArrowOptions.Include(TArrowOption::aoDrawCaption);
    else
        FArrowOptions.Exclude(TArrowOption::aoDrawCaption);
    TCXChart::SetOptions(Value);
}

void TCXArrowChart::SetArrowOptions(const TArrowOptions &Value)
{
    if (Value == FArrowOptions)
        return;
    FArrowOptions = Value;
    TChartOptions o = FOptions;
    if (Value.Contains(TArrowOption::aoDrawCaption))
        o.Include(TChartOption::coLabelEachPoint);
    else
        o.Exclude(TChartOption::coLabelEachPoint);
    SetOptions(o);
    // Still needed after SetOptions, which returns early when the caption flag did not change, for
    // example when only the arrow head options did.
    DoChanged();
}

void TCXArrowChart::SetArrowHeadSize(double Value)
{
    // Narrowed before comparing: 0.1 as a double never equals its stored float, so setting it
    // twice would otherwise count as a change.
    if (float(Value) == FArrowHeadSize)
        return;
    FArrowHeadSize = float(Value);
    DoChanged();
}

int TCXArrowChart::CalcVisibleRange(const TChartAxis *)
{
    // The axis is ignored because an arrow can cross the window with both ends outside it. An
    // empty collection gives last index -1 and count 0, so the drawing loop does not run.
    FFirstIndex = 0;
    FLastIndex = FValues->Count() - 1;
    FVisibleCount = FValues->Count();
    return FVisibleCount;
}

void TCXArrowChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXArrowChartValues *values = Values();
    values->BeginUpdate();
    // Ends the update on every way out, including an exception from Add.
    const auto end = qScopeGuard([values] { values->EndUpdate(); });
    struct A
    {
        double X1, Y1, X2, Y2;
        const char *Caption;
    };
    static const A arrows[] = {{55, 5, -20, -20, "Research"},    {10, 10, 20, 30, "Manufacturing"},
                               {15, 20, 20, 15, "Purchases"},    {30, -10, 35, 20, "Marketing"},
                               {40, 40, 60, 20, "Development"}, {50, 50, 70, 60, "Testing"}};
    for (const A &a : arrows)
        values->Add(a.X1, a.Y1, a.X2, a.Y2, QString::fromLatin1(a.Caption), 0);
}

void TCXArrowChart::PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value)
{
    ApplyCanvasAttributes(Canvas, FBrush.get(), FPen.get(), FFont.get());
    if (!Value)
        return;
    // Must follow ApplyCanvasAttributes, which sets up the pen and brush whose colors are replaced
    // here. Line and fill share one color.
    Canvas.Stroke()->SetColor(FOptions.Contains(TChartOption::coColorEachPoint) ? Value->Color() : GetColor());
    Canvas.Fill()->SetColor(Canvas.Stroke()->Color());
}

void TCXArrowChart::PrepareCanvas(TCanvas &Canvas, const TRectF &R)
{
    // DrawArrowIn uses both axes without a null check.
    if (!HorizontalAxis() || !VerticalAxis())
        return;
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, nullptr);
    // The range may be older than the collection, so it is clamped to the values that exist now.
    const int last = std::min(FLastIndex, FValues->Count() - 1);
    for (int i = std::max(FFirstIndex, 0); i <= last; ++i) {
        TCXArrowChartValue *v = Values()->Items(i);
        if (v->Visible() && v->Opacity() > 0)
            DrawArrowValue(Canvas, R, v);
    }
}

void TCXArrowChart::DrawArrowIn(TCanvas &Canvas, const TRectF &R, const TCXArrowChartValue *Value,
                                TAlphaColor CaptionColor)
{
    const TChartAxis *h = HorizontalAxis(), *v = VerticalAxis();
    // Added to both Y ends, so the whole arrow shifts in axis units.
    const double off = GetAdjOffsetVertical();
    const double x1 = h->AxisToPixel(Value->X(), R), y1 = v->AxisToPixel(Value->Y() + off, R);
    const double x2 = h->AxisToPixel(Value->EndX(), R), y2 = v->AxisToPixel(Value->EndY() + off, R);
    // One end without a finite pixel position drops the whole arrow, caption included.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    TCXCanvasHelper::DrawArrow(Canvas, x1, y1, x2, y2, FArrowHeadSize, FormatValue(Value, ValueLabelStyle()),
                               FArrowOptions, 1, Opacity() * Value->Opacity(), CaptionColor);
}

void TCXArrowChart::DrawArrowValue(TCanvas &Canvas, const TRectF &ChartRect, TCXArrowChartValue *Value)
{
    TRectF r = ChartRect;
    // A scale of 1.5 on a 200 wide rectangle passes 100 as the extra width; a scale below 1 passes
    // a negative amount.
    if (Value->Scale() != 1)
        r = ExpandRectF(r, r.width() * (Value->Scale() - 1), r.height() * (Value->Scale() - 1));
    if (!FOptions.Contains(TChartOption::coHideShadow) && FPanel && FPanel->ChartShadow()->Visible()) {
        const TCXChartShadow *shadow = FPanel->ChartShadow();
        ApplyCanvasAttributes(Canvas, shadow->Brush(), shadow->Pen(), nullptr);
        DrawArrowIn(Canvas, r, Value, 0xFF000000);
        // The shadow goes first so that the arrow covers it, and the arrow then uses the rectangle
        // left beside the shadow.
        r = shadow->NonShadowRect(r, false);
    }
    // Sets the arrow's own pen, brush and font again, since the shadow pass may have replaced
    // them.
    PrepareValueCanvas(Canvas, Value);
    DrawArrowIn(Canvas, r, Value, FontFill()->Color());
}
