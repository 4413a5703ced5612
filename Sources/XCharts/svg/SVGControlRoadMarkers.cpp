// The markers of a path or point list turned into controls: at each vertex that takes one, the
// marker's content is made inside the referring element's control, placed as the drawing road
// places it (the marker viewport at the vertex, scaled by the stroke width, turned by the angle).
#include "CXPathData.h"
#include "SVGMarker.h"

#include <cmath>

namespace {

void GenerateVertexMarkerControls(TSVGGraphicElement *Element, TControl *Control,
                                  const std::vector<TSVGMarkerVertex> &Vertices, const TMatrix &aMatrix,
                                  const TRectF &aRect, const TSVGControlElementEvent &Callback)
{
    if (!Element->Document() || Vertices.empty())
        return;
    const TSVGElementMarkers markers = SVGElementMarkers(Element);
    if (markers.IsEmpty())
        return;
    // No stroke still places a marker at its own size.
    const float w = markers.StrokeWidth > 0 ? float(markers.StrokeWidth) : 1.0f;
    for (const TSVGMarkerVertex &v : Vertices) {
        using TK = TSVGMarkerVertex::TKind;
        switch (v.Kind) {
        case TK::Start:
            if (markers.Start)
                markers.Start->GenerateStartMarkerControls(Control, v.At, v.Next, w, aMatrix, aRect, Callback);
            break;
        case TK::Mid:
            if (markers.Mid)
                markers.Mid->GenerateMidMarkerControls(Control, v.Prev, v.At, v.Next, w, aMatrix, aRect, Callback);
            break;
        case TK::End:
            if (markers.End)
                markers.End->GenerateEndMarkerControls(Control, v.Prev, v.At, w, aMatrix, aRect, Callback);
            break;
        }
    }
}

} // namespace

void TSVGGraphicElement::GeneratePathMarkerControls(TControl *Control, const TCXPathData &Path, const TMatrix &aMatrix,
                                                    const TRectF &aRect, const TSVGControlElementEvent &Callback)
{
    GenerateVertexMarkerControls(this, Control, SVGPathMarkerVertices(Path), aMatrix, aRect, Callback);
}

void TSVGGraphicElement::GenerateMarkerControls(TControl *Control, const TCanvasPoints &Points, const TMatrix &aMatrix,
                                                const TRectF &aRect, const TSVGControlElementEvent &Callback)
{
    GenerateVertexMarkerControls(this, Control, SVGElementPointMarkerVertices(this, Points), aMatrix, aRect, Callback);
}

// A vertex without a direction gives angle 0 here instead of no marker: the controls stand for
// the marker wherever the drawing could put it.
void TSVGMarker::GenerateStartMarkerControls(TControl *Parent, const QPointF &P, const QPointF &Next, float StrokeWidth,
                                             const TMatrix &aMatrix, const TRectF &aRect,
                                             const TSVGControlElementEvent &Callback)
{
    float angle = 0;
    if (!StartAngle(P, Next, angle))
        angle = 0;
    GenerateControlsAtPoint(Parent, P, angle, StrokeWidth, aMatrix, aRect, Callback);
}

void TSVGMarker::GenerateMidMarkerControls(TControl *Parent, const QPointF &Prev, const QPointF &P, const QPointF &Next,
                                           float StrokeWidth, const TMatrix &aMatrix, const TRectF &aRect,
                                           const TSVGControlElementEvent &Callback)
{
    float angle = 0;
    if (!MidAngle(Prev, P, Next, angle)) {
        // A side of length 0 adds nothing to the bisector; the other side still turns the marker.
        const auto unit = [](const QPointF &V) {
            const double l = std::hypot(V.x(), V.y());
            return l > 0 ? V / l : QPointF();
        };
        const QPointF sum = unit(P - Prev) + unit(Next - P);
        angle = sum.isNull() ? 0 : float(std::atan2(sum.y(), sum.x()));
    }
    GenerateControlsAtPoint(Parent, P, angle, StrokeWidth, aMatrix, aRect, Callback);
}

void TSVGMarker::GenerateEndMarkerControls(TControl *Parent, const QPointF &Prev, const QPointF &P, float StrokeWidth,
                                           const TMatrix &aMatrix, const TRectF &aRect,
                                           const TSVGControlElementEvent &Callback)
{
    float angle = 0;
    if (!EndAngle(Prev, P, angle))
        angle = 0;
    GenerateControlsAtPoint(Parent, P, angle, StrokeWidth, aMatrix, aRect, Callback);
}

void TSVGMarker::GenerateControlsAtPoint(TControl *Parent, const QPointF &P, float Angle, float StrokeWidth,
                                         const TMatrix &aMatrix, const TRectF &aRect,
                                         const TSVGControlElementEvent &Callback)
{
    Q_UNUSED(aRect);
    const double s = FUnits == TSVGMarkerUnit::muStrokeWidth ? StrokeWidth : 1.0;
    // The marker viewport at the vertex, in the road's coordinates: what the content's own
    // viewports measure against.
    const QPointF corner1 = aMatrix.map(P);
    const QPointF corner2 = aMatrix.map(P + QPointF(FMarkerWidth->Value() * s, FMarkerHeight->Value() * s));
    const TRectF viewport = TRectF(corner1, corner2).normalized();
    GenerateChildControls(Parent, MarkerMatrix(P, Angle, StrokeWidth, aMatrix), viewport, Callback);
}
