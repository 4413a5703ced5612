/*
 * Implements a scrolling container: children sit on a content layer, and scrolling moves that
 * layer by minus the viewport position. Changes to the children, the box size or the bar setting
 * lead to RealignContent, which measures the content, shows or hides the bars and clamps the
 * position. Wheel, bars, ScrollBy and ScrollToRect all end in SetViewportPosition, which moves the
 * layer and passes the position back to the bars. The bars report through OnChange to the same
 * method, so the loop ends only because both sides return early when nothing changes.
 */
#include "ScrollBox.h"
#include "Exception.h"

namespace {
constexpr double BarThickness = 10;
// One notch of a mouse wheel (120) scrolls this far.
constexpr double WheelStep = 40;
} // namespace

// --- the content layer -------------------------------------------------------------------------

TScrollContent::TScrollContent(TCustomScrollBox *Box) : TControl(nullptr), m_box(Box)
{
    SetStored(false);
    SetHitTest(false);
    SetLocked(true);
}

void TScrollContent::DoAddObject(TFmxObject *AObject)
{
    TControl::DoAddObject(AObject);
    if (auto *c = qobject_cast<TControl *>(AObject)) {
        // Moving or resizing a child changes what can be scrolled to.
        connect(c->Position(), &TPosition::Changed, this, [this] { m_box->RealignContent(); });
        connect(c->Size(), &TControlSize::Changed, this, [this] { m_box->RealignContent(); });
        m_box->RealignContent();
    }
}

// Drops only the connections that lead to this layer, so other listeners of the child stay
// connected. Without this, a child moved elsewhere would go on realigning this box.
void TScrollContent::DoRemoveObject(TFmxObject *AObject)
{
    if (auto *c = qobject_cast<TControl *>(AObject)) {
        disconnect(c->Position(), nullptr, this, nullptr);
        disconnect(c->Size(), nullptr, this, nullptr);
    }
    TControl::DoRemoveObject(AObject);
    // During destruction the box's bars may already be going, so nothing is measured any more.
    if (!IsDestroying() && !m_box->IsDestroying())
        m_box->RealignContent();
}

// Realigning can move children, so the bounds are worked out again. When the box itself caused
// this by resizing the layer, its m_inRealign flag turns the call into a no-op.
void TScrollContent::DoRealign()
{
    TControl::DoRealign();
    m_box->RealignContent();
}

// --- scroll bars -------------------------------------------------------------------------------

TScrollBar::TScrollBar(Qt::Orientation Orientation, TComponent *AOwner) : TControl(AOwner), m_orientation(Orientation)
{
    if (Orientation == Qt::Horizontal)
        SetSize(100, BarThickness);
    else
        SetSize(BarThickness, 100);
}

// Only the shape and the axis change; range and value are kept. Both old sizes are read before
// SetSize runs, so the swap needs no temporary.
void TScrollBar::SetBarOrientation(TOrientation Value)
{
    const Qt::Orientation o = Value == TOrientation::Horizontal ? Qt::Horizontal : Qt::Vertical;
    if (o == m_orientation)
        return;
    m_orientation = o;
    SetSize(Height(), Width());
    Repaint();
}

// Order matters: the maximum is raised to the minimum first, so the viewport has a valid range to
// be clamped to, and then the value is clamped to both. With value 300, SetRange(0, 400, 200)
// brings the value down to 200 and fires OnChange.
void TScrollBar::SetRange(double AMin, double AMax, double AViewportSize)
{
    m_min = AMin;
    m_max = std::max(AMin, AMax);
    m_viewport = std::clamp(AViewportSize, 0.0, m_max - m_min);
    SetValue(m_value);
    Repaint();
}

// The value is stored before OnChange runs, so a handler reads the new one. An unchanged value
// returns early, which stops the box and the bar from calling each other without end.
void TScrollBar::SetValue(double Value)
{
    Value = std::clamp(Value, m_min, std::max(m_min, m_max - m_viewport));
    if (Value == m_value)
        return;
    m_value = Value;
    Repaint();
    if (OnChange)
        OnChange(this);
}

double TScrollBar::TrackLength() const
{
    return m_orientation == Qt::Horizontal ? Width() : Height();
}

// The length is the viewport's share of the track, but at least 12, or the whole track if that is
// shorter. Track 200, range 0 to 1000, viewport 250 and value 375 give a length of 50 at 150 * 375
// / 750 = 75. With an empty range the thumb fills the bar.
TRectF TScrollBar::ThumbRect() const
{
    const double range = m_max - m_min;
    const double track = TrackLength();
    if (range <= 0)
        return LocalRect();
    const double len = std::max(std::min(track, 12.0), track * m_viewport / range);
    const double free = range - m_viewport;
    const double at = free > 0 ? (track - len) * (m_value - m_min) / free : 0;
    return m_orientation == Qt::Horizontal ? TRectF(at, 0, len, Height()) : TRectF(0, at, Width(), len);
}

void TScrollBar::Paint()
{
    TCanvas *c = Canvas();
    TBrush track(TBrushKind::Solid, 0x30000000);
    TBrush thumb(TBrushKind::Solid, 0x90505050);
    c->FillRect(LocalRect(), 0, 0, AllCorners, AbsoluteOpacity(), TCornerType::Round, &track);
    const TRectF t = ThumbRect().adjusted(1, 1, -1, -1);
    // Half the shorter side makes the thumb's ends fully round.
    const double r = std::min(t.width(), t.height()) / 2;
    c->FillRect(t, r, r, AllCorners, AbsoluteOpacity(), TCornerType::Round, &thumb);
}

// A press beside the thumb moves by one viewport and starts no drag; a press on the thumb starts
// one.
void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::Left)
        return;
    const TRectF t = ThumbRect();
    const double p = Along(X, Y);
    const double start = Along(t.left(), t.top());
    const double end = Along(t.right(), t.bottom());
    if (p < start)
        SetValue(m_value - m_viewport); // a page towards the start
    else if (p > end)
        SetValue(m_value + m_viewport);
    else {
        // Position and value at the press are the fixed base of the drag. A press on the thumb is
        // never negative along the track, so -1 can mean that no drag is on.
        m_dragFrom = p;
        m_dragValue = m_value;
        Capture();
    }
}

// Each move is worked out from the press, not from the previous move, so a pointer that overshoots
// the end and returns finds the thumb under it again. With track 200, thumb 50, range 1000 and
// viewport 250, 30 units of movement scroll 30 * 750 / 150 = 150.
void TScrollBar::MouseMove(TShiftState Shift, double X, double Y)
{
    TControl::MouseMove(Shift, X, Y);
    if (m_dragFrom < 0)
        return;
    const double range = m_max - m_min;
    // Only the track left free by the thumb counts. It is zero when the thumb fills the bar, and
    // the division must then be skipped.
    const double track = TrackLength() - Along(ThumbRect().width(), ThumbRect().height());
    if (track > 0)
        SetValue(m_dragValue + (Along(X, Y) - m_dragFrom) * (range - m_viewport) / track);
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    m_dragFrom = -1;
    ReleaseCapture();
}

// --- the box -----------------------------------------------------------------------------------

TCustomScrollBox::TCustomScrollBox(TComponent *AOwner)
    : TStyledControl(AOwner),
      m_content(new TScrollContent(this)),
      m_hbar(new TScrollBar(Qt::Horizontal)),
      m_vbar(new TScrollBar(Qt::Vertical))
{
    SetClipChildren(true);
    SetSize(200, 200);
    for (TScrollBar *bar : {m_hbar, m_vbar}) {
        bar->SetStored(false);
        bar->SetVisible(false);
        bar->SetCanFocus(false);
    }
    // Each bar drives its own axis and passes the other one on unchanged.
    m_hbar->OnChange = [this](TScrollBar *b) { SetViewportPosition({b->Value(), m_viewportPosition.y()}); };
    m_vbar->OnChange = [this](TScrollBar *b) { SetViewportPosition({m_viewportPosition.x(), b->Value()}); };
    // All three members are set by now, so IsAddToContent recognises these objects and keeps them
    // on the box's own layer.
    AddObject(m_content);
    AddObject(m_hbar);
    AddObject(m_vbar);
    RealignContent();
}

// Destroying comes first so that the IsDestroying guards stop realigning while children go. The
// children are deleted here, while the box's members still exist, because the content layer
// reaches them through m_box.
TCustomScrollBox::~TCustomScrollBox()
{
    Destroying();
    ReleaseChildItems();
    DeleteChildren();
}

bool TCustomScrollBox::IsAddToContent(TFmxObject *AObject) const
{
    // Effects and other non-visual helpers decorate the box itself.
    return m_content && AObject != m_content && AObject != m_hbar && AObject != m_vbar &&
           AObject != ResourceControl() && qobject_cast<TControl *>(AObject);
}

void TCustomScrollBox::DoAddObject(TFmxObject *AObject)
{
    if (IsAddToContent(AObject)) {
        // Straight on to the content: the box's own layer never shows it, so its tree joins the
        // scene once (joining and leaving a scene costs a walk of every item of the tree).
        m_content->AddObject(AObject);
        return;
    }
    TStyledControl::DoAddObject(AObject);
    if (m_content && (AObject == ResourceControl())) {
        // The style stays beneath everything.
        AObject->SetIndex(0);
    }
}

int TCustomScrollBox::ContentCount() const
{
    return m_content->ControlsCount();
}

TControl *TCustomScrollBox::ContentControls(int Index) const
{
    return m_content->Controls(Index);
}

void TCustomScrollBox::SetShowScrollBars(bool Value)
{
    if (Value == m_showScrollBars)
        return;
    m_showScrollBars = Value;
    RealignContent();
}

// Depends on which bars are visible at the moment, so a result taken before UpdateBars may be out
// of date after it.
TSizeF TCustomScrollBox::ViewportSize() const
{
    return {std::max(0.0, Width() - (m_vbar->Visible() ? m_vbar->Width() : 0)),
            std::max(0.0, Height() - (m_hbar->Visible() ? m_hbar->Height() : 0))};
}

// Starting from the layer's own rectangle keeps the bounds from being smaller than the viewport. A
// visible child reaching to x = -50 moves the left edge to -50, so it can be scrolled to.
TRectF TCustomScrollBox::DoCalcContentBounds()
{
    TRectF r(QPointF(0, 0), ContentLayerSize(ViewportSize()));
    for (TFmxObject *o : m_content->ChildList())
        if (auto *c = qobject_cast<TControl *>(o); c && c->Visible())
            r = r.united(c->BoundsRect());
    return r;
}

TRectF TVertScrollBox::DoCalcContentBounds()
{
    TRectF r = TCustomScrollBox::DoCalcContentBounds();
    // setLeft keeps the right edge and so alters the width; setWidth must follow it. Children
    // sticking out sideways thus add nothing to scroll to.
    r.setLeft(0);
    r.setWidth(ViewportSize().width());
    return r;
}

// Sizing the layer and setting the bars below can lead back here, which m_inRealign cuts short.
// During an update the work is only noted in m_contentPending, and UpdatesEnded does it later.
void TCustomScrollBox::RealignContent()
{
    if (m_inRealign || IsDestroying() || !m_content || !m_hbar || !m_vbar)
        return;
    if (IsUpdating()) {
        m_contentPending = true;
        return;
    }
    m_contentPending = false;
    m_inRealign = true;
    try {
        // The bars take room from the viewport, which may call for the other bar: settle in
        // two rounds.
        for (int round = 0; round < 2; ++round) {
            m_content->Size()->SetSize(ContentLayerSize(ViewportSize()));
            TRectF bounds = DoCalcContentBounds();
            // The handler may change the bounds in place before the bars use them. It runs in both
            // rounds, so it has to give the same answer when called again.
            if (OnCalcContentBounds)
                OnCalcContentBounds(this, bounds);
            m_contentBounds = bounds;
            UpdateBars();
        }
        // The last UpdateBars may have changed the viewport, so the layer is sized once more.
        m_content->Size()->SetSize(ContentLayerSize(ViewportSize()));
        SetViewportPosition(m_viewportPosition); // clamps to the new bounds
        PlaceContent();
    } catch (...) {
        // If the flag stayed set, every later realign would return at once.
        m_inRealign = false;
        throw;
    }
    m_inRealign = false;
}

// Each bar narrows the room for the other, so the vertical one is decided twice. In a 200 x 200
// box, content of 205 x 195 needs no vertical bar at first, but the horizontal bar leaves a height
// of 190, and then it does. The 0.001 keeps rounding errors from showing a bar.
void TCustomScrollBox::UpdateBars()
{
    const TSizeF full(Width(), Height());
    const bool wantV = m_showScrollBars && m_contentBounds.height() > full.height() + 0.001;
    const bool wantH = m_showScrollBars &&
                       m_contentBounds.width() > full.width() - (wantV ? BarThickness : 0) + 0.001;
    const bool needV = m_showScrollBars &&
                       m_contentBounds.height() > full.height() - (wantH ? BarThickness : 0) + 0.001;
    m_vbar->SetVisible(needV);
    m_hbar->SetVisible(wantH);
    // Read after the visibility is set, so that neither bar runs into the corner the other one
    // takes.
    const TSizeF vp = ViewportSize();
    m_vbar->SetBounds(full.width() - BarThickness, 0, BarThickness, vp.height());
    m_hbar->SetBounds(0, full.height() - BarThickness, vp.width(), BarThickness);
    // SetRange may clamp the bar's value and so call SetViewportPosition through OnChange;
    // m_contentBounds must already hold the new bounds.
    m_vbar->SetRange(m_contentBounds.top(), m_contentBounds.bottom(), vp.height());
    m_hbar->SetRange(m_contentBounds.left(), m_contentBounds.right(), vp.width());
}

// The inner maximum keeps the upper limit from falling below the lower one when the content is
// smaller than the viewport, as std::clamp requires. With bounds 0 to 500 and a viewport of 200, a
// request for 450 gives 300.
void TCustomScrollBox::SetViewportPosition(const TPointF &Value)
{
    const TSizeF vp = ViewportSize();
    const double x = std::clamp(Value.x(), m_contentBounds.left(),
                                std::max(m_contentBounds.left(), m_contentBounds.right() - vp.width()));
    const double y = std::clamp(Value.y(), m_contentBounds.top(),
                                std::max(m_contentBounds.top(), m_contentBounds.bottom() - vp.height()));
    const TPointF old = m_viewportPosition;
    // The layer's place is checked too, so an unchanged position still puts back a layer that has
    // been moved.
    if (TPointF(x, y) == old && m_content->Position()->Point() == -old)
        return;
    // Stored and placed before the bars hear of it, so their OnChange comes back with the same
    // position and returns above.
    m_viewportPosition = {x, y};
    PlaceContent();
    m_hbar->SetValue(x);
    m_vbar->SetValue(y);
    if (old != m_viewportPosition && OnViewportPositionChange)
        OnViewportPositionChange(this, old, m_viewportPosition);
}

void TCustomScrollBox::PlaceContent()
{
    m_content->Position()->SetPoint(-m_viewportPosition);
}

void TCustomScrollBox::ScrollBy(double DX, double DY)
{
    SetViewportPosition(m_viewportPosition + TPointF(DX, DY));
}

// Far edges are handled before near ones, so the near edge wins when R is larger than the
// viewport. With a viewport of 200 at 0, R from 150 to 250 scrolls to 50, while R from 0 to 300
// goes to 100 and back to 0.
void TCustomScrollBox::ScrollToRect(const TRectF &R)
{
    const TSizeF vp = ViewportSize();
    TPointF p = m_viewportPosition;
    if (R.right() > p.x() + vp.width())
        p.setX(R.right() - vp.width());
    if (R.left() < p.x())
        p.setX(R.left());
    if (R.bottom() > p.y() + vp.height())
        p.setY(R.bottom() - vp.height());
    if (R.top() < p.y())
        p.setY(R.top());
    SetViewportPosition(p);
}

// Bars that show lie outside the viewport, so dragging a thumb does not count as dragging the
// content.
bool TCustomScrollBox::DragScrollAt(const TPointF &P)
{
    const TPointF local = AbsoluteToLocal(P);
    const TSizeF vp = ViewportSize();
    return local.x() >= 0 && local.y() >= 0 && local.x() <= vp.width() && local.y() <= vp.height();
}

void TCustomScrollBox::UpdatesEnded()
{
    TStyledControl::UpdatesEnded();
    if (m_contentPending)
        RealignContent();
}

void TCustomScrollBox::Resize()
{
    TStyledControl::Resize();
    RealignContent();
}

void TCustomScrollBox::MouseWheel(TShiftState Shift, int WheelDelta, bool &Handled)
{
    TStyledControl::MouseWheel(Shift, WheelDelta, Handled);
    if (Handled || m_disableMouseWheel)
        return;
    const TPointF old = m_viewportPosition;
    // A positive delta scrolls towards the start: 120 gives -40. The floating-point division keeps
    // partial notches, so 60 gives -20.
    const double step = -WheelDelta / 120.0 * WheelStep;
    if (Shift.testFlag(TShiftStateItem::Shift))
        ScrollBy(step, 0);
    else
        ScrollBy(0, step);
    // At the end of the range nothing moves, and the event stays unhandled.
    Handled = m_viewportPosition != old;
}
