#include "SVGGroup.h"

#include "SVGDocument.h"
#include "SVGXml.h"
#include "XmlDocument.h"

#include <QScopedValueRollback>

const TSVGElementTypes &SVGContainerChildTypes()
{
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
    if (FCalcBR) {
        FBoundsRect = TSVGGraphicElement::GetBoundsRect();
        for (TSVGElement *child : Items()) {
            const TRectF r = child->GetBoundsRect();
            FBoundsRect = FBoundsRect.isEmpty() ? r : FBoundsRect.united(r);
        }
        FCalcBR = false;
    }
    return FBoundsRect;
}

void TSVGCustomGroup::Reset()
{
    TSVGGraphicElement::Reset();
    FCalcBR = true;
}

void TSVGCustomGroup::Changed(TSVGElement *Sender)
{
    FCalcBR = true;
    TSVGGraphicElement::Changed(Sender);
}

int TSVGCustomGroup::CreateChildFromNode(TXMLNode *Node)
{
    const TSVGElementType t = SVGElementTypeOfName(Node->LocalName());
    if (t == TSVGElementType::etNone) {
        if (Node->NodeType() == TNodeType::ntEntityRef)
            return AddChildOfType(TSVGElementType::etGroup);
        return TSVGGraphicElement::CreateChildFromNode(Node);
    }
    if (Node->NodeType() != TNodeType::ntElement)
        return -1;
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
    TSVGElementTypes t = SVGContainerChildTypes();
    t.Include(TSVGElementType::etNone);
    return t;
}

// ---------------------------------------------------------------------------------------------
// TSVGUse

TSVGUse::~TSVGUse()
{
    BeginDestruction();
    SetReference(QString());
}

TSVGElementTypes TSVGUse::ChildSVGTypes() const { return SVGDescriptiveElements(); }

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
    if (FListening)
        FListening->RemoveChangeNotification(this);
    FListening = nullptr;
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
    if (const auto *use = qobject_cast<const TSVGUse *>(Source))
        SetReference(use->FReference);
    TSVGGraphicElement::AssignProperties(Source);
}

void TSVGUse::LoadAttributesFromXML(TXMLNode *Node)
{
    TSVGGraphicElement::LoadAttributesFromXML(Node);
    FReference = GetXMLAttributeNS(Node, QStringLiteral("href"), QString(), QStringLiteral("xlink"));
}

bool TSVGUse::IsRenderable() const
{
    if (!(HasFeatures() && HasExtensions() && HasLanguages()))
        return false;
    const TSVGGraphicElement *target = ReferencedElement();
    if (!target)
        return true;
    return target->IsInherited(TSVGStyleProperty::ipVisibility) ? Visible() : target->Visible();
}

bool TSVGUse::HasChild(const TSVGElement *aElement) const
{
    if (const TSVGGraphicElement *target = ReferencedElement(); target && !FWalking) {
        const QScopedValueRollback walking(FWalking, true);
        if (aElement == target || target->HasChild(aElement))
            return true;
    }
    return TSVGGraphicElement::HasChild(aElement);
}

bool TSVGUse::HasDescendant(const TSVGElement *aElement) const
{
    if (FWalking)
        return false;
    const QScopedValueRollback walking(FWalking, true);
    if (TSVGGraphicElement::HasDescendant(aElement))
        return true;
    const TSVGGraphicElement *target = ReferencedElement();
    return target && target->HasDescendant(aElement);
}

// ---------------------------------------------------------------------------------------------
// TSVGALinkElement

TSVGALinkElement::TSVGALinkElement(TSVGDocument *aOwner) : TSVGCustomGroup(aOwner) { SetCursor(SVGLinkCursor); }

void TSVGALinkElement::Clear()
{
    const TSVGUpdateBracket bracket(this);
    TSVGCustomGroup::Clear();
    FReference.clear();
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
    FReference = GetXMLAttributeNS(Node, QStringLiteral("href"), QString(), QStringLiteral("xlink"));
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
    const bool local = doc && doc->AllItems().ContainsKey(FReference);
    Node->SetAttributeNS(QStringLiteral("xlink:href"), XLinkNamespaceURI, local ? u'#' + FReference : FReference);
}
