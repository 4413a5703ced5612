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
    explicit TSVGCustomGroup(TSVGDocument *aOwner) : TSVGGraphicElement(aOwner) { FKind |= KindGroup; }
    // The own rectangle united with the bounds of the rendered children; kept until the group
    // or anything inside it changes.
    TRectF GetBoundsRect() const override;
    // The same under the group's transform and aMatrix, each child under its own transform too.
    TRectF GetBoundsRect(const TMatrix &aMatrix) const override;
    void Reset() override;
    // The cached bounds of this group and of the groups around it are stale.
    void ChildBoundsChanged();

protected:
    void Changed(TSVGElement *Sender) override;
    int CreateChildFromNode(TXMLNode *Node) override;
    // A group is hit only through its children; with soSelectGroups a hit inside reports the
    // outermost group of a document.
    TSVGGraphicElement *HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                const TSVGSelectOptions &Options) override;
    TSVGGraphicElement *FindElementAt(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt,
                                      const TRectF &aRect, const TSVGSelectOptions &Options) override;
    TSVGHitBox OwnHitReach(TSVGHitReachWalk &Walk) override;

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

    // The use's own rectangle, or the referenced element's bounds moved by x and y (a symbol's
    // or nested document's placed in the use's rectangle).
    TRectF GetBoundsRect() const override;
    TRectF GetBoundsRect(const TMatrix &aMatrix) const override;
    // The referenced element's outline, in its own coordinates.
    TCXPathData *GetShape() override;
    void GetClipShape(QPainterPath &Path, const TMatrix &aMatrix, const TRectF &aRect) override;

    // How deep uses may nest through their references.
    static constexpr int MaxDepth = 32;

protected:
    // Draws the referenced element in the use's place: moved by x and y, or a symbol or nested
    // document fitted into the use's rectangle.
    bool DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect) override;
    // A hit inside the referenced element reports the use.
    TSVGGraphicElement *HitTest(const TMatrix &aMatrix, TCanvas *Canvas, const TPointF &Pt, const TRectF &aRect,
                                const TSVGSelectOptions &Options) override;
    // The referenced element's reach in the use's place, measured as it is hit there.
    TSVGHitBox OwnHitReach(TSVGHitReachWalk &Walk) override;

public:
    // Whether a use's reference is being walked on this thread: what lies inside then inherits
    // from the use, not from its own parent.
    static bool Walking();

private:
    // The referenced element while it is drawn, measured or hit through this use. It stands
    // under the use meanwhile (Adopt), so that it inherits from the use; its parent is put back
    // on every way out. Nothing is walked (Target is nullptr) for a reference that names
    // nothing, the use itself or one of its ancestors, a use or an element already walked
    // further up (a cycle), or past MaxDepth nested uses. Each walk counts against the drawing
    // limit.
    class TWalk
    {
    public:
        TWalk(const TSVGUse *Use, bool Adopt);
        ~TWalk();
        TWalk(const TWalk &) = delete;
        TWalk &operator=(const TWalk &) = delete;
        TSVGGraphicElement *Target() const { return m_target; }

    private:
        const TSVGUse *m_use;
        TSVGDrawingCount m_count;
        TSVGGraphicElement *m_target = nullptr;
        TSVGElement *m_parent = nullptr;
        bool m_adopted = false;
    };
    // The matrix the referenced element is drawn with under aMatrix (the use's own, its
    // transform included), and the rectangle a symbol or nested document is fitted into.
    TMatrix ReferenceMatrix(const TSVGGraphicElement *Target, const TMatrix &aMatrix, TRectF &Viewport) const;
    // Where a symbol is placed: the use's x, y, width and height; a missing size is the size of
    // the viewport around the use.
    TRectF SymbolViewport() const;

    QString FReference;
    // The element this use listens to, until either goes.
    TSVGElement *FListening = nullptr;
    // Set while the referenced content is walked: a reference that contains the use ends there.
    mutable bool FWalking = false;
    // Set while the referenced element is drawn, measured or hit through this use.
    mutable bool FInWalk = false;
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
