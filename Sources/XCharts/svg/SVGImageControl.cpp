/*
 * Keeps a cached picture of the shown element in step with the control and finds elements under
 * the mouse. Setters that alter the picture mark the bitmap stale and repaint; Paint then asks
 * Bitmap, which renders through UpdateBitmap, and either presents the result or draws the element
 * directly. Clicks and cursor tracking share ElementUnder, which rebuilds the picture's rectangle
 * and matrix to search in. FSVGRoot is a raw pointer into the document, so it is looked up again
 * when the component, the id or the document's content changes.
 */
#include "SVGImageControl.h"

#include "Bitmap.h"
#include "CXGraphics.h"
#include "Canvas.h"
#include "SVGBitmapPresentation.h"
#include "SVGDocument.h"
#include "SVGPaintElement.h"
#include "SVGUtils.h"

#include <cmath>

namespace {

// Climbs from the element's owner to the document that has no owner itself. A null element, or one
// without an owner such as a top document, gives null, and UpdateBitmap then measures the root
// itself.
TSVGDocument *TopDocument(TSVGElement *Element)
{
    TSVGDocument *doc = Element ? Element->Owner() : nullptr;
    while (doc && doc->Owner())
        doc = doc->Owner();
    return doc;
}

} // namespace

TCXSVGImage::TCXSVGImage(TComponent *AOwner) : TControl(AOwner), FBitmap(std::make_unique<TBitmap>())
{
    SetSize(100, 100);
}

TCXSVGImage::~TCXSVGImage()
{
    // Leaves the viewer list, so that the component does not notify a control that is gone.
    // FindSVGRoot, called on the way, resolves to this class's version here even if a derived
    // class overrides it.
    SetSVG(nullptr);
}

void TCXSVGImage::Invalidate()
{
    FNeedBitmapUpdate = true;
    Repaint();
}

void TCXSVGImage::SetQuality(int Value)
{
    Value = std::clamp(Value, 1, 8);
    FQuality = Value;
    Invalidate();
}

void TCXSVGImage::SetBuffered(bool Value)
{
    FBuffered = Value;
    FNeedBitmapUpdate = Value;
    Repaint();
}

void TCXSVGImage::SetSVG(TCXFmxSVGDocument *Value)
{
    if (Value == FSVGDocument)
        return;
    if (FSVGDocument && !FSVGDocument->IsDestroying())
        FSVGDocument->Viewers().Remove(this);
    FSVGDocument = Value;
    // The lookup reads FSVGDocument, so it has to follow the assignment above.
    FSVGRoot = FindSVGRoot();
    if (FSVGDocument)
        FSVGDocument->Viewers().Add(this);
    Invalidate();
}

void TCXSVGImage::SetSVGRootID(const QString &Value)
{
    if (Value == FSVGRootID)
        return;
    FSVGRootID = Value;
    FSVGRoot = FindSVGRoot();
    Invalidate();
}

void TCXSVGImage::SetCursor(TCursor Value)
{
    TControl::SetCursor(Value);
    FDefaultCursor = Value;
}

void TCXSVGImage::SetScaleOriginal(float Value)
{
    if (Value == FScaleOriginal)
        return;
    // Zero and negative scales become 0.01 and 250 becomes 100, so the content is never scaled to
    // nothing or mirrored.
    FScaleOriginal = Value <= 0 ? 0.01f : Value >= 100 ? 100.0f : Value;
    Invalidate();
}

void TCXSVGImage::SetWrapMode(TSVGImageWrapMode Value)
{
    if (Value == FWrapMode)
        return;
    // The mode decides the bitmap's size, and iwTile also forces buffering, so the old bitmap
    // cannot be reused.
    FWrapMode = Value;
    Invalidate();
}

void TCXSVGImage::SetDrawElementInPlace(bool Value)
{
    if (Value == FDrawElementInPlace)
        return;
    FDrawElementInPlace = Value;
    Invalidate();
}

void TCXSVGImage::SVGChanged(QObject *Sender)
{
    Q_UNUSED(Sender);
    // The change may have replaced the elements, so the pointer is renewed before the repaint can
    // use it.
    FSVGRoot = FindSVGRoot();
    Invalidate();
}

TSVGGraphicElement *TCXSVGImage::FindSVGRoot() { return FindSVGViewerRoot(FSVGDocument, FSVGRootID); }

TBitmap *TCXSVGImage::Bitmap()
{
    if (FNeedBitmapUpdate)
        UpdateBitmap();
    return FBitmap.get();
}

bool TCXSVGImage::IsBuffered() const
{
    // PresentSVGBitmap takes the opacity for the picture as a whole, while the direct drawing call
    // in Paint is given none.
    return FBuffered || AbsoluteOpacity() < 1 || FWrapMode == TSVGImageWrapMode::iwTile;
}

void TCXSVGImage::UpdateBitmap()
{
    if (!FSVGRoot) {
        // Empties the bitmap so that the former picture does not linger. The stale flag stays up,
        // so the next read tries again.
        FBitmap->SetSize(0, 0);
        return;
    }
    // Drawn in place, the element keeps its position within the whole document, so the outermost
    // document's bounds set the proportions instead of its own.
    TSVGDocument *whole = FDrawElementInPlace ? TopDocument(FSVGRoot) : nullptr;
    const TRectF content = whole ? whole->GetBoundsRect(TMatrix()) : FSVGRoot->GetBoundsRect(TMatrix());
    if (!IsBuffered())
        return;
    // Without an area there is nothing to scale. The flag stays up, and rendering happens once
    // both sizes exist.
    if (Width() == 0 || Height() == 0 || content.width() == 0 || content.height() == 0)
        return;
    FNeedBitmapUpdate = false;
    // A control of 100 by 50 at quality 2 offers a box of 200 by 100 pixels.
    const TSizeF size = CalcWrapSize(float(Width() * FQuality), float(Height() * FQuality), float(content.width()),
                                     float(content.height()), FWrapMode, FScaleOriginal);
    FBitmap->SetSize(int(std::lround(size.width())), int(std::lround(size.height())));
    PaintElementToBitmap(FBitmap.get(), FSVGRoot, true, FDrawElementInPlace);
}

void TCXSVGImage::Paint()
{
    TControl::Paint();
    TBitmap *bitmap = Bitmap();
    TCanvas *canvas = Canvas();
    if (!IsBuffered()) {
        if (FSVGRoot)
            DrawElementInRect(canvas, FSVGRoot, LocalRect(), FWrapMode, FScaleOriginal, FDrawElementInPlace);
        return;
    }
    PresentSVGBitmap(canvas, *bitmap, FWrapMode, Width(), Height(), canvas ? canvas->Scale() : 1, AbsoluteOpacity(),
                     FDisableInterpolation);
}

void TCXSVGImage::Resize()
{
    TControl::Resize();
    // With a bitmap of 200 by 200 pixels, growing the control to 150 by 150 keeps it, while a
    // width of 201 marks it stale.
    if ((FWrapMode == TSVGImageWrapMode::iwFit || FWrapMode == TSVGImageWrapMode::iwStretch)
        && (Width() > FBitmap->Width() || Height() > FBitmap->Height()))
        FNeedBitmapUpdate = true;
    Repaint();
}

void TCXSVGImage::Notification(TComponent *AComponent, TOperation Operation)
{
    TControl::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FSVGDocument.data())
        SetSVG(nullptr);
}

TRectF TCXSVGImage::PictureRect() const
{
    // For a draw rectangle from (40, 30) to (60, 40), the unscaled and tiled modes return (0, 0)
    // to (20, 10).
    const TRectF r = GetElementDrawRect(FSVGRoot, LocalRect(), FWrapMode, FScaleOriginal);
    // Unscaled and tiled pictures are drawn from the control's corner, while the draw rectangle
    // keeps the element where it stands in its document: an element shown alone would be looked
    // for beside its picture.
    if (FWrapMode == TSVGImageWrapMode::iwOriginal || FWrapMode == TSVGImageWrapMode::iwTile)
        return TRectF(0, 0, r.width(), r.height());
    return r;
}

TMatrix TCXSVGImage::PictureMatrix(const TRectF &R) const
{
    // Needs a root: ClickElement and UpdateCursor test FSVGRoot before they come here through
    // ElementUnder.
    const TMatrix fit = FSVGRoot->FitToRect(R);
    if (auto *doc = qobject_cast<TSVGDocument *>(FSVGRoot))
        return doc->GetViewMatrix(fit, R);
    return fit;
}

TSVGGraphicElement *TCXSVGImage::ElementUnder(const TPointF &P)
{
    const TRectF r = PictureRect();
    return FSVGRoot->ElementAtPos(PictureMatrix(r), Canvas(), FoldIntoFirstTile(P, r, FWrapMode), r, FSelectOptions);
}

void TCXSVGImage::ClickElement(const TPointF &P)
{
    if (!FSVGDocument || !OnClickElement || !FSVGRoot)
        return;
    OnClickElement(this, ElementUnder(P));
}

void TCXSVGImage::UpdateCursor(const TPointF &P)
{
    if (!FSVGRoot)
        return;
    // The picture's own matrix, as for clicks: with the view matrix alone an element shown by
    // itself would be looked for where it stands in the whole document. Set past our Cursor so
    // that the remembered cursor stays.
    TSVGGraphicElement *element = ElementUnder(P);
    TControl::SetCursor(element ? TCursor(element->Cursor()) : FDefaultCursor);
}

void TCXSVGImage::MouseMove(TShiftState Shift, double X, double Y)
{
    TControl::MouseMove(Shift, X, Y);
    if (FCursorTracking)
        UpdateCursor(TPointF(X, Y));
}

void TCXSVGImage::MouseUp(TMouseButton Button, TShiftState Shift, double X, double Y)
{
    TControl::MouseUp(Button, Shift, X, Y);
    // The button is not looked at, so releasing any of them counts as a click.
    ClickElement(TPointF(X, Y));
}
