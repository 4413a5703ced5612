/*
 * Gives container elements lazily computed bounds and lets one element of the document stand in
 * the place of another. A bounds read rebuilds a group's cached rectangle when it is marked stale,
 * and changes set that mark on the group and on the groups above it. A use stores just an id and
 * looks its target up at each access; before it measures, draws or clips the target it opens a
 * TWalk, which refuses cycles. For drawing and clipping the walk also puts the target under the
 * use, so the walk object has to outlive the call on the target: its destructor gives the parent
 * back.
 */
#include "SVGGroup.h"

#include "Canvas.h"
#include "SVGDocument.h"
#include "SVGXml.h"
#include "XmlDocument.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QVector>

const TSVGElementTypes &SVGContainerChildTypes()
{
    // The lambda runs once, on the first call, and callers then share the same set by const
    // reference. A caller that needs another type copies the set first, as TSVGDefs::ChildSVGTypes
    // does.
    static const TSVGElementTypes types = [] {
        using enum TSVGElementType;
        TSVGElementTypes t = SVGDescriptiveElements() + SVGShapeElements() + SVGStructuralElements() + SVGGradientElements();
        for (TSVGElementType e : {etImage, etText, etSwitch, etStyle, etClipPath, etMarker, etScript, etPattern})
            t.Include(e);
        return t;
    }();
    return types;
}

// ---------------------------------------------------------------------------------------------
// TSVGCustomGroup

TRectF TSVGCustomGroup::GetBoundsRect() const
{
    // Both the flag and the rectangle are mutable, so this const read may rebuild them. The
    // rectangle is in the group's own coordinates, without its transform.
    if (FCalcBR) {
        FBoundsRect = TSVGGraphicElement::GetBoundsRect();
        // Definitions (gradients, clip paths, markers, defs) and what is not displayed take no
        // place; what visibility hides does.
        for (TSVGElement *child : Items())
            if (auto *g = qobject_cast<const TSVGGraphicElement *>(child); g && g->IsRenderable() && g->Displayed()) {
                // The overload with a matrix is used, even with the identity, because it brings in
                // the child's own transform.
                const TRectF r = g->GetBoundsRect(TMatrix());
                // An empty start is replaced, not united, so a group with no size of its own does
                // not pull the result to its origin: children spanning 10 to 20 and 30 to 40 give
                // 10 to 40, not 0 to 40.
                FBoundsRect = FBoundsRect.isEmpty() ? r : FBoundsRect.united(r);
            }
        FCalcBR = false;
    }
    return FBoundsRect;
}

void TSVGCustomGroup::ChildBoundsChanged()
{
    // Marks go up to the root, so every group above a marked one is marked too: the walk ends at
    // the first group already marked (a deep tree otherwise walked to its root per element read).
    for (TSVGElement *e = this; e; e = e->Parent())
        if (auto *group = qobject_cast<TSVGCustomGroup *>(e)) {
            // This early end relies on a marked group having marked groups above it. Code that
            // sets FCalcBR by hand on a group must therefore tell the parents itself, as Reset
            // does.
            if (group->FCalcBR)
                return;
            group->FCalcBR = true;
        }
}

void TSVGCustomGroup::Reset()
{
    TSVGGraphicElement::Reset();
    FCalcBR = true;
    // The walk starts at the parent: started here, it would find this group's flag already set and
    // stop before reaching the groups above.
    if (auto *group = qobject_cast<TSVGCustomGroup *>(Parent()))
        group->ChildBoundsChanged();
}

void TSVGCustomGroup::Changed(TSVGElement *Sender)
{
    // Marked before the base class handles the change, so bounds read during that handling are
    // computed anew.
    FCalcBR = true;
    TSVGGraphicElement::Changed(Sender);
}

// The result is what AddChildOfType returns for a new child, or -1 when the node makes none.
int TSVGCustomGroup::CreateChildFromNode(TXMLNode *Node)
{
    const TSVGElementType t = SVGElementTypeOfName(Node->LocalName());
    if (t == TSVGElementType::etNone) {
        // An entity reference has no element name of its own to match, so a plain group holds
        // whatever it contains. Other unmatched nodes, text for example, are left to the base
        // class.
        if (Node->NodeType() == TNodeType::ntEntityRef)
            return AddChildOfType(TSVGElementType::etGroup);
        return TSVGGraphicElement::CreateChildFromNode(Node);
    }
    // A node that is not an element makes no child here even if its name equals that of an SVG
    // element.
    if (Node->NodeType() != TNodeType::ntElement)
        return -1;
    // A style sheet makes no child element, hence the -1 even after its rules were loaded.
    if (t == TSVGElementType::etStyle) {
        if (Document())
            Document()->LoadStyleElement(Node);
        return -1;
    }
    if (!GetOptions().Contains(TSVGOption::opExceptInvalidXML) && SVGUnsupportedElements().Contains(t))
        throw ESVGException(QStringLiteral("Unknown SVG element <%1> in document: %2")
                                .arg(NodeTypeName(Node->NodeType()), Node->LocalName()));
    return AddChildOfType(t);
}

// ---------------------------------------------------------------------------------------------
// TSVGDefs

TSVGElementTypes TSVGDefs::ChildSVGTypes() const
{
    // This is a copy, so adding etNone leaves the shared set of the other containers as it was.
    TSVGElementTypes t = SVGContainerChildTypes();
    t.Include(TSVGElementType::etNone);
    return t;
}

// ---------------------------------------------------------------------------------------------
// TSVGUse

TSVGUse::~TSVGUse()
{
    BeginDestruction();
    // Takes this use off its target's list of listeners, which would otherwise keep a pointer to a
    // deleted object. SetReference skips Changed for an element in the esDestroying state.
    SetReference(QString());
}

TSVGElementTypes TSVGUse::ChildSVGTypes() const { return SVGDescriptiveElements(); }

// Looks the id up anew on each call, so a target added after the reference was set is still found.
// An id that belongs to an element that is not graphic gives nullptr, like an unknown one.
TSVGGraphicElement *TSVGUse::ReferencedElement() const
{
    if (!Owner() || FReference.isEmpty())
        return nullptr;
    TSVGElement *found = nullptr;
    if (!Owner()->AllItems().TryGetValue(FReference, found))
        return nullptr;
    return qobject_cast<TSVGGraphicElement *>(found);
}

void TSVGUse::SetReference(const QString &Value)
{
    if (Value == FReference)
        return;
    // The old target is released through FListening, not by looking up the old id, which may by
    // now name another element or none.
    if (FListening)
        FListening->RemoveChangeNotification(this);
    FListening = nullptr;
    // Has to precede the lookup below, since ReferencedElement reads FReference.
    FReference = Value;
    if (TSVGGraphicElement *now = ReferencedElement(); now && now != this) {
        now->ChangeNotification(this);
        FListening = now;
    }
    if (!HasState(TSVGElementStateItem::esDestroying))
        Changed(this);
}

void TSVGUse::NotifyOwner(TSVGElement *Sender)
{
    TSVGGraphicElement::NotifyOwner(Sender);
    if (Sender && Sender->HasState(TSVGElementStateItem::esDestroying)) {
        // The fields are emptied directly: SetReference would call RemoveChangeNotification on the
        // element that is just being destroyed.
        FReference.clear();
        if (Sender == FListening)
            FListening = nullptr;
    }
}

void TSVGUse::Clear()
{
    SetReference(QString());
    TSVGGraphicElement::Clear();
}

void TSVGUse::AssignProperties(const TSVGElement *Source)
{
    // The id is copied, not the target: it is looked up in this use's own document, which may hold
    // a different element under it.
    if (const auto *use = qobject_cast<const TSVGUse *>(Source))
        SetReference(use->FReference);
    TSVGGraphicElement::AssignProperties(Source);
}

void TSVGUse::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGGraphicElement::LoadAttributesFromXML(Node);
    // The id is just stored, since the element it names may stand further down and not exist yet.
    FReference = GetXMLLinkReference(Node);
}

bool TSVGUse::IsRenderable() const
{
    if (!(HasFeatures() && HasExtensions() && HasLanguages()))
        return false;
    const TSVGGraphicElement *target = ReferencedElement();
    if (!target)
        return true;
    // A target that inherits visibility takes it from the use; one that sets its own keeps it. A
    // target set to visible thus stays renderable under a hidden use.
    return target->IsInherited(TSVGStyleProperty::ipVisibility) ? Visible() : target->Visible();
}

// ---- walking the reference ----

namespace {

// The elements being walked through uses on this thread, one inside the other: one of them
// reached again (through a use, or a marker's content) is a cycle.
thread_local QVector<const TSVGGraphicElement *> g_walked;

// A symbol with a view box of its own is fitted into the use's viewport.
const TSVGSymbol *FittedSymbol(const TSVGGraphicElement *Target)
{
    // The result is nullptr for a symbol without a view box as well as for other elements; both
    // are then moved by x and y and not scaled.
    const auto *symbol = qobject_cast<const TSVGSymbol *>(Target);
    return symbol && symbol->ViewBoxSpecified() ? symbol : nullptr;
}

} // namespace

TSVGUse::TWalk::TWalk(const TSVGUse *Use, bool Adopt) : m_use(Use), m_count(Use)
{
    TSVGGraphicElement *target = Use->ReferencedElement();
    // A refused walk leaves m_target null, which tells the caller to fall back and the destructor
    // to undo nothing.
    if (!target || Use->FInWalk || g_walked.size() >= MaxDepth || target == Use || g_walked.contains(target))
        return;
    // Drawing an ancestor would lead back to this use, and adopting it would close a loop in the
    // parent chain.
    for (const TSVGElement *p = Use->Parent(); p; p = p->Parent())
        if (p == target)
            return;
    // Counted before any state changes: were this to throw, the destructor would not run, and a
    // flag or stack entry set earlier would stay behind.
    m_count.Step();
    m_target = target;
    Use->FInWalk = true;
    g_walked.append(target);
    // Measuring passes false for Adopt and leaves the tree alone. A target that is already a child
    // of the use needs no move either.
    if (Adopt && target->Parent() != Use) {
        m_parent = target->Parent();
        target->SetParent(const_cast<TSVGUse *>(Use));
        m_adopted = true;
    }
}

bool TSVGUse::Walking() { return !g_walked.isEmpty(); }

TSVGUse::TWalk::~TWalk()
{
    if (!m_target)
        return;
    if (m_adopted)
        m_target->SetParent(m_parent);
    // Removing the last entry is right because walks are local objects and end in the reverse
    // order of their start.
    g_walked.removeLast();
    m_use->FInWalk = false;
}

TRectF TSVGUse::SymbolViewport() const
{
    float w = GetWidth(), h = GetHeight();
    // Each side is filled in separately: a use with width 0 and height 50 inside a view box of 200
    // by 100 gets 200 by 50. A negative size counts as missing.
    if (w <= 0 || h <= 0) {
        TRectF around;
        if (const TSVGCustomViewBox *box = GetNearestViewBox())
            around = box->ViewBoxSpecified() ? box->ViewBoxRect() : box->GetBoundsRect();
        if (w <= 0)
            w = float(around.width());
        if (h <= 0)
            h = float(around.height());
    }
    return TRectF(GetX(), GetY(), w, h);
}

TMatrix TSVGUse::ReferenceMatrix(const TSVGGraphicElement *Target, const TMatrix &aMatrix, TRectF &Viewport) const
{
    if (const TSVGSymbol *symbol = FittedSymbol(Target)) {
        const TRectF r = SymbolViewport();
        Viewport = aMatrix.mapRect(r);
        // The left factor acts first: the symbol's view box is fitted into r, then aMatrix places
        // the result. In the plain case below, with x 10 and y 5, the point (1, 2) becomes (11, 7)
        // before aMatrix, and Viewport keeps the caller's value.
        return symbol->GetViewMatrix(r) * aMatrix;
    }
    return TMatrix::fromTranslate(GetX(), GetY()) * aMatrix;
}

TRectF TSVGUse::GetBoundsRect() const
{
    const TWalk walk(this, false);
    const TSVGGraphicElement *target = walk.Target();
    if (!target)
        return TSVGGraphicElement::GetBoundsRect();
    // A fitted symbol counts with its whole viewport, whatever its content covers.
    if (FittedSymbol(target))
        return SymbolViewport();
    return target->GetBoundsRect(TMatrix()).translated(GetX(), GetY());
}

TRectF TSVGUse::GetBoundsRect(const TMatrix &aMatrix) const
{
    // FMatrix goes in here once, so each return below works with m and does not apply the use's
    // transform again.
    const TMatrix m = FMatrix * aMatrix;
    const TWalk walk(this, false);
    const TSVGGraphicElement *target = walk.Target();
    if (!target)
        return TSVGElement::GetBoundsRect(m);
    if (FittedSymbol(target))
        return m.mapRect(SymbolViewport());
    return target->GetBoundsRect(TMatrix::fromTranslate(GetX(), GetY()) * m);
}

TCXPathData *TSVGUse::GetShape()
{
    const TWalk walk(this, false);
    if (TSVGGraphicElement *target = walk.Target())
        return target->GetShape();
    return TSVGGraphicElement::GetShape();
}

bool TSVGUse::DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    const TWalk walk(this, true);
    TSVGGraphicElement *target = walk.Target();
    if (!target)
        return false;
    TRectF viewport = aRect;
    const TMatrix m = ReferenceMatrix(target, aMatrix, viewport);
    const std::unique_ptr<TCanvasSaveState> state = Canvas->SaveState();
    // Declared after the walk, so it runs first on the way out: the canvas is restored while the
    // target still stands under the use, also when drawing throws.
    const auto restore = qScopeGuard([&] { Canvas->RestoreState(*state); });
    // A symbol's viewport clips what it holds unless its overflow shows it.
    if (qobject_cast<TSVGSymbol *>(target) && !target->Overflow() && GetOptions().Contains(TSVGOption::opUseClipping)) {
        // The viewport is in the use's coordinates, so the canvas takes aMatrix just for the clip
        // call. It must be reset before Draw, because m already contains aMatrix.
        const TMatrix saved = Canvas->Matrix();
        Canvas->SetMatrix(aMatrix * saved);
        Canvas->IntersectClipRect(SymbolViewport());
        Canvas->SetMatrix(saved);
    }
    target->Draw(m, Canvas, viewport);
    return true;
}

void TSVGUse::GetClipShape(QPainterPath &Path, const TMatrix &aMatrix, const TRectF &aRect)
{
    if (!IsEnabled())
        return;
    const TWalk walk(this, true);
    TSVGGraphicElement *target = walk.Target();
    if (!target || !target->Visible())
        return;
    TRectF viewport = aRect;
    // FMatrix is applied here, while DrawShape receives a matrix that already holds it. The
    // rectangle is passed by reference, so the target sees what ReferenceMatrix wrote into it.
    target->GetClipShape(Path, ReferenceMatrix(target, FMatrix * aMatrix, viewport), viewport);
}

bool TSVGUse::HasChild(const TSVGElement *aElement) const
{
    if (const TSVGGraphicElement *target = ReferencedElement(); target && !FWalking) {
        // If the search comes back to this use through its reference, the flag sends it to the
        // use's own children, which ends the recursion.
        const QScopedValueRollback walking(FWalking, true);
        if (aElement == target || target->HasChild(aElement))
            return true;
    }
    return TSVGGraphicElement::HasChild(aElement);
}

bool TSVGUse::HasDescendant(const TSVGElement *aElement) const
{
    // Here a repeated visit ends at once, since the outer call has already searched this use's own
    // descendants.
    if (FWalking)
        return false;
    const QScopedValueRollback walking(FWalking, true);
    if (TSVGGraphicElement::HasDescendant(aElement))
        return true;
    const TSVGGraphicElement *target = ReferencedElement();
    return target && target->HasDescendant(aElement);
}

// A nested document stands under a use only while it is drawn, measured or hit through it.
float TSVGDocument::GetWidth() const
{
    // A positive width on the use replaces the document's own: a nested document 200 wide is laid
    // out 50 wide under a use of width 50. Height is decided separately in GetHeight.
    if (const auto *use = qobject_cast<const TSVGUse *>(Parent()); use && use->GetWidth() > 0)
        return use->GetWidth();
    return TSVGCustomViewBox::GetWidth();
}

float TSVGDocument::GetHeight() const
{
    if (const auto *use = qobject_cast<const TSVGUse *>(Parent()); use && use->GetHeight() > 0)
        return use->GetHeight();
    return TSVGCustomViewBox::GetHeight();
}

// ---------------------------------------------------------------------------------------------
// TSVGALinkElement

TSVGALinkElement::TSVGALinkElement(TSVGDocument *aOwner) : TSVGCustomGroup(aOwner) { SetCursor(SVGLinkCursor); }

void TSVGALinkElement::Clear()
{
    const TSVGUpdateBracket bracket(this);
    TSVGCustomGroup::Clear();
    FReference.clear();
    // Set after the base class has cleared, so a cleared link again has the cursor a new one gets
    // in the constructor.
    SetCursor(SVGLinkCursor);
}

void TSVGALinkElement::AssignProperties(const TSVGElement *Source)
{
    if (const auto *link = qobject_cast<const TSVGALinkElement *>(Source))
        FReference = link->FReference;
    TSVGCustomGroup::AssignProperties(Source);
}

void TSVGALinkElement::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGCustomGroup::LoadAttributesFromXML(Node);
    FReference = GetXMLLinkReference(Node);
}

// ---- writing ----

void TSVGGroup::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGCustomGroup::SaveAttributesToXML(Node);
    SaveGeometryToXML(Node);
}

void TSVGUse::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGGraphicElement::SaveAttributesToXML(Node);
    SaveGeometryToXML(Node);
    if (!FReference.isEmpty())
        Node->SetAttributeNS(QStringLiteral("xlink:href"), XLinkNamespaceURI, u'#' + FReference);
}

void TSVGALinkElement::SaveAttributesToXML(TXMLNode *Node)
{
    TSVGCustomGroup::SaveAttributesToXML(Node);
    if (FReference.isEmpty())
        return;
    const TSVGDocument *doc = Owner();
    // The stored reference carries no mark of its kind, so the document decides: "part1" becomes
    // "#part1" if an element has that id, while "page.html" is written as it stands. Without an
    // owner it is also written unchanged.
    const bool local = doc && doc->AllItems().ContainsKey(FReference);
    Node->SetAttributeNS(QStringLiteral("xlink:href"), XLinkNamespaceURI, local ? u'#' + FReference : FReference);
}
