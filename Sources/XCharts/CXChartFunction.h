#pragma once
// TCXFMXCustomChartFunction: keeps a target chart filled with a statistic of a source chart. The
// source's values are cut into consecutive groups (periods: by count, by time, by a share of the
// range or by calendar) and each group is reduced to one target value (all of its values for a
// copy). The function listens to its source and rebuilds the whole target at once, inside one
// update bracket, on every change of a source value and every change of a setting.
//
// - Time and calendar periods without a value are skipped: each value is stamped in its own
//   period. The source is read as ascending on dimension 0.
// - The median is that of the group's values sorted; the greatest common divisor is never
//   negative; a one-value group has a sample variance and deviation of 0. The variance family
//   sums with compensation (Kahan), so a large value next to many small ones keeps their share.
// - Notices that arrive while the function computes are its own writes coming back round a loop
//   of functions (A feeds B, B feeds A): they are ignored, so such a loop computes each function
//   once per outside change. A source equal to the target is refused with
//   CXSChartException "Source Chart cannot equal Target Chart".
//
// - OnExecutingFunction and OnExecutedFunction are events (TXLangEvent) fired around each
//   computation; OnCustomFunction is an event of its own callable type (registered as an event
//   type with the chart classes), handed every group of the custom function type. A descendant
//   that publishes them makes them reachable by name; none of them is ever written to a text.
//
// UI thread; no locks. The charts are not owned: a chart that goes is cleared from the function.
#include "CXChart.h"
#include "CXChartGraphic.h"
#include "Component.h"
#include "DateUtils.h"
#include "XLangEvent.h"
#include <QMetaType>
#include <functional>


// One group: the source values IndexLow..IndexHigh, and the time its result belongs to.
using TCXChartFunctionEvent = std::function<void(TCXCustomChart *SourceChart, TCXCustomChart *TargetChart, int IndexLow,
                                                 int IndexHigh, TDateTime TimeStamp, int SourceDim, int TargetDim)>;
Q_DECLARE_METATYPE(TCXChartFunctionEvent)

class TCXFMXCustomChartFunction : public TComponent, public IChartPanelListener
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXFMXCustomChartFunction(TComponent *AOwner = nullptr);
    ~TCXFMXCustomChartFunction() override;

    // ---- settings: each change stores the value and recomputes
    bool CenterTimePeriod() const { return FCenterTimePeriod; }
    void SetCenterTimePeriod(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TCXChartFunctionType FunctionType() const { return FFunctionType; }
    void SetFunctionType(TCXChartFunctionType Value);
    double PeriodValue() const { return FPeriodValue; }
    // 0 or less stores 0.1.
    void SetPeriodValue(double Value);
    TCXChartFunctionPeriod Period() const { return FPeriod; }
    void SetPeriod(TCXChartFunctionPeriod Value);
    TCXCustomChart *SourceChart() const { return FSourceChart; }
    void SetSourceChart(TCXCustomChart *Value);
    TCXCustomChart *TargetChart() const { return FTargetChart; }
    void SetTargetChart(TCXCustomChart *Value);
    // -1: the values' default dimension; kept within -1 .. the chart's dimension count - 1.
    int SourceDim() const { return FSourceDim; }
    void SetSourceDim(int Value);
    int TargetDim() const { return FTargetDim; }
    void SetTargetDim(int Value);
    const TCXChartFunctionEvent &OnCustomFunction() const { return FOnCustomFunction; }
    // Recomputes, so a custom function shows the new handler's results at once.
    void SetOnCustomFunction(const TCXChartFunctionEvent &Value);
    TXLangEvent OnExecutingFunction() const { return FOnExecutingFunction.Get(); }
    void SetOnExecutingFunction(const TXLangEvent &Value) { FOnExecutingFunction.Set(Value); }
    TXLangEvent OnExecutedFunction() const { return FOnExecutedFunction.Get(); }
    void SetOnExecutedFunction(const TXLangEvent &Value) { FOnExecutedFunction.Set(Value); }

    // ---- operations
    // Computes when Enabled.
    virtual void Recalculate();
    // Rebuilds the target from the source (nothing without both charts).
    virtual void PerformFunction();
    // Cuts the source into groups and hands each to the per-group procedure.
    virtual void DoFunction();
    // Chooses the per-group procedure from FunctionType.
    virtual void SetFunction();
    virtual bool IsModified() const { return FModified; }
    // A new value of Chart holding Value in TargetDim and TimeStamp in the time dimension.
    virtual void AddValue(TCXCustomChart *Chart, double Value, TDateTime TimeStamp, int TargetDim);
    // The last index from IndexLow whose dimension-0 entry is not beyond StopTime; at least IndexLow.
    static int GetPeriodIndex(const TCXCustomChart *Chart, int IndexLow, double StopTime);
    static TCXChartValueTypeArray ToArray(const TCXCustomChart *Chart, int IndexLow, int IndexHigh, int SourceDim);
    // The procedure chosen for the next group.
    const TCXChartFunctionEvent &ChartFunction() const { return FChartFunction; }

    // ---- statistics, each in two forms. The compute form gives the group's result (and may move
    // its time stamp); the apply form of the same name runs it and adds the result to Target at
    // the time stamp it left. A SourceDim of -1 reads the values' default dimension.
    using TCompute = double (TCXFMXCustomChartFunction::*)(TCXCustomChart *, int, int, TDateTime &, int);
    using TApply = void (TCXFMXCustomChartFunction::*)(TCXCustomChart *, TCXCustomChart *, int, int, TDateTime, int,
                                                       int);
#define XS_CHART_STATISTIC(Name)                                                                                       \
    double Name(TCXCustomChart *Source, int IndexLow, int IndexHigh, TDateTime &TimeStamp, int SourceDim);             \
    void Name(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow, int IndexHigh, TDateTime TimeStamp,        \
              int SourceDim, int TargetDim);
    XS_CHART_STATISTIC(Sum)
    XS_CHART_STATISTIC(Median)
    XS_CHART_STATISTIC(Average)
    XS_CHART_STATISTIC(Minimum)
    XS_CHART_STATISTIC(Maximum)
    XS_CHART_STATISTIC(StdDev)
    XS_CHART_STATISTIC(PopnStdDev)
    XS_CHART_STATISTIC(Variance)
    XS_CHART_STATISTIC(PopnVariance)
    XS_CHART_STATISTIC(TotalVariance)
    XS_CHART_STATISTIC(SumOfSquares)
    XS_CHART_STATISTIC(Norm)
    XS_CHART_STATISTIC(GreatestCommonDivisor)
#undef XS_CHART_STATISTIC
    // Every value of the group again, all with the group's time stamp (an apply form only).
    void Copy(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow, int IndexHigh, TDateTime TimeStamp,
              int SourceDim, int TargetDim);

    // ---- IChartPanelListener: a changed source value recomputes; the rest is ignored.
    void PanelChange() override {}
    void ChartAdded(TCXCustomChart *) override {}
    void ChartDeleted(TCXCustomChart *) override {}
    void ChartChanged(TCXCustomChart *) override {}
    void ValueChanged(TCXCustomChart *Item, TCXChartValue *Value) override;
    void SelectionChanged(QObject *) override {}
    void VisibleChanged(QObject *) override {}

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // The apply form a function type stands for; nullptr for a custom function.
    static TApply ApplyFormOf(TCXChartFunctionType Type);

    bool FModified = true;
    bool FEnabled = true;
    double FPeriodValue = 0.1;
    TCXCustomChart *FSourceChart = nullptr;
    TCXChartFunctionPeriod FPeriod = TCXChartFunctionPeriod::cfpPercentage;
    TCXCustomChart *FTargetChart = nullptr;
    TCXChartFunctionEvent FChartFunction;
    TCXChartFunctionType FFunctionType = TCXChartFunctionType::cftSum;
    TCXChartFunctionEvent FOnCustomFunction;
    TXEventField FOnExecutingFunction;
    TXEventField FOnExecutedFunction;
    int FTargetDim = -1;
    int FSourceDim = -1;
    bool FCenterTimePeriod = true;

private:
    int ClampDim(int Value, const TCXCustomChart *Chart) const;
    void CheckCharts(const TCXCustomChart *Source, const TCXCustomChart *Target) const;
    // The grouping steps of DoFunction.
    void GroupByCount(double P);
    void GroupByTime(double Width, bool TimeRange);
    void GroupByCalendar();
    double GroupTimeStamp(int IndexLow, double IndexHigh) const;
    void Pass(int IndexLow, int IndexHigh, double TimeStamp);
    // The body of every apply form but Copy's.
    void Apply(TCompute Statistic, TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow, int IndexHigh,
               TDateTime TimeStamp, int SourceDim, int TargetDim);
    bool FComputing = false;
};
