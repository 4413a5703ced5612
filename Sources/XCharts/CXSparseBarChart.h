#pragma once
// The sparse bar series: bars at their own X (a number or a date) instead of their index, with
// gaps where no value is. The values stay sorted by X; a bar is BarSizePct per cent of the
// smallest distance between neighbouring X wide, and the X axis leaves one bar width beyond the
// outermost bars. Values that all share one X count as a single value. Everything else is the
// bar chart's.
//
// UI thread; no locks.
#include "CXBarChart.h"

class TCXCustomSparseBarChart;

class TCXSparseBarChartValue : public TCXBarChartValue
{
    Q_OBJECT
    Q_PROPERTY(double X READ X WRITE SetX)
    Q_PROPERTY(double XAsDateTime READ XAsDateTime WRITE SetXAsDateTime STORED false)
    Q_PROPERTY(double YAsDateTime READ YAsDateTime WRITE SetYAsDateTime STORED false)
public:
    Q_INVOKABLE explicit TCXSparseBarChartValue(TCollection *Collection = nullptr);

    double X() const { return GetValue(0); }
    void SetX(double Value) { SetValue(0, Value); }
    double XAsDateTime() const { return GetAsDateTime(0); }
    void SetXAsDateTime(double Value) { SetAsDateTime(0, Value); }
    double YAsDateTime() const { return GetAsDateTime(1); }
    void SetYAsDateTime(double Value) { SetAsDateTime(1, Value); }
    // Without a collection the value reads and writes number 1.
    double GetDefaultValue() const override;
    void SetDefaultValue(double Value) override;
};

class TCXSparseBarChartValues : public TCXBarChartValues
{
    Q_OBJECT
    Q_PROPERTY(int SortByDimension READ SortByDimension WRITE SetSortByDimension)
    Q_PROPERTY(TXYSet DateTimeAxes READ DateTimeAxes WRITE SetDateTimeAxes)
public:
    explicit TCXSparseBarChartValues(TCXCustomChart *AOwner,
                                     TValueClass ValueClass = TCollection::ItemClassOf<TCXSparseBarChartValue>());

    TCXSparseBarChartValue *Items(int Index) const
    {
        return static_cast<TCXSparseBarChartValue *>(TCXBarChartValues::Items(Index));
    }
    TCXSparseBarChartValue *operator[](int Index) const { return Items(Index); }
    TCXSparseBarChartValue *FindItemID(int ID) const
    {
        return static_cast<TCXSparseBarChartValue *>(TCXBarChartValues::FindItemID(ID));
    }
    TCXSparseBarChartValue *Insert(int Index)
    {
        return static_cast<TCXSparseBarChartValue *>(TCXBarChartValues::Insert(Index));
    }
    TCXSparseBarChartValue *Add(double X, double Y, const QString &Caption, TAlphaColor Color = 0);
    // A bar of height Value one past the largest X.
    TCXSparseBarChartValue *Add(double Value, const QString &Caption, TAlphaColor Color = 0);
    TCXSparseBarChartValue *Add() { return Add(0, QString(), 0); }
    TCXCustomSparseBarChart *Owner() const;

    // The smallest positive distance between neighbouring values in each dimension (0 for a
    // single value, or values that all share one number).
    TCXChartValueTypeArray Diff() const;
    double Diff(int Dim) const;

    double GetAxisMaximum(int Dimension) const override;
    double GetAxisMinimum(int Dimension) const override;

protected:
    void UpdateMetaData() const override;
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;
    void DoValueChanged(TCXChartValue *Item, int Dimension) override;

    // Computed when asked after a change (values appended to up-to-date figures skip UpdateMetaData).
    mutable TCXChartValueTypeArray FDiff;
    mutable bool m_diffStale = true;
};

class TCXCustomSparseBarChart : public TCXCustomBarChart
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXCustomSparseBarChart(TComponent *AOwner = nullptr);

    static TCXChartType ClassChartType() { return TCXChartType::ctSparseBarChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void PrepareCanvas(TCanvas &Canvas, const TRectF &R) override;
    int CalcVisibleRange(const TChartAxis *Axis) override;
    QString GetAxisCaption(const TChartAxis *Axis, int &Index, double Value) const override;
    void CreatePreviewValues() override;
    TRectF GetValueRect(const TRectF &ChartRect, const TCXBarChartValue *Value, const TCXCustomChart *GroupPrevious,
                        double HalfWidth, double Origin, double Offset) const override;
    TCXSparseBarChartValues *Values() const { return static_cast<TCXSparseBarChartValues *>(TCXChart::Values()); }
};

class TCXSparseBarChart : public TCXCustomSparseBarChart
{
    Q_OBJECT
    Q_PROPERTY(int BarSizePct READ BarSizePct WRITE SetBarSizePct)
    Q_PROPERTY(CXChartTypes::TBarChartStyle BarStyle READ BarStyle WRITE SetBarStyle)
    Q_PROPERTY(CXChartTypes::TBarOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(bool UseOrigin READ UseOrigin WRITE SetUseOrigin)
public:
    Q_INVOKABLE explicit TCXSparseBarChart(TComponent *AOwner = nullptr) : TCXCustomSparseBarChart(AOwner) {}
};
