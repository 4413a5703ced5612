#pragma once
// Scroll boxes: a styled control whose children live on a content layer that moves when the box
// scrolls. A control added to the box joins the content layer (so a child of a scroll box finds
// the box as its parent's parent); the style, the content layer and the scroll bars are the box's
// own, not stored parts. The content bounds (what can be scrolled to) are the union of the
// content's visible children unless DoCalcContentBounds or OnCalcContentBounds say otherwise;
// ViewportPosition is the content point shown at the top-left of the box.
#include "StyledControl.h"

class TCustomScrollBox;

// The layer that holds a scroll box's children. It is as large as the box's viewport, so that
// aligned children fill the box, and is moved by minus the viewport position.
class TScrollContent : public TControl
{
    Q_OBJECT
public:
    explicit TScrollContent(TCustomScrollBox *Box);
    TCustomScrollBox *ScrollBox() const { return m_box; }

protected:
    void DoAddObject(TFmxObject *AObject) override;
    void DoRemoveObject(TFmxObject *AObject) override;
    void DoRealign() override;

private:
    TCustomScrollBox *m_box;
};

class TScrollBar : public TControl
{
    Q_OBJECT
    Q_PROPERTY(UiTypes::TOrientation Orientation READ BarOrientation WRITE SetBarOrientation)
    Q_PROPERTY(double Min READ Min WRITE SetMin)
    Q_PROPERTY(double Max READ Max WRITE SetMax)
    Q_PROPERTY(double ViewportSize READ ViewportSize WRITE SetViewportSize)
    Q_PROPERTY(double Value READ Value WRITE SetValue)
public:
    // A horizontal bar (as a stream makes it; Orientation follows).
    explicit TScrollBar(TComponent *AOwner = nullptr) : TScrollBar(Qt::Horizontal, AOwner) {}
    explicit TScrollBar(Qt::Orientation Orientation, TComponent *AOwner = nullptr);

    Qt::Orientation Orientation() const { return m_orientation; }
    TOrientation BarOrientation() const
    {
        return m_orientation == Qt::Horizontal ? TOrientation::Horizontal : TOrientation::Vertical;
    }
    // A new orientation swaps width and height.
    void SetBarOrientation(TOrientation Value);
    double Min() const { return m_min; }
    double Max() const { return m_max; }
    // The part of Max - Min that shows at once (the thumb's share of the track).
    double ViewportSize() const { return m_viewport; }
    void SetRange(double AMin, double AMax, double AViewportSize);
    void SetMin(double Value) { SetRange(Value, std::max(Value, m_max), m_viewport); }
    void SetMax(double Value) { SetRange(std::min(m_min, Value), Value, m_viewport); }
    void SetViewportSize(double Value) { SetRange(m_min, m_max, Value); }
    double Value() const { return m_value; }
    // Clamped to Min .. Max - ViewportSize.
    void SetValue(double Value);
    // The thumb in local coordinates.
    TRectF ThumbRect() const;

    std::function<void(TScrollBar *Sender)> OnChange;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y) override;
    void MouseMove(TShiftState Shift, double X, double Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y) override;

private:
    double Along(double X, double Y) const { return m_orientation == Qt::Horizontal ? X : Y; }
    double TrackLength() const;
    Qt::Orientation m_orientation;
    double m_min = 0, m_max = 0, m_viewport = 0, m_value = 0;
    double m_dragFrom = -1, m_dragValue = 0;
};

class TCustomScrollBox : public TStyledControl
{
    Q_OBJECT
    Q_PROPERTY(bool ShowScrollBars READ ShowScrollBars WRITE SetShowScrollBars)
    Q_PROPERTY(bool DisableMouseWheel READ DisableMouseWheel WRITE SetDisableMouseWheel)
public:
    explicit TCustomScrollBox(TComponent *AOwner = nullptr);
    ~TCustomScrollBox() override;

    TScrollContent *Content() const { return m_content; }
    TScrollBar *HScrollBar() const { return m_hbar; }
    TScrollBar *VScrollBar() const { return m_vbar; }
    // The controls on the content layer.
    int ContentCount() const;
    TControl *ContentControls(int Index) const;

    bool ShowScrollBars() const { return m_showScrollBars; }
    void SetShowScrollBars(bool Value);
    bool DisableMouseWheel() const { return m_disableMouseWheel; }
    void SetDisableMouseWheel(bool Value) { m_disableMouseWheel = Value; }

    TRectF ContentBounds() const { return m_contentBounds; }
    // The box less the scroll bars that show.
    TSizeF ViewportSize() const;
    TPointF ViewportPosition() const { return m_viewportPosition; }
    // Clamped to the content bounds.
    void SetViewportPosition(const TPointF &Value);
    void ScrollBy(double DX, double DY);
    // Shows the rectangle R of the content (content coordinates) with as little scrolling as
    // it takes.
    void ScrollToRect(const TRectF &R);
    // Works out the content bounds and the scroll range again; inside BeginUpdate and EndUpdate
    // once, when the outermost update ends.
    void RealignContent();

    // Scrolling by dragging (off by default): a left drag that starts on the box or on a control
    // in it, at a point DragScrollAt accepts, moves the content with the pointer, step by step,
    // while the pointer stays over accepted points. The input router drives it.
    bool DragScroll() const { return m_dragScroll; }
    void SetDragScroll(bool Value) { m_dragScroll = Value; }
    // P in absolute coordinates; the default accepts every point of the viewport.
    virtual bool DragScrollAt(const TPointF &P);

    std::function<void(TFmxObject *Sender, TRectF &ContentBounds)> OnCalcContentBounds;
    std::function<void(TFmxObject *Sender, const TPointF &OldPosition, const TPointF &NewPosition)>
        OnViewportPositionChange;

protected:
    // The content bounds before OnCalcContentBounds: the union of the visible content children's
    // bounds and the viewport, from (0, 0).
    virtual TRectF DoCalcContentBounds();
    // Whether AObject, added to the box, moves on to the content layer.
    virtual bool IsAddToContent(TFmxObject *AObject) const;
    // The content layer's size for a viewport size (a vertical box keeps the viewport's width).
    virtual TSizeF ContentLayerSize(const TSizeF &Viewport) const { return Viewport; }
    void DoAddObject(TFmxObject *AObject) override;
    void Resize() override;
    void MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled) override;
    void UpdatesEnded() override;

private:
    friend class TScrollContent;
    void PlaceContent();
    void UpdateBars();

    TScrollContent *m_content;
    TScrollBar *m_hbar;
    TScrollBar *m_vbar;
    TRectF m_contentBounds;
    TPointF m_viewportPosition;
    bool m_showScrollBars = true;
    bool m_disableMouseWheel = false;
    bool m_inRealign = false;
    bool m_contentPending = false;
    bool m_dragScroll = false;
};

class TScrollBox : public TCustomScrollBox
{
    Q_OBJECT
public:
    explicit TScrollBox(TComponent *AOwner = nullptr) : TCustomScrollBox(AOwner) {}
};

// Scrolls up and down only: the content is as wide as the viewport.
class TVertScrollBox : public TCustomScrollBox
{
    Q_OBJECT
public:
    explicit TVertScrollBox(TComponent *AOwner = nullptr) : TCustomScrollBox(AOwner) {}

protected:
    TRectF DoCalcContentBounds() override;
};

// A scroll box with a frame: its style's "background" is a filled and outlined rectangle.
class TFramedScrollBox : public TCustomScrollBox
{
    Q_OBJECT
public:
    explicit TFramedScrollBox(TComponent *AOwner = nullptr) : TCustomScrollBox(AOwner) {}
};
