#pragma once
// The basic shapes: "circle", "ellipse", "line", "polyline", "polygon" and "rect". Each keeps
// its geometry in the graphic element's x, y, width and height (in pixels; percentages resolved
// against the nearest view box when read): a circle's cx, cy and r (the height follows r), an
// ellipse's cx, cy, rx and ry, a line's x1, y1, x2 and y2; a rectangle adds rx and ry, a polyline
// a point list. Each builds its outline for the drawing road in its own coordinates.
//
// A circle or ellipse with a radius of 0 or less and a rectangle without area draw nothing; a
// line whose ends coincide draws nothing. A rectangle's radii: one given alone serves both, a
// negative one is 0, each is at most half its side.
#include "SVGGraphicElement.h"

class TSVGBasicShape : public TSVGGraphicElement
{
    Q_OBJECT
public:
    using TSVGGraphicElement::TSVGGraphicElement;
    TSVGElementTypes ChildSVGTypes() const override;
    TCXPathData *GetShape() override;
    // A path control gets the outline added to its data (a point list replaces it).
    void AssignTo(QObject *Dest) override;

protected:
    // Fills FShape, emptied, with the outline.
    virtual void BuildShape(TCXPathData &Shape) const = 0;
    // Until something asks for the outline (a hit test, a clip, a control), each draw builds
    // it afresh: it takes less time than painting it and the element keeps no copy.
    bool DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
    // Writes a number attribute; left out at 0 when Compact.
    void WriteNumber(TXMLNode *Node, const QString &Name, float Value, bool Compact) const;
};

class TSVGCircle : public TSVGBasicShape
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGCircle, etCircle)
public:
    using TSVGBasicShape::TSVGBasicShape;
    // The radius; the height follows.
    void SetWidth(float Value) override;
    void SetHeight(float Value) override;
    TRectF GetBoundsRect() const override;
    using TSVGBasicShape::GetBoundsRect;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

protected:
    void BuildShape(TCXPathData &Shape) const override;
};

class TSVGEllipse : public TSVGBasicShape
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGEllipse, etEllipse)
public:
    using TSVGBasicShape::TSVGBasicShape;
    TRectF GetBoundsRect() const override;
    using TSVGBasicShape::GetBoundsRect;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

protected:
    void BuildShape(TCXPathData &Shape) const override;
};

class TSVGLine : public TSVGBasicShape
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGLine, etLine)
public:
    using TSVGBasicShape::TSVGBasicShape;
    // x2 and y2 as given, of any sign.
    void SetWidth(float Value) override;
    void SetHeight(float Value) override;
    // (x1, y1, x2, y2) as they stand; a side of no extent grows by 1.
    TRectF GetBoundsRect() const override;
    using TSVGBasicShape::GetBoundsRect;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;
    void BakeGeometry(const TMatrix &aMatrix) override;
    // The markers at the two ends become controls inside Control.
    void AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                         const TSVGControlElementEvent &Callback) override;

protected:
    void BuildShape(TCXPathData &Shape) const override;
    // Only the outline is tested (the box of a line has no area).
    TSVGGraphicElement *HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                const TSVGSelectOptions &Options) override;
    TSVGHitBox OwnHitReach(TSVGHitReachWalk &Walk) override;
    // The outline, then the markers at its two ends.
    bool DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
};

class TSVGPolyline : public TSVGBasicShape
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGPolyline, etPolyline)
    Q_PROPERTY(QString Polygon READ Polygon WRITE SetPolygon)
public:
    using TSVGBasicShape::TSVGBasicShape;
    const TCanvasPoints &Points() const { return FPoints; }
    virtual void SetPoints(const TCanvasPoints &Value);
    QString Polygon() const;
    void SetPolygon(const QString &Value);

    TRectF GetBoundsRect() const override;
    using TSVGBasicShape::GetBoundsRect;
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;
    void BakeGeometry(const TMatrix &aMatrix) override;
    void AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                         const TSVGControlElementEvent &Callback) override;

protected:
    void BuildShape(TCXPathData &Shape) const override;
    bool DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
    // A hit on a marker at a vertex reports the polyline.
    TSVGGraphicElement *HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                const TSVGSelectOptions &Options) override;
    TSVGHitBox OwnHitReach(TSVGHitReachWalk &Walk) override;
    virtual bool Closed() const { return false; }

    TCanvasPoints FPoints;
};

class TSVGPolygon : public TSVGPolyline
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGPolygon, etPolygon)
public:
    using TSVGPolyline::TSVGPolyline;

protected:
    bool Closed() const override { return true; }
};

class TSVGRectangle : public TSVGBasicShape
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGRectangle, etRectangle)
    Q_PROPERTY(float RX READ RX WRITE SetRX)
    Q_PROPERTY(float RY READ RY WRITE SetRY)
public:
    using TSVGBasicShape::TSVGBasicShape;
    float RX() const { return FRX; }
    float RY() const { return FRY; }
    // Kept within 0 and half the side.
    void SetRX(float Value);
    void SetRY(float Value);

    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

protected:
    void BuildShape(TCXPathData &Shape) const override;
    bool DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;

private:
    float FRX = 0;
    float FRY = 0;
};

// Enters the six shapes into the element class table.
void RegisterSVGBasicShapes();
