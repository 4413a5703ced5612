// Chart functions: the groups each period cuts, their time stamps, the statistics against a
// reference of GSL, and when the target is rebuilt (settings, source changes, loops).
#include "CXArrowChart.h"
#include "CXChartFunction.h"
#include "CXLineChart.h"
#include "CXPieChart.h"
#include "ChartFrame.h"

#include <QRandomGenerator>
#include <gsl/gsl_blas.h>
#include <gsl/gsl_statistics_double.h>
#include <gsl/gsl_vector.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using F = TCXChartFunctionType;
using P = TCXChartFunctionPeriod;

// One call of the custom function: the first and last source index of the group, both inclusive,
// and the time stamp it is handed.
struct Group
{
    int Low, High;
    double Stamp;
    // The comparison is exact in the stamp too, so the expected stamps below are binary fractions
    // such as 0.75 or 2.875 that carry no rounding error.
    bool operator==(const Group &) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup, since it sits in the namespace of
// Group, and prints a failing list as 0-2@1 instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const Group &g)
{
    return os << g.Low << "-" << g.High << "@" << g.Stamp;
}

// The groups one computation hands a custom function over Source.
QList<Group> GroupsOf(TCXCustomChart &Source, P Period, double Value, bool Centre = true)
{
    QList<Group> groups;
    // Declared before the function, so it is destroyed after the function that points to it.
    TCXLineChart target;
    TCXFMXCustomChartFunction function;
    function.SetFunctionType(F::cftCustom);
    function.SetPeriod(Period);
    function.SetPeriodValue(Value);
    function.SetCenterTimePeriod(Centre);
    function.SetTargetChart(&target);
    // The handler has to be in place before the source is set, because that is the step that
    // computes.
    function.SetOnCustomFunction([&](TCXCustomChart *, TCXCustomChart *, int Low, int High, TDateTime Stamp, int, int) {
        groups.append({Low, High, Stamp.Value});
    });
    // The source goes in last: the setters recompute once both charts are known, so setting it
    // earlier would append the groups again with half the settings applied.
    function.SetSourceChart(&Source);
    return groups;
}

// The values in the default dimension, in the order of the target's list. The cast is unchecked
// and holds because the parameter is a line chart, whose values are two-dimensional.
QList<double> Ys(const TCXLineChart &Chart)
{
    QList<double> ys;
    for (TCXChartValue *v : *Chart.Values())
        ys << static_cast<TCX2DChartValue *>(v)->Y();
    return ys;
}

// The time stamps a function wrote to its target, read from the horizontal dimension in list
// order.
QList<double> Xs(const TCXLineChart &Chart)
{
    QList<double> xs;
    for (TCXChartValue *v : *Chart.Values())
        xs << static_cast<TCX2DChartValue *>(v)->X();
    return xs;
}

// The pie values have no time, so the stamps come out as positions among the indexes: a group 0-2
// is stamped 1.
TEST(ChartFunction, CountPeriodsCutTheGroupsAndStampTheirMiddles)
{
    // Value is the period's size as handed to SetPeriodValue, and N is how many values the source
    // holds.
    struct Case
    {
        P Period;
        double Value;
        int N;
        QList<Group> Expected;
    };
    // A fractional range of 2.5 over ten values has its upper bounds at 1.5, 4, 6.5 and 9. Rounded
    // half to even they give 2, 4, 6 and 9, and a group begins one after the previous end. The
    // stamp lies midway between the first index and the unrounded bound: (0 + 1.5) / 2 = 0.75 and
    // (5 + 6.5) / 2 = 5.75. A range below one cuts no group at all. A share of 3 is held to the
    // whole count, while 0.5 of four values makes pairs.
    const Case cases[] = {
        {P::cfpIndexRange, 3, 7, {{0, 2, 1}, {3, 5, 4}, {6, 6, 6}}},
        {P::cfpIndexRange, 0.5, 7, {}},
        {P::cfpIndexRange, 2.5, 10, {{0, 2, 0.75}, {3, 4, 3.5}, {5, 6, 5.75}, {7, 9, 8}}},
        {P::cfpPercentageCount, 0.5, 4, {{0, 1, 0.5}, {2, 3, 2.5}}},
        {P::cfpPercentageCount, 3, 4, {{0, 3, 1.5}}},
        {P::cfpSource, 0, 3, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}},
        {P::cfpEntire, 0, 5, {{0, 4, 2}}},
    };
    for (const Case &c : cases) {
        TCXPieChart source; // values without a time dimension
        // What the values are does not matter here; the groups depend on their count.
        for (int i = 0; i < c.N; ++i)
            source.Values()->Add(i + 1);
        EXPECT_EQ(GroupsOf(source, c.Period, c.Value), c.Expected) << int(c.Period) << " " << c.Value;
    }
}

// Small groups whose results can be worked out by hand, run through the whole path from source
// chart to target chart.
TEST(ChartFunction, StatisticsOfAGroup)
{
    struct Case
    {
        F Type;
        QList<double> Values;
        double Expected;
    };
    // An even count takes the mean of the middle two: 1, 3, 7, 9 gives (3 + 7) / 2 = 5. The
    // divisor works on whole numbers, rounding halves to even (2.5 to 2, 3.5 to 4) and ignoring
    // the sign. The deviations of 1, 2, 3 from their mean 2 square to a total of 2, which the
    // sample variance divides by n - 1 = 2. A single value would make that 0 / 0 and is defined as
    // 0. The population form divides by n: 5 / 4 = 1.25.
    const Case cases[] = {
        {F::cftMedian, {1, 9, 3, 7}, 5},
        {F::cftMedian, {1, 9, 3}, 3},
        {F::cftGreatestCommonDivisor, {12, 18, 30}, 6},
        {F::cftGreatestCommonDivisor, {4, -6}, 2},
        {F::cftGreatestCommonDivisor, {2.5}, 2},
        {F::cftGreatestCommonDivisor, {3.5}, 4},
        {F::cftSum, {1, 2, 3.5}, 6.5},
        {F::cftAverage, {1, 2, 6}, 3},
        {F::cftMinimum, {4, -2, 7}, -2},
        {F::cftMaximum, {4, -2, 7}, 7},
        {F::cftTotalVariance, {1, 2, 3}, 2},
        {F::cftVariance, {1, 2, 3}, 1},
        {F::cftVariance, {7}, 0},
        {F::cftStdDev, {7}, 0},
        {F::cftPopnVariance, {1, 2, 3, 4}, 1.25},
        {F::cftSumOfSquares, {1, 2, 3}, 14},
        {F::cftNorm, {3, 4}, 5},
    };
    for (const Case &c : cases) {
        TCXPieChart source;
        TCXLineChart target;
        for (double v : c.Values)
            source.Values()->Add(v);
        TCXFMXCustomChartFunction function;
        // One group over the entire source, hence exactly one target value to look at.
        function.SetPeriod(P::cfpEntire);
        function.SetFunctionType(c.Type);
        function.SetTargetChart(&target);
        function.SetSourceChart(&source);
        // Stops the test here if the target is empty, because the next line reads its first
        // element.
        ASSERT_EQ(target.Values()->Count(), 1) << int(c.Type);
        EXPECT_DOUBLE_EQ(Ys(target)[0], c.Expected) << int(c.Type);
    }
}

// An apply form adds what its compute form gives, at the time stamp the compute form left (a
// date-time median moves it onto the median), into the target dimension asked for; the time
// stamp is written last, so it wins where the two dimensions are one.
TEST(ChartFunction, ApplyFormsAddTheComputedResultAtTheStampItLeft)
{
    using C = TCXFMXCustomChartFunction;
    // Form points to the member under test. A dimension of -1 means the default one, which is 1
    // for an arrow chart.
    struct Case
    {
        C::TApply Form;
        int Low, High, SourceDim, TargetDim;
        bool DateTime;
        QList<QList<double>> Expected; // the target's values, dimensions 0..3
    };
    // The source has 0, 10v, 0, v in its four dimensions for v = 1, 9, 3. The default dimension
    // therefore sums to 10 + 90 + 30 = 130, and dimension 3 has the median 3. In the range 1..2
    // its maximum is 9. The average aimed at dimension 0 is overwritten by the stamp 100, so no
    // trace of 130 / 3 is left.
    const Case cases[] = {
        {&C::Median, 0, 2, 3, 2, false, {{100, 0, 3, 0}}},
        {&C::Median, 0, 2, 3, 2, true, {{3, 0, 3, 0}}},
        {&C::Sum, 0, 2, -1, -1, false, {{100, 130, 0, 0}}},
        {&C::Maximum, 1, 2, 3, 3, false, {{100, 0, 0, 9}}},
        {&C::Average, 0, 2, -1, 0, false, {{100, 0, 0, 0}}},
        {&C::Maximum, 1, 0, -1, -1, false, {}}, // an empty group adds nothing
    };
    for (const Case &c : cases) {
        TCXArrowChart source, target; // four dimensions: time 0, default 1
        for (double v : {1.0, 9.0, 3.0})
            source.Values()->Add(0, 10 * v, 0, v, QString());
        // This flag decides whether the median also moves the stamp: 100 stays without it, and
        // becomes the median 3 with it.
        source.Values()->SetIsDateTime(c.DateTime);
        // No source or target is attached to the function; the apply form gets both as arguments
        // and works on them directly.
        TCXFMXCustomChartFunction function;
        (function.*c.Form)(&source, &target, c.Low, c.High, TDateTime(100), c.SourceDim, c.TargetDim);
        QList<QList<double>> rows;
        for (TCXChartValue *v : *target.Values())
            rows << QList<double>{v->GetValue(0), v->GetValue(1), v->GetValue(2), v->GetValue(3)};
        // The message is the index of the case in the table.
        EXPECT_EQ(rows, c.Expected) << &c - cases;
    }
}

// Within 1e-12 of Scale: the size of the result, or of the terms where they may cancel.
void ExpectClose(double Actual, double Expected, double Scale, const char *What)
{
    // The bound is inclusive on purpose: a Scale of 0 then asks for exact equality, which the
    // minimum and maximum use. A NaN fails, since its comparison is false.
    EXPECT_LE(std::abs(Actual - Expected), 1e-12 * Scale) << What << ": " << Actual << " vs " << Expected;
}

TEST(ChartFunction, StatisticsAgreeWithGsl)
{
    // A fixed seed gives the same groups in every run, so a failure can be repeated.
    QRandomGenerator random(4711);
    QList<QList<double>> groups;
    for (int g = 0; g < 1000; ++g) {
        QList<double> group;
        // 2 to 41 values. At least two are needed, as the sample variance of GSL divides by n - 1.
        const int n = 2 + int(random.bounded(40));
        // Magnitudes from 1e-4 up to 1e8, evenly spread over the powers of ten.
        const double scale = std::pow(10.0, random.bounded(12.0) - 4);
        // Taking 0.3 off mixes the signs (-0.3 to 0.7 times the scale), so the terms of a sum
        // partly cancel.
        for (int i = 0; i < n; ++i)
            group << (random.generateDouble() - 0.3) * scale;
        groups << group;
    }
    // One large value beside many small ones: an uncompensated mean loses their share.
    QList<double> skewed{1e8};
    // Together these add 1 to a sum of 1e8, which is far above the tolerance of about 1e-4 and so
    // must not get lost.
    for (int i = 0; i < 10000; ++i)
        skewed << 1e-4;
    groups << skewed;

    for (const QList<double> &group : groups) {
        TCXPieChart source;
        TCXLineChart target;
        source.Values()->BeginUpdate();
        for (double v : group)
            source.Values()->Add(v);
        source.Values()->EndUpdate();
        TCXFMXCustomChartFunction function;
        function.SetPeriod(P::cfpEntire);
        function.SetTargetChart(&target);
        function.SetSourceChart(&source);

        std::vector<double> x(group.begin(), group.end());
        const size_t n = x.size();
        // The view borrows the memory of x, so x must neither be resized nor go away while it is
        // in use.
        const gsl_vector_const_view v = gsl_vector_const_view_array(x.data(), n);
        // The sum of the magnitudes is the yardstick for sum and mean: where terms cancel, the
        // result may be tiny while the rounding error still follows the size of the terms.
        double absSum = 0;
        for (double e : x)
            absSum += std::abs(e);
        const double mean = gsl_stats_mean(x.data(), 1, n);
        const double tss = gsl_stats_tss(x.data(), 1, n);
        const double norm = gsl_blas_dnrm2(&v.vector);
        // GSL's median rearranges the array it is given, so it works on a copy and x keeps its
        // order.
        std::vector<double> scratch = x;
        const double median = gsl_stats_median(scratch.data(), 1, n);

        // The compute forms take a stamp along; the checks below look at the returned results and
        // not at it.
        TDateTime stamp;
        const int last = int(n) - 1;
        ExpectClose(function.Sum(&source, 0, last, stamp, -1), mean * n, absSum, "sum");
        ExpectClose(function.Average(&source, 0, last, stamp, -1), mean, absSum / n, "mean");
        ExpectClose(function.Median(&source, 0, last, stamp, -1), median, std::abs(median), "median");
        // A minimum or maximum is one of the inputs and involves no arithmetic, so it has to match
        // to the last bit.
        ExpectClose(function.Minimum(&source, 0, last, stamp, -1), gsl_stats_min(x.data(), 1, n), 0, "minimum");
        ExpectClose(function.Maximum(&source, 0, last, stamp, -1), gsl_stats_max(x.data(), 1, n), 0, "maximum");
        ExpectClose(function.TotalVariance(&source, 0, last, stamp, -1), tss, tss, "total");
        const double sample = gsl_stats_variance(x.data(), 1, n);
        ExpectClose(function.Variance(&source, 0, last, stamp, -1), sample, sample, "sample");
        // The population variance comes from the sum of squared deviations divided by n, the
        // sample variance above from n - 1.
        ExpectClose(function.PopnVariance(&source, 0, last, stamp, -1), tss / n, tss / n, "population");
        const double sd = gsl_stats_sd(x.data(), 1, n);
        ExpectClose(function.StdDev(&source, 0, last, stamp, -1), sd, sd, "deviation");
        ExpectClose(function.PopnStdDev(&source, 0, last, stamp, -1), std::sqrt(tss / n), std::sqrt(tss / n),
                    "population deviation");
        ExpectClose(function.SumOfSquares(&source, 0, last, stamp, -1), norm * norm, norm * norm, "squares");
        ExpectClose(function.Norm(&source, 0, last, stamp, -1), norm, norm, "norm");
        // Ends at the first group that disagrees, so one wrong statistic does not report itself a
        // thousand times.
        if (HasFailure())
            return;
    }
}

// One function stays attached throughout, so each setter and each change of the source has to
// rebuild the target before the next check.
TEST(ChartFunction, CalendarPeriodsStampEachValueInItsOwnPeriod)
{
    const double day = EncodeDate(2024, 3, 4).Value; // a Monday
    TCXLineChart source, target;
    // Two values on one day, one the next day, one three days later.
    for (double x : {day + 8.0 / 24, day + 20.0 / 24, day + 1 + 10.25 / 24, day + 4 + 10.25 / 24})
        source.Values()->Add(x, 1);
    TCXFMXCustomChartFunction function;
    // Copying keeps one target value for each source value and changes its stamp, so two values of
    // the same day end up at the same place.
    function.SetFunctionType(F::cftCopy);
    function.SetPeriod(P::cfpDay);
    function.SetTargetChart(&target);
    function.SetSourceChart(&source);
    // 08:00 and 20:00 both move to noon of their day, day + 0.5. Without centring, below, they
    // move to midnight.
    EXPECT_EQ(Xs(target), (QList<double>{day + 0.5, day + 0.5, day + 1.5, day + 4.5}));
    function.SetCenterTimePeriod(false);
    EXPECT_EQ(Xs(target), (QList<double>{day, day, day + 1, day + 4}));

    function.SetCenterTimePeriod(true);
    function.SetFunctionType(F::cftSum);
    function.SetPeriod(P::cfpWeek);
    // The four days lie in one week running from Monday to Monday, whose middle is 7 / 2 = 3.5
    // days after its start; four ones sum to 4.
    EXPECT_EQ(Xs(target), (QList<double>{day + 3.5}));
    EXPECT_EQ(Ys(target), (QList<double>{4}));

    source.Values()->Clear();
    source.Values()->Add(EncodeDateTime(2024, 2, 10, 9, 0, 0, 0).Value, 2);
    source.Values()->Add(EncodeDateTime(2024, 5, 1, 0, 0, 0, 0).Value, 3);
    function.SetPeriod(P::cfpMonth);
    // The stamp is half the length of the month itself: 29 / 2 = 14.5 days in the February of a
    // leap year and 31 / 2 = 15.5 in May. March and April have no value and give no group.
    EXPECT_EQ(Xs(target), (QList<double>{EncodeDate(2024, 2, 1).Value + 14.5, EncodeDate(2024, 5, 1).Value + 15.5}));
    // Half a period after its start: 30 minutes, 30 seconds, 500 milliseconds. The year is stamped
    // a whole 182 days after 1 January, and takes both values into one group.
    const struct
    {
        P Period;
        double FirstStamp;
        int Groups;
    } shorter[] = {
        {P::cfpHour, EncodeDateTime(2024, 2, 10, 9, 30, 0, 0).Value, 2},
        {P::cfpMinute, EncodeDateTime(2024, 2, 10, 9, 0, 30, 0).Value, 2},
        {P::cfpSecond, EncodeDateTime(2024, 2, 10, 9, 0, 0, 500).Value, 2},
        {P::cfpYear, EncodeDate(2024, 1, 1).Value + 182, 1},
    };
    for (const auto &c : shorter) {
        function.SetPeriod(c.Period);
        ASSERT_EQ(Xs(target).size(), c.Groups) << int(c.Period);
        // 1e-9 of a day is a little under a tenth of a millisecond, which allows for the rounding
        // of a date-time kept as a double.
        EXPECT_NEAR(Xs(target)[0], c.FirstStamp, 1e-9) << int(c.Period);
    }
}

// Windows of a width (in days, or a share of the horizontal axis) from the first value on; a
// value at a window's start belongs to it, and windows without a value are skipped.
TEST(ChartFunction, TimeWindowsSkipThoseWithoutAValue)
{
    struct Case
    {
        P Period;
        double Value;
        bool Centre;
        QList<Group> Expected;
    };
    // A centred time range is stamped midway between the group's first and last value, not in the
    // middle of the window: 0 and 0.5 give 0.25. Uncentred it takes the start of the window, 5 for
    // the values 5.25 and 5.75. The percentage groups use the middle of their values even without
    // centring, (0 + 5.75) / 2 = 2.875 for the whole axis. A share above 1 counts as 1.
    const Case cases[] = {
        {P::cfpTimeRange, 1, true, {{0, 1, 0.25}, {2, 2, 1}, {3, 4, 5.5}}},
        {P::cfpTimeRange, 1, false, {{0, 1, 0}, {2, 2, 1}, {3, 4, 5}}},
        {P::cfpPercentage, 0.25, false, {{0, 2, 0.5}, {3, 4, 5.5}}}, // windows of 2.5
        {P::cfpPercentage, 5, false, {{0, 4, 2.875}}},               // the whole axis
    };
    for (const Case &c : cases) {
        TCXLineChart source;
        for (double x : {0.0, 0.5, 1.0, 5.25, 5.75})
            source.Values()->Add(x, 1);
        // The percentage period measures its windows on this axis, so the range has to be fixed at
        // 0..10 before computing: 0.25 of it is 2.5.
        FixedAxes(source, 10);
        EXPECT_EQ(GroupsOf(source, c.Period, c.Value, c.Centre), c.Expected) << int(c.Period) << " " << c.Value;
    }
}

TEST(ChartFunction, SettingsSourceChangesAndLoops)
{
    TCXLineChart source, target;
    TCXFMXCustomChartFunction function;
    function.SetPeriod(P::cfpSource);
    function.SetTargetChart(&target);
    function.SetSourceChart(&source);
    // A function may not write into the chart it reads. The refusal leaves the earlier target in
    // place.
    EXPECT_THROW(function.SetTargetChart(&source), CXSChartException);
    EXPECT_EQ(function.TargetChart(), &target);
    // A period value that is not usable is raised to 0.1 instead of being refused.
    function.SetPeriodValue(-2);
    EXPECT_EQ(function.PeriodValue(), 0.1);
    // Dimensions are held between -1, the default, and the highest one the source has.
    function.SetSourceDim(5);
    EXPECT_EQ(function.SourceDim(), 1) << "the line values have two dimensions";
    function.SetSourceDim(-7);
    EXPECT_EQ(function.SourceDim(), -1);

    // One source value added: the target is rebuilt and its listeners hear of it once.
    struct Counter : IChartPanelListener
    {
        int Calls = 0;
        void PanelChange() override { ++Calls; }
        void ChartAdded(TCXCustomChart *) override {}
        void ChartDeleted(TCXCustomChart *) override {}
        void ChartChanged(TCXCustomChart *) override { ++Calls; }
        void ValueChanged(TCXCustomChart *, TCXChartValue *) override { ++Calls; }
        void SelectionChanged(QObject *) override {}
        void VisibleChanged(QObject *) override {}
    } counter;
    target.Listeners()->Add(&counter);
    source.Values()->Add(1, 5);
    EXPECT_EQ(Ys(target), QList<double>{5});
    // Emptying and refilling the target must reach its listeners as a single notice, not as one
    // for each step.
    EXPECT_EQ(counter.Calls, 1);
    // The counter is destroyed before the target, so it has to leave the list or the target would
    // keep a dangling pointer.
    target.Listeners()->Remove(&counter);

    // While disabled, neither a source change nor a new setting reaches the target; enabling
    // catches up on both. The average of a one-value group is that value, hence 5 and 6.
    function.SetEnabled(false);
    source.Values()->Add(2, 6);
    function.SetFunctionType(F::cftAverage);
    EXPECT_EQ(Ys(target), QList<double>{5});
    function.SetEnabled(true);
    EXPECT_EQ(Ys(target), (QList<double>{5, 6}));

    // A feeds B and B feeds A: one outside change runs each once.
    TCXFMXCustomChartFunction back;
    back.SetPeriod(P::cfpSource);
    back.SetFunctionType(F::cftCopy);
    back.SetTargetChart(&source);
    back.SetSourceChart(&target);
    int forwardRuns = 0, backRuns = 0;
    // The counting starts after both functions are connected, so the runs that connecting causes
    // are not included.
    function.SetOnExecutingFunction(TXLangEvent(nullptr, [&] { ++forwardRuns; }));
    back.SetOnExecutingFunction(TXLangEvent(nullptr, [&] { ++backRuns; }));
    // Dimension 1 is the vertical value. The change runs the forward function, whose target change
    // runs the other one, whose write to the source must not start the first again.
    source.Values()->Items(0)->SetValue(1, 9);
    EXPECT_EQ(forwardRuns, 1);
    EXPECT_EQ(backRuns, 1);
    // Opens the loop again, so the rest of the test deals with one function alone.
    back.SetSourceChart(nullptr);

    // A source that goes is forgotten.
    {
        TCXLineChart gone;
        // The chart is destroyed at the end of this block, while the function still has it as its
        // source.
        function.SetSourceChart(&gone);
    }
    EXPECT_EQ(function.SourceChart(), nullptr);
    // Without a source there is nothing to compute; the call has to return without touching the
    // chart that is gone.
    function.Recalculate();
}

} // namespace
