#pragma once
// The high-low-average series: at its own X (a number or a date) each value spans a low to a high
// number with a mark at its average, drawn as a bar with average ticks beside it or as a line with
// an average cross line (caps optional). X placement and width are the sparse bar chart's; the
// values carry four numbers (X, Average, High, Low) whose setters keep Low <= Average <= High.
//
// TCXFMXHighLowAverageChartFunction fills such a chart (or a candle-stick chart, which derives
// from it) from any source chart: each period of the source becomes high, low, average and, for
// candle-sticks, close and open.
//
// UI thread; no locks.
#include "CXChartFunction.h"
#include "CXSparseBarChart.h"

class TCXHighLowAverageChart;

class TCXHighLowAverageChartValue : public TCXSparseBarChartValue
{
    Q_OBJECT
    Q_PROPERTY(double Average READ Average WRITE SetAverage)
    Q_PROPERTY(double High READ High WRITE SetHigh)
    Q_PROPERTY(double Low READ Low WRITE SetLow)
public:
    Q_INVOKABLE explicit TCXHighLowAverageChartValue(TCollection *Collection = nullptr);

    double Average() const { return GetValue(1); }
    // Widens High or Low to take the average in.
    void SetAverage(double Value);
    double High() const { return GetValue(2); }
    // Lowers Average and Low to a high below them.
    void SetHigh(double Value);
    double Low() const { return GetValue(3); }
    // Raises Average and High to a low above them.
    void SetLow(double Value);

protected:
    // Writes the numbers as one change of the value.
    void SetNumbers(const QList<QPair<int, double>> &Numbers);
    // Sizes the numbers when the value stands in no chart.
    void EnsureNumbers(int Count);
};

class TCXHighLowAverageChartValues : public TCXSparseBarChartValues
{
    Q_OBJECT
public:
    explicit TCXHighLowAverageChartValues(
        TCXCustomChart *AOwner, TValueClass ValueClass = TCollection::ItemClassOf<TCXHighLowAverageChartValue>());

    TCXHighLowAverageChartValue *Items(int Index) const
    {
        return static_cast<TCXHighLowAverageChartValue *>(TCXChartValues::Items(Index));
    }
    TCXHighLowAverageChartValue *operator[](int Index) const { return Items(Index); }
    TCXHighLowAverageChartValue *FindItemID(int ID) const
    {
        return static_cast<TCXHighLowAverageChartValue *>(TCXChartValues::FindItemID(ID));
    }
    // High and Low widen to take the average in.
    TCXHighLowAverageChartValue *Add(double X, double Average, double High, double Low,
                                     const QString &Caption = QString(), TAlphaColor Color = 0);
    // The average halfway between High and Low.
    TCXHighLowAverageChartValue *Add(double X, double High, double Low, const QString &Caption = QString(),
                                     TAlphaColor Color = 0);
    // One past the largest X, with High and Low at the average.
    TCXHighLowAverageChartValue *Add(double Average, const QString &Caption, TAlphaColor Color = 0);
    TCXHighLowAverageChartValue *Add() { return Add(0, QString(), 0); }
    TCXHighLowAverageChart *Owner() const;

    double GetAxisMaximum(int Dimension) const override;
    double GetAxisMinimum(int Dimension) const override;

protected:
    // Dimension 1 spans the highs and lows.
    double GetItemMaxValue(const TCXChartValue *Item, int Dim) const override;
    double GetItemMinValue(const TCXChartValue *Item, int Dim) const override;
    void UpdateItemMetaData(int Flags, const TCXChartValue *Item, int Dim) const override;
};

class TCXHighLowAverageChart : public TCXCustomSparseBarChart
{
    Q_OBJECT
    Q_PROPERTY(int AverageLinePct READ AverageLinePct WRITE SetAverageLinePct)
    Q_PROPERTY(CXChartTypes::THighLowAverageStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int BarSizePct READ BarSizePct WRITE SetBarSizePct)
    Q_PROPERTY(CXChartTypes::TBarOrientation Orientation READ Orientation WRITE SetOrientation)
public:
    Q_INVOKABLE explicit TCXHighLowAverageChart(TComponent *AOwner = nullptr);

    static TCXChartType ClassChartType() { return TCXChartType::ctHighLowAverageChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void Assign(const TPersistent *Source) override;
    bool UsesCaptionAxis(const TChartAxis *) const override { return false; }
    void CreatePreviewValues() override;
    void DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R) override;
    using TCXCustomSparseBarChart::DrawGlyph;
    // The category extent X -/+ half a bar, the value extent High to Low.
    TRectF GetValueRect(const TRectF &ChartRect, const TCXBarChartValue *Value, const TCXCustomChart *GroupPrevious,
                        double HalfWidth, double Origin, double Offset) const override;
    // The bar loop draws each value (and its shadow) as a high-low-average value.
    void DrawValueShape(TCanvas &Canvas, const TRectF &ARect, TCXBarChartValue *Value) override;

    int AverageLinePct() const { return FAverageLinePct; }
    // Shows at the next painting.
    void SetAverageLinePct(int Value) { FAverageLinePct = Value; }
    THighLowAverageStyle Style() const { return FStyle; }
    void SetStyle(THighLowAverageStyle Value);
    TCXHighLowAverageChartValues *Values() const
    {
        return static_cast<TCXHighLowAverageChartValues *>(TCXChart::Values());
    }

    // The average mark of one value in its rectangle, in the fill colour.
    virtual void DrawAverageMark(TCanvas &Canvas, const TRectF &ARect, const TCXHighLowAverageChartValue *Value,
                                 THighLowAverageStyle AStyle, bool IsShadow);
    // One value: its range and its average mark.
    virtual void DrawHighLowValue(TCanvas &Canvas, const TRectF &ARect, TCXHighLowAverageChartValue *Value,
                                  bool IsShadow);
    // The length of an average tick beside a bar ARect pixels wide (or high): at least 2.
    double AverageTickLength(double BarExtent) const;

protected:
    double LineOpacity(const TCXChartValue *Value) const { return Opacity() * Value->Opacity(); }

    THighLowAverageStyle FStyle = THighLowAverageStyle::hlaBar;
    int FAverageLinePct = 30;
};

class TCXFMXHighLowAverageChartFunction : public TCXFMXCustomChartFunction
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(CXChartTypes::TCXHiLoAvgChartFunctionType FunctionType READ HiLoFunctionType WRITE SetHiLoFunctionType)
    Q_PROPERTY(TCXChartFunctionEvent OnCustomFunction READ OnCustomFunction WRITE SetOnCustomFunction STORED false)
    Q_PROPERTY(TXLangEvent OnExecutingFunction READ OnExecutingFunction WRITE SetOnExecutingFunction STORED false)
    Q_PROPERTY(TXLangEvent OnExecutedFunction READ OnExecutedFunction WRITE SetOnExecutedFunction STORED false)
    Q_PROPERTY(double PeriodValue READ PeriodValue WRITE SetPeriodValue)
    Q_PROPERTY(CXChartTypes::TCXChartFunctionPeriod Period READ Period WRITE SetPeriod)
    Q_PROPERTY(TCXCustomChart *SourceChart READ SourceChart WRITE SetSourceChart)
    Q_PROPERTY(TCXHighLowAverageChart *TargetChart READ HiLoTargetChart WRITE SetHiLoTargetChart)
public:
    Q_INVOKABLE explicit TCXFMXHighLowAverageChartFunction(TComponent *AOwner = nullptr);

    TCXHiLoAvgChartFunctionType HiLoFunctionType() const { return FHiLoType; }
    void SetHiLoFunctionType(TCXHiLoAvgChartFunctionType Value);
    // Only high-low-average charts (and candle-stick charts) take the results.
    TCXHighLowAverageChart *HiLoTargetChart() const;
    void SetHiLoTargetChart(TCXHighLowAverageChart *Value) { SetTargetChart(Value); }

    void SetFunction() override;
    // A new target value from (X, High, Low[, Average[, Close[, Open]]]); fewer than three
    // entries add nothing.
    virtual void AddValue(TCXCustomChart *Chart, const TCXChartValueTypeArray &Values);
    using TCXFMXCustomChartFunction::AddValue;

    // (max, min, mean, last, first) of Data; empty for empty Data.
    static TCXChartValueTypeArray HighLowAverageOpenClose(const TCXChartValueTypeArray &Data);
    void HighLow(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow, int IndexHigh, TDateTime TimeStamp,
                 int SourceDim, int TargetDim);
    void HighLowAverage(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow, int IndexHigh,
                        TDateTime TimeStamp, int SourceDim, int TargetDim);
    void HighLowMedian(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow, int IndexHigh,
                       TDateTime TimeStamp, int SourceDim, int TargetDim);
    // Mean -/+ the sample deviation (0 for one value).
    void MeanStdDev(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow, int IndexHigh, TDateTime TimeStamp,
                    int SourceDim, int TargetDim);
    void HighLowAverageOpenClose(TCXCustomChart *Source, TCXCustomChart *Target, int IndexLow, int IndexHigh,
                                 TDateTime TimeStamp, int SourceDim, int TargetDim);

private:
    TCXHiLoAvgChartFunctionType FHiLoType = TCXHiLoAvgChartFunctionType::hlaHighLowAverageOpenClose;
};
