#include "SVGPaintServer.h"

#include "Brush.h"
#include "CXPathData.h"
#include "SVGDocument.h"
#include "SVGGradient.h"
#include "SVGPattern.h"
#include "SVGGraphicElement.h"

namespace {

TSVGElement *FindServer(const TSVGElement *Element, const QString &Id)
{
    for (TSVGDocument *doc = Element->Document(); doc; doc = doc->Owner() != doc ? doc->Owner() : nullptr) {
        TSVGElement *found = nullptr;
        if (doc->AllItems().TryGetValue(Id, found))
            return found;
    }
    return nullptr;
}

void PaintSolid(TBrush *Target, TAlphaColor Color)
{
    Target->SetKind(TBrushKind::Solid);
    Target->SetColor(Color);
}

void ApplyGradient(const TSVGCustomGradient *Server, TBrush *Target, const TMatrix &aMatrix, const TRectF &Box,
                   const TRectF &Viewport)
{
    const std::unique_ptr<TGradient> g = Server->GetGradient(aMatrix, Box, Viewport);
    const int n = g->Points()->Count();
    // No stops: the declared fallback colour, or nothing.
    if (n == 0)
        return;
    // Bounding-box units on a box without area: the declared fallback colour, or nothing.
    if (Server->EffectiveUnits() != TSVGCoordinateSystemUnit::csuUserSpaceOnUse && (Box.width() <= 0 || Box.height() <= 0))
        return;
    // The stop nearest the end of the gradient vector (the rim of a radial one).
    const TAlphaColor last = g->Points()->Points(n - 1)->Color();
    if (n == 1) {
        PaintSolid(Target, last);
        return;
    }
    if (g->Style() == TGradientStyle::Linear) {
        if (g->StartPosition()->Point() == g->StopPosition()->Point()) {
            PaintSolid(Target, last);
            return;
        }
    } else {
        const TPointF s = g->RadialTransform()->Scale();
        if (!(s.x() > 0) || !(s.y() > 0)) {
            PaintSolid(Target, last);
            return;
        }
    }
    Target->SetKind(TBrushKind::Gradient);
    Target->Gradient()->Assign(g.get());
}

} // namespace

bool ApplySVGPaintServer(TSVGGraphicElement *Element, TBrush *Target, const QString &URI, const TMatrix &aMatrix,
                         const TRectF &BoundingRect, const TRectF &ViewportRect)
{
    TSVGElement *server = FindServer(Element, URI);
    // The box of the geometry itself where the element has an outline (a line's bounds are
    // widened to be hit; its box has no area).
    TRectF box = BoundingRect;
    if (const TCXPathData *shape = Element->GetShape(); shape && !shape->IsEmpty())
        box = shape->GetBounds();
    if (const auto *gradient = qobject_cast<const TSVGCustomGradient *>(server)) {
        ApplyGradient(gradient, Target, aMatrix, box, ViewportRect);
        return true;
    }
    if (auto *pattern = qobject_cast<TSVGPattern *>(server)) {
        TMatrix brush;
        const std::unique_ptr<TBitmap> tile = pattern->GetPattern(Element, aMatrix, box, ViewportRect, &brush);
        if (!tile) {
            // A box without area keeps the declared fallback; a refused tile paints nothing.
            if (box.width() > 0 && box.height() > 0)
                Target->SetKind(TBrushKind::None);
            return true;
        }
        Target->SetKind(TBrushKind::Bitmap);
        Target->Bitmap()->Bitmap()->Assign(tile.get());
        Target->Bitmap()->SetMatrix(brush);
        return true;
    }
    return false;
}
