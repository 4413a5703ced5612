// Equaliser series: segments lit up to the value from Min, their colours from MinColor towards
// MaxColor, partial and single-segment styles, the peak that follows the value, the setters'
// rules and the value axis fixed to Min..Max.
#include "CXChartPanel.h"
#include "CXEQChart.h"
#include "ChartFrame.h"
#include "RecordingCanvas.h"
#include <gtest/gtest.h>

namespace {

const TRectF Plot(0, 0, 500, 500);

// The segments drawn for one value of Value on a vertical axis of 0..100 over 500 px, as value
// ranges (bottom, top); the peak mark is left out.
std::vector<std::pair<double, double>> Segments(TCXEQChart &C, double Value, std::vector<TAlphaColor> *Colors = nullptr)
{
    C.Values()->Clear();
    C.Values()->Add(Value, QString());
    FixedAxes(C);
    C.HorizontalAxis()->SetMinimum(-0.5);
    C.HorizontalAxis()->SetMaximum(0.5);
    C.HorizontalAxis()->UpdateRange();
    C.CalcVisibleRange(C.HorizontalAxis());
    TRecordingCanvas canvas(500, 500);
    C.Draw(canvas, Plot);
    std::vector<std::pair<double, double>> r;
    for (const TCanvasCall &f : canvas.CallsOf("FillRect")) {
        if (f.Rect.height() <= 1.001)
            continue; // the peak
        r.emplace_back((500 - f.Rect.bottom()) / 5, (500 - f.Rect.top()) / 5);
        if (Colors)
            Colors->push_back(f.FillColor());
    }
    return r;
}

} // namespace

TEST(EQChart, SegmentsLightUpToTheValue)
{
    TCXEQChart c;
    EXPECT_EQ(FindChartClass(TCXChartType::ctEQChart).Class, &TCXEQChart::staticMetaObject);
    EXPECT_EQ(c.BarSizePct(), 95);
    c.SetOptions(c.Options() - TChartOptions{TChartOption::coLabelEachPoint});

    // Defaults: 20 segments of 5 units lit over 4.5; 47 lights segments 0 to 9, coloured from
    // MinColor towards MaxColor (the chart's colours, not the value's).
    c.SetOptions(c.Options() - TChartOptions{TChartOption::coColorEachPoint});
    std::vector<TAlphaColor> colors;
    auto s = Segments(c, 47, &colors);
    ASSERT_EQ(s.size(), 10u);
    for (size_t k = 0; k < s.size(); ++k) {
        EXPECT_NEAR(s[k].first, 5.0 * k, 1e-3);
        EXPECT_NEAR(s[k].second, 5.0 * k + 4.5, 1e-3);
    }
    EXPECT_EQ(colors[0], 0xFFFF0000u);
    EXPECT_EQ(colors[1], 0xFFF30C00u);
    EXPECT_EQ(colors[9], 0xFF936C00u);

    // The top one ends at the value with eqoPartial.
    c.SetEQOptions(c.EQOptions() + TEQOptions{TEQOption::eqoPartial});
    s = Segments(c, 47);
    ASSERT_EQ(s.size(), 10u);
    EXPECT_NEAR(s[9].second, 47, 1e-3);
    c.SetEQOptions(c.EQOptions() - TEQOptions{TEQOption::eqoPartial});

    // eqValue: only the segment holding the value.
    c.SetStyle(TEQChartStyle::eqValue);
    s = Segments(c, 47);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].first, 45, 1e-3);
    EXPECT_NEAR(s[0].second, 49.5, 1e-3);
    c.SetStyle(TEQChartStyle::eqNormal);

    // Below Min the first segment is still lit; above Max nothing goes beyond the last.
    s = Segments(c, -20);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].first, 0, 1e-3);
    s = Segments(c, 180);
    ASSERT_EQ(s.size(), 20u);
    EXPECT_NEAR(s[19].second, 99.5, 1e-3);

    // Without the gradient every segment has the value's colour.
    c.SetOptions(c.Options() + TChartOptions{TChartOption::coColorEachPoint});
    c.SetEQOptions(TEQOptions{});
    colors.clear();
    Segments(c, 12, &colors);
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors[0], colors[2]);

    // Max equal to Min draws nothing.
    c.SetMax(0);
    EXPECT_TRUE(Segments(c, 47).empty());
}

TEST(EQChart, PeaksFollowTheValues)
{
    TCXEQChart c;
    TCXEQChartValue *v = c.Values()->Add(30, 60, QString());
    v->SetValue(80);
    EXPECT_EQ(v->High(), 80);
    v->SetHigh(50);
    EXPECT_EQ(v->Value(), 50);
    v->SetValue(20);
    EXPECT_EQ(v->High(), 50);
    c.Values()->ResetHigh();
    EXPECT_EQ(v->High(), 20);

    // The mark: one pixel at the high.
    v->SetHigh(70);
    c.SetOptions(c.Options() - TChartOptions{TChartOption::coLabelEachPoint});
    FixedAxes(c);
    TRecordingCanvas canvas(500, 500);
    c.Draw(canvas, Plot);
    int marks = 0;
    for (const TCanvasCall &f : canvas.CallsOf("FillRect"))
        if (f.Rect.height() <= 1.001) {
            ++marks;
            EXPECT_NEAR(f.Rect.top(), 500 - 70 * 5, 1e-3);
        }
    EXPECT_EQ(marks, 1);
}

TEST(EQChart, SettersAndTheAxisRange)
{
    TCXEQChart c;
    c.SetMax(-10);
    EXPECT_EQ(c.Min(), -10);
    c.SetMin(50);
    EXPECT_EQ(c.Max(), 50);
    c.SetSubdivisions(0);
    EXPECT_EQ(c.Subdivisions(), 1);
    c.SetSpacing(-5);
    EXPECT_EQ(c.Spacing(), 0);

    c.SetMin(0);
    c.SetMax(100);
    c.Values()->Add(250, QString());
    c.Values()->Add(-30, QString());
    c.VerticalAxis()->Grid(); // the origin plays no part
    EXPECT_EQ(c.Values()->GetAxisMaximum(1), 100);
    EXPECT_EQ(c.Values()->GetAxisMinimum(1), 0);
    EXPECT_EQ(c.Values()->GetAxisMaximum(0), 1.5);
    EXPECT_EQ(c.Values()->GetAxisMinimum(0), -0.5);

    // The preview takes its numbers from the given source.
    TCXEQChart p;
    int calls = 0;
    p.RandomSource = [&](int Bound) {
        EXPECT_EQ(Bound, 100);
        return calls++ * 10;
    };
    p.CreatePreviewValues();
    ASSERT_EQ(p.Values()->Count(), 7);
    EXPECT_EQ(p.Values()->Items(6)->Value(), 60);
    EXPECT_EQ(p.Values()->Items(6)->High(), 60);

    // The custom-draw event gets the column and may draw it itself.
    TRectF seen;
    p.OnCustomDrawValue = [&](QObject *, TCanvas &, TRectF &R, TCXBarChartValue *, bool &DefaultDraw) {
        seen = R;
        DefaultDraw = false;
    };
    p.SetOptions(p.Options() - TChartOptions{TChartOption::coLabelEachPoint});
    p.SetEQOptions(TEQOptions{});
    FixedAxes(p, 100);
    p.HorizontalAxis()->SetMinimum(-0.5);
    p.HorizontalAxis()->SetMaximum(6.5);
    p.HorizontalAxis()->UpdateRange();
    p.CalcVisibleRange(p.HorizontalAxis());
    TRecordingCanvas canvas(500, 500);
    p.Draw(canvas, Plot);
    EXPECT_TRUE(canvas.CallsOf("FillRect").empty());
    EXPECT_NEAR(seen.bottom(), 500, 1e-3); // the last column: 60, from 0
    EXPECT_NEAR(seen.top(), 200, 1e-3);
}
