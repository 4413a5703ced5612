#pragma once
// Point series: a marker shape at every x/y value, optionally joined by the lines or areas of the
// line series; the scatter series fills a closed (by default smooth) outline through its values
// in the order they were added, under the markers. The marker's size is in pixels or, by
// default, in axis units, and the value range grows by half a marker each way so that the
// markers at the extremes show whole.
//
// UI thread; no locks.
#include "CXChartGraphic.h"
#include "CXLineChart.h"

class TCXCustomPointChart;
class TCXPointChartValue;

class TCXCustomChartPointInfo : public TCXChartGraphicArea
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXCustomChartPointInfo(QObject *Owner = nullptr);

    TCXCustomPointChart *Owner() const { return FOwner; }
    float Height() const { return FHeight; }
    void SetHeight(double Value);
    float Width() const { return FWidth; }
    void SetWidth(double Value);
    TCXShapeStyle Style() const { return FStyle; }
    void SetStyle(TCXShapeStyle Value);
    TCXShapeStyle DefaultStyle() const { return FDefaultStyle; }
    // The image style is refused.
    void SetDefaultStyle(TCXShapeStyle Value);

    void Assign(const TPersistent *Source) override;
    // The marker in R with the canvas's fill and stroke; an image style draws a plain rectangle.
    virtual void DrawMarker(TCanvas &Canvas, const TRectF &R, double Opacity);

protected:
    void DrawContent(TCanvas &Canvas, const TRectF &R) override { DrawMarker(Canvas, R, 1); }

    TCXCustomPointChart *FOwner = nullptr;
    float FHeight = 10;
    float FWidth = 10;
    TCXShapeStyle FStyle = TCXShapeStyle::ssRectangle;
    TCXShapeStyle FDefaultStyle = TCXShapeStyle::ssRectangle;
};

class TCXChartPointInfo : public TCXCustomChartPointInfo
{
    Q_OBJECT
    Q_PROPERTY(TBrush *Brush READ Brush WRITE SetBrush)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(CXTypes::TCXShapeStyle DefaultStyle READ DefaultStyle WRITE SetDefaultStyle)
    Q_PROPERTY(CXTypes::TCXShapeStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
public:
    Q_INVOKABLE explicit TCXChartPointInfo(QObject *Owner = nullptr) : TCXCustomChartPointInfo(Owner) {}
};

class TCX2DImageChartValue : public TCX2DChartValue
{
    Q_OBJECT
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
public:
    Q_INVOKABLE explicit TCX2DImageChartValue(TCollection *Collection = nullptr) : TCX2DChartValue(Collection) {}

    int ImageIndex() const { return FImageIndex; }
    // Anything below -1 is -1.
    void SetImageIndex(int Value);
    double XAsDateTime() const { return GetAsDateTime(0); }
    void SetXAsDateTime(double Value) { SetAsDateTime(0, Value); }
    double YAsDateTime() const { return GetAsDateTime(1); }
    void SetYAsDateTime(double Value) { SetAsDateTime(1, Value); }
    void Assign(const TPersistent *Source) override;

protected:
    int FImageIndex = -1;
};

class TCX2DImageChartValues : public TCX2DChartValues
{
    Q_OBJECT
public:
    explicit TCX2DImageChartValues(TCXCustomChart *AOwner,
                                   TValueClass ValueClass = TCollection::ItemClassOf<TCX2DImageChartValue>())
        : TCX2DChartValues(AOwner, ValueClass)
    {
    }
    TCX2DImageChartValue *Items(int Index) const
    {
        return static_cast<TCX2DImageChartValue *>(TCX2DChartValues::Items(Index));
    }
    TCX2DImageChartValue *operator[](int Index) const { return Items(Index); }
    TCX2DImageChartValue *Add(double X, double Y, const QString &Caption, TAlphaColor Color, int ImageIndex);
    TCX2DImageChartValue *Add(double Number, const QString &Caption, TAlphaColor Color, int ImageIndex);
    using TCX2DChartValues::Add;
};

class TCXPointChartValue : public TCX2DImageChartValue
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXPointChartValue(TCollection *Collection = nullptr) : TCX2DImageChartValue(Collection) {}
};

class TCXPointChartValues : public TCX2DImageChartValues
{
    Q_OBJECT
public:
    explicit TCXPointChartValues(TCXCustomChart *AOwner,
                                 TValueClass ValueClass = TCollection::ItemClassOf<TCXPointChartValue>())
        : TCX2DImageChartValues(AOwner, ValueClass)
    {
    }
    TCXPointChartValue *Items(int Index) const
    {
        return static_cast<TCXPointChartValue *>(TCX2DImageChartValues::Items(Index));
    }
    TCXPointChartValue *operator[](int Index) const { return Items(Index); }
    TCXPointChartValue *Add(double X, double Y, const QString &Caption, TAlphaColor Color, int ImageIndex)
    {
        return static_cast<TCXPointChartValue *>(TCX2DImageChartValues::Add(X, Y, Caption, Color, ImageIndex));
    }
    TCXPointChartValue *Add(double Number, const QString &Caption, TAlphaColor Color, int ImageIndex)
    {
        return static_cast<TCXPointChartValue *>(TCX2DImageChartValues::Add(Number, Caption, Color, ImageIndex));
    }
    TCXPointChartValue *Add() { return static_cast<TCXPointChartValue *>(TCX2DImageChartValues::Add()); }
    TCXCustomPointChart *Owner() const;
    // The figures are computed again (the markers' size changed).
    void RangeChanged() const { FNeedMetaUpdate = true; }

protected:
    // Half a marker on each side of X and Y (10 when no chart owns the values).
    virtual double HalfExtent(int Dim) const;
    double GetItemMaxValue(const TCXChartValue *Item, int Dim) const override;
    double GetItemMinValue(const TCXChartValue *Item, int Dim) const override;
    void UpdateItemMetaData(int Flags, const TCXChartValue *Item, int Dim) const override;
    double LargestX() const override;
};

class TCXCustomPointChart : public TCXCustomLineChart
{
    Q_OBJECT
public:
    using TCXPointChartValueDrawEvent = std::function<void(QObject *Sender, TCanvas &Canvas, const TRectF &R,
                                                           TCXPointChartValue *Value, bool &DefaultDraw)>;

    Q_INVOKABLE explicit TCXCustomPointChart(TComponent *AOwner = nullptr);
    ~TCXCustomPointChart() override;

    static TCXChartType ClassChartType() { return TCXChartType::ctPointChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void Assign(const TPersistent *Source) override;
    void PrepareCanvas(TCanvas &Canvas, const TRectF &R) override;
    TAlphaColor GetColor() const override { return FPointsInfo->Brush()->Color(); }
    using TCXCustomLineChart::GetColor;
    void SetColor(TAlphaColor Value) override;
    void PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value) override;
    void CreatePreviewValues() override;
    void DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R) override;
    using TCXCustomLineChart::DrawGlyph;

    TCXCustomChartPointInfo *PointsInfo() const { return FPointsInfo.get(); }
    void SetPointsInfo(const TCXCustomChartPointInfo *Value) { FPointsInfo->Assign(Value); }
    bool FixedSizePoints() const { return FFixedSizePoints; }
    void SetFixedSizePoints(bool Value);
    TCXPointChartValues *Values() const { return static_cast<TCXPointChartValues *>(TCXChart::Values()); }
    // Half the marker's width and height in pixels on R.
    TPointF HalfMarkerSize(const TRectF &R) const;

    TCXPointChartValueDrawEvent OnCustomDrawValue;

protected:
    // One marker with its shadow, the custom-draw event and its label.
    virtual void DrawPoint(TCanvas &Canvas, const TRectF &R, TCXPointChartValue *Value);
    // Installs the marker description (constructors of derived charts).
    void UsePointsInfo(std::unique_ptr<TCXCustomChartPointInfo> Info);
    // Runs the custom-draw event; true when the chart is to draw the value itself.
    bool DefaultDrawOf(TCanvas &Canvas, const TRectF &R, TCXPointChartValue *Value);
    bool ShadowShown() const;
    // Style in the panel's shadow colours, moved off R by the shadow's size.
    void DrawShadowShape(TCanvas &Canvas, const TRectF &R, TCXShapeStyle Style, double AOpacity);

    std::unique_ptr<TCXCustomChartPointInfo> FPointsInfo;
    bool FFixedSizePoints = false;
};

class TCXPointChart : public TCXCustomPointChart
{
    Q_OBJECT
    Q_PROPERTY(bool FixedSizePoints READ FixedSizePoints WRITE SetFixedSizePoints)
    Q_PROPERTY(TBasicCharts LineChartElements READ LineChartElements WRITE SetLineChartElements)
    Q_PROPERTY(TCXChartPointInfo *PointsInfo READ ChartPointInfo WRITE SetChartPointInfo)
    Q_PROPERTY(CXChartTypes::TLineChartStyle LineStyle READ LineStyle WRITE SetLineStyle)
public:
    Q_INVOKABLE explicit TCXPointChart(TComponent *AOwner = nullptr) : TCXCustomPointChart(AOwner) {}
    TCXChartPointInfo *ChartPointInfo() const { return static_cast<TCXChartPointInfo *>(FPointsInfo.get()); }
    void SetChartPointInfo(const TCXChartPointInfo *Value) { FPointsInfo->Assign(Value); }
};

class TCXScatterChart : public TCXCustomPointChart
{
    Q_OBJECT
    Q_PROPERTY(bool FixedSizePoints READ FixedSizePoints WRITE SetFixedSizePoints)
    Q_PROPERTY(TBasicCharts LineChartElements READ LineChartElements WRITE SetLineChartElements)
    Q_PROPERTY(TCXChartPointInfo *PointsInfo READ ChartPointInfo WRITE SetChartPointInfo)
    Q_PROPERTY(CXChartTypes::TLineChartStyle LineStyle READ LineStyle WRITE SetLineStyle)
public:
    Q_INVOKABLE explicit TCXScatterChart(TComponent *AOwner = nullptr);
    static TCXChartType ClassChartType() { return TCXChartType::ctScatterChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void CreatePreviewValues() override;
    TCXChartPointInfo *ChartPointInfo() const { return static_cast<TCXChartPointInfo *>(FPointsInfo.get()); }
    void SetChartPointInfo(const TCXChartPointInfo *Value) { FPointsInfo->Assign(Value); }

protected:
    void DrawLines(TCanvas &Canvas, const TRectF &ChartRect, bool IsShadow) override;
    virtual void DrawScatterArea(TCanvas &Canvas, const TRectF &ChartRect, bool IsShadow);
};
