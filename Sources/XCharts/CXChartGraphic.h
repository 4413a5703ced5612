#pragma once
// The drawing parts of a chart panel that are not controls (axes, grids, labels, legend,
// layers, header, shadow) share TCXChartGraphic: visibility, opacity, a change event for the
// owner, and the drawing protocol BeforeDraw -> DrawContent -> AfterDraw. The listener list
// through which a panel and its charts report changes lives here too.
//
// Each part owns the brushes, pens and fonts it makes; the owner (panel, axis, legend) owns the
// part. UI thread; no locks.
#include "CXChartConsts.h"
#include "CXGenericsCollections.h"
#include "Canvas.h"
#include <functional>
#include <memory>

class TCXCustomChart;
class TCXChartValue;
class TChartAxis;

class TCXChartGraphic : public TPersistent
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    using TDrawEvent = std::function<void(QObject *Sender, TCanvas &Canvas, const TRectF &R)>;
    using TDrawingEvent = std::function<void(QObject *Sender, TCanvas &Canvas, const TRectF &R, bool &DoDraw)>;

    explicit TCXChartGraphic(QObject *Owner = nullptr);
    ~TCXChartGraphic() override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    float Opacity() const { return FOpacity; }
    void SetOpacity(double Value);

    // Paints the part into R: BeforeDraw decides, DrawContent paints, AfterDraw raises OnDraw.
    // Visibility is the caller's business.
    virtual void Draw(TCanvas &Canvas, const TRectF &R);
    virtual void Draw(TCanvas &Canvas, const TRectF &R, TChartAxis *VertAxis, TChartAxis *HorizAxis);

    // Visible and Opacity from another part; other sources raise the assignment error.
    void Assign(const TPersistent *Source) override;
    // A new part of the same class (made by its invokable constructor), assigned from this one.
    std::unique_ptr<TCXChartGraphic> Clone() const;

    // The bitmap unscaled at (Left, Top), (Left + W, Top)..., as long as the tile starts in R.
    void TiledDraw(TCanvas &Canvas, const TRectF &R, const TBitmap &Image, double Left, double Top) const;
    // The same with tiles of ImageWidth x ImageHeight, the bitmap stretched into each.
    void TiledDraw(TCanvas &Canvas, const TRectF &R, const TBitmap &Image, double ImageWidth, double ImageHeight,
                   double Left, double Top) const;
    void TiledDraw(TCanvas &Canvas, const TRectF &R, const TBitmap &Image, const TRectF &ImageRect) const;

    TNotifyEvent OnChange;
    TDrawingEvent OnDrawing;
    TDrawEvent OnDraw;

protected:
    virtual void DrawContent(TCanvas &Canvas, const TRectF &R) = 0;
    virtual void VisibleChanged() { DoChange(); }
    virtual void DoChange();
    virtual bool BeforeDraw(TCanvas &Canvas, const TRectF &R);
    virtual void AfterDraw(TCanvas &Canvas, const TRectF &R);
    virtual void ObjectChanged(QObject *Sender);
    // Connects a brush, pen or font's change to ObjectChanged.
    void HookObject(TPersistent *Object);

    bool FVisible = true;
    float FOpacity = 1;
};

// A part with a background brush and an outline pen.
class TCXChartGraphicArea : public TCXChartGraphic
{
    Q_OBJECT
public:
    explicit TCXChartGraphicArea(QObject *Owner = nullptr);
    ~TCXChartGraphicArea() override;

    TBrush *Brush() const { return FBrush.get(); }
    void SetBrush(const TBrush *Value) { FBrush->Assign(Value); }
    TStrokeBrush *Pen() const { return FPen.get(); }
    void SetPen(const TStrokeBrush *Value) { FPen->Assign(Value); }

    void Assign(const TPersistent *Source) override;

protected:
    void DrawContent(TCanvas &, const TRectF &) override {}
    // Sets the canvas fill from Brush and the stroke from Pen first.
    bool BeforeDraw(TCanvas &Canvas, const TRectF &R) override;

    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TStrokeBrush> FPen;
};

// Sets the canvas stroke from Pen: brush, thickness, cap, dash and join.
void ApplyStrokePen(TCanvas &Canvas, const TStrokeBrush *Pen);

// What a panel and its charts tell their listeners.
class IChartPanelListener
{
public:
    virtual ~IChartPanelListener() = default;
    virtual void PanelChange() = 0;
    virtual void ChartAdded(TCXCustomChart *Item) = 0;
    virtual void ChartDeleted(TCXCustomChart *Item) = 0;
    virtual void ChartChanged(TCXCustomChart *Item) = 0;
    virtual void ValueChanged(TCXCustomChart *Item, TCXChartValue *Value) = 0;
    virtual void SelectionChanged(QObject *Sender) = 0;
    virtual void VisibleChanged(QObject *Sender) = 0;
};

// The listeners of a panel or a chart, each held once, told in order. Between BeginUpdate and the
// matching EndUpdate nothing is told; the outermost EndUpdate tells PanelChange once instead.
// The list holds references: a listener removes itself before it goes.
class TChartPanelListeners : public TCXAssignList<IChartPanelListener *>
{
public:
    // The listener's index; a listener already listed is not added again.
    int Add(IChartPanelListener *Listener);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    void NotifyPanelChange();
    void NotifyChartAdded(TCXCustomChart *Chart);
    void NotifyChartDeleted(TCXCustomChart *Chart);
    void NotifyChartChanged(TCXCustomChart *Chart);
    void NotifyValueChanged(TCXCustomChart *Chart, TCXChartValue *Value);
    void NotifySelectionChanged(QObject *Sender);
    void NotifyVisibleChanged(QObject *Sender);

private:
    template <class F>
    void Each(F Call);
    int FUpdateCount = 0;
};
