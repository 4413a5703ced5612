/*
 * Draws one bitmap in the control's rectangle, placed by the wrap mode. Paint clips to that
 * rectangle, then draws the bitmap once where ImageRect puts it or, for Tile, repeats it from the
 * top left corner. A changed bitmap or setting just asks for a repaint, and the placement is
 * worked out anew at each paint.
 */
#include "Image.h"

TImage::TImage(TComponent *AOwner) : TControl(AOwner), m_bitmap(new TBitmap(this))
{
    connect(m_bitmap, &TBitmap::Changed, this, [this] { Repaint(); });
}

void TImage::SetWrapMode(TImageWrapMode Value)
{
    if (Value == m_wrapMode)
        return;
    m_wrapMode = Value;
    Repaint();
}

void TImage::SetDisableInterpolation(bool Value)
{
    if (Value == m_disableInterpolation)
        return;
    m_disableInterpolation = Value;
    Repaint();
}

TRectF TImage::ImageRect() const
{
    const TRectF r = LocalRect();
    const double w = m_bitmap->Width(), h = m_bitmap->Height();
    // An empty bitmap has no placement; leaving here also keeps Fit from dividing by zero.
    if (w <= 0 || h <= 0)
        return {};
    switch (m_wrapMode) {
    case TImageWrapMode::Original:
    case TImageWrapMode::Tile:
        return {0, 0, w, h};
    case TImageWrapMode::Stretch:
        return r;
    case TImageWrapMode::Center:
        return {r.center().x() - w / 2, r.center().y() - h / 2, w, h};
    case TImageWrapMode::Place:
        // A bitmap that fits is centred at its own size; a larger one falls through to be scaled
        // down.
        if (w <= r.width() && h <= r.height())
            return {r.center().x() - w / 2, r.center().y() - h / 2, w, h};
        [[fallthrough]];
    case TImageWrapMode::Fit: {
        // The smaller ratio keeps the whole bitmap visible: 200x100 in a 100x100 control gives
        // 0.5, so it is drawn 100x50 at y 25.
        const double s = std::min(r.width() / w, r.height() / h);
        return {r.center().x() - w * s / 2, r.center().y() - h * s / 2, w * s, h * s};
    }
    }
    return {};
}

void TImage::Paint()
{
    if (m_bitmap->IsEmpty())
        return;
    TCanvas *c = Canvas();
    const TRectF src(0, 0, m_bitmap->Width(), m_bitmap->Height());
    const double o = AbsoluteOpacity();
    QPainter *p = c->Painter();
    p->save();
    p->setClipRect(LocalRect(), Qt::IntersectClip);
    if (m_wrapMode == TImageWrapMode::Tile) {
        for (double y = 0; y < Height(); y += src.height())
            for (double x = 0; x < Width(); x += src.width())
                c->DrawBitmap(*m_bitmap, src, src.translated(x, y), o, m_disableInterpolation);
    } else {
        c->DrawBitmap(*m_bitmap, src, ImageRect(), o, m_disableInterpolation);
    }
    p->restore();
}
