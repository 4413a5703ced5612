// Chart-in-chart: what a sub-chart is drawn with (thresholds, lent axes, the axis handler), where
// a value's label box goes, and who owns a sub-chart.
#include "CXChartInChart.h"
#include "CXPieChart.h"
#include "ChartFrame.h"
#include "RecordingCanvas.h"
#include <QPointer>
#include <gtest/gtest.h>

namespace {

const TRectF Plot(0, 0, 500, 500);

// Records what it is drawn with.
class SpyChart : public TCXChart
{
public:
    // A copy of the state at the moment of drawing. It has to be a copy, because the
    // chart-in-chart puts options and axes back once the value is drawn.
    struct Seen
    {
        TChartOptions Options;
        TAxisOptions HorizontalOptions, VerticalOptions;
        bool HorizontalVisible = false, VerticalVisible = false, UpdateAxis = false;
        double HorizontalMaximum = 0;
        TRectF R;
    };
    using TCXChart::Draw;
    void Draw(TCanvas &Canvas, const TRectF &R, TChartAxis *VertAxis, TChartAxis *HorizAxis, bool UpdateAxis,
              bool SuppressEvents) override
    {
        // The record is filled by field order, horizontal before vertical, while the parameters
        // come the other way round. Both sides have the same types, so a swap would compile
        // unnoticed.
        Drawn.push_back({Options(), HorizAxis->Options(), VertAxis->Options(), HorizAxis->Visible(),
                         VertAxis->Visible(), UpdateAxis, HorizAxis->Maximum(), R});
        TCXChart::Draw(Canvas, R, VertAxis, HorizAxis, UpdateAxis, SuppressEvents);
    }
    std::vector<Seen> Drawn;
};

// A chart-in-chart on 0..500 over 500 pixels, with one plain box of W x H pixels and a spy in it.
struct Boxed
{
    Boxed(double W, double H)
    {
        // Created without an owner, so it belongs to the value it is added to and needs no delete
        // here.
        spy = new SpyChart;
        value = chart.Values()->Add(spy, TRectF(100, 300, W, H), TCXShapeStyle::ssRectangle, QStringLiteral("cap"),
                                    0, -1);
        FixedAxes(chart, 500);
    }
    void Draw()
    {
        // Drops the calls of the previous drawing, so a search finds the latest text. The spy's
        // records pile up instead, which is why tests that draw repeatedly look at the last one.
        canvas.ClearCalls();
        chart.Draw(canvas, Plot);
    }
    TCXChartInChart chart;
    SpyChart *spy;
    TCXChartInChartValue *value;
    TRecordingCanvas canvas{500, 500};
};

// Labels go first and the axes next as a box shrinks, and the sub-chart has to get its settings
// back afterwards.
TEST(ChartInChart, SmallBoxesDropLabelsAndAxes)
{
    struct Case
    {
        double W, H;
        bool Labels, Axes;
    };
    // The shorter side alone does not decide: 120 by 80 keeps its labels, while 90 by 90 loses
    // them.
    const Case cases[] = {{90, 90, false, false}, {120, 80, true, false}, {160, 80, true, true}};
    for (const Case &c : cases) {
        Boxed b(c.W, c.H);
        b.Draw();
        ASSERT_EQ(b.spy->Drawn.size(), 1u) << c.W;
        const SpyChart::Seen &seen = b.spy->Drawn[0];
        EXPECT_EQ(seen.Options.Contains(TChartOption::coLabelEachPoint), c.Labels) << c.W;
        EXPECT_EQ(seen.HorizontalOptions.Contains(TAxisOption::axShowLabels), c.Labels) << c.W;
        EXPECT_EQ(seen.VerticalOptions.Contains(TAxisOption::axShowTitle), c.Labels) << c.W;
        EXPECT_EQ(seen.HorizontalVisible, c.Axes) << c.W;
        EXPECT_EQ(seen.VerticalVisible, c.Axes) << c.W;
        EXPECT_NEAR(seen.R.width(), c.W, 1e-3);
        // Everything is put back after the value.
        EXPECT_TRUE(b.spy->Options().Contains(TChartOption::coLabelEachPoint));
        EXPECT_TRUE(b.chart.SubChartHorizontalAxis()->Visible());
        EXPECT_TRUE(b.chart.SubChartVerticalAxis()->Options().Contains(TAxisOption::axShowLabels));
    }

    Boxed b(90, 90);
    // Negative thresholds are held at 0, and at 0 nothing is dropped: the same 90 by 90 box now
    // shows labels and axes.
    b.chart.SetLabelThreshold(-5);
    b.chart.SetAxisThreshold(-1);
    EXPECT_EQ(b.chart.LabelThreshold(), 0);
    EXPECT_EQ(b.chart.AxisThreshold(), 0);
    b.Draw();
    EXPECT_TRUE(b.spy->Drawn.back().HorizontalVisible);
    EXPECT_TRUE(b.spy->Drawn.back().Options.Contains(TChartOption::coLabelEachPoint));
}

TEST(ChartInChart, TheLabelBoxSitsBesideTheBoxByItsAlignment)
{
    Boxed b(100, 60);
    // Draws anew and returns the box in which the value's text was painted, or an empty rectangle
    // if it was not.
    auto labelRect = [&] {
        b.Draw();
        for (const TCanvasCall &call : b.canvas.CallsOf("FillText"))
            if (call.Text == QStringLiteral("cap"))
                return call.Rect;
        return TRectF();
    };
    const TRectF below = labelRect();
    const TRectF face = b.spy->Drawn.back().R;
    // By default the label box is as large as the value's box and hangs directly below it: its top
    // is the other's bottom.
    EXPECT_NEAR(below.top(), face.bottom(), 1e-3);
    EXPECT_NEAR(below.left(), face.left(), 1e-3);
    EXPECT_NEAR(below.height(), face.height(), 1e-3);
    // Centred text uses the value's own box, so both rectangles start at the same corner.
    b.value->SetTextBoxAlignment(T2DTextAlignment::taCentered);
    const TRectF on = labelRect();
    EXPECT_NEAR(on.top(), face.top(), 1e-3);
    EXPECT_NEAR(on.left(), face.left(), 1e-3);
}

TEST(ChartInChart, TheAxisHandlerKeepsItsRangesOnlyWhenItHandlesBothAxes)
{
    Boxed b(200, 200);
    QSet<TChartAxis *> handled;
    // The range is set for both axes on each call; what varies is for which of them the handler
    // reports itself as done. The set is captured by reference, so the test can change it between
    // drawings.
    b.chart.OnUpdateAxis = [&](QObject *, TChartAxis *Axis, bool &Handled) {
        // With the automatic limits switched off, the range 0..7 is a fixed one that the axis does
        // not derive from data.
        Axis->SetOptions(Axis->Options() - TAxisOptions{TAxisOption::axAutomaticMinimum, TAxisOption::axAutomaticMaximum});
        Axis->SetMinimum(0);
        Axis->SetMaximum(7);
        Handled = handled.contains(Axis);
    };
    handled = {b.chart.SubChartHorizontalAxis(), b.chart.SubChartVerticalAxis()};
    b.Draw();
    // With both axes handled the sub-chart is told not to update them, and the maximum of 7
    // arrives unchanged.
    EXPECT_FALSE(b.spy->Drawn.back().UpdateAxis);
    EXPECT_EQ(b.spy->Drawn.back().HorizontalMaximum, 7);
    handled = {b.chart.SubChartHorizontalAxis()};
    b.Draw();
    // One axis left unhandled is enough for the sub-chart to update its axes again.
    EXPECT_TRUE(b.spy->Drawn.back().UpdateAxis);
}

TEST(ChartInChart, SubChartsByTypeAreOwnedAndACustomDrawStillGetsTheSubChart)
{
    TCXChartInChart chart;
    TCXChartInChartValue *value = chart.Values()->Add();
    // Choosing a type makes the value create a chart of that class, without an owner.
    value->SetSubChartType(TCXChartType::ctPieChart);
    // A QPointer turns null when its object is deleted, which is how the test can see the chart
    // being freed.
    QPointer<TCXCustomChart> pie = value->SubChart();
    ASSERT_TRUE(qobject_cast<TCXPieChart *>(pie.data()));
    value->SetSubChartType(TCXChartType::ctCustom);
    EXPECT_EQ(value->SubChart(), nullptr);
    EXPECT_TRUE(pie.isNull()) << "the value freed its ownerless chart";

    // A sub-chart with an owner is only lent, and leaves the value when it goes.
    auto *owned = new TCXPieChart(&chart);
    value->SetSubChart(owned);
    TCXChartInChartValue *copy = chart.Values()->Add();
    // Assigning must clone the sub-chart. If both values shared the pointer, deleting the chart
    // below would empty the copy as well.
    copy->Assign(value);
    ASSERT_TRUE(copy->SubChart());
    EXPECT_NE(copy->SubChart(), owned);
    delete owned;
    EXPECT_EQ(value->SubChart(), nullptr);
    EXPECT_TRUE(copy->SubChart()) << "the copy has a chart of its own";

    Boxed b(200, 200);
    // Refusing the default drawing leaves out the value's own box, but the sub-chart is still
    // drawn once and in the same place.
    b.chart.OnCustomDrawValue = [](QObject *, TCanvas &, const TRectF &, TCXPointChartValue *, bool &DefaultDraw) {
        DefaultDraw = false;
    };
    b.Draw();
    ASSERT_EQ(b.spy->Drawn.size(), 1u);
    EXPECT_NEAR(b.spy->Drawn[0].R.width(), 200, 1e-3) << "into the box itself";
}

} // namespace
