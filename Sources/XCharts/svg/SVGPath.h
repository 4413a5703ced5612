#pragma once
// TSVGPath: the "path" element, an outline given as path data. The outline lives in a path-data
// object of its own, in the element's own coordinates; every change of it marks the element
// changed. x, y, width and height play no part in its bounds.
//
// PathLength is the author's "pathLength", or the geometric length while none was given (that
// length is not stored, so a save writes only what the author wrote).
#include "SVGGraphicElement.h"

class TSVGPath : public TSVGGraphicElement
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGPath, etPath)
    Q_PROPERTY(TCXPathData *Data READ Data WRITE SetData)
public:
    explicit TSVGPath(TSVGDocument *aOwner);
    ~TSVGPath() override;

    TSVGElementTypes ChildSVGTypes() const override;
    TCXPathData *Data() const { return FData.get(); }
    void SetData(TCXPathData *Value);
    double PathLength() const;
    // The author's length over the geometric one; 0 for an empty path.
    double LengthRatio() const;

    TRectF GetBoundsRect() const override;
    using TSVGGraphicElement::GetBoundsRect;
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;
    TCXPathData *GetShape() override;
    void BakeGeometry(const TMatrix &aMatrix) override;
    // A path control takes a copy of the data; the markers become controls inside it.
    void AssignTo(QObject *Dest) override;
    void AssignToControl(TControl *Control, TMatrix &aMatrix, TRectF &aRect,
                         const TSVGControlElementEvent &Callback) override;

protected:
    bool DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
    // A hit on a marker at a vertex reports the path.
    TSVGGraphicElement *HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                const TSVGSelectOptions &Options) override;
    TSVGHitBox OwnHitReach(TSVGHitReachWalk &Walk) override;

private:
    std::unique_ptr<TCXPathData> FData;
    double FPathLength = -1;
};
