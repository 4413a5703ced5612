#pragma once
// The containers: TSVGCustomGroup (the base of every element holding graphic children; it caches
// the union of its children's bounds and turns child nodes into child elements), "g" (TSVGGroup),
// "defs" (TSVGDefs, never rendered), "use" (TSVGUse: another element of the document, found by
// id, stands in its place) and "a" (TSVGALinkElement: a group with a link target that is stored,
// never followed, and the hand-point cursor).
//
// A child node of a known but unsupported type (fonts, animation, filters...) raises "Unknown SVG
// element <%s> in document: %s" unless the options hold opExceptInvalidXML, which keeps it as a
// placeholder; a "style" child goes to the document's style sheet.
#include "SVGGraphicElement.h"

class TSVGCustomGroup : public TSVGGraphicElement
{
    Q_OBJECT
public:
    using TSVGGraphicElement::TSVGGraphicElement;
    TRectF GetBoundsRect() const override;
    using TSVGGraphicElement::GetBoundsRect;
    void Reset() override;

protected:
    void Changed(TSVGElement *Sender) override;
    int CreateChildFromNode(TXMLNode *Node) override;

private:
    mutable bool FCalcBR = true;
    mutable TRectF FBoundsRect;
};

// The children a group accepts; a symbol, marker, pattern and "a" accept the same.
const TSVGElementTypes &SVGContainerChildTypes();

class TSVGGroup : public TSVGCustomGroup
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGGroup, etGroup)
public:
    using TSVGCustomGroup::TSVGCustomGroup;
    TSVGElementTypes ChildSVGTypes() const override { return SVGContainerChildTypes(); }
    void SaveAttributesToXML(TXMLNode *Node) override;
};

class TSVGDefs : public TSVGCustomGroup
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGDefs, etDefs)
public:
    using TSVGCustomGroup::TSVGCustomGroup;
    TSVGElementTypes ChildSVGTypes() const override;
    bool IsRenderable() const override { return false; }
};

class TSVGUse : public TSVGGraphicElement
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGUse, etUse)
    Q_PROPERTY(QString Reference READ Reference WRITE SetReference)
public:
    using TSVGGraphicElement::TSVGGraphicElement;
    ~TSVGUse() override;
    TSVGElementTypes ChildSVGTypes() const override;

    const QString &Reference() const { return FReference; }
    // Registers the use as a listener of the element it names, when the document holds one.
    void SetReference(const QString &Value);
    // The graphic element the reference names in the document; nullptr when it names none.
    TSVGGraphicElement *ReferencedElement() const;

    void NotifyOwner(TSVGElement *Sender) override;
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    // The geometry, then "xlink:href" as "#" and the id.
    void SaveAttributesToXML(TXMLNode *Node) override;
    bool IsRenderable() const override;
    bool HasChild(const TSVGElement *aElement) const override;
    bool HasDescendant(const TSVGElement *aElement) const override;
    // A layout holding the controls of the referenced element as if it stood in the use's place;
    // the use's own children make none. A reference that reaches back to the use makes nothing.
    TControl *GenerateControls(TFmxObject *Parent, const TMatrix &aMatrix, const TRectF &aRect,
                               const TSVGControlElementEvent &Callback) override;
    using TSVGGraphicElement::GenerateControls;

private:
    QString FReference;
    // The element this use listens to, until either goes.
    TSVGElement *FListening = nullptr;
    // Set while the referenced content is walked: a reference that contains the use ends there.
    mutable bool FWalking = false;
};

class TSVGALinkElement : public TSVGCustomGroup
{
    Q_OBJECT
    XS_SVG_ELEMENT(TSVGALinkElement, etALink)
    Q_PROPERTY(QString Reference READ Reference WRITE SetReference)
public:
    explicit TSVGALinkElement(TSVGDocument *aOwner);
    TSVGElementTypes ChildSVGTypes() const override { return SVGContainerChildTypes(); }
    const QString &Reference() const { return FReference; }
    void SetReference(const QString &Value) { FReference = Value; }
    void Clear() override;
    void AssignProperties(const TSVGElement *Source) override;
    void LoadAttributesFromXML(TXMLNode *Node) override;
    // "xlink:href": "#" and the id for an element of the document, any other target as read.
    void SaveAttributesToXML(TXMLNode *Node) override;

private:
    QString FReference;
};

// The platform's hand-point cursor, the link's default.
inline constexpr int SVGLinkCursor = -21;
