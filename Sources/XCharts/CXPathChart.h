#pragma once
// The path series: each value is a free shape from SVG path text, placed and scaled into its
// rectangle in axis units (X, Y, Width, Height) and drawn with its own brush, pen, font and
// aligned caption. A value keeps its shape as set (Data) and a working copy laid out for the
// pixel rectangle it was last drawn in (Current); the copy is laid out again only when the value
// changed or the chart's rectangle, axes or values did. Every value is drawn whatever the axis
// window shows. With poPreserveAspectRatio a shape keeps its proportions: one smaller than its
// rectangle keeps its size, centred, a larger one shrinks to fit.
//
// UI thread; no locks.
#include "CXLineChart.h"
#include "CXPathData.h"
#include "Font.h"

class TCXPathChartValues;

class TCXPathChartValue : public TCX2DChartValue
{
    Q_OBJECT
    Q_PROPERTY(CXTypes::T2DTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TBrush *Brush READ Brush WRITE SetBrush)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(TCXPathData *Data READ Data WRITE SetData)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
public:
    Q_INVOKABLE explicit TCXPathChartValue(TCollection *Collection = nullptr);
    ~TCXPathChartValue() override;

    T2DTextAlignment Alignment() const { return FAlignment; }
    void SetAlignment(T2DTextAlignment Value);
    TBrush *Brush() const { return FBrush.get(); }
    void SetBrush(const TBrush *Value) { FBrush->Assign(Value); }
    TStrokeBrush *Pen() const { return FPen.get(); }
    void SetPen(const TStrokeBrush *Value) { FPen->Assign(Value); }
    TFont *Font() const { return FFont.get(); }
    void SetFont(const TFont *Value) { FFont->Assign(Value); }
    TCXPathData *Data() const { return FData.get(); }
    void SetData(const TCXPathData *Value);
    double Width() const { return GetValue(2); }
    void SetWidth(double Value) { SetValue(2, Value); }
    double Height() const { return GetValue(3); }
    void SetHeight(double Value) { SetValue(3, Value); }

    // The working copy of the shape, laid out for the last rectangle.
    const TCXPathData *Current() const { return FCurrent.get(); }
    bool NeedPathUpdate() const { return FNeedPathUpdate; }
    // (X, Y) to (X + Width, Y + Height).
    TRectF ShapeRect() const;
    void SetShapeRect(const TRectF &Value);
    TCXPathChartValues *Collection() const;

    // Lays the working copy out for ARect (pixels). A shape without width or height stays at its
    // own coordinates.
    virtual void UpdatePath(const TRectF &ARect, bool PreserveAspectRatio);
    void SetColor(TAlphaColor Value) override;
    void Assign(const TPersistent *Source) override;

protected:
    virtual void ObjectChanged(QObject *Sender);
    void DoValueChanged(int Dimension) override;

    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TStrokeBrush> FPen;
    T2DTextAlignment FAlignment = T2DTextAlignment::taCentered;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TCXPathData> FCurrent;
    std::unique_ptr<TCXPathData> FData;
    bool FNeedPathUpdate = true;
};

class TCXPathChartValues : public TCX2DChartValues
{
    Q_OBJECT
public:
    explicit TCXPathChartValues(TCXCustomChart *AOwner,
                                TValueClass ValueClass = TCollection::ItemClassOf<TCXPathChartValue>());

    int WidthDim() const { return FWidthDim; }
    int HeightDim() const { return FHeightDim; }
    TCXPathChartValue *Items(int Index) const
    {
        return static_cast<TCXPathChartValue *>(TCX2DChartValues::Items(Index));
    }
    TCXPathChartValue *operator[](int Index) const { return Items(Index); }
    TCXPathChartValue *FindItemID(int ID) const
    {
        return static_cast<TCXPathChartValue *>(TCX2DChartValues::FindItemID(ID));
    }
    TCXPathChartValue *Insert(int Index) { return static_cast<TCXPathChartValue *>(TCX2DChartValues::Insert(Index)); }
    TCXPathChartValue *Add() { return static_cast<TCXPathChartValue *>(TCX2DChartValues::Add()); }
    // A shape placed where its own coordinates lie (its bounds).
    TCXPathChartValue *Add(const QString &Path, const QString &Caption, TAlphaColor Color = 0);
    // A shape laid into ARect (axis units).
    TCXPathChartValue *Add(const TRectF &ARect, const QString &Path, const QString &Caption, TAlphaColor Color = 0);

protected:
    // A new value's brush takes the colour the collection hands out.
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;
    double GetItemMaxValue(const TCXChartValue *Item, int Dim) const override;
    void UpdateItemMetaData(int Flags, const TCXChartValue *Item, int Dim) const override;

    int FWidthDim = 2;
    int FHeightDim = 3;
};

class TCXPathChart : public TCXChart
{
    Q_OBJECT
    Q_PROPERTY(TPathOptions PathOptions READ PathOptions WRITE SetPathOptions)
public:
    Q_INVOKABLE explicit TCXPathChart(TComponent *AOwner = nullptr);

    static TCXChartType ClassChartType() { return TCXChartType::ctPathChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void PrepareCanvas(TCanvas &Canvas, const TRectF &R) override;
    void PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value) override;
    int CalcVisibleRange(const TChartAxis *Axis) override;
    void CreatePreviewValues() override;
    void DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R) override;
    using TCXChart::DrawGlyph;
    // The caption inside the value's rectangle, wrapped, aligned by the value's Alignment.
    void DrawLabel(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R) override;
    using TCXChart::DrawLabel;

    TPathOptions PathOptions() const { return FPathOptions; }
    void SetPathOptions(const TPathOptions &Value);
    bool UpdatePaths() const { return FUpdatePaths; }
    void SetUpdatePaths(bool Value) { FUpdatePaths = Value; }
    TCXPathChartValues *Values() const { return static_cast<TCXPathChartValues *>(TCXChart::Values()); }
    // The value's rectangle in pixels: upright, but a negative Width keeps right left of left.
    TRectF GetValueRect(const TRectF &ChartRect, const TCXPathChartValue *Value) const;

protected:
    virtual void DrawValue(TCanvas &Canvas, const TRectF &ChartRect, TCXPathChartValue *Value);
    void Resize() override;

    bool FUpdatePaths = true;
    TPathOptions FPathOptions;
    TRectF FDrawnRect;
};
