#pragma once
// The pie series: its values are the slices of a pie (or, with an inner radius, of a ring) that
// fills the chart rectangle, each sweeping its share of the absolute sum, 0 degrees pointing
// right and angles growing counter-clockwise. A slice may be exploded outwards along its
// bisector; labels stay where the unexploded slice has them. The axes play no part.
//
// UI thread; no locks.
#include "CXChart.h"
#include "Position.h"

class TCXPieChartValues;
class TCXPieChart;
class TCXPathData;

class TCXPieChartValue : public TCXChartValue
{
    Q_OBJECT
    Q_PROPERTY(double Explode READ Explode WRITE SetExplode)
public:
    Q_INVOKABLE explicit TCXPieChartValue(TCollection *Collection = nullptr) : TCXChartValue(Collection) {}

    float Explode() const { return FExplode; }
    void SetExplode(double Value);
    // Where the slice starts and ends: the sweeps of the values before it (hidden ones too) and
    // its own; both 0 outside a collection.
    virtual void GetDegrees(double &StartDegrees, double &EndDegrees) const;
    double StartDegrees() const;
    double EndDegrees() const;
    TCXPieChartValues *Collection() const;

protected:
    float FExplode = 0;
};

class TCXPieChartValues : public TCXChartValues
{
    Q_OBJECT
public:
    explicit TCXPieChartValues(TCXCustomChart *AOwner,
                               TValueClass ValueClass = TCollection::ItemClassOf<TCXPieChartValue>())
        : TCXChartValues(AOwner, ValueClass)
    {
    }
    TCXPieChartValue *Items(int Index) const { return static_cast<TCXPieChartValue *>(TCXChartValues::Items(Index)); }
    TCXPieChartValue *operator[](int Index) const { return Items(Index); }
    TCXPieChartValue *FindItemID(int ID) const
    {
        return static_cast<TCXPieChartValue *>(TCXChartValues::FindItemID(ID));
    }
    TCXPieChartValue *Insert(int Index) { return static_cast<TCXPieChartValue *>(TCXChartValues::Insert(Index)); }
    TCXPieChartValue *Add() { return static_cast<TCXPieChartValue *>(TCXChartValues::Add()); }
    TCXPieChartValue *Add(double Value, const QString &Caption = QString(), TAlphaColor Color = 0)
    {
        return static_cast<TCXPieChartValue *>(TCXChartValues::Add(Value, Caption, Color));
    }
    TCXPieChart *Owner() const;
};

class TCXPieChart : public TCXChart
{
    Q_OBJECT
    Q_PROPERTY(int Offset READ Offset WRITE SetOffset)
    Q_PROPERTY(double OuterRadius READ OuterRadius WRITE SetOuterRadius)
    Q_PROPERTY(TPosition *Origin READ Origin WRITE SetOrigin)
public:
    // The drawing choices of one pass over the slices.
    enum class TSlicePart { spValueColors, spSlice, spLabel };
    Q_ENUM(TSlicePart)
    using TSliceParts = TSet<TSlicePart, 64>;

    Q_INVOKABLE explicit TCXPieChart(TComponent *AOwner = nullptr);

    static TCXChartType ClassChartType() { return TCXChartType::ctPieChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void Assign(const TPersistent *Source) override;
    void PrepareCanvas(TCanvas &Canvas, const TRectF &R) override;
    void SetOptions(const TChartOptions &Value) override;
    void CreatePreviewValues() override;

    int Offset() const { return FOffset; }
    void SetOffset(int Value);
    float OuterRadius() const { return FOuterRadius; }
    void SetOuterRadius(double Value);
    float InnerRadius() const { return FInnerRadius; }
    TPosition *Origin() const { return FOrigin.get(); }
    void SetOrigin(const TPosition *Value) { FOrigin->Assign(Value); }
    TCXPieChartValues *Values() const { return static_cast<TCXPieChartValues *>(TCXChart::Values()); }

    // The outline of a value's slice in R (unexploded), as a new path the caller owns.
    virtual std::unique_ptr<TCXPathData> GetSlicePath(const TRectF &R, const TCXPieChartValue *Value) const;

protected:
    // Draws one slice when Parts asks for it; answers the slice's label point.
    virtual TPointF DrawSlice(TCanvas &Canvas, const TRectF &R, double StartAngle, double EndAngle,
                              const TCXPieChartValue *Value, const TSliceParts &Parts);
    virtual void DrawSlices(TCanvas &Canvas, const TRectF &R, const TSliceParts &Parts);
    virtual void GetRadii(const TCXPieChartValue *Value, float &InnerRadius, float &OuterRadius) const;
    TRectF OriginRect(const TRectF &R) const;

    int FOffset = 0;
    float FOuterRadius = 1;
    float FInnerRadius = 0;
    std::unique_ptr<TPosition> FOrigin;
};
