#pragma once
// One element of an SVG tree (or a whole document) put into a rectangle of a canvas or over a
// bitmap, by a wrap mode and a scale, and the rectangle that takes.
//
// Wrap modes: iwOriginal draws at natural size at R's top-left; iwFit scales by one factor to
// fit R (enlarging too), centred, its edges rounded; iwStretch fills R; iwTile repeats the
// natural size from the canvas origin over R (one column and row more than R needs); iwCenter
// centres the natural size in R's size. InPlace draws an element of a document where it stands
// in the document's picture fitted to R, whatever the mode.
//
// Nothing is drawn for no element, an empty bitmap or bounds without area; exceptions of the
// drawing pass to the caller after the canvas is restored.
#include "SVGTypes.h"
#include "UiTypes.h"

class TBitmap;
class TCanvas;
class TSVGGraphicElement;

void PaintElementToBitmap(TBitmap *Bitmap, TSVGGraphicElement *Element, bool Clear, bool InPlace);
void DrawElementInRect(TCanvas *Canvas, TSVGGraphicElement *Element, const TRectF &R, TSVGImageWrapMode WrapMode,
                       float Scale, bool InPlace);
// The rectangle DrawElementInRect fills; for iwOriginal and iwTile the element's scaled bounds
// in its own coordinates.
TRectF GetElementDrawRect(TSVGGraphicElement *Element, const TRectF &R, TSVGImageWrapMode WrapMode, float Scale);
// In iwTile, the point of the first tile (of R's size) that a point of any tile stands for;
// otherwise the point itself.
TPointF FoldIntoFirstTile(const TPointF &P, const TRectF &R, TSVGImageWrapMode WrapMode);
