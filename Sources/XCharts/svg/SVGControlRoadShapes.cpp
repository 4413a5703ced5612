// Paths and basic shapes turned into path controls: the outline goes into the control's data (in
// the element's own coordinates; the graphic element's placing moves it into the road's), and
// the markers on the vertices become controls inside it.
#include "CXPathData.h"
#include "SVGBasicShapes.h"
#include "SVGElementControls.h"
#include "SVGPath.h"

void TSVGPath::AssignTo(QObject *Dest)
{
    if (auto *path = qobject_cast<TCXSVGPath *>(Dest))
        path->SetData(FData.get());
    TSVGGraphicElement::AssignTo(Dest);
}

void TSVGPath::AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect, const TSVGControlElementEvent &Callback)
{
    TSVGGraphicElement::AssignToControl(Control, aMatrix, aRect, Callback);
    GeneratePathMarkerControls(Control, *FData, aMatrix, aRect, Callback);
}

void TSVGBasicShape::AssignTo(QObject *Dest)
{
    if (auto *path = qobject_cast<TCXSVGPath *>(Dest)) {
        TCXPathData outline;
        BuildShape(outline);
        const TSVGElementType type = GetSVGType();
        if (type == TSVGElementType::etPolyline || type == TSVGElementType::etPolygon) {
            // A point list is the whole figure, filled by the element's rule.
            if (FillRule() != TSVGFillRule::frNone)
                outline.SetFillMode(FillRule() == TSVGFillRule::frEvenOdd ? TCXFillMode::fmEvenOdd : TCXFillMode::fmNonZero);
            else
                outline.SetFillMode(path->Data()->FillMode());
            path->SetData(&outline);
        } else {
            path->Data()->Append(outline);
        }
    }
    TSVGGraphicElement::AssignTo(Dest);
}

void TSVGLine::AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect, const TSVGControlElementEvent &Callback)
{
    TSVGBasicShape::AssignToControl(Control, aMatrix, aRect, Callback);
    GenerateMarkerControls(Control, {QPointF(FX, FY), QPointF(FWidth, FHeight)}, aMatrix, aRect, Callback);
}

void TSVGPolyline::AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                                   const TSVGControlElementEvent &Callback)
{
    TSVGBasicShape::AssignToControl(Control, aMatrix, aRect, Callback);
    GenerateMarkerControls(Control, FPoints, aMatrix, aRect, Callback);
}
