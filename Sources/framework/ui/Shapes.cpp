/*
 * Paints simple geometric controls and, for ellipses and pies, tests whether a point hits the
 * figure itself. Painting starts from ShapeRect, or for lines from the same half-stroke inset, so
 * that the outline stays within the control. Fill and stroke brushes are made on demand and report
 * changes back to the shape, which then repaints. Property setters only store the value and ask
 * for a repaint; the geometry is worked out afresh when it is needed.
 */
#include "Shapes.h"
#include <cmath>

// --- TShape ------------------------------------------------------------------------------------

TShape::TShape(TComponent *AOwner) : TControl(AOwner) {}

// Makes a new brush at each call and overwrites m_fill, so it is meant to be called only while
// there is none. The const_cast lets a const getter create the brush with the shape as its owner.
TBrush *TShape::MakeFill() const
{
    auto *self = const_cast<TShape *>(this);
    m_fill = new TBrush(TBrushKind::Solid, 0xFFE0E0E0, self);
    // Set before the callback is attached, so giving the brush its initial kind does not trigger
    // FillChanged.
    m_fill->SetKind(m_initialFillKind);
    m_fill->SetOnChanged([self] { self->FillChanged(); });
    return m_fill;
}

TStrokeBrush *TShape::MakeStroke() const
{
    auto *self = const_cast<TShape *>(this);
    m_stroke = new TStrokeBrush(TBrushKind::Solid, 0xFF000000, self);
    m_stroke->SetKind(m_initialStrokeKind);
    m_stroke->SetOnChanged([self] { self->StrokeChanged(); });
    return m_stroke;
}

// Without a brush the kind is only remembered for MakeFill, which saves creating one. Once the
// brush exists, the remembered kind has no more effect, so the brush itself is changed.
void TShape::SetInitialFillKind(TBrushKind Kind)
{
    if (m_fill)
        m_fill->SetKind(Kind);
    else
        m_initialFillKind = Kind;
}

void TShape::SetInitialStrokeKind(TBrushKind Kind)
{
    if (m_stroke)
        m_stroke->SetKind(Kind);
    else
        m_initialStrokeKind = Kind;
}

// Answers without creating the stroke. A stroke of kind None counts as zero whatever its
// thickness, so shapes without an outline use their full rectangle.
double TShape::StrokeThickness() const
{
    if (!m_stroke) // a new stroke is one thick
        return m_initialStrokeKind == TBrushKind::None ? 0.0 : 1.0;
    return m_stroke->Kind() == TBrushKind::None ? 0.0 : m_stroke->Thickness();
}

// A stroke is centred on its path, so insetting by half its thickness keeps the outer half inside
// the control. A 100 x 50 control with a stroke of 4 gives 96 x 46 at (2, 2). If the stroke is
// thicker than the control, the size stops at zero instead of turning negative.
TRectF TShape::ShapeRect() const
{
    const double h = StrokeThickness() / 2;
    TRectF r = LocalRect().adjusted(h, h, -h, -h);
    if (r.width() < 0)
        r.setWidth(0);
    if (r.height() < 0)
        r.setHeight(0);
    return r;
}

TRectF TShape::PaintBoundsRect() const
{
    // Room for mitred joins and antialiasing outside the box.
    const double m = StrokeThickness() + 1;
    return LocalRect().adjusted(-m, -m, m, m);
}

void TShape::FillChanged()
{
    Repaint();
}

// PaintBoundsRect depends on the stroke's kind and thickness, so the bounds are announced as
// changed too; a fill change needs only the repaint.
void TShape::StrokeChanged()
{
    BoundsWillChange();
    Repaint();
}

// --- TRectangle --------------------------------------------------------------------------------

TRectangle::TRectangle(TComponent *AOwner) : TShape(AOwner) {}

void TRectangle::SetCorners(TCorners Value) { Set(m_corners, Value); }
void TRectangle::SetCornerType(TCornerType Value) { Set(m_cornerType, Value); }
void TRectangle::SetSides(TSides Value) { Set(m_sides, Value); }
void TRectangle::SetXRadius(double Value) { Set(m_xRadius, Value); }
void TRectangle::SetYRadius(double Value) { Set(m_yRadius, Value); }

// The fill goes first, so the inner half of the stroke lies on top of it. m_sides limits the
// stroke only; the fill covers the whole rectangle.
void TRectangle::Paint()
{
    const TRectF r = ShapeRect();
    const double o = AbsoluteOpacity();
    Canvas()->FillRect(r, m_xRadius, m_yRadius, m_corners, o, m_cornerType, Fill());
    Canvas()->DrawRectSides(r, m_xRadius, m_yRadius, m_corners, o, m_sides, m_cornerType, Stroke());
}

// --- TRoundRect --------------------------------------------------------------------------------

TRoundRect::TRoundRect(TComponent *AOwner) : TShape(AOwner) {}

void TRoundRect::SetCorners(TCorners Value)
{
    if (Value == m_corners)
        return;
    m_corners = Value;
    Repaint();
}

void TRoundRect::Paint()
{
    const TRectF r = ShapeRect();
    // Half the shorter side turns the short ends into semicircles: a 100 x 40 rectangle gets a
    // radius of 20.
    const double radius = std::min(r.width(), r.height()) / 2;
    Canvas()->FillRect(r, radius, radius, m_corners, AbsoluteOpacity(), TCornerType::Round, Fill());
    Canvas()->DrawRect(r, radius, radius, m_corners, AbsoluteOpacity(), TCornerType::Round, Stroke());
}

// --- TEllipse and TCircle ----------------------------------------------------------------------

TEllipse::TEllipse(TComponent *AOwner) : TShape(AOwner) {}

void TEllipse::Paint()
{
    // TCircle supplies its own EllipseRect, and so shares this painting and the hit test below.
    const TRectF r = EllipseRect();
    Canvas()->FillEllipse(r, AbsoluteOpacity(), Fill());
    Canvas()->DrawEllipse(r, AbsoluteOpacity(), Stroke());
}

// Takes absolute coordinates and scales the distance from the centre by the half axes, so the
// ellipse becomes a unit circle. In a 100 x 50 ellipse centred on (50, 25), the local point (80,
// 40) gives 0.36 + 0.36 = 0.72 and hits, while (90, 45) gives 1.28 and misses.
bool TEllipse::PointInObject(double X, double Y) const
{
    const TRectF r = EllipseRect();
    // An empty ellipse has no inside, and the divisions below need sides above zero.
    if (r.width() <= 0 || r.height() <= 0)
        return false;
    const TPointF p = AbsoluteToLocal({X, Y});
    const double dx = (p.x() - r.center().x()) / (r.width() / 2);
    const double dy = (p.y() - r.center().y()) / (r.height() / 2);
    return dx * dx + dy * dy <= 1.0;
}

TCircle::TCircle(TComponent *AOwner) : TEllipse(AOwner) {}

// The largest square that fits, centred in the shape's rectangle: 100 x 60 gives a side of 60
// starting at x = 20.
TRectF TCircle::EllipseRect() const
{
    const TRectF r = ShapeRect();
    const double side = std::min(r.width(), r.height());
    return {r.center().x() - side / 2, r.center().y() - side / 2, side, side};
}

// --- TPie and TArc -----------------------------------------------------------------------------

TPie::TPie(TComponent *AOwner) : TShape(AOwner) {}

void TPie::SetStartAngle(double Value)
{
    if (Value == m_start)
        return;
    m_start = Value;
    Repaint();
}

void TPie::SetEndAngle(double Value)
{
    if (Value == m_end)
        return;
    m_end = Value;
    Repaint();
}

// Painting and hit testing both use this path, so what is hit matches what is drawn. ArcPath takes
// a sweep, not an end angle, hence the difference: 30 to 120 is a sweep of 90.
QPainterPath TPie::Figure() const
{
    const TRectF r = ShapeRect();
    return ArcPath(r.center(), {r.width() / 2, r.height() / 2}, m_start, m_end - m_start, true, true);
}

void TPie::Paint()
{
    const QPainterPath p = Figure();
    Canvas()->FillShape(p, AbsoluteOpacity(), Fill());
    Canvas()->StrokeShape(p, AbsoluteOpacity(), Stroke());
}

bool TPie::PointInObject(double X, double Y) const
{
    return Figure().contains(AbsoluteToLocal({X, Y}));
}

TArc::TArc(TComponent *AOwner) : TPie(AOwner) {}

// Draws the curve with the stroke alone; the fill inherited from TShape plays no part here.
void TArc::Paint()
{
    const TRectF r = ShapeRect();
    Canvas()->DrawArc(r.center(), {r.width() / 2, r.height() / 2}, StartAngle(), EndAngle() - StartAngle(),
                      AbsoluteOpacity(), Stroke());
}

// --- TLine -------------------------------------------------------------------------------------

TLine::TLine(TComponent *AOwner) : TShape(AOwner) {}

void TLine::SetLineType(TLineType Value)
{
    if (Value == m_lineType)
        return;
    m_lineType = Value;
    Repaint();
}

// Lines along an edge are moved inwards by half the thickness so that their full width stays
// inside: with height 20 and thickness 2, Bottom runs at y = 19. Their ends still reach the full
// length of the control.
void TLine::Paint()
{
    const double h = StrokeThickness() / 2;
    const TRectF l = LocalRect();
    TPointF a, b;
    switch (m_lineType) {
    case TLineType::Top: a = {0, h}, b = {l.width(), h}; break;
    case TLineType::Bottom: a = {0, l.height() - h}, b = {l.width(), l.height() - h}; break;
    case TLineType::Left: a = {h, 0}, b = {h, l.height()}; break;
    case TLineType::Right: a = {l.width() - h, 0}, b = {l.width() - h, l.height()}; break;
    // The remaining type is drawn as a diagonal from the top left to the bottom right of the inset
    // rectangle.
    default: {
        const TRectF r = ShapeRect();
        a = r.topLeft(), b = r.bottomRight();
        break;
    }
    }
    Canvas()->DrawLine(a, b, AbsoluteOpacity(), Stroke());
}

// --- TCalloutRectangle -------------------------------------------------------------------------

TCalloutRectangle::TCalloutRectangle(TComponent *AOwner) : TRectangle(AOwner) {}

void TCalloutRectangle::SetCalloutWidth(double Value)
{
    if (Value == m_width)
        return;
    m_width = Value;
    Repaint();
}

void TCalloutRectangle::SetCalloutLength(double Value)
{
    if (Value == m_length)
        return;
    m_length = Value;
    Repaint();
}

void TCalloutRectangle::SetCalloutPosition(TCalloutPosition Value)
{
    if (Value == m_position)
        return;
    m_position = Value;
    Repaint();
}

void TCalloutRectangle::SetCalloutOffset(double Value)
{
    if (Value == m_offset)
        return;
    m_offset = Value;
    Repaint();
}

// Builds the body and the pointer as one path. The body gives up len on the pointer's side, so the
// tip ends on the edge of ShapeRect and not outside it.
QPainterPath TCalloutRectangle::Outline() const
{
    TRectF body = ShapeRect();
    const double len = std::max(0.0, m_length);
    switch (m_position) {
    case TCalloutPosition::Top: body.setTop(body.top() + len); break;
    case TCalloutPosition::Bottom: body.setBottom(body.bottom() - len); break;
    case TCalloutPosition::Left: body.setLeft(body.left() + len); break;
    case TCalloutPosition::Right: body.setRight(body.right() - len); break;
    }
    QPainterPath path = RectanglePath(body, XRadius(), YRadius(), Corners(), CornerType());
    // The body has already been shortened here, so a pointer of zero width with a positive length
    // still leaves its strip empty.
    if (len <= 0 || m_width <= 0)
        return path;
    const bool horizontal = m_position == TCalloutPosition::Top || m_position == TCalloutPosition::Bottom;
    const double start = horizontal ? body.left() : body.top();
    const double extent = horizontal ? body.width() : body.height();
    // Zero offset centres the pointer, a positive one counts from the start of the side and a
    // negative one from its end. On a side from 0 to 100 with width 20, offset 10 puts the pointer
    // at 10 to 30, and -10 puts it at 70 to 90.
    double mid = start + extent / 2;
    if (m_offset > 0)
        mid = start + m_offset + m_width / 2;
    else if (m_offset < 0)
        mid = start + extent + m_offset - m_width / 2;
    const double w = m_width / 2;
    QPolygonF tip;
    switch (m_position) {
    case TCalloutPosition::Top: tip << QPointF(mid - w, body.top()) << QPointF(mid, body.top() - len) << QPointF(mid + w, body.top()); break;
    case TCalloutPosition::Bottom: tip << QPointF(mid - w, body.bottom()) << QPointF(mid, body.bottom() + len) << QPointF(mid + w, body.bottom()); break;
    case TCalloutPosition::Left: tip << QPointF(body.left(), mid - w) << QPointF(body.left() - len, mid) << QPointF(body.left(), mid + w); break;
    case TCalloutPosition::Right: tip << QPointF(body.right(), mid - w) << QPointF(body.right() + len, mid) << QPointF(body.right(), mid + w); break;
    }
    QPainterPath pointer;
    pointer.addPolygon(tip);
    pointer.closeSubpath();
    // Uniting the two removes the edge they share, so the stroke draws no line between body and
    // pointer.
    return path.united(pointer).simplified();
}

// Strokes the whole outline, so the Sides setting of TRectangle has no effect here.
void TCalloutRectangle::Paint()
{
    const QPainterPath p = Outline();
    Canvas()->FillShape(p, AbsoluteOpacity(), Fill());
    Canvas()->StrokeShape(p, AbsoluteOpacity(), Stroke());
}
