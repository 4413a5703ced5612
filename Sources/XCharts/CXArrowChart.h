/*
 * Declares the arrow value, its collection and the series that draws them. The end point lives in
 * the same indexed number store as X and Y, at 2 and 3, so the inherited value handling carries it
 * too. The collection and the series mostly narrow inherited results to the arrow types with
 * unchecked casts, which hold only while the collection creates arrow values and the series owns
 * an arrow collection.
 */
#pragma once
// The arrow series: each value is an arrow in axis units from (X, Y) to (EndX, EndY), with an
// optional caption at its middle. The axes show both ends of every arrow, and every arrow is drawn
// whatever the zoomed window shows. aoDrawCaption in ArrowOptions and coLabelEachPoint in Options
// always agree: setting either sets the other.
//
// UI thread; no locks.
#include "CXCanvasHelper.h"
#include "CXLineChart.h"

class TCXArrowChartValue : public TCX2DChartValue
{
    Q_OBJECT
    Q_PROPERTY(double EndX READ EndX WRITE SetEndX)
    Q_PROPERTY(double EndY READ EndY WRITE SetEndY)
public:
    Q_INVOKABLE explicit TCXArrowChartValue(TCollection *Collection = nullptr);

    double EndX() const { return GetValue(2); }
    void SetEndX(double Value) { SetValue(2, Value); }
    double EndY() const { return GetValue(3); }
    void SetEndY(double Value) { SetValue(3, Value); }
};

class TCXArrowChartValues : public TCX2DChartValues
{
    Q_OBJECT
public:
    // A custom ValueClass must derive from TCXArrowChartValue, because the accessors below cast
    // every item to it.
    explicit TCXArrowChartValues(TCXCustomChart *AOwner,
                                 TValueClass ValueClass = TCollection::ItemClassOf<TCXArrowChartValue>());

    // These must match the indexes used by EndX() and EndY() of the value and by the range code in
    // the source file.
    int EndXDim() const { return 2; }
    int EndYDim() const { return 3; }
    TCXArrowChartValue *Items(int Index) const
    {
        return static_cast<TCXArrowChartValue *>(TCX2DChartValues::Items(Index));
    }
    TCXArrowChartValue *operator[](int Index) const { return Items(Index); }
    TCXArrowChartValue *FindItemID(int ID) const
    {
        return static_cast<TCXArrowChartValue *>(TCX2DChartValues::FindItemID(ID));
    }
    TCXArrowChartValue *Insert(int Index) { return static_cast<TCXArrowChartValue *>(TCX2DChartValues::Insert(Index)); }
    // Declaring any Add here hides all the inherited overloads, so the ones to keep are repeated
    // with the arrow type as result.
    TCXArrowChartValue *Add() { return static_cast<TCXArrowChartValue *>(TCX2DChartValues::Add()); }
    // An arrow from (largest X present, Number) to (0, 0).
    TCXArrowChartValue *Add(double Number, const QString &Caption, TAlphaColor Color = 0)
    {
        return static_cast<TCXArrowChartValue *>(TCX2DChartValues::Add(Number, Caption, Color));
    }
    // An arrow from (X, Y) to (0, 0).
    TCXArrowChartValue *Add(double X, double Y, const QString &Caption, TAlphaColor Color = 0)
    {
        return static_cast<TCXArrowChartValue *>(TCX2DChartValues::Add(X, Y, Caption, Color));
    }
    TCXArrowChartValue *Add(double StartX, double StartY, double EndX, double EndY, const QString &Caption,
                            TAlphaColor Color = 0);

protected:
    // For dimensions 0 and 1 these two consider both ends of the arrow, so the reported range can
    // exceed that of X or Y alone.
    double GetItemMaxValue(const TCXChartValue *Item, int Dim) const override;
    double GetItemMinValue(const TCXChartValue *Item, int Dim) const override;
    void UpdateItemMetaData(int Flags, const TCXChartValue *Item, int Dim) const override;
    double LargestX() const override;
};

class TCXArrowChart : public TCXChart
{
    Q_OBJECT
    Q_PROPERTY(TArrowOptions ArrowOptions READ ArrowOptions WRITE SetArrowOptions)
    Q_PROPERTY(double ArrowHeadSize READ ArrowHeadSize WRITE SetArrowHeadSize)
public:
    Q_INVOKABLE explicit TCXArrowChart(TComponent *AOwner = nullptr);

    static TCXChartType ClassChartType() { return TCXChartType::ctArrowChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void Assign(const TPersistent *Source) override;
    void PrepareCanvas(TCanvas &Canvas, const TRectF &R) override;
    // With a null Value this applies only the shared pen, brush and font; with a value it also
    // sets the color.
    void PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value) override;
    void SetOptions(const TChartOptions &Value) override;
    int CalcVisibleRange(const TChartAxis *Axis) override;
    void CreatePreviewValues() override;

    TArrowOptions ArrowOptions() const { return FArrowOptions; }
    virtual void SetArrowOptions(const TArrowOptions &Value);
    float ArrowHeadSize() const { return FArrowHeadSize; }
    void SetArrowHeadSize(double Value);
    TCXArrowChartValues *Values() const { return static_cast<TCXArrowChartValues *>(TCXChart::Values()); }

protected:
    // Called from PrepareCanvas for values that are visible with opacity above 0, and only once
    // both axes exist. An override must prepare the canvas for its value itself, as the previous
    // arrow's settings may still be in place.
    virtual void DrawArrowValue(TCanvas &Canvas, const TRectF &ChartRect, TCXArrowChartValue *Value);

private:
    void DrawArrowIn(TCanvas &Canvas, const TRectF &R, const TCXArrowChartValue *Value, TAlphaColor CaptionColor);

    // Change aoDrawCaption through a setter, as a direct write would leave coLabelEachPoint
    // behind.
    TArrowOptions FArrowOptions{TArrowOption::aoArrowAtEnd, TArrowOption::aoFillHead, TArrowOption::aoDrawCaption};
    // Kept as float although the setter takes a double, so a value read back may differ slightly
    // from the one set.
    float FArrowHeadSize = 5;
};
