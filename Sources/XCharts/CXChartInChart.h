#pragma once
// The chart-in-chart: a shape chart whose values each show a small chart of their own. A value is
// a box in axis units drawn in its shape style; its sub-chart (any chart of the engine) is drawn
// inside the box on two axes that the chart lends to all its sub-charts, and its label in a box of
// the same size beside it. Boxes smaller than LabelThreshold (both ways) drop the sub-chart's
// labels and axis labels; smaller than AxisThreshold, its axes.
//
// A value owns a sub-chart that has no component owner and frees it when it is replaced; one with
// an owner is only referenced and leaves the value when it is destroyed. The lent axes' settings
// change only while one value is drawn and are put back afterwards, their change events detached
// meanwhile.
//
// UI thread; no locks.
#include "CXShapeChart.h"
#include "GuardedPtr.h"

class TCXChartInChartValues;

class TCXChartInChartValue : public TCXShapeChartValue
{
    Q_OBJECT
    Q_PROPERTY(CXTypes::T2DTextAlignment TextBoxAlignment READ TextBoxAlignment WRITE SetTextBoxAlignment)
    Q_PROPERTY(CXChartTypes::TCXChartType SubChartType READ SubChartType WRITE SetSubChartType)
public:
    Q_INVOKABLE explicit TCXChartInChartValue(TCollection *Collection = nullptr);
    ~TCXChartInChartValue() override;

    TCXCustomChart *SubChart() const { return FSubChart; }
    void SetSubChart(TCXCustomChart *Value);
    TCXChartType SubChartType() const { return FSubChartType; }
    // A new ownerless chart of the registered class; ctCustom (or a type without a class) none.
    void SetSubChartType(TCXChartType Value);
    T2DTextAlignment TextBoxAlignment() const { return FTextBoxAlignment; }
    void SetTextBoxAlignment(T2DTextAlignment Value);
    void Assign(const TPersistent *Source) override;
    // The sub-chart is being destroyed elsewhere: let go without freeing it.
    void ForgetSubChart(const TCXCustomChart *Chart);

private:
    TCXCustomChart *OwnerChart() const;
    // Frees an ownerless sub-chart; tells nobody.
    void ReleaseSubChart();

    TGuardedPtr<TCXCustomChart> FSubChart;
    TCXChartType FSubChartType = TCXChartType::ctCustom;
    T2DTextAlignment FTextBoxAlignment = T2DTextAlignment::taBottomCenter;
};

class TCXChartInChartValues : public TCXShapeChartValues
{
    Q_OBJECT
public:
    explicit TCXChartInChartValues(TCXCustomChart *AOwner,
                                   TValueClass ValueClass = TCollection::ItemClassOf<TCXChartInChartValue>());

    TCXChartInChartValue *Items(int Index) const
    {
        return static_cast<TCXChartInChartValue *>(TCXChartValues::Items(Index));
    }
    TCXChartInChartValue *operator[](int Index) const { return Items(Index); }
    // ChartClass: a chart class, made without a component owner.
    TCXChartInChartValue *Add(TCXCustomChart *Chart, double X, const QString &Caption, TAlphaColor Color,
                              int ImageIndex);
    TCXChartInChartValue *Add(const QMetaObject *ChartClass, double X, const QString &Caption, TAlphaColor Color,
                              int ImageIndex);
    TCXChartInChartValue *Add(TCXCustomChart *Chart, double X, double Y, const QString &Caption, TAlphaColor Color,
                              int ImageIndex);
    TCXChartInChartValue *Add(const QMetaObject *ChartClass, double X, double Y, const QString &Caption,
                              TAlphaColor Color, int ImageIndex);
    TCXChartInChartValue *Add(TCXCustomChart *Chart, const TRectF &ARect, TCXShapeStyle Style,
                              const QString &Caption, TAlphaColor Color, int ImageIndex);
    TCXChartInChartValue *Add(const QMetaObject *ChartClass, const TRectF &ARect, TCXShapeStyle Style,
                              const QString &Caption, TAlphaColor Color, int ImageIndex);
    TCXChartInChartValue *Add() { return static_cast<TCXChartInChartValue *>(TCXShapeChartValues::Add()); }

private:
    static TCXCustomChart *NewChart(const QMetaObject *ChartClass);
    TCXChartInChartValue *WithChart(TCXShapeChartValue *Value, TCXCustomChart *Chart);
};

class TCXChartInChart : public TCXCustomShapeChart
{
    Q_OBJECT
    Q_PROPERTY(int AxisThreshold READ AxisThreshold WRITE SetAxisThreshold)
    Q_PROPERTY(int LabelThreshold READ LabelThreshold WRITE SetLabelThreshold)
    Q_PROPERTY(TChartAxis *SubChartHorizontalAxis READ SubChartHorizontalAxis WRITE SetSubChartHorizontalAxis)
    Q_PROPERTY(TChartAxis *SubChartVerticalAxis READ SubChartVerticalAxis WRITE SetSubChartVerticalAxis)
    Q_PROPERTY(TCXDefaultShape *DefaultShape READ DefaultShape WRITE SetDefaultShape)
public:
    // Sender, the lent axis about to be used, and whether the handler set it up itself.
    using TChartAxisUpdateEvent = std::function<void(QObject *Sender, TChartAxis *Axis, bool &Handled)>;

    Q_INVOKABLE explicit TCXChartInChart(TComponent *AOwner = nullptr);
    ~TCXChartInChart() override;

    static TCXChartType ClassChartType() { return TCXChartType::ctChartInChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void Assign(const TPersistent *Source) override;
    void CreatePreviewValues() override;
    void DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R) override;
    using TCXCustomShapeChart::DrawGlyph;

    int AxisThreshold() const { return FAxisThreshold; }
    // Negative stores 0.
    void SetAxisThreshold(int Value);
    int LabelThreshold() const { return FLabelThreshold; }
    void SetLabelThreshold(int Value);
    TChartAxis *SubChartHorizontalAxis() const { return FSubChartHorizontalAxis.get(); }
    void SetSubChartHorizontalAxis(const TChartAxis *Value) { FSubChartHorizontalAxis->Assign(Value); }
    TChartAxis *SubChartVerticalAxis() const { return FSubChartVerticalAxis.get(); }
    void SetSubChartVerticalAxis(const TChartAxis *Value) { FSubChartVerticalAxis->Assign(Value); }
    TCXChartInChartValues *Values() const { return static_cast<TCXChartInChartValues *>(TCXChart::Values()); }

    // Asks OnUpdateAxis; true when it set the axis up itself.
    virtual bool DoUpdateAxis(TChartAxis *Axis);

    TChartAxisUpdateEvent OnUpdateAxis;

protected:
    void DrawShape(TCanvas &Canvas, const TRectF &R, TCXShapeChartValue *Value) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    std::unique_ptr<TChartAxis> CreateSubChartAxis(TChartAxisLocation Location);
    void DrawSubChart(TCanvas &Canvas, const TRectF &R, TCXChartInChartValue *Value);

    std::unique_ptr<TChartAxis> FSubChartVerticalAxis, FSubChartHorizontalAxis;
    int FLabelThreshold = 100;
    int FAxisThreshold = 150;
};
