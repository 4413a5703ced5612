#pragma once
// The bar series and the base of the bar family: one bar per value at the category positions 0,
// 1, 2 ... (vertical columns by default, or horizontal bars), BarSizePct per cent of a category
// wide, from the base line (the vertical grid's origin, or 0) to the value. Charts of one Group
// with a GroupStyle pile up (gsStacked) or share each category by per cent (gsStacked100) and
// share one orientation; ungrouped bars of one panel are drawn over each other. Eleven styles: the
// plain shapes, a gradient bar and an arrow; a value may carry its own style, and an event may draw
// a value in place of the chart.
//
// UI thread; no locks.
#include "CXChart.h"
#include <functional>

class TCXCustomBarChart;
class TCXBarChartValue;

// Sender, the canvas, the value's rectangle (the handler may change it), the value, and whether
// the chart goes on to draw the value itself.
using TCXBarChartValueDrawEvent =
    std::function<void(QObject *Sender, TCanvas &Canvas, TRectF &ARect, TCXBarChartValue *Value, bool &DefaultDraw)>;

class TCXBarChartValue : public TCXChartValue
{
    Q_OBJECT
    Q_PROPERTY(bool ParentStyle READ ParentStyle WRITE SetParentStyle)
    Q_PROPERTY(CXChartTypes::TBarChartStyle Style READ Style WRITE SetStyle)
public:
    Q_INVOKABLE explicit TCXBarChartValue(TCollection *Collection = nullptr) : TCXChartValue(Collection) {}

    int ImageIndex() const { return FImageIndex; }
    // Anything below -1 is -1.
    void SetImageIndex(int Value);
    bool ParentStyle() const { return FParentStyle; }
    void SetParentStyle(bool Value);
    TBarChartStyle Style() const { return FStyle; }
    // A style of its own: ParentStyle goes off.
    void SetStyle(TBarChartStyle Value);
    void Assign(const TPersistent *Source) override;

protected:
    int FImageIndex = -1;
    bool FParentStyle = true;
    TBarChartStyle FStyle = TBarChartStyle::bsRectangle;
};

class TCXBarChartValues : public TCXChartValues
{
    Q_OBJECT
public:
    explicit TCXBarChartValues(TCXCustomChart *AOwner,
                               TValueClass ValueClass = TCollection::ItemClassOf<TCXBarChartValue>())
        : TCXChartValues(AOwner, ValueClass)
    {
    }

    TCXBarChartValue *Items(int Index) const { return static_cast<TCXBarChartValue *>(TCXChartValues::Items(Index)); }
    TCXBarChartValue *operator[](int Index) const { return Items(Index); }
    TCXBarChartValue *FindItemID(int ID) const
    {
        return static_cast<TCXBarChartValue *>(TCXChartValues::FindItemID(ID));
    }
    TCXBarChartValue *Insert(int Index) { return static_cast<TCXBarChartValue *>(TCXChartValues::Insert(Index)); }
    TCXBarChartValue *Add() { return static_cast<TCXBarChartValue *>(TCXChartValues::Add()); }
    TCXBarChartValue *Add(double Value, const QString &Caption = QString(), TAlphaColor Color = 0, int ImageIndex = -1);
    using TCXChartValues::Add;
    TCXCustomBarChart *Owner() const;
    // The figures are computed again (the base line or the orientation changed).
    void RangeChanged() const { FNeedMetaUpdate = true; }

    // Categories run from -0.5 to Count - 0.5; the value range always holds the base line.
    double GetAxisMaximum(int Dimension) const override;
    double GetAxisMinimum(int Dimension) const override;
};

class TCXCustomBarChart : public TCXChart
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCXCustomBarChart(TComponent *AOwner = nullptr);

    static TCXChartType ClassChartType() { return TCXChartType::ctBarChart; }
    TCXChartType GetChartType() const override { return ClassChartType(); }
    void Assign(const TPersistent *Source) override;
    void PrepareCanvas(TCanvas &Canvas, const TRectF &R) override;
    bool UsesCaptionAxis(const TChartAxis *Axis) const override;
    int CalcVisibleRange(const TChartAxis *Axis) override;
    void AxisChanged(TChartAxis *Axis) override;
    void CreatePreviewValues() override;
    void DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R) override;
    using TCXChart::DrawGlyph;
    QString GetAxisCaption(const TChartAxis *Axis, int &Index, double Value) const override;
    double GetAdjOffsetVertical() const override;
    // The axis dimension that carries the values: 1 for vertical bars, 0 for horizontal ones.
    int GetDimensionCount() const override { return int(FOrientation); }

    int BarSizePct() const { return FBarSizePct; }
    // Kept within 1..100.
    void SetBarSizePct(int Value);
    TBarChartStyle BarStyle() const { return FBarStyle; }
    void SetBarStyle(TBarChartStyle Value);
    TBarOrientation Orientation() const { return FOrientation; }
    // Also sets the orientation of the other bar charts of a stacked group.
    void SetOrientation(TBarOrientation Value);
    bool UseOrigin() const { return FUseOrigin; }
    void SetUseOrigin(bool Value);
    // The bar width in pixels at the last paint.
    float BarSize() const { return FBarSize; }
    TCXBarChartValues *Values() const { return static_cast<TCXBarChartValues *>(TCXChart::Values()); }
    bool IsVertical() const { return FOrientation == TBarOrientation::boVertical; }

    // The base line of the bars: the vertical grid's origin with UseOrigin, else 0; the first bar
    // chart of a stacked group decides for the group.
    double GetAdjOrigin() const;
    // The style a value is drawn in.
    virtual TBarChartStyle GetValueStyle(const TCXBarChartValue *Value) const;
    // The bar of one value in pixels, normalised. HalfWidth is half a bar in category units.
    virtual TRectF GetValueRect(const TRectF &ChartRect, const TCXBarChartValue *Value,
                                const TCXCustomChart *GroupPrevious, double HalfWidth, double Origin,
                                double Offset) const;
    // One value in ARect: the custom-draw event, then the value's style.
    virtual void DrawValueShape(TCanvas &Canvas, const TRectF &ARect, TCXBarChartValue *Value);

    TCXBarChartValueDrawEvent OnCustomDrawValue;

protected:
    TChartAxis *CategoryAxis() const { return IsVertical() ? HorizontalAxis() : VerticalAxis(); }
    TChartAxis *ValueAxis() const { return IsVertical() ? VerticalAxis() : HorizontalAxis(); }
    // The panel's previous chart of the group, when the chart stacks in a panel.
    const TCXCustomChart *GroupPrevious() const;
    bool ShadowShown() const;
    // A bar at Position on the category axis for the value V with Below stacked under it (of
    // Total, for a 100 % stack); no finite rectangle when a 100 % stack has nothing to share.
    TRectF BarRect(const TRectF &ChartRect, double Position, double V, double Below, double Total, double HalfWidth,
                   double Origin, double Offset) const;
    // Walks FirstIndex..LastIndex: scale, shadow, the value's shape and, when LabelByValue, the
    // label drawn through the value (at its opacity), else through its text at full opacity.
    void PaintBars(TCanvas &Canvas, const TRectF &ChartRect, double HalfWidth, bool LabelByValue);

    int FBarSizePct = 70;
    TBarChartStyle FBarStyle = TBarChartStyle::bsRectangle;
    TBarOrientation FOrientation = TBarOrientation::boVertical;
    float FBarSize = 0;
    bool FUseOrigin = true;
};

class TCXBarChart : public TCXCustomBarChart
{
    Q_OBJECT
    Q_PROPERTY(int BarSizePct READ BarSizePct WRITE SetBarSizePct)
    Q_PROPERTY(CXChartTypes::TBarChartStyle BarStyle READ BarStyle WRITE SetBarStyle)
    Q_PROPERTY(CXChartTypes::TBarOrientation Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(bool UseOrigin READ UseOrigin WRITE SetUseOrigin)
public:
    Q_INVOKABLE explicit TCXBarChart(TComponent *AOwner = nullptr) : TCXCustomBarChart(AOwner) {}
};
