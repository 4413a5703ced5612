/*
 * Draws an SVG element or a whole document into a bitmap or a rectangle of a canvas, and computes
 * the matching rectangles. Both painting functions end in DrawInto, which picks the
 * transformation: the document's own view, the root document's view for an element drawn in place,
 * or a fit of the element alone. The wrap mode decides the target rectangle, and
 * GetElementDrawRect uses the same helpers as the drawing, so the two must change together.
 */
#include "SVGPaintElement.h"

#include "Bitmap.h"
#include "CXGraphics.h"
#include "Canvas.h"
#include "SVGDocument.h"

#include <QScopeGuard>
#include <cmath>

namespace {

// Climbs from nested documents to the outermost one; the result is null for an element without an
// owner.
TSVGDocument *RootOf(TSVGElement *Element)
{
    TSVGDocument *doc = Element->Owner();
    while (doc && doc->Owner())
        doc = doc->Owner();
    return doc;
}

// D is the rectangle to fill and R the whole area. An element drawn in place ignores D, because
// the root's view of R already fixes where it stands.
void DrawInto(TCanvas *Canvas, TSVGGraphicElement *Element, const TRectF &D, const TRectF &R, bool InPlace)
{
    auto *document = qobject_cast<TSVGDocument *>(Element);
    if (document && !document->Owner()) {
        document->Draw(document->GetViewMatrix(document->FitToRect(D), D), Canvas, D);
        return;
    }
    if (TSVGDocument *root = InPlace ? RootOf(Element) : nullptr) {
        // An unrendered root or a hidden element draws nothing; it does not fall through to the
        // fitted drawing below.
        if (root->IsRendered() && Element->Visible())
            Element->DrawElement(root->GetViewMatrix(R), Canvas, R);
        return;
    }
    Element->Draw(Element->FitToRect(D), Canvas, D);
}

// The element's bounds, scaled; empty when it has no area.
TRectF ScaledBounds(TSVGGraphicElement *Element, float Scale)
{
    TRectF b = Element->GetBoundsRect();
    if (Scale != 1) {
        // Only the size is scaled: 10 by 20 at (3, 4) with scale 2 becomes 20 by 40, still at (3,
        // 4).
        b.setWidth(b.width() * Scale);
        b.setHeight(b.height() * Scale);
    }
    return b;
}

TRectF FittedRect(const TRectF &B, const TRectF &R)
{
    TRectF d(0, 0, B.width(), B.height());
    FitRectF(d, R, true);
    TRectF rounded;
    // Rounds the edges and not the size, so all four land on whole pixels: 0.4 to 10.6 becomes 0
    // to 11.
    rounded.setCoords(std::round(d.left()), std::round(d.top()), std::round(d.right()), std::round(d.bottom()));
    return rounded;
}

TRectF CenteredRect(const TRectF &B, const TRectF &R)
{
    return TRectF((R.width() - B.width()) / 2, (R.height() - B.height()) / 2, B.width(), B.height());
}

} // namespace

void PaintElementToBitmap(TBitmap *Bitmap, TSVGGraphicElement *Element, bool Clear, bool InPlace)
{
    if (!Element || Bitmap->Width() == 0 || Bitmap->Height() == 0)
        return;
    TCanvas canvas(Bitmap);
    if (!canvas.BeginScene())
        return;
    const auto end = qScopeGuard([&] { canvas.EndScene(); });
    TRectF r;
    r.setCoords(0, 0, Bitmap->Width() - 1, Bitmap->Height() - 1);
    // Without Clear the element is drawn over what the bitmap already holds.
    if (Clear)
        canvas.Clear(0);
    DrawInto(&canvas, Element, r, r, InPlace);
}

void DrawElementInRect(TCanvas *Canvas, TSVGGraphicElement *Element, const TRectF &R, TSVGImageWrapMode WrapMode,
                       float Scale, bool InPlace)
{
    if (!Element)
        return;
    const TRectF b = ScaledBounds(Element, Scale);
    // Also protects the tile counts below from a division by zero.
    if (b.width() == 0 || b.height() == 0)
        return;
    Canvas->BeginScene();
    const std::unique_ptr<TCanvasSaveState> state = Canvas->SaveState();
    // Undoes the steps in reverse, state before scene. It is declared after the saved state, so it
    // runs while that still exists.
    const auto end = qScopeGuard([&] {
        Canvas->RestoreState(*state);
        Canvas->EndScene();
    });
    switch (WrapMode) {
    case TSVGImageWrapMode::iwOriginal:
        DrawInto(Canvas, Element, TRectF(R.left(), R.top(), b.width(), b.height()), R, InPlace);
        break;
    case TSVGImageWrapMode::iwFit:
        DrawInto(Canvas, Element, FittedRect(b, R), R, InPlace);
        break;
    case TSVGImageWrapMode::iwStretch:
        DrawInto(Canvas, Element, R, R, InPlace);
        break;
    case TSVGImageWrapMode::iwTile: {
        // The added one makes up for the fraction cut off: a width of 100 with tiles of 30 gives
        // 4, and the tiles start at 0, 30, 60, 90 and 120.
        const int columns = int(R.width() / b.width()) + 1;
        const int rows = int(R.height() / b.height()) + 1;
        for (int i = 0; i <= columns; ++i)
            for (int j = 0; j <= rows; ++j)
                DrawInto(Canvas, Element, TRectF(i * b.width(), j * b.height(), b.width(), b.height()), R, InPlace);
        break;
    }
    case TSVGImageWrapMode::iwCenter:
        DrawInto(Canvas, Element, CenteredRect(b, R), R, InPlace);
        break;
    }
}

TPointF FoldIntoFirstTile(const TPointF &P, const TRectF &R, TSVGImageWrapMode WrapMode)
{
    TPointF p = P;
    if (WrapMode != TSVGImageWrapMode::iwTile)
        return p;
    // Takes off the whole tile widths: 250 with a width of 100 becomes 50. An empty width is
    // skipped, as it cannot be divided by.
    if (R.width() > 0)
        p.setX(p.x() - std::trunc(p.x() / R.width()) * R.width());
    if (R.height() > 0)
        p.setY(p.y() - std::trunc(p.y() / R.height()) * R.height());
    return p;
}

TRectF GetElementDrawRect(TSVGGraphicElement *Element, const TRectF &R, TSVGImageWrapMode WrapMode, float Scale)
{
    if (!Element)
        return R;
    const TRectF b = ScaledBounds(Element, Scale);
    if (b.width() == 0 || b.height() == 0)
        return b;
    switch (WrapMode) {
    case TSVGImageWrapMode::iwFit:
        return FittedRect(b, R);
    case TSVGImageWrapMode::iwStretch:
        return R;
    case TSVGImageWrapMode::iwCenter:
        return CenteredRect(b, R);
    // Original and tile both report the element's scaled bounds, for tiling the size of a single
    // tile.
    default:
        return b;
    }
}
