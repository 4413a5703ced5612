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

#include <QScopedValueRollback>
#include <cmath>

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

// A container of this many children keeps where each can be hit.
constexpr int HitBoxesFrom = 16;

// Deeper than this a reach is not measured (references may run in a cycle).
constexpr int MostReachDepth = 64;

// The smallest and largest stretch of M's linear part.
bool SingularValues(const TMatrix &M, double &Smallest, double &Largest)
{
    if (!M.isAffine())
        return false;
    const double a = M.m11(), b = M.m12(), c = M.m21(), d = M.m22();
    const double t = a * a + b * b + c * c + d * d, det = std::abs(a * d - b * c);
    const double root = std::sqrt(std::max(0.0, t * t - 4 * det * det));
    Largest = std::sqrt((t + root) / 2);
    Smallest = Largest > 0 ? det / Largest : 0;
    return std::isfinite(Largest) && std::isfinite(Smallest);
}

// Pt in the space M maps to the device, and how far the thinnest band (HitHalfWidth device units)
// reaches there. False where the boxes cannot answer: M flattens, is not affine, or stretches one
// direction over twice another (a line's band is measured for no more than that).
bool PointInSpace(const TMatrix &M, const TPointF &Pt, QPointF &Local, double &Margin)
{
    double smallest = 0, largest = 0;
    if (!SingularValues(M, smallest, largest) || !(smallest > 0) || largest > 2 * smallest)
        return false;
    bool invertible = false;
    const TMatrix inverse = M.inverted(&invertible);
    if (!invertible)
        return false;
    Local = inverse.map(QPointF(Pt));
    // With room for the rounding of single-precision geometry.
    Margin = HitHalfWidth / smallest * 1.001 + 1e-6 * (std::abs(Local.x()) + std::abs(Local.y()) + 1);
    return std::isfinite(Local.x()) && std::isfinite(Local.y()) && std::isfinite(Margin);
}

} // namespace

// ---- reach ----

TSVGHitBox TSVGHitBox::Of(const QRectF &R)
{
    const QRectF r = R.normalized();
    if (!(std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) && std::isfinite(r.bottom())))
        return Everything();
    return {r.left(), r.top(), r.right(), r.bottom()};
}

void TSVGHitBox::Unite(const TSVGHitBox &B)
{
    if (B.IsEmpty())
        return;
    if (IsEmpty()) {
        *this = B;
        return;
    }
    Left = std::min(Left, B.Left);
    Top = std::min(Top, B.Top);
    Right = std::max(Right, B.Right);
    Bottom = std::max(Bottom, B.Bottom);
}

TSVGHitBox TSVGHitBox::Mapped(const TMatrix &M) const
{
    if (IsEmpty())
        return {};
    if (!(std::isfinite(Left) && std::isfinite(Top) && std::isfinite(Right) && std::isfinite(Bottom)) || !M.isAffine())
        return Everything();
    return Of(M.mapRect(QRectF(QPointF(Left, Top), QPointF(Right, Bottom))));
}

TSVGHitBox TSVGHitBox::Grown(double D) const
{
    if (IsEmpty())
        return {};
    if (!std::isfinite(D))
        return Everything();
    return {Left - D, Top - D, Right + D, Bottom + D};
}

double SVGMatrixCondition(const TMatrix &M)
{
    double smallest = 0, largest = 0;
    if (!SingularValues(M, smallest, largest) || !(smallest > 0))
        return qInf();
    return largest / smallest;
}

TSVGHitBox TSVGGraphicElement::HitReach(TSVGHitReachWalk &Walk)
{
    if (PointerEvents() == TSVGPointerEvents::peNone)
        return {};
    return ContentHitReach(FMatrix, Walk);
}

TSVGHitBox TSVGCustomViewBox::HitReach(TSVGHitReachWalk &Walk)
{
    // As ElementAtPos asks: through the viewport transform, whatever the own pointer-events.
    return ContentHitReach(Matrix() * GetViewMatrix(ViewportRect()), Walk);
}

TSVGHitBox TSVGGraphicElement::ContentHitReach(const TMatrix &Local, TSVGHitReachWalk &Walk)
{
    if (Walk.Depth >= MostReachDepth)
        return TSVGHitBox::Everything();
    const QScopedValueRollback depth(Walk.Depth, Walk.Depth + 1);
    const QScopedValueRollback condition(Walk.Condition, Walk.Condition * SVGMatrixCondition(Local));
    TSVGHitBox box = OwnHitReach(Walk);
    for (int i = Count() - 1; i >= 0 && !box.IsEverything(); --i)
        if (TSVGElement *child = Item(i); child->IsGraphicElement())
            box.Unite(static_cast<TSVGGraphicElement *>(child)->HitReach(Walk));
    return box.Mapped(Local);
}

TSVGHitBox TSVGGraphicElement::OwnHitReach(TSVGHitReachWalk &Walk)
{
    Q_UNUSED(Walk);
    // HitTest's box, grown by the stroke whether it counts or not.
    const double t = std::abs(double(ResolvedPen()->Thickness()));
    return TSVGHitBox::Of(GetBoundsRect()).Grown(t);
}

TSVGHitBox TSVGCustomGroup::OwnHitReach(TSVGHitReachWalk &Walk)
{
    Q_UNUSED(Walk);
    return {};
}

TSVGHitBox TSVGGraphicElement::MarkersHitReach(const std::vector<TSVGMarkerVertex> &Vertices, TSVGHitReachWalk &Walk)
{
    if (!Document() || Vertices.empty())
        return {};
    const TSVGElementMarkers markers = SVGElementMarkers(this);
    if (markers.IsEmpty())
        return {};
    // Each marker's content placed at the origin unturned; turned about a vertex it stays
    // within the distance of its farthest corner.
    const double width = std::max(markers.StrokeWidth, 0.1);
    double radius = -1;
    for (TSVGMarker *marker : {markers.Start, markers.Mid, markers.End}) {
        if (!marker)
            continue;
        const TSVGHitBox content = marker->ContentHitReach(marker->Matrix() * marker->MarkerMatrix(QPointF(), 0, width, TMatrix()), Walk);
        if (content.IsEmpty())
            continue;
        if (content.IsEverything())
            return content;
        for (const double x : {content.Left, content.Right})
            for (const double y : {content.Top, content.Bottom})
                radius = std::max(radius, std::hypot(x, y));
    }
    if (radius < 0)
        return {};
    TSVGHitBox at;
    for (const TSVGMarkerVertex &v : Vertices)
        at.Unite({v.At.x(), v.At.y(), v.At.x(), v.At.y()});
    return at.Grown(radius);
}

TSVGHitBox TSVGPath::OwnHitReach(TSVGHitReachWalk &Walk)
{
    TSVGHitBox box = TSVGGraphicElement::OwnHitReach(Walk);
    if (!FData->IsEmpty())
        box.Unite(MarkersHitReach(SVGPathMarkerVertices(*FData), Walk));
    return box;
}

TSVGHitBox TSVGPolyline::OwnHitReach(TSVGHitReachWalk &Walk)
{
    TSVGHitBox box = TSVGBasicShape::OwnHitReach(Walk);
    if (!FPoints.isEmpty())
        box.Unite(MarkersHitReach(SVGElementPointMarkerVertices(this, FPoints), Walk));
    return box;
}

TSVGHitBox TSVGLine::OwnHitReach(TSVGHitReachWalk &Walk)
{
    // The band around the outline: half the stroke as the device has it, which the element's
    // space sees stretched by at most the matrices' condition (the container's own at most 2).
    if (VectorEffect() != TSVGVectorEffect::veNone)
        return TSVGHitBox::Everything();
    const double t = StrokeWidthUnder(GetPen(TMatrix(), GetBoundsRect()), TMatrix(), false);
    TSVGHitBox box = TSVGHitBox::Of(QRectF(QPointF(FX, FY), QPointF(FWidth, FHeight))).Grown(t * Walk.Condition);
    box.Unite(MarkersHitReach(SVGElementPointMarkerVertices(this, {QPointF(FX, FY), QPointF(FWidth, FHeight)}), Walk));
    return box;
}

TSVGHitBox TSVGUse::OwnHitReach(TSVGHitReachWalk &Walk)
{
    if (!Owner())
        return {};
    const TWalk walk(this, true);
    TSVGGraphicElement *target = walk.Target();
    if (!target)
        return {};
    // Another document's changes are not heard here.
    if (target->RootDocument() != RootDocument())
        return TSVGHitBox::Everything();
    TRectF viewport;
    const TMatrix m = ReferenceMatrix(target, TMatrix(), viewport);
    const QScopedValueRollback condition(Walk.Condition, Walk.Condition * SVGMatrixCondition(m));
    return target->HitReach(Walk).Mapped(m);
}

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
    // Of many children only those whose reach holds the point are asked. Inside a use the
    // children inherit from it, which the kept boxes do not know.
    const std::vector<TSVGHitBox> *boxes = nullptr;
    QPointF local;
    double margin = 0;
    if (Count() >= HitBoxesFrom && !TSVGUse::Walking() && PointInSpace(m, Pt, local, margin))
        if (TSVGDocument *root = RootDocument())
            if (boxes = root->HitBoxes(this); boxes && boxes->size() != size_t(Count()))
                boxes = nullptr;
    for (int i = Count() - 1; i >= 0; --i) {
        if (boxes && !(*boxes)[size_t(i)].Holds(local, margin))
            continue;
        if (auto *child = qobject_cast<TSVGGraphicElement *>(Item(i)))
            if (TSVGGraphicElement *found = child->ElementAtPos(m, Canvas, Pt, aRect, Options))
                return found;
    }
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
