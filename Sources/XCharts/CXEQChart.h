#pragma once
// The equaliser series: one column per value at the category positions, built from Subdivisions
// separate segments between Min and Max (an LED ladder), lit up to the value and coloured from
// MinColor at the bottom towards MaxColor (or the value's colour); a one-pixel peak mark shows
// High, which rises with the value and falls back only through ResetHigh. eqSmooth draws one
// gradient column, eqValue only the segment holding the value. The value axis spans Min..Max.
// Max equal to Min draws nothing.
//
// UI thread; no locks.
#include "CXBarChart.h"
#include <functional>

class TCXEQChart;

class TCXEQChartValue : public TCXBarChartValue
{
    Q_OBJECT
    Q_PROPERTY(double High READ High WRITE SetHigh)
public:
    Q_INVOKABLE explicit TCXEQChartValue(TCollection *Collection = nullptr);

    double Value() const { return GetValue(0); }
    void SetValue(double Value) { TCXBarChartValue::SetValue(0, Value); }
    using TCXBarChartValue::SetValue;
    double High() const { return GetValue(1); }
    void SetHigh(double Value) { TCXBarChartValue::SetValue(1, Value); }
    // The peak falls back to the value.
    void ResetHigh() { SetHigh(Value()); }

protected:
    // The high is never below the value: a value above it raises it, a high below the value
    // lowers the value.
    void DoValueChanged(int Dimension) override;
};

class TCXEQChartValues : public TCXBarChartValues
{
    Q_OBJECT
public:
    explicit TCXEQChartValues(TCXCustomChart *AOwner,
                              TValueClass ValueClass = TCollection::ItemClassOf<TCXEQChartValue>());

    int ValueDim() const { return FValueDim; }
    int HighDim() const { return FHighDim; }
    TCXEQChartValue *Items(int Index) const { return static_cast<TCXEQChartValue *>(TCXBarChartValues::Items(Index)); }
    TCXEQChartValue *operator[](int Index) const { return Items(Index); }
    TCXEQChartValue *FindItemID(int ID) const
    {
        return static_cast<TCXEQChartValue *>(TCXBarChartValues::FindItemID(ID));
    }
    TCXEQChartValue *Insert(int Index) { return static_cast<TCXEQChartValue *>(TCXBarChartValues::Insert(Index)); }
    TCXEQChartValue *Add() { return Add(0, 0, QString(), 0); }
    // A value whose high is the value.
    TCXEQChartValue *Add(double Value, const QString &Caption, TAlphaColor Color = 0);
    // Taken as given.
    TCXEQChartValue *Add(double Value, double High, const QString &Caption, TAlphaColor Color = 0);
    TCXEQChart *Owner() const;
    // Every peak falls back to its value.
    void ResetHigh();

    double GetAxisMaximum(int Dimension) const override;
    double GetAxisMinimum(int Dimension) const override;

protected:
    int FHighDim = 1;
    int FValueDim = 0;
};

class TCXEQChart : public TCXCustomBarChart
{
    Q_OBJECT
    Q_PROPERTY(CXChartTypes::TEQChartStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Subdivisions READ Subdivisions WRITE SetSubdivisions)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(double Min READ Min WRITE SetMin)
    Q_PROPERTY(double Max READ Max WRITE SetMax)
    Q_PROPERTY(quint32 MinColor READ MinColor WRITE SetMinColor)
    Q_PROPERTY(quint32 MaxColor READ MaxColor WRITE SetMaxColor)
    Q_PROPERTY(TEQOptions EQOptions READ EQOptions WRITE SetEQOptions)
    Q_PROPERTY(int BarSizePct READ BarSizePct WRITE SetBarSizePct)
    Q_PROPERTY(CXChartTypes::TBarOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(bool UseOrigin READ UseOrigin WRITE SetUseOrigin)
public:
    // A number from 0 to Bound - 1; the preview draws its values with it.
    using TRandomSource = std::function<int(int Bound)>;

    Q_INVOKABLE explicit TCXEQChart(TComponent *AOwner = nullptr);

    static TCXChartType ClassChartType() { return TCXChartType::ctEQChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void Assign(const TPersistent *Source) override;
    void PrepareCanvas(TCanvas &Canvas, const TRectF &R) override;
    void PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value) override;
    void CreatePreviewValues() override;
    void DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R) override;
    using TCXCustomBarChart::DrawGlyph;

    TEQChartStyle Style() const { return FStyle; }
    void SetStyle(TEQChartStyle Value);
    int Subdivisions() const { return FSubdivisions; }
    // Below 1 is 1.
    void SetSubdivisions(int Value);
    // Per cent of a segment left dark above it; below 0 is 0.
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    double Min() const { return FMin; }
    // Max rises to a larger Min.
    void SetMin(double Value);
    double Max() const { return FMax; }
    // Min falls to a smaller Max.
    void SetMax(double Value);
    TAlphaColor MinColor() const { return FMinColor; }
    void SetMinColor(TAlphaColor Value);
    TAlphaColor MaxColor() const { return FMaxColor; }
    void SetMaxColor(TAlphaColor Value);
    TEQOptions EQOptions() const { return FEQOptions; }
    void SetEQOptions(const TEQOptions &Value);
    TCXEQChartValues *Values() const { return static_cast<TCXEQChartValues *>(TCXChart::Values()); }

    // One value by Style in ARect (the column); with segments, ARect ends as the last one drawn.
    void DrawEQValue(TCanvas &Canvas, TRectF &ARect, const TRectF &ChartRect, TCXEQChartValue *Value);

    // The preview's random numbers (the program's generator when empty).
    TRandomSource RandomSource;

protected:
    // The segments of one column: ARect gives the category extent and ends as the last segment.
    virtual void DrawSegments(TCanvas &Canvas, TRectF &ARect, const TRectF &ChartRect, double V, TAlphaColor Color,
                              float AOpacity);
    virtual void DrawHighMark(TCanvas &Canvas, TRectF ARect, const TRectF &ChartRect, double High);
    // The colour at High (or V) between MinColor and Stop.
    TAlphaColor ColorAt(double V, TAlphaColor Stop) const;

    TEQChartStyle FStyle = TEQChartStyle::eqNormal;
    int FSubdivisions = 20;
    int FSpacing = 10;
    double FMax = 100;
    double FMin = 0;
    TAlphaColor FMaxColor = 0xFF00FF00;
    TAlphaColor FMinColor = 0xFFFF0000;
    TEQOptions FEQOptions{TEQOption::eqoGradient, TEQOption::eqoDrawHigh};
};
