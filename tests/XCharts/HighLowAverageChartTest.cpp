// High-low-average and candle-stick series: the values' ordering rules and adds, the average
// ticks, the candle geometry and colours, the high-low-average function and its published
// events, and the function feeding a candle chart in a panel.
#include "CXCandleStickChart.h"
#include "CXChartPanel.h"
#include "CXLineChart.h"
#include "ChartFrame.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Exception.h"
#include "RecordingCanvas.h"
#include "Render.h"
#include "Rtti.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// Draw gets this rectangle, the same size as the 500 by 500 recording canvases, so recorded
// coordinates need no offset.
const TRectF Plot(0, 0, 500, 500);

TEST(HighLowAverageChart, SettersKeepLowAverageHighInOrder)
{
    TCXHighLowAverageChart chart;
    // The arguments run X, average, high, low. The low of 8 lies above the average of 5 and is
    // pulled down to it, while the high of 12 already takes the average in.
    TCXHighLowAverageChartValue *v = chart.Values()->Add(1, 5, 12, 8);
    EXPECT_EQ(v->Average(), 5);
    EXPECT_EQ(v->High(), 12);
    EXPECT_EQ(v->Low(), 5) << "High and Low widen to take the average in";
    // With no average given, the value takes the midpoint of its high and low: (10 + 4) / 2 = 7.
    EXPECT_EQ(chart.Values()->Add(2, 10, 4)->Average(), 7);

    // An average of 8 fits between 5 and 12 and moves nothing. The high of 6 then lies below that
    // average and pulls it down to 6, while the low of 5 can stay.
    v->SetAverage(8);
    v->SetHigh(6);
    EXPECT_EQ(std::tuple(v->Low(), v->Average(), v->High()), std::tuple(5.0, 6.0, 6.0));
    // The setter called last wins: a low of 9 pushes both the average and the high up from 6.
    v->SetLow(9);
    EXPECT_EQ(std::tuple(v->Low(), v->Average(), v->High()), std::tuple(9.0, 9.0, 9.0));
    // The same from above: a high of 4 drags the average and the low down with it.
    v->SetHigh(4);
    EXPECT_EQ(std::tuple(v->Low(), v->Average(), v->High()), std::tuple(4.0, 4.0, 4.0));
    // The value axis spans every high and low.
    EXPECT_EQ(chart.Values()->MaxValues(1), 10);
    // The first value has collapsed to 4, so the 10 above comes from the second value alone. A
    // maximum that still held the first value's old high of 12 would fail.
    EXPECT_EQ(chart.Values()->MinValues(1), 4);

    chart.SetBarSizePct(70);
    EXPECT_DOUBLE_EQ(chart.AverageTickLength(14), 3);
    // With the percentage at 0 the tick still has a length of 2, so the average mark does not
    // vanish.
    chart.SetAverageLinePct(0);
    EXPECT_DOUBLE_EQ(chart.AverageTickLength(14), 2);
}

TEST(HighLowAverageChart, TheFunctionReducesEachPeriod)
{
    // The result is ordered high, low, average, close, open. Of 3, 1, 4, 1, 5 the average is 14 /
    // 5 = 2.8, the close is the last reading, 5, and the open the first, 3.
    EXPECT_EQ(TCXFMXHighLowAverageChartFunction::HighLowAverageOpenClose({3, 1, 4, 1, 5}),
              (TCXChartValueTypeArray{5, 1, 2.8, 5, 3}));

    struct Case
    {
        TCXHiLoAvgChartFunctionType Type;
        QList<double> Values;
        double High, Low, Average, Close, Open;
    };
    using T = TCXHiLoAvgChartFunctionType;
    // Only the first type takes open and close from the readings; the next two open at the low of
    // 1 and close at the high of 5. Their averages agree on these numbers: the midpoint (5 + 1) /
    // 2 and the median of 1, 1, 3, 4, 5 are both 3. A single reading of 7 has no spread, so
    // everything is 7.
    const Case cases[] = {
        {T::hlaHighLowAverageOpenClose, {3, 1, 4, 1, 5}, 5, 1, 2.8, 5, 3},
        {T::hlaHighLow, {3, 1, 4, 1, 5}, 5, 1, 3, 5, 1},
        {T::hlaHighLowMedian, {3, 1, 4, 1, 5}, 5, 1, 3, 5, 1},
        {T::hlaMeanStdDev, {7}, 7, 7, 7, 7, 7},
    };
    for (const Case &c : cases) {
        TCXLineChart source;
        TCXCandleStickChart target;
        for (int i = 0; i < c.Values.size(); ++i)
            source.Values()->Add(i, c.Values[i]);
        // Declared after both charts, the function is destroyed before them and does not outlive
        // the charts it is tied to.
        TCXFMXHighLowAverageChartFunction function;
        // The entire period reduces the whole source to one group, hence the single value asserted
        // below.
        function.SetPeriod(TCXChartFunctionPeriod::cfpEntire);
        function.SetHiLoFunctionType(c.Type);
        function.SetTargetChart(&target);
        // Setting the source completes the pair of charts, and the target is filled without a
        // separate call to run the function.
        function.SetSourceChart(&source);
        ASSERT_EQ(target.Values()->Count(), 1) << int(c.Type);
        const TCXCandleStickChartValue *v = target.Values()->Items(0);
        EXPECT_EQ(std::tuple(v->High(), v->Low(), v->Average(), v->Close(), v->Open()),
                  std::tuple(c.High, c.Low, c.Average, c.Close, c.Open))
            << int(c.Type);
    }

    // Fewer than three numbers add nothing.
    TCXHighLowAverageChart target;
    TCXFMXHighLowAverageChartFunction function;
    function.AddValue(&target, TCXChartValueTypeArray{1, 2});
    EXPECT_EQ(target.Values()->Count(), 0);
}

// The function's events are found by name in their published order, set and fired by name, and
// never reach a text.
TEST(HighLowAverageChart, TheFunctionsEventsArePublished)
{
    TCXLineChart source;
    TCXHighLowAverageChart target;
    for (int i = 0; i < 5; ++i)
        source.Values()->Add(i, 2 * i);
    TCXFMXHighLowAverageChartFunction function;

    QStringList names;
    for (const TRttiProperty &p : GetPropertyList(function.metaObject()))
        names << p.Name();
    // The list is cut at Enabled, so that inherited properties listed ahead of it do not matter
    // here.
    EXPECT_EQ(names.mid(names.indexOf(QStringLiteral("Enabled"))),
              (QStringList{"Enabled", "FunctionType", "OnCustomFunction", "OnExecutingFunction", "OnExecutedFunction",
                           "PeriodValue", "Period", "SourceChart", "TargetChart"}));

    QStringList fired;
    // The lower-case name shows that the lookup ignores case. The property found is used again
    // below to set, refuse and clear the event.
    const TRttiProperty custom = GetRttiProperty(&function, QStringLiteral("oncustomfunction"));
    for (const char *name : {"OnCustomFunction", "OnExecutingFunction", "OnExecutedFunction"})
        EXPECT_EQ(GetRttiProperty(&function, QString::fromLatin1(name)).Kind(), TPropertyKind::pkEvent) << name;
    GetRttiProperty(&function, QStringLiteral("OnExecutingFunction"))
        .SetValue(&function, QVariant::fromValue(TXLangEvent(nullptr, [&] { fired << "executing"; })));
    GetRttiProperty(&function, QStringLiteral("OnExecutedFunction"))
        .SetValue(&function, QVariant::fromValue(TXLangEvent(nullptr, [&] { fired << "executed"; })));
    // The handler gets the first and last index of each group. It logs them as "0-1" and adds a
    // value from the stamp, the high index and the low index, three numbers being the fewest that
    // AddValue takes.
    const TCXChartFunctionEvent perGroup = [&](TCXCustomChart *, TCXCustomChart *Target, int Low, int High,
                                               TDateTime Stamp, int, int) {
        fired << QStringLiteral("%1-%2").arg(Low).arg(High);
        function.AddValue(Target, TCXChartValueTypeArray{Stamp.Value, double(High), double(Low)});
    };
    function.SetHiLoFunctionType(TCXHiLoAvgChartFunctionType::hlaCustom);
    // Groups of two indexes split the five source values into 0-1, 2-3 and a short last group,
    // 4-4.
    function.SetPeriod(TCXChartFunctionPeriod::cfpIndexRange);
    function.SetPeriodValue(2);
    custom.SetValue(&function, QVariant::fromValue(perGroup));
    function.SetTargetChart(&target);
    function.SetSourceChart(&source);
    // One run is logged, with the groups between its two events. The setters called before the
    // source was set have left no entry.
    EXPECT_EQ(fired, (QStringList{"executing", "0-1", "2-3", "4-4", "executed"}));
    ASSERT_EQ(target.Values()->Count(), 3);
    // The last group holds index 4 alone, so its high is 4.
    EXPECT_EQ(target.Values()->Items(2)->High(), 4);

    // The custom event takes only its own callable; cleared, the custom function adds nothing.
    EXPECT_THROW(custom.SetValue(&function, QVariant::fromValue(TXLangEvent(nullptr, [] {}))), EPropertyError);
    // An empty variant clears the event. The function runs again at once, which takes the three
    // earlier values out of the target.
    custom.SetValue(&function, QVariant());
    EXPECT_FALSE(function.OnCustomFunction());
    EXPECT_EQ(target.Values()->Count(), 0);

    TCXFMXHighLowAverageChartFunction loose;
    loose.setObjectName(QStringLiteral("Daily"));
    loose.SetOnCustomFunction(perGroup);
    // The search is case-sensitive, so the "on" in the class name's "Function" does not count as
    // an event line.
    EXPECT_FALSE(ComponentToText(&loose).contains(QLatin1String("On"))) << ComponentToText(&loose).toStdString();
    // The event lines name handlers that exist nowhere. PeriodValue comes after them, so reading 3
    // proves that the reader got past both instead of stopping.
    std::unique_ptr<TComponent> read(ComponentFromText(u"object Daily: TCXFMXHighLowAverageChartFunction\n"
                                                       "  OnCustomFunction = Group\n"
                                                       "  OnExecutedFunction = Done\n"
                                                       "  PeriodValue = 3\n"
                                                       "end\n"));
    auto *readFunction = qobject_cast<TCXFMXHighLowAverageChartFunction *>(read.get());
    ASSERT_TRUE(readFunction);
    EXPECT_EQ(readFunction->PeriodValue(), 3);
    EXPECT_FALSE(readFunction->OnCustomFunction());
}

TEST(CandleStickChart, AddsDefaultsAndTheBodyAndWicksOfOneValue)
{
    for (const auto &[type, cls] : {std::pair(TCXChartType::ctHighLowAverageChart,
                                              &TCXHighLowAverageChart::staticMetaObject),
                                    std::pair(TCXChartType::ctCandleStickChart, &TCXCandleStickChart::staticMetaObject)})
        EXPECT_EQ(FindChartClass(type).Class, cls) << int(type);

    TCXCandleStickChart chart;
    EXPECT_EQ(chart.CandleStyle(), TCandleStickStyle::csCandleStickHighLow);
    // Colours are ARGB with the alpha first: opaque green for a rising candle, opaque red for a
    // falling one.
    EXPECT_EQ(chart.UpShape()->Brush()->Color(), 0xFF008000u);
    EXPECT_EQ(chart.DownShape()->Brush()->Color(), 0xFFFF0000u);
    EXPECT_FALSE(chart.Options().Contains(TChartOption::coColorEachPoint));

    // The arguments run X, open, close, high, low. The high of 7 and low of 6 widen to 9 and 5 to
    // hold the close and the open, but the average stays the midpoint of the numbers passed in:
    // 6.5, not the 7 of the widened range.
    TCXCandleStickChartValue *a = chart.Values()->Add(1, 5, 9, 7, 6);
    EXPECT_EQ(std::tuple(a->High(), a->Low(), a->Average()), std::tuple(9.0, 5.0, 6.5));
    chart.Values()->Add(2, 7, 7, 7, 7);
    // No open is passed, so the value takes the 7 that the one before closed at, and this open
    // pulls the low from 8 to 7.
    TCXCandleStickChartValue *c = chart.Values()->Add(3, 9, 10, 8);
    EXPECT_EQ(c->Open(), 7) << "opens at the last close";
    EXPECT_EQ(c->Low(), 7);
    c->SetClose(20);
    EXPECT_EQ(c->High(), 20);

    // Open 10, Close 12, High 15, Low 8 on axes of 0..20 over 500 pixels (25 per unit).
    TCXCandleStickChart one;
    // A pen colour unlike either brush lets the checks tell wick colour from body colour.
    one.UpShape()->Pen()->SetColor(0xFF112233);
    one.Values()->Add(10, 10, 12, 15, 8);
    FixedAxes(one, 20);
    TRecordingCanvas canvas(500, 500);
    one.Draw(canvas, Plot);
    const std::vector<TCanvasCall> bodies = canvas.CallsOf("FillRect");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].FillColor(), 0xFF008000u);
    // Pixels count downwards, so the close of 12 is the body's top at 200 and the open of 10 its
    // bottom at 250.
    EXPECT_NEAR(bodies[0].Rect.top(), 500 - 12 * 25, 1e-3);
    EXPECT_NEAR(bodies[0].Rect.bottom(), 500 - 10 * 25, 1e-3);
    const std::vector<TCanvasCall> wicks = canvas.CallsOf("DrawLine");
    ASSERT_EQ(wicks.size(), 2u);
    // Each wick runs from its extreme to the body and stops there: from 125 to 200 above, from 300
    // to 250 below.
    EXPECT_NEAR(wicks[0].Points[0].y(), 500 - 15 * 25, 1e-3);
    EXPECT_NEAR(wicks[0].Points[1].y(), 500 - 12 * 25, 1e-3);
    EXPECT_NEAR(wicks[1].Points[0].y(), 500 - 8 * 25, 1e-3);
    EXPECT_NEAR(wicks[1].Points[1].y(), 500 - 10 * 25, 1e-3);
    EXPECT_EQ(wicks[0].StrokeColor(), 0xFF112233u);

    // Each point's colour fills the body; the pen stays the up shape's.
    one.SetOptions(one.Options() + TChartOptions{TChartOption::coColorEachPoint});
    one.Values()->Items(0)->SetColor(0xFF0000FF);
    // The canvas keeps adding to its calls; without clearing, the first drawing's body would be
    // counted too.
    canvas.ClearCalls();
    one.Draw(canvas, Plot);
    ASSERT_EQ(canvas.CallsOf("FillRect").size(), 1u);
    EXPECT_EQ(canvas.CallsOf("FillRect")[0].FillColor(), 0xFF0000FFu);
    EXPECT_EQ(canvas.CallsOf("DrawLine")[0].StrokeColor(), 0xFF112233u);
}

// The bodies (filled) and lines (range, wicks, caps, ticks and average marks) a chart draws.
std::pair<size_t, size_t> PartsDrawn(TCXHighLowAverageChart &Chart)
{
    FixedAxes(Chart, 20);
    TRecordingCanvas canvas(500, 500);
    Chart.Draw(canvas, Plot);
    return {canvas.CallsOf("FillRect").size(), canvas.CallsOf("DrawLine").size()};
}

// What each style draws of one vertical value.
TEST(CandleStickChart, EachStyleDrawsItsParts)
{
    struct Case
    {
        TCandleStickStyle Style;
        size_t Bodies, Lines;
    };
    using S = TCandleStickStyle;
    // The counts add up from parts: two wicks, two caps and two average marks make the 6 lines of
    // csCandleStickHighLowCapsAvg. The line styles have no body; they draw one range line and two
    // ticks, and with the average marks 5 lines.
    const Case candles[] = {
        {S::csCandleStick, 1, 0},           {S::csCandleStickHighLow, 1, 2}, {S::csCandleStickHighLowCaps, 1, 4},
        {S::csCandleLine, 0, 3},            {S::csCandleStickAvg, 1, 2},     {S::csCandleStickHighLowAvg, 1, 4},
        {S::csCandleStickHighLowCapsAvg, 1, 6}, {S::csCandleLineAvg, 0, 5},
    };
    for (const Case &c : candles) {
        TCXCandleStickChart chart;
        chart.Values()->Add(10, 10, 12, 15, 8);
        chart.SetCandleStyle(c.Style);
        EXPECT_EQ(PartsDrawn(chart), std::pair(c.Bodies, c.Lines)) << int(c.Style);
    }

    // Here the average is marked in each style by two lines. The bar adds a body, the line its
    // range line, and the caps two more: 1 + 2 + 2 = 5.
    const struct
    {
        THighLowAverageStyle Style;
        size_t Bodies, Lines;
    } ranges[] = {{THighLowAverageStyle::hlaBar, 1, 2},
                  {THighLowAverageStyle::hlaLine, 0, 3},
                  {THighLowAverageStyle::hlaLineCaps, 0, 5}};
    for (const auto &c : ranges) {
        TCXHighLowAverageChart chart;
        chart.Values()->Add(10, 11, 15, 8);
        chart.SetStyle(c.Style);
        EXPECT_EQ(PartsDrawn(chart), std::pair(c.Bodies, c.Lines)) << int(c.Style);
    }
}

// Compares red, green and blue, each to within 40 steps, and leaves alpha out.
bool Near(QRgb A, TAlphaColor B)
{
    const QColor a = QColor::fromRgba(A), b = QColor::fromRgba(B);
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

TEST(CandleStickChart, DailyValuesOfALineBecomeCandlesInAPanel)
{
    // A date is a whole number of days and the fraction is the time of day, so day + 0.3 and day +
    // 0.7 fall into one daily group.
    const double day = EncodeDate(2024, 3, 4).Value;
    TCXChartPanel panel;
    panel.SetSize(500, 400);
    panel.Legend()->SetVisible(false);
    TCXLineChart source;
    TCXCandleStickChart candles;
    // Only the candles join the panel. The source line stays outside, so it cannot colour the
    // sampled pixels.
    candles.SetPanel(&panel);
    const QList<QPair<double, double>> readings = {
        {day + 0.3, 10}, {day + 0.5, 12}, {day + 0.7, 14},    // rising
        {day + 1.3, 14}, {day + 1.5, 11}, {day + 1.7, 9},     // falling
        {day + 2.3, 9},  {day + 2.7, 13}};                    // rising
    for (const auto &[x, y] : readings)
        source.Values()->Add(x, y);
    TCXFMXHighLowAverageChartFunction function;
    function.SetPeriod(TCXChartFunctionPeriod::cfpDay);
    function.SetTargetChart(&candles);
    function.SetSourceChart(&source);
    ASSERT_EQ(candles.Values()->Count(), 3);

    // A new reading on a new day shows at once.
    source.Values()->Add(day + 3.5, 6);
    // The fourth day opens at 6 and closes at 5, which makes it the second red candle expected
    // below.
    source.Values()->Add(day + 3.6, 5);
    ASSERT_EQ(candles.Values()->Count(), 4);

    // At a scale of 1 image pixels and panel coordinates are the same, so AxisToPixel results can
    // index the image.
    const QImage image = RenderControl(&panel, 1, 0xFFFFFFFF).convertToFormat(QImage::Format_ARGB32);
    const TAlphaColor expected[] = {0xFF008000, 0xFFFF0000, 0xFF008000, 0xFFFF0000};
    for (int i = 0; i < 4; ++i) {
        const TCXCandleStickChartValue *v = candles.Values()->Items(i);
        const double x = panel.BottomAxis()->AxisToPixel(v->X());
        // Halfway between open and close lies inside the body: the first day, from 10 to 14, is
        // sampled at 12.
        const double y = panel.LeftAxis()->AxisToPixel((v->Open() + v->Close()) / 2);
        EXPECT_TRUE(Near(image.pixel(int(x), int(y)), expected[i])) << i << ": " << std::hex << image.pixel(int(x), int(y));
    }
}

} // namespace
