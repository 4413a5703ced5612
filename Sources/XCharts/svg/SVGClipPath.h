#pragma once
// TSVGClipPath: the "clipPath" element. Its shapes, texts and uses make up a clip region that the
// elements naming it in their clip-path property are drawn through; it is never drawn itself.
//
// The region is the union of the outlines of its visible children, each with its own clip-rule
// and transform (and its own clip-path, which cuts its outline), under the clip path's
// transform; a clip path naming a clip path in its own clip-path is cut by that one's region.
// Fill, stroke and opacity play no part. With clipPathUnits objectBoundingBox the content's unit
// square is the box of the element being clipped. A clip path without children clips
// everything away; a clip-path reference to a clip path whose region is being made (a cycle)
// counts as no reference.
//
// Children of other types (groups, images, switches...) fail the load with "Unknown SVG element
// <%s> in document: %s" unless the options hold opExceptInvalidXML, which drops them.
#include "SVGGraphicElement.h"

class TSVGClipPath : public TSVGGraphicElement
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGClipPath, etClipPath)
    Q_PROPERTY(SVGTypes::TSVGCoordinateSystemUnit Units READ Units WRITE SetUnits)
public:
    explicit TSVGClipPath(TSVGDocument *aOwner);
    ~TSVGClipPath() override;

    TSVGElementTypes ChildSVGTypes() const override;
    bool IsRenderable() const override { return false; }

    // userSpaceOnUse unless set.
    TSVGCoordinateSystemUnit Units() const { return FUnits; }
    void SetUnits(TSVGCoordinateSystemUnit Value);

    // The region in the clip path's own coordinates, flattened: the same object on every call,
    // made again each time.
    TCXPathData *GetClipPath(TCanvas *Canvas) override;
    // The region for an element drawn under aMatrix whose box is Box, in the coordinates of
    // aMatrix, with its fill rule.
    QPainterPath Region(const TMatrix &aMatrix, const TRectF &Box);
    // Whether the region is being made: a clip-path reference back to it counts as none.
    bool Making() const { return FMaking; }

    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

protected:
    int CreateChildFromNode(TXMLNode *Node) override;

private:
    std::unique_ptr<TCXPathData> FClipPath;
    TSVGCoordinateSystemUnit FUnits = TSVGCoordinateSystemUnit::csuUserSpaceOnUse;
    bool FMaking = false;
};

void RegisterSVGClipPaths();
