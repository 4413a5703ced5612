/*
 * Draws scenes and controls into premultiplied ARGB images in memory. RenderControl goes through a
 * graphics scene, so whatever else lies in the area shows too, and it borrows a scratch scene when
 * the control has none. The screenshot functions walk the control's item tree with their own
 * painter instead, which needs no scene and leaves parents and siblings out. Both routes fill the
 * background first and must run on the UI thread.
 */
#include "Render.h"
#include "Control.h"
#include "ControlItem.h"
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <cmath>

QImage RenderScene(QGraphicsScene *Scene, const TRectF &Source, int Width, int Height, TAlphaColor Background)
{
    AssertUiThread("Rendering a scene");
    // At least one pixel each way, since a QImage of zero size is null and cannot be painted on.
    QImage image(std::max(1, Width), std::max(1, Height), QImage::Format_ARGB32_Premultiplied);
    image.fill(ToQColor(Background));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Scene->render(&painter, QRectF(0, 0, image.width(), image.height()), Source, Qt::IgnoreAspectRatio);
    painter.end();
    return image;
}

QImage RenderControl(TControl *Control, double Scale, TAlphaColor Background)
{
    AssertUiThread("Rendering a control");
    const TRectF area = Control->AbsoluteRect();
    const int w = std::max(1, int(std::ceil(area.width() * Scale)));
    const int h = std::max(1, int(std::ceil(area.height() * Scale)));
    QGraphicsScene *scene = Control->Scene();
    std::unique_ptr<TControlScene> scratch;
    auto *root = qobject_cast<TControl *>(Control->Root());
    if (!scene) {
        scratch = std::make_unique<TControlScene>();
        if (root)
            root->AttachToScene(scratch.get());
        scene = scratch.get();
    }
    // Derived from the rounded-up pixel size, not from area, so the scale stays exact: 10.3 units
    // at Scale 2 need 21 pixels, which show 10.5 units.
    const QRectF source(area.topLeft(), QSizeF(w / Scale, h / Scale));
    QImage image = RenderScene(scene, source, w, h, Background);
    // The tree has to leave before scratch goes, because a QGraphicsScene deletes the items it
    // still holds.
    if (scratch && root)
        root->AttachToScene(nullptr);
    return image;
}

namespace {

// Paints Item and the items below it that are shown under Root, with Root's coordinates mapped
// by Base; items clipping their children clip them here too.
void PaintItemTree(QPainter &Painter, QGraphicsItem *Item, QGraphicsItem *Root, const QTransform &Base)
{
    // Item to Root first, then Root to image; Qt applies the left factor first.
    const QTransform ToImage = Item->itemTransform(Root) * Base;
    Painter.save();
    Painter.setTransform(ToImage);
    QStyleOptionGraphicsItem Option;
    Option.exposedRect = Item->boundingRect();
    Item->paint(&Painter, &Option, nullptr);
    // Set after Item has painted, so the clip limits its children only; the restore below lifts it
    // again for the siblings.
    if (Item->flags() & QGraphicsItem::ItemClipsChildrenToShape)
        Painter.setClipPath(Item->shape(), Qt::IntersectClip);
    for (QGraphicsItem *Child : Item->childItems())
        if (Child->isVisibleTo(Item))
            PaintItemTree(Painter, Child, Root, Base);
    Painter.restore();
}

QImage Screenshot(TControl *Control, QSize Size, const QTransform &Scale, TAlphaColor Background)
{
    AssertUiThread("Taking a screenshot of a control");
    QImage image(Size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(ToQColor(Background));
    Control->MakeDeferredParts();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QGraphicsItem *Item = Control->GraphicsItem();
    PaintItemTree(painter, Item, Item, Scale);
    painter.end();
    return image;
}

} // namespace

QImage ControlScreenshot(TControl *Control, double Scale, TAlphaColor Background)
{
    const QSize Size(int(std::ceil(Control->Width() * Scale)), int(std::ceil(Control->Height() * Scale)));
    return Screenshot(Control, Size, QTransform::fromScale(Scale, Scale), Background);
}

QImage ControlScreenshot(TControl *Control, QSize Pixels, TAlphaColor Background)
{
    // An empty side counts as 1 to avoid dividing by zero. The axes scale separately: a 50 x 20
    // control at 200 x 100 pixels is scaled by 4 and 5.
    const double Width = Control->Width() > 0 ? Control->Width() : 1;
    const double Height = Control->Height() > 0 ? Control->Height() : 1;
    return Screenshot(Control, Pixels, QTransform::fromScale(Pixels.width() / Width, Pixels.height() / Height),
                      Background);
}
