/*
 * Reads the basic shapes' attributes into the geometry fields, derives outlines from them and
 * writes them back to XML. BuildShape appends the outline for the current fields to an empty path.
 * The base class calls it in two places: GetShape keeps the result in FShape, while DrawShape uses
 * a temporary path as long as no FShape exists. Lines and polylines then add their vertex markers,
 * and a plain filled rectangle can skip the outline altogether. Code that alters the geometry
 * calls Changed afterwards, so that a kept outline is not used for the new values.
 */
#include "SVGBasicShapes.h"

#include "CXPathData.h"
#include "NumberFormat.h"
#include "SVGDocument.h"
#include "SVGNumbers.h"
#include "SVGXml.h"
#include "XmlDocument.h"

#include <algorithm>

namespace {

// Gives every shape class a factory with the same plain function signature, so that its address
// can stand in the class table.
template <class T>
TSVGElement *Make(TSVGDocument *aOwner)
{
    return new T(aOwner);
}

// An ellipse as SVG lays it out: from its rightmost point, through the bottom first (clockwise on
// screen), closed. Dashes and caps follow that order.
void AddSVGEllipse(TCXPathData &Shape, const TRectF &R)
{
    // The handle length, as a fraction of the radius, with which one cubic curve approximates a
    // quarter ellipse: 4/3 * (sqrt(2) - 1). A radius of 10 gives handles of about 5.52.
    constexpr double K = 0.5522847498;
    const double cx = (R.left() + R.right()) / 2, cy = (R.top() + R.bottom()) / 2;
    const double rx = R.width() / 2, ry = R.height() / 2, c = K * rx, v = K * ry;
    // For the box (0, 0)-(20, 10) the curves run from (20, 5) to (10, 10), (0, 5), (10, 0) and
    // back to (20, 5).
    Shape.MoveTo({cx + rx, cy});
    Shape.CurveTo({cx + rx, cy + v}, {cx + c, cy + ry}, {cx, cy + ry});
    Shape.CurveTo({cx - c, cy + ry}, {cx - rx, cy + v}, {cx - rx, cy});
    Shape.CurveTo({cx - rx, cy - v}, {cx - c, cy - ry}, {cx, cy - ry});
    Shape.CurveTo({cx + c, cy - ry}, {cx + rx, cy - v}, {cx + rx, cy});
    // The last curve already ends on the start point; closing gives the stroke a join there
    // instead of two caps.
    Shape.ClosePath();
}

} // namespace

void RegisterSVGBasicShapes()
{
    using enum TSVGElementType;
    RegisterSVGElementClass(etCircle, &Make<TSVGCircle>);
    RegisterSVGElementClass(etEllipse, &Make<TSVGEllipse>);
    RegisterSVGElementClass(etRectangle, &Make<TSVGRectangle>);
    RegisterSVGElementClass(etLine, &Make<TSVGLine>);
    RegisterSVGElementClass(etPolyline, &Make<TSVGPolyline>);
    RegisterSVGElementClass(etPolygon, &Make<TSVGPolygon>);
}

// ---- common ----

TSVGElementTypes TSVGBasicShape::ChildSVGTypes() const
{
    using enum TSVGElementType;
    return {etDesc, etTitle, etMetadata};
}

// The first call creates FShape, and from then on DrawShape takes the kept outline instead of
// building its own.
TCXPathData *TSVGBasicShape::GetShape()
{
    if (FShapeCacheChanged || !FShape) {
        if (!FShape)
            FShape = std::make_unique<TCXPathData>();
        // The path object is emptied and refilled, not replaced, so its address survives a
        // rebuild. Clear is needed because BuildShape only appends.
        FShape->BeginUpdate();
        FShape->Clear();
        BuildShape(*FShape);
        FShape->EndUpdate();
    }
    return TSVGGraphicElement::GetShape();
}

bool TSVGBasicShape::DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    // A kept outline is left to the inherited drawing; the code below serves elements that have
    // none.
    if (FShape)
        return TSVGGraphicElement::DrawShape(aMatrix, Canvas, aRect);
    TCXPathData shape;
    BuildShape(shape);
    // A shape without an outline, such as a circle of radius 0, reports that nothing was painted.
    if (shape.IsEmpty())
        return false;
    PaintShape(shape, aMatrix, Canvas);
    return true;
}

void TSVGBasicShape::WriteNumber(TXMLNode *Node, const QString &Name, float Value, bool Compact) const
{
    // The US settings keep the decimal point a point in every locale, as SVG requires. The last
    // argument is true only for a zero in compact mode.
    SetXMLAttribute(Node, Name, FormatFloat(GetFormatStr(), double(Value), USFormatSettings()), Value == 0 && Compact);
}

// ---- circle ----

void TSVGCircle::SetWidth(float Value)
{
    Value = std::max(Value, 0.0f);
    // Both fields are compared, so a height that differs from the radius is brought back in line
    // even when the radius itself stays the same.
    if (Value == FWidth && Value == FHeight)
        return;
    FWidth = FHeight = Value;
    Changed(this);
}

void TSVGCircle::SetHeight(float Value) { SetWidth(Value); }

// FX and FY are the centre and FWidth the radius, so the box is twice FWidth wide: centre (50, 40)
// and radius 10 give (40, 30)-(60, 50).
TRectF TSVGCircle::GetBoundsRect() const { return MakeRectF(FX - FWidth, FY - FWidth, FX + FWidth, FY + FWidth); }

void TSVGCircle::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGBasicShape::LoadAttributesFromXML(Node);
    // Cleared first, so that a second load does not mix the old geometry with the new.
    FX = FY = FWidth = 0;
    ReadLengthAttribute(Node, QStringLiteral("cx"), true, FX);
    ReadLengthAttribute(Node, QStringLiteral("cy"), false, FY);
    // The radius belongs to neither axis, so a percentage of it is taken of the view box's
    // diagonal, while cx uses the horizontal and cy the vertical axis.
    ReadLengthAttribute(Node, QStringLiteral("r"), TPercentAxis::Diagonal, FWidth);
    FHeight = FWidth;
}

void TSVGCircle::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGBasicShape::SaveAttributesToXML(Node);
    // Compact output may drop zeros because loading starts from 0. The height is not written, as
    // it only mirrors r.
    const bool compact = UseCompactXML();
    WriteNumber(Node, QStringLiteral("cx"), FX, compact);
    WriteNumber(Node, QStringLiteral("cy"), FY, compact);
    WriteNumber(Node, QStringLiteral("r"), FWidth, compact);
}

void TSVGCircle::BuildShape(TCXPathData &Shape) const
{
    const TRectF r = GetBoundsRect();
    if (r.width() > 0 && r.height() > 0)
        AddSVGEllipse(Shape, r);
}

// ---- ellipse ----

TRectF TSVGEllipse::GetBoundsRect() const { return MakeRectF(FX - FWidth, FY - FHeight, FX + FWidth, FY + FHeight); }

void TSVGEllipse::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGBasicShape::LoadAttributesFromXML(Node);
    FX = FY = FWidth = FHeight = 0;
    ReadLengthAttribute(Node, QStringLiteral("cx"), true, FX);
    ReadLengthAttribute(Node, QStringLiteral("cy"), false, FY);
    // The flag means "present and not negative", so a negative radius is handled exactly like a
    // missing one.
    const bool hasX = ReadLengthAttribute(Node, QStringLiteral("rx"), true, FWidth) && FWidth >= 0;
    const bool hasY = ReadLengthAttribute(Node, QStringLiteral("ry"), false, FHeight) && FHeight >= 0;
    // A radius that is missing or negative takes the other one (both missing: nothing is drawn).
    if (!hasX)
        FWidth = hasY ? FHeight : 0;
    // hasX still tells how rx was read, even if FWidth was replaced above. With rx = -3 and ry = 8
    // both become 8; with neither usable both become 0, which also removes a negative value.
    if (!hasY)
        FHeight = hasX ? FWidth : 0;
}

void TSVGEllipse::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGBasicShape::SaveAttributesToXML(Node);
    const bool compact = UseCompactXML();
    WriteNumber(Node, QStringLiteral("cx"), FX, compact);
    WriteNumber(Node, QStringLiteral("cy"), FY, compact);
    WriteNumber(Node, QStringLiteral("rx"), FWidth, compact);
    WriteNumber(Node, QStringLiteral("ry"), FHeight, compact);
}

void TSVGEllipse::BuildShape(TCXPathData &Shape) const
{
    const TRectF r = GetBoundsRect();
    if (r.width() > 0 && r.height() > 0)
        AddSVGEllipse(Shape, r);
}

// ---- line ----

void TSVGLine::SetWidth(float Value)
{
    // FWidth holds x2, a position and not a length, so there is no lower bound as there is for a
    // circle's radius.
    if (Value == FWidth)
        return;
    FWidth = Value;
    Changed(this);
}

void TSVGLine::SetHeight(float Value)
{
    if (Value == FHeight)
        return;
    FHeight = Value;
    Changed(this);
}

TRectF TSVGLine::GetBoundsRect() const
{
    // Not normalised: a line drawn leftwards has its left edge at x1.
    TRectF r;
    // A vertical line from (10, 0) to (10, 50) gives the edges 10, 0, 11, 50, so its box has some
    // width.
    r.setCoords(FX, FY, FWidth == FX ? FWidth + 1 : FWidth, FHeight == FY ? FHeight + 1 : FHeight);
    return r;
}

bool TSVGLine::DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    // The result speaks for the outline alone. The markers come second, to lie above the line, and
    // are requested even if the ends coincide and no outline exists.
    const bool painted = TSVGBasicShape::DrawShape(aMatrix, Canvas, aRect);
    DrawVertexMarkers({QPointF(FX, FY), QPointF(FWidth, FHeight)}, aMatrix, Canvas, aRect);
    return painted;
}

void TSVGLine::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGBasicShape::LoadAttributesFromXML(Node);
    FX = FY = FWidth = FHeight = 0;
    ReadLengthAttribute(Node, QStringLiteral("x1"), true, FX);
    ReadLengthAttribute(Node, QStringLiteral("y1"), false, FY);
    ReadLengthAttribute(Node, QStringLiteral("x2"), true, FWidth);
    ReadLengthAttribute(Node, QStringLiteral("y2"), false, FHeight);
}

void TSVGLine::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGBasicShape::SaveAttributesToXML(Node);
    // Zeros are left out here whatever the compact setting says; loading starts from 0 and so
    // restores them.
    WriteNumber(Node, QStringLiteral("x1"), FX, true);
    WriteNumber(Node, QStringLiteral("y1"), FY, true);
    WriteNumber(Node, QStringLiteral("x2"), FWidth, true);
    WriteNumber(Node, QStringLiteral("y2"), FHeight, true);
}

void TSVGLine::BakeGeometry(const TMatrix &aMatrix)
{
    // Both ends are mapped as points, since FWidth and FHeight are coordinates. A shift by (5, 0)
    // turns (0, 0)-(10, 0) into (5, 0)-(15, 0).
    const QPointF a = aMatrix.map(QPointF(FX, FY));
    const QPointF b = aMatrix.map(QPointF(FWidth, FHeight));
    FX = float(a.x());
    FY = float(a.y());
    FWidth = float(b.x());
    FHeight = float(b.y());
    Changed(this);
}

void TSVGLine::BuildShape(TCXPathData &Shape) const
{
    if (FX == FWidth && FY == FHeight)
        return;
    Shape.MoveTo(TPointF(FX, FY));
    Shape.LineTo(TPointF(FWidth, FHeight));
}

// ---- polyline and polygon ----

void TSVGPolyline::SetPoints(const TCanvasPoints &Value)
{
    // There is no comparison with the old list: setting equal points also counts as a change.
    FPoints = Value;
    Changed(this);
}

QString TSVGPolyline::Polygon() const
{
    // The second argument is the index of the last point, which is -1 for an empty list.
    return FormatPointList(FPoints, int(FPoints.size()) - 1, TSVGUnit::suNone, GetFormatStr());
}

// Goes through the virtual SetPoints, so an override of that sees points given as text too.
void TSVGPolyline::SetPolygon(const QString &Value) { SetPoints(ParsePointList(Value)); }

TRectF TSVGPolyline::GetBoundsRect() const
{
    if (FPoints.isEmpty())
        return {};
    // Starting from the first point keeps the origin out of the box: (10, 20) and (5, 40) give (5,
    // 20)-(10, 40).
    QPointF lo = FPoints.first(), hi = lo;
    for (const QPointF &p : FPoints) {
        lo = {std::min(lo.x(), p.x()), std::min(lo.y(), p.y())};
        hi = {std::max(hi.x(), p.x()), std::max(hi.y(), p.y())};
    }
    return TRectF(lo, hi);
}

void TSVGPolyline::Clear()
{
    const TSVGUpdateBracket bracket(this);
    FPoints.clear();
    TSVGBasicShape::Clear();
}

void TSVGPolyline::AssignProperties(const TSVGElement *Source)
{
    // A polygon is a polyline too, so points pass between the two kinds. Any other source leaves
    // the present points alone.
    if (const auto *line = qobject_cast<const TSVGPolyline *>(Source))
        FPoints = line->FPoints;
    TSVGBasicShape::AssignProperties(Source);
}

void TSVGPolyline::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGBasicShape::LoadAttributesFromXML(Node);
    FPoints = GetXMLPointsAttribute(Node, QStringLiteral("points"));
    // Needed after the points are in place, because the base method ran while the old ones were
    // still there.
    Changed(this);
}

void TSVGPolyline::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGBasicShape::SaveAttributesToXML(Node);
    const QString text = Polygon();
    if (!text.isEmpty())
        SetXMLAttribute(Node, QStringLiteral("points"), text);
}

void TSVGPolyline::BakeGeometry(const TMatrix &aMatrix)
{
    // A polygon's closing edge is not stored as a point, so mapping the vertices covers it as
    // well.
    for (QPointF &p : FPoints)
        p = aMatrix.map(p);
    Changed(this);
}

void TSVGPolyline::BuildShape(TCXPathData &Shape) const
{
    // The test of the last point below needs at least one point to look at.
    if (FPoints.isEmpty())
        return;
    // The kind of the last point is checked afterwards, so that a polygon does not get a second
    // Close if AddPolygon has ended with one.
    Shape.AddPolygon(FPoints);
    if (Closed() && Shape.Points(Shape.Count() - 1).Kind != TPathPointKind::Close)
        Shape.ClosePath();
}

bool TSVGPolyline::DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    const bool painted = TSVGBasicShape::DrawShape(aMatrix, Canvas, aRect);
    DrawVertexMarkers(FPoints, aMatrix, Canvas, aRect);
    return painted;
}

// ---- rectangle ----

void TSVGRectangle::SetRX(float Value)
{
    // The inner max keeps the upper limit from falling below 0, since std::clamp is undefined when
    // its limits cross. The limit comes from the present width, so set the size before the radius:
    // at width 40, a radius of 25 becomes 20.
    Value = std::clamp(Value, 0.0f, std::max(GetWidth() / 2, 0.0f));
    if (Value == FRX)
        return;
    FRX = Value;
    Changed(this);
}

void TSVGRectangle::SetRY(float Value)
{
    Value = std::clamp(Value, 0.0f, std::max(GetHeight() / 2, 0.0f));
    if (Value == FRY)
        return;
    FRY = Value;
    Changed(this);
}

void TSVGRectangle::Clear()
{
    const TSVGUpdateBracket bracket(this);
    FRX = FRY = 0;
    TSVGBasicShape::Clear();
}

void TSVGRectangle::AssignProperties(const TSVGElement *Source)
{
    if (const auto *rect = qobject_cast<const TSVGRectangle *>(Source)) {
        // Copied into the fields directly, because the setters would limit the radii by this
        // rectangle's size before the base method has run.
        FRX = rect->FRX;
        FRY = rect->FRY;
    }
    TSVGBasicShape::AssignProperties(Source);
}

void TSVGRectangle::LoadAttributesFromXML(TXMLNode *Node)
{
    // Must come first: the limits at the end use the width and height.
    TSVGBasicShape::LoadAttributesFromXML(Node);
    float rx = FRX, ry = FRY;
    const bool hasX = ReadLengthAttribute(Node, QStringLiteral("rx"), true, rx);
    const bool hasY = ReadLengthAttribute(Node, QStringLiteral("ry"), false, ry);
    if (!hasX && !hasY)
        return;
    // Unlike for an ellipse, a negative radius counts as given: rx = -2 with ry = 5 gives 0 and 5.
    rx = std::max(rx, 0.0f);
    ry = std::max(ry, 0.0f);
    if (hasX && !hasY)
        ry = rx;
    else if (hasY && !hasX)
        rx = ry;
    // Limited only after a single radius has been copied, each by its own side: a 40 x 10
    // rectangle with rx = 8 alone ends with FRX = 8 and FRY = 5.
    FRX = std::min(rx, std::max(GetWidth() / 2, 0.0f));
    FRY = std::min(ry, std::max(GetHeight() / 2, 0.0f));
    Changed(this);
}

void TSVGRectangle::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGBasicShape::SaveAttributesToXML(Node);
    SaveGeometryToXML(Node);
    // One radius alone would stand for both on reading: both go out once either is set.
    const bool compact = UseCompactXML() && FRX == 0 && FRY == 0;
    WriteNumber(Node, QStringLiteral("rx"), FRX, compact);
    WriteNumber(Node, QStringLiteral("ry"), FRY, compact);
}

void TSVGRectangle::BuildShape(TCXPathData &Shape) const
{
    // The qualified call selects TPathData's AddRectangle, whatever TCXPathData declares under
    // that name.
    Shape.TPathData::AddRectangle(GetBoundsRect(), FRX, FRY);
}

bool TSVGRectangle::DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    const TRectF r = GetBoundsRect();
    // Written as a negated test so that a NaN size is turned away too.
    if (!(r.width() > 0 && r.height() > 0))
        return false;
    // Square corners and only a fill: painted without an outline.
    if (!FShape && (FRX == 0 || FRY == 0) && PaintFilledRect(r, aMatrix, Canvas))
        return true;
    // Reached with rounded corners, with a kept outline, or when PaintFilledRect returns false.
    return TSVGBasicShape::DrawShape(aMatrix, Canvas, aRect);
}
