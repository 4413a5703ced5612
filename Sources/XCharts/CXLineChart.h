#pragma once
// The x/y value family most series share (TCX2DChartValue in TCX2DChartValues: dimension 0 is
// X, dimension 1 is Y and the default), and the line series built on it: TCXCustomLineChart
// draws its values as joined lines, stair steps, smooth curves or areas filled down to a
// baseline; TCXLineChart and TCXAreaChart are its published faces.
//
// A line keeps its values ordered by X and draws only those in the horizontal axis's window.
// Runs of segments with one opaque colour and a solid round pen are stroked as one polyline,
// which paints the same picture as segment by segment at a fraction of the cost.
//
// UI thread; no locks.
#include "CXChart.h"

class TCX2DChartValues;

class TCX2DChartValue : public TCXChartValue
{
    Q_OBJECT
    Q_PROPERTY(double X READ X WRITE SetX)
    Q_PROPERTY(double Y READ Y WRITE SetY)
public:
    Q_INVOKABLE explicit TCX2DChartValue(TCollection *Collection = nullptr);

    double X() const { return GetValue(0); }
    void SetX(double Value) { SetValue(0, Value); }
    double Y() const { return GetValue(1); }
    void SetY(double Value) { SetValue(1, Value); }
    TCX2DChartValues *Collection() const;
    // Without a collection the value reads and writes Y.
    double GetDefaultValue() const override;
    void SetDefaultValue(double Value) override;
};

class TCX2DChartValues : public TCXChartValues
{
    Q_OBJECT
    Q_PROPERTY(int SortByDimension READ SortByDimension WRITE SetSortByDimension)
    Q_PROPERTY(TXYSet DateTimeAxes READ DateTimeAxes WRITE SetDateTimeAxes)
public:
    explicit TCX2DChartValues(TCXCustomChart *AOwner,
                              TValueClass ValueClass = TCollection::ItemClassOf<TCX2DChartValue>());

    int XDim() const { return FXDim; }
    int YDim() const { return FYDim; }

    TCX2DChartValue *Items(int Index) const { return static_cast<TCX2DChartValue *>(TCXChartValues::Items(Index)); }
    TCX2DChartValue *operator[](int Index) const { return Items(Index); }
    TCX2DChartValue *FindItemID(int ID) const { return static_cast<TCX2DChartValue *>(TCXChartValues::FindItemID(ID)); }
    TCX2DChartValue *Insert(int Index) { return static_cast<TCX2DChartValue *>(TCXChartValues::Insert(Index)); }
    // A value at (X, Y); a colour of 0 keeps the colour the collection hands out.
    TCX2DChartValue *Add(double X, double Y, const QString &Caption = QString(), TAlphaColor Color = 0);
    // A value of height Value at the largest X present (0 in an empty collection).
    TCX2DChartValue *Add(double Value, const QString &Caption, TAlphaColor Color = 0);
    TCX2DChartValue *Add() { return Add(0, QString(), 0); }
    using TCXChartValues::Add;

protected:
    // The largest X the values hold, as a new value placed by height alone takes it.
    virtual double LargestX() const { return GetMaxValue(FXDim); }

    int FXDim = 0;
    int FYDim = 1;
};

class TCXLineChartPen : public TStrokeBrush
{
    Q_OBJECT
public:
    using TStrokeBrush::TStrokeBrush;
};

class TCXCustomLineChart : public TCXChart
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXCustomLineChart(TComponent *AOwner = nullptr);

    static TCXChartType ClassChartType() { return TCXChartType::ctLineChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void Assign(const TPersistent *Source) override;
    void PrepareCanvas(TCanvas &Canvas, const TRectF &R) override;
    void SetOptions(const TChartOptions &Value) override;
    void CreatePreviewValues() override;

    TLineChartStyle LineStyle() const { return FLineStyle; }
    void SetLineStyle(TLineChartStyle Value);
    TBasicCharts LineChartElements() const { return FLineChartElements; }
    void SetLineChartElements(const TBasicCharts &Value);
    TCX2DChartValues *Values() const { return static_cast<TCX2DChartValues *>(TCXChart::Values()); }

    // The pixel of a value in R: its X on the horizontal axis, its Y (shifted by the vertical
    // offset) on the vertical one.
    TPointF ValuePoint(const TCXChartValue *Value, const TRectF &R) const;
    // The pixel row areas reach down (or up) to: the vertical grid's origin when it shows, else R's bottom.
    double Baseline(const TRectF &R) const;

    // Thins, in place, a polyline to be stroked on a raster: of each run of consecutive points in
    // one column (floor(ScaleX * x + OffsetX)) it keeps the first, the lowest, the highest and the
    // last, in their order. A pen at least a column wide covers such a run's column from its lowest
    // to its highest point either way; its edges move sideways by up to a column's width, so the
    // columns are narrow (the chart uses sixteenths of a pixel). Runs of four points or fewer are
    // kept whole.
    static void ThinToPixelColumns(TPolygon &Points, double ScaleX, double OffsetX);
    // Drops, in place, points of a polyline whose leaving moves it by at most Tolerance up or
    // down: a point goes when the chord that replaces it and its neighbours in its column
    // (floor(ScaleX * x + OffsetX)) passes within Tolerance of each of them. Only where x rises
    // from point to point, so that the line between the points kept stays within Tolerance of
    // the dropped ones' segments too; the first and the last point always stay.
    static void SimplifyWithinColumns(TPolygon &Points, double ScaleX, double OffsetX, double Tolerance);

protected:
    std::unique_ptr<TStrokeBrush> CreatePen() const override;

    virtual void GetChartPoints(TCanvasPoints &Points, const TRectF &ChartRect, int &FirstIdx, int &LastIdx) const;
    virtual void DrawAreaSegment(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &ChartRect,
                                 double &LastX, double &LastY, bool IsShadow);
    virtual void DrawCurve(TCanvas &Canvas, const TRectF &ChartRect, bool IsShadow);
    virtual TCanvasPoints GetSegmentPoints(const TPointF &P1, const TPointF &P2, const TRectF &ChartRect) const;
    virtual void DrawLines(TCanvas &Canvas, const TRectF &ChartRect, bool IsShadow);
    // Whether runs of plain segments may be stroked as one polyline with the canvas's stroke.
    virtual bool CanStrokeAsOne(const TCanvas &Canvas, bool IsShadow) const;

    void DrawLineSegment(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &ChartRect, double &LastX,
                         double &LastY, bool IsShadow);
    void DrawCurveSegment(TCanvas &Canvas, const TCXChartValue *Value, const TPointF &LabelPoint,
                          const TCanvasPoints &Points, bool IsShadow);
    void DrawValueLabel(TCanvas &Canvas, const TCXChartValue *Value, const TPointF &P);

    TLineChartStyle FLineStyle = TLineChartStyle::lsStraight;
    bool FCloseLine = false;
    TBasicCharts FLineChartElements;
    bool EnforceSingleOption = false;
};

class TCXLineChart : public TCXCustomLineChart
{
    Q_OBJECT
    Q_PROPERTY(CXChartTypes::TLineChartStyle LineStyle READ LineStyle WRITE SetLineStyle)
public:
    Q_INVOKABLE explicit TCXLineChart(TComponent *AOwner = nullptr);
    TAlphaColor GetColor() const override { return FPen->Color(); }
    using TCXCustomLineChart::GetColor;
    void SetColor(TAlphaColor Value) override;
};

class TCXAreaChart : public TCXCustomLineChart
{
    Q_OBJECT
    Q_PROPERTY(CXChartTypes::TLineChartStyle LineStyle READ LineStyle WRITE SetLineStyle)
public:
    Q_INVOKABLE explicit TCXAreaChart(TComponent *AOwner = nullptr);
    static TCXChartType ClassChartType() { return TCXChartType::ctAreaChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
};
