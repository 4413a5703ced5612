/*
 * Fills a target chart with figures computed from the values of a source chart. A changed setting
 * or a notice from the source leads to Recalculate; PerformFunction then clears the target, and
 * DoFunction cuts the source into groups of consecutive indices according to FPeriod. Pass hands
 * each group to FChartFunction, which holds either a built-in form or the handler
 * FOnCustomFunction. A built-in statistic reduces the group to one number, and AddValue appends it
 * to the target with the time stamp of the group. Grouping by time or calendar reads dimension 0
 * as the time and needs the source values in ascending order of it.
 */
#include "CXChartFunction.h"
#include "Rounding.h"
#include <QScopedValueRollback>
#include <climits>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// One millisecond as a fraction of a day, the unit of date-time values. Subtracting it from the
// start of the next window gives an inclusive stop time for GetPeriodIndex.
constexpr double OneMs = 1.0 / double(kMSecsPerDay);

// Turns a fractional group end into an index. GroupByCount and GroupTimeStamp must round alike, or
// the stamp would come from a value outside the group.
int Near(double X)
{
    return int(RoundHalfEven(X));
}

// Kahan's compensated sum of F(x) over the values.
template <class F>
double CompensatedSum(const TCXChartValueTypeArray &Values, F Term)
{
    double sum = 0, carry = 0;
    for (double x : Values) {
        const double y = Term(x) - carry;
        const double t = sum + y;
        // Holds what rounding added beyond y, to be taken off the next term. With sum at 1e16 and
        // two terms of 1, the first leaves t at 1e16 and carry at -1, so the second adds 2 and
        // nothing is lost. The brackets matter: simplified as algebra the expression is 0.
        carry = (t - sum) - y;
        sum = t;
    }
    return sum;
}

double Mean(const TCXChartValueTypeArray &Values)
{
    // An empty group gives 0 instead of a division by zero.
    return Values.isEmpty() ? 0 : CompensatedSum(Values, [](double x) { return x; }) / Values.size();
}

double SquaredDeviations(const TCXChartValueTypeArray &Values)
{
    // The mean needs a pass of its own before the deviations can be summed: 1, 2, 3, 4 have the
    // mean 2.5 and give 2.25 + 0.25 + 0.25 + 2.25 = 5.
    const double mean = Mean(Values);
    return CompensatedSum(Values, [mean](double x) { return (x - mean) * (x - mean); });
}

// The day (midnight) a date-time lies in, also before 1899-12-30.
double DayStart(double X)
{
    return DateOf(TDateTime(X)).Value;
}

} // namespace

TCXFMXCustomChartFunction::TCXFMXCustomChartFunction(TComponent *AOwner) : TComponent(AOwner) {}

TCXFMXCustomChartFunction::~TCXFMXCustomChartFunction()
{
    // Takes this object off the listener list of the source. The Recalculate inside finds no
    // source and returns, so the target keeps its computed values.
    SetSourceChart(nullptr);
    if (FTargetChart)
        FTargetChart->RemoveFreeNotification(this);
}

// ---- settings

void TCXFMXCustomChartFunction::SetCenterTimePeriod(bool Value)
{
    // An unchanged value returns early here and in the setters below, which spares clearing and
    // refilling the target.
    if (Value == FCenterTimePeriod)
        return;
    FCenterTimePeriod = Value;
    Recalculate();
}

void TCXFMXCustomChartFunction::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    // Disabling leaves the last results in the target; enabling computes them afresh.
    FEnabled = Value;
    Recalculate();
}

void TCXFMXCustomChartFunction::SetFunctionType(TCXChartFunctionType Value)
{
    if (Value == FFunctionType)
        return;
    FFunctionType = Value;
    Recalculate();
}

void TCXFMXCustomChartFunction::SetPeriodValue(double Value)
{
    // The period must stay above 0, because GroupByCount steps forward by it and would not end
    // otherwise.
    if (Value <= 0)
        Value = 0.1;
    if (Value == FPeriodValue)
        return;
    FPeriodValue = Value;
    Recalculate();
}

void TCXFMXCustomChartFunction::SetPeriod(TCXChartFunctionPeriod Value)
{
    if (Value == FPeriod)
        return;
    FPeriod = Value;
    Recalculate();
}

void TCXFMXCustomChartFunction::SetOnCustomFunction(const TCXChartFunctionEvent &Value)
{
    // The handler is stored without a comparison, so each assignment recomputes, even while a
    // built-in function type is chosen.
    FOnCustomFunction = Value;
    Recalculate();
}

// Limits a dimension to -1 up to the last one of the chart; -1 stands for the default dimension,
// as ToArray and AddValue read it. With two dimensions, 5 becomes 1 and -7 becomes -1. Without a
// chart just the lower limit applies, and the chart setters clamp again once a chart is set.
int TCXFMXCustomChartFunction::ClampDim(int Value, const TCXCustomChart *Chart) const
{
    Value = std::max(Value, -1);
    if (Chart && Value >= Chart->Values()->DimensionCount())
        Value = Chart->Values()->DimensionCount() - 1;
    return Value;
}

void TCXFMXCustomChartFunction::SetSourceDim(int Value)
{
    Value = ClampDim(Value, FSourceChart);
    if (Value == FSourceDim)
        return;
    FSourceDim = Value;
    Recalculate();
}

void TCXFMXCustomChartFunction::SetTargetDim(int Value)
{
    Value = ClampDim(Value, FTargetChart);
    if (Value == FTargetDim)
        return;
    FTargetDim = Value;
    Recalculate();
}

void TCXFMXCustomChartFunction::CheckCharts(const TCXCustomChart *Source, const TCXCustomChart *Target) const
{
    // A run clears the target before it reads the source, so one chart in both roles would lose
    // its data. Two null charts pass.
    if (Source && Source == Target)
        throw CXSChartException(QStringLiteral("Source Chart cannot equal Target Chart"));
}

void TCXFMXCustomChartFunction::SetSourceChart(TCXCustomChart *Value)
{
    if (Value == FSourceChart)
        return;
    // Checked before anything changes, so an exception leaves the old chart connected.
    CheckCharts(Value, FTargetChart);
    if (FSourceChart) {
        FSourceChart->Listeners()->Remove(this);
        FSourceChart->RemoveFreeNotification(this);
    }
    FSourceChart = Value;
    FModified = true;
    if (Value) {
        Value->Listeners()->Add(this);
        Value->FreeNotification(this);
        // The new chart may have fewer dimensions than the one before.
        FSourceDim = ClampDim(FSourceDim, Value);
    }
    Recalculate();
}

void TCXFMXCustomChartFunction::SetTargetChart(TCXCustomChart *Value)
{
    if (Value == FTargetChart)
        return;
    CheckCharts(FSourceChart, Value);
    // The target is watched for its destruction but not listened to: edits to its values do not
    // start a run. The former target keeps the values it was given.
    if (FTargetChart)
        FTargetChart->RemoveFreeNotification(this);
    FTargetChart = Value;
    if (Value) {
        Value->FreeNotification(this);
        FTargetDim = ClampDim(FTargetDim, Value);
    }
    Recalculate();
}

void TCXFMXCustomChartFunction::Notification(TComponent *AComponent, TOperation Operation)
{
    // No run is started from here, so a target that outlives its source keeps its last results.
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    // The chart is being destroyed: its listener list goes with it.
    if (AComponent == FSourceChart)
        FSourceChart = nullptr;
    if (AComponent == FTargetChart)
        FTargetChart = nullptr;
}

// ---- computing

void TCXFMXCustomChartFunction::ValueChanged(TCXCustomChart *, TCXChartValue *)
{
    // Notices that arrive during a run, such as a handler changing the source, are dropped and not
    // made up for later.
    if (FComputing)
        return;
    // Stays set while FEnabled is false, until PerformFunction has completed a run.
    FModified = true;
    Recalculate();
}

void TCXFMXCustomChartFunction::Recalculate()
{
    // FEnabled is tested here and not in PerformFunction, so a direct call of the latter computes
    // even when disabled.
    if (FEnabled)
        PerformFunction();
}

void TCXFMXCustomChartFunction::PerformFunction()
{
    if (!FSourceChart || !FTargetChart || FComputing)
        return;
    // Blocks a nested run and is reset on an exception too. It outlives both EndUpdate calls, so
    // notices they send back here are still ignored.
    QScopedValueRollback<bool> computing(FComputing, true);
    TCXChartValues *target = FTargetChart->Values();
    target->BeginUpdate();
    try {
        // Clearing comes before the count test, so an empty source leaves an empty target and
        // fires neither event.
        target->Clear();
        if (FSourceChart->Values()->Count() > 0) {
            FOnExecutingFunction.Fire();
            DoFunction();
            FOnExecutedFunction.Fire();
        }
    } catch (...) {
        // EndUpdate has to match BeginUpdate on this way out as well. Groups added before the
        // exception stay in the target, and FOnExecutedFunction does not fire.
        target->EndUpdate();
        FModified = false;
        throw;
    }
    target->EndUpdate();
    FModified = false;
}

// Maps a function type to its member that writes to the target. Each statistic has two overloads
// of one name, and the return type TApply selects the right one. Types without a case give null,
// which sends SetFunction to the custom handler.
TCXFMXCustomChartFunction::TApply TCXFMXCustomChartFunction::ApplyFormOf(TCXChartFunctionType Type)
{
    using T = TCXChartFunctionType;
    using C = TCXFMXCustomChartFunction;
    switch (Type) {
    case T::cftCopy: return &C::Copy;
    case T::cftSum: return &C::Sum;
    case T::cftMedian: return &C::Median;
    case T::cftAverage: return &C::Average;
    case T::cftMinimum: return &C::Minimum;
    case T::cftMaximum: return &C::Maximum;
    case T::cftStdDev: return &C::StdDev;
    case T::cftPopnStdDev: return &C::PopnStdDev;
    case T::cftVariance: return &C::Variance;
    case T::cftPopnVariance: return &C::PopnVariance;
    case T::cftTotalVariance: return &C::TotalVariance;
    case T::cftSumOfSquares: return &C::SumOfSquares;
    case T::cftNorm: return &C::Norm;
    case T::cftGreatestCommonDivisor: return &C::GreatestCommonDivisor;
    default: return nullptr;
    }
}

void TCXFMXCustomChartFunction::SetFunction()
{
    const TApply form = ApplyFormOf(FFunctionType);
    // Binding this gives the member the same call form as a user handler, so Pass need not tell
    // them apart. Without a handler the result is empty and DoFunction stops.
    FChartFunction = form ? TCXChartFunctionEvent(std::bind_front(form, this)) : FOnCustomFunction;
}

// Both indices are inclusive. A dimension of -1 is passed on as it is, so a custom handler has to
// resolve it itself.
void TCXFMXCustomChartFunction::Pass(int IndexLow, int IndexHigh, double TimeStamp)
{
    FChartFunction(FSourceChart, FTargetChart, IndexLow, IndexHigh, TDateTime(TimeStamp), FSourceDim, FTargetDim);
}

double TCXFMXCustomChartFunction::GroupTimeStamp(int IndexLow, double IndexHigh) const
{
    const TCXChartValues *values = FSourceChart->Values();
    const int t = values->TimeDimension();
    // Without a time dimension the stamp is the middle index: 0 to 4 gives 2, and 0 to 3 gives
    // 1.5. IndexHigh is a double because GroupByCount passes its unrounded end.
    if (t < 0)
        return IndexLow + (IndexHigh - IndexLow) / 2;
    const TCXChartValue *first = values->Items(IndexLow);
    const TCXChartValue *last = values->Items(Near(IndexHigh));
    return first->GetValue(0) + (last->GetValue(t) - first->GetValue(t)) / 2;
}

void TCXFMXCustomChartFunction::DoFunction()
{
    SetFunction();
    if (!FChartFunction || !FSourceChart || !FTargetChart)
        return;
    const TCXChartValues *values = FSourceChart->Values();
    const int n = values->Count();
    if (n == 0)
        return;
    using P = TCXChartFunctionPeriod;
    switch (FPeriod) {
    case P::cfpSource:
        // Each value forms a group of its own, stamped with its time or, without a time dimension,
        // its index.
        for (int i = 0; i < n; ++i)
            Pass(i, i, values->TimeDimension() < 0 ? i : values->Items(i)->GetValue(values->TimeDimension()));
        break;
    case P::cfpIndexRange:
        // A range below one value passes no group, so the target stays empty.
        if (FPeriodValue >= 1)
            GroupByCount(FPeriodValue);
        break;
    case P::cfpPercentageCount:
        // The period is a share of the count: 0.25 of 8 values makes groups of 2. Anything above 1
        // takes all values as one group.
        GroupByCount(FPeriodValue > 1 ? n : n * FPeriodValue);
        break;
    case P::cfpTimeRange:
        GroupByTime(FPeriodValue, true);
        break;
    case P::cfpPercentage: {
        const TChartAxis *axis = FSourceChart->HorizontalAxis();
        // A missing axis gives the range 0, which GroupByTime treats as one group over all values.
        const double range = axis ? axis->Maximum() - axis->Minimum() : 0;
        GroupByTime(FPeriodValue > 1 ? range : range * FPeriodValue, false);
        break;
    }
    case P::cfpEntire:
        Pass(0, n - 1, GroupTimeStamp(0, n - 1));
        break;
    default:
        GroupByCalendar();
        break;
    }
}

// Cuts the values into groups of P on average, where P may be fractional but must be above 0. The
// unrounded end h carries the fraction on: 10 values with P = 2.5 have the ends 1.5, 4, 6.5 and 9,
// which round to 2, 4, 6 and 9 and give groups of 3, 2, 2 and 3.
void TCXFMXCustomChartFunction::GroupByCount(double P)
{
    const int n = FSourceChart->Values()->Count();
    int i = 0;
    // Ends are inclusive, hence P - 1. With P = 0.4 the first end is -0.6, which rounds to -1 and
    // passes no group in that round.
    double h = std::min(P - 1, double(n - 1));
    while (true) {
        const int high = Near(h);
        // A share too small for one value gives an empty group, which adds nothing.
        if (high >= i)
            Pass(i, high, GroupTimeStamp(i, h));
        i = std::max(high + 1, i);
        if (i >= n)
            break;
        // Moves the end on until it reaches the new start. This stops because i is at most n - 1
        // here, the value at which h is capped.
        do
            h = std::min(h + P, double(n - 1));
        while (h < i);
    }
}

// Lays windows of equal width from the first value on, each including its start but not its end.
// With width 1, the times 0, 0.5, 1.2 and 3.7 fall into windows starting at 0, 1 and 3, and the
// empty one at 2 adds nothing.
void TCXFMXCustomChartFunction::GroupByTime(double Width, bool TimeRange)
{
    const TCXChartValues *values = FSourceChart->Values();
    const int n = values->Count();
    // Written as a negation so that NaN is caught along with 0 and negative widths.
    if (!(Width > 0) || !std::isfinite(Width)) {
        Pass(0, n - 1, GroupTimeStamp(0, n - 1));
        return;
    }
    int i = 0;
    double s = values->Items(0)->GetValue(0);
    while (i < n) {
        const double x = values->Items(i)->GetValue(0);
        if (s + Width <= s) { // a window too narrow to move on: the rest is one group
            Pass(i, n - 1, GroupTimeStamp(i, n - 1));
            return;
        }
        // Windows without a value are skipped: the next one holds the next value.
        if (x >= s + Width) {
            // Jumps over empty windows in one step: from s = 0 with width 2, the value 7 gives 3 *
            // 2 = 6. The loop after it makes up for a quotient rounded down too far.
            s += std::floor((x - s) / Width) * Width;
            while (x >= s + Width)
                s += Width;
        }
        const int h = GetPeriodIndex(FSourceChart, i, s + Width - OneMs);
        double stamp;
        // The stamp is the start of the window unless centring is on and a time dimension exists.
        // Percentage windows take the stamp of their values in either case.
        if (!TimeRange || (FCenterTimePeriod && values->TimeDimension() >= 0))
            stamp = GroupTimeStamp(i, h);
        else
            stamp = s;
        Pass(i, h, stamp);
        s += Width;
        i = h + 1;
    }
}

// Each group starts from the calendar period of its first value, so periods without values add
// nothing. The branches set the start of the period, the start of the next one and the distance to
// the centre.
void TCXFMXCustomChartFunction::GroupByCalendar()
{
    const TCXChartValues *values = FSourceChart->Values();
    const int n = values->Count();
    using P = TCXChartFunctionPeriod;
    int i = 0;
    while (i < n) {
        const double x = values->Items(i)->GetValue(0);
        int year, month, day, hour, minute, second, msec;
        DecodeDate(TDateTime(x), year, month, day);
        DecodeTime(TDateTime(x), hour, minute, second, msec);
        const double midnight = DayStart(x);
        double start = 0, next = 0, centre = 0;
        switch (FPeriod) {
        case P::cfpSecond:
            start = midnight + EncodeTime(hour, minute, second, 0).Value;
            next = start + 1000 * OneMs;
            centre = 500 * OneMs;
            break;
        case P::cfpMinute:
            start = midnight + EncodeTime(hour, minute, 0, 0).Value;
            next = start + 60000 * OneMs;
            centre = 30000 * OneMs;
            break;
        case P::cfpHour:
            start = midnight + EncodeTime(hour, 0, 0, 0).Value;
            next = start + 1.0 / 24;
            centre = 1.0 / 48;
            break;
        case P::cfpDay:
            start = midnight;
            next = start + 1;
            centre = 0.5;
            break;
        // For a Wednesday (4) the formula goes back (4 + 5) % 7 = 2 days, for a Sunday (1) 6 days
        // and for a Monday (2) none.
        case P::cfpWeek:
            // DayOfWeek counts from Sunday (1); weeks start on Monday.
            start = midnight - (DayOfWeek(TDateTime(x)) + 5) % 7;
            next = start + 7;
            centre = 3.5;
            break;
        case P::cfpMonth: {
            start = EncodeDate(year, month, 1).Value;
            // December has to roll over into January of the next year. Taking the difference of
            // the two starts gives the true month length, so a month of 31 days is centred at
            // 15.5.
            next = month == 12 ? EncodeDate(year + 1, 1, 1).Value : EncodeDate(year, month + 1, 1).Value;
            centre = (next - start) / 2;
            break;
        }
        default: // cfpYear
            start = EncodeDate(year, 1, 1).Value;
            next = EncodeDate(year + 1, 1, 1).Value;
            // A flat number of days, the same in leap years.
            centre = 182;
            break;
        }
        const int h = GetPeriodIndex(FSourceChart, i, next - OneMs);
        // The stamp depends on the period alone, not on where the values lie within it.
        Pass(i, h, start + (FCenterTimePeriod ? centre : 0));
        i = h + 1;
    }
}

// Finds the last index whose time is not after StopTime. The scan ends at the first later value,
// so unsorted values would cut a group short.
int TCXFMXCustomChartFunction::GetPeriodIndex(const TCXCustomChart *Chart, int IndexLow, double StopTime)
{
    const TCXChartValues *values = Chart->Values();
    int k = IndexLow;
    while (k < values->Count() && values->Items(k)->GetValue(0) <= StopTime)
        ++k;
    // The value at IndexLow counts even when it lies after StopTime. The callers go on at h + 1
    // and so advance by at least one value each round.
    return std::max(k - 1, IndexLow);
}

TCXChartValueTypeArray TCXFMXCustomChartFunction::ToArray(const TCXCustomChart *Chart, int IndexLow, int IndexHigh,
                                                          int SourceDim)
{
    TCXChartValueTypeArray result;
    const TCXChartValues *values = Chart->Values();
    // The bounds are inclusive, and a high index below the low one gives an empty array.
    const int dim = SourceDim < 0 ? values->DefaultDimension() : SourceDim;
    for (int i = IndexLow; i <= IndexHigh; ++i)
        result.append(values->Items(i)->GetValue(dim));
    return result;
}

void TCXFMXCustomChartFunction::AddValue(TCXCustomChart *Chart, double Value, TDateTime TimeStamp, int TargetDim)
{
    TCXChartValues *values = Chart->Values();
    const int dim = TargetDim < 0 ? values->DefaultDimension() : TargetDim;
    TCXChartValue *item = values->Add();
    item->SetValue(dim, Value);
    // The stamp is written after the value, so it prevails if both go to the same dimension.
    if (values->TimeDimension() >= 0)
        item->SetValue(values->TimeDimension(), TimeStamp.Value);
}

// ---- statistics

void TCXFMXCustomChartFunction::Apply(TCompute Statistic, TCXCustomChart *Source, TCXCustomChart *Target,
                                      int IndexLow, int IndexHigh, TDateTime TimeStamp, int SourceDim, int TargetDim)
{
    // An empty group has no result to add.
    if (IndexHigh < IndexLow)
        return;
    // The statistic receives TimeStamp by reference and may replace it, as Median does. It
    // therefore has to finish before AddValue reads the stamp.
    const double result = (this->*Statistic)(Source, IndexLow, IndexHigh, TimeStamp, SourceDim);
    AddValue(Target, result, TimeStamp, TargetDim);
}

// Defines the overload that writes to the target for a statistic; the parameter type TCompute of
// Apply picks the computing overload of the same name. A further statistic needs a line below, a
// case in ApplyFormOf and its computing function.
#define XS_APPLY_FORM(Name)                                                                                            \
    void TCXFMXCustomChartFunction::Name(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow, int IndexHigh,   \
                                         TDateTime TimeStamp, int SourceDim, int TargetDim)                            \
    {                                                                                                                  \
        Apply(&TCXFMXCustomChartFunction::Name, Source, Target, IndexLow, IndexHigh, TimeStamp, SourceDim, TargetDim); \
    }
XS_APPLY_FORM(Sum)
XS_APPLY_FORM(Median)
XS_APPLY_FORM(Average)
XS_APPLY_FORM(Minimum)
XS_APPLY_FORM(Maximum)
XS_APPLY_FORM(StdDev)
XS_APPLY_FORM(PopnStdDev)
XS_APPLY_FORM(Variance)
XS_APPLY_FORM(PopnVariance)
XS_APPLY_FORM(TotalVariance)
XS_APPLY_FORM(SumOfSquares)
XS_APPLY_FORM(Norm)
XS_APPLY_FORM(GreatestCommonDivisor)
#undef XS_APPLY_FORM

void TCXFMXCustomChartFunction::Copy(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow, int IndexHigh,
                                     TDateTime TimeStamp, int SourceDim, int TargetDim)
{
    // Adds one target value for each source value, so a group of three gives three values with the
    // same stamp.
    for (double x : ToArray(Source, IndexLow, IndexHigh, SourceDim))
        AddValue(Target, x, TimeStamp, TargetDim);
}

double TCXFMXCustomChartFunction::Sum(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &, int SourceDim)
{
    // A plain sum, which Average shares. The variances use the compensated Mean instead, so the
    // two means can differ in the last digits.
    double sum = 0;
    for (double x : ToArray(Source, IndexLow, IndexHigh, SourceDim))
        sum += x;
    return sum;
}

double TCXFMXCustomChartFunction::Average(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &TimeStamp,
                                          int SourceDim)
{
    const int n = IndexHigh - IndexLow + 1;
    return n > 0 ? Sum(Source, IndexLow, IndexHigh, TimeStamp, SourceDim) / n : 0;
}

double TCXFMXCustomChartFunction::Median(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &TimeStamp,
                                         int SourceDim)
{
    TCXChartValueTypeArray x = ToArray(Source, IndexLow, IndexHigh, SourceDim);
    if (x.isEmpty())
        return 0;
    std::sort(x.begin(), x.end());
    // The middle or, for an even count, the lower of the two: 5 values give k = 2, and 4 values
    // give k = 1 and the mean of x[1] and x[2]. Sorting works on the copy and leaves the source
    // order alone.
    const qsizetype k = (x.size() - 1) / 2;
    const double result = x.size() % 2 ? x[k] : (x[k] + x[k + 1]) / 2;
    // Changes the caller's stamp, so the result is filed under the median instead of the time of
    // the group.
    if (Source->Values()->IsDateTime())
        TimeStamp = TDateTime(result);
    return result;
}

double TCXFMXCustomChartFunction::Minimum(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &, int SourceDim)
{
    const TCXChartValueTypeArray x = ToArray(Source, IndexLow, IndexHigh, SourceDim);
    // On an empty array min_element returns the end, which must not be dereferenced.
    return x.isEmpty() ? 0 : *std::min_element(x.begin(), x.end());
}

double TCXFMXCustomChartFunction::Maximum(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &, int SourceDim)
{
    const TCXChartValueTypeArray x = ToArray(Source, IndexLow, IndexHigh, SourceDim);
    return x.isEmpty() ? 0 : *std::max_element(x.begin(), x.end());
}

double TCXFMXCustomChartFunction::TotalVariance(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &,
                                                int SourceDim)
{
    return SquaredDeviations(ToArray(Source, IndexLow, IndexHigh, SourceDim));
}

double TCXFMXCustomChartFunction::Variance(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &TimeStamp,
                                           int SourceDim)
{
    const int n = IndexHigh - IndexLow + 1;
    // The sample form divides by n - 1, so a single value gives 0 instead of 0 / 0. For 1, 2, 3, 4
    // it is 5 / 3, where PopnVariance gives 5 / 4.
    return n > 1 ? TotalVariance(Source, IndexLow, IndexHigh, TimeStamp, SourceDim) / (n - 1) : 0;
}

double TCXFMXCustomChartFunction::PopnVariance(TCXCustomChart *Source, int IndexLow, int IndexHigh,
                                               TDateTime &TimeStamp, int SourceDim)
{
    const int n = IndexHigh - IndexLow + 1;
    return n > 0 ? TotalVariance(Source, IndexLow, IndexHigh, TimeStamp, SourceDim) / n : 0;
}

double TCXFMXCustomChartFunction::StdDev(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &TimeStamp,
                                         int SourceDim)
{
    return std::sqrt(Variance(Source, IndexLow, IndexHigh, TimeStamp, SourceDim));
}

double TCXFMXCustomChartFunction::PopnStdDev(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &TimeStamp,
                                             int SourceDim)
{
    return std::sqrt(PopnVariance(Source, IndexLow, IndexHigh, TimeStamp, SourceDim));
}

double TCXFMXCustomChartFunction::SumOfSquares(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &,
                                               int SourceDim)
{
    return CompensatedSum(ToArray(Source, IndexLow, IndexHigh, SourceDim), [](double x) { return x * x; });
}

double TCXFMXCustomChartFunction::Norm(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &TimeStamp,
                                       int SourceDim)
{
    // The square root of the sum of squares: 3 and 4 give 25 and then 5.
    return std::sqrt(SumOfSquares(Source, IndexLow, IndexHigh, TimeStamp, SourceDim));
}

double TCXFMXCustomChartFunction::GreatestCommonDivisor(TCXCustomChart *Source, int IndexLow, int IndexHigh,
                                                        TDateTime &, int SourceDim)
{
    // Whole numbers of 32 bits; the divisor is never negative.
    long long divisor = 0;
    for (double x : ToArray(Source, IndexLow, IndexHigh, SourceDim)) {
        // Values are rounded and limited to the 32-bit range first; long long also holds the
        // magnitude of INT_MIN. As gcd(0, x) is |x|, the start value 0 and zeros among the data do
        // not affect the result: 12, -18.2 and 0 give 12, 6 and 6.
        const double whole = std::clamp(RoundHalfEven(x), double(INT_MIN), double(INT_MAX));
        divisor = std::gcd(divisor, static_cast<long long>(std::isfinite(whole) ? whole : 0));
    }
    return double(divisor);
}
