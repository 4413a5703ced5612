// Bounds under a matrix and the hit test: which element lies under a point. The question goes
// down the tree the way drawing does, with the same matrices, and the topmost element in drawing
// order whose area counts under its pointer-events answers.
#include "CXPathData.h"
#include "SVGBasicShapes.h"
#include "SVGDocument.h"
#include "SVGGradient.h"
#include "SVGMarker.h"
#include "SVGPaint.h"
#include "SVGPath.h"
#include "SVGPattern.h"

namespace {

// Which areas of an element count for a pointer-events value.
enum class TCounts : quint8 { Never, WhenPainted, Always };

struct TAreas
{
    TCounts Fill;
    TCounts Stroke;
};

TAreas AreasOf(TSVGPointerEvents Events)
{
    using enum TSVGPointerEvents;
    switch (Events) {
    case peVisiblePainted:
    case pePainted:
        return {TCounts::WhenPainted, TCounts::WhenPainted};
    case peVisibleFill:
    case peFill:
        return {TCounts::Always, TCounts::Never};
    case peVisibleStroke:
    case peStroke:
        return {TCounts::Never, TCounts::Always};
    case peVisible:
    case peAll:
        return {TCounts::Always, TCounts::Always};
    case peNone:
        break;
    }
    return {TCounts::Never, TCounts::Never};
}

bool OnlyWhenVisible(TSVGPointerEvents Events)
{
    using enum TSVGPointerEvents;
    return Events == peVisiblePainted || Events == peVisibleFill || Events == peVisibleStroke || Events == peVisible;
}

bool Counts(TCounts Rule, bool Painted) { return Rule == TCounts::Always || (Rule == TCounts::WhenPainted && Painted); }

// Whether a paint paints something: a kind of its own, or a paint server it names.
bool Paints(const TBrush *Paint, const QString &URI, const TSVGElement *Element)
{
    if (Paint->Kind() != TBrushKind::None)
        return true;
    const TSVGDocument *doc = Element->Document();
    TSVGElement *server = nullptr;
    if (URI.isEmpty() || !doc || !doc->AllItems().TryGetValue(URI, server))
        return false;
    return qobject_cast<TSVGCustomGradient *>(server) || qobject_cast<TSVGPattern *>(server);
}

// Half the width of the thinnest band that is still easy to hit, in device units.
constexpr double HitHalfWidth = 1.5;

// Inside the box, or within the thinnest band of its outline.
bool InsideOrNear(const QPolygonF &Box, const QPointF &P)
{
    TCXPathData outline;
    outline.AddPolygon(TCanvasPoints(Box));
    return outline.PointInPath(P) || outline.PointInPathOutline(P, 2 * HitHalfWidth);
}

} // namespace

// ---- bounds ----

TRectF TSVGGraphicElement::GetBoundsRect(const TMatrix &aMatrix) const
{
    return TSVGElement::GetBoundsRect(FMatrix * aMatrix);
}

TRectF TSVGCustomGroup::GetBoundsRect(const TMatrix &aMatrix) const
{
    // The own bounds are kept with the children's in them; mapped as a whole they hold every
    // child's bounds mapped on its own (an axis-aligned box of a box is no smaller). Visiting the
    // children again walked every subtree once per group above it.
    return TSVGGraphicElement::GetBoundsRect(aMatrix);
}

TRectF TSVGCustomViewBox::GetBoundsRect(const TMatrix &aMatrix) const
{
    return TSVGGraphicElement::GetBoundsRect(aMatrix);
}

// ---- the road ----

TSVGGraphicElement *TSVGGraphicElement::ElementAtPos(TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                                     const TSVGSelectOptions &Options)
{
    return ElementAtPos(GetViewMatrix(aRect), Canvas, Pt, aRect, Options);
}

TSVGGraphicElement *TSVGGraphicElement::ElementAtPos(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                                     const TRectF &aRect, const TSVGSelectOptions &Options)
{
    TSVGDrawingCount count(this);
    count.Step();
    const TSVGPointerEvents events = PointerEvents();
    if (events == TSVGPointerEvents::peNone)
        return nullptr;
    // Not displayed: nothing of the subtree shows. Hidden by visibility: only the element's own
    // area is left out (HitTest), its children show by their own visibility.
    if (OnlyWhenVisible(events) && !(IsRendered() && Displayed())
        && !Options.Contains(TSVGSelectOption::soSelectInsisibleElements))
        return nullptr;
    if (!Options.Contains(TSVGSelectOption::soSelectInvisibled) && !IsEnabled())
        return nullptr;
    return FindElementAt(aMatrix, Canvas, Pt, aRect, Options);
}

TSVGGraphicElement *TSVGCustomViewBox::ElementAtPos(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                                    const TRectF &aRect, const TSVGSelectOptions &Options)
{
    TSVGDrawingCount count(this);
    count.Step();
    // Markers and patterns are only ever hit where they are placed, never where they stand.
    if (!IsRendered() && !Options.Contains(TSVGSelectOption::soSelectInsisibleElements))
        return nullptr;
    return FindElementAt(GetViewMatrix(ViewportRect()) * aMatrix, Canvas, Pt, aRect, Options);
}

TSVGGraphicElement *TSVGGraphicElement::FindElementAt(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                                      const TRectF &aRect, const TSVGSelectOptions &Options)
{
    const TMatrix m = FMatrix * aMatrix;
    for (int i = Count() - 1; i >= 0; --i)
        if (auto *child = qobject_cast<TSVGGraphicElement *>(Item(i)))
            if (TSVGGraphicElement *found = child->ElementAtPos(m, Canvas, Pt, aRect, Options))
                return found;
    return HitTest(m, Canvas, Pt, aRect, Options);
}

TSVGGraphicElement *TSVGGraphicElement::HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                                const TRectF &aRect, const TSVGSelectOptions &Options)
{
    if (OnlyWhenVisible(PointerEvents()) && !VisibilityShown()
        && !Options.Contains(TSVGSelectOption::soSelectInsisibleElements))
        return nullptr;
    const TAreas areas = AreasOf(PointerEvents());
    const TSVGPen *pen = ResolvedPen();
    TRectF r = GetBoundsRect();
    if (Counts(areas.Stroke, Paints(pen, pen->URI(), this))) {
        const double t = pen->Thickness();
        r.adjust(-t, -t, t, t);
    }
    const QPolygonF box = aMatrix.map(QPolygonF(r));
    if (!InsideOrNear(box, Pt))
        return nullptr;
    UpdateShape(aMatrix, Canvas, aRect);
    TCXPathData *shape = GetShape();
    if (Options.Contains(TSVGSelectOption::soSelectBoundingBox) || !shape || shape->IsEmpty())
        return ElementFound(this);
    return ContainsPoint(aMatrix, Canvas, Pt, aRect, *shape, Options);
}

TSVGGraphicElement *TSVGGraphicElement::ContainsPoint(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                                      const TRectF &aRect, const TCXPathData &Path,
                                                      const TSVGSelectOptions &Options)
{
    Q_UNUSED(Canvas);
    const std::unique_ptr<TCXPathData> copy = Path.Clone();
    copy->ApplyMatrix(aMatrix);
    const TAreas areas = AreasOf(PointerEvents());
    const TRectF bounds = GetBoundsRect();
    const TSVGBrush *brush = GetBrush(aMatrix, bounds, GetNearestViewport(aRect));
    const bool fill = Options.Contains(TSVGSelectOption::soSelectdNoFilled)
                      || Counts(areas.Fill, Paints(brush, brush->URI(), this));
    if (fill && copy->Count() > 2) {
        QPainterPath area = copy->ToQPainterPath();
        area.setFillRule(FillRule() == TSVGFillRule::frEvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        if (area.contains(Pt))
            return ElementFound(this);
    }
    const TSVGPen *pen = GetPen(TMatrix(), bounds);
    if (!Counts(areas.Stroke, Paints(pen, pen->URI(), this)))
        return nullptr;
    const double width = StrokeWidthUnder(pen, aMatrix, VectorEffect() == TSVGVectorEffect::veNone);
    if (copy->PointInPathOutline(Pt, std::max(width, 2 * HitHalfWidth)))
        return ElementFound(this);
    return nullptr;
}

// ---- markers ----

TSVGGraphicElement *TSVGGraphicElement::PathMarkerAtPos(const TCXPathData &Path, const TMatrix &aMatrix,
                                                        TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                                        const TSVGSelectOptions &Options)
{
    // A click on a marker selects the element it marks.
    if (SVGMarkerAtPos(this, SVGPathMarkerVertices(Path), aMatrix, Canvas, Pt, aRect, Options))
        return ElementFound(this);
    return nullptr;
}

TSVGGraphicElement *TSVGGraphicElement::VertexMarkerAtPos(const TCanvasPoints &Points, const TMatrix &aMatrix,
                                                          TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                                          const TSVGSelectOptions &Options)
{
    if (SVGMarkerAtPos(this, SVGElementPointMarkerVertices(this, Points), aMatrix, Canvas, Pt, aRect, Options))
        return ElementFound(this);
    return nullptr;
}

// ---- groups ----

TSVGGraphicElement *TSVGCustomGroup::HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                             const TRectF &aRect, const TSVGSelectOptions &Options)
{
    Q_UNUSED(aMatrix);
    Q_UNUSED(Canvas);
    Q_UNUSED(Pt);
    Q_UNUSED(aRect);
    Q_UNUSED(Options);
    return nullptr;
}

TSVGGraphicElement *TSVGCustomGroup::FindElementAt(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                                   const TRectF &aRect, const TSVGSelectOptions &Options)
{
    TSVGGraphicElement *found = TSVGGraphicElement::FindElementAt(aMatrix, Canvas, Pt, aRect, Options);
    // Each group on the way up answers for itself, so the outermost one below the root wins.
    if (found && Options.Contains(TSVGSelectOption::soSelectGroups) && Owner())
        return ElementFound(this);
    return found;
}

// ---- use ----

TSVGGraphicElement *TSVGUse::HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                     const TSVGSelectOptions &Options)
{
    if (!Owner())
        return nullptr;
    const TWalk walk(this, true);
    TSVGGraphicElement *target = walk.Target();
    if (!target)
        return nullptr;
    TRectF viewport = aRect;
    const TMatrix m = ReferenceMatrix(target, aMatrix, viewport);
    if (target->ElementAtPos(m, Canvas, Pt, viewport, Options))
        return ElementFound(this);
    return nullptr;
}

// ---- shapes ----

TSVGGraphicElement *TSVGLine::HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                      const TSVGSelectOptions &Options)
{
    // A line's box has no area: only its outline is tested, then the markers it draws (an
    // arrowhead on a line answers as one on a path does).
    TCXPathData *shape = GetShape();
    if (!shape || shape->IsEmpty())
        return nullptr;
    if (TSVGGraphicElement *found = ContainsPoint(aMatrix, Canvas, Pt, aRect, *shape, Options))
        return found;
    return VertexMarkerAtPos({QPointF(FX, FY), QPointF(FWidth, FHeight)}, aMatrix, Canvas, Pt, aRect, Options);
}

TSVGGraphicElement *TSVGPolyline::HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                          const TRectF &aRect, const TSVGSelectOptions &Options)
{
    if (TSVGGraphicElement *found = TSVGBasicShape::HitTest(aMatrix, Canvas, Pt, aRect, Options))
        return found;
    if (FPoints.isEmpty())
        return nullptr;
    return VertexMarkerAtPos(FPoints, aMatrix, Canvas, Pt, aRect, Options);
}

TSVGGraphicElement *TSVGPath::HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                      const TSVGSelectOptions &Options)
{
    if (TSVGGraphicElement *found = TSVGGraphicElement::HitTest(aMatrix, Canvas, Pt, aRect, Options))
        return found;
    if (FData->IsEmpty())
        return nullptr;
    return PathMarkerAtPos(*FData, aMatrix, Canvas, Pt, aRect, Options);
}
