#pragma once
// The gradient paint servers: "linearGradient" (TSVGLinearGradient), "radialGradient"
// (TSVGRadialGradient), their base TSVGCustomGradient, and "stop" (TSVGGradientStop). A gradient
// is never drawn where it stands; an element whose fill or stroke names it asks it for a
// framework gradient made for that element (GetGradient), which the caller owns.
//
// Stops: a gradient without children takes the stops (and the spread) of the gradient its
// "href" names, followed along the chain; a chain that comes back to a gradient already visited
// gives no stops. FillGradientPoints gives the stops with the spread folded into the offsets
// (repeat and reflect continue the stop pattern until the unit range is filled, each repetition
// starting 0.0001 after the previous one; at most 1024 points, and a pass that adds no point
// ends it). The gradient handed to the canvas carries the stops once, clamped to 0..1 and made
// ascending, with the spread as the canvas's own spread mode. Both are made from the stops at
// every request, so a change of a stop shows at once.
//
// Layout: positions are fractions of the element's box (objectBoundingBox) or user units
// (userSpaceOnUse) before the gradientTransform; the framework gradient gets them as fractions
// of a box of its own, with the gradientTransform and the element's matrix in its layout matrix,
// so it is exact under any transform. Radial offsets count from the rim: a stop at o becomes the
// framework offset 1 - o. Under opUseOnlyCenterRadialGradient a radial gradient stays centred in
// the filled figure.
#include "SVGGraphicElement.h"
#include "SVGLength.h"
#include "SVGPaint.h"

#include <QSet>

class TGradient;
class TGradientPoints;

class TSVGCustomGradient : public TSVGGraphicElement
{
    Q_OBJECT
public:
    explicit TSVGCustomGradient(TSVGDocument *aOwner);
    ~TSVGCustomGradient() override;

    const QString &Reference() const { return FReference; }
    // Listens to the gradient it names (when the document holds it) and notifies.
    void SetReference(const QString &Value);
    TSVGCoordinateSystemUnit Units() const { return FUnits; }
    void SetUnits(TSVGCoordinateSystemUnit Value);
    TSVGGradientSpread Spread() const { return FSpread; }
    void SetSpread(TSVGGradientSpread Value);

    // The gradient along the "href" chain (this one first) that gives the attribute of that
    // name; this one when none does. Attributes read from a node or set count as given.
    const TSVGCustomGradient *Specifier(const QString &Attribute) const;
    // The units, spread and gradient transform in force, given here or along the chain.
    TSVGCoordinateSystemUnit EffectiveUnits() const;
    TSVGGradientSpread EffectiveSpread() const;
    TMatrix EffectiveMatrix() const;
    // The gradient whose stops count for this one: itself when it has children, else along the
    // "href" chain; nullptr when the chain ends in nothing or comes back.
    const TSVGCustomGradient *StopSource() const;
    // The folded point list (Direction 1 linear, -1 radial), see above.
    void FillGradientPoints(TGradientPoints *Points, int Direction) const;
    // The stops as the canvas takes them: once, clamped, ascending; radial ones from the rim.
    void FillCanvasPoints(TGradientPoints *Points, int Direction) const;
    // A new framework gradient for an element with this matrix and bounding box.
    virtual std::unique_ptr<TGradient> GetGradient(const TMatrix &aMatrix, const TRectF &BoundingRect,
                                                   const TRectF &ViewportRect) const = 0;

    bool IsRenderable() const override { return false; }
    void NotifyOwner(TSVGElement *Sender) override;
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

protected:
    int CreateChildFromNode(TXMLNode *Node) override;
    // A framework gradient of that style with the canvas points, the spread and the mixing of
    // SVG colours; the caller lays it out.
    std::unique_ptr<TGradient> NewCanvasGradient(TGradientStyle Style) const;
    // A length of this gradient: no percentage base (a percentage reads as its fraction).
    std::unique_ptr<TSVGLength> NewLength(float Value, bool Percent);
    // Gradient-space point to a fraction of Box (user space) or unchanged (bounding box).
    QPointF ToBoxFraction(const QPointF &P, const TRectF &Box) const;
    // Marks the attributes of a node as given.
    void NoteSpecified(TXMLNode *Node, std::initializer_list<const char16_t *> Names);
    QSet<QString> FSpecified;

private:
    QString FReference;
    TSVGElement *FListening = nullptr;
    TSVGGradientSpread FSpread = TSVGGradientSpread::gsPad;
    TSVGCoordinateSystemUnit FUnits = TSVGCoordinateSystemUnit::csuObjectBoundingBox;
};

class TSVGLinearGradient : public TSVGCustomGradient
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGLinearGradient, etLinearGradient)
    Q_PROPERTY(TSVGLength *X1 READ X1 WRITE SetX1)
    Q_PROPERTY(TSVGLength *Y1 READ Y1 WRITE SetY1)
    Q_PROPERTY(TSVGLength *X2 READ X2 WRITE SetX2)
    Q_PROPERTY(TSVGLength *Y2 READ Y2 WRITE SetY2)
    Q_PROPERTY(SVGTypes::TSVGCoordinateSystemUnit Units READ Units WRITE SetUnits)
    Q_PROPERTY(SVGTypes::TSVGGradientSpread Spread READ Spread WRITE SetSpread)
    Q_PROPERTY(QString Reference READ Reference WRITE SetReference)
public:
    explicit TSVGLinearGradient(TSVGDocument *aOwner);
    ~TSVGLinearGradient() override;
    TSVGElementTypes ChildSVGTypes() const override;

    TSVGLength *X1() const { return FX1.get(); }
    TSVGLength *Y1() const { return FY1.get(); }
    TSVGLength *X2() const { return FX2.get(); }
    TSVGLength *Y2() const { return FY2.get(); }
    void SetX1(TSVGLength *Value);
    void SetY1(TSVGLength *Value);
    void SetX2(TSVGLength *Value);
    void SetY2(TSVGLength *Value);

    std::unique_ptr<TGradient> GetGradient(const TMatrix &aMatrix, const TRectF &BoundingRect,
                                           const TRectF &ViewportRect) const override;
    // From a framework gradient: its stops, start and stop positions, in bounding-box units.
    void Assign(const TPersistent *Source) override;
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

private:
    std::unique_ptr<TSVGLength> FX2, FY2, FX1, FY1;
};

class TSVGRadialGradient : public TSVGCustomGradient
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGRadialGradient, etRadialGradient)
    Q_PROPERTY(TSVGLength *CenterX READ CenterX WRITE SetCenterX)
    Q_PROPERTY(TSVGLength *CenterY READ CenterY WRITE SetCenterY)
    Q_PROPERTY(TSVGLength *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(TSVGLength *FocalX READ FocalX WRITE SetFocalX)
    Q_PROPERTY(bool FocalXSpecified READ FocalXSpecified WRITE SetFocalXSpecified)
    Q_PROPERTY(TSVGLength *FocalY READ FocalY WRITE SetFocalY)
    Q_PROPERTY(bool FocalYSpecified READ FocalYSpecified WRITE SetFocalYSpecified)
    Q_PROPERTY(SVGTypes::TSVGCoordinateSystemUnit Units READ Units WRITE SetUnits)
    Q_PROPERTY(SVGTypes::TSVGGradientSpread Spread READ Spread WRITE SetSpread)
    Q_PROPERTY(QString Reference READ Reference WRITE SetReference)
public:
    explicit TSVGRadialGradient(TSVGDocument *aOwner);
    ~TSVGRadialGradient() override;
    TSVGElementTypes ChildSVGTypes() const override;

    TSVGLength *CenterX() const { return FCX.get(); }
    TSVGLength *CenterY() const { return FCY.get(); }
    TSVGLength *Radius() const { return FR.get(); }
    TSVGLength *FocalX() const { return FFocalX.get(); }
    TSVGLength *FocalY() const { return FFocalY.get(); }
    bool FocalXSpecified() const { return FFocalXSpecified; }
    bool FocalYSpecified() const { return FFocalYSpecified; }
    void SetCenterX(TSVGLength *Value);
    void SetCenterY(TSVGLength *Value);
    void SetRadius(TSVGLength *Value);
    // Copies the length; the specified flag stays as it is.
    void SetFocalX(TSVGLength *Value);
    void SetFocalY(TSVGLength *Value);
    void SetFocalXSpecified(bool Value);
    void SetFocalYSpecified(bool Value);

    std::unique_ptr<TGradient> GetGradient(const TMatrix &aMatrix, const TRectF &BoundingRect,
                                           const TRectF &ViewportRect) const override;
    // From a framework gradient: its stops, centre and radius, in bounding-box units.
    void Assign(const TPersistent *Source) override;
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;

private:
    std::unique_ptr<TSVGLength> FCX, FCY, FR, FFocalX, FFocalY;
    bool FFocalXSpecified = false;
    bool FFocalYSpecified = false;
};

class TSVGGradientStop : public TSVGGraphicElement
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGGradientStop, etGradientStop)
    Q_PROPERTY(float Offset READ Offset WRITE SetOffset)
    Q_PROPERTY(TSVGBrush *StopBrush READ StopBrush WRITE SetStopBrush)
public:
    explicit TSVGGradientStop(TSVGDocument *aOwner);
    ~TSVGGradientStop() override;
    TSVGElementTypes ChildSVGTypes() const override;

    // The offset as written (50% is 0.5), unclamped.
    TSVGLength *OffsetU() const { return FOffset.get(); }
    float Offset() const;
    void SetOffset(float Value);
    // The stop colour and opacity (solid opaque black unless set); the opacity is folded into
    // the colour's alpha when read through StopColor.
    TSVGBrush *StopBrush() const { return FStopBrush.get(); }
    void SetStopBrush(TSVGBrush *Value);
    TAlphaColor StopColor() const;

    bool IsRenderable() const override { return false; }
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    void SaveAttributesToXML(TXMLNode *Node) override;
    // stop-color (currentColor is the element's colour) and stop-opacity after the rest.
    void ApplyStyle(const TSVGStyle *aStyle) override;

private:
    std::unique_ptr<TSVGLength> FOffset;
    std::unique_ptr<TSVGBrush> FStopBrush;
};

// Registers the gradient classes with the element factory.
void RegisterSVGGradients();
