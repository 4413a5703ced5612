/*
 * Items keep no geometry of their own: bounds are read from the control at each call, so
 * GeometryWillChange has to run before those bounds change, and the control must outlive its
 * items.
 */
#include "ControlItem.h"
#include "Control.h"

TControlItem::TControlItem(TControl *Control) : m_control(Control)
{
    setFlag(ItemUsesExtendedStyleOption, false);
}

QRectF TControlItem::boundingRect() const
{
    return m_control->PaintBoundsRect();
}

QPainterPath TControlItem::shape() const
{
    QPainterPath p;
    p.addRect(m_control->LocalRect());
    return p;
}

void TControlItem::paint(QPainter *Painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Without an overlay, this same call also draws AfterPaint, beneath any child items.
    m_control->PaintItem(Painter, !HasOverlay);
}

TOverlayItem::TOverlayItem(TControl *Control, TControlItem *Parent) : QGraphicsItem(Parent), m_control(Control)
{
    // Above every child item whatever their order: the children keep z 0 and are ordered by
    // stacking alone.
    setZValue(1);
}

QRectF TOverlayItem::boundingRect() const
{
    return m_control->PaintBoundsRect();
}

void TOverlayItem::paint(QPainter *Painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    m_control->PaintOverlay(Painter);
}

TControlScene::TControlScene(QObject *Parent) : QGraphicsScene(Parent)
{
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

TControlScene::~TControlScene()
{
    // Removing a top item takes its whole subtree out of the scene, so child items are skipped and
    // stay attached to their parents.
    const QList<QGraphicsItem *> tops = items(Qt::AscendingOrder);
    for (QGraphicsItem *item : tops)
        if (!item->parentItem())
            removeItem(item);
}
