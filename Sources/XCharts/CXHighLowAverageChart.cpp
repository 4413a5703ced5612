/*
 * Stores, draws and computes values that span a low to a high number with a mark at the average.
 * The numbers sit in dimensions 0 to 3 as X, Average, High and Low, and dimension 1 reports the
 * full span from low to high so that the value axis has room for it. For drawing, GetValueRect
 * turns a value into a rectangle, DrawHighLowValue fills it in the chosen style, and
 * DrawAverageMark places the average by its share of the span. The function class picks one
 * reducing method in SetFunction; that method turns an index range of the source into a few
 * numbers, and AddValue writes them to the target as one new value.
 */
#include "CXHighLowAverageChart.h"
#include "CXCandleStickChart.h"
#include "CXCanvasHelper.h"
#include "DateUtils.h"
#include <algorithm>
#include <cmath>

// ---- TCXHighLowAverageChartValue ----

TCXHighLowAverageChartValue::TCXHighLowAverageChartValue(TCollection *Collection) : TCXSparseBarChartValue(Collection)
{
    EnsureNumbers(4);
}

// Only ever grows the list, so a derived class can call it again with a larger count without
// losing numbers. A value that belongs to a collection is left alone.
void TCXHighLowAverageChartValue::EnsureNumbers(int Count)
{
    if (!ChartValues() && FValues.size() < Count)
        FValues.resize(Count);
}

// Brackets the writes in one update of the collection, so related numbers change together and no
// half-made state, such as a low above its high, is reported in between. Numbers that already
// match are skipped. Without a collection the writes go straight to the value.
void TCXHighLowAverageChartValue::SetNumbers(const QList<QPair<int, double>> &Numbers)
{
    TCXChartValues *values = ChartValues();
    if (values)
        values->BeginUpdate();
    for (const auto &[dim, number] : Numbers)
        if (GetValue(dim) != number)
            SetValue(dim, number);
    if (values)
        values->EndUpdate();
}

// Compares with the old High and Low before anything is written, then passes all changes on
// together. With Low 10, Average 15 and High 20, setting 25 writes Average and High as 25; setting
// 5 writes Average and Low as 5.
void TCXHighLowAverageChartValue::SetAverage(double Value)
{
    if (Value == Average())
        return;
    QList<QPair<int, double>> numbers{{1, Value}};
    if (Value > High())
        numbers.append({2, Value});
    if (Value < Low())
        numbers.append({3, Value});
    SetNumbers(numbers);
}

// With Low 10, Average 15 and High 20, setting 12 lowers the average to 12 and keeps the low;
// setting 8 brings all three to 8.
void TCXHighLowAverageChartValue::SetHigh(double Value)
{
    if (Value == High())
        return;
    QList<QPair<int, double>> numbers{{2, Value}};
    if (Value < Average())
        numbers.append({1, Value});
    if (Value < Low())
        numbers.append({3, Value});
    SetNumbers(numbers);
}

// The mirror of SetHigh: from 10, 15 and 20, setting 18 raises the average to 18 and keeps the
// high, and setting 25 brings all three to 25.
void TCXHighLowAverageChartValue::SetLow(double Value)
{
    if (Value == Low())
        return;
    QList<QPair<int, double>> numbers{{3, Value}};
    if (Value > Average())
        numbers.append({1, Value});
    if (Value > High())
        numbers.append({2, Value});
    SetNumbers(numbers);
}

// ---- TCXHighLowAverageChartValues ----

TCXHighLowAverageChartValues::TCXHighLowAverageChartValues(TCXCustomChart *AOwner, TValueClass ValueClass)
    : TCXSparseBarChartValues(AOwner, ValueClass)
{
    // Four dimensions match the four numbers a free-standing value reserves for itself. Sorting
    // goes by dimension 0, the X.
    SetDimensions(4, 1, 0);
    SetSortByDimension(0);
    SetSorted(true);
}

// Null when the owning chart is of another kind; the axis methods below then fall back to the
// plain extremes.
TCXHighLowAverageChart *TCXHighLowAverageChartValues::Owner() const
{
    return qobject_cast<TCXHighLowAverageChart *>(TCXChartValues::Owner());
}

TCXHighLowAverageChartValue *TCXHighLowAverageChartValues::Add(double X, double Average, double High, double Low,
                                                               const QString &Caption, TAlphaColor Color)
{
    // The place in the array is the dimension, so the order must stay X, Average, High, Low. An
    // average of 30 with a high of 20 is stored with a high of 30.
    return static_cast<TCXHighLowAverageChartValue *>(TCXChartValues::Add(
        TCXChartValueTypeArray{X, Average, std::max(Average, High), std::min(Average, Low)}, Caption, Color));
}

TCXHighLowAverageChartValue *TCXHighLowAverageChartValues::Add(double X, double High, double Low,
                                                               const QString &Caption, TAlphaColor Color)
{
    // High 20 and Low 10 give an average of 15. Reversed arguments, High 10 and Low 20, also give
    // 15, and the widening in the call then puts all three numbers at 15.
    return Add(X, Low + (High - Low) / 2, High, Low, Caption, Color);
}

TCXHighLowAverageChartValue *TCXHighLowAverageChartValues::Add(double Average, const QString &Caption,
                                                               TAlphaColor Color)
{
    // The first value goes to 0, since an empty collection has no largest X to build on; after a
    // largest X of 7 the next one goes to 8.
    const double x = Count() > 0 ? MaxValues(0) + 1 : 0;
    return Add(x, Average, Average, Average, Caption, Color);
}

// For dimension 1 a value with Average 15, High 20 and Low 10 counts as 20 here and as 10 in
// GetItemMinValue. The average takes part because numbers written by SetValue do not pass through
// the setters that keep it within the span.
double TCXHighLowAverageChartValues::GetItemMaxValue(const TCXChartValue *Item, int Dim) const
{
    return Dim == 1 ? std::max(Item->GetValue(1), Item->GetValue(2)) : Item->GetValue(Dim);
}

double TCXHighLowAverageChartValues::GetItemMinValue(const TCXChartValue *Item, int Dim) const
{
    return Dim == 1 ? std::min(Item->GetValue(1), Item->GetValue(3)) : Item->GetValue(Dim);
}

// Bits 1 and 2 store this item's minimum and maximum without comparing them to the present ones,
// so the caller must already know that the item sets the new extreme. They are masked out of the
// base call, which gets only bits 4 and 8, so the base is not asked to store the extremes a second
// time.
void TCXHighLowAverageChartValues::UpdateItemMetaData(int Flags, const TCXChartValue *Item, int Dim) const
{
    if (Flags & 1)
        FMinValue[Dim] = GetItemMinValue(Item, Dim);
    if (Flags & 2)
        FMaxValue[Dim] = GetItemMaxValue(Item, Dim);
    if (Flags & (4 | 8))
        TCXSparseBarChartValues::UpdateItemMetaData(Flags & (4 | 8), Item, Dim);
}

double TCXHighLowAverageChartValues::GetAxisMaximum(int Dimension) const
{
    const TCXHighLowAverageChart *chart = Owner();
    if (Dimension >= 4 || (chart && chart->GroupStyle() == TCXGroupStyle::gsStacked100))
        return 0;
    if (!chart)
        return MaxValues(Dimension);
    // A horizontal chart swaps dimensions 0 and 1, because X then runs along the other axis;
    // dimensions 2 and 3 stay as they are.
    const int d = chart->IsVertical() || Dimension > 1 ? Dimension : 1 - Dimension;
    // The X range gets extra room so that the outermost bars fit: a largest X of 10 with Diff(0)
    // of 1 and a bar size of 60 percent gives 10.6. GetAxisMinimum takes the same amount off at
    // the other end.
    return d == 0 ? MaxValues(0) + Diff(0) * chart->BarSizePct() / 100.0 : MaxValues(d);
}

double TCXHighLowAverageChartValues::GetAxisMinimum(int Dimension) const
{
    const TCXHighLowAverageChart *chart = Owner();
    if (Dimension >= 4 || (chart && chart->GroupStyle() == TCXGroupStyle::gsStacked100))
        return 0;
    if (!chart)
        return MinValues(Dimension);
    const int d = chart->IsVertical() || Dimension > 1 ? Dimension : 1 - Dimension;
    return d == 0 ? MinValues(0) - Diff(0) * chart->BarSizePct() / 100.0 : MinValues(d);
}

// ---- TCXHighLowAverageChart ----

TCXHighLowAverageChart::TCXHighLowAverageChart(TComponent *AOwner) : TCXCustomSparseBarChart(AOwner)
{
    UseValues(std::make_unique<TCXHighLowAverageChartValues>(this));
}

void TCXHighLowAverageChart::Assign(const TPersistent *Source)
{
    // The fields are copied first, so they already hold the new settings when the base assignment
    // runs.
    if (auto *src = qobject_cast<const TCXHighLowAverageChart *>(Source)) {
        FAverageLinePct = src->FAverageLinePct;
        FStyle = src->FStyle;
    }
    TCXCustomSparseBarChart::Assign(Source);
}

void TCXHighLowAverageChart::SetStyle(THighLowAverageStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    DoChanged();
}

void TCXHighLowAverageChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXHighLowAverageChartValues *values = Values();
    values->BeginUpdate();
    // A sine wave in degrees between 200 and 400; s(30) is 350, so the first value spans 330 to
    // 360.
    auto s = [](int k) { return double(std::sin(float(k * M_PI / 180))) * 100 + 300; };
    double day = EncodeDate(2014, 10, 1).Value;
    values->Add(day, s(30), s(30) + 10, s(30) - 20);
    for (int i = 2; i <= 14; ++i) {
        day += 1;
        const int weekday = DayOfWeek(TDateTime(day));
        // Skipped days still advance both day and i, which leaves a gap in X and keeps the wave in
        // step with the date.
        if (weekday == 6 || weekday == 7)
            continue;
        const double a = s(30 * i);
        // The span widens with i: for i = 2 it reaches 5 above and 11 below the average, for i =
        // 14 it reaches 29 above and 17 below.
        values->Add(day, a, a + 1 + 2 * i, a - 10 - i / 2.0);
    }
    values->SetIsDateTime(true);
    values->EndUpdate();
}

// Ignores the group's previous chart, the origin and the offset: the rectangle runs from Low to
// High and does not start at a base line or stack on another bar. The cast is unchecked, so Value
// must be a high-low-average value.
TRectF TCXHighLowAverageChart::GetValueRect(const TRectF &ChartRect, const TCXBarChartValue *Value,
                                            const TCXCustomChart *, double HalfWidth, double, double) const
{
    auto *v = static_cast<const TCXHighLowAverageChartValue *>(Value);
    const TChartAxis *cat = CategoryAxis(), *val = ValueAxis();
    const double c1 = cat->AxisToPixel(v->X() - HalfWidth, ChartRect), c2 = cat->AxisToPixel(v->X() + HalfWidth, ChartRect);
    const double v1 = val->AxisToPixel(v->High(), ChartRect), v2 = val->AxisToPixel(v->Low(), ChartRect);
    // Pixel rows usually grow downwards while numbers grow upwards, and an axis may run either
    // way, so the corners can come in any order; normalizing keeps width and height from being
    // negative.
    return IsVertical() ? TRectF(QPointF(c1, v1), QPointF(c2, v2)).normalized()
                        : TRectF(QPointF(v1, c1), QPointF(v2, c2)).normalized();
}

void TCXHighLowAverageChart::DrawValueShape(TCanvas &Canvas, const TRectF &ARect, TCXBarChartValue *Value)
{
    if (auto *v = qobject_cast<TCXHighLowAverageChartValue *>(Value))
        DrawHighLowValue(Canvas, ARect, v, false);
    else
        TCXCustomSparseBarChart::DrawValueShape(Canvas, ARect, Value);
}

void TCXHighLowAverageChart::DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    auto *v = qobject_cast<const TCXHighLowAverageChartValue *>(Value);
    if (!v) {
        TCXCustomSparseBarChart::DrawGlyph(Canvas, Value, R);
        return;
    }
    // PrepareValueCanvas sets the canvas up for this one value; the guard puts the earlier state
    // back when the method ends.
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, Value);
    DrawHighLowValue(Canvas, R, const_cast<TCXHighLowAverageChartValue *>(v), false);
}

// Works back from the bar's width to the full slot, takes the average line's percentage of that
// and halves it for one side. A bar 60 pixels wide at 60 percent has a slot of 100, and 30 percent
// of it gives 15 on each side. A bar of 6 pixels would give 1.5 and is raised to 2. A bar size of
// 0 skips the division and uses the extent itself.
double TCXHighLowAverageChart::AverageTickLength(double BarExtent) const
{
    const double slot = FBarSizePct > 0 ? BarExtent / (FBarSizePct / 100.0) : BarExtent;
    return std::max(slot * (FAverageLinePct / 100.0) / 2, 2.0);
}

namespace {

// The stroke takes the fill colour until the guard goes.
class TStrokeFromFill
{
public:
    // The initializer list saves the stroke colour before the body overwrites it, so the
    // destructor can put it back.
    explicit TStrokeFromFill(TCanvas &Canvas) : m_canvas(Canvas), m_color(Canvas.Stroke()->Color())
    {
        Canvas.Stroke()->SetColor(Canvas.Fill()->Color());
    }
    ~TStrokeFromFill() { m_canvas.Stroke()->SetColor(m_color); }
    // A copy would restore the colour a second time, at the end of its own life, so copying is
    // ruled out.
    TStrokeFromFill(const TStrokeFromFill &) = delete;
    TStrokeFromFill &operator=(const TStrokeFromFill &) = delete;

private:
    TCanvas &m_canvas;
    TAlphaColor m_color;
};

} // namespace

void TCXHighLowAverageChart::DrawAverageMark(TCanvas &Canvas, const TRectF &ARect,
                                             const TCXHighLowAverageChartValue *Value, THighLowAverageStyle AStyle,
                                             bool)
{
    const TRectF r = ARect.normalized();
    // In the line styles the caller already holds such a guard. Nesting works because the inner
    // one puts back the fill colour it found, and the outer one then restores the original stroke.
    TStrokeFromFill stroke(Canvas);
    const double opacity = LineOpacity(Value);
    // The share is measured from High towards Low: High 20, Low 10 and Average 17 give 0.3, which
    // in a vertical rectangle with top 100 and height 50 puts the mark at 115. When High equals
    // Low the share is 0, which avoids dividing zero by zero.
    const double high = Value->High(), low = Value->Low(), share = high == low ? 0 : (high - Value->Average()) / (high - low);
    const bool bar = AStyle == THighLowAverageStyle::hlaBar;
    if (IsVertical()) {
        const double y = r.top() + r.height() * share;
        const double len = AverageTickLength(r.width());
        // A bar gets its ticks only outside its edges, leaving its face free; the line styles have
        // no face, so there the mark crosses the middle.
        if (bar) {
            Canvas.DrawLine({r.left() - len, y}, {r.left(), y}, opacity);
            Canvas.DrawLine({r.right(), y}, {r.right() + len, y}, opacity);
        } else {
            const double cx = r.left() + r.width() / 2;
            Canvas.DrawLine({r.left() - len, y}, {cx, y}, opacity);
            Canvas.DrawLine({cx, y}, {r.right() + len, y}, opacity);
        }
    } else {
        // High lies at the right edge here, so the share is taken off from the right.
        const double x = r.right() - r.width() * share;
        const double len = AverageTickLength(r.height());
        if (bar) {
            Canvas.DrawLine({x, r.top() - len}, {x, r.top()}, opacity);
            Canvas.DrawLine({x, r.bottom()}, {x, r.bottom() + len}, opacity);
        } else {
            const double cy = r.top() + r.height() / 2;
            Canvas.DrawLine({x, cy - len}, {x, cy + len}, opacity);
        }
    }
}

void TCXHighLowAverageChart::DrawHighLowValue(TCanvas &Canvas, const TRectF &ARect, TCXHighLowAverageChartValue *Value,
                                              bool IsShadow)
{
    const TRectF r = ARect.normalized();
    if (FStyle == THighLowAverageStyle::hlaBar) {
        // The base method must be named: a plain call would reach this class's override, which
        // calls back into DrawHighLowValue without end. The stroke still has its own colour at
        // this point, since the guard that changes it starts in DrawAverageMark.
        TCXCustomSparseBarChart::DrawValueShape(Canvas, r, Value);
        DrawAverageMark(Canvas, r, Value, FStyle, IsShadow);
        return;
    }
    TStrokeFromFill stroke(Canvas);
    const double opacity = LineOpacity(Value);
    // Caps run across the whole rectangle at its High and Low ends, so the bar size sets their
    // width.
    const bool caps = FStyle == THighLowAverageStyle::hlaLineCaps;
    if (IsVertical()) {
        const double cx = r.left() + r.width() / 2;
        if (caps)
            Canvas.DrawLine(r.topLeft(), r.topRight(), opacity);
        Canvas.DrawLine({cx, r.top()}, {cx, r.bottom()}, opacity);
        if (caps)
            Canvas.DrawLine(r.bottomLeft(), r.bottomRight(), opacity);
    } else {
        const double cy = r.top() + r.height() / 2;
        if (caps)
            Canvas.DrawLine(r.topRight(), r.bottomRight(), opacity);
        Canvas.DrawLine({r.left(), cy}, {r.right(), cy}, opacity);
        if (caps)
            Canvas.DrawLine(r.topLeft(), r.bottomLeft(), opacity);
    }
    // Comes last so that the mark lies over the range line.
    DrawAverageMark(Canvas, r, Value, FStyle, IsShadow);
}

// ---- TCXFMXHighLowAverageChartFunction ----

TCXFMXHighLowAverageChartFunction::TCXFMXHighLowAverageChartFunction(TComponent *AOwner)
    : TCXFMXCustomChartFunction(AOwner)
{
}

void TCXFMXHighLowAverageChartFunction::SetHiLoFunctionType(TCXHiLoAvgChartFunctionType Value)
{
    if (Value == FHiLoType)
        return;
    FHiLoType = Value;
    Recalculate();
}

// Null when the target is unset or is a chart of another kind.
TCXHighLowAverageChart *TCXFMXHighLowAverageChartFunction::HiLoTargetChart() const
{
    return qobject_cast<TCXHighLowAverageChart *>(TargetChart());
}

void TCXFMXHighLowAverageChartFunction::SetFunction()
{
    using T = TCXHiLoAvgChartFunctionType;
    using C = TCXFMXHighLowAverageChartFunction;
    // The pointer's type also selects the overload: HighLowAverageOpenClose exists as a static
    // reducer too, and only the member with the seven parameters fits here.
    void (C::*procedure)(TCXCustomChart *, TCXCustomChart *, int, int, TDateTime, int, int) = nullptr;
    switch (FHiLoType) {
    case T::hlaHighLow: procedure = &C::HighLow; break;
    case T::hlaHighLowAverage: procedure = &C::HighLowAverage; break;
    case T::hlaHighLowMedian: procedure = &C::HighLowMedian; break;
    case T::hlaMeanStdDev: procedure = &C::MeanStdDev; break;
    case T::hlaHighLowAverageOpenClose: procedure = &C::HighLowAverageOpenClose; break;
    default: break;
    }
    // The bound call holds a plain pointer to this object and must not run after the object is
    // gone. A type without a case above uses FOnCustomFunction.
    FChartFunction = procedure ? TCXChartFunctionEvent(std::bind_front(procedure, this)) : FOnCustomFunction;
}

void TCXFMXHighLowAverageChartFunction::AddValue(TCXCustomChart *Chart, const TCXChartValueTypeArray &Values)
{
    const qsizetype n = Values.size();
    auto *chartValues = Chart ? qobject_cast<TCXHighLowAverageChartValues *>(Chart->Values()) : nullptr;
    if (n < 3 || !chartValues)
        return;
    // The collection's own Add() would place the value one past the largest X; the base version is
    // named so that the numbers come from Values alone.
    TCXChartValue *value = chartValues->TCXChartValues::Add();
    value->SetValue(0, Values[0]);
    // Entries arrive as X, High, Low, Average but are stored as X, Average, High, Low, hence the
    // crossed indices. SetValue writes them as given, without the widening of the setters. Without
    // a fourth entry the average is the midpoint: {5, 20, 10} gives 15.
    value->SetValue(2, Values[1]);
    value->SetValue(3, Values[2]);
    value->SetValue(1, n >= 4 ? Values[3] : Values[2] + (Values[1] - Values[2]) / 2);
    // Candle-stick values also hold close and open in dimensions 4 and 5; where these are absent,
    // High stands in for the close and Low for the open.
    if (qobject_cast<TCXCandleStickChartValue *>(value)) {
        value->SetValue(4, n >= 5 ? Values[4] : Values[1]);
        value->SetValue(5, n >= 6 ? Values[5] : Values[2]);
    }
}

TCXChartValueTypeArray TCXFMXHighLowAverageChartFunction::HighLowAverageOpenClose(const TCXChartValueTypeArray &Data)
{
    // Has to come first, as reading the first entry and dividing by the size both need at least
    // one number.
    if (Data.isEmpty())
        return {};
    // Both extremes start at the first entry, so a number can pass at most one of them and the
    // else branch misses nothing. {3, 9, 6, 2} gives 9, 2, 5, 2 and 3.
    double high = Data.first(), low = Data.first(), sum = 0;
    for (double x : Data) {
        if (x < low)
            low = x;
        else if (x > high)
            high = x;
        sum += x;
    }
    return {high, low, sum / Data.size(), Data.last(), Data.first()};
}

void TCXFMXHighLowAverageChartFunction::HighLow(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow,
                                                int IndexHigh, TDateTime TimeStamp, int SourceDim, int)
{
    const TCXChartValueTypeArray r = HighLowAverageOpenClose(ToArray(Source, IndexLow, IndexHigh, SourceDim));
    // Passes no average, so AddValue puts the mark halfway: source numbers 1, 2 and 9 give 5,
    // where HighLowAverage gives their mean, 4.
    if (!r.isEmpty())
        AddValue(Target, {TimeStamp.Value, r[0], r[1]});
}

void TCXFMXHighLowAverageChartFunction::HighLowAverage(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow,
                                                       int IndexHigh, TDateTime TimeStamp, int SourceDim, int)
{
    const TCXChartValueTypeArray r = HighLowAverageOpenClose(ToArray(Source, IndexLow, IndexHigh, SourceDim));
    if (!r.isEmpty())
        AddValue(Target, {TimeStamp.Value, r[0], r[1], r[2]});
}

void TCXFMXHighLowAverageChartFunction::HighLowMedian(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow,
                                                      int IndexHigh, TDateTime TimeStamp, int SourceDim, int)
{
    const TCXChartValueTypeArray r = HighLowAverageOpenClose(ToArray(Source, IndexLow, IndexHigh, SourceDim));
    if (r.isEmpty())
        return;
    // Median works on a copy, so the new value's X is TimeStamp as it was passed in.
    TDateTime stamp = TimeStamp;
    const double median = Median(Source, IndexLow, IndexHigh, stamp, SourceDim);
    AddValue(Target, {TimeStamp.Value, r[0], r[1], median});
}

void TCXFMXHighLowAverageChartFunction::MeanStdDev(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow,
                                                   int IndexHigh, TDateTime TimeStamp, int SourceDim, int)
{
    // An empty index range adds no value, as in the other reducers, which test for an empty result
    // instead.
    if (IndexHigh < IndexLow)
        return;
    TDateTime stamp = TimeStamp;
    const double mean = Average(Source, IndexLow, IndexHigh, stamp, SourceDim);
    const double deviation = StdDev(Source, IndexLow, IndexHigh, stamp, SourceDim);
    // The deviation takes the place of real extremes: a mean of 50 and a deviation of 4 give High
    // 54, Low 46 and Average 50. A deviation of 0 makes High and Low equal, the case
    // DrawAverageMark handles with a share of 0.
    AddValue(Target, {TimeStamp.Value, mean + deviation, mean - deviation, mean});
}

void TCXFMXHighLowAverageChartFunction::HighLowAverageOpenClose(TCXCustomChart *Source, TCXCustomChart *Target,
                                                                int IndexLow, int IndexHigh, TDateTime TimeStamp,
                                                                int SourceDim, int)
{
    // The last number of the range becomes the close and the first the open, so the source has to
    // be in time order for them to mean that. On a target without candle-stick values AddValue
    // leaves both out.
    const TCXChartValueTypeArray r = HighLowAverageOpenClose(ToArray(Source, IndexLow, IndexHigh, SourceDim));
    if (!r.isEmpty())
        AddValue(Target, {TimeStamp.Value, r[0], r[1], r[2], r[3], r[4]});
}
