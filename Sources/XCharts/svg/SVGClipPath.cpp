// The clip path element, and the graphic element's side of clipping: finding the clip path an
// element names, adding outlines to a region, and clipping the canvas while the element draws.
#include "SVGClipPath.h"

#include "CXPathData.h"
#include "Canvas.h"
#include "SVGDocument.h"
#include "SVGPropertyParsers.h"
#include "SVGXml.h"
#include "XmlDocument.h"

#include <QScopedValueRollback>

namespace {

TSVGElement *MakeClipPath(TSVGDocument *aOwner) { return new TSVGClipPath(aOwner); }

Qt::FillRule FillRuleOf(TSVGFillRule Rule) { return Rule == TSVGFillRule::frEvenOdd ? Qt::OddEvenFill : Qt::WindingFill; }

// The box objectBoundingBox units refer to: the outline's where the element has one.
TRectF ObjectBox(TSVGGraphicElement *Element)
{
    // For a basic shape this call also creates the kept outline, which later draws then use.
    if (const TCXPathData *shape = Element->GetShape(); shape && !shape->IsEmpty())
        return shape->GetBounds();
    return Element->GetBoundsRect();
}

void Unite(QPainterPath &Region, const QPainterPath &Part)
{
    // An empty region takes over Part whole, its fill rule included, so a rule the caller set
    // beforehand lasts only until the first part arrives.
    Region = Region.isEmpty() ? Part : Region.united(Part);
}

} // namespace

void RegisterSVGClipPaths() { RegisterSVGElementClass(TSVGElementType::etClipPath, &MakeClipPath); }

// ---------------------------------------------------------------------------------------------
// The graphic element's side

TCXPathData *TSVGGraphicElement::GetClipPath(TCanvas *Canvas)
{
    // Climbs while the property is inherited; an element without a graphic parent uses its own
    // reference. The path returned belongs to the clip path element, which refills it on its next
    // GetClipPath call.
    if (IsInherited(TSVGStyleProperty::ipClipPath))
        if (TSVGGraphicElement *parent = GetGraphicParent())
            return parent->GetClipPath(Canvas);
    if (auto *clip = qobject_cast<TSVGClipPath *>(FindReference(ClipURI())))
        return clip->GetClipPath(Canvas);
    return nullptr;
}

bool TSVGGraphicElement::ClipRegion(const TMatrix &aMatrix, QPainterPath &Region)
{
    // Only the element's own reference: a parent's clip path has clipped the parent already.
    if (IsInherited(TSVGStyleProperty::ipClipPath) || ClipURI().isEmpty())
        return false;
    auto *clip = qobject_cast<TSVGClipPath *>(FindReference(ClipURI()));
    // A clip path that is just building its region counts as none. This ends the recursion when a
    // shape inside a clip path names that same clip path.
    if (!clip || clip->Making())
        return false;
    // True is returned even for an empty region: a clip path without visible children hides the
    // element, whereas false means that it is not clipped at all.
    Region = clip->Region(aMatrix, ObjectBox(this));
    return true;
}

void TSVGGraphicElement::ApplyClipPath(const TMatrix &aMatrix, TCanvas *Canvas)
{
    QPainterPath region;
    if (ClipRegion(aMatrix, region))
        Canvas->IntersectClipPath(region);
}

void TSVGGraphicElement::GetClipShape(QPainterPath &Path, const TMatrix &aMatrix, const TRectF &aRect)
{
    if (!IsEnabled())
        return;
    // The element's own transform applies first, then that of its surroundings.
    const TMatrix m = FMatrix * aMatrix;
    // Measuring lays out what lays out its outlines itself (text).
    GetBoundsRect();
    UpdateShape(m, nullptr, aRect);
    if (const TCXPathData *shape = GetShape(); shape && !shape->IsEmpty()) {
        // The matrix goes on a copy, because the element's own outline must stay in its own
        // coordinates for drawing and hit tests.
        const std::unique_ptr<TCXPathData> copy = shape->Clone();
        copy->ApplyMatrix(m);
        QPainterPath outline = copy->ToQPainterPath();
        outline.setFillRule(FillRuleOf(ClipRule()));
        QPainterPath own;
        // The element's own clip path trims its outline before the union, so what other elements
        // have added to Path stays whole.
        if (ClipRegion(m, own))
            outline = outline.intersected(own);
        Unite(Path, outline);
    }
    // Children get m, which already contains this element's transform. Visibility is tested here
    // for each child, not by the child itself.
    for (int i = 0; i < Count(); ++i)
        if (auto *child = qobject_cast<TSVGGraphicElement *>(Item(i)); child && child->Visible())
            child->GetClipShape(Path, m, aRect);
}

// ---------------------------------------------------------------------------------------------
// TSVGClipPath

TSVGClipPath::TSVGClipPath(TSVGDocument *aOwner) : TSVGGraphicElement(aOwner) {}

// Called from this destructor because the object is still a TSVGClipPath here and FClipPath still
// exists; in the base destructor neither holds.
TSVGClipPath::~TSVGClipPath() { BeginDestruction(); }

TSVGElementTypes TSVGClipPath::ChildSVGTypes() const
{
    TSVGElementTypes t = SVGDescriptiveElements() + SVGShapeElements();
    t.Include(TSVGElementType::etUse);
    t.Include(TSVGElementType::etText);
    return t;
}

void TSVGClipPath::SetUnits(TSVGCoordinateSystemUnit Value)
{
    if (Value == FUnits)
        return;
    FUnits = Value;
    Changed(this);
}

// Unites the outlines of the visible children, mapped through aMatrix. Box matters only for
// objectBoundingBox units.
QPainterPath TSVGClipPath::Region(const TMatrix &aMatrix, const TRectF &Box)
{
    QPainterPath region;
    region.setFillRule(Qt::WindingFill);
    if (FMaking)
        return region;
    // Resets the flag on every way out; left set, it would make all later calls return an empty
    // region.
    const QScopedValueRollback making(FMaking, true);
    // The unit square is laid on the box before the clip path's own transform.
    TMatrix own = FMatrix * aMatrix;
    // For a box at (10, 20) of 100 x 50, the point (0.5, 0.5) is scaled to (50, 25) and moved to
    // (60, 45) before the clip path's own matrix applies.
    if (FUnits == TSVGCoordinateSystemUnit::csuObjectBoundingBox)
        own = TMatrix::fromScale(Box.width(), Box.height()) * TMatrix::fromTranslate(Box.left(), Box.top()) * own;
    for (int i = 0; i < Count(); ++i)
        if (auto *child = qobject_cast<TSVGGraphicElement *>(Item(i)); child && child->Visible())
            child->GetClipShape(region, own, TRectF());
    // The clip path's own clip-path cuts the region, for the same element; a reference back to
    // a clip path being made counts as none.
    if (!region.isEmpty() && !IsInherited(TSVGStyleProperty::ipClipPath))
        if (auto *outer = qobject_cast<TSVGClipPath *>(FindReference(ClipURI())); outer && !outer->FMaking)
            region = region.intersected(outer->Region(aMatrix, Box));
    return region;
}

TCXPathData *TSVGClipPath::GetClipPath(TCanvas *Canvas)
{
    Q_UNUSED(Canvas);
    if (!FClipPath)
        FClipPath = std::make_unique<TCXPathData>();
    // The same path object is reused, so a pointer from an earlier call now shows the new content.
    FClipPath->Clear();
    // No clipped element is known here. The unit square as the box makes the objectBoundingBox
    // mapping an identity, so such a clip path comes out in its own 0 to 1 coordinates.
    const QPainterPath region = Region(TMatrix(), TRectF(0, 0, 1, 1));
    FClipPath->AddPainterPath(region);
    FClipPath->Flatten(0.25);
    // The region's rule is carried over separately, since the same points can enclose a different
    // area under the other rule.
    FClipPath->SetFillMode(region.fillRule() == Qt::OddEvenFill ? TCXFillMode::fmEvenOdd : TCXFillMode::fmNonZero);
    return FClipPath.get();
}

int TSVGClipPath::CreateChildFromNode(TXMLNode *Node)
{
    using enum TSVGElementType;
    // The local name ignores a namespace prefix, so "svg:rect" is found like "rect".
    const TSVGElementType t = SVGElementTypeOfName(Node->LocalName());
    if (Node->NodeType() == TNodeType::ntElement
        && (t == etUse || t == etText || SVGShapeElements().Contains(t)))
        return AddChildOfType(t);
    return TSVGGraphicElement::CreateChildFromNode(Node);
}

void TSVGClipPath::Clear()
{
    const TSVGUpdateBracket bracket(this);
    TSVGGraphicElement::Clear();
    // Back to the value that loading falls back on and saving leaves out.
    FUnits = TSVGCoordinateSystemUnit::csuUserSpaceOnUse;
    if (FClipPath)
        FClipPath->Clear();
}

void TSVGClipPath::AssignProperties(const TSVGElement *Source)
{
    // Only the units are copied; the path in FClipPath is not, as GetClipPath builds it anew on
    // each call.
    if (const auto *clip = qobject_cast<const TSVGClipPath *>(Source))
        FUnits = clip->FUnits;
    TSVGGraphicElement::AssignProperties(Source);
}

void TSVGClipPath::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGGraphicElement::LoadAttributesFromXML(Node);
    // The present units are handed in as the fallback, and csuNone is then replaced, so that
    // Region meets one of the two real systems.
    FUnits = ParseCoordinateSystemUnits(GetXMLAttribute(Node, QStringLiteral("clipPathUnits")), FUnits);
    if (FUnits == TSVGCoordinateSystemUnit::csuNone)
        FUnits = TSVGCoordinateSystemUnit::csuUserSpaceOnUse;
}

void TSVGClipPath::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGGraphicElement::SaveAttributesToXML(Node);
    // Only the units that differ from the SVG default, userSpaceOnUse, need an attribute.
    if (FUnits == TSVGCoordinateSystemUnit::csuObjectBoundingBox)
        SetXMLAttribute(Node, QStringLiteral("clipPathUnits"), QStringLiteral("objectBoundingBox"));
}
