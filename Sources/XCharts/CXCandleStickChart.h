#pragma once
// The candle-stick series: each value has an open, a close, a high, a low and an average at its X.
// The body spans open to close in the up shape when the value rises (Open < Close) and in the down
// shape otherwise; wicks, caps, open/close ticks and an average line follow the style. Placement,
// width, the painting loop, shadow and labels are the high-low-average chart's.
//
// UI thread; no locks.
#include "CXChartGraphic.h"
#include "CXHighLowAverageChart.h"

class TCXCandleStickChart;

class TCXCandleStickChartValue : public TCXHighLowAverageChartValue
{
    Q_OBJECT
    Q_PROPERTY(double Close READ Close WRITE SetClose)
    Q_PROPERTY(double Open READ Open WRITE SetOpen)
public:
    Q_INVOKABLE explicit TCXCandleStickChartValue(TCollection *Collection = nullptr);

    double Close() const { return GetValue(4); }
    // Widens High or Low to take it in.
    void SetClose(double Value);
    double Open() const { return GetValue(5); }
    void SetOpen(double Value);
    // Open below Close; equal counts as falling.
    bool Rising() const { return Open() < Close(); }
};

class TCXCandleStickChartValues : public TCXHighLowAverageChartValues
{
    Q_OBJECT
public:
    explicit TCXCandleStickChartValues(TCXCustomChart *AOwner,
                                       TValueClass ValueClass = TCollection::ItemClassOf<TCXCandleStickChartValue>());

    TCXCandleStickChartValue *Items(int Index) const
    {
        return static_cast<TCXCandleStickChartValue *>(TCXChartValues::Items(Index));
    }
    TCXCandleStickChartValue *operator[](int Index) const { return Items(Index); }
    // High and Low widen to take Open and Close in; the average is stored as given.
    TCXCandleStickChartValue *Add(double X, double Open, double Close, double High, double Low, double Average,
                                  const QString &Caption = QString(), TAlphaColor Color = 0);
    // The average halfway between the High and Low given.
    TCXCandleStickChartValue *Add(double X, double Open, double Close, double High, double Low,
                                  const QString &Caption = QString(), TAlphaColor Color = 0);
    // Opens at the last value's close (at Close itself in an empty list).
    TCXCandleStickChartValue *Add(double X, double Close, double High, double Low, const QString &Caption = QString(),
                                  TAlphaColor Color = 0);
    // One past the largest X, with High and Low at Close.
    TCXCandleStickChartValue *Add(double Close, const QString &Caption, TAlphaColor Color = 0);
    TCXCandleStickChartValue *Add() { return Add(0, QString(), 0); }
};

// The look of rising or falling bodies.
class TCXCandleStickGraphic : public TCXChartGraphicArea
{
    Q_OBJECT
    Q_PROPERTY(TBrush *Brush READ Brush WRITE SetBrush)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(CXChartTypes::TBarChartStyle Style READ Style WRITE SetStyle)
public:
    Q_INVOKABLE explicit TCXCandleStickGraphic(QObject *Owner = nullptr);

    TBarChartStyle Style() const { return FStyle; }
    void SetStyle(TBarChartStyle Value);
    void Assign(const TPersistent *Source) override;

private:
    TBarChartStyle FStyle = TBarChartStyle::bsRectangle;
};

class TCXCandleStickChart : public TCXHighLowAverageChart
{
    Q_OBJECT
    Q_PROPERTY(CXChartTypes::TCandleStickStyle Style READ CandleStyle WRITE SetCandleStyle)
    Q_PROPERTY(TCXCandleStickGraphic *UpShape READ UpShape WRITE SetUpShape)
    Q_PROPERTY(TCXCandleStickGraphic *DownShape READ DownShape WRITE SetDownShape)
    Q_PROPERTY(TChartOptions Options READ Options WRITE SetOptions)
public:
    Q_INVOKABLE explicit TCXCandleStickChart(TComponent *AOwner = nullptr);
    ~TCXCandleStickChart() override;

    static TCXChartType ClassChartType() { return TCXChartType::ctCandleStickChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void Assign(const TPersistent *Source) override;
    void CreatePreviewValues() override;
    void PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value) override;
    TBarChartStyle GetValueStyle(const TCXBarChartValue *Value) const override;
    TAlphaColor GetColor(const TCXChartValue *Value) const override;
    using TCXHighLowAverageChart::GetColor;
    void DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R) override;
    using TCXHighLowAverageChart::DrawGlyph;
    void DrawHighLowValue(TCanvas &Canvas, const TRectF &ARect, TCXHighLowAverageChartValue *Value,
                          bool IsShadow) override;

    TCandleStickStyle CandleStyle() const { return TCandleStickStyle(int(FStyle)); }
    void SetCandleStyle(TCandleStickStyle Value);
    TCXCandleStickGraphic *UpShape() const { return FUpShape.get(); }
    void SetUpShape(const TCXCandleStickGraphic *Value) { FUpShape->Assign(Value); }
    TCXCandleStickGraphic *DownShape() const { return FDownShape.get(); }
    void SetDownShape(const TCXCandleStickGraphic *Value) { FDownShape->Assign(Value); }
    TCXCandleStickChartValues *Values() const { return static_cast<TCXCandleStickChartValues *>(TCXChart::Values()); }

private:
    const TCXCandleStickGraphic *ShapeOf(const TCXChartValue *Value) const;

    std::unique_ptr<TCXCandleStickGraphic> FUpShape, FDownShape;
};
