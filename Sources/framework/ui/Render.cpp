#include "Render.h"
#include "Control.h"
#include "ControlItem.h"
#include <QPainter>
#include <cmath>

QImage RenderScene(QGraphicsScene *Scene, const TRectF &Source, int Width, int Height, TAlphaColor Background)
{
    AssertUiThread("Rendering a scene");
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
    const QRectF source(area.topLeft(), QSizeF(w / Scale, h / Scale));
    QImage image = RenderScene(scene, source, w, h, Background);
    if (scratch && root)
        root->AttachToScene(nullptr);
    return image;
}
