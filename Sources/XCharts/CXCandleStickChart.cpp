/*
 * Stores an open and a close beside the high, low and average of the base value, and paints each
 * value as a candle or as a line with ticks. Numbers come in through the Add overloads, which all
 * end in the one that widens High and Low, or through SetOpen and SetClose, which widen an
 * existing value. For painting, ShapeOf picks the up or down shape, PrepareValueCanvas loads its
 * brush and pen into the canvas, and DrawHighLowValue works with the colours it finds there. A
 * change in either shape reaches the chart through the shape's OnChange callback.
 */
#include "CXCandleStickChart.h"
#include "CXCanvasHelper.h"
#include "DateUtils.h"
#include <algorithm>
#include <cmath>

// ---- TCXCandleStickChartValue ----

TCXCandleStickChartValue::TCXCandleStickChartValue(TCollection *Collection) : TCXHighLowAverageChartValue(Collection)
{
    // Slots 0 to 5 hold X, average, high, low, close and open. The getters, both setters and Add
    // rely on these positions, so they have to change together.
    EnsureNumbers(6);
}

// Collects the close and whichever bound must move into a single SetNumbers call. With High 12 and
// Low 8, a close of 14 writes slots 4 and 2. Bounds only widen here: setting the close back to 10
// leaves High at 14.
void TCXCandleStickChartValue::SetClose(double Value)
{
    if (Value == Close())
        return;
    QList<QPair<int, double>> numbers{{4, Value}};
    if (Value > High())
        numbers.append({2, Value});
    if (Value < Low())
        numbers.append({3, Value});
    SetNumbers(numbers);
}

// Works like SetClose, with the open in slot 5. With High 12 and Low 8, an open of 5 also writes 5
// into slot 3.
void TCXCandleStickChartValue::SetOpen(double Value)
{
    if (Value == Open())
        return;
    QList<QPair<int, double>> numbers{{5, Value}};
    if (Value > High())
        numbers.append({2, Value});
    if (Value < Low())
        numbers.append({3, Value});
    SetNumbers(numbers);
}

// ---- TCXCandleStickChartValues ----

TCXCandleStickChartValues::TCXCandleStickChartValues(TCXCustomChart *AOwner, TValueClass ValueClass)
    : TCXHighLowAverageChartValues(AOwner, ValueClass)
{
    SetDimensions(6, 1, 0);
}

TCXCandleStickChartValue *TCXCandleStickChartValues::Add(double X, double Open, double Close, double High, double Low,
                                                         double Average, const QString &Caption, TAlphaColor Color)
{
    // DrawHighLowValue scales open and close by High minus Low, so a body reaching past either
    // bound would be drawn outside its rectangle.
    const double high = std::max({High, Open, Close}), low = std::min({Low, Open, Close});
    // The array follows slot order, so close precedes open, unlike in the parameter list. The cast
    // holds only while ValueClass is the candle value class or one derived from it.
    return static_cast<TCXCandleStickChartValue *>(
        TCXChartValues::Add(TCXChartValueTypeArray{X, Average, high, low, Close, Open}, Caption, Color));
}

TCXCandleStickChartValue *TCXCandleStickChartValues::Add(double X, double Open, double Close, double High, double Low,
                                                         const QString &Caption, TAlphaColor Color)
{
    // Uses the bounds as passed, before widening: High 12, Low 8 and Open 14 store a High of 14
    // but an average of 10.
    return Add(X, Open, Close, High, Low, Low + (High - Low) / 2, Caption, Color);
}

TCXCandleStickChartValue *TCXCandleStickChartValues::Add(double X, double Close, double High, double Low,
                                                         const QString &Caption, TAlphaColor Color)
{
    // Takes the last item in list order, which need not be the one with the largest X.
    const double open = Count() > 0 ? Items(Count() - 1)->Close() : Close;
    return Add(X, open, Close, High, Low, Low + (High - Low) / 2, Caption, Color);
}

TCXCandleStickChartValue *TCXCandleStickChartValues::Add(double Close, const QString &Caption, TAlphaColor Color)
{
    // After a last value with close 10, adding 12 gives open 10 and close 12; Low then widens from
    // 12 to 10, while the average stays at 12. An empty list starts at X 0.
    const double x = Count() > 0 ? MaxValues(0) + 1 : 0;
    return Add(x, Close, Close, Close, Caption, Color);
}

// ---- TCXCandleStickGraphic ----

TCXCandleStickGraphic::TCXCandleStickGraphic(QObject *Owner) : TCXChartGraphicArea(Owner) {}

void TCXCandleStickGraphic::SetStyle(TBarChartStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    DoChange();
}

void TCXCandleStickGraphic::Assign(const TPersistent *Source)
{
    // The style is copied ahead of the base call, so anything that call triggers already sees the
    // new one.
    if (auto *src = qobject_cast<const TCXCandleStickGraphic *>(Source))
        FStyle = src->FStyle;
    TCXChartGraphicArea::Assign(Source);
}

// ---- TCXCandleStickChart ----

TCXCandleStickChart::TCXCandleStickChart(TComponent *AOwner)
    : TCXHighLowAverageChart(AOwner), FUpShape(std::make_unique<TCXCandleStickGraphic>(this)),
      FDownShape(std::make_unique<TCXCandleStickGraphic>(this))
{
    // Values() and Items() cast to the candle types without a check, so the chart needs this list
    // in place of a plain high-low-average one.
    UseValues(std::make_unique<TCXCandleStickChartValues>(this));
    FDownShape->Brush()->SetColor(0xFFFF0000);
    FUpShape->Brush()->SetColor(0xFF008000);
    // The inherited field is typed for the base chart's styles; it carries the candle style's
    // number, which CandleStyle() casts back.
    FStyle = THighLowAverageStyle(int(TCandleStickStyle::csCandleStickHighLow));
    // With this option off, GetColor and PrepareValueCanvas take colours from the shapes, not from
    // the values.
    FOptions = FOptions - TChartOptions{TChartOption::coColorEachPoint};
    // Hooked up after the default colours are set, so those assignments do not call DoChange
    // during construction.
    for (TCXCandleStickGraphic *shape : {FUpShape.get(), FDownShape.get()})
        shape->OnChange = [this](QObject *Sender) { DoChange(Sender); };
}

TCXCandleStickChart::~TCXCandleStickChart()
{
    // The callbacks capture this, and the shapes outlive this destructor body. Clearing them keeps
    // a late change from calling into a chart that is being torn down.
    for (TCXCandleStickGraphic *shape : {FUpShape.get(), FDownShape.get()})
        shape->OnChange = nullptr;
}

void TCXCandleStickChart::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXCandleStickChart *>(Source)) {
        FUpShape->Assign(src->FUpShape.get());
        FDownShape->Assign(src->FDownShape.get());
    }
    TCXHighLowAverageChart::Assign(Source);
}

void TCXCandleStickChart::SetCandleStyle(TCandleStickStyle Value)
{
    if (Value == CandleStyle())
        return;
    SetStyle(THighLowAverageStyle(int(Value)));
    DoChanged();
}

// Null, a value of another class, and a value whose open equals its close all get the down shape.
const TCXCandleStickGraphic *TCXCandleStickChart::ShapeOf(const TCXChartValue *Value) const
{
    auto *candle = qobject_cast<const TCXCandleStickChartValue *>(Value);
    return candle && candle->Rising() ? FUpShape.get() : FDownShape.get();
}

TBarChartStyle TCXCandleStickChart::GetValueStyle(const TCXBarChartValue *Value) const
{
    return Value->ParentStyle() ? ShapeOf(Value)->Style() : Value->Style();
}

TAlphaColor TCXCandleStickChart::GetColor(const TCXChartValue *Value) const
{
    if (FOptions.Contains(TChartOption::coColorEachPoint))
        return TCXHighLowAverageChart::GetColor(Value);
    return ShapeOf(Value)->Brush()->Color();
}

void TCXCandleStickChart::PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value)
{
    if (!Value) {
        TCXHighLowAverageChart::PrepareValueCanvas(Canvas, Value);
        return;
    }
    const TCXCandleStickGraphic *shape = ShapeOf(Value);
    Canvas.Font()->Assign(Font());
    TCXCanvasHelper::SetFillBrush(Canvas, shape->Brush());
    ApplyStrokePen(Canvas, shape->Pen());
    // Must follow SetFillBrush, which would overwrite the value's own colour. The line styles pick
    // this colour up too, since DrawHighLowValue copies the fill colour to the stroke.
    if (FOptions.Contains(TChartOption::coColorEachPoint))
        Canvas.Fill()->SetColor(Value->Color());
}

void TCXCandleStickChart::DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    if (!Value) {
        TCXHighLowAverageChart::DrawGlyph(Canvas, Value, R);
        return;
    }
    TCXCanvasStateGuard guard(Canvas);
    Canvas.Fill()->SetColor(GetColor(Value));
    TCXCanvasHelper::DrawRectangle(Canvas, R, Opacity());
}

void TCXCandleStickChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXCandleStickChartValues *values = Values();
    values->BeginUpdate();
    auto radians = [](int k) { return float(k * M_PI / 180); };
    auto c = [&](int k) { return double(std::sin(radians(k))) * 100 + 200; };
    auto hi = [&](int k) { return c(k) + 30 + std::sin(radians(k)) * 10; };
    auto lo = [&](int k) { return c(k) - 30 + std::cos(radians(k)) * 10; };
    double day = EncodeDate(2014, 10, 1).Value;
    // Added outside the loop because each pass reads the close of the last stored item and needs
    // one to exist.
    values->Add(day, c(10) - 5, c(10), hi(10), lo(10));
    for (int i = 2; i <= 31; ++i) {
        day += 1;
        const int weekday = DayOfWeek(TDateTime(day));
        if (weekday == 6 || weekday == 7)
            continue;
        // Skipped days store nothing, so the next candle opens at the close before the gap.
        const double open = values->Items(values->Count() - 1)->Close();
        const double h = hi(10 * i), l = lo(10 * i);
        // The average moves through the range with the weekday number; a 3 puts it halfway between
        // low and high.
        values->Add(day, open, c(10 * i), h, l, l + (h - l) * weekday / 6);
    }
    values->SetIsDateTime(true);
    values->EndUpdate();
}

void TCXCandleStickChart::DrawHighLowValue(TCanvas &Canvas, const TRectF &ARect, TCXHighLowAverageChartValue *Value,
                                           bool IsShadow)
{
    auto *candle = qobject_cast<TCXCandleStickChartValue *>(Value);
    if (!candle) {
        TCXHighLowAverageChart::DrawHighLowValue(Canvas, ARect, Value, IsShadow);
        return;
    }
    using S = TCandleStickStyle;
    const S style = CandleStyle();
    const bool line = style == S::csCandleLine || style == S::csCandleLineAvg;
    const bool average = style == S::csCandleStickAvg || style == S::csCandleStickHighLowAvg ||
                         style == S::csCandleStickHighLowCapsAvg || style == S::csCandleLineAvg;
    const bool bodyOnly = style == S::csCandleStick || style == S::csCandleStickAvg;
    const bool caps = style == S::csCandleStickHighLowCaps || style == S::csCandleStickHighLowCapsAvg;
    const TAlphaColor strokeColor = Canvas.Stroke()->Color();
    // Line styles have no body to fill, so their strokes take over the fill colour that tells
    // rising from falling.
    if (line)
        Canvas.Stroke()->SetColor(Canvas.Fill()->Color());
    // Puts the stroke colour back on each of the return paths below.
    struct TRestore
    {
        TCanvas &Canvas;
        TAlphaColor Color;
        ~TRestore() { Canvas.Stroke()->SetColor(Color); }
    } restore{Canvas, strokeColor};

    const TRectF r = ARect.normalized();
    const double opacity = LineOpacity(Value);
    // Drawn first, so that the body and lines are painted over it.
    if (average)
        DrawAverageMark(Canvas, r, Value, THighLowAverageStyle::hlaLine, IsShadow);
    const double high = candle->High(), low = candle->Low();
    const double top = std::max(candle->Open(), candle->Close()), bottom = std::min(candle->Open(), candle->Close());
    const bool rising = candle->Rising();
    if (IsVertical()) {
        // High maps to the top edge and Low to the bottom. For a top of 100, a height of 200, High
        // 20, Low 10 and a body from 12 to 18, yU is 140 and yL is 260. The equality test avoids
        // dividing by zero.
        const double yU = high == low ? r.top() : r.top() + r.height() * (high - top) / (high - low);
        const double yL = high == low ? r.top() : r.top() + r.height() * (high - bottom) / (high - low);
        const double cx = r.left() + r.width() / 2;
        if (line) {
            Canvas.DrawLine({cx, r.top()}, {cx, r.bottom()}, opacity);
            Canvas.DrawLine({r.left(), yU}, {cx, yU}, opacity);
            Canvas.DrawLine({cx, yL}, {r.right(), yL}, opacity);
            return;
        }
        // Upside down for a falling value, so that an arrow body points down.
        const TRectF body = rising ? TRectF(QPointF(r.left(), yU), QPointF(r.right(), yL))
                                   : TRectF(QPointF(r.left(), yL), QPointF(r.right(), yU));
        TCXBarChartValue *bar = candle;
        TCXCustomBarChart::DrawValueShape(Canvas, body, bar);
        if (bodyOnly)
            return;
        if (caps)
            Canvas.DrawLine(r.topLeft(), r.topRight(), opacity);
        // The wicks stop at the body's edges instead of running through it, so a translucent or
        // unfilled body shows no line inside.
        Canvas.DrawLine({cx, r.top()}, {cx, yU}, opacity);
        if (caps)
            Canvas.DrawLine(r.bottomLeft(), r.bottomRight(), opacity);
        Canvas.DrawLine({cx, r.bottom()}, {cx, yL}, opacity);
    } else {
        // Horizontally High lies at the right edge, so distances are taken off from there. With a
        // left of 0, a width of 200 and the same numbers, xU is 160 and xL is 40.
        const double xU = high == low ? r.right() : r.right() - r.width() * (high - top) / (high - low);
        const double xL = high == low ? r.right() : r.right() - r.width() * (high - bottom) / (high - low);
        const double cy = r.top() + r.height() / 2;
        if (line) {
            Canvas.DrawLine({r.left(), cy}, {r.right(), cy}, opacity);
            Canvas.DrawLine({xU, r.top()}, {xU, cy}, opacity);
            Canvas.DrawLine({xL, r.bottom()}, {xL, cy}, opacity);
            return;
        }
        // A falling value gets its left and right swapped, giving a negative width that carries
        // the direction; normalizing this rectangle would lose it.
        const TRectF body = rising ? TRectF(QPointF(xL, r.top()), QPointF(xU, r.bottom()))
                                   : TRectF(QPointF(xU, r.top()), QPointF(xL, r.bottom()));
        TCXBarChartValue *bar = candle;
        TCXCustomBarChart::DrawValueShape(Canvas, body, bar);
        if (bodyOnly)
            return;
        if (caps)
            Canvas.DrawLine(r.topRight(), r.bottomRight(), opacity);
        Canvas.DrawLine({r.right(), cy}, {xU, cy}, opacity);
        if (caps)
            Canvas.DrawLine(r.topLeft(), r.bottomLeft(), opacity);
        Canvas.DrawLine({r.left(), cy}, {xL, cy}, opacity);
    }
}
