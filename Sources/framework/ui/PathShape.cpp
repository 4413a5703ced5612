/*
 * Draws path data as a shape, laid into the control by the wrap mode. DrawnPath builds the
 * laid-out figure on demand and keeps it; a change of data, wrap mode, size or stroke drops that
 * copy, and the next call rebuilds it. Paint fills the figure, then strokes it over the fill.
 */
#include "PathShape.h"

TPath::TPath(TComponent *AOwner) : TShape(AOwner), m_data(new TPathData(this))
{
    connect(m_data, &TPathData::Changed, this, [this] {
        m_drawnValid = false;
        Repaint();
    });
}

void TPath::SetWrapMode(TPathWrapMode Value)
{
    if (Value == m_wrapMode)
        return;
    m_wrapMode = Value;
    m_drawnValid = false;
    Repaint();
}

void TPath::Resize()
{
    m_drawnValid = false;
    TShape::Resize();
}

void TPath::StrokeChanged()
{
    m_drawnValid = false;
    TShape::StrokeChanged();
}

const QPainterPath &TPath::DrawnPath() const
{
    if (m_drawnValid)
        return m_drawn;
    QPainterPath p = m_data->ToQPainterPath();
    const TRectF b = m_data->GetBounds();
    const TRectF r = ShapeRect();
    if (!m_data->IsEmpty() && (m_wrapMode == TPathWrapMode::Fit || m_wrapMode == TPathWrapMode::Stretch)) {
        double sx = b.width() > 0 ? r.width() / b.width() : 1;
        double sy = b.height() > 0 ? r.height() / b.height() : 1;
        QTransform t;
        if (m_wrapMode == TPathWrapMode::Fit) {
            // An extent of zero has no scale of its own, so the other axis decides: bounds of 10 x
            // 0 in a 50 x 20 rectangle give min(5, 5) = 5, not the 1 set above.
            const double s = std::min(b.width() > 0 ? sx : sy, b.height() > 0 ? sy : sx);
            // QTransform applies the last call first: the bounds' centre goes to the origin, is
            // scaled there, then moves to the rectangle's centre.
            t.translate(r.center().x(), r.center().y());
            t.scale(s, s);
            t.translate(-b.center().x(), -b.center().y());
        } else {
            t.translate(r.left(), r.top());
            t.scale(sx, sy);
            t.translate(-b.left(), -b.top());
        }
        p = t.map(p);
    }
    m_drawn = p;
    m_drawnValid = true;
    return m_drawn;
}

void TPath::Paint()
{
    const QPainterPath &p = DrawnPath();
    const double o = AbsoluteOpacity();
    if (m_wrapMode != TPathWrapMode::Tile) {
        Canvas()->FillShape(p, o, Fill());
        Canvas()->StrokeShape(p, o, Stroke());
        return;
    }
    const TRectF b = m_data->GetBounds();
    // The loops below step by these extents and would never end on zero.
    if (b.width() <= 0 || b.height() <= 0)
        return;
    QPainter *painter = Canvas()->Painter();
    painter->save();
    painter->setClipRect(LocalRect(), Qt::IntersectClip);
    for (double y = 0; y < Height(); y += b.height())
        for (double x = 0; x < Width(); x += b.width()) {
            const QPainterPath tile = p.translated(x - b.left(), y - b.top());
            Canvas()->FillShape(tile, o, Fill());
            Canvas()->StrokeShape(tile, o, Stroke());
        }
    painter->restore();
}
