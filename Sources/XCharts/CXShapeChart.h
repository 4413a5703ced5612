/*
 * Declares the value, collection, default-shape and chart classes of a series whose points carry a
 * size as well as a position. Width and Height are kept in the value array as dimensions 2 and 3,
 * so they are read and written through GetValue and SetValue rather than fields. The collection
 * and the chart reach their elements through unchecked downcasts, which ties the classes together:
 * the collection has to be built with a TCXShapeChartValue class, and the chart's FPointsInfo has
 * to be a TCXDefaultShape. The Custom classes carry the behaviour; TCXDefaultShape and
 * TCXShapeChart publish it as Qt properties.
 */
#pragma once
// The shape series: each value is a rectangle in axis units (X, Y, Width, Height) drawn as a
// shape style with its own brush, pen, font and aligned caption. A new value starts as a copy of
// the chart's DefaultShape. The axes show every shape whole.
//
// UI thread; no locks.
#include "CXPointChart.h"
#include "Font.h"

class TCXShapeChart;
class TCXShapeChartValues;

class TCXShapeChartValue : public TCXPointChartValue
{
    Q_OBJECT
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(CXTypes::TCXShapeStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(TBrush *Brush READ Brush WRITE SetBrush)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(CXTypes::T2DTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
    Q_PROPERTY(double Radius READ Radius WRITE SetRadius STORED false)
public:
    // Q_INVOKABLE makes the constructor reachable through QMetaObject::newInstance, so a value can
    // be created from its class alone.
    Q_INVOKABLE explicit TCXShapeChartValue(TCollection *Collection = nullptr);
    ~TCXShapeChartValue() override;

    double Width() const { return GetValue(2); }
    void SetWidth(double Value) { SetValue(2, Value); }
    double Height() const { return GetValue(3); }
    void SetHeight(double Value) { SetValue(3, Value); }
    TCXShapeStyle Style() const { return FStyle; }
    void SetStyle(TCXShapeStyle Value);
    TBrush *Brush() const { return FBrush.get(); }
    // Assigns into the brush this value owns instead of taking over the pointer, so a pointer
    // obtained from Brush() stays valid and the caller keeps ownership of Value. SetPen and
    // SetFont work the same way.
    void SetBrush(const TBrush *Value) { FBrush->Assign(Value); }
    TStrokeBrush *Pen() const { return FPen.get(); }
    void SetPen(const TStrokeBrush *Value) { FPen->Assign(Value); }
    T2DTextAlignment Alignment() const { return FAlignment; }
    void SetAlignment(T2DTextAlignment Value);
    TFont *Font() const { return FFont.get(); }
    void SetFont(const TFont *Value) { FFont->Assign(Value); }
    // The length of the vector (Width, Height); writing scales both.
    double Radius() const;
    void SetRadius(double Value);

    void SetColor(TAlphaColor Value) override;
    void Assign(const TPersistent *Source) override;

protected:
    virtual void ObjectChanged();

    TCXShapeStyle FStyle = TCXShapeStyle::ssRectangle;
    // Owned by the value: the raw pointers handed out by Brush(), Pen() and Font() end with it and
    // must not be deleted by the caller.
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TStrokeBrush> FPen;
    T2DTextAlignment FAlignment = T2DTextAlignment::taCentered;
    std::unique_ptr<TFont> FFont;
};

class TCXShapeChartValues : public TCXPointChartValues
{
    Q_OBJECT
public:
    // A different ValueClass must derive from TCXShapeChartValue, because Items and the Add
    // overloads cast to it without a check.
    explicit TCXShapeChartValues(TCXCustomChart *AOwner,
                                 TValueClass ValueClass = TCollection::ItemClassOf<TCXShapeChartValue>());

    // These indexes must match the ones written out in TCXShapeChartValue::Width and Height;
    // change them together.
    int WidthDim() const { return 2; }
    int HeightDim() const { return 3; }
    TCXShapeChartValue *Items(int Index) const
    {
        // The qualified name is required: a plain Items(Index) would call this function again
        // without end.
        return static_cast<TCXShapeChartValue *>(TCXPointChartValues::Items(Index));
    }
    TCXShapeChartValue *operator[](int Index) const { return Items(Index); }
    // Declaring Add in this class hides the inherited overloads, so they are repeated here with
    // the result narrowed to the shape type.
    TCXShapeChartValue *Add() { return static_cast<TCXShapeChartValue *>(TCXPointChartValues::Add()); }
    TCXShapeChartValue *Add(double Number, const QString &Caption, TAlphaColor Color, int ImageIndex)
    {
        return static_cast<TCXShapeChartValue *>(TCXPointChartValues::Add(Number, Caption, Color, ImageIndex));
    }
    TCXShapeChartValue *Add(double X, double Y, const QString &Caption, TAlphaColor Color, int ImageIndex)
    {
        return static_cast<TCXShapeChartValue *>(TCXPointChartValues::Add(X, Y, Caption, Color, ImageIndex));
    }
    // A shape at ARect's top-left corner of ARect's size, in axis units.
    TCXShapeChartValue *Add(const TRectF &ARect, TCXShapeStyle Style, const QString &Caption, TAlphaColor Color,
                            int ImageIndex);

protected:
    // Zero for both position and size dimensions: a shape's extent is held in its own values 2 and
    // 3, not in a margin around a centre point.
    double HalfExtent(int) const override { return 0; }
    double GetItemMaxValue(const TCXChartValue *Item, int Dim) const override;
    double LargestX() const override;
};

class TCXCustomDefaultShape : public TCXCustomChartPointInfo
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXCustomDefaultShape(QObject *Owner = nullptr);
    ~TCXCustomDefaultShape() override;

    T2DTextAlignment Alignment() const { return FAlignment; }
    void SetAlignment(T2DTextAlignment Value);
    TFont *Font() const { return FFont.get(); }
    void SetFont(const TFont *Value) { FFont->Assign(Value); }

    // Sets a shape value's size, style, brush, pen, alignment and font from this default.
    void AssignTo(TCXShapeChartValue *Dest) const;
    void Assign(const TPersistent *Source) override;

protected:
    T2DTextAlignment FAlignment = T2DTextAlignment::taCentered;
    std::unique_ptr<TFont> FFont;
};

// Adds no state or behaviour, just the property list; the accessors not declared in
// TCXCustomDefaultShape come from TCXCustomChartPointInfo.
class TCXDefaultShape : public TCXCustomDefaultShape
{
    Q_OBJECT
    Q_PROPERTY(TBrush *Brush READ Brush WRITE SetBrush)
    Q_PROPERTY(TStrokeBrush *Pen READ Pen WRITE SetPen)
    Q_PROPERTY(CXTypes::TCXShapeStyle DefaultStyle READ DefaultStyle WRITE SetDefaultStyle)
    Q_PROPERTY(CXTypes::TCXShapeStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
    Q_PROPERTY(CXTypes::T2DTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)
public:
    Q_INVOKABLE explicit TCXDefaultShape(QObject *Owner = nullptr) : TCXCustomDefaultShape(Owner) {}
};

class TCXCustomShapeChart : public TCXCustomPointChart
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXCustomShapeChart(TComponent *AOwner = nullptr);

    // Gives the type without an instance. The virtual GetChartType forwards to this static
    // function, so a subclass with its own type has to override GetChartType too; redeclaring the
    // static one alone would not change it.
    static TCXChartType ClassChartType() { return TCXChartType::ctShapeChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void PrepareCanvas(TCanvas &Canvas, const TRectF &R) override;
    void PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value) override;
    void CreatePreviewValues() override;
    // Overriding one overload hides the other inherited ones, hence the using declaration that
    // follows; DrawLabel is handled alike.
    void DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R) override;
    using TCXCustomPointChart::DrawGlyph;
    // The caption inside the shape's rectangle, wrapped, aligned by the value's Alignment.
    void DrawLabel(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R) override;
    using TCXCustomPointChart::DrawLabel;

    // Unchecked cast: whatever replaces FPointsInfo must still be a TCXDefaultShape. The chart
    // keeps ownership.
    TCXDefaultShape *DefaultShape() const { return static_cast<TCXDefaultShape *>(FPointsInfo.get()); }
    // Assigns into the existing object, so the pointer returned by DefaultShape() does not change.
    void SetDefaultShape(const TCXDefaultShape *Value) { FPointsInfo->Assign(Value); }
    TCXShapeChartValues *Values() const { return static_cast<TCXShapeChartValues *>(TCXChart::Values()); }
    // The shape's pixel rectangle in R, its top the smaller row.
    TRectF GetShapeRect(const TRectF &R, const TCXShapeChartValue *Value) const;

protected:
    virtual void DrawShape(TCanvas &Canvas, const TRectF &R, TCXShapeChartValue *Value);
    virtual void ValuesNotify(TCXChartValue *Item, TCollectionNotification Action);
};

class TCXShapeChart : public TCXCustomShapeChart
{
    Q_OBJECT
    Q_PROPERTY(TCXDefaultShape *DefaultShape READ DefaultShape WRITE SetDefaultShape)
public:
    Q_INVOKABLE explicit TCXShapeChart(TComponent *AOwner = nullptr) : TCXCustomShapeChart(AOwner) {}
};
