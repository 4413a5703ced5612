#pragma once
// Paint servers laid onto a canvas brush: an element whose fill or stroke names a gradient or a
// pattern by id gets, in the canvas's fill or stroke, a gradient or a tile made for its own
// bounding box and matrix. What SVG paints for degenerate servers: a gradient without stops
// paints the declared fallback colour (or nothing), one stop (or a gradient of no length or
// radius) paints one colour, a gradient or pattern in bounding-box units on an element without
// area paints the fallback (or nothing), a refused tile nothing. A name that finds no server
// leaves the brush as declared (its fallback colour, or none).
#include "UiTypes.h"

class TBrush;
class TSVGGraphicElement;

// Answers whether the id named a paint server.
bool ApplySVGPaintServer(TSVGGraphicElement *Element, TBrush *Target, const QString &URI, const TMatrix &aMatrix,
                         const TRectF &BoundingRect, const TRectF &ViewportRect);
