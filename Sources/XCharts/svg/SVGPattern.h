#pragma once
// TSVGPattern: the "pattern" paint server, a view-box element whose content is rendered into a
// tile that the referring element's fill or stroke repeats. It is never drawn where it stands.
//
// The tile lies in the referring element's user space: its rectangle is x, y, width, height, as
// fractions of the element's box (patternUnits objectBoundingBox, the default) or in user units;
// the content is placed in it by the view box (and preserveAspectRatio), else scaled to the box
// (patternContentUnits objectBoundingBox) or taken as it is, its origin at the tile's corner.
// The brush carries patternTransform and the element's matrix, and the tile is rendered at that
// matrix's scale so that it stays sharp. Attributes the pattern does not give, and its content
// when it has no children, come from the pattern its "href" names, along the chain (a chain that
// comes back ends there).
//
// Hostile input paints nothing: a pattern drawn while it is being drawn (through its own content
// or a chain of patterns), a tile over 8096 pixels a side or 16 million pixels, a tile without
// area.
#include "SVGViewBoxElement.h"

#include <QSet>

class TBitmap;

class TSVGPattern : public TSVGCustomViewBox
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGPattern, etPattern)
    Q_PROPERTY(SVGTypes::TSVGCoordinateSystemUnit ContentUnits READ ContentUnits WRITE SetContentUnits)
    Q_PROPERTY(QString PatternTransformMatrix READ PatternTransformMatrix WRITE SetPatternTransformMatrix)
    Q_PROPERTY(SVGTypes::TSVGCoordinateSystemUnit Units READ Units WRITE SetUnits)
    Q_PROPERTY(QString Reference READ Reference WRITE SetReference)
public:
    explicit TSVGPattern(TSVGDocument *aOwner);
    ~TSVGPattern() override;
    TSVGElementTypes ChildSVGTypes() const override { return SVGContainerChildTypes(); }

    TSVGCoordinateSystemUnit ContentUnits() const { return FContentUnits; }
    void SetContentUnits(TSVGCoordinateSystemUnit Value);
    TSVGCoordinateSystemUnit Units() const { return FUnits; }
    void SetUnits(TSVGCoordinateSystemUnit Value);
    const TMatrix &PatternMatrix() const { return FPatternMatrix; }
    void SetPatternMatrix(const TMatrix &Value);
    QString PatternTransformMatrix() const;
    void SetPatternTransformMatrix(const QString &Value);
    const QString &Reference() const { return FReference; }
    // Listens to the pattern it names (when the document holds it) and notifies.
    void SetReference(const QString &Value);

    // The tile rectangle in the referrer's user space for its bounding box.
    TRectF TileRect(const TRectF &BoundingRect, const TRectF &ViewportRect) const;
    // A new tile for the referrer with this matrix and bounding box, and the matrix that lays
    // the tile's pixels in the referrer's canvas space; nullptr where nothing is to be painted.
    std::unique_ptr<TBitmap> GetPattern(const TSVGGraphicElement *Referrer, const TMatrix &aMatrix,
                                        const TRectF &BoundingRect, const TRectF &ViewportRect,
                                        TMatrix *BrushMatrix = nullptr);

    bool IsRenderable() const override { return false; }
    void NotifyOwner(TSVGElement *Sender) override;
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

private:
    // The pattern along the chain (this first) that gives the attribute; this one when none.
    const TSVGPattern *Specifier(const QString &Attribute) const;
    // The pattern whose children are the content: the first along the chain that has any.
    TSVGPattern *ContentSource();

    TSVGCoordinateSystemUnit FContentUnits = TSVGCoordinateSystemUnit::csuUserSpaceOnUse;
    TSVGCoordinateSystemUnit FUnits = TSVGCoordinateSystemUnit::csuObjectBoundingBox;
    QString FReference;
    TMatrix FPatternMatrix;
    TSVGElement *FListening = nullptr;
    QSet<QString> FSpecified;
    // x, y, width and height as written: numbers (fractions of the box in its units) or
    // percentages.
    float FGeometry[4] = {0, 0, 0, 0};
    bool FGeometryPercent[4] = {false, false, false, false};
    bool FDrawing = false;
};

void RegisterSVGPatterns();
