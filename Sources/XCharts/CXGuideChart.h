#pragma once
// The guide series: each value is a horizontal line, a vertical line or both through its point
// (X, Y), across the whole plot, drawn in the pen (dash-dot by default) with an optional label
// just right of and above the point. Every value is drawn whatever the zoomed window shows.
//
// UI thread; no locks.
#include "CXLineChart.h"

class TCXGuideChartValue : public TCX2DChartValue
{
    Q_OBJECT
    Q_PROPERTY(TLineOrientations Orientation READ Orientation WRITE SetOrientation)
public:
    Q_INVOKABLE explicit TCXGuideChartValue(TCollection *Collection = nullptr) : TCX2DChartValue(Collection) {}

    TLineOrientations Orientation() const { return FOrientation; }
    void SetOrientation(const TLineOrientations &Value);
    double XAsDateTime() const { return GetAsDateTime(0); }
    void SetXAsDateTime(double Value) { SetAsDateTime(0, Value); }
    double YAsDateTime() const { return GetAsDateTime(1); }
    void SetYAsDateTime(double Value) { SetAsDateTime(1, Value); }
    void Assign(const TPersistent *Source) override;

protected:
    TLineOrientations FOrientation{TLineOrientation::lnHorizontal};
};

class TCXGuideChartValues : public TCX2DChartValues
{
    Q_OBJECT
public:
    explicit TCXGuideChartValues(TCXCustomChart *AOwner,
                                 TValueClass ValueClass = TCollection::ItemClassOf<TCXGuideChartValue>())
        : TCX2DChartValues(AOwner, ValueClass)
    {
    }
    TCXGuideChartValue *Items(int Index) const
    {
        return static_cast<TCXGuideChartValue *>(TCX2DChartValues::Items(Index));
    }
    TCXGuideChartValue *operator[](int Index) const { return Items(Index); }
    TCXGuideChartValue *Add() { return static_cast<TCXGuideChartValue *>(TCX2DChartValues::Add()); }
    // A guide at (largest X present, Number).
    TCXGuideChartValue *Add(double Number, const QString &Caption, TAlphaColor Color,
                            const TLineOrientations &Orientation);
    TCXGuideChartValue *Add(double X, double Y, const QString &Caption, TAlphaColor Color,
                            const TLineOrientations &Orientation);
};

class TCXGuideChartBrush : public TBrush
{
    Q_OBJECT
public:
    using TBrush::TBrush;
};

class TCXGuideChartPen : public TStrokeBrush
{
    Q_OBJECT
public:
    using TStrokeBrush::TStrokeBrush;
};

class TCXGuideChart : public TCXChart
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXGuideChart(TComponent *AOwner = nullptr);

    static TCXChartType ClassChartType() { return TCXChartType::ctGuideChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void PrepareCanvas(TCanvas &Canvas, const TRectF &R) override;
    int CalcVisibleRange(const TChartAxis *Axis) override;
    void CreatePreviewValues() override;
    TCXGuideChartValues *Values() const { return static_cast<TCXGuideChartValues *>(TCXChart::Values()); }

protected:
    std::unique_ptr<TBrush> CreateBrush() const override;
    std::unique_ptr<TStrokeBrush> CreatePen() const override;
    // One line across R through X (vertical) or Y (horizontal) in the canvas's stroke.
    virtual void DrawGuideLine(TCanvas &Canvas, const TRectF &R, double X, double Y, TLineOrientation Orientation,
                               double AOpacity);
};
