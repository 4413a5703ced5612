#pragma once
// TSVGMarker: the "marker" element, a view-box element whose content is drawn at the vertices of
// the paths, lines, polylines and polygons that name it in marker-start, marker-mid and
// marker-end. It is never drawn where it stands.
//
// Placement at a vertex P with angle a (orient "auto": the direction of the path there, the
// bisector at an inner vertex; otherwise the fixed Orientation): the content's view box is placed
// in the viewport (0, 0, markerWidth, markerHeight) by the aspect ratio (align none unless set),
// the reference point moved onto the origin, the whole scaled by the referrer's stroke width
// (markerUnits strokeWidth, also without a view box), turned by a and moved to P, under the
// referrer's matrix. The viewport clips the content unless its overflow is visible. A zero-length
// segment next to an automatically oriented vertex draws nothing there. A marker used inside its
// own content draws nothing there.
#include "SVGLength.h"
#include "SVGViewBoxElement.h"

class TCXPathData;

class TSVGMarker : public TSVGCustomViewBox
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGMarker, etMarker)
    Q_PROPERTY(bool AutomaticOrientation READ AutomaticOrientation WRITE SetAutomaticOrientation)
    Q_PROPERTY(TSVGLength *RefX READ RefX WRITE SetRefX)
    Q_PROPERTY(TSVGLength *RefY READ RefY WRITE SetRefY)
    Q_PROPERTY(SVGTypes::TSVGMarkerUnit Units READ Units WRITE SetUnits)
    Q_PROPERTY(TSVGLength *MarkerHeight READ MarkerHeight WRITE SetMarkerHeight)
    Q_PROPERTY(TSVGLength *MarkerWidth READ MarkerWidth WRITE SetMarkerWidth)
    Q_PROPERTY(float Orientation READ Orientation WRITE SetOrientation)
public:
    explicit TSVGMarker(TSVGDocument *aOwner);
    ~TSVGMarker() override;
    TSVGElementTypes ChildSVGTypes() const override { return SVGContainerChildTypes(); }

    bool AutomaticOrientation() const { return FAutomaticOrientation; }
    void SetAutomaticOrientation(bool Value);
    TSVGLength *RefX() const { return FRefX.get(); }
    TSVGLength *RefY() const { return FRefY.get(); }
    TSVGLength *MarkerWidth() const { return FMarkerWidth.get(); }
    TSVGLength *MarkerHeight() const { return FMarkerHeight.get(); }
    void SetRefX(TSVGLength *Value) { FRefX->Assign(Value); }
    void SetRefY(TSVGLength *Value) { FRefY->Assign(Value); }
    void SetMarkerWidth(TSVGLength *Value) { FMarkerWidth->Assign(Value); }
    void SetMarkerHeight(TSVGLength *Value) { FMarkerHeight->Assign(Value); }
    TSVGMarkerUnit Units() const { return FUnits; }
    void SetUnits(TSVGMarkerUnit Value);
    // Radians.
    float Orientation() const { return FOrientation; }
    void SetOrientation(float Value);

    // The angle at a vertex; false where an automatic orientation has no direction.
    bool StartAngle(const QPointF &P, const QPointF &Next, float &Angle) const;
    bool MidAngle(const QPointF &Prev, const QPointF &P, const QPointF &Next, float &Angle) const;
    bool EndAngle(const QPointF &Prev, const QPointF &P, float &Angle) const;

    // Drawing at one vertex under aMatrix (the referrer's), with the referrer's stroke width on
    // the canvas's stroke thickness.
    void DrawStartMarker(TSVGGraphicElement *Referrer, const QPointF &P, const QPointF &Next, const TMatrix &aMatrix,
                         TCanvas *Canvas, const TRectF &aRect);
    void DrawMidMarker(TSVGGraphicElement *Referrer, const QPointF &Prev, const QPointF &P, const QPointF &Next,
                       const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect);
    void DrawEndMarker(TSVGGraphicElement *Referrer, const QPointF &Prev, const QPointF &P, const TMatrix &aMatrix,
                       TCanvas *Canvas, const TRectF &aRect);
    // Draws the content at P turned by Angle; the canvas and the marker's Enabled are restored.
    void Draw(TSVGGraphicElement *Referrer, const QPointF &P, float Angle, const TMatrix &aMatrix, TCanvas *Canvas,
              const TRectF &aRect);
    using TSVGCustomViewBox::Draw;

    // The hit tests that match the drawing operations: the content element under PosPt with the
    // marker placed at the vertex, nullptr where drawing would draw nothing. StrokeWidth is the
    // referrer's, which drawing finds on the canvas (a hit test may have none). No clip applies.
    TSVGGraphicElement *StartMarkerAtPos(const QPointF &P, const QPointF &Next, double StrokeWidth,
                                         const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &PosPt,
                                         const TRectF &aRect, const TSVGSelectOptions &Options);
    TSVGGraphicElement *MidMarkerAtPos(const QPointF &Prev, const QPointF &P, const QPointF &Next, double StrokeWidth,
                                       const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &PosPt,
                                       const TRectF &aRect, const TSVGSelectOptions &Options);
    TSVGGraphicElement *EndMarkerAtPos(const QPointF &Prev, const QPointF &P, double StrokeWidth,
                                       const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &PosPt,
                                       const TRectF &aRect, const TSVGSelectOptions &Options);
    virtual TSVGGraphicElement *MarkerAtPos(const QPointF &P, float Angle, double StrokeWidth, const TMatrix &aMatrix,
                                            TCanvas *Canvas, const TPointF &PosPt, const TRectF &aRect,
                                            const TSVGSelectOptions &Options);
    // The matrix of the marker's content placed at P with Angle, in front of aMatrix, for this
    // stroke width.
    TMatrix MarkerMatrix(const QPointF &P, float Angle, double StrokeWidth, const TMatrix &aMatrix) const;
    // Rotation by Angle about Center (row vectors: positive turns from x towards y).
    static TMatrix GetRotationMatrix(const QPointF &Center, float Angle);
    // The marker viewport (0, 0, markerWidth, markerHeight), where the view box is placed: what
    // the clip keeps.
    TRectF ClipRect() const;

    // While drawn: its own opacity times the referrer's whole opacity (a marker is part of the
    // element it marks), not that of the elements it stands in.
    float GetAbsoluteOpacity() const override;

    // The controls of the content at a vertex, made inside Parent (angle 0 where an automatic
    // orientation has no direction), with the referrer's stroke width (SVGControlRoadMarkers.cpp).
    void GenerateStartMarkerControls(TControl *Parent, const QPointF &P, const QPointF &Next, float StrokeWidth,
                                     const TMatrix &aMatrix, const TRectF &aRect,
                                     const TSVGControlElementEvent &Callback);
    void GenerateMidMarkerControls(TControl *Parent, const QPointF &Prev, const QPointF &P, const QPointF &Next,
                                   float StrokeWidth, const TMatrix &aMatrix, const TRectF &aRect,
                                   const TSVGControlElementEvent &Callback);
    void GenerateEndMarkerControls(TControl *Parent, const QPointF &Prev, const QPointF &P, float StrokeWidth,
                                   const TMatrix &aMatrix, const TRectF &aRect,
                                   const TSVGControlElementEvent &Callback);
    virtual void GenerateControlsAtPoint(TControl *Parent, const QPointF &P, float Angle, float StrokeWidth,
                                         const TMatrix &aMatrix, const TRectF &aRect,
                                         const TSVGControlElementEvent &Callback);

    bool IsRenderable() const override { return false; }
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

protected:
    // Puts the placement at P with Angle in front of aMatrix, scaled by the stroke width drawing
    // left on the canvas's stroke thickness.
    void ApplyMarkerTransform(const QPointF &P, float Angle, TMatrix &aMatrix, TCanvas *Canvas) const;

private:
    std::unique_ptr<TSVGLength> NewLength(float Value, bool Horizontal);
    // The view box placed in the marker viewport; identity without a view box.
    TMatrix ViewBoxMatrix() const;

    std::unique_ptr<TSVGLength> FRefX, FRefY, FMarkerHeight, FMarkerWidth;
    TSVGMarkerUnit FUnits = TSVGMarkerUnit::muStrokeWidth;
    float FOrientation = 0;
    bool FAutomaticOrientation = false;
    bool FDrawing = false;
    bool FHitTesting = false;
    const TSVGGraphicElement *FReferrer = nullptr;
};

// The vertices a path or point list puts markers on: the start, the inner vertices (a curve's
// control points are not vertices but give its tangents) and the end.
struct TSVGMarkerVertex
{
    enum class TKind : quint8 { Start, Mid, End };
    TKind Kind;
    QPointF Prev, At, Next;
};
std::vector<TSVGMarkerVertex> SVGPathMarkerVertices(const TCXPathData &Path);
std::vector<TSVGMarkerVertex> SVGPointMarkerVertices(const TCanvasPoints &Points);
// The vertices of an element's point list: a polygon's outline comes back to its first point,
// which is its last vertex too.
std::vector<TSVGMarkerVertex> SVGElementPointMarkerVertices(const TSVGGraphicElement *Element,
                                                            const TCanvasPoints &Points);

// The markers an element names that its documents hold (nullptr for the others), and its
// stroke width as they scale with it (a percentage of the nearest view box's diagonal).
struct TSVGElementMarkers
{
    TSVGMarker *Start = nullptr;
    TSVGMarker *Mid = nullptr;
    TSVGMarker *End = nullptr;
    double StrokeWidth = 0;
    bool IsEmpty() const { return !Start && !Mid && !End; }
};
TSVGElementMarkers SVGElementMarkers(TSVGGraphicElement *Element);

void RegisterSVGMarkers();

// Draws Element's markers on the vertices, under aMatrix (Element's), with Element's stroke
// width (at least 0.1) on the canvas's stroke thickness; nothing without a document or marker.
void DrawSVGMarkers(TSVGGraphicElement *Element, const std::vector<TSVGMarkerVertex> &Vertices, const TMatrix &aMatrix,
                    TCanvas *Canvas, const TRectF &aRect);

// The first content element of Element's markers under Pt, asked in the order they are drawn
// (start, the inner vertices, end) with the stroke width they are drawn with; nullptr when none.
TSVGGraphicElement *SVGMarkerAtPos(TSVGGraphicElement *Element, const std::vector<TSVGMarkerVertex> &Vertices,
                                   const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                   const TSVGSelectOptions &Options);
