// Axes: mapping to pixels and back (linear and logarithmic), zoom, the range setters, automatic
// ranges with stacking, and the cycle table.
#include "CXChart.h"
#include "CXChartAxis.h"
#include "ChartTestSeries.h"
#include <gtest/gtest.h>

namespace {

// Returns an axis without a parent, so the caller owns it. Hi is set before Lo because setting a
// minimum above the current maximum drags the maximum up with it, as RangeAndZoomSetters shows.
TChartAxis *NewAxis(TChartAxisLocation Location, double Lo, double Hi)
{
    auto *a = new TChartAxis(static_cast<QObject *>(nullptr));
    a->SetLocation(Location);
    a->SetMaximum(Hi);
    a->SetMinimum(Lo);
    return a;
}

} // namespace

TEST(ChartAxis, PixelToAxisUndoesAxisToPixel)
{
    // The plot starts away from 0, 0, so a mapping that forgets the left or top offset cannot
    // pass.
    const TRectF r(20, 10, 1100, 700);
    const QList<double> values{1, 2.5, 10, 33, 49.9, 50, 50.1, 77, 99, 1000};
    int checked = 0;
    for (TChartAxisLocation loc : {TChartAxisLocation::caBottom, TChartAxisLocation::caLeft})
        for (bool inverted : {false, true})
            for (int kind = -1; kind < 4; ++kind)
                for (bool cycles : {false, true}) {
                    // Cycles are set only on a logarithmic axis, so the linear kind runs once and
                    // not twice.
                    if (cycles && kind < 0)
                        continue;
                    std::unique_ptr<TChartAxis> a(NewAxis(loc, 1, 1000));
                    TAxisOptions o = a->Options();
                    if (inverted)
                        o.Include(TAxisOption::axInverted);
                    if (kind >= 0) {
                        o.Include(TAxisOption::axLogarithmic);
                        a->SetLogarithmicType(TCXLogarithmicType(kind));
                        a->SetLogCycles(cycles);
                    }
                    a->SetOptions(o);
                    for (double v : values) {
                        const float p = a->AxisToPixel(v, r);
                        // Pixels are floats, so the tolerance grows with the value: 0.2 at 1000,
                        // with a floor of 0.001 for values below 5.
                        EXPECT_NEAR(a->PixelToAxis(p, r, false), v, std::max(1e-3, v * 2e-4))
                            << "location " << int(loc) << " inverted " << inverted << " kind " << kind << " cycles "
                            << cycles << " value " << v;
                        ++checked;
                    }
                }
    // Guards against loops that skip cases: 2 locations, 2 directions and 9 kinds (1 linear, 4
    // logarithmic with and without cycles) make 36 axes, times 10 values is 360 checks.
    EXPECT_EQ(checked, 2 * 2 * (1 + 4 * 2) * values.size());
}

TEST(ChartAxis, LogarithmicShapes)
{
    const TRectF r(0, 0, 1100, 1100);
    std::unique_ptr<TChartAxis> a(NewAxis(TChartAxisLocation::caBottom, 0, 100));
    a->SetOptions(a->Options() + TAxisOptions{TAxisOption::axLogarithmic});
    // About 318 px, where a linear axis would put 10 at 110: the low values are spread out and the
    // high ones squeezed.
    EXPECT_NEAR(a->AxisToPixel(10, r), 1100 * std::log(2) / std::log(11), 0.5);
    EXPECT_NEAR(a->AxisToPixel(100, r), 1100, 0.01);
    a->SetLogarithmicType(TCXLogarithmicType::ltCompressLeft);
    // The mirror image: 90 lies as far from the right end, about 318 px, as 10 lay from the left.
    EXPECT_NEAR(a->AxisToPixel(90, r), 1100 - 1100 * std::log(2) / std::log(11), 0.5);
    a->SetLogarithmicType(TCXLogarithmicType::ltFishEye);
    EXPECT_NEAR(a->AxisToPixel(50, r), 550, 0.01);

    std::unique_ptr<TChartAxis> v(NewAxis(TChartAxisLocation::caLeft, 0, 100));
    v->SetOptions(v->Options() + TAxisOptions{TAxisOption::axLogarithmic});
    // Pixels count downwards, so on a vertical axis the same distance is taken from the bottom:
    // 1100 - 318 is about 782.
    EXPECT_NEAR(v->AxisToPixel(10, r), 1100 - 1100 * std::log(2) / std::log(11), 0.5);
    EXPECT_NEAR(v->AxisToPixel(100, r), 0, 0.01);

    // A cycle axis over a range that is not positive maps linearly instead of failing.
    v->SetLogCycles(true);
    EXPECT_NEAR(v->AxisToPixel(50, r), 550, 0.01);
    // The logarithm of 1 is 0 and cannot serve as a divisor, so the setter ends at 2.
    v->SetLogBase(1);
    EXPECT_EQ(v->LogBase(), 2);
}

TEST(ChartAxis, LogCycles)
{
    // The table runs over the powers of ten that enclose the range: 1, 10, 100, 1000. Percent is
    // the share of the decade ending at that entry which the range covers: (10 - 5) / (10 - 1) =
    // 5/9, then all of 10..100, then (500 - 100) / (1000 - 100) = 4/9. The first entry ends no
    // decade and has 0.
    const TLogCycles c = BuildLogCycles(5, 500, 10);
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0].Cycle, 1);
    EXPECT_EQ(c[3].Cycle, 1000);
    EXPECT_DOUBLE_EQ(c[0].Percent, 0);
    EXPECT_DOUBLE_EQ(c[1].Percent, 5.0 / 9);
    EXPECT_DOUBLE_EQ(c[2].Percent, 1);
    EXPECT_DOUBLE_EQ(c[3].Percent, 4.0 / 9);
    try {
        // Zero has no logarithm, so building the table throws, while an axis with such a range
        // maps linearly. FAIL catches the case where nothing is thrown.
        BuildLogCycles(0, 10, 10);
        FAIL() << "no error";
    } catch (const CXSException &e) {
        EXPECT_EQ(e.Message(), "Illegal Value entered for log cycles!");
    }

    // Each decade of 1..1000 gets a third of a 900-pixel axis.
    std::unique_ptr<TChartAxis> a(NewAxis(TChartAxisLocation::caBottom, 1, 1000));
    a->SetOptions(a->Options() + TAxisOptions{TAxisOption::axLogarithmic});
    a->SetLogCycles(true);
    const TRectF r(0, 0, 900, 100);
    EXPECT_NEAR(a->AxisToPixel(10, r), 300, 0.01);
    EXPECT_NEAR(a->AxisToPixel(100, r), 600, 0.01);
}

TEST(ChartAxis, RangeAndZoomSetters)
{
    std::unique_ptr<TChartAxis> a(NewAxis(TChartAxisLocation::caBottom, 0, 100));
    EXPECT_EQ(a->ZoomMaximum(), 100);
    // Zoom limits stay within the axis range: 200 is cut to the maximum 100, and -5 below to the
    // minimum 0.
    a->SetZoomMaximum(200);
    EXPECT_EQ(a->ZoomMaximum(), 100);
    a->SetZoomMinimum(-5);
    EXPECT_EQ(a->ZoomMinimum(), 0);
    // Without an owner the axis maps into (0, 0, 100, 100); the left half is 0..50.
    a->ZoomPixelArea(TRectF(0, 0, 50, 100));
    EXPECT_DOUBLE_EQ(a->ZoomMinimum(), 0);
    EXPECT_DOUBLE_EQ(a->ZoomMaximum(), 50);

    std::unique_ptr<TChartAxis> b(new TChartAxis(static_cast<QObject *>(nullptr)));
    b->SetMaximum(10);
    b->SetOptions(b->Options() + TAxisOptions{TAxisOption::axAutomaticMaximum});
    // The new minimum 50 passes the maximum 10, so the maximum moves to 50 as well, and neither
    // end stays automatic.
    b->SetMinimum(50);
    EXPECT_EQ(b->Maximum(), 50);
    EXPECT_FALSE(b->Options().Contains(TAxisOption::axAutomaticMinimum));
    EXPECT_FALSE(b->Options().Contains(TAxisOption::axAutomaticMaximum));

    // Hiding the title drops axShowTitle; showing it again brings it back.
    b->Title()->SetVisible(false);
    EXPECT_FALSE(b->Options().Contains(TAxisOption::axShowTitle));
    b->Title()->SetVisible(true);
    EXPECT_TRUE(b->Options().Contains(TAxisOption::axShowTitle));
    // The grid's visibility and axShowGrid mirror each other, whichever of the two is changed.
    b->SetOptions(b->Options() - TAxisOptions{TAxisOption::axShowGrid});
    EXPECT_FALSE(b->Grid()->Visible());
    b->Grid()->SetVisible(true);
    EXPECT_TRUE(b->Options().Contains(TAxisOption::axShowGrid));
}

TEST(ChartAxis, StackedChartsOffsetAndWidenTheRange)
{
    // Declared before the series so that it is destroyed after them, since they are given its
    // address.
    TChartAxis axis(static_cast<QObject *>(nullptr));
    axis.SetLocation(TChartAxisLocation::caLeft);
    TTestSeries first, second;
    for (double y : {1, 4, 3})
        first.Values()->Add({0, y});
    for (double y : {2, 6})
        second.Values()->Add({0, y});
    first.SetGroupStyle(TCXGroupStyle::gsStacked);
    second.SetGroupStyle(TCXGroupStyle::gsStacked);
    first.SetVerticalAxis(&axis);
    second.SetVerticalAxis(&axis);
    EXPECT_TRUE(axis.NeedAxisUpdate());
    // Stacking is worked out here. The second series is raised by 4, the largest value of the
    // first, so its 2 and 6 reach 6 and 10. The axis then runs from the first's smallest value, 1,
    // to 10.
    axis.UpdateRange();
    EXPECT_EQ(second.OffsetVertical(), 4);
    EXPECT_EQ(axis.Minimum(), 1);
    EXPECT_EQ(axis.Maximum(), 10);
    // With no zoom set, the zoom limit follows the new maximum.
    EXPECT_EQ(axis.ZoomMaximum(), 10);
}
